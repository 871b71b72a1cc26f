#!/usr/bin/env bash
# Peak memory and speed of `quillbox-cli render` for texts of 1 kB, 10 kB,
# 100 kB and 1 MB at 20 WpM, on the speaker and the FM path, and 100 kB at
# 30 WpM (at 20 WpM 100 kB of this text last 17 h 50 min and 1 MB 182 h:
# both are refused, more than a WAV file's 4 GB hold).
#   bash bench/cli_render_figures.sh [path/to/quillbox-cli] [--quick]
# --quick leaves out the long runs (100 kB on the FM path takes minutes).
set -u
CLI="${1:-build/src/cli/quillbox-cli}"
QUICK="${2:-}"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT

# A plain practice text, repeated to the size asked for.
make_text() {   # make_text <bytes> <file>
  local unit="cq cq de dl1abc dl1abc pse k = the quick brown fox jumps over the lazy dog 1234567890 = "
  : > "$2"
  while [ "$(stat -c %s "$2")" -lt "$1" ]; do printf '%s' "$unit" >> "$2"; done
  truncate -s "$1" "$2"
}

printf '%-8s %-8s %12s %10s %12s %12s  %s\n' text path audio "wall s" "x realtime" "peak RSS" result
for run in 1024:20 10240:20 102400:20 1048576:20 102400:30; do
  size=${run%%:*}
  wpm=${run##*:}
  make_text "$size" "$DIR/text.txt"
  for path in speaker fm; do
    [ "$wpm" != 20 ] && [ "$path" = fm ] && continue
    [ "$path" = fm ] && [ "$size" -ge 102400 ] && [ -n "$QUICK" ] && continue
    [ "$path" = fm ] && [ "$size" -ge 1048576 ] && continue   # refused anyway, as on the speaker path
    args=(render --text-file "$DIR/text.txt" --wpm "$wpm" --out "$DIR/out.wav")
    [ "$path" = fm ] && args+=(--fm)
    rm -f "$DIR/out.wav"
    /usr/bin/time -f "%e %M" -o "$DIR/time" "$CLI" "${args[@]}" 2> "$DIR/err" > /dev/null
    rc=$?
    read -r wall rssKb < <(tail -n 1 "$DIR/time")   # after "Command exited with ..." on failure
    if [ $rc -eq 0 ]; then
      bytes=$(stat -c %s "$DIR/out.wav")
      audio=$(awk -v b="$bytes" 'BEGIN { printf "%.0f", (b - 44) / 96000 }')
      ratio=$(awk -v a="$audio" -v w="$wall" 'BEGIN { printf "%.0f", (w > 0 ? a / w : 0) }')
      result="ok"
    else
      audio="-"; ratio="-"; result="status $rc: $(head -c 100 "$DIR/err")"
    fi
    printf '%-8s %-8s %11ss %10s %12s %9.1f MB  %s\n' "$((size / 1024)) kB/$wpm" "$path" "$audio" "$wall" "$ratio" \
      "$(awk -v k="$rssKb" 'BEGIN { print k / 1024 }')" "$result"
  done
done
