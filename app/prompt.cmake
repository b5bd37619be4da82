target_sources(parlomind_core PRIVATE prompt_window.cpp)
