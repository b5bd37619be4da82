# The frame of the installer's windows: where their skin is, and what happens
# when it cannot be built.
target_sources(parlomind_core PRIVATE skin_frame.cpp)
