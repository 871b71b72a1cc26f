#!/usr/bin/env bash
# Screenshots of the sound engine's dialog in German and English, into
# docs/screenshots/{de,en}/sound-engine.png, and of the preferences page with
# its "Klang..." / "Sound..." button, page-5-einstellungen.png. Runs the real
# program on a virtual X display and opens the dialog with a click on the
# button, as a learner would:
#   bash scripts/sound-engine-screenshots.sh [path to quillbox]
# Needs xvfb-run, xdotool and ImageMagick's import.
source "$(dirname "$0")/dialog-shots.sh"

shoot() {
  # Soft edges of 5 ms chosen, so that the dialog shows its ramp field.
  make_config '[Allgemein]\r\nWindowMax=0\r\n[Einstellungen]\r\nSprache=%s\r\n[Klang]\r\nWeicheFlanken=5\r\n'
  page_pictures "$config" "sound-shots-$lang"
  cp "$pages/page-5-einstellungen.png" "$out/page-5-einstellungen.png"
  start_program "$config" "sound-shots-$lang"
  # The last tab, then the button beside the sound group's heading.
  xdotool mousemove --window "$win" 361 408 click 1
  sleep 0.5
  xdotool mousemove --window "$win" 457 37 click 1
  shoot_dialog 'Klangerzeugung' 'Sound engine' "$out/sound-engine.png"
}

dialog_shots_main "$@"
echo "written: docs/screenshots/{de,en}/sound-engine.png, page-5-einstellungen.png"
