#!/usr/bin/env bash
# The start of the game to its first frame, two builds side by side: `vellamor-autoplay --frames 1`
# (start-up as the game does it, the first frame headless, shutdown), the builds in turn
# A B A B ... RUNS times. Each build has its own data home, made by a first start that is not
# counted, so the runs time a usual start rather than the very first one (which writes the
# settings and the online identity). Prints each build's median wall, user and system
# seconds and the median of the pairwise wall ratios A/B (pairs keep the ratio honest when the
# machine's speed drifts).
#
#   bench/startup_figures.sh [--runs R] BUILD_A BUILD_B
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/figures_common.sh"

runs=31
if [ "${1:-}" = --runs ]; then runs="$2"; shift 2; fi
[ $# -eq 2 ] || { sed -n '2,11p' "$0" >&2; exit 2; }
a="$(build_dir "$1")"
b="$(build_dir "$2")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

first_frame() {
  timed_run "$1/bin/vellamor-autoplay" --data-home "$work/home-$2" --frames 1
}
for warm in 1 2; do  # the data homes made, the files in the page cache for both
  first_frame "$a" a >/dev/null
  first_frame "$b" b >/dev/null
done
for ((r = 0; r < runs; ++r)); do
  first_frame "$a" a >>"$work/a"
  first_frame "$b" b >>"$work/b"
done

echo "vellamor-autoplay --frames 1, median of $runs runs each"
printf '%-8s %-40s %8s %8s %8s\n' "" build wall_ms user_ms sys_ms
for side in a b; do
  dir="$a"; [ "$side" = b ] && dir="$b"
  printf '%-8s %-40s %8.1f %8.1f %8.1f\n' "$side" "$dir" \
    "$(awk '{print 1000 * $1}' "$work/$side" | median)" "$(awk '{print 1000 * $2}' "$work/$side" | median)" \
    "$(awk '{print 1000 * $3}' "$work/$side" | median)"
done
echo "wall a/b, median of the pairs: $(paste -d' ' "$work/a" "$work/b" | awk '{print $1 / $4}' | median)"
