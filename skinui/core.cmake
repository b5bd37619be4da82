# The toolkit's value types, the control model, containers and layouts.
target_sources(parlomind_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ui_string.cpp
  ${CMAKE_CURRENT_LIST_DIR}/language_strings.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_geometry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_ptr_array.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_string_map.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_delegate.cpp
  ${CMAKE_CURRENT_LIST_DIR}/attribute_values.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_attributes.cpp
  ${CMAKE_CURRENT_LIST_DIR}/control_paint.cpp)
target_sources(parlomind_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/container.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_separator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_vertical.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_horizontal.cpp
  ${CMAKE_CURRENT_LIST_DIR}/layout_tab.cpp)
