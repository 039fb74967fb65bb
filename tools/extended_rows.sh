#!/bin/bash
# extended_rows.sh - writes runtime/extended_rows.txt, the extended
# native-function table, from the cross toolchain's import libraries.
#
# Usage: tools/extended_rows.sh [source tree]   (run by hand; the list is
# kept in the tree, and once images exist it only grows at its end)
#
# The rule that picks the rows, in this order:
#  1. the first KEPT function rows of the present list stay as they are;
#  2. per DLL row 2..31 in order, the DLL's candidates that the Windows
#     headers of data/include declare ("WINAPI name(" and its kin), by name;
#  3. per DLL row in order, its other candidates, shortest name first (ties
#     by name), until the DLL holds its quota of rows from steps 2 and 3.
# A candidate is a code export of lib<dll>.a (a call thunk, or an import
# of a stdcall "@n" name; data exports have neither), undecorated (leading
# "_" and "@n" removed), a C identifier not starting with "_", not a wide twin
# ("xW" where "xA" exists: the headers map generic names to the A forms),
# not of the system's internal families (Nt, Zw, Rtl, Ldr, Csr, Base, Wow64,
# Dbg, Etw, Wmi, Perf, Elf, Lsa, Sam, Ntms, I_, Internal, ord_; the display
# driver, script and helper families Eng, D3DKMT, Lpk, Wah, Wspiapi, Werp,
# Pss, IMP and the ...OBJ_ routines), and not a
# built-in row's name nor an earlier row's. The list must come to 2,772.
set -euo pipefail
top=${1:-$(cd "$(dirname "$0")/.." && pwd)}
list=$top/runtime/extended_rows.txt
lib=/usr/i686-w64-mingw32/lib
nm=i686-w64-mingw32-nm
KEPT=68
TOTAL=2772
dlls=(msvcrt qvapi kernel32 gdi32 user32 ws2_32 Iphlpapi advapi32 winmm comdlg32 ole32 version wsock32
      msimg32 opengl32 shell32 comctl32 ddraw dsound glu32 glut32 oleaut32 dinput dinput8 imm32 msvfw32
      quartz avifil32 odbc32 imagehlp UxTheme wininet)
# Rows per DLL from steps 2 and 3 (0: none); a DLL with fewer candidates
# gives what it has.
quota=(0 0 563 282 450 120 30 150 120 20 110 20 70
       10 120 110 80 15 10 40 70 110 5 5 25 25
       5 30 50 25 30 90)

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

grep -o '^QV_ROW( *[0-9]*, "[^"]*"' "$top/runtime/native_table.inc" | sed 's/.*"\(.*\)"/\1/' > "$tmp/taken"
[ "$(wc -l < "$tmp/taken")" = 928 ] || { echo "built-in table is not 928 rows" >&2; exit 1; }
awk '$1 == "fun" && ++n <= '$KEPT'' "$list" > "$tmp/kept"
[ "$(wc -l < "$tmp/kept")" = $KEPT ] || { echo "$list holds fewer than $KEPT rows" >&2; exit 1; }
awk '{print $2}' "$tmp/kept" >> "$tmp/taken"

# grep ends with 1 when no header declares any.
{ grep -ohE '\b(WINAPI|WINAPIV|APIENTRY|WSAAPI|NTAPI) +[A-Za-z_][A-Za-z0-9_]* *\(' "$top"/data/include/*.h ||
  [ $? = 1 ]; } | sed -E 's/^[A-Z]+ +//; s/ *\($//' | sort -u > "$tmp/declared"

for i in "${!dlls[@]}"; do
  d=${dlls[$i]}
  f=$lib/lib$(echo "$d" | tr 'A-Z' 'a-z').a
  : > "$tmp/cand$i"
  [ $i -ge 2 ] && [ -f "$f" ] || continue
  $nm "$f" 2>/dev/null | awk '
      $2 == "T" && $3 ~ /^_/ { s = substr($3, 2); sub(/@[0-9]+$/, "", s); print s }
      $2 == "I" && $3 ~ /^__imp__.*@[0-9]+$/ { s = substr($3, 8); sub(/@[0-9]+$/, "", s); print s }' |
    sort -u | awk '
      /^[A-Za-z][A-Za-z0-9_]*$/ && !/^(Nt|Zw|Rtl|Ldr|Csr|Base|Wow64|Dbg|Etw|Wmi|Perf|Elf|Lsa|Sam|Ntms|I_|Internal|ord_|Eng|D3DKMT|Lpk|Wah|Wspiapi|Werp|Pss|IMP|[A-Z]+OBJ_)/ {
        n[++c] = $0; have[$0] = 1 }
      END { for (k = 1; k <= c; k++) { s = n[k]
              if (s ~ /W$/ && (substr(s, 1, length(s) - 1) "A") in have) continue; print s } }' > "$tmp/cand$i"
done

# Step 2 over all DLLs, then step 3: a name goes to the first DLL row that
# exports it.
{
  sed 's/^fun //' "$tmp/kept" | awk '{print $1, $2}'
  for i in "${!dlls[@]}"; do
    awk -v d=$i 'FILENAME == ARGV[1] { want[$0] = 1; next } $0 in want { print $0, d }' "$tmp/declared" "$tmp/cand$i"
  done
} | awk '!seen[$1]++' > "$tmp/rows"
awk '{print $1}' "$tmp/rows" >> "$tmp/taken"
for i in "${!dlls[@]}"; do
  have=$(awk -v d=$i 'NR > '$KEPT' && $2 == d' "$tmp/rows" | wc -l)
  want=$(( ${quota[$i]} - have ))
  [ $want -gt 0 ] || continue
  awk 'FILENAME == ARGV[1] { t[$0] = 1; next } !($0 in t) { print length($0), $0 }' "$tmp/taken" "$tmp/cand$i" | sort -k1,1n -k2,2 |
    awk -v w=$want -v d=$i 'NR <= w { print $2, d }' > "$tmp/fill"
  cat "$tmp/fill" >> "$tmp/rows"
  awk '{print $1}' "$tmp/fill" >> "$tmp/taken"
done

missing=$(awk 'FILENAME == ARGV[1] { r[$1] = 1; next } !($0 in r)' "$tmp/rows" "$tmp/declared")
[ -z "$missing" ] || { echo "declared without a row:" $missing >&2; exit 1; }
n=$(wc -l < "$tmp/rows")
if [ "$n" != $TOTAL ]; then
  echo "the rule gives $n rows, not $TOTAL; per DLL row:" $(awk 'NR > '$KEPT' { c[$2]++ } END { for (d = 2; d < 32; d++) printf " %d:%d", d, c[d] }' "$tmp/rows") >&2
  exit 1
fi
[ "$(awk '{print $1}' "$tmp/rows" | sort | uniq -d | wc -l)" = 0 ] || { echo "a name repeats" >&2; exit 1; }

{
  echo "# extended_rows.txt - the extended native-function table: the DLL rows"
  echo "# (\"dll name\", row 0 up) and the function rows (\"fun name dll-row\","
  echo "# native row 928 up). Images carry the row numbers: the lists only grow"
  echo "# at their end. Written by tools/extended_rows.sh; src/qvfunc.cpp is"
  echo "# generated from it by the build."
  for d in "${dlls[@]}"; do echo "dll $d.dll"; done
  awk '{ print "fun", $1, $2 }' "$tmp/rows"
} > "$list.new"
mv "$list.new" "$list"
echo "$list: $n rows"

# The rows this Wine's DLLs lack, for the tests (when Wine's DLLs are here).
wine_dlls=/usr/lib/i386-linux-gnu/wine/i386-windows
lacks=$top/tests/modules/wine_lacks.txt
if [ -d "$wine_dlls" ]; then
  {
    echo "# Rows of runtime/extended_rows.txt that this Wine's DLLs do not export"
    echo "# (objdump -p of wine/i386-windows/<dll>; glut32.dll is not shipped):"
    echo "# tests that bind extended rows leave them out. One \"dll name\" a line."
    for i in "${!dlls[@]}"; do
      [ $i -ge 2 ] || continue
      d=$(echo "${dlls[$i]}" | tr 'A-Z' 'a-z')
      : > "$tmp/wine"
      [ -f "$wine_dlls/$d.dll" ] && objdump -p "$wine_dlls/$d.dll" | awk '/\[ *[0-9]+\]/ { print $NF }' > "$tmp/wine"
      awk -v d=$i -v n="$d.dll" 'FILENAME == ARGV[1] { w[$1] = 1; next } $2 == d && !($1 in w) { print n, $1 }' \
        "$tmp/wine" "$tmp/rows"
    done
  } > "$lacks"
  echo "$lacks: $(grep -vc '^#' "$lacks") rows"
fi
