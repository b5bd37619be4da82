# The loader hook of the delay-loaded system DLLs. Nothing calls it by name,
# so every program is told to keep it (the helper that reads it comes later in
# the link, from the C runtime).
target_sources(parlomind_core PRIVATE delay_load.cpp)
if(PARLOMIND_TARGET STREQUAL "i686")
  target_link_options(parlomind_core INTERFACE -Wl,--undefined=___pfnDliNotifyHook2)
else()
  target_link_options(parlomind_core INTERFACE -Wl,--undefined=__pfnDliNotifyHook2)
endif()
