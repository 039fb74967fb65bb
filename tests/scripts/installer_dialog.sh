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
# The special folders of the shortcuts (the desktop is a link to the home).
shortcut_dirs=("$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs"
               "$(readlink -f "$WINEPREFIX/drive_c/users/$(id -un)/Desktop" 2>/dev/null || echo "$WINEPREFIX/drive_c/users/$(id -un)/Desktop")")
[ -f "$windir/qv20.dat" ] && saved="$work/qv20.dat.saved" && cp -p "$windir/qv20.dat" "$saved"
xpid=""
cleanup() {
    local d
    # the shortcuts of this run's folders, whatever a failed case left
    for d in "${shortcut_dirs[@]}"; do rm -f "$d/"*"_installer_dialog_$$_"*.lnk; done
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
# its output, without carriage returns, in file $2; $case_env holds settings
# for the run (VAR=value ...). The server's own desktop has no display: a
# named desktop started with DISPLAY set has one.
case_env=""
drive() {
    local installer="$1" out="$2"
    shift 2
    DISPLAY=":$display" env $case_env wine explorer "/desktop=qvdialog$$_$(basename "$out" .out),1024x768" "$(win "$driver")" \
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

# Shortcut files named $1 in the special folders: how many there are.
count_shortcuts() {
    local n=0 d
    for d in "${shortcut_dirs[@]}"; do
        [ -f "$d/$1.lnk" ] && n=$((n + 1))
    done
    echo "$n"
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
cmp -s <(printf '[para]\r\nqv_language=1\r\n') "$full/qv.ini" ||
    fail "qv.ini holds $(od -c "$full/qv.ini" | head -3)"
cmp -s <(printf '%s' "$F") "$windir/qv20.dat" || fail "qv20.dat holds $(od -c "$windir/qv20.dat" | head -3)"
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

# Built in place too: Uninstall removes what the system wrote beside its
# own files.
(cd "$full/samples" && wine ..\\qvc.exe hello.c > "$work/hello/inplace.out" 2>&1) ||
    fail "the installed qvc.exe did not build samples\\hello.c in place"
[ -f "$full/samples/hello.exe" ] || fail "no samples\\hello.exe"

drive "$setup" "$work/full2.out" "set=$(win "$full")" uninstall exit end
out="$work/full2.out"
deleted="$(log_of "$out" 1 | grep -c ' ------ been DELETED\.$')"
[ "$deleted" -ge $((copied + 2)) ] || fail "uninstall: only $deleted files deleted"
has_lines "$out" "box: $deleted files been deleted.
     Uninstall successfully finished!
file: ${F}qvc.exe         ------ been DELETED.
file: ${F}include\\stdio.h         ------ been DELETED.
file: ${F}samples\\hello.exe         ------ been DELETED.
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
done
[ "$failures" -eq 0 ] && echo "ok: install, hello.c with the installed qvc.exe, uninstall"

# --- crafted archives behind build/installer/qvset.exe --------------------
# label | folder (below $work/crafted) | records (installer_archive.pl craft)
# | files made before the run (path=text, "@ro" at the end: read-only;
# "@win:" first: in the Windows folder; "@lnkfile:name": a shortcut file of
# that name in both special folders) | steps | lines the output must hold
# ("~" first: a regular expression; "!" first: a text no line may hold)
# | files there afterwards (path=text, printf escapes; "@t" at the end: the
# archive's time; "@win:" as before; "@lnk:name=n": n shortcuts of that name)
# | paths not there afterwards | settings (VAR=value ...)
# Each item list is ';'-separated. In every field @F@ is the folder as the
# installer names it (Windows, final backslash), @D@ the same without the
# backslash, @W@ the crafted folders' parent (Windows), @Rn@ the file offset
# of record n (from 1), @S@ the shortcut suffix, @SW@ that of @W@, @L@ the
# build's locales.
crafted_cases=(
"empty archive, folder typed with '/', '//' and blanks|typed/slash dir|||set=  @U@//typed//slash dir///  ;install;field;uninstall;exit;end|field: @F@;box: 2 files been copied.  Shortcut created;     Install successfully finished!;folder: @D@        ------  been created;file: @F@qv.ini        ------ been copied;file: C:\windows\qv20.dat        ------ been copied;box: 0 files been deleted.;     Uninstall successfully finished!;exit code: 1|qv.ini=[para]\r\nqv_language=1\r\n||"
"walk: files, an empty member, '.exp' over '.cpp', a placeholder, a cut last record|walk|D:;F:\a.txt=alpha;F:\prog.c=int main;Z:\zero.txt;D:src;F:src\kit.exp=kit image;Z:.src\gen.h;T:\b.txt=beta|src\kit.cpp=old source|set=@F@;install;exit;end|file: @F@a.txt        ------ been copied;file: @F@prog.c        ------ been copied;file: @F@zero.txt        ****** cannot be copied ********;file: @F@src\kit.exp        ------ been copied;box: ERROR: There are 1 files cannot be copied.  Shortcut created;     Install finished.;!gen.h;!b.txt;exit code: 1|a.txt=alpha@t;src\kit.exp=kit image@t|src\kit.cpp;zero.txt;b.txt;src\gen.h|"
"walk: uninstall deletes the installed files, the generated placeholder's file and the build of an installed source|walk|D:;F:\a.txt=alpha;F:\prog.c=int main;Z:\zero.txt;D:src;F:src\kit.exp=kit image;Z:.src\gen.h;T:\b.txt=beta|src\gen.h=generated;prog.exe=built|set=@F@;uninstall;exit;end|file: @F@a.txt         ------ been DELETED.;file: @F@src\kit.exp         ------ been DELETED.;file: @F@src\gen.h         ------ been DELETED.;file: @F@prog.exe         ------ been DELETED.;file: @F@qv.ini         ------ been DELETED.;file: C:\windows\qv20.dat         ------ been DELETED.;box: 7 files been deleted.;     Uninstall successfully finished!;!zero.txt;!b.txt;exit code: 1||.|"
"names outside the folder are refused|refused/in|D:;F:\..\out1.txt=x;F:@W@\refused\out2.txt=x;F:\\\\out3.txt=x;F:src\..\..\out4.txt=x;D:..\out5;F:\ok.txt=fine||set=@F@;install;exit;end|file: \..\out1.txt        ****** cannot be copied (name refused) ********;file: @W@\refused\out2.txt        ****** cannot be copied (name refused) ********;file: \\\\out3.txt        ****** cannot be copied (name refused) ********;file: src\..\..\out4.txt        ****** cannot be copied (name refused) ********;file: ..\out5        ****** cannot be copied (name refused) ********;file: @F@ok.txt        ------ been copied;box: ERROR: There are 5 files cannot be copied.  Shortcut created;exit code: 1|ok.txt=fine|../out1.txt;../out2.txt;../out4.txt;../out5;out3.txt|"
"uninstall deletes nothing outside the folder|refused/in|D:;F:\..\out1.txt=x;F:@W@\refused\out2.txt=x;F:\\\\out3.txt=x;F:src\..\..\out4.txt=x;D:..\out5;F:\ok.txt=fine|../out1.txt=keep;../out2.txt=keep;../out4.txt=keep|set=@F@;uninstall;exit;end|file: \..\out1.txt         ****** Not found (name refused) ********;file: @F@ok.txt         ------ been DELETED.;box: 3 files been deleted.;     Uninstall finished.;exit code: 1|../out1.txt=keep;../out2.txt=keep;../out4.txt=keep|ok.txt|"
"a negative name length ends the walk|negname|D:;F:\first.txt=one;N:-2;F:\after.txt=two||set=@F@;install;exit;end|file: @F@first.txt        ------ been copied;archive: damaged record at @R3@ ********;box: ERROR: There are 1 files cannot be copied.  Shortcut created;exit code: 1|first.txt=one|after.txt|"
"a negative data length ends the walk|negdata|D:;L:\neg.txt=-5;F:\after.txt=two||set=@F@;install;exit;end|archive: damaged record at @R2@ ********;box: ERROR: There are 1 files cannot be copied.  Shortcut created;exit code: 1||neg.txt;after.txt|"
"a damaged member and a read-only file are reported and not written; a damaged '.exp' keeps its '.cpp'|damaged|D:;X:\bad.txt=some text;F:\ro.txt=new;F:\good.txt=good;X:\kit.exp=kit image|ro.txt=old@ro;kit.cpp=source|set=@F@;install;exit;end|file: @F@bad.txt        ****** cannot be copied (damaged data) ********;file: @F@ro.txt        ****** cannot be copied (read-only file kept) ********;file: @F@good.txt        ------ been copied;file: @F@kit.exp        ****** cannot be copied (damaged data) ********;box: ERROR: There are 3 files cannot be copied.  Shortcut created;exit code: 1|good.txt=good@t;ro.txt=old;kit.cpp=source|bad.txt;kit.exp|"
"Chinese system language: titles, qv.ini, shortcut names|chinese|D:;F:\qv.exe=one;F:\qvs.exe=two||set=@F@;titles;install;exit;end|~title: QV20 C/C\+\+编译器   20\.93   [A-Z][a-z][a-z] [ 0-9][0-9] [0-9]{4};button 1000: 安装 (Install);button 1001: 卸载 (Uninstall);button 1002: 退出 (Exit);box: 4 files been copied.  Shortcut created;exit code: 1|qv.ini=[para]\r\nqv_language=0\r\n;@lnk:QV编译器@S@=2;@lnk:QV服务器@S@=2||LOCPATH=@L@ LC_ALL=zh_CN.UTF-8"
"Chinese system language: uninstall removes the shortcuts|chinese|D:;F:\qv.exe=one;F:\qvs.exe=two||set=@F@;uninstall;exit;end|box: 4 files been deleted.;     Uninstall successfully finished!;exit code: 1|@lnk:QV编译器@S@=0;@lnk:QV服务器@S@=0|.|LOCPATH=@L@ LC_ALL=zh_CN.UTF-8"
"English titles; a second request while a worker runs is refused; another installation's qv20.dat stays|busy|D:;F:\a.txt=alpha|@win:qv20.dat=X:\other\|set=@F@;titles;press=uninstall;box;press=install;box;ok;press=close;box;ok;alive;ok;log;exit;end|~title: QV20 C/C\+\+ Compiler   20\.93   [A-Z][a-z][a-z] [ 0-9][0-9] [0-9]{4};button 1000: Install;button 1001: Uninstall;button 1002: Exit;box: 0 files been deleted.;box: Thread is in running.;alive;!qv20.dat;exit code: 1|@win:qv20.dat=X:\other\|.|"
"a folder typed with '*' deletes no other installation's shortcuts|wild*|D:;F:\a.txt=alpha|@lnkfile:QV Compiler@SW@_wildX;@lnkfile:QV Server@SW@_wildX|set=@F@;uninstall;exit;end|box: 0 files been deleted.;exit code: 1|@lnk:QV Compiler@SW@_wildX=2;@lnk:QV Server@SW@_wildX=2||"
)

# Wine names files through the host's locale: the Chinese cases need the
# zh_CN.UTF-8 locale, made once per build folder.
locales="$BUILD_DIR/locales"
if [ ! -d "$locales/zh_CN.UTF-8" ]; then
    mkdir -p "$locales"
    localedef -i zh_CN -f UTF-8 "$locales/zh_CN.UTF-8" ||
        fail "the zh_CN.UTF-8 locale cannot be made (scripts/setup.sh installs the package locales)"
fi
crafted="$work/crafted"
mkdir -p "$crafted"
W="$(win "$crafted")"
U="${W//\\//}"
crafted_suffix=" ${W//[\\\/:]/_}"
# Replaces the markers of a case's field; the record offsets come from $offsets.
fill() {
    local text="$1" i=1 off
    text="${text//@F@/$F}"
    text="${text//@D@/${F%\\}}"
    text="${text//@W@/$W}"
    text="${text//@U@/$U}"
    text="${text//@SW@/$crafted_suffix}"
    text="${text//@S@/$suffix}"
    text="${text//@L@/$locales}"
    for off in $offsets; do
        text="${text//@R$i@/$off}"
        i=$((i + 1))
    done
    printf '%s' "$text"
}
# A case's path ('\' or '/', relative to its folder) on the host.
place() {
    local rel="${1//\\//}"
    if [ "${rel:0:5}" = "@win:" ]; then
        echo "$windir/${rel:5}"
    else
        realpath -m "$dir/$rel"
    fi
}
n=0
offsets=""
for c in "${crafted_cases[@]}"; do
    IFS='|' read -r label folder recs pre steps want present absent env <<< "$c"
    n=$((n + 1))
    before=$failures
    dir="$crafted/$folder"
    F="$(win "$dir")\\"
    suffix=" ${F//[\\\/:]/_}"
    suffix="${suffix%_}"
    IFS=';' read -r -a items <<< "$(fill "$recs")"
    offsets="$(perl "$archive" craft "$program" "$work/case$n.exe" "${items[@]}")" ||
        { fail "$label: the archive cannot be made"; continue; }
    IFS=';' read -r -a items <<< "$(fill "$pre")"
    for item in "${items[@]}"; do
        if [ "${item:0:9}" = "@lnkfile:" ]; then
            for d in "${shortcut_dirs[@]}"; do printf 'other' > "$d/${item:9}.lnk"; done
            continue
        fi
        path="$(place "${item%%=*}")"
        text="${item#*=}"
        mkdir -p "$(dirname "$path")"
        printf '%s' "${text%@ro}" > "$path"
        [ "${text%@ro}" != "$text" ] && chmod a-w "$path"
    done
    IFS=';' read -r -a items <<< "$(fill "$steps")"
    out="$work/case$n.out"
    case_env="$(fill "$env")"
    drive "$work/case$n.exe" "$out" "${items[@]}"
    wanted="$(fill "$want" | tr ';' '\n')"
    while IFS= read -r line; do
        [ -z "$line" ] && continue
        if [ "${line:0:1}" = "!" ]; then
            grep -qF -- "${line:1}" "$out" && fail "$label: \"${line:1}\" shown"
        elif [ "${line:0:1}" = "~" ]; then
            grep -qxE -- "${line:1}" "$out" || fail "$label: no line matching \"${line:1}\""
        else
            grep -qxF -- "$line" "$out" || fail "$label: no line \"$line\""
        fi
    done <<< "$wanted"
    IFS=';' read -r -a items <<< "$(fill "$present")"
    for item in "${items[@]}"; do
        if [ "${item:0:5}" = "@lnk:" ]; then
            item="${item:5}"
            [ "$(count_shortcuts "${item%=*}")" = "${item##*=}" ] ||
                fail "$label: not ${item##*=} shortcuts \"${item%=*}\""
            continue
        fi
        path="$(place "${item%%=*}")"
        text="${item#*=}"
        if [ ! -f "$path" ]; then
            fail "$label: ${item%%=*} missing"
            continue
        fi
        if [ "${text%@t}" != "$text" ]; then
            [ "$(stat -c %Y "$path")" = 1577934245 ] || fail "$label: ${item%%=*} has not the archive's time"
            text="${text%@t}"
        fi
        [ "$(printf '%b' "$text" | od -An -c)" = "$(od -An -c < "$path")" ] ||
            fail "$label: ${item%%=*} holds $(od -An -c < "$path" | head -2)"
    done
    IFS=';' read -r -a items <<< "$(fill "$absent")"
    for item in "${items[@]}"; do
        [ ! -e "$(place "$item")" ] || fail "$label: $item is there"
    done
    if [ "$failures" -ne "$before" ]; then
        sed 's/^/    /' "$out" | head -40
    else
        echo "ok: $label"
    fi
done
[ "$failures" -eq 0 ]
