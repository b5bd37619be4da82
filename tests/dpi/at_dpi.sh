#!/bin/sh
# at_dpi.sh DPI BUILD_DIR PROGRAM [ARGS...]
# Runs a Windows program of the build with the display at DPI: in a copy of
# the build's Wine prefix (BUILD_DIR/dpi-prefix, made once) whose LogPixels
# is DPI, under a wineserver of its own. Wine reads LogPixels when its server
# starts, so the server is started after the value is written and stopped at
# the end; the build's own prefix and server are never touched.
set -eu
dpi=$1 build=$2
shift 2
prefix="$build/dpi-prefix"
if [ ! -f "$prefix/system.reg" ]; then
  rm -rf "$prefix.tmp"
  cp -a "$build/wineprefix" "$prefix.tmp"
  mv "$prefix.tmp" "$prefix"
fi
export WINEPREFIX="$prefix"
stop_server() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
}
trap stop_server EXIT
stop_server
wineserver -p
"$build/wine-run" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f \
  </dev/null >"$prefix/reg.log" 2>&1
stop_server
wineserver -p
"$build/wine-run" cmd /c exit </dev/null >/dev/null 2>&1
"$build/wine-run" "$@"
