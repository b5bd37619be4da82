# Cross toolchain for Debian's MinGW-w64 (posix thread model, needed for
# std::thread and std::mutex). PARLOMIND_TARGET picks the target: i686 (the
# shipped 32-bit program, the default) or x86_64 (the same sources as a 64-bit
# build, for hosts whose Wine runs 64-bit code only). It may come as a cache
# variable or from the environment; try-compiles see it through the platform
# variables below.
if(NOT PARLOMIND_TARGET)
  if(DEFINED ENV{PARLOMIND_TARGET} AND NOT "$ENV{PARLOMIND_TARGET}" STREQUAL "")
    set(PARLOMIND_TARGET "$ENV{PARLOMIND_TARGET}")
  else()
    set(PARLOMIND_TARGET i686)
  endif()
endif()
if(NOT PARLOMIND_TARGET MATCHES "^(i686|x86_64)$")
  message(FATAL_ERROR "PARLOMIND_TARGET must be i686 or x86_64 (got '${PARLOMIND_TARGET}')")
endif()
set(PARLOMIND_TARGET ${PARLOMIND_TARGET} CACHE STRING "Target: i686 or x86_64")

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${PARLOMIND_TARGET})

set(TOOLCHAIN_PREFIX ${PARLOMIND_TARGET}-w64-mingw32)
set(CMAKE_C_COMPILER   ${TOOLCHAIN_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOOLCHAIN_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER  ${TOOLCHAIN_PREFIX}-windres)

# Dependencies built by scripts/deps live in their own prefix, one per target.
set(PARLOMIND_DEPS_PREFIX "$ENV{PARLOMIND_DEPS_PREFIX}" CACHE PATH "Prefix of the cross-built dependencies")
set(CMAKE_FIND_ROOT_PATH /usr/${TOOLCHAIN_PREFIX} ${PARLOMIND_DEPS_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES PARLOMIND_TARGET PARLOMIND_DEPS_PREFIX)

# A static runtime: Wine cannot start the exe when it needs the MinGW DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
