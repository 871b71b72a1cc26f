#!/usr/bin/env bash
# Screenshots of the band conditions dialog in German and English, into
# docs/screenshots/{de,en}/band-conditions.png, and of the main page with
# its band button, page-0-hauptseite.png. Runs the real program on a
# virtual X display and opens the dialog with a click on the main page's
# band button, as a learner would:
#   bash scripts/band-screenshots.sh [path to quillbox]
# Needs xvfb-run, xdotool and ImageMagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--inner" ]; then
  BIN=$2 lang=$3 out=docs/screenshots/$3
  config=$(mktemp -d)
  mkdir -p "$config/quillbox"
  offset=$([ "$lang" = en ] && echo 10000 || echo 0)
  # A busy band with its fading a little deeper than the ready-made one,
  # so that the dialog shows "own".
  printf '[Allgemein]\r\nWindowMax=0\r\n[Einstellungen]\r\nSprache=%s\r\nSaveOnExit=0\r\n[Bandbedingungen]\r\nRauschen=1\r\nRauschabstand=8\r\nFading=1\r\nFadingTiefe=14\r\nFadingPeriode=8\r\nQRM=1\r\nQRMStationen=2\r\nQRMPegel=-6\r\nQRN=1\r\nQRNRate=10\r\nQRNPegel=-6\r\n' \
    "$offset" > "$config/quillbox/Quillbox.INI"
  # The main page as it starts, with the clean tone.
  plain=$(mktemp -d)
  mkdir -p "$plain/quillbox"
  printf '[Einstellungen]\r\nSprache=%s\r\n' "$offset" > "$plain/quillbox/Quillbox.INI"
  pages=$(mktemp -d)
  XDG_CONFIG_HOME=$plain QUILLBOX_INSTANCE=band-shots-$lang QUILLBOX_SCREENSHOTS=$pages "$BIN" > /dev/null 2>&1
  cp "$pages/page-0-hauptseite.png" "$out/page-0-hauptseite.png"
  XDG_CONFIG_HOME=$config QUILLBOX_INSTANCE=band-shots-$lang "$BIN" > /dev/null 2>&1 &
  pid=$!
  sleep 5   # the splash
  win=$(xdotool search --sync --onlyvisible --name '^Quillbox' | head -1)
  # The band button: the rhythm box's row under the word space.
  xdotool mousemove --window "$win" 449 330 click 1
  title=$([ "$lang" = en ] && echo 'Band conditions' || echo 'Bandbedingungen')
  dialog=$(xdotool search --sync --onlyvisible --name "^$title\$" | head -1)
  sleep 0.5
  import -window "$dialog" "$out/band-conditions.png"
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  rm -rf "$config" "$plain" "$pages"
  exit 0
fi
BIN=$(realpath "${1:-build/src/app/quillbox}")
LC_ALL=de_DE LANG=de_DE xvfb-run -a -s '-screen 0 1280x1024x24' bash "$0" --inner "$BIN" de 2>&1 | grep -v setlocale || true
LC_ALL=C xvfb-run -a -s '-screen 0 1280x1024x24' bash "$0" --inner "$BIN" en
echo "written: docs/screenshots/{de,en}/band-conditions.png, page-0-hauptseite.png"
