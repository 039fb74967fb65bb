#!/usr/bin/env bash
# qv_wine_start of scripts/wine-env.sh brings up the build's prefix, and when
# a prefix or its server cannot be brought up it fails and says why: a prefix
# folder that cannot be made, and a prefix that no Wine program runs in (a
# 64-bit setting for the 32-bit prefix).
# Usage: bash wine_start.sh <build dir>   (run from a scratch folder)
set -u
BUILD_DIR="$(cd "$1" && pwd)"
export BUILD_DIR
source "$(dirname "$0")/../../scripts/wine-env.sh"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if qv_wine_start; then
  echo "ok: the build's prefix is up"
else
  fail "qv_wine_start failed for the build's prefix"
fi

blocker="$(pwd)/wine_start_$$"
: > "$blocker"
trap 'rm -f "$blocker"' EXIT

# label, the text the message must hold, the settings of the failing start
cases=(
  "a prefix folder that cannot be made|cannot create the Wine prefix|WINEPREFIX=$blocker/prefix"
  "a prefix that no program runs in|no Wine program runs in|WINEARCH=win64"
)
for c in "${cases[@]}"; do
  IFS='|' read -r label want setting <<< "$c"
  out="$( (export "$setting" QV_WINE_TRIES=2; qv_wine_start) 2>&1 )"
  status=$?
  if [ "$status" -eq 0 ]; then
    fail "$label: qv_wine_start succeeded"
  elif ! grep -qF -- "$want" <<< "$out"; then
    fail "$label: the message does not say why:"
    printf '%s\n' "$out"
  else
    echo "ok: $label fails with the cause shown"
  fi
done

[ "$failures" -eq 0 ]
