# Loaded by cmake/i686-w64-mingw32.cmake after CMake's own Windows-GNU
# settings, which put import libraries (.dll.a) before static archives: a
# library found as libz.dll.a would make the program import zlib1.dll.
set(CMAKE_FIND_LIBRARY_SUFFIXES .a .dll.a .lib)
