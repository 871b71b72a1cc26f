#!/usr/bin/env bash
# Checks quillbox-cli keyer from the outside: lever edges in, marks and gaps
# out in the format decode reads, piped into decode; bad input gives one line
# naming the line and exit status 2.
set -u
CLI="$1"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$CLI" --help | grep -q "quillbox-cli keyer" || fail "--help does not mention keyer"

# A squeeze held for 470 ms at 20 WpM, dit first: iambic A keys dot dash dot,
# iambic B adds the dash of the squeeze.
cat > "$DIR/squeeze.txt" <<'IN'
# time  lever  edge
0 dit down
0.4 dah down    # fractions are rounded
470 dit up
470 dah up
IN
"$CLI" keyer --mode iambic-a --wpm 20 "$DIR/squeeze.txt" > "$DIR/a" 2> "$DIR/err" || fail "keyer failed: $(cat "$DIR/err")"
printf '60\n-60\n180\n-60\n60\n' | cmp -s - "$DIR/a" || fail "iambic A keyed: $(tr '\n' ' ' < "$DIR/a")"
"$CLI" keyer --mode iambic-b --wpm 20 < "$DIR/squeeze.txt" > "$DIR/b" || fail "keyer from standard input failed"
printf '60\n-60\n180\n-60\n60\n-60\n180\n' | cmp -s - "$DIR/b" || fail "iambic B keyed: $(tr '\n' ' ' < "$DIR/b")"

# Keyer into decoder at 12 WpM: the dah lever held for three dashes (O), then
# K: the dah lever held, the dit lever tapped during the first dash.
cat > "$DIR/ok.txt" <<'IN'
0 dah down
900 dah up
1400 dah down
1500 dit down
1550 dit up
2100 dah up
IN
out=$("$CLI" keyer --mode iambic-b --wpm 12 "$DIR/ok.txt" | "$CLI" decode | head -1)
[ "$out" = "OK" ] || fail "keyer | decode gave \"$out\", not OK"

bad() {
  local what="$1" want="$2"; shift 2
  printf '%b' "$what" | "$CLI" keyer "$@" > /dev/null 2> "$DIR/err"
  local rc=$?
  [ $rc -eq 2 ] || fail "exit status $rc for: $what"
  [ "$(wc -l < "$DIR/err")" -eq 1 ] || fail "not one line for: $what: $(cat "$DIR/err")"
  grep -q "$want" "$DIR/err" || fail "no \"$want\" for: $what: $(cat "$DIR/err")"
}
bad '0 dit down\nx dah down\n' 'line 2'
bad '10 dit down\n5 dit up\n' 'line 2: the time goes back'
bad '0 dit down\n1 dit down\n' 'already down'
bad '0 paddle down\n' 'line 1'
bad '0 dit pressed\n' 'line 1'
bad '0 dit down extra\n' 'line 1'
bad '0 dit down\n' 'unknown keyer mode' --mode iambic
bad '0 dit down\n' 'once' --wpm 20 --bpm 100
bad '0 dit down\n' '2..120' --wpm 500
head -c 100000 /dev/zero | "$CLI" keyer > /dev/null 2> "$DIR/err"
[ $? -eq 2 ] && grep -q "longer than" "$DIR/err" || fail "a file without line ends is not refused: $(cat "$DIR/err")"
echo "keyer checks passed"
