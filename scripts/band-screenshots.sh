#!/usr/bin/env bash
# Screenshots of the band conditions dialog in German and English, into
# docs/screenshots/{de,en}/band-conditions.png, and of the main page with
# its band button, page-0-hauptseite.png. Runs the real program on a
# virtual X display and opens the dialog with a click on the main page's
# band button, as a learner would:
#   bash scripts/band-screenshots.sh [path to quillbox]
# Needs xvfb-run, xdotool and ImageMagick's import.
source "$(dirname "$0")/dialog-shots.sh"

shoot() {
  # The main page as it starts, with the clean tone.
  make_config '[Einstellungen]\r\nSprache=%s\r\n'
  page_pictures "$config" "band-shots-$lang"
  cp "$pages/page-0-hauptseite.png" "$out/page-0-hauptseite.png"
  # A busy band with its fading a little deeper than the ready-made one,
  # so that the dialog shows "own".
  make_config '[Allgemein]\r\nWindowMax=0\r\n[Einstellungen]\r\nSprache=%s\r\nSaveOnExit=0\r\n[Bandbedingungen]\r\nRauschen=1\r\nRauschabstand=8\r\nFading=1\r\nFadingTiefe=14\r\nFadingPeriode=8\r\nQRM=1\r\nQRMStationen=2\r\nQRMPegel=-6\r\nQRN=1\r\nQRNRate=10\r\nQRNPegel=-6\r\n'
  start_program "$config" "band-shots-$lang"
  # The band button: the rhythm box's row under the word space.
  xdotool mousemove --window "$win" 449 330 click 1
  shoot_dialog 'Bandbedingungen' 'Band conditions' "$out/band-conditions.png"
}

dialog_shots_main "$@"
echo "written: docs/screenshots/{de,en}/band-conditions.png, page-0-hauptseite.png"
