#!/usr/bin/env bash
# The real program on a paced sound device: a JACK server on its dummy driver
# (48 kHz, 1024-frame periods), which the program plays to with a JACK client
# of its own.
#   bash bench/program_on_jack.sh [build-dir]
# 1. CPU of the program: the idle window, then a 30-second practice run keyed
#    at 20 WpM (the practice probe's marks carry the process CPU time).
# 2. The vanished device: the server stopped while the window idles, and
#    while the farewell is keyed; then Exit: time to the end of the process,
#    the settings file, and a later start that shows its window.
# Needs jackd (Debian package jackd2); without it the script says so and ends.
set -u
BUILD="${1:-build}"
PROG="$BUILD/src/app/quillbox"
command -v jackd > /dev/null || { echo "jackd is not installed (apt-get install jackd2): nothing measured"; exit 0; }
[ -x "$PROG" ] || { echo "no program at $PROG"; exit 1; }
DIR=$(mktemp -d)
SERVER="qbbench$$"
JACKPID=""
start_jack() {
  JACK_NO_AUDIO_RESERVATION=1 jackd -R -n "$SERVER" -d dummy -r 48000 -p 1024 > "$DIR/jackd.log" 2>&1 &
  JACKPID=$!
  sleep 1.5
}
stop_jack() { [ -n "$JACKPID" ] && kill "$JACKPID" 2> /dev/null; wait "$JACKPID" 2> /dev/null; JACKPID=""; }
cleanup() { stop_jack; rm -rf "$DIR"; }
trap cleanup EXIT
export JACK_DEFAULT_SERVER="$SERVER" QT_QPA_PLATFORM=offscreen QUILLBOX_INSTANCE="qbbench-$$"

echo "== CPU of the program on JACK (dummy driver, 48 kHz, period 1024)"
start_jack
XDG_CONFIG_HOME="$DIR/cfg1" QUILLBOX_PRACTICE_PROBE=30 "$PROG" --sound-report > "$DIR/cpu.out" 2> "$DIR/cpu.err"
awk '
  /^mark/ { cpu[$2] = $3; mono[$2] = $4 }
  END {
    idle = (cpu["run-start"] - cpu["idle-before"]) / (mono["run-start"] - mono["idle-before"]) * 100
    run = (cpu["run-end"] - cpu["run-start"]) / (mono["run-end"] - mono["run-start"]) * 100
    after = (cpu["idle-after"] - cpu["run-end"]) / (mono["idle-after"] - mono["run-end"]) * 100
    printf "idle window before the run: %.2f %% of a core over %.1f s\n", idle, (mono["run-start"] - mono["idle-before"]) / 1e9
    printf "practice run at 20 WpM:     %.2f %% of a core over %.1f s\n", run, (mono["run-end"] - mono["run-start"]) / 1e9
    printf "idle window after the run:  %.2f %% of a core over %.1f s\n", after, (mono["idle-after"] - mono["run-end"]) / 1e9
    settled = (cpu["idle-after"] - cpu["idle-settled"]) / (mono["idle-after"] - mono["idle-settled"]) * 100
    printf "  of it from 2 s on:        %.2f %% of a core over %.1f s\n", settled, (mono["idle-after"] - mono["idle-settled"]) / 1e9
  }' "$DIR/cpu.out"
grep -v '^mark' "$DIR/cpu.out" | sed 's/^/  /'
stop_jack

echo "== the same without a sound device (null output), for comparison"
JACK_DEFAULT_SERVER="none$$" XDG_CONFIG_HOME="$DIR/cfg0" QUILLBOX_PRACTICE_PROBE=30 "$PROG" > "$DIR/cpu0.out" 2> /dev/null
awk '
  /^mark/ { cpu[$2] = $3; mono[$2] = $4 }
  END {
    printf "idle window: %.3f %% of a core; practice run: %.2f %% of a core; idle after it: %.3f %% (from 2 s on: %.3f %%)\n",
      (cpu["run-start"] - cpu["idle-before"]) / (mono["run-start"] - mono["idle-before"]) * 100,
      (cpu["run-end"] - cpu["run-start"]) / (mono["run-end"] - mono["run-start"]) * 100,
      (cpu["idle-after"] - cpu["run-end"]) / (mono["idle-after"] - mono["run-end"]) * 100,
      (cpu["idle-after"] - cpu["idle-settled"]) / (mono["idle-after"] - mono["idle-settled"]) * 100
  }' "$DIR/cpu0.out"

vanish() {   # vanish <name> <exit after s> <stop server after s>
  local name="$1" exitAfter="$2" stopAfter="$3"
  start_jack
  XDG_CONFIG_HOME="$DIR/$name" QUILLBOX_EXIT_PROBE="$exitAfter" "$PROG" > "$DIR/$name.out" 2> "$DIR/$name.err" &
  local pid=$!
  sleep "$stopAfter"
  stop_jack
  wait "$pid"
  local rc=$?
  local ended asked
  ended=$(date +%s%3N)
  asked=$(awk '/^exit-asked/ { print $2 }' "$DIR/$name.out")
  echo "== server stopped $name: exit status $rc, $(( ended - asked )) ms from Exit to the end of the process (the farewell included)"
  grep -v 'raise()\|XDG_RUNTIME' "$DIR/$name.err" | sed 's/^/  stderr: /'
  [ -s "$DIR/$name/quillbox/Quillbox.INI" ] && echo "  settings written" || echo "  NO SETTINGS FILE"
  XDG_CONFIG_HOME="$DIR/$name" QUILLBOX_STARTUP_PROBE=1 timeout 20 "$PROG" > "$DIR/$name.again" 2> /dev/null
  grep -q painted "$DIR/$name.again" && echo "  a later start shows its window" || echo "  A LATER START SHOWED NOTHING"
}
# While idle: the server goes at 4 s, Exit at 8 s.
vanish "during-idle" 8 4
# While keying: Exit at 4 s starts the farewell (about 4 s of Morse), the server goes 1.5 s into it.
vanish "during-the-farewell" 4 5.5

# Gone and back: the server goes at 3 s and is started again at 5 s; Exit at
# 12 s. The report at exit says whether the program plays to it again.
start_jack
XDG_CONFIG_HOME="$DIR/back" QUILLBOX_EXIT_PROBE=12 "$PROG" --sound-report > "$DIR/back.out" 2> "$DIR/back.err" &
pid=$!
sleep 3
stop_jack
sleep 2
start_jack
wait "$pid"
echo "== server stopped at 3 s and started again at 5 s: exit status $?"
grep -v 'raise()\|XDG_RUNTIME' "$DIR/back.err" | sed 's/^/  stderr: /'
grep -E '^(sound now|device lost|host API|late writes|underruns)' "$DIR/back.out" | sed 's/^/  /'
