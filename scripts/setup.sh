#!/usr/bin/env bash
# Installs what building and testing need on a Debian machine: cmake, a C++
# compiler for the build machine's own tools, the mingw-w64 i686 POSIX-thread
# cross compilers, zlib for mingw, GoogleTest sources, Wine (32-bit), Xvfb
# (a virtual display for the drawing and installer dialog tests) and the
# locale sources (the dialog test makes a zh_CN.UTF-8 locale of its own with
# localedef). Safe to run again: it installs only what is missing.
set -euo pipefail

need=()
have_pkg() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }

for p in cmake make g++ g++-mingw-w64-i686-posix gcc-mingw-w64-i686-posix \
         libz-mingw-w64-dev googletest wine wine32 gzip xvfb locales; do
  have_pkg "$p" || need+=("$p")
done

if [ ${#need[@]} -eq 0 ]; then
  exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi

if ! dpkg --print-foreign-architectures | grep -qx i386; then
  $SUDO dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${need[@]}"
