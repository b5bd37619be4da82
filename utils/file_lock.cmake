# Files held unchangeable while they are checked and started.
target_sources(parlomind_core PRIVATE file_lock.cpp)
