#!/usr/bin/env bash
# Pictures of the editor page with a loaded text and of the check page after
# a short practice run of that text, in German and English, taken from the
# real program on a virtual X display:
#   docs/screenshots/{de,en}/editor-loaded.png, check-after-run.png
# Usage: scripts/text-pages-screenshots.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
program="$build/src/app/quillbox"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat > "$work/uebung.txt" <<'TEXT'
Der Hund, der Hund. Er bellt und läuft über die Straße.
cq cq de dl1abc dl1abc pse k
Morgen früh um 7 Uhr: Treffen am Funkturm = 73 es gl
Übung macht den Meister; wer übt, hört schneller!
TEXT

shoot() {   # folder, language offset, access keys of the main and the check tab
    local folder=$1 offset=$2 cfg="$work/config-$1"
    mkdir -p "$cfg/quillbox" "docs/screenshots/$folder"
    # A short run of the editor's words in their order at 100 letters a
    # minute, with read-along; no saving at exit.
    printf '[Allgemein]\r\nWindowMax=0\r\nBpM=100\r\n[Betriebsart]\r\nGruppenzahl=20\r\nFilter=0\r\n[Info]\r\nMitlesen=1\r\n[Einstellungen]\r\nSprache=%s\r\nSaveOnExit=0\r\nHints=0\r\n' \
        "$offset" > "$cfg/quillbox/Quillbox.INI"
    XDG_CONFIG_HOME="$cfg" QUILLBOX_INSTANCE="quillbox-shots-$folder" \
        xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '
        set -euo pipefail
        "$1" 2>/dev/null & pid=$!
        sleep 5                                   # the splash
        wid=$(xdotool search --onlyvisible --name "^Quillbox $" | tail -1)
        xdotool windowfocus --sync "$wid" || true
        click() { xdotool mousemove --window "$wid" "$1" "$2" click 1; sleep 1; }
        shot() {
            eval "$(xdotool getwindowgeometry --shell "$wid")"
            import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$1"
        }
        xdotool key alt+o; sleep 1  # the tab "Editor"
        click 456 30                              # "Laden..." / "Open..."
        xdotool type --delay 20 "$2"; xdotool key Return; sleep 2
        click 200 300                             # into the text: the name completion closes
        shot "$3"
        xdotool key alt+"$5"; sleep 1   # the main page
        click 565 379                             # Start
        sleep 26                                  # KA, the text, AR
        xdotool key alt+"$6"; sleep 2   # the check page
        shot "$4"
        kill "$pid"
        ' _ "$program" "$work/uebung.txt" "docs/screenshots/$folder/editor-loaded.png" \
            "docs/screenshots/$folder/check-after-run.png" "$3" "$4"
}

shoot de 0 c k
shoot en 10000 m c
echo "written: docs/screenshots/{de,en}/editor-loaded.png, check-after-run.png"
