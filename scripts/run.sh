#!/usr/bin/env bash
# Sets up the machine, builds the install folder and runs the sample host,
# which loads qvapi.dll and leaf.dll from build/dist/ and compiles and runs
# samples/hello.c in memory through QV_cppRun (arguments: another source and
# its program arguments).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
: "${BUILD_DIR:=build}"
export BUILD_DIR
QV_BUILD_TESTS=OFF bash scripts/build.sh
source scripts/wine-env.sh
trap qv_wine_stop EXIT
qv_wine_start
cd "$BUILD_DIR/dist"
wine qvdemo.exe "$@"
