#!/usr/bin/env python3
"""Our time / the standard library's, per data set, from bench_realtext's JSON.

Reads the output of
  bench_realtext --benchmark_format=json --benchmark_repetitions=N \
      --benchmark_enable_random_interleaving=true ...
and prints, for each set, the least CPU time of the repetitions of each side
and their ratio: reading (ParseRealTextToDouble / from_chars, and vetsi::from_chars / from_chars), fixed writing
(FormatReal(8, 3) / to_chars(fixed, 3)) and scientific writing
(FormatReal(0, -1) / to_chars(scientific, 1)).
"""
import json
import sys

PAIRS = [
    ("reading", "BM_Read_ParseRealText", "BM_Read_from_chars"),
    ("from_chars", "BM_Read_vetsi_from_chars", "BM_Read_from_chars"),
    ("fixed", "BM_Fixed_FormatReal", "BM_Fixed_to_chars"),
    ("scientific", "BM_Scientific_FormatReal", "BM_Scientific_to_chars"),
]
SETS = {"0": "short (own)", "1": "17 digits (own)", "2": "full range (own)",
        "3": "short", "4": "17 digits", "5": "full range",
        "6": "full range by shape"}


def least_times(report):
    least = {}
    for row in report["benchmarks"]:
        if row.get("aggregate_name") == "min":
            least[row["run_name"]] = row["cpu_time"] / row["values"]
    return least


def main():
    least = least_times(json.load(sys.stdin))
    print(f"{'set':18} {'what':11} {'ours ns':>8} {'theirs ns':>9} {'ratio':>6}")
    for number, name in SETS.items():
        for what, ours, theirs in PAIRS:
            a, b = least.get(f"{ours}/{number}"), least.get(f"{theirs}/{number}")
            if a is not None and b is not None:
                print(f"{name:18} {what:11} {a:8.1f} {b:9.1f} {a / b:6.2f}")


if __name__ == "__main__":
    main()
