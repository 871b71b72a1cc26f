#!/usr/bin/env bash
# Installs the build into a scratch DESTDIR under a prefix of its own and
# checks the installed tree as a desktop would see it: the desktop entry and
# the metainfo validate, both manual pages render and document every option
# of --help, the icon is there in every size, and the installed programs run
# from there (the version, a short render, the trainer's pages).
#   install_check.sh BUILD_DIR
set -u
BUILD="$1"
PREFIX=/opt/quillbox-check
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
ROOT="$DIR/root$PREFIX"
ID=org.quillbox.quillbox

DESTDIR="$DIR/root" cmake --install "$BUILD" --prefix "$PREFIX" > "$DIR/install.log" 2>&1 \
  || fail "cmake --install: $(cat "$DIR/install.log")"
grep -q "$DIR/root" "$DIR/install.log" || fail "the install ignored DESTDIR"

# Desktop entry: no errors or warnings (hints are suggestions, not faults).
desktop="$ROOT/share/applications/$ID.desktop"
[ -f "$desktop" ] || fail "no desktop entry"
desktop-file-validate "$desktop" > "$DIR/desktop.log" 2>&1 || fail "desktop-file-validate: $(cat "$DIR/desktop.log")"
grep -v ': hint: ' "$DIR/desktop.log" | grep -q . && fail "desktop-file-validate: $(cat "$DIR/desktop.log")"
grep -qx 'Categories=Education;HamRadio;' "$desktop" || fail "the desktop entry's categories"
for key in 'Name' 'Name\[de\]' 'Comment' 'Comment\[de\]'; do
  grep -q "^$key=" "$desktop" || fail "the desktop entry has no $key"
done
exec_name=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$desktop")
[ -x "$ROOT/bin/$exec_name" ] || fail "Exec=$exec_name is not an installed program"
icon=$(sed -n 's/^Icon=//p' "$desktop")

# The icon: the SVG and a PNG of the right size in every hicolor size.
[ -f "$ROOT/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "no SVG icon named $icon"
for size in 16 22 24 32 48 64 128 256 512; do
  png="$ROOT/share/icons/hicolor/${size}x${size}/apps/$icon.png"
  [ -f "$png" ] || fail "no ${size}x${size} icon"
  [ "$(od -An -tx1 -j1 -N3 "$png" | tr -d ' ')" = "504e47" ] || fail "the ${size}x${size} icon is not a PNG"
  [ "$(od -An -tu4 --endian=big -j16 -N8 "$png" | tr -s ' ' | sed 's/^ //')" = "$size $size" ] \
    || fail "the ${size}x${size} icon has another size"
done

# Metainfo: valid without a network, names this version's release.
metainfo="$ROOT/share/metainfo/$ID.metainfo.xml"
[ -f "$metainfo" ] || fail "no metainfo"
appstreamcli validate --no-net "$metainfo" > "$DIR/appstream.log" 2>&1 || fail "appstreamcli: $(cat "$DIR/appstream.log")"
grep -q '^[EW]:' "$DIR/appstream.log" && fail "appstreamcli: $(cat "$DIR/appstream.log")"
version=$("$ROOT/bin/quillbox-cli" --version | sed 's/^quillbox-cli \([^ ]*\).*/\1/')
grep -q "<release version=\"$version\"" "$metainfo" || fail "the metainfo has no release $version"
grep -q "<launchable type=\"desktop-id\">$ID.desktop</launchable>" "$metainfo" || fail "the metainfo does not launch $ID.desktop"

# Manual pages: render without warnings and document every option of --help.
for prog in quillbox quillbox-cli; do
  page="$ROOT/share/man/man1/$prog.1.gz"
  [ -f "$page" ] || fail "no manual page $prog.1"
  MANWIDTH=100 man --warnings -l "$page" > "$DIR/$prog.txt" 2> "$DIR/$prog.err" || fail "man -l $prog.1 failed"
  [ -s "$DIR/$prog.err" ] && fail "man -l $prog.1 warns: $(cat "$DIR/$prog.err")"
  for section in NAME SYNOPSIS DESCRIPTION FILES 'EXIT STATUS'; do
    grep -q "^$section" "$DIR/$prog.txt" || fail "$prog.1 has no section $section"
  done
  env -u DISPLAY -u WAYLAND_DISPLAY "$ROOT/bin/$prog" --help > "$DIR/$prog.help" || fail "$prog --help"
  for option in $(grep -o -- '--[a-z][a-z0-9-]*' "$DIR/$prog.help" | sort -u); do
    # as the tag of an entry of its own, not merely mentioned
    grep -Eq -- "^ +$option( |,|\$)" "$DIR/$prog.txt" || fail "$prog.1 does not document $option"
  done
done
for command in render score decode keyer; do
  grep -q "^   $command" "$DIR/quillbox-cli.txt" || fail "quillbox-cli.1 does not describe $command"
done

# The installed programs run from the installed tree.
[ "$("$ROOT/bin/quillbox-cli" --version)" = "$("$BUILD/src/cli/quillbox-cli" --version)" ] \
  || fail "the installed quillbox-cli is another version"
"$ROOT/bin/quillbox-cli" render --text "vvv de quillbox" --wpm 25 --out "$DIR/short.wav" 2> "$DIR/render.err" \
  || fail "a render from the installed tree failed: $(cat "$DIR/render.err")"
[ "$(head -c 4 "$DIR/short.wav")" = "RIFF" ] || fail "the installed render wrote no WAV file"
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$ROOT/bin/quillbox" --version | grep -q "^quillbox $version" \
  || fail "the installed quillbox --version"
# The trainer draws every page with its texts and pictures, which it carries
# inside: nothing is looked up in the build or source folder.
mkdir -p "$DIR/home" "$DIR/pages"
(cd "$DIR" && HOME="$DIR/home" XDG_CONFIG_HOME= QT_QPA_PLATFORM=offscreen QUILLBOX_INSTANCE="install-check-$$" \
   QUILLBOX_SCREENSHOTS="$DIR/pages" "$ROOT/bin/quillbox" > "$DIR/gui.log" 2>&1) \
  || fail "the installed trainer did not draw its pages: $(cat "$DIR/gui.log")"
[ "$(ls "$DIR/pages" | grep -c '\.png$')" -eq 6 ] || fail "the installed trainer drew $(ls "$DIR/pages" | wc -l) pages, not 6"
echo "install: all checks passed ($(find "$DIR/root" -type f | wc -l) files)"
