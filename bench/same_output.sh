#!/usr/bin/env bash
# Whether two builds play and draw battles the same, byte for byte:
#  - the simulator's battle logs of 200 fixed-seed battles (four match-ups of 50, each battle
#    starting from its own clock value) are compared whole;
#  - a local battle rich in effect objects is played by `vellamor-autoplay` with the same input
#    in both builds and every 4th frame is captured; the captures' md5 sums are compared.
# Prints the md5 of each build's logs and captures and "same" or what differs; exits 1 on a
# difference.
#
#   bench/same_output.sh BUILD_A BUILD_B
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/figures_common.sh"

[ $# -eq 2 ] || { sed -n '2,11p' "$0" >&2; exit 2; }
builds=("$(build_dir "$1")" "$(build_dir "$2")")
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

matchups=(
  "CHR_ZUBBI:20,CHR_PINDRA:20,CHR_IKKADU:20 CHR_FENNORY_F:20,CHR_BODRIGO:20,CHR_WIBBO:20 1000"
  "CHR_FENNORY_F:20,CHR_BODRIGO:20,CHR_WIBBO:20 CHR_ZUBBI:20,CHR_PINDRA:20,CHR_IKKADU:20 5000"
  "CHR_GADDU:30 CHR_ZUBBI:20 9000"
  "CHR_PINDRA_D:20,CHR_GORVATH:20 CHR_FENNORY:30,CHR_ZUBBI:25 13000"
)
input="$work/input.txt"
for ((f = 60; f < 1200; f += 45)); do printf '%d key Z down\n%d key Z up\n' "$f" $((f + 2)); done >"$input"

status=0
for i in 0 1; do
  mkdir -p "$work/$i/captures"
  for m in "${!matchups[@]}"; do
    read -r p0 p1 ms <<<"${matchups[$m]}"
    "${builds[$i]}/bin/vellamor-simulate" --party0 "$p0" --party1 "$p1" --battles 50 --start-ms "$ms" \
      --log "$work/$i/log$m.jsonl" >"$work/$i/totals$m.txt"
  done
  "${builds[$i]}/bin/vellamor-autoplay" --data-home "$work/$i/home" --local-battle 'CHR_GADDU:30 vs CHR_ZUBBI:20' \
    --frames 1200 --input "$input" --capture-every 4 --capture-dir "$work/$i/captures" >"$work/$i/autoplay.txt"
  (cd "$work/$i" && cat log*.jsonl | md5sum | cut -d' ' -f1 >logs.md5)
  (cd "$work/$i/captures" && md5sum -- * >../captures.md5)
  echo "${builds[$i]}: logs $(wc -l <"$work/$i/log0.jsonl")+ lines md5 $(cat "$work/$i/logs.md5"), $(wc -l <"$work/$i/captures.md5") captures md5 $(md5sum <"$work/$i/captures.md5" | cut -d' ' -f1)"
done
for m in "${!matchups[@]}"; do
  if cmp -s "$work/0/log$m.jsonl" "$work/1/log$m.jsonl" && cmp -s "$work/0/totals$m.txt" "$work/1/totals$m.txt"; then
    echo "match-up $m (50 battles): logs same ($(cat "$work/0/totals$m.txt"))"
  else
    echo "match-up $m: logs DIFFER"
    status=1
  fi
done
if cmp -s "$work/0/captures.md5" "$work/1/captures.md5" && cmp -s "$work/0/autoplay.txt" "$work/1/autoplay.txt"; then
  echo "captures: all $(wc -l <"$work/0/captures.md5") same ($(tail -1 "$work/0/autoplay.txt"))"
else
  echo "captures DIFFER:"
  diff "$work/0/captures.md5" "$work/1/captures.md5" | head -20 || true
  status=1
fi
exit $status
