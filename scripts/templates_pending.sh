#!/bin/bash
# Runs the programs of tests/fixtures/templates_pending (or the files named)
# through the library and through the cross g++ and compares what they
# print and their exit codes. Prints one line per program; ends with 1 when
# any program disagrees. Needs a build: BUILD_DIR (default build).
set -u
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${BUILD_DIR:-$here/build}" && pwd)
export BUILD_DIR=$build
source "$here/scripts/wine-env.sh"
qv_wine_start
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
files=()
for f in "$@"; do files+=("$(realpath "$f")"); done
if [ ${#files[@]} -eq 0 ]; then
    shopt -s nullglob
    files=("$here"/tests/fixtures/templates_pending/*.cpp)
    shopt -u nullglob
    [ ${#files[@]} -eq 0 ] && echo "no program waits in tests/fixtures/templates_pending"
fi
failed=0
for src in "${files[@]}"; do
    name=$(basename "$src" .cpp)
    if ! i686-w64-mingw32-g++-posix -static -w -o "$work/$name.exe" "$src" 2>"$work/$name.gcc"; then
        echo "$name: g++ fails"; failed=1; continue
    fi
    want=$(wine "$work/$name.exe" 2>/dev/null); wantrc=$?
    got=$(cd "$work" && wine "$build/tests/tool_qvrun.exe" "$(winepath -w "$build/dist")" \
          "$(winepath -w "$src")" 2>&1); gotrc=$?
    if [ "$want" == "$got" ] && [ $wantrc -eq $gotrc ]; then
        echo "$name: same"
    else
        failed=1
        echo "$name: differs (g++ exit $wantrc, QV exit $gotrc)"
        diff <(echo "$want") <(echo "$got") | head -${QV_DIFF_LINES:-8}
    fi
done
exit $failed
