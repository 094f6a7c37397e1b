#!/usr/bin/env python3
"""The bounds check must fail where a shortcut's constant leaves its proof:
each case copies the files it reads, changes one constant, and expects the
check to fail on the bound that names it (and to pass on the copy unchanged)."""

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

root = Path(__file__).resolve().parents[2]
check = root / "tools" / "check_bounds.py"

# (file, text, its replacement, words of the line on which the check fails)
cases = [
    ("estimated_digits.h", "kWindowBelow = 8", "kWindowBelow = 5", "lies in the window"),
    ("estimated_digits.h", "kLeastDigitsNotShown = 2", "kLeastDigitsNotShown = 1", "half a unit"),
    ("exact_product.h", "kExactLowest = -10", "kExactLowest = -11", "is exact in the table"),
    ("quotient_to_double.h", "kOpenCount = 3", "kOpenCount = 2", "store as q rounded half up"),
    ("decimal_exponent.h", "kEstimateFactor = 19728", "kEstimateFactor = 19729", "the same estimate"),
    ("decimal_exponent.h", "kLowestEstimatedBinary = -1076", "kLowestEstimatedBinary = -1074",
     "the same binary range"),
    ("digit_writing.h", "hundreds = (n * 5243) >> 19", "hundreds = (n * 5242) >> 19",
     "n / 100 exactly"),
]


def copy_of_sources(where):
    shutil.copytree(root / "src" / "realtext", where / "src" / "realtext")
    shutil.copytree(root / "tools", where / "tools")


def run(where):
    return subprocess.run([sys.executable, str(check), "--root", str(where)],
                          capture_output=True, text=True)


failed = 0
with tempfile.TemporaryDirectory() as temporary:
    base = Path(temporary) / "unchanged"
    copy_of_sources(base)
    if run(base).returncode != 0:
        print("FAIL  the unchanged copy does not pass")
        failed += 1
    for index, (name, text, replacement, words) in enumerate(cases):
        where = Path(temporary) / f"case{index}"
        copy_of_sources(where)
        path = where / "src" / "realtext" / name
        source = path.read_text()
        assert text in source, f"{name} no longer has {text!r}"
        path.write_text(source.replace(text, replacement, 1))
        result = run(where)
        caught = result.returncode != 0 and any(
            line.startswith("FAIL") and words in line for line in result.stdout.splitlines())
        print(("ok    " if caught else "FAIL  ") + f"{name}: {replacement}")
        failed += 0 if caught else 1
sys.exit(1 if failed else 0)
