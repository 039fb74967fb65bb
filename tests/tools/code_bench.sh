#!/usr/bin/env bash
# Speed of the generated code: builds the benchmark programs of
# tests/tools/bench/ with the cross gcc at -O0 and -O1 (and an empty program
# for the process start-up figure) into <build folder>/bench/, then runs
# tool_code_bench under Wine, which builds them with the library, runs every
# build five times and prints the table of medians and ratios. Not part of
# the test suite. The gcc builds call msvcrt's printf family, as the
# library's builds do, not mingw's own.
#
#   [QV_BENCH_RUNS=n] bash tests/tools/code_bench.sh [build folder] [program...]
set -euo pipefail
cd "$(dirname "$0")/../.."
BUILD_DIR="$(cd "${1:-build}" && pwd)"
if [ $# -gt 0 ]; then shift; fi
export BUILD_DIR
programs=("$@")
[ ${#programs[@]} -gt 0 ] || programs=(fib sieve matmul hash lists sort)
src="$PWD/tests/tools/bench"
work="$BUILD_DIR/bench"
mkdir -p "$work"
CC=i686-w64-mingw32-gcc-posix
echo 'int main(void) { return 0; }' > "$work/empty.c"
"$CC" -O1 -o "$work/empty.exe" "$work/empty.c"
for p in "${programs[@]}"; do
  for o in O0 O1; do
    "$CC" -$o -w -D__USE_MINGW_ANSI_STDIO=0 -o "$work/$p-$o.exe" "$src/$p.c"
  done
done
source scripts/wine-env.sh
qv_wine_start
winpath() { echo "Z:${1//\//\\}"; }
wine "$BUILD_DIR/tests/tool_code_bench.exe" ${QV_BENCH_RUNS:+--runs "$QV_BENCH_RUNS"} "$(winpath "$BUILD_DIR/dist")" "$(winpath "$src")" \
  "$(winpath "$work")" "${programs[@]}"
