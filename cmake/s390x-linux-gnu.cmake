# Cross build for 64-bit big-endian IBM Z Linux; tests under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR s390x)
set(CIRCLE_CROSS_TRIPLE s390x-linux-gnu)
set(CIRCLE_CROSS_EMULATOR qemu-s390x)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
