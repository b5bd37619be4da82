# The paint manager: its process-wide state, tree and focus, message
# dispatch, painting, and the window-wide resources.
target_sources(parlomind_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ui_manager_state.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_manager.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_manager_messages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_manager_paint.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_manager_assets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ui_manager_resources.cpp)
