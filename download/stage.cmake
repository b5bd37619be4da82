target_sources(parlomind_core PRIVATE stage.cpp)
