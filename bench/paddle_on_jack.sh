#!/usr/bin/env bash
# The keyboard as a paddle in the real program, on a paced sound device: a
# JACK server on its dummy driver (48 kHz, period 256), the window on a
# virtual X display, the levers pressed through XTest (left and right Ctrl, as
# a USB paddle adapter sends them). The sidetone is recorded from the
# program's JACK port; the script prints every mark and gap heard, in ms, and
# what send mode decoded.
#   bash bench/paddle_on_jack.sh [build-dir]
# Needs jackd and jack_rec (jackd2), Xvfb, xdotool, xte (xautomation), python3.
set -u
BUILD="${1:-build}"
PROG="$(realpath "$BUILD/src/app/quillbox")"
for tool in jackd jack_rec Xvfb xdotool xte python3; do
  command -v $tool > /dev/null || { echo "$tool is not installed: nothing measured"; exit 0; }
done
DIR=$(mktemp -d)
SERVER="qbpaddle$$"
DISPLAYNO=":$((50 + $$ % 40))"
cleanup() { kill $APP $REC $XVFB $JACKPID 2> /dev/null; wait 2> /dev/null; rm -rf "$DIR"; }
trap cleanup EXIT
JACK_NO_AUDIO_RESERVATION=1 jackd -R -n "$SERVER" -d dummy -r 48000 -p 256 > "$DIR/jackd.log" 2>&1 &
JACKPID=$!
Xvfb "$DISPLAYNO" -screen 0 1280x1024x24 > /dev/null 2>&1 &
XVFB=$!
sleep 1.5
export JACK_DEFAULT_SERVER="$SERVER" DISPLAY="$DISPLAYNO"
mkdir -p "$DIR/cfg/quillbox"
# 20 WpM, the keyboard as a paddle in iambic B, the speaker sound.
printf '[Allgemein]\r\nBpM=100\r\n[Einstellungen]\r\nSprache=10000\r\nBlaster=0\r\n[Taste]\r\nTastaturPaddle=1\r\nKeyer=iambic-b\r\n' \
  > "$DIR/cfg/quillbox/Quillbox.INI"
XDG_CONFIG_HOME="$DIR/cfg" QUILLBOX_INSTANCE="qbpaddle-$$" "$PROG" > "$DIR/app.log" 2>&1 &
APP=$!
sleep 5
PORT=$(JACK_DEFAULT_SERVER="$SERVER" jack_lsp 2> /dev/null | grep -i quillbox | head -1)
[ -n "$PORT" ] || { echo "the program has no JACK port: $(cat "$DIR/app.log")"; exit 1; }
jack_rec -f "$DIR/out.wav" -d 12 "$PORT" > /dev/null 2>&1 &
REC=$!
sleep 0.5
xdotool mousemove 296 427 click 1; sleep 0.5      # the page "Send"
xdotool mousemove 91 399 click 1; sleep 0.8       # "Start send mode"
# CQ CQ: C is the dah lever held with the dit lever squeezed; Q two dahs, a
# dit tapped during the second, the last dah.
cq="'keydown Control_R' 'usleep 30000' 'keydown Control_L' 'usleep 420000' 'keyup Control_R' 'usleep 180000'
    'keyup Control_L' 'usleep 500000' 'keydown Control_R' 'usleep 300000' 'keydown Control_L' 'usleep 30000'
    'keyup Control_L' 'usleep 370000' 'keyup Control_R' 'usleep 1200000'"
eval xte $cq $cq
# The dit lever held for a second, then the dah lever.
xte 'keydown Control_L' 'usleep 1000000' 'keyup Control_L' 'usleep 800000' 'keydown Control_R' 'usleep 1000000' \
    'keyup Control_R' 'usleep 1500000'
import -window root -crop 640x440+0+0 +repage "$DIR/send.png" 2> /dev/null
wait $REC
xdotool mousemove 417 399 click 1; sleep 0.5      # "Stop send mode"
cp "$DIR/send.png" "${PADDLE_SHOT:-/dev/null}" 2> /dev/null
# The marks heard: the tone's envelope over 1-ms blocks, on above a tenth of its peak.
python3 - "$DIR/out.wav" <<'PY'
import array, sys, wave
w = wave.open(sys.argv[1])
width, channels, rate = w.getsampwidth(), w.getnchannels(), w.getframerate()
raw = w.readframes(w.getnframes())
if width == 4:   # jack_rec writes 32-bit samples
    samples = array.array('i', raw)[::channels]
else:
    samples = array.array('h', raw)[::channels]
n = len(samples)
block = rate // 1000
env = [max(abs(s) for s in samples[i:i + block]) for i in range(0, n - block, block)]
peak = max(env) if env else 0
if peak == 0:
    print("nothing heard"); sys.exit(0)
on = [e > peak / 10 for e in env]
runs, start = [], 0
for i in range(1, len(on)):
    if on[i] != on[i - 1]:
        runs.append((on[i - 1], i - start)); start = i
runs = [r for r in runs if r[0] or runs.index(r) > 0]
marks = [d for o, d in runs if o]
gaps = [d for o, d in runs[1:] if not o]
print("marks heard (ms):", " ".join(str(d) for d in marks))
print("gaps heard (ms): ", " ".join(str(d) for d in gaps))
short = [d for d in marks if d < 120]; long_ = [d for d in marks if d >= 120]
if short: print("dots:  %d, %d..%d ms (keyed 60)" % (len(short), min(short), max(short)))
if long_: print("dashes: %d, %d..%d ms (keyed 180)" % (len(long_), min(long_), max(long_)))
eg = [d for d in gaps if d < 120]
if eg: print("element gaps: %d, %d..%d ms (keyed 60)" % (len(eg), min(eg), max(eg)))
PY
