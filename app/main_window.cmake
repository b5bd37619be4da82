# The installer window: the main window controller, its rules and the
# interface languages.
target_sources(parlomind_core PRIVATE main_window.cpp install_chain.cpp main_window_reports.cpp
  main_window_progress.cpp main_window_pages.cpp main_window_checks.cpp language.cpp language_table.cpp
  language_fonts.cpp ui_texts.cpp)

# The drop shadow's implementation comes with its own branch; until it is in
# the tree, start-up leaves its class unregistered (windows get no shadow).
file(GLOB shadow_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/skinui/shadow/window_shadow*.cpp)
if(shadow_sources)
  set_property(SOURCE main.cpp APPEND PROPERTY COMPILE_DEFINITIONS PARLOMIND_HAVE_WINDOW_SHADOW=1)
endif()
