#!/usr/bin/env bash
# Trace lines drawn by the default drawer reach the desktop: on a virtual
# display (Xvfb) with a Wine prefix of its own, tool_trace_draw.exe draws
# line 0 and line 1 and reads the screen back; each line must have changed
# pixels in its own band, and line 1's band must be untouched before it is
# drawn.
# Usage: bash trace_lines_desktop.sh <build dir>   (run from a scratch folder)
set -u
BUILD_DIR="$(cd "$1" && pwd)"
tool="$BUILD_DIR/tests/tool_trace_draw.exe"
[ -f "$tool" ] || { echo "FAIL: $tool not built"; exit 1; }
command -v Xvfb >/dev/null || { echo "FAIL: Xvfb not installed"; exit 1; }

exec 5< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xpid=$!
read -t 20 -u 5 display || { echo "FAIL: Xvfb did not start"; exit 1; }
export BUILD_DIR
source "$(dirname "$0")/../../scripts/wine-env.sh"
export WINEPREFIX="$BUILD_DIR/wineprefix-display"
export DISPLAY=":$display"
cleanup() { qv_wine_stop; kill "$xpid" 2>/dev/null; }
trap cleanup EXIT
qv_wine_start || { echo "FAIL: the Wine prefix or its server cannot be brought up"; exit 1; }

out="$(wine "$tool" 2>/dev/null | tr -d '\r')"
echo "$out"
set -- $out
[ "${1:-}" = line0 ] || { echo "FAIL: unexpected output"; exit 1; }
[ "$2" -gt 100 ] || { echo "FAIL: line 0 drew nothing"; exit 1; }
[ "$4" -eq 0 ] || { echo "FAIL: line 1's band changed before it was drawn"; exit 1; }
[ "$6" -gt 100 ] || { echo "FAIL: line 1 drew nothing"; exit 1; }
echo "OK"
