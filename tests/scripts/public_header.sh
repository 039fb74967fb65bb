#!/usr/bin/env bash
# The public header "qvapi.h" as a program that uses it sees it: plain C (and
# C++), with and without QVTEST, read before the C headers that declare the
# names it maps; in a test build the mapped calls reach the tracked twins.
# Usage: bash public_header.sh <build dir>   (run from a scratch folder)
set -u
include="$(cd "$(dirname "$0")/../../include" && pwd)"
work="$(pwd)/public_header_$$"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

cat > "$work/use.c" <<'EOF'
#include "qvapi.h"
#include <stdlib.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

int use_header(void)
{
    char *p = (char *)malloc(10);
    char *q = (char *)calloc(2, 5);
    FILE *f = fopen("x", "rb");
    FILE *t = tmpfile();
    HASH_TABLE *tab = NULL;
    QV_BUFFER b = {NULL, 0, 0};
    int pos;
    p = (char *)realloc(p, 20);
    QV_realloc(&q, 30);
    if (f)
        fclose(f);
    if (t)
        fclose(t);
    free(p);
    free(q);
    QV_ADD_CODEBUF(b, "abc", 3);
    pos = QV_hashAddA(&tab, "a", 1);
    QV_hashSetKey(tab, pos, 7);
    return QV_hashGetNamelen(tab, pos) + QV_hashGetKey(tab, pos) + QV_hashFindW(NULL, L"a", 1);
}

#ifdef __cplusplus
/* The defaults of the page and image calls. */
int use_defaults(void *img)
{
    return QV_htmlLoad("p.htm") != NULL && QV_htmlLoad() == NULL ? QV_ImageCreate(img, 1, 1) : 0;
}
#endif
EOF

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

compile() {  # compiler, language, defines, object
  "$1" -x "$2" -Wall -Werror -c $3 -I"$include" "$work/use.c" -o "$4" 2>&1
}

for lang in c c++; do
  cc=i686-w64-mingw32-gcc-posix
  std=-std=gnu99
  [ "$lang" = c++ ] && { cc=i686-w64-mingw32-g++-posix; std=-std=gnu++17; }
  for mode in plain QVTEST; do
    defs="$std"
    [ "$mode" = QVTEST ] && defs="$std -DQVTEST"
    obj="$work/use_${lang/+/p}_$mode.o"
    if ! out=$(compile "$cc" "$lang" "$defs" "$obj"); then
      fail "$lang $mode: the header does not compile"
      echo "$out"
      continue
    fi
    undefined=$(i686-w64-mingw32-nm -u "$obj")
    for name in malloc calloc realloc free fopen tmpfile fclose QV_realloc QV_hashAddA; do
      twin="QVC_${name#QV_}"
      if [ "$mode" = QVTEST ]; then
        grep -qw "_$twin" <<<"$undefined" || fail "$lang $mode: $name does not reach $twin"
        grep -qw "_$name" <<<"$undefined" && fail "$lang $mode: $name is still called directly"
      else
        grep -qw "_$twin" <<<"$undefined" && fail "$lang $mode: $name reaches $twin outside a test build"
      fi
    done
    echo "ok: $lang $mode"
  done
done

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all public header checks passed"
