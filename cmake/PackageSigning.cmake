# Package signatures: the publisher pin compiled into the installer, and the
# test publishers this build makes to sign what its demo and tests serve.
#
# PARLOMIND_PUBLISHER_PIN
#   <thumbprint>  the SHA-256 thumbprint of the product's signing certificate
#                 or of a CA above it; a package runs only when its signature
#                 verifies and its signer chain holds that certificate
#   test-ca       (default) the test CA made below, for the demo and the
#                 tests; its private key lies in the build folder: never ship
#   (empty)       no pin: packages are trusted on their URL's digest alone
#
# The test publishers live in ${PARLOMIND_SIGNING_DIR}/<name>/ (made once per
# build folder, never committed):
#   ca.pem ca.key                 a CA
#   publisher.pem publisher.key   a code-signing certificate issued by it
#   chain.pem                     both, for the signature: Wine builds the
#                                 signer chain only from the certificates in
#                                 the signature, so the CA must travel in it
# "test" is the pinned publisher, "other" a second one that must be refused.
include(${CMAKE_CURRENT_LIST_DIR}/PublisherPin.cmake)

set(PARLOMIND_PUBLISHER_PIN "test-ca" CACHE STRING
    "SHA-256 thumbprint of the certificate every package must be signed under; test-ca: the build's test CA; empty: no pin")

find_program(OPENSSL openssl REQUIRED)
find_program(OSSLSIGNCODE osslsigncode REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(PARLOMIND_SIGNING_DIR ${CMAKE_BINARY_DIR}/signing)
set(PARLOMIND_SIGN_PACKAGE ${CMAKE_SOURCE_DIR}/tools/package_signing/sign_package.py)

function(_parlomind_openssl)
  execute_process(COMMAND ${OPENSSL} ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "openssl ${ARGN} failed (${rc}):\n${out}")
  endif()
endfunction()

# The SHA-256 of a certificate's DER form: the thumbprint Windows shows.
function(_parlomind_thumbprint out pem)
  _parlomind_openssl(x509 -in ${pem} -outform DER -out ${pem}.der)
  file(SHA256 ${pem}.der digest)
  set(${out} ${digest} PARENT_SCOPE)
endfunction()

# parlomind_test_publisher(<name> <label>): makes the publisher once and sets
# PARLOMIND_<NAME>_CA_THUMBPRINT and PARLOMIND_<NAME>_PUBLISHER_THUMBPRINT.
function(parlomind_test_publisher name label)
  set(dir ${PARLOMIND_SIGNING_DIR}/${name})
  if(NOT EXISTS ${dir}/chain.pem)
    file(MAKE_DIRECTORY ${dir})
    _parlomind_openssl(req -x509 -newkey rsa:2048 -nodes -sha256 -days 3650
      -keyout ${dir}/ca.key -out ${dir}/ca.pem -subj "/O=${label}/CN=${label} Test CA"
      -addext "basicConstraints=critical,CA:TRUE" -addext "keyUsage=critical,keyCertSign,cRLSign")
    _parlomind_openssl(req -newkey rsa:2048 -nodes -sha256
      -keyout ${dir}/publisher.key -out ${dir}/publisher.csr -subj "/O=${label}/CN=${label} Test Publisher")
    file(WRITE ${dir}/publisher.ext
      "basicConstraints=critical,CA:FALSE\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n")
    _parlomind_openssl(x509 -req -sha256 -days 3650 -in ${dir}/publisher.csr -CA ${dir}/ca.pem -CAkey ${dir}/ca.key
      -set_serial 2 -extfile ${dir}/publisher.ext -out ${dir}/publisher.pem)
    file(READ ${dir}/publisher.pem publisher)
    file(READ ${dir}/ca.pem ca)
    file(WRITE ${dir}/chain.pem.tmp "${publisher}${ca}")
    file(RENAME ${dir}/chain.pem.tmp ${dir}/chain.pem)
  endif()
  string(TOUPPER ${name} upper)
  _parlomind_thumbprint(ca ${dir}/ca.pem)
  _parlomind_thumbprint(publisher ${dir}/publisher.pem)
  set(PARLOMIND_${upper}_CA_THUMBPRINT ${ca} PARENT_SCOPE)
  set(PARLOMIND_${upper}_PUBLISHER_THUMBPRINT ${publisher} PARENT_SCOPE)
endfunction()

parlomind_test_publisher(test "Parlomind")
parlomind_test_publisher(other "Elsewhere")

if(PARLOMIND_PUBLISHER_PIN STREQUAL "test-ca")
  set(PARLOMIND_PUBLISHER_PIN_VALUE ${PARLOMIND_TEST_CA_THUMBPRINT})
  message(STATUS "Publisher pin: the build's test CA ${PARLOMIND_PUBLISHER_PIN_VALUE} (not for release)")
elseif(PARLOMIND_PUBLISHER_PIN STREQUAL "")
  set(PARLOMIND_PUBLISHER_PIN_VALUE "")
  message(STATUS "Publisher pin: none, packages are trusted on their URL's digest alone")
else()
  parlomind_normalize_pin(PARLOMIND_PUBLISHER_PIN_VALUE "${PARLOMIND_PUBLISHER_PIN}")
  message(STATUS "Publisher pin: ${PARLOMIND_PUBLISHER_PIN_VALUE}")
endif()
# Only the one source that reads it is rebuilt when the pin changes.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/generated/publisher_pin_value.h
     CONTENT "#pragma once\n#define PARLOMIND_PUBLISHER_PIN_VALUE \"${PARLOMIND_PUBLISHER_PIN_VALUE}\"\n")

# parlomind_sign_command(<out-var> IN <file> OUT <file> [IDENTITY test|other]
#                        [PAD_TO <bytes>] [UNSIGN] [ALTER] [LEAF_ONLY])
# The command line of one step of tools/package_signing/sign_package.py, for
# add_custom_command.
function(parlomind_sign_command out)
  cmake_parse_arguments(S "UNSIGN;ALTER;LEAF_ONLY" "IN;OUT;IDENTITY;PAD_TO" "" ${ARGN})
  set(cmd ${Python3_EXECUTABLE} ${PARLOMIND_SIGN_PACKAGE} --osslsigncode ${OSSLSIGNCODE} ${S_IN} ${S_OUT})
  if(S_UNSIGN)
    list(APPEND cmd --unsign)
  endif()
  if(S_PAD_TO)
    list(APPEND cmd --pad-to ${S_PAD_TO})
  endif()
  if(S_IDENTITY)
    set(dir ${PARLOMIND_SIGNING_DIR}/${S_IDENTITY})
    if(S_LEAF_ONLY)
      list(APPEND cmd --sign ${dir}/publisher.pem ${dir}/publisher.key)
    else()
      list(APPEND cmd --sign ${dir}/chain.pem ${dir}/publisher.key)
    endif()
  endif()
  if(S_ALTER)
    list(APPEND cmd --alter)
  endif()
  set(${out} ${cmd} PARENT_SCOPE)
endfunction()
