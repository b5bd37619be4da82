#!/bin/sh
# Linker launcher of the i686 build: links a program, then links it again
# keeping the code of every delay-load stub it calls.
#
# The i386 PE linker drops the code section of an import-library member whose
# only reference is its __imp_ slot: for an ordinary import the slot is filled
# by the loader and the jump stub is dead. A delay-load member's slot starts
# out pointing at that very code (the stub that calls the delay-load helper),
# so once the code is dropped the slot holds 0 and the first call jumps to
# address 0. Naming each stub with -u keeps its code. The x86_64 linker does
# not drop it.
#
# Usage: link_keep_delay_stubs.sh <link command...>
set -u
map=$(mktemp) || exit 1
trap 'rm -f "$map"' EXIT

"$@" "-Wl,-Map,$map" || exit $?

# The map's list of archive members says which delay library member came in
# for which symbol ("lib<dll>_delay.a(member)" then "(_imp__Name@N)", on one
# line or two). The stub itself is that symbol without its "_imp_" head.
stubs=$(awk '
  /^Discarded input sections|^Memory Configuration/ { exit }
  /_delay\.a\(/ { delay = 1 }
  delay && match($0, /\(_imp__[^)]*\)$/) {
    print "-Wl,-u," substr($0, RSTART + 6, RLENGTH - 7)
    delay = 0
    next
  }
  /^[^ \t]/ && !/_delay\.a\(/ { delay = 0 }
' "$map" | sort -u)

[ -z "$stubs" ] && exit 0
# Not exec'd: the trap removes the map when the second link is over.
# shellcheck disable=SC2086  # one word per option
"$@" $stubs
