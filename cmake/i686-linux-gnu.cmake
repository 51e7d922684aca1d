# Cross build for 32-bit x86 Linux. An x86-64 host runs the binaries itself, on its own
# x87 unit: qemu-i386 (7.2) does not raise the x87 denormal-operand flag, so the two
# units could not be compared under it. Any other host runs them under qemu-user.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CIRCLE_CROSS_TRIPLE i686-linux-gnu)
if(NOT CMAKE_HOST_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|i.86)$")
  set(CIRCLE_CROSS_EMULATOR qemu-i386)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/linux-gnu-cross.cmake)
