#!/usr/bin/env bash
# Installs what is missing, builds a Release Quillbox and starts the trainer.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
BUILD=${QUILLBOX_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
if [ -x "$BUILD/src/app/quillbox" ]; then
  exec "$BUILD/src/app/quillbox" "$@"
fi
echo "The trainer window is not built yet; starting quillbox-cli instead."
exec "$BUILD/src/cli/quillbox-cli" "$@"
