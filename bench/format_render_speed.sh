#!/usr/bin/env bash
# Speed and size of `quillbox-cli render` in each sound format (the speaker
# path, a 4 kB text at 20 WpM, 666 Hz), next to ebook2cw's MP3 of the same
# text (Debian package ebook2cw) at its own 11025 Hz and at 48 kHz as the
# renders are. CPU seconds (user + system) of each process, its wall-clock
# seconds (the MP3 is encoded on a thread of its own beside the render) and
# the speed by both; peak RSS. Each line is the best of RUNS runs (default 3).
#   bash bench/format_render_speed.sh [path/to/quillbox-cli]
set -u
CLI="${1:-build/src/cli/quillbox-cli}"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
unit="cq cq de dl1abc dl1abc pse k = the quick brown fox jumps over the lazy dog 1234567890 = "
: > "$DIR/text.txt"
while [ "$(stat -c %s "$DIR/text.txt")" -lt 4096 ]; do printf '%s' "$unit" >> "$DIR/text.txt"; done

RUNS=${RUNS:-3}
run() {   # run <command...>: prints "CPU-seconds peak-RSS-MB wall-seconds", the run of least wall time
  : > "$DIR/times"
  for _ in $(seq "$RUNS"); do
    /usr/bin/time -f "%U %S %M %e" -o "$DIR/time" "$@" > "$DIR/out" 2>&1 || { echo "failed: $*" >&2; cat "$DIR/out" >&2; }
    cat "$DIR/time" >> "$DIR/times"
  done
  sort -k4 -n "$DIR/times" | head -1 | awk '{ printf "%.2f %.1f %.2f", $1 + $2, $3 / 1024, $4 }'
}

# The length of the sound, from the WAV (48 kHz, 16 bit, mono, 44-byte header).
"$CLI" render --text-file "$DIR/text.txt" --wpm 20 --tone 666 --out "$DIR/length.wav" || exit 1
audio=$(awk -v b="$(stat -c %s "$DIR/length.wav")" 'BEGIN { printf "%.0f", (b - 44) / 96000 }')

printf '%-30s %8s %7s %7s %9s %9s %8s %9s\n' "" "audio s" "CPU s" "wall s" "x by CPU" "x by wall" "size kB" "peak RSS"
line() {   # line <name> <cpu> <rss> <wall> <file>
  printf '%-30s %8s %7s %7s %9.0f %9.0f %8.0f %6s MB\n' "$1" "$audio" "$2" "$4" \
    "$(awk -v a="$audio" -v s="$2" 'BEGIN { print (s > 0 ? a / s : 0) }')" \
    "$(awk -v a="$audio" -v s="$4" 'BEGIN { print (s > 0 ? a / s : 0) }')" "$(( $(stat -c %s "$5") / 1024 ))" "$3"
}
for ext in wav flac mp3 ogg opus; do
  read -r seconds rss wall < <(run "$CLI" render --text-file "$DIR/text.txt" --wpm 20 --tone 666 --out "$DIR/out.$ext")
  line "quillbox-cli .$ext" "$seconds" "$rss" "$wall" "$DIR/out.$ext"
done
if command -v ebook2cw > /dev/null; then
  # Its own settings go to $HOME/.ebook2cw: a home of its own here.
  for rate in 11025 48000; do
    read -r seconds rss wall < <(run env HOME="$DIR" ebook2cw -w 20 -f 666 -s "$rate" -o "$DIR/eb$rate" "$DIR/text.txt")
    line "ebook2cw MP3, $rate Hz" "$seconds" "$rss" "$wall" "$(ls "$DIR"/eb$rate*.mp3 | head -1)"
  done
else
  echo "ebook2cw is not installed (apt-get install ebook2cw): not compared"
fi
