# Cross-compiles for 32-bit Windows with MinGW-w64 (the -posix compilers, whose
# libstdc++ has std::thread and std::mutex). Libraries are looked up in
# MinGW's own folder and in the cross-built third-party prefix
# (build/windows-deps, see tools/windows-deps), static archives first; test
# programs run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(MORVEX_MINGW_TRIPLE i686-w64-mingw32)
set(CMAKE_C_COMPILER ${MORVEX_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MORVEX_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MORVEX_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${MORVEX_MINGW_TRIPLE}-ar CACHE FILEPATH "")
set(CMAKE_RANLIB ${MORVEX_MINGW_TRIPLE}-ranlib CACHE FILEPATH "")

if(DEFINED ENV{MORVEX_WINDOWS_DEPS})
  set(MORVEX_WINDOWS_DEPS "$ENV{MORVEX_WINDOWS_DEPS}")
else()
  get_filename_component(MORVEX_WINDOWS_DEPS "${CMAKE_CURRENT_LIST_DIR}/../build/windows-deps" ABSOLUTE)
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${MORVEX_MINGW_TRIPLE} "${MORVEX_WINDOWS_DEPS}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives first. CMake's Windows-GNU platform file, read after this
# one, sets its own order, so the order is set again after it.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a .lib)
set(CMAKE_USER_MAKE_RULES_OVERRIDE "${CMAKE_CURRENT_LIST_DIR}/i686-w64-mingw32-rules.cmake")

# SSE2 arithmetic, so that the denormal guard can set flush-to-zero and
# denormals-are-zero (x87 arithmetic has neither); DWARF 4 debug information
# with function names and line tables only (-g1): what the crash log names,
# at a fifth of the full data, which the system's symbol handler has to
# load into the host's 32-bit address space.
# The compiler takes plain operator new for 16-byte alignment, but msvcrt's
# malloc under it aligns to 8 on 32 bits: objects of 16-byte aligned types
# go through the aligned operator new instead.
set(CMAKE_C_FLAGS_INIT "-msse2 -mfpmath=sse -gdwarf-4 -g1")
set(CMAKE_CXX_FLAGS_INIT "-msse2 -mfpmath=sse -gdwarf-4 -g1 -faligned-new=8")
# Everything static: the programs and the plug-in import only system DLLs.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
