# cmake -DSEVENZIP=7zz -DSKIN_DIR=dir -DOUT=archive ["-DFILES=a|b|c"] [-DONLY=folder] ["-DSKIP=f|g"]
#       -P PackSkin.cmake
# Stores the files (every file below SKIN_DIR when FILES is not given) with
# paths relative to SKIN_DIR (forward slashes), in name order, as one solid
# LZMA2 block without time stamps, so the same files give the same archive.
# ONLY keeps the files below that folder of SKIN_DIR; SKIP leaves out those
# below the folders of SKIN_DIR it names.
file(REMOVE ${OUT})
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
set(list_file ${OUT}.list)
if(DEFINED FILES AND NOT FILES STREQUAL "")
  string(REPLACE "|" ";" files "${FILES}")
else()
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${SKIN_DIR}/*)
endif()
set(skip "")
if(DEFINED SKIP AND NOT SKIP STREQUAL "")
  string(REPLACE "|" ";" skip "${SKIP}")
endif()
set(rel_list "")
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel ${SKIN_DIR} ${f})
  string(REGEX REPLACE "/.*" "" top "${rel}")
  if(rel STREQUAL top)
    set(top "")  # a file at the top
  endif()
  if(DEFINED ONLY AND NOT ONLY STREQUAL "" AND NOT top STREQUAL ONLY)
    continue()
  endif()
  list(FIND skip "${top}" skipped)
  if(NOT top STREQUAL "" AND NOT skipped EQUAL -1)
    continue()
  endif()
  list(APPEND rel_list "${rel}")
endforeach()
if(rel_list STREQUAL "")
  message(FATAL_ERROR "no skin files to pack into ${OUT}")
endif()
list(SORT rel_list)
list(JOIN rel_list "\n" rel_files)
file(WRITE ${list_file} "${rel_files}\n")
execute_process(COMMAND ${SEVENZIP} a -t7z -m0=lzma2 -mx=9 -ms=on -mtm=off -mtc=off -mta=off -bd -bso0 -bsp0
                        ${OUT} @${list_file}
                WORKING_DIRECTORY ${SKIN_DIR} RESULT_VARIABLE rc)
file(REMOVE ${list_file})
if(NOT rc EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "packing the skin failed (${rc})")
endif()
