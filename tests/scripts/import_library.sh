#!/usr/bin/env bash
# The import library "qvapi.lib" of the install folder: it names every
# export of qvapi.dll, and a host linked with it (and nothing else of the
# library) loads qvapi.dll from its folder and calls it.
# Usage: bash import_library.sh <build dir>   (run from a scratch folder)
set -u
BUILD_DIR="$(cd "$1" && pwd)"
export BUILD_DIR
source "$(dirname "$0")/lib/qvrun_setup.sh" import_library
include="$root/include"
dist="$BUILD_DIR/dist"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

[ -f "$dist/qvapi.lib" ] || { echo "FAIL: $dist/qvapi.lib is missing"; exit 1; }

exports=$(i686-w64-mingw32-objdump -p "$dist/qvapi.dll" |
          sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | awk '/\]/ && !/Table/ && NF >= 3 { print $NF }' | sort)
imports=$(i686-w64-mingw32-nm "$dist/qvapi.lib" | awk '$2 == "I" && $3 ~ /^__imp__/ { sub(/^__imp__/, "", $3); print $3 }' | sort -u)
[ -n "$exports" ] || fail "no exports read from qvapi.dll"
missing=$(comm -23 <(echo "$exports") <(echo "$imports"))
[ -z "$missing" ] || fail "qvapi.lib lacks: $(echo $missing)"
echo "ok: $(echo "$exports" | wc -l) exports, all in qvapi.lib"

cat > "$work/host.c" <<'EOF2'
#include <stdio.h>
#include <string.h>
#include "qvapi.h"

int main(void)
{
    char path[64];
    const char *folder = QV_path();
    strcpy(path, "a\\b\\..\\c.txt");
    QV_tidyPath(path);
    printf("tidy %s\n", path);
    printf("folder %s\n", folder ? folder : "(none)");
    return 0;
}
EOF2
if ! out=$(i686-w64-mingw32-gcc-posix -Wall -I"$include" "$work/host.c" "$dist/qvapi.lib" -o "$work/host.exe" 2>&1); then
  fail "a host does not link with qvapi.lib"
  echo "$out"
else
  qvrun_fresh_install
  cp "$work/host.exe" "$work/inst/host.exe"
  got=$(cd "$work" && wine "$work/inst/host.exe" 2>&1 | tr -d '\r')
  want="tidy a/c.txt
folder $(winepath -w "$work/inst" 2>/dev/null)\\"
  [ "$got" = "$want" ] || fail "the linked host printed:
$got
expected:
$want"
  echo "ok: a host linked with qvapi.lib runs"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all import library checks passed"
