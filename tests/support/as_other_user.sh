#!/usr/bin/env bash
# Runs a test binary with its arguments as an ordinary user. Tests of file
# permissions skip as root, who may read and write any file; run as root,
# this script runs them again as the user "nobody", from a copy of the
# binary in a folder that user can reach. As any other user it runs them as
# they are. It fails when no test ran or a test was skipped.
set -euo pipefail
binary=$1
shift

run() {
  local out rc=0
  out=$("$@" 2>&1) || rc=$?
  printf '%s\n' "$out"
  [ "$rc" -eq 0 ] || exit "$rc"
  if printf '%s\n' "$out" | grep -q '^\[  SKIPPED \]'; then
    echo "as_other_user.sh: a test was skipped as user $(id -un)" >&2
    exit 1
  fi
  if ! printf '%s\n' "$out" | grep -qE '^\[  PASSED  \] [1-9][0-9]* test'; then
    echo "as_other_user.sh: no test ran" >&2
    exit 1
  fi
}

if [ "$(id -u)" -ne 0 ]; then
  run "$binary" "$@"
  exit 0
fi

if ! command -v setpriv >/dev/null; then
  echo "as_other_user.sh: setpriv (util-linux) is needed to run as another user" >&2
  exit 1
fi
uid=$(id -u nobody)
gid=$(id -g nobody)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
chmod 0755 "$work"
cp "$binary" "$work/"
mkdir "$work/tmp"
chown "$uid:$gid" "$work/tmp"
run setpriv --reuid="$uid" --regid="$gid" --clear-groups \
  env HOME="$work/tmp" TMPDIR="$work/tmp" XDG_RUNTIME_DIR="$work/tmp" QT_QPA_PLATFORM=offscreen \
  "$work/$(basename "$binary")" "$@"
