# Cross build for 64-bit RISC-V Linux; tests under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR riscv64)
set(CIRCLE_CROSS_TRIPLE riscv64-linux-gnu)
set(CIRCLE_CROSS_EMULATOR qemu-riscv64)
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
