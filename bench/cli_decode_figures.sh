#!/usr/bin/env bash
# Time and peak memory of `quillbox-cli decode` for 5 000 to 10 000 000 lines
# of keyed intervals ("paris" at 100 BpM with ±10 % jitter), from a file and,
# for the longest, from a pipe.
#   bash bench/cli_decode_figures.sh [path/to/quillbox-cli] [--quick]
# --quick stops at 1 000 000 lines.
set -u
CLI="${1:-build/src/cli/quillbox-cli}"
QUICK="${2:-}"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT

# N lines of keyed "paris " words, the same for every run (awk's seeded rand).
make_intervals() {   # make_intervals <lines> <file>
  awk -v lines="$1" 'BEGIN {
    srand(1); n = 0; u = 60
    split(".--. .- .-. .. ...", letters, " ")
    while (n < lines) {
      for (l = 1; l <= 5 && n < lines; ++l) {
        p = letters[l]
        for (i = 1; i <= length(p) && n < lines; ++i) {
          m = (substr(p, i, 1) == "." ? u : 3 * u)
          print int(m * (0.9 + 0.2 * rand())) + 1; ++n
          g = (i < length(p) ? u : (l < 5 ? 3 * u : 7 * u))
          if (n < lines) { print -(int(g * (0.9 + 0.2 * rand())) + 1); ++n }
        }
      }
    }
  }' > "$2"
}

printf '%-12s %-6s %10s %12s  %s\n' lines input "wall s" "peak RSS" "result"
sizes="5000 20000 100000 1000000 10000000"
[ -n "$QUICK" ] && sizes="5000 20000 100000 1000000"
for lines in $sizes; do
  make_intervals "$lines" "$DIR/in.txt"
  inputs="file"
  [ "$lines" = 10000000 ] && inputs="file pipe"
  for input in $inputs; do
    if [ "$input" = file ]; then
      /usr/bin/time -v -o "$DIR/time" "$CLI" decode "$DIR/in.txt" > "$DIR/out" 2> "$DIR/err"
    else
      cat "$DIR/in.txt" | /usr/bin/time -v -o "$DIR/time" "$CLI" decode > "$DIR/out" 2> "$DIR/err"
    fi
    rc=$?
    wall=$(awk -F': ' '/Elapsed \(wall clock\)/ { n = split($2, t, ":"); s = 0;
                          for (i = 1; i <= n; ++i) s = s * 60 + t[i]; print s }' "$DIR/time")
    rss=$(awk -F': ' '/Maximum resident set size/ { printf "%.1f MB", $2 / 1024 }' "$DIR/time")
    if [ $rc -eq 0 ]; then
      result="ok, $(sed -n 3p "$DIR/out"), $(head -1 "$DIR/out" | wc -c) characters"
    else
      result="status $rc: $(head -c 100 "$DIR/err")"
    fi
    printf '%-12s %-6s %10s %12s  %s\n' "$lines" "$input" "$wall" "$rss" "$result"
  done
done
