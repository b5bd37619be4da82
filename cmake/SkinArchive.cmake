# The skin is assembled at build time in SKIN_TREE_DIR and packed from there
# into solid LZMA2 7z archives. The resource script embeds each image set
# apart, so that a window decodes only the one it draws with
# (skinui/archive/archive_resource.h):
#   skin-main.7z   everything but the image sets     "ZIPRES" 147
#   skin-1x.7z     res/                              "ZIPRES_1X" 147
#   skin-1.5x.7z   @1.5x/                            "ZIPRES_1_5X" 147
#   skin-2x.7z     @2x/                              "ZIPRES_2X" 147
# skin.7z holds the whole tree in one archive, the form a skin takes as an
# archive file (tests and tools/bench_skin read it). The tree has:
#   - the XML files of skin/, with their colour tokens filled from the palette
#     (tools/skin_art/fill_skin_colours.py);
#   - every image under res/, drawn by tools/skin_art/make_skin_images.py,
#     with its 1.5x and 2x siblings under @1.5x/res/ and @2x/res/;
#   - language.json, every interface text in every language, made from the
#     one text table skin/texts/texts.tsv (tools/skin_art/make_language_json.py,
#     which stops the build when a text lacks a language);
#   - any other skin file of skin/ (not the resource script and what it
#     includes, nor the text table), copied as it is.
set(SKIN_SOURCE_DIR ${CMAKE_SOURCE_DIR}/skin)
set(SKIN_TREE_DIR ${CMAKE_BINARY_DIR}/skin/tree)
set(SKIN_ARCHIVE ${CMAKE_BINARY_DIR}/skin/skin.7z)
set(SKIN_ARCHIVE_MAIN ${CMAKE_BINARY_DIR}/skin/skin-main.7z)
set(SKIN_ARCHIVE_1X ${CMAKE_BINARY_DIR}/skin/skin-1x.7z)
set(SKIN_ARCHIVE_1_5X ${CMAKE_BINARY_DIR}/skin/skin-1.5x.7z)
set(SKIN_ARCHIVE_2X ${CMAKE_BINARY_DIR}/skin/skin-2x.7z)
set(SKIN_IMAGES_STAMP ${CMAKE_BINARY_DIR}/skin/images.stamp)
set(SKIN_TEXTS_STAMP ${CMAKE_BINARY_DIR}/skin/texts.stamp)
set(SKIN_TEXT_TABLE ${SKIN_SOURCE_DIR}/texts/texts.tsv)
set(SKIN_LANGUAGE_JSON ${SKIN_TREE_DIR}/language.json)
set(SKIN_ART_DIR ${CMAKE_SOURCE_DIR}/tools/skin_art)
find_program(SEVENZIP NAMES 7zz 7z REQUIRED)

# Debian's interpreter first: python3-pil is installed for it, while a python3
# earlier on PATH (a virtual environment, pyenv) may lack PIL.
find_program(SKIN_PYTHON NAMES python3 PATHS /usr/bin NO_DEFAULT_PATH)
if(NOT SKIN_PYTHON)
  find_program(SKIN_PYTHON NAMES python3 REQUIRED)
endif()
execute_process(COMMAND ${SKIN_PYTHON} -c "import PIL" RESULT_VARIABLE skin_pil_missing OUTPUT_QUIET ERROR_QUIET)
if(skin_pil_missing)
  message(FATAL_ERROR "${SKIN_PYTHON} cannot import PIL, which draws the skin images: "
                      "install python3-pil (scripts/install-packages does)")
endif()

add_custom_command(OUTPUT ${SKIN_IMAGES_STAMP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SKIN_TREE_DIR}/res ${SKIN_TREE_DIR}/@1.5x ${SKIN_TREE_DIR}/@2x
  COMMAND ${SKIN_PYTHON} ${SKIN_ART_DIR}/make_skin_images.py ${SKIN_TREE_DIR}
  COMMAND ${CMAKE_COMMAND} -E touch ${SKIN_IMAGES_STAMP}
  DEPENDS ${SKIN_ART_DIR}/make_skin_images.py
  COMMENT "Drawing the skin images" VERBATIM)
add_custom_target(skin_images DEPENDS ${SKIN_IMAGES_STAMP})

file(GLOB_RECURSE SKIN_FILES CONFIGURE_DEPENDS ${SKIN_SOURCE_DIR}/*)
list(FILTER SKIN_FILES EXCLUDE REGEX "\\.(rc|manifest|ico|h)$|/CMakeLists\\.txt$|/skin/texts/")
set(SKIN_XML_FILES ${SKIN_FILES})
list(FILTER SKIN_XML_FILES INCLUDE REGEX "\\.[xX][mM][lL]$")
set(SKIN_OTHER_FILES ${SKIN_FILES})
list(FILTER SKIN_OTHER_FILES EXCLUDE REGEX "\\.[xX][mM][lL]$")
set(skin_copy_others "")
foreach(f IN LISTS SKIN_OTHER_FILES)
  file(RELATIVE_PATH rel ${SKIN_SOURCE_DIR} ${f})
  list(APPEND skin_copy_others COMMAND ${CMAKE_COMMAND} -E copy ${f} ${SKIN_TREE_DIR}/${rel})
endforeach()
add_custom_command(OUTPUT ${SKIN_TEXTS_STAMP}
  COMMAND ${SKIN_PYTHON} ${SKIN_ART_DIR}/fill_skin_colours.py ${SKIN_SOURCE_DIR} ${SKIN_TREE_DIR}
  ${skin_copy_others}
  COMMAND ${CMAKE_COMMAND} -E touch ${SKIN_TEXTS_STAMP}
  DEPENDS ${SKIN_FILES} ${SKIN_ART_DIR}/fill_skin_colours.py ${SKIN_ART_DIR}/make_skin_images.py
  COMMENT "Filling the skin's colours" VERBATIM)

add_custom_command(OUTPUT ${SKIN_LANGUAGE_JSON}
  COMMAND ${SKIN_PYTHON} ${SKIN_ART_DIR}/make_language_json.py ${SKIN_TEXT_TABLE} ${SKIN_LANGUAGE_JSON}
  DEPENDS ${SKIN_TEXT_TABLE} ${SKIN_ART_DIR}/make_language_json.py ${SKIN_TEXTS_STAMP}
  COMMENT "Making the skin's language.json" VERBATIM)

set(skin_pack ${CMAKE_COMMAND} -DSEVENZIP=${SEVENZIP} -DSKIN_DIR=${SKIN_TREE_DIR})
set(skin_pack_script ${CMAKE_SOURCE_DIR}/cmake/PackSkin.cmake)
add_custom_command(OUTPUT ${SKIN_ARCHIVE} ${SKIN_ARCHIVE_MAIN} ${SKIN_ARCHIVE_1X} ${SKIN_ARCHIVE_1_5X} ${SKIN_ARCHIVE_2X}
  COMMAND ${skin_pack} -DOUT=${SKIN_ARCHIVE} -P ${skin_pack_script}
  COMMAND ${skin_pack} -DOUT=${SKIN_ARCHIVE_MAIN} "-DSKIP=res|@1.5x|@2x" -P ${skin_pack_script}
  COMMAND ${skin_pack} -DOUT=${SKIN_ARCHIVE_1X} -DONLY=res -P ${skin_pack_script}
  COMMAND ${skin_pack} -DOUT=${SKIN_ARCHIVE_1_5X} -DONLY=@1.5x -P ${skin_pack_script}
  COMMAND ${skin_pack} -DOUT=${SKIN_ARCHIVE_2X} -DONLY=@2x -P ${skin_pack_script}
  DEPENDS ${SKIN_IMAGES_STAMP} ${SKIN_TEXTS_STAMP} ${SKIN_LANGUAGE_JSON} ${skin_pack_script}
  COMMENT "Packing the skin archives" VERBATIM)
add_custom_target(skin_archive DEPENDS ${SKIN_ARCHIVE} ${SKIN_ARCHIVE_MAIN} ${SKIN_ARCHIVE_1X} ${SKIN_ARCHIVE_1_5X} ${SKIN_ARCHIVE_2X})

# The version resource's figures and names, from the project's version.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/skin/version.h CONTENT
"#pragma once
#define PARLOMIND_VERSION_COMMAS ${PROJECT_VERSION_MAJOR},${PROJECT_VERSION_MINOR},${PROJECT_VERSION_PATCH},0
#define PARLOMIND_VERSION_TEXT \"${PROJECT_VERSION}.0\"
#define PARLOMIND_PUBLISHER_TEXT \"${PARLOMIND_PUBLISHER}\"
#define PARLOMIND_COPYRIGHT_TEXT \"Copyright (C) ${PARLOMIND_PUBLISHER}\"
")

# Gives `target` the resource script with the manifest, icon, version and skin.
function(parlomind_skin_resource target)
  set(rc ${SKIN_SOURCE_DIR}/ParlomindSetup.rc)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS
    "${SKIN_ARCHIVE_MAIN};${SKIN_ARCHIVE_1X};${SKIN_ARCHIVE_1_5X};${SKIN_ARCHIVE_2X};${SKIN_SOURCE_DIR}/ParlomindSetup.manifest;${SKIN_SOURCE_DIR}/parlomind.ico;${CMAKE_BINARY_DIR}/skin/version.h")
  target_include_directories(${target} PRIVATE ${SKIN_SOURCE_DIR} ${CMAKE_BINARY_DIR}/skin)
  add_dependencies(${target} skin_archive)
endfunction()
