"""vetsi for Python: the conformance vectors, every error mapping, the
arithmetic, and random texts and values against the C interface."""
import ctypes
import math
import os
import pickle
import random
import struct
from typing import Any, Callable, Optional, Tuple, Type

import pytest

import vetsi
from conftest import readings, writings

def bits_of(value: vetsi.Extended) -> str:
    return "%04X:%016X" % (value.sign_exponent, value.significand)


def extended(hex_bits: str) -> vetsi.Extended:
    return vetsi.Extended.from_bits(int(hex_bits[:4], 16), int(hex_bits[5:], 16))


def double_bits(value: float) -> str:
    return "%016X" % struct.unpack("<Q", struct.pack("<d", value))[0]


def test_reading_gives_the_vectors_bits() -> None:
    accepted = []
    for row in readings():
        if row.position != 0:
            for read in (vetsi.parse, vetsi.parse_extended):
                with pytest.raises(vetsi.ParseError) as error:
                    read(row.text)
                assert error.value.position == row.position, row.text
            continue
        if row.extended == "overflow":
            with pytest.raises(OverflowError):
                vetsi.parse_extended(row.text)
        else:
            assert bits_of(vetsi.parse_extended(row.text)) == row.extended, row.text
        if row.stored == "overflow":
            with pytest.raises(OverflowError):
                vetsi.parse(row.text)
        else:
            assert double_bits(vetsi.parse(row.text)) == row.stored, row.text
            accepted.append(row)
    assert len(accepted) > 1000
    assert [double_bits(v) for v in vetsi.parse_many(r.text for r in accepted)] == [
        r.stored for r in accepted]


def test_writing_gives_the_vectors_text() -> None:
    rows = writings()
    assert len(rows) > 1000
    for row in rows:
        value = extended(row.extended)
        assert vetsi.format(value, row.width, row.decimals) == row.text, row
        try:
            stored = float(value)
        except OverflowError:
            continue
        if bits_of(vetsi.Extended(stored)) == row.extended:  # the value of a double
            assert vetsi.format(stored, width=row.width, decimals=row.decimals) == row.text
    eights = [row for row in rows if (row.width, row.decimals) == (8, 3)]
    assert vetsi.format_many([extended(r.extended) for r in eights], 8, 3) == [
        r.text for r in eights]


ONE = vetsi.Extended(1.0)
LARGEST = vetsi.Extended.from_bits(0x7FFE, 0xFFFFFFFFFFFFFFFF)
NAN = vetsi.Extended(math.nan)
UNNORMAL = vetsi.Extended.from_bits(0x3FFF, 0x4000000000000000)


@pytest.mark.parametrize("action, error, message", [
    (lambda: vetsi.parse("1.5e"), vetsi.ParseError, "Invalid numeric input"),
    (lambda: vetsi.parse_extended("--1"), vetsi.ParseError, "Invalid numeric input"),
    (lambda: vetsi.parse_many(["1", "2x"]), vetsi.ParseError, "Invalid numeric input"),
    (lambda: vetsi.parse("1e400"), OverflowError, "Floating point overflow"),
    (lambda: vetsi.parse_extended("1e5000"), OverflowError, "Floating point overflow"),
    (lambda: float(LARGEST), OverflowError, "Floating point overflow"),
    (lambda: LARGEST * 2.0, OverflowError, "Floating point overflow"),
    (lambda: ONE / 0.0, ZeroDivisionError, "Floating point division by zero"),
    (lambda: vetsi.Extended(0.0) / 0.0, vetsi.InvalidOperation,
     "Invalid floating point operation"),
    (lambda: UNNORMAL + ONE, vetsi.InvalidOperation, "Invalid floating point operation"),
    (lambda: UNNORMAL.round_to_integer(), vetsi.InvalidOperation,
     "Invalid floating point operation"),
    (lambda: NAN < ONE, vetsi.InvalidOperation, "Invalid floating point operation"),
    (lambda: NAN == NAN, vetsi.InvalidOperation, "Invalid floating point operation"),
])
def test_errors_map_to_python_exceptions(action: Callable[[], object],
                                         error: Type[Exception], message: str) -> None:
    with pytest.raises(error) as raised:
        action()
    assert str(raised.value) == message


def test_error_classes_and_positions() -> None:
    assert issubclass(vetsi.ParseError, ValueError)
    assert issubclass(vetsi.InvalidOperation, ArithmeticError)
    # Positions count characters, whatever the width CPython keeps them in.
    for text, position in [("1.5e", 5), (" +7x", 4), ("", 1), ("é1", 1), ("1\u20ac", 2),
                           ("12\U0001F600", 3), ("\U0001F6001", 1), ("1\ud800", 2),
                           ("\udfff1", 1), ("\u00e9\u20ac\U0001F6001", 1), ("1.\u00e9", 3)]:
        with pytest.raises(vetsi.ParseError) as error:
            vetsi.parse(text)
        assert error.value.position == position, text
    with pytest.raises(TypeError):
        vetsi.parse(1)  # type: ignore[arg-type]
    with pytest.raises(TypeError):
        vetsi.format("1")  # type: ignore[arg-type]


def test_arithmetic() -> None:
    two, three = vetsi.Extended(2.0), vetsi.Extended(3)
    assert bits_of(ONE + two) == "4000:C000000000000000"
    assert bits_of(ONE - two) == "BFFF:8000000000000000"
    assert bits_of(two * 2) == "4001:8000000000000000"
    assert bits_of(ONE / three) == "3FFD:AAAAAAAAAAAAAAAB"  # the 65th bit rounds up
    assert bits_of(1.0 / three) == bits_of(ONE / three)
    assert bits_of(-ONE) == "BFFF:8000000000000000"
    assert bits_of(vetsi.Extended(2.5).round_to_integer()) == "4000:8000000000000000"
    assert bits_of(vetsi.Extended(-0.4).round_to_integer()) == "8000:0000000000000000"
    assert bits_of(vetsi.Extended(-(2**63))) == "C03E:8000000000000000"
    with pytest.raises(OverflowError):
        vetsi.Extended(2**64)


def test_comparisons_and_hash() -> None:
    zero, minus_zero = vetsi.Extended(0.0), vetsi.Extended(-0.0)
    assert zero == minus_zero and hash(zero) == hash(minus_zero)
    assert ONE < 2.0 <= vetsi.Extended(2) and not ONE > 1 and ONE >= 1.0 and ONE != 2
    assert not zero and ONE
    # A pseudo-denormal equals the normal value it stands for.
    pseudo = vetsi.Extended.from_bits(0, 0x8000000000000000)
    normal = vetsi.Extended.from_bits(1, 0x8000000000000000)
    assert pseudo == normal and hash(pseudo) == hash(normal)
    for value in [0.5, -3.0, 1e300, 5e-324, 0.1, math.inf, -math.inf, 2.0**62, -7.0]:
        assert hash(vetsi.Extended(value)) == hash(value), value
    table: dict[object, str] = {vetsi.Extended(0.5): "half"}
    assert table[0.5] == "half"


def test_representations() -> None:
    value = vetsi.parse_extended("0.1")
    assert repr(value) == "vetsi.Extended.from_bits(0x3FFB, 0xCCCCCCCCCCCCCCCD)"
    assert eval(repr(value), {"vetsi": vetsi}) == value
    assert str(value) == vetsi.format(value) == " 1.0E-0001"
    assert pickle.loads(pickle.dumps(value)) == value
    assert value.sign_exponent == 0x3FFB and value.significand == 0xCCCCCCCCCCCCCCCD


# Every class of encoding, and whether the library writes and computes with it.
ENCODINGS = [
    ("normal", 0x3FFF, 0xC000000000000000, True),
    ("zero", 0x8000, 0, True),
    ("denormal", 0x0000, 0x0000000000000001, True),
    ("pseudo-denormal", 0x0000, 0x8000000000000001, True),
    ("infinity", 0xFFFF, 0x8000000000000000, True),
    ("quiet NaN", 0x7FFF, 0xC000000000000000, True),
    ("signalling NaN", 0x7FFF, 0x8000000000000001, True),
    ("unnormal", 0x3FFF, 0x4000000000000000, False),
    ("pseudo-zero", 0x3FFF, 0, False),
    ("pseudo-infinity", 0x7FFF, 0, False),
    ("pseudo-NaN", 0xFFFF, 0x4000000000000000, False),
]

CALLS_ON_AN_EXTENDED: list[Tuple[str, Callable[[vetsi.Extended], object]]] = [
    ("format", lambda x: vetsi.format(x, 8, 3)),
    ("str", str),
    ("format_many", lambda x: vetsi.format_many([ONE, x])),
    ("float", float),
    ("add", lambda x: x + ONE),
    ("subtract", lambda x: 1.0 - x),
    ("multiply", lambda x: x * 2),
    ("divide", lambda x: ONE / x),
    ("round_to_integer", lambda x: x.round_to_integer()),
    ("compare", lambda x: x < ONE),
]


@pytest.mark.parametrize("name, sign_exponent, significand, supported", ENCODINGS)
def test_every_encoding_in_every_call(name: str, sign_exponent: int, significand: int,
                                      supported: bool) -> None:
    value = vetsi.Extended.from_bits(sign_exponent, significand)
    if not supported:
        for call, action in CALLS_ON_AN_EXTENDED:
            with pytest.raises(vetsi.InvalidOperation) as raised:
                action(value)
            assert str(raised.value) == "Invalid floating point operation", (name, call)
        return
    # What the library writes is a short text of printable ASCII, the same by
    # every call that writes.
    texts = [vetsi.format(value), str(value), vetsi.format_many([value])[0]]
    assert texts[0] == texts[1] == texts[2], name
    assert 0 < len(texts[0]) <= 30 and all(" " <= c <= "~" for c in texts[0]), (name, texts)
    assert vetsi.format(value, 8, 3) == vetsi.format_many([ONE, value], 8, 3)[1]


def test_width_and_decimals_take_every_int() -> None:
    assert vetsi.format(1.5, -2**31) == vetsi.format(1.5, 0) == " 1.5E+0000"
    assert vetsi.format(1.5, 8, -2**31) == vetsi.format(1.5, 8, -1)
    assert vetsi.format(1.5, 2**31 - 1) == vetsi.format(1.5, 255)
    for width, decimals in [(2**31, 3), (8, 2**31), (-2**31 - 1, 3)]:
        with pytest.raises(OverflowError):
            vetsi.format(1.5, width, decimals)


@pytest.mark.parametrize("left, right, order", [
    (ONE, 2**64, -1),
    (vetsi.Extended.from_bits(0x403F, 0x8000000000000000), 2**64, 0),
    (vetsi.Extended.from_bits(0x403F, 0x8000000000000000), 2**64 + 1, -1),
    (vetsi.Extended.from_bits(0x403F, 0x8000000000000001), 2**64 + 1, 1),
    (vetsi.Extended.from_bits(0x403F, 0x8000000000000001), 2**64 + 2, 0),
    (vetsi.Extended(-1.0), -(2**63) - 1, 1),
    (vetsi.Extended.from_bits(0xC03E, 0x8000000000000001), -(2**63) - 1, 0),
    (vetsi.Extended(2.0**100), 2**100 + 1, -1),
    (vetsi.Extended(2.0**100), 2**100 - 1, 1),
    (vetsi.Extended(-(2.0**100)), -(2**100) - 1, 1),
    (LARGEST, 2**16385, -1),
    (vetsi.Extended(math.inf), 2**16385, 1),
    (vetsi.Extended(-math.inf), -(2**16385), -1),
    (vetsi.Extended(2**64 - 1), 2**64 - 1, 0),
], ids=lambda case: "%x" % case if isinstance(case, int) else None)
def test_comparisons_with_any_int_are_exact(left: vetsi.Extended, right: int,
                                            order: int) -> None:
    assert (left == right, left != right) == (order == 0, order != 0)
    assert (left < right, left <= right, left > right, left >= right) == (
        order < 0, order <= 0, order > 0, order >= 0)
    assert (right > left, right == left) == (order < 0, order == 0)


def test_numpy_scalars_and_bytes_where_floats_and_strs_are() -> None:
    numpy = pytest.importorskip("numpy")
    third = 1 / 3
    assert vetsi.format(numpy.float64(third)) == vetsi.format(third)
    assert vetsi.format(numpy.float32(third), 20, 12) == vetsi.format(
        float(numpy.float32(third)), 20, 12)
    assert vetsi.Extended(numpy.int64(-(2**63))) == -(2**63)
    assert vetsi.Extended(numpy.uint64(2**64 - 1)) == 2**64 - 1
    assert vetsi.Extended(1) + numpy.float32(0.5) == 1.5
    with pytest.raises(TypeError):
        vetsi.format(numpy.longdouble(1))


def test_bytes_read_as_strs() -> None:
    assert vetsi.parse(b" 1.5") == vetsi.parse(" 1.5") == 1.5
    assert vetsi.parse_extended(b"0.1") == vetsi.parse_extended("0.1")
    with pytest.raises(vetsi.ParseError) as error:
        vetsi.parse(b"1\xe9")
    assert error.value.position == 2


def test_parse_many_of_one_text_splits_it_at_blanks() -> None:
    assert vetsi.parse_many("1 2\t3\r\n 4.5 ") == [1.0, 2.0, 3.0, 4.5]
    assert vetsi.parse_many(b"  7\x008") == [7.0, 8.0]  # every unit up to 0x20 is a blank
    assert vetsi.parse_many("") == vetsi.parse_many(" \n ") == []
    draw = random.Random(33)
    alphabet = "0123456789" * 3 + "+-.eE \t\nx"
    for _ in range(3000):
        text = "".join(draw.choice(alphabet) for _ in range(draw.randrange(0, 30)))
        try:
            expected = [vetsi.parse(t) for t in text.split()]
        except (vetsi.ParseError, OverflowError):
            with pytest.raises((vetsi.ParseError, OverflowError)):
                vetsi.parse_many(text)
            continue
        assert vetsi.parse_many(text) == expected, text


def test_parse_many_reads_the_lines_of_a_file(tmp_path: Any) -> None:
    path = tmp_path / "numbers.txt"
    path.write_bytes(b"1.5\n-2\r\n 3e2\n4")
    with open(path) as lines:
        assert vetsi.parse_many(lines) == [1.5, -2.0, 300.0, 4.0]
    with open(path, "rb") as raw:
        assert vetsi.parse_many(raw) == [1.5, -2.0, 300.0, 4.0]
    path.write_text("1\n2 \n")
    with open(path) as lines, pytest.raises(vetsi.ParseError) as error:
        vetsi.parse_many(lines)
    assert (error.value.index, error.value.position) == (1, 2)


UNSUPPORTED = vetsi.Extended.from_bits(0x3FFF, 0)


@pytest.mark.parametrize("call, error, index, position", [
    (lambda: vetsi.parse_many(["1", " 2x"]), vetsi.ParseError, 1, 3),
    (lambda: vetsi.parse_many(("1", "2", "1\n\n")), vetsi.ParseError, 2, 2),
    (lambda: vetsi.parse_many(["1", "\u20ac1"]), vetsi.ParseError, 1, 1),
    (lambda: vetsi.parse_many(["1", "12\U0001F600"]), vetsi.ParseError, 1, 3),
    (lambda: vetsi.parse_many(iter([b"1", b"1e400"])), OverflowError, 1, None),
    (lambda: vetsi.parse_many(["1", 2]), TypeError, 1, None),  # type: ignore[list-item]
    (lambda: vetsi.parse_many("1 2 3x 4"), vetsi.ParseError, 2, 6),
    (lambda: vetsi.parse_many("\u20ac 1 \U0001F600"), vetsi.ParseError, 0, 1),
    (lambda: vetsi.parse_many("5 1e400"), OverflowError, 1, None),
    (lambda: vetsi.parse_many(["1", "\u00e92\ud800"]), vetsi.ParseError, 1, 1),
    (lambda: vetsi.parse_many(["1", "2\ud800"]), vetsi.ParseError, 1, 2),
    (lambda: vetsi.parse_many("1 \u20ac2 \ud800"), vetsi.ParseError, 1, 3),
    (lambda: vetsi.format_many([1.5, ONE, UNSUPPORTED]), vetsi.InvalidOperation, 2, None),
    (lambda: vetsi.format_many([1.5, "2"]), TypeError, 1, None),  # type: ignore[list-item]
])
def test_every_bulk_error_has_an_index(call: Callable[[], object], error: Type[Exception],
                                       index: int, position: Optional[int]) -> None:
    with pytest.raises(error) as raised:
        call()
    assert getattr(raised.value, "index") == index
    assert getattr(raised.value, "position", None) == position


def test_format_many_of_floats_as_format_writes_each() -> None:
    values = [vetsi.parse(r.text) for r in readings()
              if r.position == 0 and r.stored != "overflow"]
    values += [math.nan, -math.inf, -0.0]
    for width, decimals in [(8, 3), (0, -1), (40, 20)]:
        assert vetsi.format_many(values, width, decimals) == [
            vetsi.format(v, width, decimals) for v in values]


# ---- random texts and values against the C interface ----------------------


class CInterface:
    """vetsi_parse_utf16, vetsi_to_chars and vetsi_version of the shared library."""

    def __init__(self, path: str) -> None:
        library = ctypes.CDLL(path)
        self.parse = library.vetsi_parse_utf16
        self.parse.restype = ctypes.c_int
        self.parse.argtypes = [ctypes.c_void_p, ctypes.c_void_p, ctypes.POINTER(ctypes.c_double),
                               ctypes.POINTER(ctypes.c_int)]
        self.version = library.vetsi_version
        self.version.restype = ctypes.c_int
        self.to_chars = library.vetsi_to_chars
        self.to_chars.restype = ctypes.c_void_p  # the first field of the result: its end
        self.to_chars.argtypes = [ctypes.c_char_p, ctypes.c_void_p, ctypes.c_double,
                                  ctypes.c_int, ctypes.c_int]

    def read(self, text: str) -> Tuple[int, float, int]:
        units = (ctypes.c_uint16 * max(len(text), 1))(*(ord(c) for c in text))
        first = ctypes.addressof(units)
        value, position = ctypes.c_double(0.0), ctypes.c_int(0)
        status = self.parse(first, first + 2 * len(text), ctypes.byref(value),
                            ctypes.byref(position))
        return int(status), value.value, position.value

    def write(self, value: float, width: int, decimals: int) -> str:
        room = ctypes.create_string_buffer(255)
        end = self.to_chars(room, ctypes.addressof(room) + 255, value, width, decimals)
        return room.raw[:end - ctypes.addressof(room)].decode("ascii")


@pytest.fixture(scope="module")
def c_interface() -> CInterface:
    path = os.environ.get("VETSI_C_LIBRARY")
    if not path:
        pytest.skip("VETSI_C_LIBRARY names no shared library with the C interface")
    return CInterface(path)


def test_version_is_the_librarys(c_interface: CInterface) -> None:
    major, minor, patch = (int(part) for part in vetsi.__version__.split("."))
    assert major * 10000 + minor * 100 + patch == c_interface.version()


def test_random_texts_as_the_c_interface_reads_them(c_interface: CInterface) -> None:
    draw = random.Random(2026)
    alphabet = "0123456789" * 4 + "+-.eE  x\u00e9\u20ac"
    for _ in range(20000):
        text = "".join(draw.choice(alphabet) for _ in range(draw.randrange(0, 24)))
        status, value, position = c_interface.read(text)
        if status == 0:
            assert double_bits(vetsi.parse(text)) == double_bits(value), text
        elif status == 1:
            with pytest.raises(vetsi.ParseError) as error:
                vetsi.parse(text)
            assert error.value.position == position, text
        else:
            with pytest.raises(OverflowError):
                vetsi.parse(text)


def test_random_values_as_the_c_interface_writes_them(c_interface: CInterface) -> None:
    draw = random.Random(2027)
    for _ in range(20000):
        value = struct.unpack("<d", struct.pack("<Q", draw.getrandbits(64)))[0]
        width, decimals = draw.randrange(-2, 40), draw.randrange(-2, 25)
        assert vetsi.format(value, width, decimals) == c_interface.write(value, width, decimals)
