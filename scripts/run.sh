#!/usr/bin/env bash
# Sets up the machine, builds the install folder and shows its main job:
# the command-line compiler qvc.exe builds samples/hello.c (or the source
# given, relative to build/dist/samples) into an executable, which then runs
# (further arguments are its program arguments).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
: "${BUILD_DIR:=build}"
export BUILD_DIR
QV_BUILD_TESTS=OFF bash scripts/build.sh
source scripts/wine-env.sh
trap qv_wine_stop EXIT
qv_wine_start
cd "$BUILD_DIR/dist/samples"
source="${1:-hello.c}"
[ $# -gt 0 ] && shift
wine ../qvc.exe "$source"
wine "${source%.*}.exe" "$@"
