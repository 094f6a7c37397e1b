"""The one vectors file of the C++ tests, read in place."""
import os
from typing import List, NamedTuple

VECTORS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "tests",
                       "conformance", "vectors.txt")


class Reading(NamedTuple):
    text: str
    position: int
    extended: str  # "SSSS:MMMMMMMMMMMMMMMM" or "overflow"
    stored: str  # the double's bits in hex, or "overflow"


class Writing(NamedTuple):
    width: int
    decimals: int
    extended: str
    text: str


def _lines(kind: str) -> List[str]:
    with open(VECTORS, encoding="ascii") as vectors:
        return [line.rstrip("\n") for line in vectors if line.startswith(kind + " ")]


def readings() -> List[Reading]:
    rows = []
    for line in _lines("P"):
        _, text, position, extended, stored = line.split(" ")
        rows.append(Reading(text, int(position), extended, stored))
    return rows


def writings() -> List[Writing]:
    rows = []
    for line in _lines("F"):
        _, width, decimals, extended, quoted = line.split(" ", 4)
        rows.append(Writing(int(width), int(decimals), extended, quoted[1:-1]))
    return rows
