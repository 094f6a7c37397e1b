#!/usr/bin/env python3
"""vetsi for Python against Python's own conversions, side by side in one run.

Rows, per value, on the published sets of bench_realtext (sets 3 to 5: 20,000
values each from mt19937_64 seeded with 99, drawn as docs/performance.md
says):
  vetsi.parse(t)            against float(t)
  vetsi.format(x, 8, 3)     against '%8.3f' % x
  vetsi.parse_many(texts)   against [float(t) for t in texts]
and, where numpy is installed, the array calls over the same set as a numpy
str array ("U") and float64 array:
  vetsi.parse_array(u)           against numpy.asarray(u).astype(numpy.float64)
  vetsi.format_array(a, 8, 3)    against numpy.char.mod('%8.3f', a)
Each round times one pass of every row in turn, so that a load from elsewhere
falls on all rows alike; each row keeps its least time over the rounds. Run
with an interpreter that has the wheel installed (docs/performance.md).

  python_speed.py [ROUNDS [COUNT]]  the table of times, COUNT values a set
                                  (20,000 by default, as the C++ benchmark)
  python_speed.py --instructions  the same table in instructions per value,
                                  counted by callgrind: one process for 1 and
                                  one for 6 passes of each row, the difference
                                  divided by 5 passes
"""
import math
import os
import re
import struct
import subprocess
import sys
import tempfile
import time

import vetsi

try:
    import numpy
except ImportError:
    numpy = None

MASK = (1 << 64) - 1


class MT19937_64:
    """std::mt19937_64, so that the sets are those of the C++ benchmark."""

    def __init__(self, seed):
        self.state = [seed & MASK]
        for i in range(1, 312):
            previous = self.state[-1]
            self.state.append((6364136223846793005 * (previous ^ (previous >> 62)) + i) & MASK)
        self.index = 312

    def __call__(self):
        if self.index == 312:
            state = self.state
            for i in range(312):
                x = (state[i] & 0xFFFFFFFF80000000) | (state[(i + 1) % 312] & 0x7FFFFFFF)
                state[i] = state[(i + 156) % 312] ^ (x >> 1) ^ (0xB5026F5AA96619E9 if x & 1 else 0)
            self.index = 0
        x = self.state[self.index]
        self.index += 1
        x ^= (x >> 29) & 0x5555555555555555
        x ^= (x << 17) & 0x71D67FFFEDA60000
        x ^= (x << 37) & 0xFFF7EEE000000000
        return x ^ (x >> 43)


def published_set(kind, count=20000):
    """The values and texts of set 3 (short), 4 (17 digits) or 5 (full range)."""
    draw = MT19937_64(99)
    values = []
    while len(values) < count:
        if kind == 3:
            value = (draw() % 10000000) / 100.0
        elif kind == 4:
            fraction = math.ldexp(draw() >> 11, -53)
            value = fraction * 10.0 ** (draw() % 8)
        else:
            value = struct.unpack("<d", struct.pack("<Q", draw()))[0]
        if math.isfinite(value):
            values.append(value)
    texts = [("%.2f" if kind == 3 else "%.17g") % value for value in values]
    return values, texts


def parse_each(parse, texts):
    for text in texts:
        parse(text)


def format_each(write, values):
    for value in values:
        write(value, 8, 3)


def percent_each(values):
    for value in values:
        "%8.3f" % value


ROWS = [  # (name, ours, theirs): each a function of (values, texts)
    ("parse / float()", lambda v, t: parse_each(vetsi.parse, t), lambda v, t: parse_each(float, t)),
    ("format(x, 8, 3) / '%8.3f' % x", lambda v, t: format_each(vetsi.format, v),
     lambda v, t: percent_each(v)),
    ("parse_many / [float(t) ...]", lambda v, t: vetsi.parse_many(t),
     lambda v, t: [float(x) for x in t]),
]
if numpy is not None:
    ROWS += [
        ("parse_array / astype(float64)", lambda v, t: vetsi.parse_array(t.array),
         lambda v, t: numpy.asarray(t.array).astype(numpy.float64)),
        ("format_array(a, 8, 3) / char.mod('%8.3f', a)", lambda v, t: vetsi.format_array(
            v.array, 8, 3), lambda v, t: numpy.char.mod("%8.3f", v.array)),
    ]
SETS = {3: "short", 4: "17 digits", 5: "full range"}


class Column(list):
    """A set's values or texts as a list, with the numpy array of them beside."""

    def __init__(self, items):
        super().__init__(items)
        self.array = None if numpy is None else numpy.array(items)


def print_table(heading, best, unit):
    print(heading)
    print("| set | " + " | ".join(name for name, _, _ in ROWS) + " |")
    print("|---" * (len(ROWS) + 1) + "|")
    for kind, set_name in SETS.items():
        cells = []
        for row, _ in enumerate(ROWS):
            ours, theirs = best[(kind, row, 0)], best[(kind, row, 1)]
            cells.append("%.2f (%.1f / %.1f %s)" % (ours / theirs, ours, theirs, unit))
        print("| %s | %s |" % (set_name, " | ".join(cells)))


def times(rounds, count):
    data = {}
    for kind in SETS:
        values, texts = published_set(kind, count)
        data[kind] = Column(values), Column(texts)
    best = {}
    load = os.getloadavg()[0]
    for _ in range(rounds):
        for kind, (values, texts) in data.items():
            for row, sides in enumerate(ROWS):
                for side in (0, 1):
                    start = time.perf_counter_ns()
                    sides[1 + side](values, texts)
                    elapsed = (time.perf_counter_ns() - start) / len(values)
                    best[(kind, row, side)] = min(best.get((kind, row, side), elapsed), elapsed)
    print_table("Python %s, vetsi %s, least time of %d rounds, load average %.2f before and "
                "%.2f after" % (sys.version.split()[0], vetsi.__version__, rounds, load,
                                os.getloadavg()[0]), best, "ns")


def passes(set_file, row, side, count):
    """The process that callgrind counts: `count` passes of one row over a set
    read from a file that instructions() wrote (drawing the set under
    callgrind would cost minutes)."""
    with open(set_file) as lines:
        pairs = [line.split() for line in lines]
    values = Column([float(value) for value, _ in pairs])
    texts = Column([text for _, text in pairs])
    for _ in range(int(count)):
        ROWS[int(row)][1 + int(side)](values, texts)


def instructions():
    scratch = tempfile.TemporaryDirectory()
    files = {}
    for kind in SETS:
        files[kind] = os.path.join(scratch.name, "set%d.txt" % kind)
        with open(files[kind], "w") as out:
            out.writelines("%r %s\n" % pair for pair in zip(*published_set(kind)))

    def counted(kind, row, side, count):
        run = subprocess.run(
            ["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", sys.executable,
             __file__, "--passes", files[kind], str(row), str(side), str(count)],
            stderr=subprocess.PIPE, universal_newlines=True, check=True)
        return int(re.search(r"Collected : (\d+)", run.stderr).group(1))

    best = {}
    for kind in SETS:
        for row, _ in enumerate(ROWS):
            for side in (0, 1):
                extra = counted(kind, row, side, 6) - counted(kind, row, side, 1)
                best[(kind, row, side)] = extra / 5 / 20000
    print_table("Python %s, vetsi %s, instructions per value (callgrind)"
                % (sys.version.split()[0], vetsi.__version__), best, "instructions")


def check_draw():
    # std::mt19937_64's 10000th output from its default seed, as the C++
    # standard fixes it: the draw is the C++ benchmark's.
    draw = MT19937_64(5489)
    for _ in range(9999):
        draw()
    assert draw() == 9981545732273789042


if __name__ == "__main__":
    if sys.argv[1:2] == ["--passes"]:
        passes(*sys.argv[2:6])
    elif sys.argv[1:2] == ["--instructions"]:
        check_draw()
        instructions()
    else:
        check_draw()
        times(int(sys.argv[1]) if len(sys.argv) > 1 else 15,
              int(sys.argv[2]) if len(sys.argv) > 2 else 20000)
