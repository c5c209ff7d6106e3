#!/usr/bin/env python3
"""Runs a benchmark program of two builds side by side and prints a table.

  scripts/bench-compare.py BASE_BENCH NEW_BENCH [--rounds N] [--core C] [--filter RE]
  scripts/bench-compare.py BASE_BENCH NEW_BENCH --pairs [--rounds N] [--core C] [--filter RE]
  scripts/bench-compare.py BASE_BENCH NEW_BENCH --frame [--base-filter RE] [--new-filter RE]

The two programs run alternately (the order swaps every round), pinned to
one core. By default they are kivo_bench_machine: every game runs once per
round; the table gives each game's median and best frames/s of both and
their ratios, and the geometric mean and lowest of the ratios.

With --pairs each game runs on its own, on both programs back to back (the
order swaps every round), and the table gives the median and best of those
pairs' ratios: on a machine whose speed drifts over seconds, the two runs of
a pair see the same speed, where whole rounds do not.

With --frame they are kivo_bench_video_vdp: one benchmark of each (by
default the busy frame as the older builds time it, rendered and then
composed, against the busy frame drawn line by line into the frame buffer
with nothing kept from the frame before), five short repetitions per round;
the table gives the fastest, first quartile and median time of each, the
ratios of those, and the median of the round-by-round ratios.

On a shared or virtual machine single runs swing a lot: use several rounds
and read the fastest alongside the median.
"""
import argparse
import json
import math
import re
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


def run_times(bench, core, flt):
    out = subprocess.run(['taskset', '-c', str(core), bench, '--benchmark_filter=' + flt,
                          '--benchmark_repetitions=5', '--benchmark_min_time=0.05',
                          '--benchmark_format=json'], capture_output=True, text=True, check=True).stdout
    try:
        benchmarks = json.loads(out)['benchmarks']
    except (ValueError, KeyError):
        benchmarks = []
    times = [bm['real_time'] for bm in benchmarks
             if bm.get('run_type') == 'iteration' and bm.get('time_unit') == 'us']
    if not times:
        sys.exit(f'{bench}: no benchmark matches {flt} (or its unit is not us)')
    return times


def entries(bench, flt):
    out = subprocess.run([bench, '--benchmark_list_tests', '--benchmark_filter=' + flt],
                         capture_output=True, text=True, check=True).stdout
    return [line.strip() for line in out.splitlines() if line.strip()]


def exact_pattern(name):
    # The benchmark library's regular expressions know no escaped '-' (games
    # are named with hyphens): only the characters special to them escaped.
    return re.sub(r'([.^$*+?()\[\]{}|\\])', r'\\\1', name)


def compare_pairs(a):
    names = [n for n in entries(a.new, a.filter) if n in set(entries(a.base, a.filter))]
    if not names:
        sys.exit('no game is in both programs')
    ratios = {n: [] for n in names}
    for r in range(a.rounds):
        for n in names:
            exact = '^' + exact_pattern(n) + '$'
            order = [a.base, a.new] if r % 2 == 0 else [a.new, a.base]
            fps = {bench: next(iter(run(bench, a.core, exact).values())) for bench in order}
            ratios[n].append(fps[a.new] / fps[a.base])
    print('| game | pair ratio median | pair ratio best |')
    print('|---|---|---|')
    med = []
    for n in names:
        m = statistics.median(ratios[n])
        med.append(m)
        print(f'| {n.split("/")[1].rsplit(".", 1)[0]} | {m:.2f} | {max(ratios[n]):.2f} |')
    gm = math.exp(sum(map(math.log, med)) / len(med))
    print(f'| geometric mean / lowest | {gm:.2f} / {min(med):.2f} | |')


def compare_frames(a):
    times = {a.base: [], a.new: []}
    per_round = []
    for r in range(a.rounds):
        this = {}
        for bench, flt in ([(a.base, a.base_filter), (a.new, a.new_filter)] if r % 2 == 0
                           else [(a.new, a.new_filter), (a.base, a.base_filter)]):
            this[bench] = run_times(bench, a.core, flt)
            times[bench] += this[bench]
        per_round.append(statistics.median(this[a.base]) / statistics.median(this[a.new]))
    quartile = lambda v: sorted(v)[len(v) // 4]
    rows = [('fastest', min), ('first quartile', quartile), ('median', statistics.median)]
    print('| measure | base µs | new µs | ratio |')
    print('|---|---|---|---|')
    for name, f in rows:
        b, n = f(times[a.base]), f(times[a.new])
        print(f'| {name} | {b:.1f} | {n:.1f} | {b / n:.2f} |')
    print(f'| round-by-round ratio (median of {a.rounds}) | | | {statistics.median(per_round):.2f} |')


def main():
    p = argparse.ArgumentParser()
    p.add_argument('base')
    p.add_argument('new')
    p.add_argument('--rounds', type=int, default=3)
    p.add_argument('--core', type=int, default=2)
    p.add_argument('--filter', default='Game/')
    p.add_argument('--frame', action='store_true')
    p.add_argument('--pairs', action='store_true')
    p.add_argument('--base-filter', default='BM_RenderAndComposeFrame/0$')
    p.add_argument('--new-filter', default='BM_FrameAtLines/0/0$')
    a = p.parse_args()
    if a.frame:
        compare_frames(a)
        return
    if a.pairs:
        compare_pairs(a)
        return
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
