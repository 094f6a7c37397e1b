"""The C interface's statuses and the exception each one raises in Python.

The numbers are those of vetsi_status in vetsi/vetsi.h and the messages come
from the library at run time; a check in the tests compares this block with
the header and with the table of docs/bindings.md.
"""
from typing import Dict, Optional, Type

from vetsi._vetsi import InvalidOperation, ParseError

# statuses: begin
INVALID_ARGUMENT = 1, ParseError
RESULT_OUT_OF_RANGE = 2, OverflowError
VALUE_TOO_LARGE = 3, None  # a buffer too small: never escapes the package
INVALID_OPERATION = 4, InvalidOperation
ZERO_DIVIDE = 5, ZeroDivisionError
OVERFLOW = 6, OverflowError
OUT_OF_MEMORY = 7, MemoryError
TEXT_TOO_LONG = 8, ValueError
# statuses: end

STATUSES = (INVALID_ARGUMENT, RESULT_OUT_OF_RANGE, VALUE_TOO_LARGE, INVALID_OPERATION,
            ZERO_DIVIDE, OVERFLOW, OUT_OF_MEMORY, TEXT_TOO_LONG)


def errors() -> Dict[int, Type[Exception]]:
    """The exception class of each status that raises one."""
    table: Dict[int, Optional[Type[Exception]]] = dict(STATUSES)
    return {status: error for status, error in table.items() if error is not None}
