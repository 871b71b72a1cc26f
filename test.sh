#!/usr/bin/env bash
# Installs what is missing, builds Quillbox with assertions on and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
bash scripts/setup.sh
BUILD=${QUILLBOX_TEST_BUILD_DIR:-build-test}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUILLBOX_ASSERTIONS=ON \
  -DQUILLBOX_BUILD_TESTS=ON -DQUILLBOX_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD" -j "$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" --timeout 300
