target_sources(parlomind_core PRIVATE install_record.cpp)
