# Cross build for 64-bit ARM Linux; tests under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CIRCLE_CROSS_TRIPLE aarch64-linux-gnu)
set(CIRCLE_CROSS_EMULATOR qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
