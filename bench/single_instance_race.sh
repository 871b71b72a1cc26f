#!/usr/bin/env bash
# Two starts of the program at the same moment, again and again: the second
# must find the first and end (exit status 0, nothing said), whatever the
# timing, so that exactly one window stays.
#   bash bench/single_instance_race.sh [build-dir] [rounds] [stagger-ms]
# Each round uses an instance name and a settings folder of its own, starts
# both programs (the second `stagger-ms` after the first), waits until one
# has ended (at most 20 s), gives the other two more seconds, and counts
# the programs still running. Prints one line per round that went wrong and
# the totals.
set -u
BUILD="${1:-build}"
ROUNDS="${2:-100}"
STAGGER_MS="${3:-0}"
PROG="$BUILD/src/app/quillbox"
[ -x "$PROG" ] || { echo "no program at $PROG"; exit 1; }
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
export QT_QPA_PLATFORM=offscreen JACK_DEFAULT_SERVER="none$$"
unset XDG_RUNTIME_DIR

alive() { kill -0 "$1" 2> /dev/null; }

one=0 two=0 none=0 spoke=0
for round in $(seq 1 "$ROUNDS"); do
  export QUILLBOX_INSTANCE="qbrace-$$-$round" XDG_CONFIG_HOME="$DIR/cfg$round"
  "$PROG" > /dev/null 2> "$DIR/a.err" &
  a=$!
  [ "$STAGGER_MS" -gt 0 ] && sleep "$(printf '0.%03d' "$STAGGER_MS")"
  "$PROG" > /dev/null 2> "$DIR/b.err" &
  b=$!
  for _ in $(seq 1 400); do
    alive "$a" && alive "$b" || break
    sleep 0.05
  done
  sleep 2
  running=0
  alive "$a" && running=$((running + 1))
  alive "$b" && running=$((running + 1))
  # What the one that ended said: a start that found the other says nothing.
  for p in a b; do
    pid=${!p}
    if ! alive "$pid" && grep -q 'starting anyway\|without looking' "$DIR/$p.err"; then
      spoke=$((spoke + 1))
      echo "round $round: the start that ended said: $(grep -m1 'starting' "$DIR/$p.err")"
    fi
  done
  case $running in
    1) one=$((one + 1)) ;;
    2) two=$((two + 1)); echo "round $round: two windows" ;;
    *) none=$((none + 1)); echo "round $round: no window" ;;
  esac
  for pid in $a $b; do
    alive "$pid" && kill "$pid"
  done
  wait "$a" "$b" 2> /dev/null
done
echo "rounds: $ROUNDS (stagger ${STAGGER_MS} ms): one window $one, two windows $two, no window $none"
