#!/usr/bin/env bash
# Programs mixing C and asm blocks (tests/fixtures/asm_programs/*.c) print
# what their .expected files hold, compiled by the library with the
# assembler module of a private install folder; and each malformed line of
# tests/fixtures/asm_errors.txt, in a small program, gives its diagnostic and
# nothing else goes wrong; an asm block in a VM image is refused.
# Usage: bash asm_programs.sh <build dir>   (run from a scratch folder)
set -u
BUILD_DIR="$(cd "$1" && pwd)"
export BUILD_DIR
source "$(dirname "$0")/lib/qvrun_setup.sh" asm_programs
qvrun_fresh_install

failures=0
for src in "$root"/tests/fixtures/asm_programs/*.c; do
    name="$(basename "$src" .c)"
    cp "$src" "$work/$name.c"
    qvrun_program "$work/$name.c" "$work/$name.out"
    if cmp -s "$work/$name.out" "${src%.c}.expected"; then
        echo "ok: $name"
    else
        echo "FAIL: $name:"; diff "${src%.c}.expected" "$work/$name.out" | head -20
        failures=$((failures + 1))
    fi
done

k=0
while IFS='|' read -r want line; do
    case "$want" in ''|'#'*) continue ;; esac
    k=$((k + 1))
    {
        printf 'int f(int a)\n{\n    int r = 0;\n    __asm {\n'
        tr '~' '\n' <<< "$line" | sed 's/^/        /'
        printf '    }\n    return r;\n}\nint main(void) { return f(1); }\n'
    } > "$work/bad$k.c"
    qvrun_program "$work/bad$k.c" "$work/bad$k.raw"
    grep -E '^bad[0-9]+\.c \(' "$work/bad$k.raw" > "$work/bad$k.err"
    got="$(sed "s/^bad$k\.c //; s/ *--.*$//; s/ *$//" "$work/bad$k.err")"
    if [ "$got" = "$want" ] && ! grep -q "Unhandled" "$work/bad$k.raw"; then
        echo "ok: $line"
    else
        echo "FAIL: $line: want '$want', got:"; cat "$work/bad$k.raw" | head -10
        failures=$((failures + 1))
    fi
done < "$root/tests/fixtures/asm_errors.txt"

# A VM image cannot hold x86 code: the block is refused.
printf '#define QVVM\nint main(void)\n{\n    int r = 0;\n    __asm mov r, 5\n    return r;\n}\n' > "$work/vm.c"
qvrun_program "$work/vm.c" "$work/vm.out"
if grep -q "^vm.c ([0-9]*):error C2999: '__asm in a QVVM image' : this construct is not supported yet" "$work/vm.out"; then
    echo "ok: asm in a VM image"
else
    echo "FAIL: asm in a VM image:"; head -10 "$work/vm.out"; failures=$((failures + 1))
fi

if [ "$failures" -ne 0 ]; then
    echo "FAIL: $failures cases"
    exit 1
fi
echo "ok: all programs and diagnostics"
