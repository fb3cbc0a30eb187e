# The x86-64 cross compiler with the posix thread model: the benchmark
# program for wine64, where a machine cannot run 32-bit programs.
include("${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw64.cmake")
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(LUMIVEX_POSIX_THREADS ON)
