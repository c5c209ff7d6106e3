#!/usr/bin/env python3
"""Runs kivo_bench_machine of two builds side by side and prints a table.

  scripts/bench-compare.py BASE_BENCH NEW_BENCH [--rounds N] [--core C] [--filter RE]

The two programs run alternately (the order swaps every round), pinned to
one core, every game once per round; the table gives each game's median and
best frames/s of both and their ratios, and the geometric mean and lowest of
the ratios. On a shared or virtual machine single runs swing a lot: use
several rounds and read the best alongside the median.
"""
import argparse
import json
import math
import statistics
import subprocess
import sys


def run(bench, core, flt):
    out = subprocess.run(['taskset', '-c', str(core), bench, '--benchmark_filter=' + flt,
                          '--benchmark_format=json'], capture_output=True, text=True, check=True).stdout
    result = {}
    for bm in json.loads(out)['benchmarks']:
        if 'frames/s' in bm:
            result[bm['name'].split('/')[1].rsplit('.', 1)[0]] = bm['frames/s']
    return result


def main():
    p = argparse.ArgumentParser()
    p.add_argument('base')
    p.add_argument('new')
    p.add_argument('--rounds', type=int, default=3)
    p.add_argument('--core', type=int, default=2)
    p.add_argument('--filter', default='Game/')
    a = p.parse_args()
    runs = {a.base: {}, a.new: {}}
    for r in range(a.rounds):
        for bench in ([a.base, a.new] if r % 2 == 0 else [a.new, a.base]):
            for game, fps in run(bench, a.core, a.filter).items():
                runs[bench].setdefault(game, []).append(fps)
    games = sorted(set(runs[a.base]) & set(runs[a.new]))
    if not games:
        sys.exit('no game ran in both programs')
    print('| game | base median | new median | ratio median | base best | new best | ratio best |')
    print('|---|---|---|---|---|---|---|')
    med, best = [], []
    for g in games:
        bm, nm = statistics.median(runs[a.base][g]), statistics.median(runs[a.new][g])
        bb, nb = max(runs[a.base][g]), max(runs[a.new][g])
        med.append(nm / bm)
        best.append(nb / bb)
        print(f'| {g} | {bm / 1000:.2f}k | {nm / 1000:.2f}k | {nm / bm:.2f} | {bb / 1000:.2f}k | {nb / 1000:.2f}k | {nb / bb:.2f} |')
    gm = lambda v: math.exp(sum(map(math.log, v)) / len(v))
    print(f'| geometric mean / lowest | | | {gm(med):.2f} / {min(med):.2f} | | | {gm(best):.2f} / {min(best):.2f} |')


if __name__ == '__main__':
    main()
