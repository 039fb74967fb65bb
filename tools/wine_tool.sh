#!/usr/bin/env bash
# Runs a Windows build tool under the build folder's Wine prefix (the same
# prefix settings as scripts/wine-env.sh). The prefix is made first when it
# does not exist yet (one boot at a time, as the test scripts do); a failure
# of either step fails the build with its cause shown.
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
if ! qv_wine_boot; then
  echo "wine_tool.sh: no Wine prefix to run $1 in" >&2
  exit 1
fi
wine "$@"
rc=$?
if [ $rc -ne 0 ]; then
  echo "wine_tool.sh: $1 failed with exit code $rc" >&2
  exit $rc
fi
