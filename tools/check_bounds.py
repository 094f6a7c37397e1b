#!/usr/bin/env python3
"""Recomputes, with exact integers and fractions, every bound that the
library's conversion shortcuts rest on, from the constants as the C++ states
them, and fails on the first that does not hold.

Each check names the file and the constant it reads. The constants are read
from the sources, so a change to one of them that its proof no longer covers
fails here; the powers-of-ten tables are generated again and compared with
powers_of_ten.inc, so that the generator stays their one home.

Usage: check_bounds.py [--root DIR]   (default: the repository above tools/)
"""

import argparse
import contextlib
import io
import re
import runpy
import sys
import types
from fractions import Fraction
from pathlib import Path

failures = []


def check(condition, what):
    print(("ok    " if condition else "FAIL  ") + what)
    if not condition:
        failures.append(what)


def constant(source, name):
    """The integer value of `name` as a C++ constant definition states it:
    a literal, or a short expression of literals and constants already read."""
    match = re.search(rf"\b{name}\s*=\s*([^,;]+)[,;]", source.text)
    if not match:
        sys.exit(f"{source.path}: no definition of {name}")
    expression = re.sub(r"(0x[0-9A-Fa-f]+|\d+)u\b", r"\1", match.group(1))
    expression = re.sub(r"uint64_t\{(\d+)\}", r"\1", expression)
    if not re.fullmatch(r"[\w\s+\-*/<>()]+", expression):
        sys.exit(f"{source.path}: cannot read {name} = {match.group(1)}")
    return eval(expression, {}, dict(source.known))  # noqa: S307 - our own sources


class Source:
    def __init__(self, root, name):
        self.path = root / "src" / "realtext" / name
        self.text = self.path.read_text()
        self.known = {}

    def read(self, *names):
        for name in names:
            self.known[name] = constant(self, name)
        return [self.known[name] for name in names]

    def has(self, snippet):
        return snippet in self.text


def load_generator(root):
    # The generator's names, as a module's attributes; its main() is not run.
    return types.SimpleNamespace(**runpy.run_path(str(root / "tools" / "gen_powers_of_ten.py")))


def check_estimate(root, gen):
    """decimal_exponent.h against the generator: one estimate, one range."""
    src = Source(root, "decimal_exponent.h")
    factor, shift = src.read("kEstimateFactor", "kEstimateShift")
    lowest_e, highest_e = src.read("kLowestEstimatedBinary", "kHighestEstimatedBinary")
    lowest_k, highest_k = src.read("kEstimatedLowest", "kEstimatedHighest")
    check((factor, shift) == (gen.ESTIMATE_FACTOR, gen.ESTIMATE_SHIFT),
          "decimal_exponent.h and gen_powers_of_ten.py: the same estimate (e * 19728) >> 16")
    check((lowest_e, highest_e) == (gen.LOWEST_BINARY, gen.HIGHEST_BINARY),
          f"decimal_exponent.h and gen_powers_of_ten.py: the same binary range {lowest_e}..{highest_e}")
    check(gen.estimate(lowest_e) == lowest_k == gen.estimate(-1074) and gen.estimate(lowest_e - 1) < lowest_k,
          f"the lowest estimate {lowest_k} is that of -1074, the least subnormal double, and "
          f"{lowest_e} is the lowest binary exponent that has it")
    check(gen.estimate(highest_e) == highest_k < gen.estimate(highest_e + 1),
          f"the highest estimate {highest_k} is that of {highest_e} alone at the top")
    # The estimate stays below e log10 2 by less than 1 + 0.005 and above it
    # by less than 0.005 over the range: e log10 2 lies in (k - 0.005,
    # k + 1.005). log10 2 lies between two of its convergents, as 10^643 <
    # 2^2136 and 2^13301 < 10^4004 show.
    low, high = Fraction(643, 2136), Fraction(4004, 13301)
    check(10 ** 643 < 2 ** 2136 and 2 ** 13301 < 10 ** 4004, "643/2136 < log10 2 < 4004/13301")
    margin, ok = Fraction(5, 1000), True
    for e in range(lowest_e, highest_e + 1):
        k = gen.estimate(e)
        least, most = (e * low, e * high) if e >= 0 else (e * high, e * low)
        ok &= k - margin < least and most < k + 1 + margin
    check(ok, "over the range, k lies in (e log10 2 - 1.005, e log10 2 + 0.005)")
    expected = root / "src" / "realtext" / "powers_of_ten.inc"
    written = io.StringIO()
    with contextlib.redirect_stdout(written):
        gen.main()
    check(written.getvalue() == expected.read_text(),
          "powers_of_ten.inc is what gen_powers_of_ten.py writes")
    return lowest_e, highest_e


def relative_error_bound(steps):
    """The most a product of `steps` factors, each within [1 / (1 + 2^-64),
    1 / (1 - 2^-64)], takes a value away from itself, relatively."""
    eps = Fraction(1, 2 ** 64)
    return max(1 / (1 - eps) ** steps - 1, 1 - 1 / (1 + eps) ** steps)


def check_estimated_digits(root, gen, lowest_e, highest_e):
    """estimated_digits.h: ShownByEstimate's window and digit counts."""
    src = Source(root, "estimated_digits.h")
    below, width = src.read("kWindowBelow", "kWindowWidth")
    least_low, least_hidden = src.read("kLeastDigitsOfLow", "kLeastDigitsNotShown")
    # x / 10^k for x in [2^e, 2^(e + 1)), over the range; y = that * 10^17.
    ratios = [Fraction(2) ** e / Fraction(10) ** gen.estimate(e) for e in range(lowest_e, highest_e + 1)]
    y_low = min(ratios) * 10 ** 17
    y_high = 2 * max(ratios) * 10 ** 17
    check(y_low > Fraction(98, 10) * 10 ** 16 and y_high < Fraction(203, 100) * 10 ** 18,
          "y = x * 10^(17 - k) lies in (9.8e16, 2.03e18)")
    check(2 ** 56 <= y_low and y_high <= 2 ** 61,
          "y lies in [2^56, 2^61]: the shift of the product's high half is 1 to 7")
    check(all(abs(gen.estimate(e)) < 512 for e in range(lowest_e, highest_e + 1)),
          "|k| < 512: the first pass takes at most two table steps")
    check(min(ratios) > Fraction(988, 1000) and 2 * max(ratios) < Fraction(203, 10),
          "x / 10^k lies in (0.988, 20.3): a second pass, if any, is one step by 10, "
          "and K - k is -1, 0 or 1")
    # Six factors at most: two table entries and two roundings in the first
    # pass, one rounding in the second (its entry 10 is exact), and one in the
    # product by 10^17 (its entry is exact too).
    steps_error = y_high * relative_error_bound(6)
    check(steps_error < Fraction(67, 100), f"|p * 10^(K - k) - y| < 0.67 ({float(steps_error):.4f})")
    u_error = steps_error + Fraction(10, 2)
    check(u_error < Fraction(567, 100), "|u - y| < 5.67 (m within 1/2 of p, times 10^(K - k) <= 10)")
    product_error = y_high * Fraction(1, 2 ** 64)
    check(product_error < Fraction(12, 100),
          f"the one product is within 0.12 of y ({float(product_error):.4f})")
    # estimate <= y + product_error < estimate + 1, so u lies in
    # (estimate - product_error - u_error, estimate + 1 + product_error + u_error).
    check(product_error + u_error <= below and 1 + product_error + u_error <= width - below,
          f"u lies in the window [estimate - {below}, estimate - {below} + {width}]")
    low = y_low - product_error - 1 - below
    check(low >= 10 ** (least_low - 1), f"the window's low end has at least {least_low} digits")
    check(10 ** least_hidden // 2 >= width,
          f"with {least_hidden} digits not shown, half a unit ({10 ** least_hidden // 2}) covers the window: "
          "a carry to 10^L shows the same text")


def check_exact_product(root, gen):
    """exact_product.h: where the factor 10^(17 - k) is exact."""
    src = Source(root, "exact_product.h")
    lowest, highest = src.read("kExactLowest", "kExactHighest")
    exact = True
    for k in range(lowest, highest + 1):
        word, significand = gen.nearest_power(17 - k)
        value = Fraction(significand) * Fraction(2) ** (word - gen.BIAS - 63)
        exact &= value == Fraction(10) ** (17 - k)
    check(exact, f"10^(17 - k) is exact in the table for k = {lowest}..{highest}")
    check(all(10 ** k <= 2 ** e if k >= 0 else 2 ** -e <= 10 ** -k
              for e in range(-1076, 1024) for k in [gen.estimate(e)] if lowest <= k <= highest),
          "10^k <= 2^e wherever e estimates a k in the exact range")
    y_high = 16 * 10 ** 17
    error = y_high * relative_error_bound(2)
    check(error < Fraction(174, 1000) and Fraction(174, 1000) + Fraction(1, 2) < 1,
          f"|p - y| < 0.174 ({float(error):.4f}), so m is floor(y) or floor(y) + 1")
    check(Fraction(1, 10 ** 17) > Fraction(1, 2 ** 61),
          "y < 16 * 10^17 - 1 keeps x / 10^k below 16 - 2^-61: q stays below 16")


def round_half_even(value, bits):
    kept, dropped = value >> bits, value & ((1 << bits) - 1)
    half = 1 << (bits - 1)
    return kept + (dropped > half or (dropped == half and kept & 1))


def check_quotient_to_double(root):
    """quotient_to_double.h: the dropped bits that decide the store alone."""
    src = Source(root, "quotient_to_double.h")
    (dropped,) = src.read("kDroppedBits")
    mask, open_low, open_count = src.read("kDroppedMask", "kOpenLow", "kOpenCount")
    ok = True
    for kept in (2 ** 52, 2 ** 52 + 1, 2 ** 53 - 2, 2 ** 53 - 1):
        for low in range(mask + 1):
            if ((low - open_low) & mask) < open_count:
                continue
            q = (kept << dropped) | low
            shortcut = ((q >> (dropped - 1)) + 1) >> 1
            ok &= all(round_half_even(q + d, dropped) == shortcut for d in range(3))
    check(ok, f"outside {open_low:#x}..{open_low + open_count - 1:#x}, q, q + 1 and q + 2 all store "
          "as q rounded half up, for even and odd kept bits")
    needed = [low for low in range(mask + 1)
              if any(len({round_half_even((kept << dropped | low) + d, dropped) for d in range(3)}) > 1
                     for kept in (2 ** 52, 2 ** 52 + 1))]
    check(needed == list(range(open_low, open_low + open_count)),
          "and no L outside them is left open: each open one is needed")


def check_digit_tricks(root):
    """The products that stand for divisions, and the marks of non-digits."""
    writing = Source(root, "digit_writing.h")
    check(writing.has("hundreds = (n * 5243) >> 19")
          and all((n * 5243) >> 19 == n // 100 for n in range(43699)) and (43699 * 5243) >> 19 != 43699 // 100,
          "digit_writing.h: (n * 5243) >> 19 is n / 100 exactly below 43699")
    check(writing.has("(x * 10486) >> 20") and all((v * 10486) >> 20 == v // 100 for v in range(43699))
          and (43699 * 10486) >> 20 != 43699 // 100,
          "digit_writing.h: (v * 10486) >> 20 is v / 100 exactly below 43699")
    check(writing.has("(x * 103) >> 10") and all((v * 103) >> 10 == v // 10 for v in range(179))
          and (179 * 103) >> 10 != 179 // 10,
          "digit_writing.h: (v * 103) >> 10 is v / 10 exactly below 179")
    check(9999 * 10486 < 2 ** 32 and (99 * 103) < 2 ** 16,
          "digit_writing.h: each lane's product stays inside its lane")
    words = Source(root, "digit_words.h")
    marks_ok = words.has("(word + 0x4646464646464646u) | (word - kZeros)")
    for byte in range(256):
        mark = (((byte + 0x46) & 0xFF) | ((byte - 0x30) & 0xFF)) & 0x80
        is_digit = 0x30 <= byte <= 0x39
        marks_ok &= bool(mark) != is_digit
        if is_digit:
            marks_ok &= byte + 0x46 < 0x100 and byte >= 0x30  # neither carries nor borrows
    check(marks_ok, "digit_words.h: a byte is marked exactly when it is no digit; digits neither "
          "carry nor borrow into the next byte")
    powers = Source(root, "integer_powers.h")
    (largest,) = powers.read("kLargestDivisorPower")
    ok = True
    for j in range(1, largest + 1):
        d = 10 ** j
        l = d.bit_length() - 1
        m = -((-(1 << (64 + l))) // d)
        r = m * d - (1 << (64 + l))
        ok &= m < 2 ** 64 and 0 <= r < d < 2 ** (l + 1) and l >= 3
    check(ok, f"integer_powers.h: for 10^1..10^{largest}, M < 2^64 and r < 10^j < 2^(l + 1): "
          "n * M >> (64 + l) is n / 10^j for n < 2^63")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parent.parent)
    root = parser.parse_args().root
    gen = load_generator(root)
    lowest_e, highest_e = check_estimate(root, gen)
    check_estimated_digits(root, gen, lowest_e, highest_e)
    check_exact_product(root, gen)
    check_quotient_to_double(root)
    check_digit_tricks(root)
    if failures:
        print(f"{len(failures)} bound(s) do not hold", file=sys.stderr)
        return 1
    print("every bound holds")
    return 0


if __name__ == "__main__":
    sys.exit(main())
