#!/usr/bin/env bash
# What the band stage costs.
# 1. quillbox-cli render of the speaker and the FM sound, with the band off and with
#    noise, fading and two other stations on (CPU seconds, x real time).
# 2. The real program keying a 30-second practice run on a paced device (a
#    JACK server of its own on the dummy driver, 48 kHz, 256-frame periods or
#    PERIOD frames),
#    with the band off and on, as percent of a core.
#   [PERIOD=1024] bash bench/band_cost.sh [build-dir]
set -u
BUILD="${1:-build}"
CLI="$BUILD/src/cli/quillbox-cli"
PROG="$BUILD/src/app/quillbox"
[ -x "$CLI" ] || { echo "no quillbox-cli at $CLI"; exit 1; }
DIR=$(mktemp -d)
JACKPID=""
trap '[ -n "$JACKPID" ] && { kill $JACKPID 2> /dev/null; wait $JACKPID 2> /dev/null; }; rm -rf "$DIR"' EXIT

BAND=(--noise 6 --bandwidth 500 --qsb 10:8 --qrm 2:-6)

echo "== render: a text at 20 WpM, on the speaker and on the FM voice (Woody's emulator)"
unit="cq cq de dl1abc dl1abc pse k = the quick brown fox jumps over the lazy dog 1234567890 = "
: > "$DIR/text.txt"
while [ "$(stat -c %s "$DIR/text.txt")" -lt 4096 ]; do printf '%s' "$unit" >> "$DIR/text.txt"; done
cpu() {   # cpu <command...>: prints user+system CPU seconds
  /usr/bin/time -f "%U %S" -o "$DIR/time" "$@" > "$DIR/out" 2>&1 || { echo "failed: $*" >&2; cat "$DIR/out" >&2; }
  awk '{ printf "%.2f", $1 + $2 }' "$DIR/time"
}
printf '%-50s %10s %10s %12s\n' "" "audio s" "CPU s" "x real time"
for path in speaker fm; do
for band in off on; do
  args=(render --text-file "$DIR/text.txt" --wpm 20 --tone 666 --out "$DIR/out.wav")
  [ "$path" = fm ] && args+=(--fm)
  name="$path, band off"
  if [ "$band" = on ]; then args+=("${BAND[@]}"); name="$path, noise +6 dB, fading 10 dB, two stations"; fi
  best=""
  for i in 1 2 3; do   # the best of three: the machine is shared
    s=$(cpu "$CLI" "${args[@]}")
    best=$(awk -v a="$s" -v b="$best" 'BEGIN { print (b == "" || a < b) ? a : b }')
  done
  audio=$(awk -v b="$(stat -c %s "$DIR/out.wav")" 'BEGIN { printf "%.0f", (b - 44) / 96000 }')
  printf '%-50s %10s %10s %12.0f\n' "$name" "$audio" "$best" "$(awk -v a="$audio" -v s="$best" 'BEGIN { print (s > 0 ? a / s : 0) }')"
done
done

command -v jackd > /dev/null || { echo "jackd is not installed (apt-get install jackd2): live path not measured"; exit 0; }
[ -x "$PROG" ] || { echo "no program at $PROG: live path not measured"; exit 0; }
SERVER="band21cost$$"
JACK_NO_AUDIO_RESERVATION=1 jackd -R -n "$SERVER" -d dummy -r 48000 -p "${PERIOD:-256}" > "$DIR/jackd.log" 2>&1 &
JACKPID=$!
sleep 1.5
export JACK_DEFAULT_SERVER="$SERVER" QT_QPA_PLATFORM=offscreen QUILLBOX_INSTANCE="band21cost-$$"
run() {   # run <name> <band section>
  mkdir -p "$DIR/$1/quillbox"
  printf '[Klang]\r\nFM-Emulator=woody\r\n%s' "$2" > "$DIR/$1/quillbox/Quillbox.INI"
  XDG_CONFIG_HOME="$DIR/$1" QUILLBOX_PROBE_SOUND=speaker QUILLBOX_PRACTICE_PROBE=30 "$PROG" > "$DIR/$1.out" 2> /dev/null
  awk -v name="$3" '/^mark/ { cpu[$2] = $3; mono[$2] = $4 }
    END { share = (cpu["run-end"] - cpu["run-start"]) / (mono["run-end"] - mono["run-start"]) * 100
          printf "%-50s %.2f %% of a core over %.1f s\n", name, share, (mono["run-end"] - mono["run-start"]) / 1e9
          printf "%s %.4f\n", substr(name, 1, 8) == "band off" ? "off" : "on", share >> figures }' \
      figures="$DIR/figures" "$DIR/$1.out"
}
ON=$'[Bandbedingungen]\r\nRauschen=1\r\nRauschabstand=6\r\nBandbreite=500\r\nFading=1\r\nFadingTiefe=10\r\nFadingPeriode=8\r\nQRM=1\r\nQRMStationen=2\r\nQRMPegel=-6\r\n'
echo "== live: a 30-s practice run at 20 WpM on the speaker, JACK dummy driver, ${PERIOD:-256}-frame periods"
# Rounds in turn, so that a change of the machine's load falls on both.
for round in 1 2 3; do
  run "off$round" "" "band off (round $round)"
  run "on$round" "$ON" "noise, fading, two stations (round $round)"
done
awk '{ sum[$1] += $2; n[$1]++ }
  END { printf "%-50s %.2f %% of a core (off %.2f %%, on %.2f %%)\n", "mean cost of the band", sum["on"] / n["on"] - sum["off"] / n["off"],
        sum["off"] / n["off"], sum["on"] / n["on"] }' "$DIR/figures"
