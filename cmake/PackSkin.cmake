# cmake -DSEVENZIP=7zz -DSKIN_DIR=dir -DOUT=archive ["-DFILES=a|b|c"] -P PackSkin.cmake
# Stores the files (every file below SKIN_DIR when FILES is not given) with
# paths relative to SKIN_DIR (forward slashes), in name order, as one solid
# LZMA2 block without time stamps, so the same files give the same archive.
file(REMOVE ${OUT})
get_filename_component(out_dir ${OUT} DIRECTORY)
file(MAKE_DIRECTORY ${out_dir})
set(list_file ${OUT}.list)
if(DEFINED FILES AND NOT FILES STREQUAL "")
  string(REPLACE "|" ";" files "${FILES}")
else()
  file(GLOB_RECURSE files LIST_DIRECTORIES false ${SKIN_DIR}/*)
endif()
set(rel_list "")
foreach(f IN LISTS files)
  file(RELATIVE_PATH rel ${SKIN_DIR} ${f})
  list(APPEND rel_list "${rel}")
endforeach()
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
