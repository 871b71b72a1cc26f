#!/usr/bin/env bash
# The trainer as a screen reader sees and hears it: starts it under Xvfb on a
# session bus of its own with the accessibility bus (at-spi2-core) and lists,
# page by page and in both languages, every reachable control with its role,
# name and description (python3-pyatspi); then uses it with the keyboard and
# prints what it announces meanwhile (a run and its copy's score, send mode
# keyed with Ctrl, an error). Fails when a reachable control has no name or
# an announcement is not heard.
#   bash scripts/atspi-check.sh [path to quillbox]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ "${1:-}" = "--inner" ]; then
  /usr/libexec/at-spi-bus-launcher --launch-immediately &
  bus=$!
  sleep 1
  config=$(mktemp -d)
  QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 XDG_CONFIG_HOME=$config \
    QUILLBOX_INSTANCE=atspi-$$ "$2" > /dev/null 2>&1 &
  app=$!
  sleep 5   # past the splash
  status=0
  # The scripts share scripts/atspi_nodes.py; no compiled copy of it is left there.
  export PYTHONDONTWRITEBYTECODE=1
  /usr/bin/python3 scripts/atspi-tree.py || status=$?
  /usr/bin/python3 scripts/atspi-announcements.py || status=$?
  kill "$app" "$bus" 2>/dev/null || true
  rm -rf "$config"
  exit $status
fi
BIN=$(realpath "${1:-build/src/app/quillbox}")
xvfb-run -a -s '-screen 0 1280x1024x24' dbus-run-session -- bash "$0" --inner "$BIN"
