#!/usr/bin/env bash
# Checks quillbox-cli score from the outside: a saved check log against a
# typed copy, the log of a render, and that bad input gives one line and
# exit status 2.
set -u
CLI="$1"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$CLI" --help | grep -q -- "score --sent LOG --copy FILE" || fail "--help does not document score"

# A check log as the program saves it: Windows-1252, CR LF, prosigns in brackets.
printf 'vvv [KA] abcde fghij\r\nklmno = [SK] \xe4\xf6 [AR]\r\n' > "$DIR/log.txt"
# Typed in UTF-8, upper case, blanks doubled, one wrong, one missed, one extra.
printf 'ABCDE  fgxij\nklmo = [sk] \xc3\x84\xc3\x96\xc3\x96\n' > "$DIR/copy.txt"
printf 'vvv > ' | cat - "$DIR/copy.txt" > "$DIR/copy2.txt"
"$CLI" score --sent "$DIR/log.txt" --copy "$DIR/copy2.txt" > "$DIR/out" 2> "$DIR/err" \
  || fail "a good score failed: $(cat "$DIR/err")"
[ -s "$DIR/err" ] && fail "a good score printed on stderr: $(cat "$DIR/err")"
expect() { grep -qxF -- "$1" "$DIR/out" || fail "missing line: '$1' in: $(cat "$DIR/out")"; }
expect "sent:  vvv [KA] abcde fghij klmno = [SK] ä_ö"
expect "copy:  vvv [KA] ABCDE fgxij klm_o = [SK] ÄÖÖ"
expect "marks:                  #      -          + "
expect "score: 21 of 23 characters right, 91 % (1 wrong, 1 missed, 1 extra)"
expect "worst: h n"
expect "h       1     0     1      0  x=1"
expect "[SK]    1     1     0      0"
expect "ä       1     1     0      0"
grep -q "^char sent right wrong missed  typed instead$" "$DIR/out" || fail "no table header"

bad() {
  local name="$1"; shift
  "$CLI" score "$@" > "$DIR/stdout" 2> "$DIR/err"
  local rc=$?
  [ $rc -eq 2 ] || fail "$name: exit status $rc, not 2"
  [ "$(wc -l < "$DIR/err")" -eq 1 ] || fail "$name: not one line on stderr: $(cat "$DIR/err")"
  [ -s "$DIR/stdout" ] && fail "$name: printed a result"
  return 0
}
: > "$DIR/empty.txt"
printf ' \r\n [AR] \r\n' > "$DIR/onlyend.txt"
head -c 300000 /dev/zero | tr '\0' 'e' > "$DIR/huge.txt"
bad "no options"
bad "no copy" --sent "$DIR/log.txt"
bad "no sent" --copy "$DIR/copy.txt"
bad "unknown option" --sent "$DIR/log.txt" --copy "$DIR/copy.txt" --loud
bad "sent twice" --sent "$DIR/log.txt" --sent "$DIR/log.txt" --copy "$DIR/copy.txt"
bad "missing value" --sent "$DIR/log.txt" --copy
bad "unreadable sent" --sent "$DIR/none.txt" --copy "$DIR/copy.txt"
bad "unreadable copy" --sent "$DIR/log.txt" --copy "$DIR/none.txt"
bad "a folder" --sent "$DIR" --copy "$DIR/copy.txt"
bad "empty sent text" --sent "$DIR/empty.txt" --copy "$DIR/copy.txt"
bad "only the end sign sent" --sent "$DIR/onlyend.txt" --copy "$DIR/copy.txt"
bad "huge file" --sent "$DIR/huge.txt" --copy "$DIR/copy.txt"
# Pipes and devices tell no size: they are read up to one byte beyond the
# limit, never without a bound.
bad "a device without end" --sent "$DIR/log.txt" --copy /dev/zero
bad "a pipe without end" --sent <(yes "cq de dl1abc") --copy "$DIR/copy.txt"
"$CLI" score --sent <(cat "$DIR/log.txt") --copy <(cat "$DIR/copy.txt") > "$DIR/piped" || fail "scoring pipes failed"
"$CLI" score --sent "$DIR/log.txt" --copy "$DIR/copy.txt" | cmp -s - "$DIR/piped" || fail "pipes score otherwise than files"

# An empty copy is a copy: everything missed, 0 %.
"$CLI" score --sent "$DIR/log.txt" --copy "$DIR/empty.txt" > "$DIR/out" || fail "an empty copy failed"
grep -q "^score: 0 of 23 characters right, 0 %" "$DIR/out" || fail "empty copy: $(grep score "$DIR/out")"
# The log of a rendered run is valid input: copied perfectly it scores 100 %;
# with its first group left out, five characters are missed.
"$CLI" render --mode groups --seconds 20 --seed 7 --wpm 20 --out "$DIR/run.wav" --log "$DIR/run.log" \
  || fail "render --log failed"
"$CLI" score --sent "$DIR/run.log" --copy "$DIR/run.log" > "$DIR/out" || fail "scoring a render log failed"
grep -q "^score: \([0-9]*\) of \1 characters right, 100 %" "$DIR/out" || fail "render log: $(grep score "$DIR/out")"
tr -d '\r' < "$DIR/run.log" | tr '\n' ' ' | cut -d' ' -f2- > "$DIR/less.txt"
"$CLI" score --sent "$DIR/run.log" --copy "$DIR/less.txt" > "$DIR/out" || fail "scoring a shorter copy failed"
grep -q "(0 wrong, 5 missed, 0 extra)" "$DIR/out" || fail "a missed group: $(grep score "$DIR/out")"
# The sent text counts as it was keyed: umlauts spelled with --umlauts spelled,
# the sharp s as SS, "!" as ".", a character without Morse code not at all.
printf 'Gr\xfc\xdfe aus K\xf6ln! caf\xe9\r\n' > "$DIR/keyed.txt"
printf 'gruesse aus koeln. caf\n' > "$DIR/heard.txt"
"$CLI" score --sent "$DIR/keyed.txt" --copy "$DIR/heard.txt" --umlauts spelled > "$DIR/out" \
  || fail "scoring spelled umlauts failed"
grep -q "^score: 19 of 19 characters right, 100 %" "$DIR/out" || fail "spelled umlauts: $(grep score "$DIR/out")"
expect "sent:  Gruesse aus Koeln. caf"
bad "umlauts neither own nor spelled" --sent "$DIR/keyed.txt" --copy "$DIR/heard.txt" --umlauts maybe
# The percent is rounded: 10 of 15 is 67 %.
printf 'abcde fghij klmno' > "$DIR/fifteen.txt"
printf 'abcde klmno' > "$DIR/ten.txt"
"$CLI" score --sent "$DIR/fifteen.txt" --copy "$DIR/ten.txt" > "$DIR/out" || fail "scoring 10 of 15 failed"
grep -q "^score: 10 of 15 characters right, 67 %" "$DIR/out" || fail "10 of 15: $(grep score "$DIR/out")"
echo "quillbox-cli score: all checks passed"
