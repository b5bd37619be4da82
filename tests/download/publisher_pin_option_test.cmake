# The publisher pin option: the spellings a thumbprint is accepted in, and a
# configure error for anything else, both from the check alone and from a
# real configure of the project.
#   cmake -DSOURCE_DIR=... -DWORK_DIR=... -DCONFIGURE_ARGS=... -P publisher_pin_option_test.cmake
set(check ${SOURCE_DIR}/cmake/PublisherPin.cmake)
set(hex "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff")
string(TOUPPER ${hex} HEX)
string(REGEX REPLACE "(..)" "\\1:" colons ${HEX})
string(REGEX REPLACE ":$" "" colons ${colons})
string(SUBSTRING ${hex} 1 63 short)

set(failures 0)
# <pin> | <expected normal form, or ERROR>
foreach(case
    "${hex}|${hex}"
    "${HEX}|${hex}"
    "${colons}|${hex}"
    "${short}|ERROR"
    "${hex}0|ERROR"
    "g${short}|ERROR"
    "sha256:${hex}|ERROR"
    "test-ca|ERROR")
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 pin)
  list(GET parts 1 expected)
  execute_process(COMMAND ${CMAKE_COMMAND} -DPIN=${pin} -P ${check}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  string(STRIP "${err}" err)
  if(expected STREQUAL "ERROR")
    if(rc EQUAL 0 OR NOT err MATCHES "PARLOMIND_PUBLISHER_PIN must be the SHA-256 thumbprint")
      message(SEND_ERROR "'${pin}' should be refused, got (${rc}) ${err}")
      math(EXPR failures "${failures} + 1")
    endif()
  elseif(NOT rc EQUAL 0 OR NOT err STREQUAL expected)
    message(SEND_ERROR "'${pin}' should give ${expected}, got (${rc}) ${err}")
    math(EXPR failures "${failures} + 1")
  endif()
endforeach()

# The option reaches the check: a configure with a malformed pin fails.
file(REMOVE_RECURSE ${WORK_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR} ${CONFIGURE_ARGS}
                        -DPARLOMIND_PUBLISHER_PIN=${short}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(rc EQUAL 0 OR NOT err MATCHES "PARLOMIND_PUBLISHER_PIN must be the SHA-256 thumbprint")
  message(SEND_ERROR "a configure with a malformed pin should fail, got (${rc}):\n${out}\n${err}")
  math(EXPR failures "${failures} + 1")
endif()
file(REMOVE_RECURSE ${WORK_DIR})
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} case(s) failed")
endif()
