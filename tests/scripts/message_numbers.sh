#!/usr/bin/env bash
# Every message number that library code reports has a line in data/qv.cmp
# and a row in the reporter's kinds table.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
file="$root/data/qv.cmp"
table="$root/compiler/driver/message_args.cpp"
dirs=()
for d in compiler backend runtime stub launcher; do [ -d "$root/$d" ] && dirs+=("$root/$d"); done
reports=$(grep -rhoE '(QV_compile_err|report_token_error)\( *[0-9]{4}\b|pp_err\( *edt, *[0-9]{4}\b' \
              --include='*.cpp' "${dirs[@]}") || { echo "no reports found (grep status $?)"; exit 1; }
numbers=$(printf '%s\n' "$reports" | grep -oE '[0-9]{4}$' | sort -u)
status=0
for n in $numbers; do
    if [ "$n" = 4799 ]; then
        grep -q $'^C_4799: ' "$file" || { echo "C_4799 line missing"; status=1; }
    elif ! grep -q "^C$n: " "$file"; then
        echo "C$n is reported but has no line in qv.cmp"; status=1
    fi
    grep -q "{ $n, \"" "$table" || { echo "C$n has no row in the kinds table"; status=1; }
done
# Lines end in CR LF.
if grep -q $'[^\r]$' "$file"; then echo "qv.cmp has a line without CR LF"; status=1; fi
exit $status
