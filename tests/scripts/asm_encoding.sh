#!/usr/bin/env bash
# The inline assembler encodes each row of tests/fixtures/asm_encodings.txt
# byte for byte as the cross GNU assembler does in Intel syntax. Every row
# becomes the body of a naked function of one program compiled by the
# library (the assembler module of a private install folder), which prints
# each function's bytes up to an end mark; the same rows are assembled by
# GNU as with the same end mark behind each.
# Usage: bash asm_encoding.sh <build dir>   (run from a scratch folder)
set -u
BUILD_DIR="$(cd "$1" && pwd)"
export BUILD_DIR
source "$(dirname "$0")/lib/qvrun_setup.sh" asm_encoding
table="$root/tests/fixtures/asm_encodings.txt"
AS="${AS_CROSS:-i686-w64-mingw32-as}"
OBJCOPY="${OBJCOPY_CROSS:-i686-w64-mingw32-objcopy}"
for t in "$AS" "$OBJCOPY"; do
    command -v "$t" >/dev/null || { echo "FAIL: $t not found"; exit 1; }
done
qvrun_fresh_install

grep -v '^#' "$table" | grep -v '^[[:space:]]*$' > "$work/rows"
n=$(wc -l < "$work/rows")
mark="0F 0B 0F 0B"

# The program: row i is the naked function r<i>.
{
    echo '#include <stdio.h>'
    i=0
    while IFS= read -r row; do
        echo "__declspec(naked) void r$i(void)"
        echo "{"
        echo "    __asm {"
        tr '|' '\n' <<< "$row" | sed 's/^ */        /'
        echo "        ud2"
        echo "        ud2"
        echo "    }"
        echo "}"
        i=$((i + 1))
    done < "$work/rows"
    echo "typedef void (*ROW_FN)(void);"
    echo "static ROW_FN rows[] = {"
    for ((i = 0; i < n; i++)); do echo "    r$i,"; done
    echo "};"
    cat <<'C'
int main(void)
{
    int i, k;
    for (i = 0; i < (int)(sizeof rows / sizeof rows[0]); i++) {
        const unsigned char *p = (const unsigned char *)rows[i];
        for (k = 0; k < 1024 && !(p[k] == 0x0F && p[k + 1] == 0x0B && p[k + 2] == 0x0F && p[k + 3] == 0x0B); k++)
            printf("%02X ", p[k]);
        printf("\n");
    }
    return 0;
}
C
} > "$work/rows.c"

# The same rows for GNU as, labels made unique per row.
{
    echo ".intel_syntax noprefix"
    echo ".text"
    i=0
    while IFS= read -r row; do
        tr '|' '\n' <<< "$row" | sed "s/^ *//; s/\blab\([0-9]\)/r${i}_lab\1/g"
        echo ".byte 0x0f, 0x0b, 0x0f, 0x0b"
        i=$((i + 1))
    done < "$work/rows"
} > "$work/rows.s"

"$AS" -o "$work/rows.o" "$work/rows.s" || { echo "FAIL: GNU as rejects the table"; exit 1; }
"$OBJCOPY" -O binary -j .text "$work/rows.o" "$work/rows.bin" || { echo "FAIL: objcopy"; exit 1; }
od -An -v -tx1 "$work/rows.bin" | tr 'a-f' 'A-F' | xargs | sed "s/ *$mark */\n/g" > "$work/want"

qvrun_program "$work/rows.c" "$work/got.raw"
sed 's/ *$//' "$work/got.raw" > "$work/got"

failures=0
for ((i = 1; i <= n; i++)); do
    row=$(sed -n "${i}p" "$work/rows")
    want=$(sed -n "${i}p" "$work/want")
    got=$(sed -n "${i}p" "$work/got")
    if [ "$want" != "$got" ]; then
        echo "FAIL: $row: GNU as '$want', assembler '$got'"
        failures=$((failures + 1))
    fi
done
if [ "$failures" -ne 0 ]; then
    echo "FAIL: $failures of $n rows differ"
    exit 1
fi
echo "ok: $n rows byte for byte"
