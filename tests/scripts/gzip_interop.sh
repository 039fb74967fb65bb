#!/usr/bin/env bash
# Interoperation of the library's gzip codec with the host's gzip tool:
# members written by QV_compress decode with `gzip -d`, and members that gzip
# writes (with the file name stored) decode with QV_uncompress.
# Usage: bash gzip_interop.sh <build dir>   (run from a scratch folder)
set -u
BUILD_DIR="$(cd "$1" && pwd)"
export BUILD_DIR
source "$(dirname "$0")/../../scripts/wine-env.sh"
qv_wine_start || { echo "FAIL: the Wine prefix or its server cannot be brought up"; exit 1; }

tool="$BUILD_DIR/tests/tool_qvgzip.exe"
work="$(pwd)/gzip_interop_$$"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

winpath() { local p="${1//\//\\}"; printf 'Z:%s' "$p"; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Inputs: empty, one byte, text, incompressible, long runs, larger than the
# codec's 8 KiB buffers.
: > "$work/empty.dat"
printf 'x' > "$work/one.dat"
seq 1 40000 > "$work/text.dat"
head -c 300000 /dev/urandom > "$work/random.dat"
head -c 100000 /dev/zero > "$work/zeros.dat"
{ seq 1 3000; head -c 20000 /dev/urandom; seq 5000 9000; } > "$work/mixed.dat"

for f in empty one text random zeros mixed; do
  in="$work/$f.dat"
  size=$(stat -c %s "$in")

  # QV_compress -> gzip -d
  if wine "$tool" c "$(winpath "$in")" "$(winpath "$work/$f.qv.gz")" >/dev/null 2>&1; then
    if gzip -t "$work/$f.qv.gz" 2>/dev/null && gzip -dc "$work/$f.qv.gz" > "$work/$f.qv.out" \
       && cmp -s "$in" "$work/$f.qv.out"; then
      echo "ok: $f ($size bytes) compressed by QV_compress decodes with gzip -d"
    else
      fail "$f: gzip -d does not reproduce the input from QV_compress's member"
    fi
  else
    fail "$f: tool_qvgzip c failed"
  fi

  # gzip (name stored, flag 8) -> QV_uncompress
  for level in 1 9; do
    cp "$in" "$work/$f.L$level"
    gzip -$level -f "$work/$f.L$level"
    member="$work/$f.L$level.gz"
    flags=$(od -An -tu1 -j3 -N1 "$member" | tr -d ' ')
    if [ $((flags & 8)) -eq 0 ]; then
      fail "$f: gzip -$level did not store the file name"
    fi
    if [ "$size" -eq 0 ]; then
      # An empty member has nothing to produce: the codec reports failure.
      if wine "$tool" d "$(winpath "$member")" "$(winpath "$work/$f.gz$level.out")" >/dev/null 2>&1; then
        fail "$f: empty gzip member decoded as a success"
      else
        echo "ok: $f member of gzip -$level gives no output (result 0)"
      fi
      continue
    fi
    if wine "$tool" d "$(winpath "$member")" "$(winpath "$work/$f.gz$level.out")" >/dev/null 2>&1 \
       && cmp -s "$in" "$work/$f.gz$level.out"; then
      echo "ok: $f ($size bytes) written by gzip -$level with its name decodes with QV_uncompress"
    else
      fail "$f: QV_uncompress does not reproduce the input from gzip -$level's member"
    fi
  done
done

# A member of gzip with a damaged CRC is refused.
cp "$work/text.L9.gz" "$work/bad.gz"
len=$(stat -c %s "$work/bad.gz")
old=$(od -An -tu1 -j$((len - 8)) -N1 "$work/bad.gz" | tr -d ' ')
printf "\\$(printf %o $((old ^ 1)))" | dd of="$work/bad.gz" bs=1 seek=$((len - 8)) conv=notrunc 2>/dev/null
if wine "$tool" d "$(winpath "$work/bad.gz")" "$(winpath "$work/bad.out")" >/dev/null 2>&1; then
  fail "a gzip member with a damaged CRC decoded as a success"
else
  echo "ok: a gzip member with a damaged CRC is refused"
fi

if [ "$failures" -ne 0 ]; then
  echo "$failures check(s) failed"
  exit 1
fi
echo "all gzip interoperation checks passed"
