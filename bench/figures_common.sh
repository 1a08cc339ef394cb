# What the figure scripts of bench/ share (sourced, not run): a build's programs, the median of
# a column of numbers and one timed run.

# The folder holding bin/ and game/ of a build: the argument, or this worktree's build.
build_dir() {
  local dir="${1:-$(dirname "${BASH_SOURCE[0]}")/../build}"
  if [ ! -x "$dir/bin/vellamor-simulate" ] || [ ! -x "$dir/bin/vellamor-autoplay" ]; then
    echo "$dir: no bin/vellamor-simulate or bin/vellamor-autoplay (build it first)" >&2
    return 1
  fi
  # Without its data tree a build still runs, with no pictures and no tables: its figures
  # would mean nothing.
  if [ ! -d "$dir/game/texture" ]; then
    echo "$dir: no game/ data tree beside bin/ (build it first, or link another build's)" >&2
    return 1
  fi
  (cd "$dir" && pwd)
}

# The median of the numbers on standard input, one a line.
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan"; else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

# Runs the command once with its output thrown away and prints "wall user system" in seconds:
# the shell's own accounting of the finished child (its resource usage as wait4 reports it).
timed_run() {
  local TIMEFORMAT='%4R %4U %4S'
  { time "$@" >/dev/null 2>&1; } 2>&1
}
