# The window shadow: the layered window that follows its owner, the list of
# followed owners, and the shadow picture computed from the owner's region.
target_sources(parlomind_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/window_shadow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_shadow_follow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_shadow_owners.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_shadow_picture.cpp
  ${CMAKE_CURRENT_LIST_DIR}/window_shadow_pixels.cpp)
