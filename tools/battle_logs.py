#!/usr/bin/env python3
"""Battle logs of a fixed set of battles, made with one build of vellamor-simulate and compared
with another build's.

    battle_logs.py make --sim BIN --game DIR --out DIR [--jobs N]
    battle_logs.py compare DIR_A DIR_B
    battle_logs.py check --sim BIN --game DIR --reference DIR [--jobs N]

The set: every ordered pair of the cards of the card table, one card a side at level 30, and
1,000 random parties of 1 to 6 cards a side at levels 1 to 30 drawn from fixed seeds. Each battle
is its own run of the simulator with its own log; `make` joins them in a fixed order into
`pairs.jsonl` and `random.jsonl`, with the closing lines in `pairs.txt` and `random.txt`.
`compare` says whether two such folders are byte-identical and names the first battle that is
not. `check` is `make` into a scratch folder followed by `compare` with the reference.
"""

import argparse
import concurrent.futures
import os
import random
import re
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
CARD_ROWS = os.path.join(HERE, "..", "data", "character_rows.cpp")
RANDOM_PARTIES = 1000
RANDOM_SEED_BASE = 31000


def card_ids():
    with open(CARD_ROWS, encoding="utf-8") as f:
        ids = re.findall(r'^\s*\{L"([A-Z0-9_]+)"', f.read(), re.MULTILINE)
    if not ids:
        sys.exit("no card rows found in " + CARD_ROWS)
    return ids


def battles():
    """Every battle of the set: (set name, index, party0, party1, start ms)."""
    ids = card_ids()
    out = []
    n = 0
    for a in ids:
        for b in ids:
            out.append(("pairs", n, a + ":30", b + ":30", 1000 + 37 * n))
            n += 1
    for i in range(RANDOM_PARTIES):
        rng = random.Random(RANDOM_SEED_BASE + i)
        sides = []
        for _ in range(2):
            size = rng.randint(1, 6)
            sides.append(",".join("%s:%d" % (rng.choice(ids), rng.randint(1, 30)) for _ in range(size)))
        out.append(("random", i, sides[0], sides[1], rng.randint(0, 1000000)))
    return out


def run_one(sim, game, scratch, battle):
    name, index, p0, p1, start = battle
    log = os.path.join(scratch, "%s-%05d.jsonl" % (name, index))
    cmd = [sim, "--game", game, "--party0", p0, "--party1", p1, "--start-ms", str(start), "--log", log]
    done = subprocess.run(cmd, capture_output=True, text=True)
    line = "%s %d %s vs %s rc=%d %s" % (name, index, p0, p1, done.returncode, done.stdout.strip())
    return battle, log, line


def make(sim, game, out, jobs):
    os.makedirs(out, exist_ok=True)
    all_battles = battles()
    with tempfile.TemporaryDirectory() as scratch:
        with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
            results = list(pool.map(lambda b: run_one(sim, game, scratch, b), all_battles))
        for name in ("pairs", "random"):
            with open(os.path.join(out, name + ".jsonl"), "wb") as logs, \
                    open(os.path.join(out, name + ".txt"), "w") as lines:
                for battle, log, line in results:
                    if battle[0] != name:
                        continue
                    lines.write(line + "\n")
                    if os.path.exists(log):
                        with open(log, "rb") as f:
                            logs.write(f.read())
    counts = {n: sum(1 for b in all_battles if b[0] == n) for n in ("pairs", "random")}
    failed = sum(1 for _, _, line in results if " rc=0 " not in line)
    print("made pairs=%d random=%d failed=%d in %s" % (counts["pairs"], counts["random"], failed, out))
    return failed == 0


def compare(a, b):
    same = True
    for name in ("pairs.jsonl", "pairs.txt", "random.jsonl", "random.txt"):
        with open(os.path.join(a, name), "rb") as f:
            left = f.read()
        with open(os.path.join(b, name), "rb") as f:
            right = f.read()
        if left == right:
            print("%s: identical (%d bytes, %d lines)" % (name, len(left), left.count(b"\n")))
            continue
        same = False
        lines_a, lines_b = left.split(b"\n"), right.split(b"\n")
        first = next((i for i, (x, y) in enumerate(zip(lines_a, lines_b)) if x != y),
                     min(len(lines_a), len(lines_b)))
        print("%s: DIFFERENT from line %d" % (name, first + 1))
        if first < len(lines_a):
            print("  a: " + lines_a[first][:300].decode("utf-8", "replace"))
        if first < len(lines_b):
            print("  b: " + lines_b[first][:300].decode("utf-8", "replace"))
    return same


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    sub = parser.add_subparsers(dest="verb", required=True)
    m = sub.add_parser("make")
    m.add_argument("--sim", required=True)
    m.add_argument("--game", required=True)
    m.add_argument("--out", required=True)
    m.add_argument("--jobs", type=int, default=os.cpu_count())
    c = sub.add_parser("compare")
    c.add_argument("a")
    c.add_argument("b")
    k = sub.add_parser("check")
    k.add_argument("--sim", required=True)
    k.add_argument("--game", required=True)
    k.add_argument("--reference", required=True)
    k.add_argument("--jobs", type=int, default=os.cpu_count())
    args = parser.parse_args()
    if args.verb == "make":
        return 0 if make(os.path.abspath(args.sim), args.game, args.out, args.jobs) else 1
    if args.verb == "compare":
        return 0 if compare(args.a, args.b) else 1
    with tempfile.TemporaryDirectory() as out:
        if not make(os.path.abspath(args.sim), args.game, out, args.jobs):
            return 1
        return 0 if compare(args.reference, out) else 1


if __name__ == "__main__":
    sys.exit(main())
