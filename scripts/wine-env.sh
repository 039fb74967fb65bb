# Sourced by the build and test scripts: a private Wine prefix under the build
# folder, quiet, without a display, and one persistent wine server for the
# whole run. qv_wine_start brings both up (qv_wine_boot the prefix alone), or
# says why it cannot and fails.
: "${BUILD_DIR:=build}"
export WINEPREFIX="$(cd "$BUILD_DIR" && pwd)/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
export WINEARCH=win32
unset DISPLAY WAYLAND_DISPLAY

# How often qv_wine_start tries a first program before it gives up, a second
# apart.
: "${QV_WINE_TRIES:=30}"

# The last lines of a log file, indented, on standard error.
qv_wine_show_log() {
  [ -s "$1" ] && sed -n 's/^/    /p' "$1" | tail -n 20 >&2
  return 0
}

# Makes the prefix when it does not exist yet, one boot at a time (scripts
# may start together); says why and fails when it cannot.
qv_wine_boot() {
  local log="$WINEPREFIX.log"
  local tool
  for tool in wine wineboot wineserver flock; do
    if ! command -v "$tool" >/dev/null; then
      echo "qv_wine_boot: $tool is not installed (scripts/setup.sh installs Wine)" >&2
      return 1
    fi
  done
  if ! mkdir -p "$WINEPREFIX"; then
    echo "qv_wine_boot: cannot create the Wine prefix $WINEPREFIX" >&2
    return 1
  fi
  (
    if ! flock 9; then
      echo "qv_wine_boot: cannot lock $WINEPREFIX.lock" >&2
      exit 1
    fi
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      if ! wineboot -i </dev/null >"$log" 2>&1; then
        echo "qv_wine_boot: wineboot -i failed for $WINEPREFIX:" >&2
        qv_wine_show_log "$log"
        exit 1
      fi
      wineserver -w
      if [ ! -f "$WINEPREFIX/system.reg" ]; then
        echo "qv_wine_boot: wineboot -i left no system.reg in $WINEPREFIX:" >&2
        qv_wine_show_log "$log"
        exit 1
      fi
    fi
  ) 9>"$WINEPREFIX.lock"
}

# The prefix, its persistent server and a first program that ran.
qv_wine_start() {
  local log="$WINEPREFIX.log"
  qv_wine_boot || return 1
  # The server detaches once it serves the prefix; 2 means that one serves
  # it already.
  local status=0
  wineserver -p </dev/null >"$log" 2>&1 || status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 2 ]; then
    echo "qv_wine_start: wineserver -p failed (status $status) for $WINEPREFIX:" >&2
    qv_wine_show_log "$log"
    return 1
  fi
  # Bring up Wine's background services now, with their output going to the
  # log: started later from a test they would hold the test's output pipe
  # open. The first program also shows that the server answers.
  local try=1
  until wine cmd /c exit </dev/null >"$log" 2>&1; do
    if [ "$try" -ge "$QV_WINE_TRIES" ]; then
      echo "qv_wine_start: no Wine program runs in $WINEPREFIX after $try tries:" >&2
      qv_wine_show_log "$log"
      return 1
    fi
    try=$((try + 1))
    sleep 1
  done
  # The desktop process likewise: the first window of a run (a message box
  # of a test, which returns at once without a display) would start it with
  # that test's output pipe. rundll32 without arguments makes a window and
  # ends.
  if ! wine rundll32.exe </dev/null >"$log" 2>&1; then
    echo "qv_wine_start: the Wine desktop of $WINEPREFIX cannot be brought up:" >&2
    qv_wine_show_log "$log"
    return 1
  fi
}

# Ends the prefix's server and waits until it is gone; when none runs there
# is nothing to end.
qv_wine_stop() {
  if wineserver -k 2>/dev/null; then
    wineserver -w
  fi
}
