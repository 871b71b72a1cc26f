#!/usr/bin/env bash
# Checks what quillbox-cli makes of its input: characters it cannot key are
# left out (a character Windows-1252 lacks) or skipped by the sequencer (one
# without Morse code) and named in one line; no
# arguments give the usage on standard error; an oversized text file is
# refused in one line.
set -u
CLI="$1"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
lines() { wc -l < "$1" | tr -d ' '; }

# No arguments: the usage on stderr, nothing on stdout, status 2.
"$CLI" > "$DIR/out" 2> "$DIR/err"
[ $? -eq 2 ] || fail "no arguments: exit status is not 2"
[ -s "$DIR/out" ] && fail "no arguments: something went to stdout"
grep -q "Usage: quillbox-cli render" "$DIR/err" || fail "no arguments: no usage on stderr"

key() {   # key <name> <text> : renders --text into <name>.wav, stderr into <name>.err
  "$CLI" render --text "$2" --bpm 300 --out "$DIR/$1.wav" 2> "$DIR/$1.err" || fail "render of $1 failed: $(cat "$DIR/$1.err")"
}

# The reference: '^' has no Morse code; the sequencer skips it.
key caret "a^b"
grep -q '"\^"' "$DIR/caret.err" || fail "'^' is not named as not keyed: $(cat "$DIR/caret.err")"
[ "$(lines "$DIR/caret.err")" = 1 ] || fail "more than one line for '^'"

# A character Windows-1252 lacks is left out of the text, not keyed as '?'.
key ogonek "aąb"
key plain "ab"
cmp -s "$DIR/ogonek.wav" "$DIR/plain.wav" || fail "ą is not left out"
key question "a?b"
cmp -s "$DIR/ogonek.wav" "$DIR/question.wav" && fail "ą was keyed as '?'"
[ "$(cat "$DIR/ogonek.err")" = 'quillbox-cli: not keyed, no Morse code: "ą"' ] \
  || fail "the line for ą reads: $(cat "$DIR/ogonek.err")"

# Bytes that are not UTF-8: the same, named by their value.
key invalid "$(printf 'a\xff\xfeb')"
cmp -s "$DIR/invalid.wav" "$DIR/plain.wav" || fail "invalid UTF-8 is not left out byte by byte"
[ "$(cat "$DIR/invalid.err")" = 'quillbox-cli: not keyed, no Morse code: "\xFF" "\xFE"' ] \
  || fail "the line for invalid bytes reads: $(cat "$DIR/invalid.err")"

# A text that can be keyed says nothing.
[ -s "$DIR/plain.err" ] && fail "a keyable text printed: $(cat "$DIR/plain.err")"

# The same from a file (UTF-8) and from a Windows-1252 file with an umlaut.
printf 'a\xc4\x85b' > "$DIR/utf8.txt"
"$CLI" render --text-file "$DIR/utf8.txt" --bpm 300 --out "$DIR/file.wav" 2> "$DIR/file.err" || fail "file render failed"
cmp -s "$DIR/file.wav" "$DIR/plain.wav" || fail "ą from a file is not left out"
printf 'a\xe4b' > "$DIR/cp1252.txt"
"$CLI" render --text-file "$DIR/cp1252.txt" --bpm 300 --out "$DIR/umlaut.wav" 2> "$DIR/umlaut.err" || fail "cp1252 render failed"
[ -s "$DIR/umlaut.err" ] && fail "an umlaut was reported as not keyed: $(cat "$DIR/umlaut.err")"
key umlautArg "aäb"
cmp -s "$DIR/umlaut.wav" "$DIR/umlautArg.wav" || fail "the Windows-1252 file keys its umlaut differently"

# A text file above 64 MB: one line, status 2, no output. (Sparse: no disk used.)
truncate -s $((64 * 1024 * 1024 + 1)) "$DIR/huge.txt"
"$CLI" render --text-file "$DIR/huge.txt" --out "$DIR/huge.wav" 2> "$DIR/huge.err"
[ $? -eq 2 ] || fail "an oversized file: exit status is not 2"
[ "$(lines "$DIR/huge.err")" = 1 ] || fail "an oversized file: not one line: $(cat "$DIR/huge.err")"
grep -q "64 MB" "$DIR/huge.err" || fail "an oversized file: the line does not say why: $(cat "$DIR/huge.err")"
[ -e "$DIR/huge.wav" ] && fail "an oversized file left an output"
# The same for the editor text of a practice run.
"$CLI" render --mode text --text-file "$DIR/huge.txt" --seconds 5 --out "$DIR/hugeRun.wav" 2> "$DIR/hugeRun.err"
[ $? -eq 2 ] || fail "an oversized editor text: exit status is not 2"
[ "$(lines "$DIR/hugeRun.err")" = 1 ] && grep -q "64 MB" "$DIR/hugeRun.err" \
  || fail "an oversized editor text: $(cat "$DIR/hugeRun.err")"

# The text file of file mode: a device is refused at once (/dev/zero would
# never end), a pipe is read up to its limit.
timeout 20 "$CLI" render --mode file --file /dev/zero --seconds 5 --out "$DIR/zero.wav" 2> "$DIR/zero.err"
[ $? -eq 2 ] && [ "$(lines "$DIR/zero.err")" = 1 ] || fail "file mode on /dev/zero: $(cat "$DIR/zero.err")"
[ -e "$DIR/zero.wav" ] && fail "file mode on /dev/zero left an output"
printf 'cq de dl1abc\n' | "$CLI" render --mode file --file /dev/stdin --seconds 5 --bpm 300 \
  --out "$DIR/piped.wav" --log "$DIR/piped.log" 2> "$DIR/piped.err" || fail "file mode from a pipe: $(cat "$DIR/piped.err")"
[ "$(head -c 12 "$DIR/piped.log")" = "cq de dl1abc" ] || fail "file mode from a pipe keyed: $(cat "$DIR/piped.log")"
yes "cq de dl1abc" | timeout 60 "$CLI" render --mode file --file /dev/stdin --seconds 5 --out "$DIR/endless.wav" \
  2> "$DIR/endless.err"
[ $? -eq 2 ] && [ "$(lines "$DIR/endless.err")" = 1 ] && grep -q "64 MB" "$DIR/endless.err" \
  || fail "file mode from an endless pipe: $(cat "$DIR/endless.err")"
echo "ok"
