#!/usr/bin/env bash
# Screenshots of the page "Geben" while keying and after measuring, in German
# and English, into docs/screenshots/{de,en}/. The program keys a text
# through its own key-input hub (QUILLBOX_SEND_MODE_PROBE=show:LANG) on a
# virtual X display.
#   bash scripts/send-mode-screenshots.sh [path to quillbox]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--inner" ]; then
  BIN=$2 lang=$3 out=docs/screenshots/$3
  log=$(mktemp)
  XDG_CONFIG_HOME=$(mktemp -d) QUILLBOX_INSTANCE=shots-$lang QUILLBOX_SEND_MODE_PROBE=show:$lang "$BIN" > "$log" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 400); do grep -q '^keying' "$log" && break; sleep 0.1; done
  import -window root -crop 640x461+0+0 +repage "$out/send-mode-keying.png"
  for _ in $(seq 1 400); do grep -q '^measured' "$log" && break; sleep 0.1; done
  sleep 0.5
  import -window root -crop 640x461+0+0 +repage "$out/send-mode-measured.png"
  wait $pid
  cat "$log"
  exit 0
fi
BIN=$(realpath "${1:-build/src/app/quillbox}")
# The German pictures with the German decimal comma.
LC_ALL=de_DE LANG=de_DE xvfb-run -a -s '-screen 0 1280x1024x24' bash "$0" --inner "$BIN" de 2>&1 | grep -v setlocale || true
LC_ALL=C xvfb-run -a -s '-screen 0 1280x1024x24' bash "$0" --inner "$BIN" en
