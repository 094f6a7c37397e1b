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
