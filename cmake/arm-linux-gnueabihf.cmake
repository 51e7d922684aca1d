# Cross build for 32-bit ARM Linux (hard float); tests under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CIRCLE_CROSS_TRIPLE arm-linux-gnueabihf)
set(CIRCLE_CROSS_EMULATOR qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
