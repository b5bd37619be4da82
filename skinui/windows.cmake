# The window base and the edit control with its native
# edit window.
target_sources(parlomind_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/window_wnd.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_impl.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit_wnd.cpp)
# What the skinned windows tell screen readers (Active Accessibility).
target_sources(parlomind_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/accessible_info.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accessible_window.cpp
  ${CMAKE_CURRENT_LIST_DIR}/accessible_element.cpp)
# LresultFromObject, AccessibleObjectFromWindow.
target_link_libraries(parlomind_core PUBLIC oleacc)
