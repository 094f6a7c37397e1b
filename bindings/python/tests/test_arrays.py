"""The array calls against the scalar calls: the vectors, random texts, every
error path, the layouts numpy keeps texts in, and pandas."""
import math
import random
import struct
import subprocess
import sys
from typing import Any, Callable, List, Optional, Type

import pytest

import vetsi
from conftest import readings, writings

numpy = pytest.importorskip("numpy")


def double_bits(value: float) -> int:
    return int(struct.unpack("<Q", struct.pack("<d", value))[0])


def scalar_or_nan(text: Any) -> float:
    try:
        return vetsi.parse(text)
    except (vetsi.ParseError, OverflowError):
        return math.nan


def scalar_extended_or_nan(text: Any) -> "tuple[int, int]":
    try:
        value = vetsi.parse_extended(text)
    except (vetsi.ParseError, OverflowError):
        return (0x7FFF, 0xC000000000000000)
    return (value.sign_exponent, value.significand)


def same_doubles(got: Any, expected: List[float]) -> None:
    assert got.dtype == numpy.float64 and got.shape == (len(expected),)
    assert [double_bits(v) for v in got.tolist()] == [double_bits(v) for v in expected]


def layouts(texts: List[str]) -> List[Any]:
    """The same texts as a list, a "U" array, an object array and, where they
    are ASCII, an "S" array."""
    forms: List[Any] = [texts, numpy.array(texts, dtype="U"), numpy.array(texts, dtype=object)]
    if all(t.isascii() for t in texts):
        forms.append(numpy.array([t.encode("ascii") for t in texts], dtype="S"))
    return forms


def test_the_vectors_read_as_the_scalar_calls_read_them() -> None:
    texts = [row.text for row in readings()]
    expected = [scalar_or_nan(t) for t in texts]
    assert sum(math.isnan(v) for v in expected) > 10  # failures are among them
    records = [scalar_extended_or_nan(t) for t in texts]
    for form in layouts(texts):
        same_doubles(vetsi.parse_array(form, errors="nan"), expected)
        got = vetsi.parse_extended_array(form, errors="nan")
        assert got.dtype.names == ("sign_exponent", "significand")
        assert [(int(r[0]), int(r[1])) for r in got.tolist()] == records
    read = [row.text for row in readings() if row.position == 0 and row.stored != "overflow"]
    same_doubles(vetsi.parse_array(read), [vetsi.parse(t) for t in read])


def test_the_vectors_written_as_the_scalar_calls_write_them() -> None:
    rows = writings()
    by_layout: "dict[tuple[int, int], list[Any]]" = {}
    for row in rows:
        by_layout.setdefault((row.width, row.decimals), []).append(row)
    for (width, decimals), group in by_layout.items():
        records = numpy.array([(int(r.extended[:4], 16), int(r.extended[5:], 16)) for r in group],
                              dtype=[("sign_exponent", "<u2"), ("significand", "<u8")])
        texts = vetsi.format_array(records, width, decimals)
        assert texts.tolist() == [r.text for r in group]
    values = numpy.array([vetsi.parse(r.text) for r in readings()
                          if r.position == 0 and r.stored != "overflow"])
    for width, decimals in [(8, 3), (0, -1), (30, 20), (-5, 0)]:
        assert vetsi.format_array(values, width, decimals).tolist() == [
            vetsi.format(float(v), width, decimals) for v in values]
    # float32 widened exactly, and the shape kept.
    with numpy.errstate(over="ignore"):
        singles = values.astype(numpy.float32).reshape(-1, 1)
    got = vetsi.format_array(singles, 25, 20)
    assert got.shape == singles.shape
    assert got.ravel().tolist() == [vetsi.format(float(v), 25, 20) for v in singles.ravel()]


def test_random_texts_as_the_scalar_calls_read_them() -> None:
    draw = random.Random(36)
    alphabet = "0123456789" * 4 + "+-.eE  x\u00e9\u20ac\U0001F600"
    texts = ["".join(draw.choice(alphabet) for _ in range(draw.randrange(0, 24)))
             for _ in range(100000)]
    expected = [scalar_or_nan(t) for t in texts]
    for form in layouts(texts):
        same_doubles(vetsi.parse_array(form, errors="nan"), expected)
    encoded = numpy.array([t.encode("utf-8") for t in texts], dtype="S")
    same_doubles(vetsi.parse_array(encoded, errors="nan"),
                 [scalar_or_nan(t.encode("utf-8")) for t in texts])
    got = vetsi.parse_extended_array(texts, errors="nan")
    assert [(int(r[0]), int(r[1])) for r in got.tolist()] == [
        scalar_extended_or_nan(t) for t in texts]
    # The first failure is the one errors="raise" reports.
    first = next(i for i, v in enumerate(expected) if math.isnan(v))
    with pytest.raises((vetsi.ParseError, OverflowError)) as raised:
        vetsi.parse_array(texts)
    assert getattr(raised.value, "index") == first


UNNORMAL = (0x3FFF, 0x4000000000000000)


def records(*pairs: "tuple[int, int]") -> Any:
    return numpy.array(list(pairs), dtype=[("sign_exponent", "<u2"), ("significand", "<u8")])


@pytest.mark.parametrize("call, error, index, position", [
    (lambda: vetsi.parse_array(["1", "2x"]), vetsi.ParseError, 1, 2),
    (lambda: vetsi.parse_array(numpy.array([["1", "2"], ["3", " 4 x"]])), vetsi.ParseError, 3, 3),
    (lambda: vetsi.parse_array(numpy.array([b"1", b"1\xe9"])), vetsi.ParseError, 1, 2),
    (lambda: vetsi.parse_array(numpy.array(["7", ""], dtype=object)), vetsi.ParseError, 1, 1),
    (lambda: vetsi.parse_array(["1", "1e400"]), OverflowError, 1, None),
    (lambda: vetsi.parse_array(numpy.array(["1e400"], dtype=object)), OverflowError, 0, None),
    (lambda: vetsi.parse_extended_array(["0", "1", "1e5000"]), OverflowError, 2, None),
    (lambda: vetsi.parse_extended_array(["--1"]), vetsi.ParseError, 0, 2),
    (lambda: vetsi.parse_array(numpy.array(["1", None], dtype=object)), TypeError, 1, None),
    (lambda: vetsi.parse_array(numpy.array(["1", 2.5], dtype=object), errors="nan"), TypeError,
     1, None),
    (lambda: vetsi.parse_array([1.5, 2.5]), TypeError, None, None),
    (lambda: vetsi.parse_array(["1"], errors="coerce"), ValueError, None, None),
    (lambda: vetsi.format_array(records((0x3FFF, 1 << 63), UNNORMAL)), vetsi.InvalidOperation,
     1, None),
    (lambda: vetsi.format_array(["1.5"]), TypeError, None, None),
    (lambda: vetsi.format_array(numpy.array([1], dtype=numpy.longdouble)), TypeError, None, None),
    (lambda: vetsi.format_array([1.5], 2**31), OverflowError, None, None),
])
def test_every_error_path(call: Callable[[], object], error: Type[Exception],
                          index: Optional[int], position: Optional[int]) -> None:
    with pytest.raises(error) as raised:
        call()
    assert getattr(raised.value, "index", None) == index
    assert getattr(raised.value, "position", None) == position


def test_nan_for_what_fails_to_read_and_pandas_missing_values() -> None:
    got = vetsi.parse_array(numpy.array(["1.5", "x", None, math.nan, "1e400", " 2"],
                                        dtype=object), errors="nan")
    assert got[0] == 1.5 and got[5] == 2.0
    assert numpy.isnan(got).tolist() == [False, True, True, True, True, False]
    assert numpy.flatnonzero(numpy.isnan(vetsi.parse_array(["1", "x", "3"], errors="nan"))
                             ).tolist() == [1]


def test_empty_and_zero_dimensional_arrays() -> None:
    assert vetsi.parse_array([]).shape == (0,)
    assert vetsi.format_array(numpy.zeros(0)).shape == (0,)
    scalar = vetsi.parse_array("0.5")
    assert scalar.shape == () and float(scalar) == 0.5
    assert vetsi.parse_array(numpy.array(["1", "22", "333"], dtype=">U3")).tolist() == [1, 22, 333]


def test_pandas_series_round_trip() -> None:
    pandas = pytest.importorskip("pandas")
    column = pandas.Series(["1.5", "2e3", "bad", "0.1"], index=[10, 20, 30, 40])
    values = pandas.Series(vetsi.parse_array(column, errors="nan"), index=column.index)
    assert values.index.tolist() == [10, 20, 30, 40]
    assert values[10] == 1.5 and values[20] == 2000.0 and values[40] == vetsi.parse("0.1")
    assert values.index[values.isna()].tolist() == [30]
    texts = pandas.Series(vetsi.format_array(values.to_numpy()), index=values.index)
    assert texts[10] == "   1.500" and texts[30] == vetsi.format(math.nan, 8, 3)


def test_import_without_numpy() -> None:
    code = ("import sys; sys.modules['numpy'] = None\n"
            "import vetsi\n"
            "assert vetsi.parse('1.5') == 1.5 and vetsi.format(1.5, 8, 3) == '   1.500'\n"
            "try:\n"
            "    vetsi.parse_array(['1'])\n"
            "except ImportError as error:\n"
            "    assert 'vetsi[numpy]' in str(error)\n"
            "else:\n"
            "    raise AssertionError('parse_array without numpy')\n")
    subprocess.run([sys.executable, "-c", code], check=True)
