#!/usr/bin/env bash
# Installs what is missing, builds a Release Quillbox and starts the trainer.
# Only the trainer and what it links are built; test.sh builds the tests and
# benchmarks in a build folder of its own.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
BUILD=${QUILLBOX_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DQUILLBOX_BUILD_TESTS=OFF -DQUILLBOX_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j "$(nproc)" --target quillbox
exec "$BUILD/src/app/quillbox" "$@"
