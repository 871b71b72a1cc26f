#!/usr/bin/env bash
# Screenshots of the sound engine's dialog in German and English, into
# docs/screenshots/{de,en}/sound-engine.png, and of the preferences page with
# its "Klang..." / "Sound..." button, page-5-einstellungen.png. Runs the real
# program on a virtual X display and opens the dialog with a click on the
# button, as a learner would:
#   bash scripts/sound-engine-screenshots.sh [path to quillbox]
# Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--inner" ]; then
  BIN=$2 lang=$3 out=docs/screenshots/$3
  config=$(mktemp -d)
  mkdir -p "$config/quillbox"
  offset=$([ "$lang" = en ] && echo 10000 || echo 0)
  # Soft edges of 5 ms chosen, so that the dialog shows its ramp field.
  printf '[Allgemein]\r\nWindowMax=0\r\n[Einstellungen]\r\nSprache=%s\r\n[Klang]\r\nWeicheFlanken=5\r\n' \
    "$offset" > "$config/quillbox/Quillbox.INI"
  pages=$(mktemp -d)
  XDG_CONFIG_HOME=$config QUILLBOX_INSTANCE=sound-shots-$lang QUILLBOX_SCREENSHOTS=$pages "$BIN" > /dev/null 2>&1
  cp "$pages/page-5-einstellungen.png" "$out/page-5-einstellungen.png"
  XDG_CONFIG_HOME=$config QUILLBOX_INSTANCE=sound-shots-$lang "$BIN" > /dev/null 2>&1 &
  pid=$!
  sleep 5   # the splash
  win=$(xdotool search --sync --onlyvisible --name '^Quillbox' | head -1)
  # The last tab, then the button beside the sound group's heading.
  xdotool mousemove --window "$win" 361 408 click 1
  sleep 0.5
  xdotool mousemove --window "$win" 457 37 click 1
  title=$([ "$lang" = en ] && echo 'Sound engine' || echo 'Klangerzeugung')
  dialog=$(xdotool search --sync --onlyvisible --name "^$title\$" | head -1)
  sleep 0.5
  import -window "$dialog" "$out/sound-engine.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -rf "$config" "$pages"
  exit 0
fi
BIN=$(realpath "${1:-build/src/app/quillbox}")
LC_ALL=de_DE LANG=de_DE xvfb-run -a -s '-screen 0 1280x1024x24' bash "$0" --inner "$BIN" de 2>&1 | grep -v setlocale || true
LC_ALL=C xvfb-run -a -s '-screen 0 1280x1024x24' bash "$0" --inner "$BIN" en
echo "written: docs/screenshots/{de,en}/sound-engine.png, page-5-einstellungen.png"
