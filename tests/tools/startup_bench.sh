#!/usr/bin/env bash
# Start-up speed: builds hello.exe from samples/hello.c (or, while the
# sample is missing, from a hello world written into <build folder>/bench/)
# with the cross gcc and runs tool_startup_bench under Wine, which times
# hello through QV_cppRun in a fresh host against it. Not part of the test
# suite.
#
#   bash tests/tools/startup_bench.sh [build folder] [runs]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR="$(cd "${1:-build}" && pwd)"
export BUILD_DIR
runs="${2:-5}"
work="$BUILD_DIR/bench"
mkdir -p "$work"
hello="$PWD/samples/hello.c"
if [ ! -f "$hello" ]; then
  hello="$work/hello.c"
  printf '#include <stdio.h>\n\nint main(void)\n{\n    printf("hello, world\\n");\n    return 0;\n}\n' > "$hello"
fi
i686-w64-mingw32-gcc-posix -O1 -o "$work/hello.exe" "$hello"
source scripts/wine-env.sh
qv_wine_start
winpath() { echo "Z:${1//\//\\}"; }
wine "$BUILD_DIR/tests/tool_startup_bench.exe" "$(winpath "$BUILD_DIR/dist")" "$(winpath "$hello")" \
  "$(winpath "$work/hello.exe")" "$runs"
