#!/usr/bin/env bash
# Checks that quillbox-cli render, stopped by Ctrl+C, kill or a closed
# terminal (SIGINT, SIGTERM, SIGHUP) at each step of writing its file, leaves
# no temporary file behind, never half a target, and never touches a file of
# the user's named like the old temporary name.
set -u
CLI="$1"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

TEXT="cq cq de dl1abc dl1abc pse k"
"$CLI" render --text "$TEXT" --bpm 300 --out "$DIR/reference.wav" || fail "the reference render failed"

for sig in INT TERM HUP; do
  for step in TemporaryCreated FirstBlockWritten AllWritten Synced Renamed; do
    for existing in none old; do
      rm -f "$DIR"/out.wav "$DIR"/.out.wav.render-*
      printf 'mine' > "$DIR/out.wav.part"
      [ "$existing" = old ] && printf 'old contents' > "$DIR/out.wav"
      # In a subshell, so that the shell's note of the killed job goes nowhere.
      ( QUILLBOX_RENDER_STOP_AT=$step QUILLBOX_RENDER_STOP_SIGNAL=$sig \
          "$CLI" render --text "$TEXT" --bpm 300 --out "$DIR/out.wav"; exit $? ) > /dev/null 2>&1
      rc=$?
      what="SIG$sig at $step ($existing target)"
      [ $rc -ne 0 ] || fail "$what: the render was not stopped"
      ls -a "$DIR" | grep -q '^\.out\.wav\.render-' && fail "$what: left its temporary file"
      [ "$(cat "$DIR/out.wav.part")" = mine ] || fail "$what: touched the user's out.wav.part"
      if [ "$step" = Renamed ]; then
        cmp -s "$DIR/out.wav" "$DIR/reference.wav" || fail "$what: the finished file is not complete"
      elif [ "$existing" = old ]; then
        [ "$(cat "$DIR/out.wav")" = "old contents" ] || fail "$what: the old target was changed"
      else
        [ -e "$DIR/out.wav" ] && fail "$what: left a target behind"
      fi
    done
  done
done

# The compressed formats are written the same way: stopped at any step, no
# temporary and no half file; the finished one is whole.
for ext in mp3 flac opus; do
  "$CLI" render --text "$TEXT" --bpm 300 --out "$DIR/reference.$ext" || fail "the .$ext reference render failed"
  for sig in INT TERM; do
    for step in TemporaryCreated FirstBlockWritten AllWritten Synced Renamed; do
      rm -f "$DIR"/out.$ext "$DIR"/.out.$ext.render-*
      ( QUILLBOX_RENDER_STOP_AT=$step QUILLBOX_RENDER_STOP_SIGNAL=$sig \
          "$CLI" render --text "$TEXT" --bpm 300 --out "$DIR/out.$ext"; exit $? ) > /dev/null 2>&1
      rc=$?
      what=".$ext, SIG$sig at $step"
      [ $rc -ne 0 ] || fail "$what: the render was not stopped"
      ls -a "$DIR" | grep -q "^\.out\.$ext\.render-" && fail "$what: left its temporary file"
      if [ "$step" = Renamed ]; then
        [ "$(stat -c %s "$DIR/out.$ext")" -eq "$(stat -c %s "$DIR/reference.$ext")" ] \
          || fail "$what: the finished file is not complete"
      else
        [ -e "$DIR/out.$ext" ] && fail "$what: left a target behind"
      fi
    done
  done
  rm -f "$DIR/out.$ext" "$DIR/reference.$ext"
done

# A whole practice run (render --mode) writes its file the same way.
RUN=(render --mode groups --seconds 5 --seed 7 --wpm 30)
"$CLI" "${RUN[@]}" --out "$DIR/run-reference.wav" || fail "the reference run failed"
for sig in INT TERM HUP; do
  for step in TemporaryCreated FirstBlockWritten AllWritten Synced Renamed; do
    rm -f "$DIR"/run.wav "$DIR"/.run.wav.render-*
    ( QUILLBOX_RENDER_STOP_AT=$step QUILLBOX_RENDER_STOP_SIGNAL=$sig \
        "$CLI" "${RUN[@]}" --out "$DIR/run.wav"; exit $? ) > /dev/null 2>&1
    rc=$?
    what="render --mode, SIG$sig at $step"
    [ $rc -ne 0 ] || fail "$what: the run was not stopped"
    ls -a "$DIR" | grep -q '^\.run\.wav\.render-' && fail "$what: left its temporary file"
    if [ "$step" = Renamed ]; then
      cmp -s "$DIR/run.wav" "$DIR/run-reference.wav" || fail "$what: the finished file is not complete"
    else
      [ -e "$DIR/run.wav" ] && fail "$what: left a target behind"
    fi
  done
done
rm -f "$DIR"/run.wav "$DIR"/run-reference.wav

# A whole practice run with its check log, stopped at each step of the WAV
# file: both files appear complete or neither does (an old pair stays as it
# was), and no temporary file of either is left. Once the sound is all
# written the signal waits until both files are in place.
PRACTICE="render --mode groups --seconds 5 --seed 11 --bpm 300"
mkdir "$DIR/run"
"$CLI" $PRACTICE --out "$DIR/run/ref.wav" --log "$DIR/run/ref.log" || fail "the reference practice render failed"
for sig in INT TERM; do
  for step in TemporaryCreated FirstBlockWritten AllWritten Synced LogSynced OldLogRemoved Renamed LogRenamed; do
    for existing in none old; do
      rm -f "$DIR"/run/out.* "$DIR"/run/.out.*
      if [ "$existing" = old ]; then
        printf 'old sound' > "$DIR/run/out.wav"; printf 'old log' > "$DIR/run/out.log"
      fi
      ( QUILLBOX_RENDER_STOP_AT=$step QUILLBOX_RENDER_STOP_SIGNAL=$sig \
          "$CLI" $PRACTICE --out "$DIR/run/out.wav" --log "$DIR/run/out.log"; exit $? ) > /dev/null 2>&1
      rc=$?
      what="practice run, SIG$sig at $step ($existing targets)"
      [ $rc -ne 0 ] || fail "$what: the render was not stopped"
      left=$(ls -A "$DIR/run" | grep -v -x -e ref.wav -e ref.log -e out.wav -e out.log)
      [ -z "$left" ] || fail "$what: left $left"
      if [ "$step" != TemporaryCreated ] && [ "$step" != FirstBlockWritten ]; then
        cmp -s "$DIR/run/out.wav" "$DIR/run/ref.wav" || fail "$what: the sound is not complete"
        cmp -s "$DIR/run/out.log" "$DIR/run/ref.log" || fail "$what: the log is not complete"
      elif [ "$existing" = old ]; then
        [ "$(cat "$DIR/run/out.wav")" = "old sound" ] || fail "$what: the old sound was changed"
        [ "$(cat "$DIR/run/out.log")" = "old log" ] || fail "$what: the old log was changed"
      else
        [ -e "$DIR/run/out.wav" ] && fail "$what: left a sound behind"
        [ -e "$DIR/run/out.log" ] && fail "$what: left a log behind"
      fi
    done
  done
done

# SIGKILL cannot be held back: wherever it strikes, a sound and a log found
# side by side are from the same run (both new or both old), and neither is
# ever a part.
what_is() {   # what_is <file> <reference> <old contents>: none, old, new or torn
  if [ ! -e "$1" ]; then echo none
  elif cmp -s "$1" "$2"; then echo new
  elif [ "$(cat "$1")" = "$3" ]; then echo old
  else echo torn; fi
}
for step in TemporaryCreated FirstBlockWritten AllWritten Synced LogSynced OldLogRemoved Renamed LogRenamed; do
  for existing in none old; do
    rm -f "$DIR"/run/out.* "$DIR"/run/.out.*
    if [ "$existing" = old ]; then
      printf 'old sound' > "$DIR/run/out.wav"; printf 'old log' > "$DIR/run/out.log"
    fi
    ( QUILLBOX_RENDER_STOP_AT=$step QUILLBOX_RENDER_STOP_SIGNAL=KILL \
        "$CLI" $PRACTICE --out "$DIR/run/out.wav" --log "$DIR/run/out.log"; exit $? ) > /dev/null 2>&1
    rc=$?
    what="practice run, SIGKILL at $step ($existing targets)"
    [ $rc -eq 137 ] || fail "$what: the render was not killed (status $rc)"
    pair="$(what_is "$DIR/run/out.wav" "$DIR/run/ref.wav" "old sound") $(what_is "$DIR/run/out.log" "$DIR/run/ref.log" "old log")"
    case "$pair" in
      "new new"|"new none"|"none none") ;;
      "old old"|"old none") [ "$existing" = old ] || fail "$what: $pair" ;;
      *) fail "$what: sound and log are $pair" ;;
    esac
    [ "$step" = LogRenamed ] && [ "$pair" != "new new" ] && fail "$what: the finished pair is $pair"
    # What the kill left (temporaries of the sound or the log) goes with the
    # next render into the folder once it is more than a minute old.
    for t in "$DIR"/run/.out.*; do [ -e "$t" ] && touch -d '2 minutes ago' "$t"; done
    "$CLI" render --text e --bpm 300 --out "$DIR/run/next.wav" || fail "$what: the next render failed"
    left=$(ls -A "$DIR/run" | grep '^\.')
    [ -z "$left" ] || fail "$what: the next render left $left"
    rm -f "$DIR/run/next.wav"
  done
done
rm -rf "$DIR/run"

# Unstopped, the render leaves exactly the target and the user's file.
rm -f "$DIR"/out.wav
"$CLI" render --text "$TEXT" --bpm 300 --out "$DIR/out.wav" || fail "a plain render failed"
[ "$(ls -A "$DIR" | sort | tr '\n' ' ')" = "out.wav out.wav.part reference.wav " ] \
  || fail "a plain render left: $(ls -A "$DIR")"
cmp -s "$DIR/out.wav" "$DIR/reference.wav" || fail "two renders of one text differ"

# A target that is no regular file (a pipe to an encoder) is written straight
# into, header first, and never replaced by a file.
mkfifo "$DIR/pipe"
cat "$DIR/pipe" > "$DIR/piped.wav" &
reader=$!
"$CLI" render --text "$TEXT" --bpm 300 --out "$DIR/pipe" || fail "a render into a pipe failed"
wait $reader
[ -p "$DIR/pipe" ] || fail "the pipe was replaced by a file"
cmp -s "$DIR/piped.wav" "$DIR/reference.wav" || fail "the piped sound differs from the file"
rm -f "$DIR/pipe" "$DIR/piped.wav"

# A sound longer than a WAV file holds (4 GB) is refused in one line before
# any file exists: 30 000 word spaces at 10 BpM last over 27 hours.
head -c 30000 /dev/zero | tr '\0' ' ' > "$DIR/spaces.txt"
printf 'e' >> "$DIR/spaces.txt"
rm -f "$DIR/long.wav"
"$CLI" render --text-file "$DIR/spaces.txt" --bpm 10 --out "$DIR/long.wav" > /dev/null 2> "$DIR/err"
[ $? -eq 2 ] || fail "an over-long render: exit status is not 2"
[ "$(wc -l < "$DIR/err")" -eq 1 ] || fail "an over-long render: not one line: $(cat "$DIR/err")"
grep -q "4 GB" "$DIR/err" || fail "an over-long render does not name the limit: $(cat "$DIR/err")"
ls -A "$DIR" | grep -q long && fail "an over-long render left a file"
echo "quillbox-cli render: stopped renders leave nothing behind"
