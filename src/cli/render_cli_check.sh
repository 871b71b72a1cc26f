#!/usr/bin/env bash
# Checks quillbox-cli render from the outside: help, a good render, and that
# bad input gives one line, exit status 2 and no output file.
set -u
CLI="$1"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

"$CLI" --help > "$DIR/help" || fail "--help exits non-zero"
for opt in --text --text-file --out --bpm --wpm --tone --ratio --dash --char-space \
           --word-space --farnsworth --fm --timbre --attack --release --volume --fm-core \
           --start-signal --end-sign; do
  grep -q -- "$opt" "$DIR/help" || fail "--help does not document $opt"
done

"$CLI" render --text "paris" --out "$DIR/ok.wav" --start-signal --end-sign 2> "$DIR/err" \
  || fail "a good render failed: $(cat "$DIR/err")"
[ -s "$DIR/err" ] && fail "a good render printed: $(cat "$DIR/err")"
[ "$(head -c 4 "$DIR/ok.wav")" = "RIFF" ] || fail "the output is not a RIFF file"
[ "$(od -An -tx1 -j20 -N16 "$DIR/ok.wav" | tr -d ' \n')" = "0100010080bb00000077010002001000" ] \
  || fail "the output is not 16-bit PCM mono at 48 kHz"

printf 'cq de dl\nk\n' > "$DIR/text.txt"
"$CLI" render --text-file "$DIR/text.txt" --fm --timbre 3 --attack 2 --release 2 --volume 12 \
  --wpm 20 --tone 800 --out "$DIR/fm.wav" || fail "an FM render from a file failed"
[ -s "$DIR/fm.wav" ] || fail "no FM output"
# Woody's emulator is the default; Nuked's plays the same keying, sample for
# sample as long, with its own rounding.
for core in woody nuked; do
  "$CLI" render --text-file "$DIR/text.txt" --fm --timbre 3 --attack 2 --release 2 --volume 12 \
    --wpm 20 --tone 800 --fm-core "$core" --out "$DIR/fm-$core.wav" || fail "an FM render on $core failed"
done
cmp -s "$DIR/fm.wav" "$DIR/fm-woody.wav" || fail "--fm-core woody is not the default"
[ "$(stat -c %s "$DIR/fm-nuked.wav")" = "$(stat -c %s "$DIR/fm.wav")" ] || fail "--fm-core nuked changed the length"
cmp -s "$DIR/fm.wav" "$DIR/fm-nuked.wav" && fail "--fm-core nuked rendered with the default emulator"

# Band conditions all off leave the sound byte for byte as it is without them,
# on both paths; the same band and seed give the same bytes, another seed others.
for path in "" --fm; do
  "$CLI" render --text "cq de dl" $path --out "$DIR/plain.wav" || fail "a render failed"
  "$CLI" render --text "cq de dl" $path --band clean --seed 9 --out "$DIR/clean.wav" || fail "--band clean failed"
  "$CLI" render --text "cq de dl" $path --band busy --noise off --qsb off --qrm off --qrn off --out "$DIR/off.wav" \
    || fail "a band switched off failed"
  cmp -s "$DIR/plain.wav" "$DIR/clean.wav" || fail "--band clean changed the sound ($path)"
  cmp -s "$DIR/plain.wav" "$DIR/off.wav" || fail "a band with every condition off changed the sound ($path)"
done
for seed in 1 1 2; do
  "$CLI" render --text "cq de dl" --band contest --seed "$seed" --out "$DIR/band-$seed.wav" || fail "--band contest failed"
done
"$CLI" render --text "cq de dl" --band contest --out "$DIR/band-default.wav" || fail "--band contest failed"
cmp -s "$DIR/band-1.wav" "$DIR/band-default.wav" || fail "the band's seed is not 1 by default"
cmp -s "$DIR/band-1.wav" "$DIR/plain.wav" && fail "--band contest left the sound clean"
cmp -s "$DIR/band-1.wav" "$DIR/band-2.wav" && fail "another seed gave the same band"

bad() {
  local name="$1"; shift
  local out="$DIR/bad.wav"
  rm -f "$out" "$out.part"
  "$CLI" render "$@" > /dev/null 2> "$DIR/err"
  local rc=$?
  [ $rc -eq 2 ] || fail "$name: exit status $rc, not 2"
  [ "$(wc -l < "$DIR/err")" -eq 1 ] || fail "$name: not one line on stderr: $(cat "$DIR/err")"
  [ -e "$out" ] && fail "$name: left an output file"
  [ -e "$out.part" ] && fail "$name: left a partial file"
  return 0
}
bad "unknown option" --text x --out "$DIR/bad.wav" --loud
bad "speed too low" --text x --bpm 9 --out "$DIR/bad.wav"
bad "speed too high" --text x --bpm 601 --out "$DIR/bad.wav"
bad "speed twice" --text x --bpm 100 --wpm 20 --out "$DIR/bad.wav"
bad "tone too high" --text x --tone 6601 --out "$DIR/bad.wav"
bad "timbre 5" --text x --fm --timbre 5 --out "$DIR/bad.wav"
bad "unknown FM core" --text x --fm --fm-core mame --out "$DIR/bad.wav"
bad "not a number" --text x --volume loud --out "$DIR/bad.wav"
bad "farnsworth maybe" --text x --farnsworth maybe --out "$DIR/bad.wav"
bad "no text" --out "$DIR/bad.wav"
bad "two texts" --text x --text-file "$DIR/text.txt" --out "$DIR/bad.wav"
bad "missing value" --text x --out
bad "unreadable file" --text-file "$DIR/none.txt" --out "$DIR/bad.wav"
"$CLI" render --text x --out "$DIR/no/such/dir.wav" > /dev/null 2> "$DIR/err"
[ $? -eq 2 ] || fail "unwritable output: not exit status 2"
[ "$(wc -l < "$DIR/err")" -eq 1 ] || fail "unwritable output: not one line"
[ -e "$DIR/no" ] && fail "unwritable output: left something behind"
# The sound formats by the name's extension: each file is the format its
# name says. A name of no known format is refused in one line before any file
# exists, in a text's render and in a practice run's (nor is its log written).
for ext in mp3 ogg opus flac; do
  "$CLI" render --text "cq de dl" --out "$DIR/ok.$ext" || fail "a render to .$ext failed"
done
[ "$(head -c 3 "$DIR/ok.mp3")" = ID3 ] || fail "ok.mp3 does not start with its (ID3v2) title tag"
[ "$(head -c 4 "$DIR/ok.ogg")" = "OggS" ] || fail "ok.ogg is not an Ogg stream"
head -c 100 "$DIR/ok.opus" | grep -q OpusHead || fail "ok.opus is not an Opus stream"
[ "$(head -c 4 "$DIR/ok.flac")" = "fLaC" ] || fail "ok.flac is not a FLAC file"
# Another program opens each of them: ffprobe finds the codec, mono at 48 kHz
# (the MP3 at 12 kHz, which carries the tone of 666 Hz; 16 kHz for the highest
# tone), the title, and as long a sound as the WAV of the same text within
# one of the render's blocks (16384 frames), whatever the encoder adds before
# and after.
command -v ffprobe > /dev/null || fail "ffprobe is not installed (scripts/setup.sh installs ffmpeg)"
"$CLI" render --text "cq de dl" --out "$DIR/same.wav" || fail "a render to .wav failed"
frames=$(( ($(stat -c %s "$DIR/same.wav") - 44) / 2 ))
"$CLI" render --text "cq de dl" --tone 6600 --out "$DIR/high.mp3" || fail "a render of the highest tone to .mp3 failed"
for pair in mp3:mp3:12000 ogg:vorbis:48000 opus:opus:48000 flac:flac:48000 high.mp3:mp3:16000; do
  IFS=: read -r ext codec rate <<< "$pair"
  file=$DIR/ok.$ext
  [ "$ext" = high.mp3 ] && file=$DIR/high.mp3
  probe=$(ffprobe -v error -select_streams a:0 -show_entries stream=codec_name,sample_rate,channels,duration \
            -show_entries format_tags=title:stream_tags=title -of default=nw=1 "$file" 2>&1) \
    || fail "ffprobe cannot open ok.$ext: $probe"
  for want in "codec_name=$codec" "sample_rate=$rate" "channels=1" "title=Quillbox: text, 200 BpM"; do
    grep -qxF -- "$want" <<< "$(sed -E 's/^TAG:(title|TITLE)=/title=/' <<< "$probe")" || fail "ok.$ext: ffprobe finds no $want in: $probe"
  done
  seconds=$(sed -n 's/^duration=//p' <<< "$probe")
  awk -v s="$seconds" -v f="$frames" 'BEGIN { d = s * 48000 - f; exit !(d <= 16384 && d >= -16384) }' \
    || fail "ok.$ext lasts $seconds s, the WAV $frames frames"
done
for name in bad.xyz bad.mp3.part bad.wave; do
  for run in "--text x" "--mode groups --seconds 5 --seed 1 --log $DIR/bad.log"; do
    rm -f "$DIR"/bad* "$DIR"/.bad*
    "$CLI" render $run --out "$DIR/$name" > /dev/null 2> "$DIR/err"
    [ $? -eq 2 ] || fail "$name ($run): exit status is not 2"
    [ "$(wc -l < "$DIR/err")" -eq 1 ] || fail "$name ($run): not one line: $(cat "$DIR/err")"
    grep -q "\.${name##*.}\"" "$DIR/err" || fail "$name: the line does not name the extension: $(cat "$DIR/err")"
    ls -A "$DIR" | grep -q bad && fail "$name ($run): left $(ls -A "$DIR" | grep bad)"
  done
done

# A pipe that nobody reads: the render waits a few seconds for a reader,
# hears Ctrl+C meanwhile, and then gives up in one line; the pipe stays.
mkfifo "$DIR/fifo"
start=$(date +%s)
timeout 30 "$CLI" render --text x --out "$DIR/fifo" > /dev/null 2> "$DIR/err"
rc=$?
[ $rc -eq 2 ] || fail "a pipe without a reader: exit status $rc, not 2"
[ $(( $(date +%s) - start )) -le 10 ] || fail "a pipe without a reader held the render too long"
[ "$(wc -l < "$DIR/err")" -eq 1 ] && grep -q "no program reads from it" "$DIR/err" \
  || fail "a pipe without a reader: $(cat "$DIR/err")"
[ -p "$DIR/fifo" ] || fail "a pipe without a reader was replaced"
# Ctrl+C arrives while the render waits for the reader (the render raises it
# itself at that step, so it cannot come before the wait began).
QUILLBOX_RENDER_STOP_AT=WaitingForReader QUILLBOX_RENDER_STOP_SIGNAL=INT \
  timeout 30 "$CLI" render --mode groups --seconds 5 --out "$DIR/fifo" > /dev/null 2>&1
rc=$?
[ $rc -eq 130 ] || fail "Ctrl+C while waiting for a reader: exit status $rc, not 130"
[ -p "$DIR/fifo" ] || fail "Ctrl+C while waiting for a reader replaced the pipe"
echo "quillbox-cli render: all checks passed"
