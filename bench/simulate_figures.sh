#!/usr/bin/env bash
# The simulator's speed and its share of system time, for one build or two side by side:
# `vellamor-simulate` plays BATTLES CPU battles RUNS times per build (the builds in turn), and
# for each build the medians are printed: wall seconds, user and system seconds of the process,
# battles a second of wall time and of processor time, and system time as a share of the
# process's processor time. On a busy machine the processor figures are the ones to compare.
#
#   bench/simulate_figures.sh [--battles N] [--runs R] BUILD [BUILD_B]
#
# BUILD is a build folder (holding bin/ and game/), e.g. build or another worktree's build.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/figures_common.sh"

battles=50
runs=7
while [ $# -gt 0 ]; do
  case "$1" in
    --battles) battles="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    *) break ;;
  esac
done
[ $# -ge 1 ] || { sed -n '2,10p' "$0" >&2; exit 2; }
builds=()
for b in "$@"; do builds+=("$(build_dir "$b")"); done

parties=(--party0 CHR_ZUBBI:20,CHR_PINDRA:20,CHR_IKKADU:20 --party1 CHR_FENNORY_F:20,CHR_BODRIGO:20,CHR_WIBBO:20)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

for ((r = 0; r < runs; ++r)); do
  for i in "${!builds[@]}"; do
    timed_run "${builds[$i]}/bin/vellamor-simulate" "${parties[@]}" --battles "$battles" >>"$work/$i"
  done
done

echo "vellamor-simulate, $battles battles a run, median of $runs runs"
printf '%-40s %8s %8s %8s %12s %12s %8s\n' build wall_s user_s sys_s battles/s battles/cpu_s sys_%
for i in "${!builds[@]}"; do
  wall=$(awk '{print $1}' "$work/$i" | median)
  user=$(awk '{print $2}' "$work/$i" | median)
  sys=$(awk '{print $3}' "$work/$i" | median)
  per_wall=$(awk -v n="$battles" '{print n / $1}' "$work/$i" | median)
  per_cpu=$(awk -v n="$battles" '$2 + $3 > 0 {print n / ($2 + $3)}' "$work/$i" | median)
  share=$(awk '$2 + $3 > 0 {print 100 * $3 / ($2 + $3)}' "$work/$i" | median)
  printf '%-40s %8.3f %8.3f %8.3f %12.1f %12.1f %8.1f\n' "${builds[$i]}" "$wall" "$user" "$sys" "$per_wall" "$per_cpu" "$share"
done
