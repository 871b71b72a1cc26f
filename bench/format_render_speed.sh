#!/usr/bin/env bash
# Speed and size of `quillbox-cli render` in each sound format (the speaker
# path, a 4 kB text at 20 WpM, 666 Hz), next to ebook2cw's MP3 of the same
# text (Debian package ebook2cw) at its own 11025 Hz and at 48 kHz as the
# renders are. CPU seconds (user + system) of each process; peak RSS.
#   bash bench/format_render_speed.sh [path/to/quillbox-cli]
set -u
CLI="${1:-build/src/cli/quillbox-cli}"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
unit="cq cq de dl1abc dl1abc pse k = the quick brown fox jumps over the lazy dog 1234567890 = "
: > "$DIR/text.txt"
while [ "$(stat -c %s "$DIR/text.txt")" -lt 4096 ]; do printf '%s' "$unit" >> "$DIR/text.txt"; done

run() {   # run <command...>: prints "CPU-seconds peak-RSS-MB"
  /usr/bin/time -f "%U %S %M" -o "$DIR/time" "$@" > "$DIR/out" 2>&1 || { echo "failed: $*" >&2; cat "$DIR/out" >&2; }
  awk '{ printf "%.2f %.1f", $1 + $2, $3 / 1024 }' "$DIR/time"
}

# The length of the sound, from the WAV (48 kHz, 16 bit, mono, 44-byte header).
"$CLI" render --text-file "$DIR/text.txt" --wpm 20 --tone 666 --out "$DIR/length.wav" || exit 1
audio=$(awk -v b="$(stat -c %s "$DIR/length.wav")" 'BEGIN { printf "%.0f", (b - 44) / 96000 }')

printf '%-30s %8s %8s %12s %10s %10s\n' "" "audio s" "CPU s" "x real time" "size kB" "peak RSS"
line() {   # line <name> <cpu> <rss> <file>
  printf '%-30s %8s %8s %12.0f %10.0f %7s MB\n' "$1" "$audio" "$2" \
    "$(awk -v a="$audio" -v s="$2" 'BEGIN { print (s > 0 ? a / s : 0) }')" "$(( $(stat -c %s "$4") / 1024 ))" "$3"
}
for ext in wav flac mp3 ogg opus; do
  read -r seconds rss < <(run "$CLI" render --text-file "$DIR/text.txt" --wpm 20 --tone 666 --out "$DIR/out.$ext")
  line "quillbox-cli .$ext" "$seconds" "$rss" "$DIR/out.$ext"
done
if command -v ebook2cw > /dev/null; then
  # Its own settings go to $HOME/.ebook2cw: a home of its own here.
  for rate in 11025 48000; do
    read -r seconds rss < <(run env HOME="$DIR" ebook2cw -w 20 -f 666 -s "$rate" -o "$DIR/eb$rate" "$DIR/text.txt")
    line "ebook2cw MP3, $rate Hz" "$seconds" "$rss" "$(ls "$DIR"/eb$rate*.mp3 | head -1)"
  done
else
  echo "ebook2cw is not installed (apt-get install ebook2cw): not compared"
fi
