# Cross build for 64-bit Windows with Debian's MinGW-w64 compilers of the posix thread
# model (std::thread and friends work). Tests run under Wine through CTest: every test
# command is prefixed with the emulator below, which gives the build folder a Wine
# prefix of its own and a Russian locale, so that the ANSI code page is 1251.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TAMBLET_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TAMBLET_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TAMBLET_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TAMBLET_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TAMBLET_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# One self-contained executable each: the C and C++ runtimes and winpthread are linked
# in, so the outputs import only the system's own DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
