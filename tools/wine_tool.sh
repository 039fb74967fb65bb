#!/usr/bin/env bash
# Runs a Windows build tool under the build folder's Wine prefix (the same
# prefix settings as scripts/wine-env.sh). The prefix is made first when it
# does not exist yet; a failure of either step fails the build with its
# cause shown.
#
#   wine_tool.sh <build folder> <program> [arguments]
set -uo pipefail
if [ $# -lt 2 ]; then
  echo "usage: wine_tool.sh <build folder> <program> [arguments]" >&2
  exit 2
fi
BUILD_DIR="$1"
shift
export BUILD_DIR
source "$(dirname "$0")/../scripts/wine-env.sh"
if ! command -v wine >/dev/null 2>&1; then
  echo "wine_tool.sh: wine is not installed; cannot run $1" >&2
  exit 1
fi
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  if ! log=$(wineboot -i 2>&1); then
    echo "wine_tool.sh: cannot make the Wine prefix $WINEPREFIX:" >&2
    echo "$log" >&2
    exit 1
  fi
  wineserver -w
fi
wine "$@"
rc=$?
if [ $rc -ne 0 ]; then
  echo "wine_tool.sh: $1 failed with exit code $rc" >&2
  exit $rc
fi
