#!/usr/bin/env bash
# Checks quillbox-cli decode from the outside: intervals from a file and from
# standard input, and that bad input gives one line naming it and exit status 2.
set -u
CLI="$1"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$CLI" --help | grep -q "quillbox-cli decode" || fail "--help does not mention decode"

# "E", "T" and "E": the key-down after the T sets the threshold to 200 ms
# (60 BpM); the last E is ended by the pause after it.
cat > "$DIR/et.txt" <<'IN'
# a dot, a character gap
100
-300
+300   # a dash
-200

100
IN
"$CLI" decode "$DIR/et.txt" > "$DIR/out" 2> "$DIR/err" || fail "decode of a file failed: $(cat "$DIR/err")"
[ -s "$DIR/err" ] && fail "decode printed on stderr: $(cat "$DIR/err")"
printf 'ETE\nthreshold 200 ms\nspeed 60 BpM, 12 WpM\n' | cmp -s - "$DIR/out" || fail "unexpected output: $(cat "$DIR/out")"

# "paris paris" at 100 BpM (60 ms units) from standard input.
keying() {
  local u=60 word="" first=1
  for word in paris paris; do
    [ $first -eq 0 ] && echo "-$((7 * u))"
    first=0
    echo "$u"; echo "-$u"; echo "$((3*u))"; echo "-$u"; echo "$((3*u))"; echo "-$u"; echo "$u"; echo "-$((3*u))"  # p
    echo "$u"; echo "-$u"; echo "$((3*u))"; echo "-$((3*u))"                                              # a
    echo "$u"; echo "-$u"; echo "$((3*u))"; echo "-$u"; echo "$u"; echo "-$((3*u))"                        # r
    echo "$u"; echo "-$u"; echo "$u"; echo "-$((3*u))"                                                     # i
    echo "$u"; echo "-$u"; echo "$u"; echo "-$u"; echo "$u"                                                # s
  done
}
# "ie" at 60 BpM first, the speed the decoder starts from.
{ printf '100\n-100\n100\n-300\n100\n-700\n'; keying; } | "$CLI" decode > "$DIR/out" 2> "$DIR/err" \
  || fail "decode from stdin failed: $(cat "$DIR/err")"
head -1 "$DIR/out" | grep -qx "IE PARIS PARIS" || fail "paris was not decoded: $(cat "$DIR/out")"
sed -n 3p "$DIR/out" | grep -qx "speed 100 BpM, 20 WpM" || fail "unexpected speed: $(cat "$DIR/out")"

bad() {
  local name="$1" input="$2" line="$3"
  printf "$input" | "$CLI" decode > "$DIR/out" 2> "$DIR/err"
  local rc=$?
  [ $rc -eq 2 ] || fail "$name: exit status $rc, not 2"
  [ "$(wc -l < "$DIR/err")" -eq 1 ] || fail "$name: not one line on stderr: $(cat "$DIR/err")"
  grep -q "line $line:" "$DIR/err" || fail "$name: the line number $line is not named: $(cat "$DIR/err")"
  [ -s "$DIR/out" ] && fail "$name: printed a result"
  return 0
}
bad "not a number" '100\n-100\nabc\n' 3
bad "a fraction, two marks in a row" '# start\n100\n1.5\n' 3
bad "a decimal comma" '100\n-1,5\n' 2
bad "zero" '100\n-100\n0\n' 3
bad "two marks in a row" '100\n-100\n100\n\n200\n' 5
bad "beyond an hour" '100\n-99999999999\n' 2

# Fractional milliseconds, as other tools write them, and the fist: "paris
# paris" with every interval 0.4 ms longer.
keying | awk '{ printf "%s\n", ($1 > 0 ? $1 + 0.4 : $1 - 0.4) }' | "$CLI" decode --fist > "$DIR/out" 2> "$DIR/err" \
  || fail "decode --fist failed: $(cat "$DIR/err")"
head -1 "$DIR/out" | grep -qx "PARIS PARIS" || fail "fractions were not decoded: $(cat "$DIR/out")"
grep -q "^  dots  *20  mean 1.00 (1.00)" "$DIR/out" || fail "no dots in the fist: $(cat "$DIR/out")"
grep -q "^  word gaps  *1  mean 7.00 (7.00)" "$DIR/out" || fail "no word gap in the fist: $(cat "$DIR/out")"
grep -q "^dash:dot ratio 3.00 (3.00)" "$DIR/out" || fail "no dash:dot ratio in the fist: $(cat "$DIR/out")"
"$CLI" decode --fast < /dev/null > /dev/null 2> "$DIR/err"
[ $? -eq 2 ] || fail "an unknown option does not give exit status 2"

"$CLI" decode "$DIR/missing.txt" > /dev/null 2> "$DIR/err"
[ $? -eq 2 ] || fail "a missing file does not give exit status 2"

# A device that never ends a line, and a folder, end in one line at once:
# nothing is gathered without a bound.
for input in /dev/zero "$DIR"; do
  timeout 20 "$CLI" decode "$input" > "$DIR/out" 2> "$DIR/err"
  rc=$?
  [ $rc -eq 2 ] || fail "decode $input: exit status $rc, not 2"
  [ "$(wc -l < "$DIR/err")" -eq 1 ] || fail "decode $input: not one line on stderr: $(cat "$DIR/err")"
done
grep -q "line 1: longer than 4096 characters" <(timeout 20 "$CLI" decode < /dev/zero 2>&1) \
  || fail "standard input from /dev/zero is not refused at its first line"
echo "decode checks passed"
