#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test under Wine.
# Extra arguments go to ctest (for example -R support).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
: "${BUILD_DIR:=build}"
export BUILD_DIR
bash scripts/build.sh
source scripts/wine-env.sh
trap qv_wine_stop EXIT
qv_wine_start
cd "$BUILD_DIR"
ctest --output-on-failure -j "${JOBS:-$(nproc)}" "$@"
