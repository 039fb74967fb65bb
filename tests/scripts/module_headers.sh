#!/usr/bin/env bash
# The header generator: in an install folder whose src\ lacks "qvname.h" and
# the other generated headers, the first asm block runs src\qvdat.cpp, which
# writes the four headers exactly as shipped, and the assembler then loads
# and the program runs. Without qvdat.cpp as well, the run still ends: the
# assembler cannot be compiled, "y.err" says so, and nothing recurses.
# Usage: bash module_headers.sh <build dir>   (run from a scratch folder)
set -u
BUILD_DIR="$(cd "$1" && pwd)"
export BUILD_DIR
source "$(dirname "$0")/lib/qvrun_setup.sh" module_headers
headers="qvname.h qvasm.h qvasmc.h qvent.h"
prog="$root/tests/fixtures/asm_programs/names"

fresh_install() {
    qvrun_fresh_install
    for h in $headers; do rm -f "$work/inst/src/$h"; done
    cp "$prog.c" "$work/names.c"
}

failures=0
fresh_install
qvrun_program "$work/names.c" "$work/out"
if cmp -s "$work/out" "$prog.expected"; then
    echo "ok: the program runs after the headers were made"
else
    echo "FAIL: the program's output:"; head -20 "$work/out"; failures=$((failures + 1))
fi
for h in $headers; do
    if cmp -s "$work/inst/src/$h" "$root/data/src/$h"; then
        echo "ok: $h written as shipped"
    else
        echo "FAIL: $h missing or not as shipped"; failures=$((failures + 1))
    fi
done

fresh_install
rm -f "$work/inst/src/qvdat.cpp"
qvrun_program "$work/names.c" "$work/out"
if grep -q "Unhandled\|stack overflow" "$work/out"; then
    echo "FAIL: the run without qvdat.cpp crashed:"; head -20 "$work/out"; failures=$((failures + 1))
elif ! tr -d '\r' < "$work/inst/y.err" 2>/dev/null | grep -q "qvasm"; then
    echo "FAIL: y.err does not name the assembler:"; cat "$work/inst/y.err" 2>/dev/null | head
    failures=$((failures + 1))
else
    echo "ok: without qvdat.cpp the run ends and y.err names the assembler"
fi

if [ "$failures" -ne 0 ]; then
    echo "FAIL: $failures checks"
    exit 1
fi
echo "ok: module headers"
