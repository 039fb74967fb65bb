# Sourced by the build scripts: a private Wine prefix under the build folder,
# quiet, without a display, and one persistent wine server for the whole run.
: "${BUILD_DIR:=build}"
export WINEPREFIX="$(cd "$BUILD_DIR" && pwd)/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32
unset DISPLAY WAYLAND_DISPLAY

qv_wine_start() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    wineboot -i >/dev/null 2>&1 || true
    wineserver -w
  fi
  wineserver -p >/dev/null 2>&1 &
  sleep 0.2
  # Bring up Wine's background services now, with their output going nowhere:
  # started later from a test they would hold the test's output pipe open.
  wine cmd /c exit >/dev/null 2>&1 || true
}

qv_wine_stop() {
  wineserver -k >/dev/null 2>&1 || true
}
