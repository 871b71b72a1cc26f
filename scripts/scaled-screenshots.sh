#!/usr/bin/env bash
# The main page and the send page while keying on a screen scaled by 2
# (QT_SCALE_FACTOR=2, as on a 4K screen), in English and German, into
# docs/screenshots/{en,de}/scale2-*.png. Runs the real program on a virtual
# X display; the send page is keyed through the program's own key input
# (QUILLBOX_SEND_MODE_PROBE=show:LANG).
#   bash scripts/scaled-screenshots.sh [path to quillbox] [scale]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--inner" ]; then
  BIN=$2 lang=$3 scale=$4 out=docs/screenshots/$3
  size=$(python3 -c "print(f'{round(640*$scale)}x{round(461*$scale)}')")
  config=$(mktemp -d)
  mkdir -p "$config/quillbox"
  offset=$([ "$lang" = en ] && echo 10000 || echo 0)
  printf '[Einstellungen]\r\nSprache=%s\r\n' "$offset" > "$config/quillbox/Quillbox.INI"
  # The main page, as the window draws itself.
  pages=$(mktemp -d)
  XDG_CONFIG_HOME=$config QUILLBOX_INSTANCE=scaled-$lang QT_SCALE_FACTOR=$scale \
    QUILLBOX_SCREENSHOTS=$pages "$BIN" > /dev/null 2>&1
  cp "$pages/page-0-hauptseite.png" "$out/scale2-main-page.png"
  # The send page while keying, from the screen.
  log=$(mktemp)
  XDG_CONFIG_HOME=$config QUILLBOX_INSTANCE=scaled-$lang QT_SCALE_FACTOR=$scale \
    QUILLBOX_SEND_MODE_PROBE=show:$lang "$BIN" > "$log" 2>/dev/null &
  pid=$!
  for _ in $(seq 1 400); do grep -q '^keying' "$log" && break; sleep 0.1; done
  import -window root -crop "$size+0+0" +repage "$out/scale2-send-mode-keying.png"
  wait $pid || true
  rm -rf "$config" "$pages" "$log"
  exit 0
fi
BIN=$(realpath "${1:-build/src/app/quillbox}")
SCALE=${2:-2}
LC_ALL=de_DE LANG=de_DE xvfb-run -a -s '-screen 0 2560x2048x24' bash "$0" --inner "$BIN" de "$SCALE" 2>&1 | grep -v setlocale || true
LC_ALL=C xvfb-run -a -s '-screen 0 2560x2048x24' bash "$0" --inner "$BIN" en "$SCALE"
