#!/usr/bin/env bash
# Send mode's sidetone on a paced device, speaker and FM: a JACK server of
# its own on the dummy driver (48 kHz) at 256 and at 1024 frames per period,
# and bench_sidetone_on_jack playing to it; 40 presses at seeded moments,
# from ToneOn to the first sample of the tone handed to the server.
#   bash bench/sidetone_on_jack.sh [build-dir] [presses]
# Needs jackd (Debian package jackd2).
set -u
BUILD="${1:-build}"
PRESSES="${2:-40}"
BENCH="$BUILD/bench/bench_sidetone_on_jack"
command -v jackd > /dev/null || { echo "jackd is not installed (apt-get install jackd2): nothing measured"; exit 0; }
[ -x "$BENCH" ] || { echo "no benchmark at $BENCH"; exit 1; }
SERVER="${SIDETONE_SERVER:-qbside$$}"
JACKPID=""
trap '[ -n "$JACKPID" ] && kill $JACKPID 2> /dev/null; wait 2> /dev/null' EXIT
for period in 256 1024; do
  JACK_NO_AUDIO_RESERVATION=1 jackd -R -n "$SERVER" -d dummy -r 48000 -p "$period" > /dev/null 2>&1 &
  JACKPID=$!
  sleep 1.5
  echo "== $PRESSES presses, JACK dummy driver, 48 kHz, $period-frame periods ($(awk -v p="$period" 'BEGIN { printf "%.1f", p / 48 }') ms)"
  JACK_DEFAULT_SERVER="$SERVER" "$BENCH" "$PRESSES" | grep -v '^  period'
  kill "$JACKPID"; wait "$JACKPID" 2> /dev/null; JACKPID=""
done
