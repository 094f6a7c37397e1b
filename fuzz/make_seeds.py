#!/usr/bin/env python3
"""Writes the hand-made seeds of the fuzz corpora (corpus/<target>/seed-*).

The fuzzers add what they find to a scratch corpus; the seeds here are the
starting points that a replay in the normal tests runs as well. Run from this
directory; existing seeds are overwritten, other files are left alone.
"""
import os
import struct


def write(target, name, data):
    os.makedirs(f"corpus/{target}", exist_ok=True)
    with open(f"corpus/{target}/seed-{name}", "wb") as f:
        f.write(data)


def ext(sign_exponent, significand):
    return struct.pack("<QH", significand, sign_exponent)


def double_bits(bits):
    return ext(0, bits)  # the from-double operation reads the significand as a double


TOP = 1 << 63
EXTENDED_OPERANDS = {
    "zero": ext(0, 0),
    "one": ext(0x3FFF, TOP),
    "three": ext(0x4000, TOP | 1 << 62),
    "tenth": ext(0x3FFB, 0xCCCCCCCCCCCCCCCD),
    "max": ext(0x7FFE, (1 << 64) - 1),
    "minnormal": ext(0x0001, TOP),
    "denormal": ext(0x0000, 1),
    "inf": ext(0x7FFF, TOP),
    "qnan": ext(0xFFFF, 0xC000000000000000),
    "snan": ext(0x7FFF, TOP | 1),
    "unnormal": ext(0x3FFF, 1 << 62),
    "pseudodenormal": ext(0x0000, TOP),
    "negtiehalf": ext(0xBFFE, TOP),  # -0.5
    "twoto64": ext(0x403F, TOP),
}
PAIRS = [
    ("one", "three"), ("tenth", "three"), ("max", "max"), ("max", "tenth"),
    ("minnormal", "tenth"), ("denormal", "denormal"), ("inf", "inf"), ("zero", "zero"),
    ("one", "zero"), ("qnan", "one"), ("snan", "one"), ("unnormal", "one"),
    ("pseudodenormal", "minnormal"), ("negtiehalf", "one"), ("twoto64", "one"),
]
OPS = ["mul", "div", "add", "sub", "round", "todouble", "fromdouble", "less", "equal"]
for op_index, op in enumerate(OPS):
    for a, b in PAIRS:
        if op in ("round", "todouble") and b != "one":
            continue
        write("extended", f"{op}-{a}-{b}",
              bytes([op_index]) + EXTENDED_OPERANDS[a] + EXTENDED_OPERANDS[b])
for name, bits in [("one", 0x3FF0000000000000), ("subnormal", 1),
                   ("negzero", 1 << 63), ("inf", 0x7FF0000000000000),
                   ("snan", 0x7FF0000000000001), ("max", 0x7FEFFFFFFFFFFFFF)]:
    write("extended", f"fromdouble-{name}", bytes([OPS.index("fromdouble")]) + double_bits(bits))

# ParseRealText: mode byte 0 (one byte a unit; F0..FF stand for units outside
# ASCII), then the text; mode byte 1: UTF-16LE.
PARSE_TEXTS = [
    "", "5", "+5", "-5", "5.", ".5", "-.5", "5.e3", "5E+3", "5e-3", ".", "e5", ".e5", "-.",
    "-e5", "-0", "1e", "1e+", "e", "-", "+", "+-5", "5-", "1,5", "0x10", "$10", "1_000",
    "5.5.5", "5e1.5", "  5", "0.1", "123.456", "2e126", "9007199254740993.00001",
    "9007199254740993", "1234567890123456789012345678901234567890123456789012345678901234",
    "1e-320", "2.4703282292062328e-324", "2.4703282292062327e-324", "1.7976931348623158e308",
    "1.7976931348623159e308", "1e4932", "1.19e4932", "1e4933", "1e5000", "1e5119", "0.5e5120",
    "1e5120", "5e5120", "0.1e5121", "1e4294967296", "-1e5120", "0e5120", "-0e9999999999",
    "1e-400", "1e-5000", "1e-5119", "1e-5120", "-1e-400", "1e400x", "12345678901234567890.5e-3",
]
for n, text in enumerate(PARSE_TEXTS):
    write("parse_real_text", f"{n:02d}", b"\0" + text.encode("ascii"))
write("parse_real_text", "tricky-digits", b"\0" + b"1\xf0\xf5")     # 1, full-width 1, low byte '5'
write("parse_real_text", "tricky-point", b"\0" + b"1\xf7" + b"5")   # low byte '.'
write("parse_real_text", "utf16", b"\1" + "-1.5E+3".encode("utf-16-le"))
write("parse_real_text", "utf16-wide", b"\1" + "2\uff10".encode("utf-16-le"))

# FormatReal: width and decimals (int16 LE), kind byte (0 double, 1 extended),
# then the value.
def fmt(name, width, decimals, value=None, bits=None):
    if bits is None:
        bits = struct.unpack("<Q", struct.pack("<d", value))[0]
    write("format_real", name, struct.pack("<hhBQ", width, decimals, 0, bits))

def fmt_ext(name, width, decimals, sign_exponent, significand):
    write("format_real", name, struct.pack("<hhB", width, decimals, 1) + ext(sign_exponent, significand))

DIALOGUE_VALUES = [
    0.0, -0.0, 5.0, -1.5, 0.0005, 0.0015, 0.0045, 2.0005, 2.0585, 1.0625, -1.0625, -0.0004,
    1234.5678, 12.6, 99999.9995, 123456789.0, 1e17, 1e18, 1e19, 123456789012345678901.0, 1e35,
    9.999999e35, 1e36, 2.0**120 * (1 - 2.0**-53), 2.0**120, 1.26e38, 9.96e40, 1.5e300, -1.5e300,
    1.7976931348623157e308, 0.00001, 5e-324, float("inf"), float("-inf"), float("nan"),
]
for n, value in enumerate(DIALOGUE_VALUES):
    fmt(f"w8d3-{n:02d}", 8, 3, value)
OTHER = [
    (0, -1, 1234.5678), (15, -1, 1234.5678), (26, -1, 1234.5678), (30, -1, 1234.5678),
    (0, -1, 0.0), (0, -1, -0.0), (0, -1, -0.000123), (0, -1, 12.6), (12, -1, 5e-324),
    (-3, -1, 5.0), (10, 0, 2.5), (0, 0, 0.5), (0, 0, -0.4), (0, 0, 1e36),
    (0, 20, 0.1 + 0.2), (0, 17, 1 / 3), (0, 18, 1 / 3), (4, 3, 5.0), (-3, 3, 5.0),
    (300, 3, 5.0), (0, 300, 0.1), (0, 300, -1.3e36), (2, 3, float("inf")),
    (-5, 3, float("inf")), (12, 3, float("-inf")), (8, -1, float("nan")),
]
for n, (width, decimals, value) in enumerate(OTHER):
    fmt(f"other-{n:02d}", width, decimals, value)
fmt_ext("ext-max", 30, -1, 0x7FFE, (1 << 64) - 1)
fmt_ext("ext-denormal", 30, -1, 0x0000, 1)
fmt_ext("ext-smallest-normal", 0, 5, 0x0001, TOP)
fmt_ext("ext-1e4000", 20, 2, 0x674E, 0xA1D6F6A3B2D39E7E)
fmt_ext("ext-negative-near-2to120", 0, 216, 0xC076, (1 << 64) - 1)
# The encodings the unit does not make: written, refused or faulting.
fmt_ext("ext-pseudo-denormal", 0, -1, 0x8000, TOP | 5)
fmt_ext("ext-unnormal", 8, 3, 0x4100, 1 << 62)
fmt_ext("ext-small-unnormal", 8, 3, 0x3FFF, 1 << 62)
fmt_ext("ext-pseudo-zero", 0, -1, 0x0001, 0)
fmt_ext("ext-pseudo-infinity", 8, 3, 0x7FFF, 0)
fmt_ext("ext-pseudo-nan", 8, -1, 0xFFFF, 1 << 62)

# The dialogue: a control byte (output kind, how input is handed out, refusals),
# then standard input.
DIALOGUE_INPUTS = [
    b"3 5\r\n\r\n", b"5 3\r\n\r\n", b"-2 -7\r\n\r\n", b"4 4\r\n\r\n", b"0 -0\r\n\r\n",
    b"-0 0\r\n\r\n", b"3\r\n5\r\n\r\n", b"3 5 7 xyz\r\n\r\n", b"\r\n\r\n3\t5\r\n\r\n",
    b"abc 5\r\n", b"1,5 2\r\n", b"abc\r\n", b"", b"3 5", b"3 5\r\n", b"3\x1a5\r\n\r\n",
    b"\x1a\r\n", b"3 5\r7\n\r\n", b"1e400 2\r\n", b"abc 1e400\r\n", b"123456789 1\r\n\r\n",
    b"1" + b"0" * 64 + b"\r\n\r\n", b"5\xa0 1\r\n\r\n", b"1e5120 -1e5120\r\n\r\n",
    b"1.7976931348623159e308 1\r\n", b"2e-400 -0\r\n\r\n", b"3 5\r\ny\ny\ny\n",
]
for n, data in enumerate(DIALOGUE_INPUTS):
    write("dialogue", f"{n:02d}", bytes([0x04 if n % 2 else 0x02]) + data)
for n, control in enumerate([0x00, 0x01, 0x03, 0x08, 0x0C, 0x10, 0x20, 0x31]):
    write("dialogue", f"control-{control:02x}", bytes([control]) + b"3 5\r\n\r\n")
