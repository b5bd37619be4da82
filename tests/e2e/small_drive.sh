#!/bin/sh
# Drive M: of the test Wine prefix as a small tmpfs, for the tests of a drive
# that another program fills up during the download.
#   small_drive.sh mount DIR PREFIX     mount a 1100 MiB tmpfs on DIR, link it as M:
#   small_drive.sh unmount DIR PREFIX   undo both
# Mounting needs root. When it cannot be done, DIR.unavailable says why and
# the tests that need the drive skip; the fixture itself never fails.
set -u
action=$1 dir=$2 prefix=$3
link="$prefix/dosdevices/m:"
reason="$dir.unavailable"

unmount() {
  if [ -L "$link" ] && [ "$(readlink "$link")" = "$dir" ]; then rm -f "$link"; fi
  if mountpoint -q "$dir" 2>/dev/null; then umount "$dir" || umount -l "$dir"; fi
}

case $action in
  mount)
    unmount  # left over from an interrupted run
    rm -f "$reason"
    mkdir -p "$dir"
    if [ "$(id -u)" != 0 ]; then
      echo "mounting a small drive needs root" >"$reason"
    elif [ -e "$link" ] || [ -L "$link" ]; then
      echo "drive M: of $prefix is taken: $(readlink "$link")" >"$reason"
    elif ! out=$(mount -t tmpfs -o size=1100m tmpfs "$dir" 2>&1); then
      echo "mount -t tmpfs failed: $out" >"$reason"
    else
      ln -s "$dir" "$link"
    fi
    ;;
  unmount)
    unmount
    rm -f "$reason"
    ;;
  *)
    echo "usage: $0 mount|unmount DIR PREFIX" >&2
    exit 2
    ;;
esac
exit 0
