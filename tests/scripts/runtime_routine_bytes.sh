#!/usr/bin/env bash
# The back end's run-time routines are byte for byte what their assembler
# source in tests/fixtures/runtime_routines.s assembles to. The source is
# assembled with the cross assembler; the bytes from each routine's label to
# the next label are compared with what tool_dump_routines.exe prints from
# the library's generators.
# Usage: bash runtime_routine_bytes.sh <build dir>   (run from a scratch folder)
set -u
BUILD_DIR="$(cd "$1" && pwd)"
export BUILD_DIR
root="$(cd "$(dirname "$0")/../.." && pwd)"
source "$root/scripts/wine-env.sh"
qv_wine_start || { echo "FAIL: the Wine prefix or its server cannot be brought up"; exit 1; }

src="$root/tests/fixtures/runtime_routines.s"
tool="$BUILD_DIR/tests/tool_dump_routines.exe"
AS="${AS_CROSS:-i686-w64-mingw32-as}"
NM="${NM_CROSS:-i686-w64-mingw32-nm}"
OBJCOPY="${OBJCOPY_CROSS:-i686-w64-mingw32-objcopy}"

work="$(pwd)/runtime_routine_bytes_$$"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

for t in "$AS" "$NM" "$OBJCOPY"; do
    command -v "$t" >/dev/null || { echo "FAIL: $t not found"; exit 1; }
done
[ -f "$tool" ] || { echo "FAIL: $tool not built"; exit 1; }

"$AS" -o "$work/r.o" "$src" || { echo "FAIL: assembling $src"; exit 1; }
"$OBJCOPY" -O binary -j .text "$work/r.o" "$work/r.bin" || { echo "FAIL: objcopy"; exit 1; }
# Label offsets in .text, sorted by address: "<offset> <name>".
"$NM" -n "$work/r.o" | awk '$2 == "t" && $3 != ".text" { print $1, $3 }' > "$work/labels"

if ! wine "$tool" > "$work/dump.raw" 2> "$work/dump.err"; then
    echo "FAIL: tool_dump_routines.exe failed:"; cat "$work/dump.err"; exit 1
fi
tr -d '\r' < "$work/dump.raw" > "$work/dump"

# Bytes of label $1 from the assembled object, as upper-case hex pairs.
assembled() {
    local start end
    start=$(awk -v n="$1" '$2 == n { print $1 }' "$work/labels")
    end=$(awk -v n="$1" 'f { print $1; exit } $2 == n { f = 1 }' "$work/labels")
    [ -n "$start" ] && [ -n "$end" ] || return 1
    start=$((16#$start)); end=$((16#$end))
    od -An -v -tx1 -j "$start" -N $((end - start)) "$work/r.bin" | tr 'a-f' 'A-F' | xargs
}

failures=0
count=0
while read -r name bytes; do
    [ -n "$name" ] || continue
    count=$((count + 1))
    want=$(assembled "$name") || { echo "FAIL: $name: no label in $src"; failures=$((failures + 1)); continue; }
    n=$(wc -w <<< "$bytes")
    if [ "$want" = "$bytes" ]; then
        echo "ok: $name ($n bytes)"
    else
        echo "FAIL: $name differs"
        echo "  library:   $bytes"
        echo "  assembled: $want"
        # First differing byte.
        paste <(tr ' ' '\n' <<< "$bytes") <(tr ' ' '\n' <<< "$want") |
            awk '$1 != $2 { printf "  first difference at byte %d: library %s, assembled %s\n", NR - 1, $1, $2; exit }'
        failures=$((failures + 1))
    fi
done < "$work/dump"

# Every label of the source names a routine of the library.
labels=$(awk '$2 != "routines_end" { print $2 }' "$work/labels" | wc -l)
if [ "$count" -ne 13 ] || [ "$labels" -ne "$count" ]; then
    echo "FAIL: library printed $count routines, source has $labels labels (13 expected)"
    failures=$((failures + 1))
fi
echo "$count routines compared, $failures failures"
[ "$failures" -eq 0 ]
