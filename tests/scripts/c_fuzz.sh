#!/usr/bin/env bash
# Malformed C never crashes or hangs the compiler: a fixed-seed sample of
# mutants of the C test programs (byte flips, deleted and duplicated
# tokens, truncation, unbalanced brackets, deep nesting) is compiled, each in
# a child process under a time limit, once without system headers (QVNOH)
# and once against the headers and snapshot of the build's install folder.
# FUZZ_SEED, FUZZ_COUNT and FUZZ_HEADER_COUNT choose another sample; a
# finding is reproduced with
#   tool_c_fuzz [--headers] --write <seed> <index> <out file> <sources>
# Usage: bash c_fuzz.sh <build dir>   (run from a scratch folder)
set -u
BUILD_DIR="$(cd "$1" && pwd)"
export BUILD_DIR
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/wine-env.sh"
qv_wine_start || { echo "FAIL: the Wine prefix or its server cannot be brought up"; exit 1; }

tool="$BUILD_DIR/tests/tool_c_fuzz.exe"
[ -f "$tool" ] || { echo "FAIL: $tool not built"; exit 1; }
work="$(pwd)/c_fuzz_$$"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cp "$root/data/qv.cmp" "$work/"

sources=()
for f in "$root"/tests/c/*.c; do
    sources+=("$(winepath -w "$f" 2>/dev/null)")
done
wine "$tool" "$(winepath -w "$work" 2>/dev/null)" "${FUZZ_SEED:-20261226}" 0 "${FUZZ_COUNT:-400}" "${sources[@]}"
bare=$?

dist="$BUILD_DIR/dist"
[ -f "$dist/qv.ah" ] || { echo "FAIL: $dist/qv.ah not built"; exit 1; }
mkdir -p "$work/headers"
cp "$root/data/qv.cmp" "$dist/qv.ah" "$work/headers/"
cp -r "$dist/include" "$work/headers/"
[ -d "$dist/src" ] && cp -r "$dist/src" "$work/headers/"
wine "$tool" --headers "$(winepath -w "$work/headers" 2>/dev/null)" "${FUZZ_SEED:-20261226}" 0 \
    "${FUZZ_HEADER_COUNT:-400}" "${sources[@]}"
headers=$?
[ "$bare" = 0 ] && [ "$headers" = 0 ]
