# The minimal choice list (the language list of skins that have one).
target_sources(parlomind_core PRIVATE ${CMAKE_CURRENT_LIST_DIR}/combo.cpp)
