# The publisher pin's spelling. A thumbprint is accepted as 64 hexadecimal
# digits in either case, optionally in pairs separated by ":" or blanks (as
# openssl and the certificate dialogs print it); anything else is a
# configure error, because a pin that matches nothing would refuse every
# package and one that is cut short could never be told from a typo.
#
# Usable in script mode as well:
#   cmake -DPIN=<text> -P cmake/PublisherPin.cmake   prints the normal form
#                                                    or fails like a configure

# parlomind_normalize_pin(<out-var> <text>): lowercase 64-digit form of <text>.
function(parlomind_normalize_pin out text)
  string(REGEX REPLACE "[: \t]" "" digits "${text}")
  string(TOLOWER "${digits}" digits)
  string(LENGTH "${digits}" length)
  if(NOT length EQUAL 64 OR NOT digits MATCHES "^[0-9a-f]+$")
    message(FATAL_ERROR "PARLOMIND_PUBLISHER_PIN must be the SHA-256 thumbprint of one certificate: "
                        "64 hexadecimal digits, optionally as pairs separated by ':' (got '${text}')")
  endif()
  set(${out} "${digits}" PARENT_SCOPE)
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  parlomind_normalize_pin(normal "${PIN}")
  message("${normal}")
endif()
