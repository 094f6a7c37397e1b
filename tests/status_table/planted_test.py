#!/usr/bin/env python3
"""planted_test.py: tools/check_status_table.py against a copy of the tree's
vetsi.h and docs/bindings.md with a block of each language, written here in
each language's own style: it passes on them as they are, and fails, naming
the place, on each kind of difference planted into a copy."""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.path.abspath(os.path.join(os.path.dirname(__file__), os.pardir, os.pardir))
TOOL = os.path.join(SOURCE, "tools", "check_status_table.py")
BEGIN, END = "statuses: " + "begin", "statuses: " + "end"

BLOCKS = {
    "bindings/dotnet/Statuses.cs": f"""namespace Vetsi {{
    internal enum Status {{
        // {BEGIN}
        Ok = 0,
        InvalidArgument = 1,    // ParseException
        ResultOutOfRange = 2,   // OverflowException
        ValueTooLarge = 3,      // never escapes
        InvalidOperation = 4,   // InvalidArithmeticException
        ZeroDivide = 5,         // DivideByZeroException
        Overflow = 6,           // OverflowException
        OutOfMemory = 7,        // OutOfMemoryException
        TextTooLong = 8,        // ArgumentException
        // {END}
    }}
}}
""",
    "bindings/python/vetsi/statuses.py": f"""# {BEGIN}
INVALID_ARGUMENT = 1, ParseError
RESULT_OUT_OF_RANGE = 2, OverflowError
VALUE_TOO_LARGE = 3, None  # never escapes

INVALID_OPERATION = 4, InvalidOperation
ZERO_DIVIDE = 5, ZeroDivisionError
OVERFLOW = 6, OverflowError
OUT_OF_MEMORY = 7, MemoryError
TEXT_TOO_LONG = 8, ValueError
# {END}
""",
    "bindings/js/package/statuses.js": f"""export const STATUS = {{
  // {BEGIN}
  INVALID_ARGUMENT: 1,     // ParseError
  RESULT_OUT_OF_RANGE: 2,  // OverflowError
  VALUE_TOO_LARGE: 3,
  INVALID_OPERATION: 4,    // InvalidOperationError
  ZERO_DIVIDE: 5,          // ZeroDivideError
  OVERFLOW: 6,             // OverflowError
  OUT_OF_MEMORY: 7,        // RangeError
  TEXT_TOO_LONG: 8,        // RangeError
  // {END}
}};
""",
    "bindings/java/src/Status.java": f"""enum Status {{
  // {BEGIN}
  INVALID_ARGUMENT(1, InvalidNumericInputException.class),
  RESULT_OUT_OF_RANGE(2, OverflowException.class),
  VALUE_TOO_LARGE(3, null),
  INVALID_OPERATION(4, InvalidOperationException.class),
  ZERO_DIVIDE(5, ZeroDivideException.class),
  OVERFLOW(6, OverflowException.class),
  OUT_OF_MEMORY(7, OutOfMemoryError.class),
  TEXT_TOO_LONG(8, IllegalArgumentException.class);
  // {END}
}}
""",
}


class PlantedDifferences(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="vetsi-statuses-")
        for part in ("include/vetsi/vetsi.h", "docs/bindings.md"):
            os.makedirs(os.path.dirname(os.path.join(self.root, part)), exist_ok=True)
            shutil.copy(os.path.join(SOURCE, part), os.path.join(self.root, part))
        for path, text in BLOCKS.items():
            self.write(path, text)

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def edit(self, path, old, new):
        full = os.path.join(self.root, path)
        with open(full, encoding="utf-8") as f:
            text = f.read()
        self.assertIn(old, text, f"the plant's target is not in {path}")
        self.write(path, text.replace(old, new, 1))

    def run_tool(self):
        return subprocess.run([sys.executable, TOOL, "--root", self.root],
                              capture_output=True, text=True)

    def assert_fails(self, *expected):
        result = self.run_tool()
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        for pattern in expected:
            self.assertRegex(result.stdout, pattern)

    def test_the_blocks_as_written_pass(self):
        result = self.run_tool()
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertRegex(result.stdout, r"4 blocks .*: 0 differences")

    def test_a_number(self):
        self.edit("bindings/dotnet/Statuses.cs", "Overflow = 6,", "Overflow = 7,")
        self.assert_fails(r"Statuses\.cs:10: Overflow = 7, but vetsi\.h has VETSI_OVERFLOW = 6")

    def test_status_2_raised_as_an_invalid_operation(self):
        self.edit("bindings/js/package/statuses.js", "RESULT_OUT_OF_RANGE: 2,  // OverflowError",
                  "RESULT_OUT_OF_RANGE: 2,  // InvalidOperationError")
        self.assert_fails(r"statuses\.js:4: RESULT_OUT_OF_RANGE maps to OverflowError",
                          r"written with InvalidOperationError")

    def test_a_class_for_a_status_that_has_none(self):
        self.edit("bindings/python/vetsi/statuses.py", "VALUE_TOO_LARGE = 3, None",
                  "VALUE_TOO_LARGE = 3, ValueError")
        self.assert_fails(r"statuses\.py:4: VALUE_TOO_LARGE written with ValueError")

    def test_a_status_missing_and_one_unknown(self):
        self.edit("bindings/java/src/Status.java", "  ZERO_DIVIDE(5, ZeroDivideException.class),\n",
                  "  DIVIDE_BY_ZERO(5, ZeroDivideException.class),\n")
        self.assert_fails(r"Status\.java:\d+: DIVIDE_BY_ZERO is no status",
                          r"Status\.java:2: no line for VETSI_ZERO_DIVIDE = 5")

    def test_a_status_twice_and_a_stray_line(self):
        self.edit("bindings/python/vetsi/statuses.py", "OVERFLOW = 6, OverflowError\n",
                  "OVERFLOW = 6, OverflowError\nOverflow = 6, OverflowError\npass\n")
        self.assert_fails(r"Overflow again \(line 8\)", r"no status and its number: pass")

    def test_a_block_never_closed(self):
        self.edit("bindings/js/package/statuses.js", f"// {END}", "")
        self.assert_fails(r"statuses\.js:2: 'statuses: begin' with no 'statuses: end'")

    def test_a_status_added_to_the_header_alone(self):
        self.edit("include/vetsi/vetsi.h", "VETSI_TEXT_TOO_LONG = 8",
                  "VETSI_TEXT_TOO_LONG = 8,\n  VETSI_NEW_STATUS = 9")
        self.assert_fails(r"docs/bindings\.md: no row for VETSI_NEW_STATUS = 9",
                          r"Statuses\.cs:3: no line for VETSI_NEW_STATUS = 9")

    def test_a_number_changed_in_the_table(self):
        self.edit("docs/bindings.md", "| `ZERO_DIVIDE` | 5 |", "| `ZERO_DIVIDE` | 9 |")
        self.assert_fails(r"docs/bindings\.md: ZERO_DIVIDE = 9, but vetsi\.h has 5")

    def test_a_class_changed_in_the_table(self):
        self.edit("docs/bindings.md", "`OutOfMemoryException`", "`InsufficientMemoryException`")
        self.assert_fails(r"Statuses\.cs:\d+: OutOfMemory maps to InsufficientMemoryException")

    def test_a_language_with_no_column(self):
        self.edit("docs/bindings.md", "| status | value | C# |", "| status | value | CSharp |")
        self.assert_fails(r"Statuses\.cs:3: a block of C#, which has no column")


if __name__ == "__main__":
    unittest.main()
