#!/usr/bin/python3
"""Turns the benchmark suite's JSON output (--benchmark_out) into the README's
tables, and with --chart into one SVG chart of the same figures.

Figures are GiB/s of input (2^30 bytes per second), the unit in which Google
Benchmark's console prints bytes_per_second (its JSON holds bytes per second).
With repetitions the median is taken. A filtered run works too: whatever is
missing shows as a dash or is left out."""

import argparse
import json
import statistics
import sys

SHAPES = ["prose", "columns", "random", "nospace", "spaces", "lines"]
GIB = float(1 << 30)
MISSING = "—"
STRINGS = "strings"
SIZE_NAMES = {"4K": "4 KiB", "256K": "256 KiB (in the second-level cache)",
              "16M": "16 MiB (past the caches: memory bound, as the copy shows)"}


def load_runs(path):
    """Returns the run's context, every repetition's figure per (routine,
    shape, size), and the routines, shapes, sizes and length classes in the
    order of the suite. A figure is GiB/s of input, or for the short-string
    rows (shape "strings", a length class for size) strings per second: more
    is faster either way. Aggregates stand in where repetitions are missing."""
    with open(path) as f:
        data = json.load(f)
    runs, aggregates = {}, {}
    first = {}
    for run in data["benchmarks"]:
        key = tuple(run.get("run_name", run["name"]).split("/")[:3])
        if len(key) < 3:
            continue
        if "bytes_per_second" in run:
            figure = run["bytes_per_second"] / GIB
        elif "items_per_second" in run:
            figure = run["items_per_second"]
        else:
            continue
        # Registration order (family_index), also when repetitions ran interleaved.
        rank = run.get("family_index", len(first))
        kinds = ("routines", "shapes", "classes" if key[1] == STRINGS else "sizes")
        for kind, part in zip(kinds, key):
            first[kind, part] = min(first.get((kind, part), rank), rank)
        if run.get("run_type") != "aggregate":
            runs.setdefault(key, []).append(figure)
        elif run.get("aggregate_name") == "median":
            aggregates[key] = [figure]
    order = {kind: sorted((part for k, part in first if k == kind), key=lambda p, k=kind: first[k, p])
             for kind in ("routines", "shapes", "sizes", "classes")}
    order["shapes"] = sorted((s for s in order["shapes"] if s != STRINGS),
                             key=lambda s: SHAPES.index(s) if s in SHAPES else len(SHAPES))
    return data.get("context", {}), {**aggregates, **runs}, order


def load(path):
    """As load_runs, with the median of the repetitions for each figure."""
    context, runs, order = load_runs(path)
    return context, {key: statistics.median(figures) for key, figures in runs.items()}, order


def cpu_name(context):
    """The CPU as /proc/cpuinfo names it, with family and model."""
    name = context.get("cpu_model_name", "an unnamed CPU")
    if "cpu_family" in context and "cpu_model" in context:
        name += f" (cpu family {context['cpu_family']}, model {context['cpu_model']})"
    return name


def header(context):
    """Which CPU and which run the figures come from, in lines for the README."""
    cpu = f"CPU: {cpu_name(context)}, {context.get('num_cpus', '?')} logical CPUs"
    if context.get("cpu_extensions"):
        cpu += f", with {context['cpu_extensions']}"
    lines = [cpu + "."]
    if context.get("hwy_target") == "none":
        lines.append("Built without Highway: delSpace3 is the byte loop.")
    elif context.get("hwy_target"):
        lines.append(f"A plain delSpace3 call runs on Highway's target {context['hwy_target']}.")
    if context.get("date"):
        lines.append(f"Run of {context['date']}.")
    return "\n".join(lines)


def rate_cell(value):
    return MISSING if value is None else f"{value:.2f}"


def fmt(value):
    if value is None:
        return MISSING
    return f"{value:.2f}" if value < 10 else f"{value:.1f}"


def ns_cell(per_second):
    return MISSING if per_second is None else f"{1e9 / per_second:.1f}"


def print_strings(rates, order):
    """The short strings: ns per string by length class."""
    classes = order["classes"]
    if not classes:
        return
    print("Short strings, many at their own addresses, one call each, ns per string:\n")
    print("| routine | " + " | ".join(f"{c} bytes" for c in classes) + " |")
    print("|---|" + "---:|" * len(classes))
    for routine in order["routines"]:
        cells = [ns_cell(rates.get((routine, STRINGS, c))) for c in classes]
        if any(cell != MISSING for cell in cells):
            name = "strlen + memcpy" if routine == "copy" else routine
            print(f"| {name} | " + " | ".join(cells) + " |")
    print()


def print_tables(context, rates, order):
    shapes = order["shapes"]
    print(header(context))
    print("Figures are GiB/s of input (2^30 bytes per second), as Google Benchmark prints them.")
    print()

    for size in order["sizes"]:
        print(f"At {SIZE_NAMES.get(size, size)}, GiB/s:\n")
        print("| routine | " + " | ".join(shapes) + " |")
        print("|---|" + "---:|" * len(shapes))
        for routine in order["routines"]:
            cells = [rate_cell(rates.get((routine, shape, size))) for shape in shapes]
            if any(cell != MISSING for cell in cells):
                print(f"| {routine} | " + " | ".join(cells) + " |")
        print()
    print_strings(rates, order)

    rows = []
    tables = []

    def table(heading, first):
        """Ends the rows so far as one table under this heading."""
        if rows:
            tables.append(heading + f"\n\n| {first} | " + " | ".join(shapes) + " |\n|---|"
                          + "---:|" * len(shapes) + "\n" + "\n".join(rows) + "\n")
            rows.clear()

    def row(title, value):
        """One ratio row: value(shape) per shape, None where a figure is missing."""
        cells = [value(shape) for shape in shapes]
        if any(cell is not None for cell in cells):
            rows.append(f"| {title} | " + " | ".join(fmt(cell) for cell in cells) + " |")

    def quotient(top, top_size, bottom, bottom_size):
        def value(shape):
            a, b = rates.get((top, shape, top_size)), rates.get((bottom, shape, bottom_size))
            return None if a is None or b is None else a / b
        return value

    def of_fastest_forced(shape):
        best = [rate for (r, s, z), rate in rates.items()
                if r.startswith("delSpace3.") and s == shape and z == "256K"]
        own = rates.get(("delSpace3", shape, "256K"))
        return None if not best or own is None else own / max(best)

    row("delSpace3 / delSpace2 at 256K", quotient("delSpace3", "256K", "delSpace2", "256K"))
    row("delSpace3 / copy at 256K", quotient("delSpace3", "256K", "copy", "256K"))
    # Rates inverted: the time of delSpace3 over the time of the copy.
    row("delSpace3 time / copy time at 16M", quotient("copy", "16M", "delSpace3", "16M"))
    row("delSpace3 / its fastest forced target at 256K", of_fastest_forced)
    row("delSpace3.AVX2 / delSpace2 at 256K",
        quotient("delSpace3.AVX2", "256K", "delSpace2", "256K"))
    # The targets that most CPUs get, on a CPU that has better ones too.
    row("delSpace3.AVX2 / copy at 256K", quotient("delSpace3.AVX2", "256K", "copy", "256K"))
    row("delSpace3.AVX2 time / copy time at 16M",
        quotient("copy", "16M", "delSpace3.AVX2", "16M"))
    row("delSpace3.AVX2 / delSpace3.SSE4 at 256K",
        quotient("delSpace3.AVX2", "256K", "delSpace3.SSE4", "256K"))
    row("delSpace3.SSSE3 / delSpace3.SSE4 at 256K",
        quotient("delSpace3.SSSE3", "256K", "delSpace3.SSE4", "256K"))
    table("What delSpace3 is held to, from the same run:", "ratio")
    for routine in order["routines"]:
        row(f"{routine}", quotient(routine, "256K", routine, "16M"))
    table("Cost per byte at 16 MiB over that at 256 KiB:", "routine")
    print("\n".join(tables), end="")


def colour(routine, forced):
    """Greys for the plain loops, strong colours for what callers call, one
    ramp for the forced targets from the widest down."""
    import matplotlib

    plain = {"delSpace0": "#c8c8c8", "delSpace1": "#a0a0a0", "delSpace2": "#707070"}
    callers = {"delSpace3": "#d62728", "delSpaceBuffer": "#ff7f0e",
               "delSpaceStreamPerLine": "#9467bd"}
    if routine in plain:
        return plain[routine]
    if routine in callers:
        return callers[routine]
    if routine in forced:
        ramp = matplotlib.colormaps["viridis"]
        return ramp(forced.index(routine) / max(1, len(forced) - 1) * 0.85)
    return "#17becf"


def chart(context, rates, order, path):
    try:
        import matplotlib
    except ImportError:
        sys.exit("bench_table: the chart needs matplotlib (Debian: python3-matplotlib, "
                 "for /usr/bin/python3)")

    matplotlib.use("svg")
    import matplotlib.pyplot as plt

    # The same figures give the same file: fixed ids, no date, text as text.
    matplotlib.rcParams["svg.hashsalt"] = "delspace"
    matplotlib.rcParams["svg.fonttype"] = "none"

    shapes = order["shapes"]
    sizes = [s for s in ("256K", "16M") if s in order["sizes"]]
    if not sizes:
        sys.exit("bench_table: the chart needs runs at 256K or 16M")
    routines = [r for r in order["routines"] if r != "copy"]
    forced = [r for r in routines if r.startswith("delSpace3.")]
    width = 0.8 / max(1, len(routines))

    fig, axes = plt.subplots(len(sizes), 1, figsize=(12, 4.5 * len(sizes) + 1.5),
                             squeeze=False, sharey=True)
    for ax, size in zip(axes[:, 0], sizes):
        for i, routine in enumerate(routines):
            xs = [k + (i - (len(routines) - 1) / 2) * width for k in range(len(shapes))]
            ys = [rates.get((routine, shape, size), 0) for shape in shapes]
            ax.bar(xs, ys, width, label=routine, color=colour(routine, forced),
                   edgecolor="white", linewidth=0.3)
        for k, shape in enumerate(shapes):
            ceiling = rates.get(("copy", shape, size))
            if ceiling is not None:
                ax.hlines(ceiling, k - 0.45, k + 0.45, colors="black", linewidth=1.8,
                          label="copy (memcpy): the ceiling" if k == 0 else None)
        ax.set_yscale("log")
        ax.set_xticks(range(len(shapes)), shapes)
        ax.set_xlim(-0.5, len(shapes) - 0.5)
        ax.set_ylabel("GiB/s of input (log scale)")
        label = {"256K": "256 KiB (in the second-level cache)",
                 "16M": "16 MiB (past the caches)"}[size]
        ax.set_title(f"At {label}", fontsize=11)
        ax.grid(axis="y", which="both", color="#e0e0e0", linewidth=0.5)
        ax.set_axisbelow(True)
    handles, labels = axes[0, 0].get_legend_handles_labels()
    fig.legend(handles, labels, loc="lower center", ncol=5, fontsize=9, frameon=False)
    target = context.get("hwy_target")
    fig.suptitle(f"delspace throughput on {cpu_name(context)}"
                 + (f", delSpace3 dispatched to {target}" if target not in (None, "none") else ""),
                 fontsize=12)
    fig.tight_layout(rect=(0, 0.09, 1, 1))
    fig.savefig(path, format="svg", metadata={"Date": None})


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("json", help="the output of del_space_bench --benchmark_out=FILE")
    parser.add_argument("--chart", metavar="SVG", help="also draw the chart into this file")
    args = parser.parse_args()
    context, rates, order = load(args.json)
    if not rates:
        sys.exit(f"bench_table: no runs with bytes_per_second in {args.json}")
    print_tables(context, rates, order)
    if args.chart:
        chart(context, rates, order, args.chart)


if __name__ == "__main__":
    main()
