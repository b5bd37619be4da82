# Delay-load import libraries: a system DLL linked through one of these is
# mapped when the program first calls into it, not when the process starts.
# utils/delay_load.cpp has the loader hook that takes such DLLs from the
# system folder only.
#
# parlomind_delay_import(<name>) makes the imported target delay::<name> from
# the toolchain's own import library lib<name>.a: every function it exports
# is listed in a .def file, and dlltool turns that into lib<name>_delay.a.
# Link delay::<name> wherever <name> would be linked, and never both: the
# first library that defines a symbol wins.
find_program(PARLOMIND_DLLTOOL NAMES ${TOOLCHAIN_PREFIX}-dlltool REQUIRED)
find_program(PARLOMIND_NM NAMES ${TOOLCHAIN_PREFIX}-nm REQUIRED)

function(parlomind_delay_import name)
  set(import_lib /usr/${TOOLCHAIN_PREFIX}/lib/lib${name}.a)
  if(NOT EXISTS ${import_lib})
    message(FATAL_ERROR "no import library ${import_lib} to make a delay-load library of")
  endif()
  set(dir ${CMAKE_BINARY_DIR}/delayload)
  set(def ${dir}/${name}.def)
  set(lib ${dir}/lib${name}_delay.a)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${import_lib})

  execute_process(COMMAND ${PARLOMIND_NM} ${import_lib} OUTPUT_VARIABLE symbols
                  RESULT_VARIABLE failed ERROR_VARIABLE nm_error)
  if(failed)
    message(FATAL_ERROR "${PARLOMIND_NM} ${import_lib} failed: ${nm_error}")
  endif()
  # The code thunks ("T") name the functions; on i686 they carry the leading
  # underscore and the stdcall @<bytes> suffix, which the .def keeps and
  # dlltool's --kill-at drops from the imported name.
  string(REGEX MATCHALL "[0-9a-fA-F]+ T [A-Za-z0-9_@?$]+" thunks "${symbols}")
  set(exports "")
  foreach(thunk IN LISTS thunks)
    string(REGEX REPLACE "^[0-9a-fA-F]+ T " "" symbol "${thunk}")
    if(PARLOMIND_TARGET STREQUAL "i686")
      string(REGEX REPLACE "^_" "" symbol "${symbol}")
    endif()
    list(APPEND exports "${symbol}")
  endforeach()
  list(REMOVE_DUPLICATES exports)
  list(SORT exports)
  if(NOT exports)
    message(FATAL_ERROR "${import_lib} lists no functions")
  endif()
  list(JOIN exports "\n" lines)
  file(MAKE_DIRECTORY ${dir})
  set(content "LIBRARY ${name}.dll\nEXPORTS\n${lines}\n")
  set(old "")
  if(EXISTS ${def})
    file(READ ${def} old)
  endif()
  if(NOT old STREQUAL content)  # rewritten only when it changes: the library is remade after it
    file(WRITE ${def} "${content}")
  endif()

  if(NOT EXISTS ${lib} OR ${def} IS_NEWER_THAN ${lib})
    execute_process(
      COMMAND ${PARLOMIND_DLLTOOL} --kill-at --temp-prefix ${name}_delay -d ${name}.def -D ${name}.dll
              --output-delaylib lib${name}_delay.a
      WORKING_DIRECTORY ${dir} RESULT_VARIABLE failed ERROR_VARIABLE dlltool_error)
    if(failed)
      file(REMOVE ${lib})
      message(FATAL_ERROR "dlltool could not make ${lib}: ${dlltool_error}")
    endif()
  endif()

  add_library(delay::${name} STATIC IMPORTED GLOBAL)
  set_target_properties(delay::${name} PROPERTIES IMPORTED_LOCATION ${lib})
endfunction()
