#!/usr/bin/env bash
# Malformed C and C++ never crash or hang the compiler: a fixed-seed sample of
# mutants of the C and C++ test programs (byte flips, deleted and duplicated
# tokens, truncation, unbalanced brackets, deep nesting, template instances
# nested deeply; the template programs waiting in tests/fixtures are among
# the sources) is compiled, each in
# a child process under a time limit. Then the same programs, with the
# system headers, and the entry seeds go through QV_cppRun in a child host
# on a private copy of the install folder: known-good sources must print
# what their gcc builds print, mutants (broken includes, header names,
# option lines, unterminated constructs too) must give the documented
# result codes with "y.err" written, missing names must give "not found".
# FUZZ_SEED and FUZZ_COUNT choose another sample (FUZZ_ENTRY_COUNT the
# number of entry cases, FUZZ_COUNT/8 by default); a finding is reproduced
# with
#   tool_c_fuzz --write <seed> <index> <out file> <sources>
#   tool_c_fuzz --entry --write <install folder> <seed> <index> <out file> <sources>
# Usage: bash c_fuzz.sh <build dir>   (run from a scratch folder)
set -u
BUILD_DIR="$(cd "$1" && pwd)"
export BUILD_DIR
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/wine-env.sh"
qv_wine_start || { echo "FAIL: the Wine prefix or its server cannot be brought up"; exit 1; }

tool="$BUILD_DIR/tests/tool_c_fuzz.exe"
[ -f "$tool" ] || { echo "FAIL: $tool not built"; exit 1; }
[ -f "$BUILD_DIR/dist/qv.ah" ] || { echo "FAIL: $BUILD_DIR/dist has no qv.ah"; exit 1; }
work="$(pwd)/c_fuzz_$$"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cp "$root/data/qv.cmp" "$work/"

seed="${FUZZ_SEED:-20261226}"
count="${FUZZ_COUNT:-400}"
sources=()
for f in "$root"/tests/c/*.c "$root"/tests/cpp/*.cpp "$root"/tests/fixtures/templates_pending/*.cpp; do
    [ -e "$f" ] || continue     # a folder without programs
    sources+=("$(winepath -w "$f" 2>/dev/null)")
done
wine "$tool" "$(winepath -w "$work" 2>/dev/null)" "$seed" 0 "$count" "${sources[@]}"
status=$?

# The entry run: the seeds next to the output of their gcc builds.
# conversions.c and scopes.c declare names of their own (va_start, a type
# "stat") that the system headers declare too, so they are no seeds here.
install="$work/install"
cp -r "$BUILD_DIR/dist" "$install"
mkdir -p "$work/seeds"
entry_sources=()
for f in "$root"/tests/c/*.c "$root"/tests/fixtures/entry_seeds/*.c; do
    name="$(basename "$f" .c)"
    case "$name" in conversions|scopes) continue ;; esac
    reference="$BUILD_DIR/tests/gcc_$name.exe"
    [ -f "$reference" ] || reference="$BUILD_DIR/tests/gcc_seed_$name.exe"
    [ -f "$reference" ] || { echo "FAIL: no gcc build of $f"; exit 1; }
    cp "$f" "$work/seeds/$name.c"
    wine "$reference" > "$work/seeds/$name.out" || { echo "FAIL: $reference failed"; exit 1; }
    entry_sources+=("$(winepath -w "$work/seeds/$name.c" 2>/dev/null)")
done
wine "$tool" --entry "$(winepath -w "$install" 2>/dev/null)" "$seed" 0 \
    "${FUZZ_ENTRY_COUNT:-$((count / 8))}" "${entry_sources[@]}" || status=1
exit $status
