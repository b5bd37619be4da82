# Shared paths and helpers of the project's scripts. Sourced, not run.
#
# Targets: i686 builds the shipped 32-bit ParlomindSetup.exe; x86_64 builds the
# same sources as 64-bit programs for hosts whose Wine runs 64-bit code only.
# PARLOMIND_TARGET names the target a script works on (default i686);
# PARLOMIND_ARCH limits scripts/test and scripts/demo to one target;
# PARLOMIND_NO_32BIT=1 makes the scripts behave as on a host without 32-bit code.
ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# Dependency builds and the Wine prefix templates live outside the build tree so
# that clean clones and new build folders reuse them.
CACHE=${PARLOMIND_CACHE:-$HOME/.cache/parlomind}
BUILD_ROOT=${PARLOMIND_BUILD:-$ROOT/build}
TOOLCHAIN=$ROOT/cmake/toolchain-mingw32.cmake
mkdir -p "$CACHE"

log() { printf '[%s] %s\n' "$(basename "$0")" "$*" >&2; }
die() { log "$*"; exit 1; }

# A failing command ends the script with what failed, never silently.
on_error() {  # exit code, line, command
  log "failed (exit $1) at line $2: $3"
}
trap 'on_error $? $LINENO "$BASH_COMMAND"' ERR

# run_logged LOGFILE command...: runs a step with its output in LOGFILE; on
# failure prints the command and the last lines of its output, and fails.
run_logged() {
  local out=$1; shift
  if ! "$@" >"$out" 2>&1; then
    log "this step failed: $*"
    tail -n 30 "$out" >&2
    return 1
  fi
}

# run_quiet command...: runs a step with its standard output dropped; a
# failure names the step and ends the script with its exit code (the ERR trap
# does not reach into functions).
run_quiet() {
  local rc=0
  "$@" >/dev/null || rc=$?
  [ "$rc" -eq 0 ] && return 0
  log "failed (exit $rc): $*"
  exit "$rc"
}

# build_tools TARGET...: the project as scripts/build makes it, then the
# programs named. Programs under tools/ are found at configure time: the build
# folder is configured once more so that a fresh one knows them.
build_tools() {
  run_quiet "$ROOT/scripts/build"
  run_quiet cmake -S "$ROOT" -B "$BUILD"
  run_quiet cmake --build "$BUILD" --target "$@"
}

set_target() {  # i686 | x86_64
  case $1 in
    i686)   WINEARCH=win32; WINE_LOADER=/usr/lib/wine/wine ;;
    x86_64) WINEARCH=win64; WINE_LOADER=/usr/lib/wine/wine64 ;;
    *) die "unknown target '$1' (i686 or x86_64)" ;;
  esac
  TARGET=$1
  TRIPLE=$TARGET-w64-mingw32
  BUILD=$BUILD_ROOT/$TARGET
  export PARLOMIND_TARGET=$TARGET WINEARCH
}
set_target "${PARLOMIND_TARGET:-i686}"

# Can this host run the target's programs under Wine? 32-bit code needs the
# kernel's IA-32 emulation; without it Wine's 32-bit loader fails with
# "Exec format error".
host_runs() {  # target
  case $1 in
    i686)   [ -z "${PARLOMIND_NO_32BIT:-}" ] && /usr/lib/wine/wine --version >/dev/null 2>&1 ;;
    x86_64) /usr/lib/wine/wine64 --version >/dev/null 2>&1 ;;
    *) return 1 ;;
  esac
}

# The targets to test and demo on this host, best first (the shipped 32-bit
# program before the 64-bit build), limited by PARLOMIND_ARCH.
runnable_targets() {
  local t out=()
  for t in i686 x86_64; do
    [ -n "${PARLOMIND_ARCH:-}" ] && [ "$PARLOMIND_ARCH" != "$t" ] && continue
    host_runs "$t" && out+=("$t")
  done
  echo "${out[*]}"
}

# The dependency prefix is keyed by the content of everything that goes into
# it: package versions, the target's compiler and the build recipe (file
# contents only, so a clone in another folder finds the same prefix).
deps_key() {
  local v="target=$TARGET;"
  for p in curl libjsoncpp 7zip googletest; do
    v+="$p=$(apt-cache showsrc "$p" 2>/dev/null | awk '/^Version:/{print $2; exit}');"
  done
  v+="gcc=$($TRIPLE-g++-posix -dumpversion 2>/dev/null);"
  v+="recipe=$(cat "$ROOT/scripts/deps" "$ROOT/cmake/lzma/CMakeLists.txt" "$TOOLCHAIN" | sha1sum | cut -c1-12)"
  printf '%s' "$v" | sha1sum | cut -c1-16
}

# For scripts that run programs (demo, benchmarks): the best target this host
# runs, the shipped 32-bit program first. Says which on stderr.
use_runnable_target() {
  local t
  read -r t _ <<<"$(runnable_targets)"
  [ -n "$t" ] || die "this host can run no Windows program of ${PARLOMIND_ARCH:-either target} under Wine"
  set_target "$t"
  if [ "$TARGET" = i686 ]; then
    log "running the 32-bit (i686) programs"
  else
    if [ -n "${PARLOMIND_ARCH:-}" ]; then
      log "running the 64-bit (x86_64) build: PARLOMIND_ARCH asks for it"
    else
      log "running the 64-bit (x86_64) build: this host runs no 32-bit code"
    fi
  fi
}

# A host path as Wine sees it, through its Z: drive.
win_path() { printf 'Z:%s' "${1//\//\\}"; }
