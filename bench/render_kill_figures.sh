#!/usr/bin/env bash
# Kills `quillbox-cli render --mode ... --log` with SIGKILL at random moments
# and counts what each kill left: the sound and the log side by side (both
# from the new run, both from the old one, or mixed, which must never
# happen), and the temporaries left before and after the next render into
# the folder (they go once they are more than a minute old: the script
# backdates them).
#   bash bench/render_kill_figures.sh [path/to/quillbox-cli] [kills]
set -u
CLI="${1:-build/src/cli/quillbox-cli}"
KILLS="${2:-400}"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
RUN=(render --mode groups --seconds 20 --seed 5 --bpm 300)
"$CLI" "${RUN[@]}" --out "$DIR/ref.wav" --log "$DIR/ref.log" || { echo "the reference run failed"; exit 1; }
# How long a whole render takes, to spread the kills over it.
start=$(date +%s%N)
"$CLI" "${RUN[@]}" --out "$DIR/time.wav" --log "$DIR/time.log"
took=$(( ($(date +%s%N) - start) / 1000 ))
rm -f "$DIR"/time.*

classify() {   # classify <file> <reference> <old contents>
  if [ ! -e "$1" ]; then echo none
  elif cmp -s "$1" "$2"; then echo new
  elif [ "$(cat "$1")" = "$3" ]; then echo old
  else echo torn; fi
}
declare -A pairs
leftBefore=0; leftAfter=0; mixed=0
mkdir "$DIR/run"
for ((i = 0; i < KILLS; ++i)); do
  rm -rf "$DIR/run"; mkdir "$DIR/run"
  printf 'old sound' > "$DIR/run/out.wav"; printf 'old log' > "$DIR/run/out.log"
  "$CLI" "${RUN[@]}" --out "$DIR/run/out.wav" --log "$DIR/run/out.log" > /dev/null 2>&1 &
  pid=$!
  # A moment anywhere in the render, a little beyond its end too.
  sleep "$(awk -v t="$took" -v r="$RANDOM" 'BEGIN { printf "%.6f", t * 1.1 * r / 32768 / 1e6 }')"
  kill -KILL $pid 2> /dev/null
  wait $pid 2> /dev/null
  pair="$(classify "$DIR/run/out.wav" "$DIR/ref.wav" "old sound")+$(classify "$DIR/run/out.log" "$DIR/ref.log" "old log")"
  pairs[$pair]=$(( ${pairs[$pair]:-0} + 1 ))
  case "$pair" in new+new|old+old|new+none|old+none|none+none) ;; *) mixed=$((mixed + 1)) ;; esac
  n=$(ls -A "$DIR/run" | grep -c '^\.')
  [ "$n" -gt 0 ] && leftBefore=$((leftBefore + 1))
  for t in "$DIR"/run/.out.*; do [ -e "$t" ] && touch -d '2 minutes ago' "$t"; done
  "$CLI" render --text e --bpm 300 --out "$DIR/run/next.wav" > /dev/null 2>&1
  n=$(ls -A "$DIR/run" | grep -c '^\.')
  [ "$n" -gt 0 ] && leftAfter=$((leftAfter + 1))
done
echo "kills: $KILLS over a render of $((took / 1000)) ms"
echo "sound+log found after the kill:"
for p in "${!pairs[@]}"; do printf '  %-12s %5d\n' "$p" "${pairs[$p]}"; done | sort
echo "mixed or torn pairs: $mixed"
echo "kills that left a temporary: $leftBefore; still there after the next render: $leftAfter"
