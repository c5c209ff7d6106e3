#!/usr/bin/env python3
"""Writes bench/hot_text.ld: the order in which the machine's hot functions are laid out.

  bench/hot_text.py BINARY PROFILE... [--then PROFILE...] [--share S] [--out FILE]

BINARY is a program of this build (its symbols name the sections: the
machine is compiled with each function in its own section, CMakeLists.txt);
each PROFILE is a callgrind output of kivo_bench_machine over one game or
pattern cartridge:

  KIVO_BENCH_FRAMES=3000 valgrind --tool=callgrind --callgrind-out-file=NAME.cg \\
      build/bench/kivo_bench_machine --benchmark_filter='^Game/NAME\\.'

A function is hot when its own instructions are at least S (default 0.0002)
of some profile's. The hot functions are put in chains by their calls
(Pettis and Hansen's order): the pair that call each other most often, in
calls per million instructions summed over the profiles, is joined first,
then the next, each joining the two chains its functions are in, ends
turned so that the pair lies as close as the chains allow. The chains are
listed by the instructions of their functions, most first; the hot
functions of the profiles after --then that are not listed yet (the 32X
and CD programs' own) follow, in chains of their own, so that they leave
where the others lie as it is. The linker lays
the list out in one section before .text, on a page boundary (every
program of the build puts it on the same cache sets), each function on a
32-byte boundary, so that the code a game runs in one line or one frame
lies together and falls on the instruction cache's sets evenly, whatever
the size and order of the rest. (Where a function starts within a line
matters too: in pairs, mega-cheril-perils ran 5% slower with the Z80's loop
16 bytes past a 32-byte boundary than with it on one.) A function that a
later build no longer has is not found; a new one stays in .text until the
list is written again (what it gains is measured with cachegrind: see
docs/shortcuts.md).
"""
import argparse
import collections
import re
import subprocess
import sys


def parse(profile):
    """Each function's own instructions, the calls between two functions, the total."""
    names = {}
    cost = collections.Counter()
    calls = collections.Counter()
    fn = cfn = None
    pending = 0
    total = 0

    def name(tok):
        m = re.match(r'\((\d+)\)(?: (.*))?', tok)
        if not m:
            return tok
        if m.group(2):
            names[m.group(1)] = m.group(2)
        return names.get(m.group(1), tok)

    with open(profile) as f:
        for line in f:
            if line.startswith('fn='):
                fn = name(line[3:].rstrip('\n'))
            elif line.startswith('cfn='):
                cfn = name(line[4:].rstrip('\n'))
            elif line.startswith('calls='):
                pending = int(line[6:].split()[0])
            elif line[:1].isdigit() or line[:1] in '+-*':
                parts = line.split()
                if len(parts) < 2:
                    continue
                if pending:  # the inclusive cost of a call: not the caller's own
                    if cfn != fn:
                        calls[tuple(sorted((fn, cfn)))] += pending
                    pending = 0
                    continue
                c = int(parts[-1])
                cost[fn] += c
                total += c
    return cost, calls, total


def symbols(binary):
    """Demangled name -> the text symbols of that name (clones included)."""
    out = subprocess.run(['nm', '--defined-only', binary], capture_output=True, text=True, check=True).stdout
    mangled = [p[2] for p in (l.split() for l in out.splitlines()) if len(p) == 3 and p[1] in 'tTwW']
    plain = subprocess.run(['c++filt'], input='\n'.join(mangled), capture_output=True, text=True,
                           check=True).stdout.splitlines()
    by_name = collections.defaultdict(list)
    for m, d in zip(mangled, plain):
        by_name[d].append(m)
    return by_name


def chains(hot, weight, share):
    """The hot functions in chains joined by their heaviest calls, the chains most run first."""
    chain = {f: [f] for f in hot}
    for (a, b), _ in sorted(weight.items(), key=lambda kv: (-kv[1], kv[0])):
        if a not in chain or b not in chain:
            continue
        ca, cb = chain[a], chain[b]
        if ca is cb:
            continue
        if ca[-1] != a and ca[0] == a:
            ca.reverse()
        if cb[0] != b and cb[-1] == b:
            cb.reverse()
        joined = ca + cb
        for f in joined:
            chain[f] = joined
    unique = {id(c): c for c in chain.values()}.values()
    return sorted(unique, key=lambda c: (-sum(share[f] for f in c), c[0]))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('binary')
    ap.add_argument('profiles', nargs='+')
    ap.add_argument('--then', nargs='+', action='append', default=[], metavar='PROFILE',
                    help='profiles whose hot functions not yet listed follow the others')
    ap.add_argument('--share', type=float, default=0.0002)
    ap.add_argument('--out', default='bench/hot_text.ld')
    args = ap.parse_args()
    by_name = symbols(args.binary)
    lines = []
    seen = set()
    placed = set()
    for group in [args.profiles] + args.then:
        best = collections.Counter()
        share = collections.Counter()
        weight = collections.Counter()
        for p in group:
            cost, calls, total = parse(p)
            for fn, c in cost.items():
                best[fn] = max(best[fn], c / total)
                share[fn] += c / total
            for pair, n in calls.items():
                weight[pair] += n * 1e6 / total
        hot = {fn for fn, s in best.items() if s >= args.share and by_name.get(fn) and fn not in placed}
        placed |= hot
        for c in chains(hot, weight, share):
            for fn in c:
                for s in by_name[fn]:
                    if s in seen or s.endswith('.cold'):
                        continue
                    seen.add(s)
                    lines.append(f'    . = ALIGN(32);\n    *(.text.{s})')
    with open(args.out, 'w') as f:
        f.write('/* The machine\'s hot functions in the order they are laid out, before the\n'
                '   rest of the code (written by bench/hot_text.py from profiles of the games;\n'
                '   see there). */\n'
                'SECTIONS\n{\n  .text.kivo_hot : ALIGN(4096)\n  {\n')
        f.write('\n'.join(lines) + '\n')
        f.write('  }\n}\nINSERT BEFORE .text;\n')
    print(f'{len(lines)} sections of {len(placed)} hot functions', file=sys.stderr)


if __name__ == '__main__':
    main()
