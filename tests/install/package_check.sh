#!/usr/bin/env bash
# Builds the Debian package of the build folder and checks it without
# installing it: its name and version, dependencies computed from the
# binaries, every installed file under /usr, stripped programs that run from
# the unpacked tree.
#   package_check.sh BUILD_DIR
set -u
BUILD="$1"
DIR=$(mktemp -d)
trap 'rm -rf "$DIR"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

(cd "$BUILD" && cpack -G DEB -B "$DIR/out" > "$DIR/cpack.log" 2>&1) || fail "cpack: $(cat "$DIR/cpack.log")"
version=$("$BUILD/src/cli/quillbox-cli" --version | sed 's/^quillbox-cli \([^ ]*\).*/\1/')
deb=$(ls "$DIR"/out/quillbox_"$version"_*.deb 2>/dev/null)
[ -f "$deb" ] || fail "no quillbox_${version}_<arch>.deb: $(ls "$DIR/out")"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = quillbox ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "package version $(field Version)"
[ "$(field Architecture)" = "$(dpkg --print-architecture)" ] || fail "architecture $(field Architecture)"
depends=$(field Depends)
# From the binaries (dpkg-shlibdeps), not a hand-written list.
for lib in libqt6widgets6 libqt6svg6 libqt6serialport6 libc6 libsoxr0 libportaudio2 libsdl2-2.0-0 libsndfile1; do
  case "$depends" in *"$lib ("*) ;; *) fail "Depends has no versioned $lib: $depends" ;; esac
done
for pkg in fonts-liberation fonts-dejavu-core; do
  case "$depends" in *"$pkg"*) ;; *) fail "Depends has no $pkg" ;; esac
done

dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$DIR/files"
for f in /usr/bin/quillbox /usr/bin/quillbox-cli \
         /usr/share/applications/org.quillbox.quillbox.desktop \
         /usr/share/metainfo/org.quillbox.quillbox.metainfo.xml \
         /usr/share/icons/hicolor/scalable/apps/org.quillbox.quillbox.svg \
         /usr/share/icons/hicolor/48x48/apps/org.quillbox.quillbox.png \
         /usr/share/man/man1/quillbox.1.gz /usr/share/man/man1/quillbox-cli.1.gz \
         /usr/share/bash-completion/completions/quillbox-cli; do
  grep -qx "$f" "$DIR/files" || fail "the package does not hold $f"
done
grep -v '^/usr/' "$DIR/files" | grep -vx '/' | grep -q . && fail "files outside /usr: $(grep -v '^/usr/' "$DIR/files")"

dpkg-deb -x "$deb" "$DIR/root"
for prog in quillbox quillbox-cli; do
  readelf -S "$DIR/root/usr/bin/$prog" | grep -q '\.debug_info' && fail "$prog is not stripped"
done
[ "$("$DIR/root/usr/bin/quillbox-cli" --version)" = "$("$BUILD/src/cli/quillbox-cli" --version)" ] \
  || fail "the packaged quillbox-cli is another version"
echo "package: $(basename "$deb"), $(wc -l < "$DIR/files") entries"
