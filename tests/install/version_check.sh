#!/usr/bin/env bash
# Both programs print the same version in one line: the project version of
# the build, and in a git checkout the description of the commit built.
#   version_check.sh QUILLBOX QUILLBOX_CLI PROJECT_VERSION SOURCE_DIR
set -u
GUI="$1"; CLI="$2"; VERSION="$3"; SRC="$4"
fail() { echo "FAIL: $*"; exit 1; }

# No display is needed for --version: the trainer answers before Qt starts.
gui=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$GUI" --version) || fail "quillbox --version exits non-zero"
cli=$("$CLI" --version) || fail "quillbox-cli --version exits non-zero"
[ "$(printf '%s\n' "$gui" | wc -l)" -eq 1 ] || fail "quillbox --version is not one line: $gui"
[ "$(printf '%s\n' "$cli" | wc -l)" -eq 1 ] || fail "quillbox-cli --version is not one line: $cli"
[ "${gui#quillbox }" = "${cli#quillbox-cli }" ] || fail "the programs differ: '$gui' and '$cli'"
case "${cli#quillbox-cli }" in
  "$VERSION"|"$VERSION (git "*")") ;;
  *) fail "'$cli' does not carry the project version $VERSION" ;;
esac
if git -C "$SRC" rev-parse --git-dir > /dev/null 2>&1; then
  commit=$(git -C "$SRC" rev-parse --short HEAD)
  case "$cli" in
    *"$commit"*) ;;
    *) fail "'$cli' does not name the commit $commit it was built from" ;;
  esac
fi
"$CLI" --help | grep -q -- "--version" || fail "quillbox-cli --help does not list --version"
"$GUI" --help | grep -q -- "--version" || fail "quillbox --help does not list --version"
echo "version: $cli"
