#!/usr/bin/env bash
# The stdcall functions the Windows headers of data/include declare take the
# argument bytes their DLLs expect: a program taking the address of every
# declared function is built by the cross g++ against these headers (the
# compiler's keywords mapped onto g++'s) and linked with mingw-w64's import
# libraries, whose names carry the bytes ("_CreateFileA@28"): a prototype
# with one argument too many or too few leaves its name unresolved.
# Usage: bash windows_header_args.sh <build dir>   (run from a scratch folder)
set -u
top="$(cd "$(dirname "$0")/../.." && pwd)"
work="$(pwd)/windows_header_args_$$"
rm -rf "$work"
mkdir -p "$work/inc"
trap 'rm -rf "$work"' EXIT

headers="windows.h windef.h winnt.h basetsd.h winerror.h winbase.h wingdi.h winuser.h winnls.h wincon.h
         winreg.h winver.h objbase.h unknwn.h guiddef.h oleauto.h shellapi.h shlobj.h mmsystem.h commdlg.h
         commctrl.h winsock2.h ws2tcpip.h wininet.h richedit.h activscp.h olectl.h"
for h in $headers; do
  cp "$top/data/include/$h" "$work/inc/" || exit 1
done

cat > "$work/prelude.h" <<'EOF'
#define stdcall __stdcall
#define cdecl __cdecl
#define int64 long long
#define declspec(x)
EOF

names=$(cd "$work/inc" && cat $headers | grep -oE '\b(WINAPI|WINAPIV|WSAAPI) +[A-Za-z_][A-Za-z0-9_]* *\(' |
        sed -E 's/^[A-Z]+ +//; s/ *\($//' | sort -u)
count=$(echo "$names" | wc -l)
if [ "$count" -lt 900 ]; then
  echo "only $count declared functions found"
  exit 1
fi
{
  printf '#include <string.h>\n#include <stdarg.h>\n#include <stddef.h>\nextern "C" {\n'
  printf '#include <winsock2.h>\n#include <ws2tcpip.h>\n#include <windows.h>\n#include <shlobj.h>\n'
  printf '#include <commctrl.h>\n#include <wininet.h>\n#include <richedit.h>\n#include <activscp.h>\n'
  printf '#include <olectl.h>\n}\n'
  printf 'void *addresses[] = {\n'
  for n in $names; do printf '    (void *)%s,\n' "$n"; done
  printf '};\nint main() { return addresses[0] == 0; }\n'
} > "$work/probe.cpp"

if ! i686-w64-mingw32-g++-posix -w -fpermissive -include "$work/prelude.h" -I"$work/inc" "$work/probe.cpp" \
       -o "$work/probe.exe" -lole32 -loleaut32 -luuid -lgdi32 -lcomdlg32 -lwinmm -lshell32 -ladvapi32 \
       -lws2_32 -lcomctl32 -lwininet -lversion -lopengl32 > "$work/log.txt" 2>&1; then
  echo "declarations whose argument bytes or names the import libraries do not have:"
  grep -oE "undefined reference to \`[^']*'" "$work/log.txt" | sort -u
  grep -v "undefined reference" "$work/log.txt" | head -20
  exit 1
fi
echo "$count declared functions link against the import libraries"
