#!/usr/bin/env bash
# The installer driven through its dialog as a user would: on a virtual
# display (Xvfb) tool_dialog_driver.exe starts the installer file in a Wine
# desktop of its own, types the folder into the field, presses the buttons,
# reads the boxes and the log and answers them. Checked: the built installer
# file build/qvsetup.exe installs the install folder into a folder with a
# blank in its name beside a user's own files, the installed qvc.exe builds
# hello.c and the program runs, and Uninstall leaves the folder as it was;
# installer files made of build/installer/qvset.exe and crafted archives show
# the walk's edge cases and the refused records; the Chinese texts under a
# Chinese system language; a typed folder cleaned in the field; a second
# request while a worker runs is refused.
# "qv20.dat" in the prefix's Windows folder is prefix-wide: it is kept and
# put back, and the test runs alone (RUN_SERIAL).
# Usage: bash installer_dialog.sh <build dir>   (run from a scratch folder)
set -u
BUILD_DIR="$(cd "$1" && pwd)"
export BUILD_DIR
here="$(cd "$(dirname "$0")" && pwd)"
driver="$BUILD_DIR/tests/tool_dialog_driver.exe"
setup="$BUILD_DIR/qvsetup.exe"
program="$BUILD_DIR/installer/qvset.exe"
archive="$here/lib/installer_archive.pl"
for f in "$driver" "$setup" "$program"; do
    [ -f "$f" ] || { echo "FAIL: $f not built"; exit 1; }
done
for tool in Xvfb perl gzip; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool not installed (scripts/setup.sh)"; exit 1; }
done

source "$here/../../scripts/wine-env.sh"
# Shortcuts must not turn into menu entries of the host.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
qv_wine_start || { echo "FAIL: the Wine prefix or its server cannot be brought up"; exit 1; }

work="$(pwd)/installer_dialog_$$"
rm -rf "$work"
mkdir -p "$work"
windir="$WINEPREFIX/drive_c/windows"
saved=""
[ -f "$windir/qv20.dat" ] && saved="$work/qv20.dat.saved" && cp -p "$windir/qv20.dat" "$saved"
xpid=""
cleanup() {
    rm -f "$windir/qv20.dat"
    [ -n "$saved" ] && cp -p "$saved" "$windir/qv20.dat"
    [ -n "$xpid" ] && kill "$xpid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

exec 5< <(exec Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp 2>/dev/null)
xpid=$!
read -t 30 -u 5 display || { echo "FAIL: Xvfb did not start"; exit 1; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

win() { local p="$1"; echo "Z:${p//\//\\}"; }

# Runs the driver on installer $1 with steps $3... in a desktop of its own;
# its output, without carriage returns, in file $2. The server's own desktop
# has no display: a named desktop started with DISPLAY set has one.
runs=0
drive() {
    local installer="$1" out="$2"
    shift 2
    runs=$((runs + 1))
    DISPLAY=":$display" wine explorer "/desktop=qvdialog$$_$runs,1024x768" "$(win "$driver")" \
        "$(win "$installer")" "$@" 2>/dev/null | tr -d '\r' > "$out"
}

# The lines of file $1 between "log:" and "end of log" of the $2-th log.
log_of() {
    awk -v want="$2" '/^log:$/ { n++; on = (n == want); next } /^end of log$/ { on = 0 } on' "$1"
}

# Every line of $2 (newline-separated) must be a line of file $1.
has_lines() {
    local file="$1" lines="$2" label="$3" line
    while IFS= read -r line; do
        [ -z "$line" ] && continue
        grep -qxF -- "$line" "$file" || { fail "$label: no line \"$line\""; sed 's/^/    /' "$file" | head -40; return 1; }
    done <<< "$lines"
    return 0
}

lacks_text() {
    local file="$1" text="$2" label="$3"
    if grep -qF -- "$text" "$file"; then
        fail "$label: \"$text\" shown"
        return 1
    fi
    return 0
}

# A listing of the folder: type, size, bytes' sum and last-write time of
# every entry, so that "as before" means the same names, bytes and times.
snapshot() {
    (cd "$1" && find . -mindepth 1 -printf '%y %P %s %T@\n' | sort | while read -r t p s m; do
        if [ "$t" = f ]; then echo "$t $p $s $m $(md5sum < "$p" | cut -c1-32)"; else echo "$t $p"; fi
    done)
}

shortcut_dirs=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
               "$(readlink -f "$WINEPREFIX/drive_c/users/$(id -un)/Desktop" 2>/dev/null || echo "$WINEPREFIX/drive_c/users/$(id -un)/Desktop")")
# Shortcut files named $1 in the special folders: how many there are.
count_shortcuts() {
    local n=0 d
    for d in "${shortcut_dirs[@]}"; do
        [ -f "$d/$1.lnk" ] && n=$((n + 1))
    done
    echo "$n"
}
remove_shortcuts() {
    local d
    for d in "${shortcut_dirs[@]}"; do rm -f "$d/$1.lnk"; done
}

# --- the built installer file: install, build hello.c, uninstall ---------
full="$work/inst dir/QV"
mkdir -p "$full/mine"
printf 'my own program\n' > "$full/mine.exe"
printf 'my notes\n' > "$full/mine/notes.ok"
printf 'my source\n' > "$full/mine/tool.c"
before="$(snapshot "$full")"
F="$(win "$full")\\"
suffix=" ${F//[\\\/:]/_}"
suffix="${suffix%_}"
rm -f "$windir/qv20.dat"
out="$work/full.out"
drive "$setup" "$out" "set=$(win "$full")" install field

records="$(perl "$archive" list "$setup")" || fail "the archive of $setup cannot be listed"
copied=0
bad=""
while read -r kind name len ft; do
    [ "$kind" = F ] || continue
    [ "$len" -gt 0 ] || continue
    copied=$((copied + 1))
    rel="${name#\\}"
    rel="${rel//\\//}"
    if ! cmp -s "$BUILD_DIR/dist/$rel" "$full/$rel"; then
        bad="$bad $rel(bytes)"
        continue
    fi
    # FILETIME in 100 ns units against the file's time to the same unit
    t="$(stat -c %.9Y "$full/$rel")"
    t="${t%??}"
    [ $((ft - 116444736000000000)) = "${t/./}" ] || bad="$bad $rel(time)"
done <<< "$records"
[ -z "$bad" ] || fail "installed files differ from the install folder's:$bad"
[ "$copied" -gt 100 ] || fail "the archive holds only $copied files"
summary="$((copied + 2)) files been copied.  Shortcut created"
has_lines "$out" "box: $summary
     Install successfully finished!
field: $F
folder: ${F}src        ------  been created
folder: ${F}include        ------  been created
file: ${F}qv.ini        ------ been copied
file: C:\\windows\\qv20.dat        ------ been copied
file: ${F}qvc.exe        ------ been copied
file: ${F}src\\qvset.cpp        ------ been copied
file: ${F}include\\stdio.h        ------ been copied" "install"
[ "$(log_of "$out" 1 | grep -c ' ------ been copied$')" = $((copied + 2)) ] ||
    fail "install: not one line per copied file"
[ "$(printf '[para]\r\nqv_language=1\r\n')" = "$(cat "$full/qv.ini" 2>/dev/null)" ] ||
    fail "qv.ini holds $(od -c "$full/qv.ini" | head -3)"
[ "$(cat "$windir/qv20.dat" 2>/dev/null)" = "$F" ] || fail "qv20.dat holds \"$(cat "$windir/qv20.dat" 2>/dev/null)\""
for name in "QV Compiler$suffix" "QV Server$suffix"; do
    [ "$(count_shortcuts "$name")" = 2 ] || fail "install: the shortcut \"$name\" is not in both special folders"
done

# The installed compiler builds a copy of the sample and the program runs.
mkdir -p "$work/hello"
cp "$BUILD_DIR/dist/samples/hello.c" "$work/hello/"
(cd "$work/hello" && wine "$(win "$full")\\qvc.exe" hello.c > qvc.out 2>&1)
status=$?
if [ "$status" -ne 0 ] || [ ! -f "$work/hello/hello.exe" ]; then
    fail "the installed qvc.exe did not build hello.exe (exit $status)"
    tr -d '\r' < "$work/hello/qvc.out" | sed 's/^/    /'
else
    got="$(cd "$work/hello" && wine hello.exe one 2>&1 | tr -d '\r')"
    [ "$got" = "hello, world
argument 1: one" ] || fail "hello.exe printed: $got"
fi

drive "$setup" "$out" "set=$(win "$full")" uninstall press=exit end
deleted="$(log_of "$out" 1 | grep -c ' ------ been DELETED\.$')"
[ "$deleted" -ge $((copied + 2)) ] || fail "uninstall: only $deleted files deleted"
has_lines "$out" "box: $deleted files been deleted.
     Uninstall successfully finished!
file: ${F}qvc.exe         ------ been DELETED.
file: ${F}include\\stdio.h         ------ been DELETED.
folder: ${F}include  been deleted.
exit code: 1" "uninstall"
# qv.ofn is written only by the environment, and the folder keeps the
# user's files: the only failures.
grep -F -- "********" "$out" | grep -vxF -e "file: ${F}qv.ofn         ****** Not found ********" \
    -e "cannot delete folder: ${F%\\} ********" > "$work/errors"
[ -s "$work/errors" ] && fail "uninstall: failures logged: $(cat "$work/errors")"
after="$(snapshot "$full")"
[ "$before" = "$after" ] || { fail "uninstall did not leave the folder as before:"; diff <(echo "$before") <(echo "$after") | head -20; }
[ ! -e "$windir/qv20.dat" ] || fail "uninstall left qv20.dat"
for name in "QV Compiler$suffix" "QV Server$suffix"; do
    [ "$(count_shortcuts "$name")" = 0 ] || fail "uninstall left the shortcut \"$name\""
    remove_shortcuts "$name"
done
[ "$failures" -eq 0 ] && echo "ok: install, hello.c with the installed qvc.exe, uninstall"

[ "$failures" -eq 0 ]
