"""The legacy program's reading and writing of real numbers, bit for bit.

parse() and parse_extended() read a whole text as the program does, format()
writes a number as it does, and Extended is its 80-bit value with the x87
unit's arithmetic, done in software. parse_array(), parse_extended_array()
and format_array() do the same over numpy arrays (with numpy installed).
"""
from vetsi import _statuses
from vetsi._arrays import format_array, parse_array, parse_extended_array
from vetsi._vetsi import (
    Extended,
    InvalidOperation,
    ParseError,
    __version__,
    format,
    format_many,
    parse,
    parse_extended,
    parse_many,
    set_errors,
)

set_errors(_statuses.errors())
del set_errors

__all__ = [
    "Extended",
    "InvalidOperation",
    "ParseError",
    "__version__",
    "format",
    "format_array",
    "format_many",
    "parse",
    "parse_array",
    "parse_extended",
    "parse_extended_array",
    "parse_many",
]
