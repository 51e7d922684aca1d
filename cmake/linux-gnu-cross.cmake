# The common part of the cross toolchain files: Debian's cross compiler for the triple
# CIRCLE_CROSS_TRIPLE, static links (so that qemu-user runs the binaries without the
# target's libraries), the target's root for libraries and headers, and the emulator
# CIRCLE_CROSS_EMULATOR (when set) to run tests with.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_C_COMPILER ${CIRCLE_CROSS_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${CIRCLE_CROSS_TRIPLE}-g++)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
if(CIRCLE_CROSS_EMULATOR)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${CIRCLE_CROSS_EMULATOR})
endif()
set(CMAKE_FIND_ROOT_PATH /usr/${CIRCLE_CROSS_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
