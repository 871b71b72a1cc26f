#!/usr/bin/env bash
# CPU of the real program while it keys a 30-second practice run on a paced
# device (a JACK server of its own on the dummy driver, 48 kHz, 256-frame
# periods), on the speaker and on the FM chip with each emulator, next to a
# bare JACK client (jack_metro) on the same server.
#   bash bench/sound_cpu_on_jack.sh [build-dir]
set -u
BUILD="${1:-build}"
PROG="$BUILD/src/app/quillbox"
command -v jackd > /dev/null || { echo "jackd is not installed (apt-get install jackd2): nothing measured"; exit 0; }
[ -x "$PROG" ] || { echo "no program at $PROG"; exit 1; }
DIR=$(mktemp -d)
SERVER="qbsound$$"
JACK_NO_AUDIO_RESERVATION=1 jackd -R -n "$SERVER" -d dummy -r 48000 -p 256 > "$DIR/jackd.log" 2>&1 &
JACKPID=$!
trap 'kill $JACKPID 2> /dev/null; wait $JACKPID 2> /dev/null; rm -rf "$DIR"' EXIT
sleep 1.5
export JACK_DEFAULT_SERVER="$SERVER" QT_QPA_PLATFORM=offscreen QUILLBOX_INSTANCE="qbsound-$$"

run() {   # run <name> <sound> <emulator>
  mkdir -p "$DIR/$1/quillbox"
  printf '[Klang]\r\nFM-Emulator=%s\r\n' "$3" > "$DIR/$1/quillbox/Quillbox.INI"
  XDG_CONFIG_HOME="$DIR/$1" QUILLBOX_PROBE_SOUND="$2" QUILLBOX_PRACTICE_PROBE=30 "$PROG" > "$DIR/$1.out" 2> /dev/null
  awk -v name="$1" '/^mark/ { cpu[$2] = $3; mono[$2] = $4 }
    END { printf "%-22s %.2f %% of a core over %.1f s\n", name,
          (cpu["run-end"] - cpu["run-start"]) / (mono["run-end"] - mono["run-start"]) * 100,
          (mono["run-end"] - mono["run-start"]) / 1e9 }' "$DIR/$1.out"
}
echo "== a 30-s practice run at 20 WpM, JACK dummy driver, 256-frame periods"
run "speaker" speaker woody
run "FM, Woody's emulator" fm woody
run "FM, Nuked's emulator" fm nuked

# A bare client for comparison: jack_metro plays a click a second.
jack_metro -b 60 > /dev/null 2>&1 &
METRO=$!
sleep 1
t0=$(awk '{ print $14 + $15 }' "/proc/$METRO/stat")
sleep 30
t1=$(awk '{ print $14 + $15 }' "/proc/$METRO/stat")
kill "$METRO"
awk -v t="$((t1 - t0))" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%-22s %.2f %% of a core over 30 s\n", "bare JACK client", t / hz / 30 * 100 }'
