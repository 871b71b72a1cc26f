#!/usr/bin/env bash
# Keys the template of send mode with the Ctrl key from outside the program,
# as a user at a straight key would: xdotool presses and releases Ctrl with
# standard timing at WPM words per minute on a virtual X display. The program
# (QUILLBOX_SEND_MODE_PROBE=key:LANG) prints the template, and once the
# keying has stopped, the strip and what the check log got; this script
# compares both with the template and takes a screenshot of the screen with
# the fist view.
#   bash scripts/send-mode-keyed-check.sh WPM de|en SHOT.png [path to quillbox]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--inner" ]; then
  wpm=$2 lang=$3 shot=$4 BIN=$5
  log=$(mktemp)
  XDG_CONFIG_HOME=$(mktemp -d) QUILLBOX_INSTANCE=keyed-$lang-$$ QUILLBOX_SEND_MODE_PROBE=key:$lang "$BIN" > "$log" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 400); do grep -q '^template' "$log" && break; sleep 0.1; done
  template=$(sed -n 's/^template //p' "$log")
  xdotool mousemove 300 300
  # One xdotool process for the whole text, so that its start-up does not
  # fall between two elements.
  python3 - "$wpm" "$template" > "$log.keys" <<'PY'
import sys
codes = {'a': '.-', 'b': '-...', 'c': '-.-.', 'd': '-..', 'e': '.', 'f': '..-.', 'g': '--.', 'h': '....',
         'i': '..', 'j': '.---', 'k': '-.-', 'l': '.-..', 'm': '--', 'n': '-.', 'o': '---', 'p': '.--.',
         'q': '--.-', 'r': '.-.', 's': '...', 't': '-', 'u': '..-', 'v': '...-', 'w': '.--', 'x': '-..-',
         'y': '-.--', 'z': '--..', '0': '-----', '1': '.----', '2': '..---', '3': '...--', '4': '....-',
         '5': '.....', '6': '-....', '7': '--...', '8': '---..', '9': '----.', '/': '-..-.', '.': '.-.-.-',
         ',': '--..--', '?': '..--..', '=': '-...-'}
unit = 1.2 / float(sys.argv[1])
words = sys.argv[2].lower().split()
out = []
for w, word in enumerate(words):
    for c, ch in enumerate(word):
        for e, s in enumerate(codes.get(ch, '')):
            out += ['keydown', 'Control_L', 'sleep', '%.4f' % ((3 if s == '-' else 1) * unit), 'keyup', 'Control_L']
            last = e == len(codes.get(ch, '')) - 1
            gap = 1 if not last else (3 if c < len(word) - 1 else 7)
            out += ['sleep', '%.4f' % (gap * unit)]
print(' '.join(out))
PY
  xdotool $(cat "$log.keys")
  for _ in $(seq 1 300); do grep -q '^ended' "$log" && break; sleep 0.1; done
  sleep 1
  import -window root -crop 1280x1024+0+0 +repage "$shot"
  wait $pid || true
  strip=$(sed -n 's/^strip //p' "$log")
  decoded=$(sed -n 's/^decoded //p' "$log" | tr -d '\r' | sed 's/ *$//')
  want=$(echo "$template" | tr 'a-z' 'A-Z' | sed 's/ *$//')
  echo "template: $want"
  echo "decoded:  $decoded"
  echo "strip:    $strip"
  [ "$decoded" = "$want" ] && echo "check log equals the template" || echo "CHECK LOG DIFFERS"
  case "$want" in *"$(echo "$strip" | sed 's/ *$//')") echo "strip equals the end of the template";; *) echo "STRIP DIFFERS";; esac
  exit 0
fi
BIN=$(realpath "${4:-build/src/app/quillbox}")
xvfb-run -a -s '-screen 0 1280x1024x24' bash "$0" --inner "$1" "$2" "$(realpath -m "$3")" "$BIN"
