#!/usr/bin/env python3
"""Turns the benchmark suite's JSON output into the README's tables: GB/s for
every routine and input shape, one table per size, and the ratios that the
SIMD routine is held to."""

import json
import sys
from collections import defaultdict

SHAPES = ["prose", "columns", "random", "nospace", "spaces"]


def main(path):
    with open(path) as f:
        runs = json.load(f)["benchmarks"]
    rate = {}
    sizes, routines = [], []
    for run in runs:
        routine, shape, size = run["name"].split("/")[:3]
        rate[routine, shape, size] = run["bytes_per_second"] / 1e9
        if size not in sizes:
            sizes.append(size)
        if routine not in routines:
            routines.append(routine)

    for size in sizes:
        print(f"GB/s at {size}:\n")
        print("| routine | " + " | ".join(SHAPES) + " |")
        print("|---|" + "---:|" * len(SHAPES))
        for routine in routines:
            cells = [f"{rate[routine, shape, size]:.2f}" for shape in SHAPES]
            print(f"| {routine} | " + " | ".join(cells) + " |")
        print()

    def ratios(title, top, bottom, size):
        cells = [f"{rate[top, shape, size] / rate[bottom, shape, size]:.1f}" for shape in SHAPES]
        print(f"| {title} | " + " | ".join(cells) + " |")

    best = next((r for r in routines if r.endswith("AVX3_DL")), None)
    print("| ratio | " + " | ".join(SHAPES) + " |")
    print("|---|" + "---:|" * len(SHAPES))
    if best:
        ratios(f"{best} / delSpace2 at 256K", best, "delSpace2", "256K")
        ratios(f"copy / {best} at 256K", "copy", best, "256K")
        ratios(f"{best} time / copy time at 16M", "copy", best, "16M")
    if "delSpace3.AVX2" in routines:
        ratios("delSpace3.AVX2 / delSpace2 at 256K", "delSpace3.AVX2", "delSpace2", "256K")
    for routine in routines:
        cells = [f"{rate[routine, shape, '256K'] / rate[routine, shape, '16M']:.1f}" for shape in SHAPES]
        print(f"| {routine}: cost per byte at 16M / at 256K | " + " | ".join(cells) + " |")
    print()


if __name__ == "__main__":
    main(sys.argv[1])
