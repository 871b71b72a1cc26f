#!/usr/bin/env bash
# Render speed of quillbox-cli on the speaker and on both FM emulators, next
# to ebook2cw (Debian package ebook2cw; it also encodes MP3) on the same text
# at the same speed and tone. CPU seconds (user + system) of each process,
# the least of RUNS runs (default 3): on a shared machine the others' load
# only ever adds to a figure.
#   bash bench/fm_render_speed.sh [path/to/quillbox-cli]
set -u
CLI="${1:-build/src/cli/quillbox-cli}"
RUNS="${RUNS:-3}"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
unit="cq cq de dl1abc dl1abc pse k = the quick brown fox jumps over the lazy dog 1234567890 = "
: > "$DIR/text.txt"
while [ "$(stat -c %s "$DIR/text.txt")" -lt 4096 ]; do printf '%s' "$unit" >> "$DIR/text.txt"; done

cpu() {   # cpu <command...>: prints the least user+system CPU seconds of RUNS runs
  : > "$DIR/times"
  for _ in $(seq "$RUNS"); do
    /usr/bin/time -f "%U %S" -o "$DIR/time" "$@" > "$DIR/out" 2>&1 || { echo "failed: $*" >&2; cat "$DIR/out" >&2; }
    cat "$DIR/time" >> "$DIR/times"
  done
  awk '{ t = $1 + $2; if (NR == 1 || t < least) least = t } END { printf "%.2f", least }' "$DIR/times"
}

printf '%-26s %10s %10s %12s\n' "" "audio s" "CPU s" "x real time"
for path in speaker woody nuked; do
  args=(render --text-file "$DIR/text.txt" --wpm 20 --tone 666 --out "$DIR/out.wav")
  [ "$path" != speaker ] && args+=(--fm --fm-core "$path")
  seconds=$(cpu "$CLI" "${args[@]}")
  audio=$(awk -v b="$(stat -c %s "$DIR/out.wav")" 'BEGIN { printf "%.0f", (b - 44) / 96000 }')
  name="quillbox-cli $path"
  [ "$path" != speaker ] && name="quillbox-cli FM $path"
  printf '%-26s %10s %10s %12.0f\n' "$name" "$audio" "$seconds" "$(awk -v a="$audio" -v s="$seconds" 'BEGIN { print (s > 0 ? a / s : 0) }')"
done
if command -v ebook2cw > /dev/null; then
  # Its own settings go to $HOME/.ebook2cw: a home of its own here.
  seconds=$(cpu env HOME="$DIR" ebook2cw -w 20 -f 666 -o "$DIR/eb" "$DIR/text.txt")
  audio=$(awk -F'total time: ' '/total time/ { split($2, t, ":"); print t[1] * 60 + t[2] }' "$DIR/out")
  printf '%-26s %10s %10s %12.0f\n' "ebook2cw (MP3, 11025 Hz)" "$audio" "$seconds" "$(awk -v a="$audio" -v s="$seconds" 'BEGIN { print (s > 0 ? a / s : 0) }')"
else
  echo "ebook2cw is not installed (apt-get install ebook2cw): not compared"
fi
