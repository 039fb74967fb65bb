#!/usr/bin/env bash
# Configures and builds everything into $BUILD_DIR (default build/), including
# the install folder build/dist/.
set -euo pipefail
cd "$(dirname "$0")/.."
: "${BUILD_DIR:=build}"
JOBS="${JOBS:-$(nproc)}"
cmake -S . -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_BUILD_TESTS="${QV_BUILD_TESTS:-ON}" >/dev/null
cmake --build "$BUILD_DIR" -j "$JOBS"
