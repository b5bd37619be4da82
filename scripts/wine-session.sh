# Sourced by the scripts that run Windows programs: a display, the project's
# Wine prefix of the current target and one persistent, primed wineserver for
# the whole session. Without a persistent server every start waits for a
# lingering one and piped runs can stall. Programs run through the target's
# own loader ($WINE_LOADER, set by set_target in common.sh).
export WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="

_xvfb_pid=""
_xvfb_log=""
wine_session_start() {  # prefix
  export WINEPREFIX=$1 WINEARCH
  "$ROOT/scripts/wineprefix" "$WINEPREFIX" || die "could not make the $TARGET Wine prefix $WINEPREFIX"
  if [ -z "${DISPLAY:-}" ] || ! xdpyinfo >/dev/null 2>&1; then
    # Xvfb takes a free display itself (-displayfd) and says which: two
    # sessions started at the same moment (a test run beside a demo, say)
    # never end up on one display, where the first to stop would take it
    # from the other.
    local number_file="$CACHE/xvfb-display.$$" n="" i
    _xvfb_log="$CACHE/xvfb.$$.log"
    rm -f "$number_file"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >"$_xvfb_log" 2>&1 &
    _xvfb_pid=$!
    for i in $(seq 100); do
      n=$(tr -dc 0-9 <"$number_file" 2>/dev/null || true)
      [ -n "$n" ] && break
      kill -0 "$_xvfb_pid" 2>/dev/null || break
      sleep 0.1
    done
    rm -f "$number_file"
    if [ -z "$n" ] || ! DISPLAY=:$n xdpyinfo >/dev/null 2>&1; then
      tail -n 10 "$_xvfb_log" >&2
      kill "$_xvfb_pid" 2>/dev/null || true
      _xvfb_pid=""
      die "no X display: Xvfb did not start"
    fi
    export DISPLAY=:$n
    # Until the session stands, a failure ends only the display it made.
    trap xvfb_stop EXIT
  fi
  wineserver -p || die "wineserver -p failed for $WINEPREFIX"
  # Output to a file, never a pipe: Wine's service processes started now
  # would hold a pipe open long after this program ends.
  if ! "$WINE_LOADER" cmd /c exit </dev/null >"$BUILD/wine-start.log" 2>&1; then
    tail -n 10 "$BUILD/wine-start.log" >&2
    die "Wine cannot start a program in $WINEPREFIX ($WINE_LOADER cmd /c exit)"
  fi
  # Wine's desktop process inherits the output of the first program that makes
  # a window and outlives it; started here, it holds no test's pipe.
  if [ -f "$BUILD/bin/desktop_prime.exe" ]; then
    "$WINE_LOADER" "$BUILD/bin/desktop_prime.exe" </dev/null >/dev/null 2>&1 || true
  fi
  trap wine_session_stop EXIT
}

wine_session_stop() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  xvfb_stop
}

xvfb_stop() {
  [ -n "$_xvfb_pid" ] && kill "$_xvfb_pid" 2>/dev/null || true
  [ -n "$_xvfb_log" ] && rm -f "$_xvfb_log"
  _xvfb_pid=""
  _xvfb_log=""
}
