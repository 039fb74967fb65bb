# Sourced by the scripts that run programs with tool_qvrun on a private copy
# of the built install folder. Expects BUILD_DIR (absolute) and the name of
# the script's scratch folder in $1; sets root, tool and work (removed at
# exit) and brings up Wine, or fails the script. qvrun_fresh_install makes
# $work/inst a copy of the install folder with an empty module cache.
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)"
source "$root/scripts/wine-env.sh"
qv_wine_start || { echo "FAIL: the Wine prefix or its server cannot be brought up"; exit 1; }
tool="$BUILD_DIR/tests/tool_qvrun.exe"
[ -f "$tool" ] || { echo "FAIL: $tool not built"; exit 1; }
work="$(pwd)/$1_$$"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

qvrun_fresh_install() {
    rm -rf "$work/inst"
    cp -r "$BUILD_DIR/dist" "$work/inst"
    rm -rf "$work/inst/www"
    mkdir -p "$work/inst/www"
}

# Runs source file $1 with the install copy; output (both streams, without
# carriage returns) in file $2.
qvrun_program() {
    wine "$tool" "$(winepath -w "$work/inst" 2>/dev/null)" "$(winepath -w "$1" 2>/dev/null)" 2>&1 | tr -d '\r' > "$2"
}
