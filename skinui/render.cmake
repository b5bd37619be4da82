# The render engine: images and their attribute language, blending, fills,
# clips, captures and text.
target_sources(parlomind_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/image_attribute.cpp
  ${CMAKE_CURRENT_LIST_DIR}/image_decode.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_blend.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_capture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_hsl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_image.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_markup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_text.cpp
  ${CMAKE_CURRENT_LIST_DIR}/render_surface.cpp)
