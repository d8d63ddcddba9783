#!/usr/bin/python3
"""The Python package against the idiom that it replaces, on ASCII prose whose
gaps are spaces, tabs and line feeds, where " ".join(s.split()) and
collapse(s, "whitespace") give the same result.

Each row times [f(s) for s in pool] over a pool of texts that it has not seen
before, cut from 12 MiB of prose at random places (about 4 MiB of them, or 64
for the largest size), the rows of a size
interleaved in a shuffled order, many times; a row's figure is the upper
quartile of its throughputs, which a disturbed repetition can only pull
down. Then 4 threads, each on 4 MiB of its own, against one thread. Prints a
markdown table with the CPU named, and the goals as met or NOT met.

usage: bench/python_bench.py   (with delspace importable: a venv that has it)"""

import os
import random
import re
import statistics
import sys
import threading
import time

import delspace

SIZES = [16, 256, 4096, 256 << 10]
GOALS = {16: 2.0, 256: 10.0, 256 << 10: 80.0}  # collapse against the idiom
STR_OF_BYTES_GOAL = 0.6  # a str at 256 Ki against the bytes form
THREADS, THREAD_SIZE, THREADS_GOAL = 4, 4 << 20, 2.5
REPETITIONS = 25
WORDS = ("the of and to in is was that for it with as his on be at by had are but from or "
         "have an they which one you were her all she there would their we him been has when "
         "who will more no if out so said what up its about into than them can only").split()
RUN = re.compile(r"\s+")


def prose(rng, size):
    """Words with gaps of one space mostly, now and then a run of spaces, a
    tab or a line feed, and at times a gap at either end."""
    parts, length = [], 0
    while length < size:
        chance = rng.random()
        gap = " " if chance < 0.8 else "  " * rng.randint(1, 3) if chance < 0.9 else \
            rng.choice(["\t", "\n", " \t", "\n  "])
        word = rng.choice(WORDS)
        parts.append(gap + word)
        length += len(gap) + len(word)
    return "".join(parts)[:size]


def cpu():
    fields = {}
    with open("/proc/cpuinfo") as f:
        for entry in f:
            key, _, value = entry.partition(":")
            fields.setdefault(key.strip(), value.strip())
    return (f"{fields.get('model name', '?')} (cpu family {fields.get('cpu family', '?')}, "
            f"model {fields.get('model', '?')})")


# Each row collapses a whole pool, the call written out in the comprehension
# as a program would write it.
ROWS = {
    '" ".join(s.split())': lambda pool: [" ".join(s.split()) for s in pool],
    "re.sub(r'\\s+', ' ', s).strip()": lambda pool: [RUN.sub(" ", s).strip() for s in pool],
    'collapse(s, "whitespace")': lambda pool, f=delspace.collapse: [f(s, "whitespace")
                                                                    for s in pool],
    'collapse(b, "whitespace")': lambda pool, f=delspace.collapse: [f(b, "whitespace")
                                                                    for b in pool],
}
IDIOM, REGEX, STR, BYTES = ROWS


def upper_quartile(figures):
    return statistics.quantiles(figures, n=4, method="inclusive")[2]


def time_rows(size, corpus, rng):
    """Characters per second of each row, the upper quartile. Each pool is
    cut afresh from the corpus at random places, so that no row sees the
    same objects twice."""
    count = max(64 if size >= 256 << 10 else 16, (4 << 20) // size)
    speeds = {name: [] for name in ROWS}
    for _ in range(REPETITIONS):
        order = list(ROWS)
        rng.shuffle(order)
        for name in order:
            source = corpus[name == BYTES]
            starts = [rng.randrange(len(source) - size) for _ in range(count)]
            pool = [source[start:start + size] for start in starts]
            started = time.perf_counter()
            ROWS[name](pool)
            speeds[name].append(size * count / (time.perf_counter() - started))
    return {name: upper_quartile(figures) for name, figures in speeds.items()}


def threads_speedup(corpus):
    """4 threads, 4 MiB each, against one thread on one of them: the lock is
    let go around the work, so they run at once."""
    texts = [corpus[k * THREAD_SIZE // 2:][:THREAD_SIZE] + "" for k in range(THREADS)]
    alone, together = [], []
    for _ in range(REPETITIONS):
        started = time.perf_counter()
        delspace.collapse(texts[0], "whitespace")
        alone.append(THREAD_SIZE / (time.perf_counter() - started))
        threads = [threading.Thread(target=delspace.collapse, args=(text, "whitespace"))
                   for text in texts]
        started = time.perf_counter()
        for thread in threads:
            thread.start()
        for thread in threads:
            thread.join()
        together.append(THREADS * THREAD_SIZE / (time.perf_counter() - started))
    return upper_quartile(together) / upper_quartile(alone)


def main():
    rng = random.Random(1)
    text = prose(rng, 12 << 20)
    corpus = (text, text.encode())
    assert delspace.collapse(text, "whitespace") == " ".join(text.split())
    print(f"delspace {delspace.__version__} on Python {sys.version.split()[0]} "
          f"({sys.executable}), {cpu()}; upper quartiles of {REPETITIONS} interleaved "
          f"repetitions, ns per call and MB/s of characters:\n")
    print("| size | " + " | ".join(f"`{name}`" for name in ROWS) + " | collapse / idiom |")
    print("|---:|" + "---:|" * (len(ROWS) + 1))
    verdicts = []
    for size in SIZES:
        speeds = time_rows(size, corpus, rng)
        cells = [f"{size / speeds[name] * 1e9:.0f} ns, {speeds[name] / 1e6:.0f}" for name in ROWS]
        over = speeds[STR] / speeds[IDIOM]
        print(f"| {size} | " + " | ".join(cells) + f" | {over:.1f}x |")
        if size in GOALS:
            verdicts.append(f"str of {size}: collapse / the idiom = {over:.1f}, goal "
                            f"{GOALS[size]}x: {'met' if over >= GOALS[size] else 'NOT met'}")
        if size == 256 << 10:
            ratio = speeds[STR] / speeds[BYTES]
            verdicts.append(f"{size}: collapse of a str / of bytes = {ratio:.2f}, goal "
                            f"{STR_OF_BYTES_GOAL}x: "
                            f"{'met' if ratio >= STR_OF_BYTES_GOAL else 'NOT met'}")
    speedup = threads_speedup(text)
    print()
    verdicts.append(f"{THREADS} threads on {THREAD_SIZE >> 20} MiB each / one thread = "
                    f"{speedup:.2f}, goal {THREADS_GOAL}x: "
                    f"{'met' if speedup >= THREADS_GOAL else 'NOT met'}")
    for verdict in verdicts:
        print(f"python_bench: {verdict} on {cpu()}")


if __name__ == "__main__":
    sys.exit(main())
