# 32-bit ARM with hardware floating point: Raspberry Pi OS (32-bit) and Debian armhf.
#   cmake --preset armhf   (or -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/armhf.cmake)
set(LANGFILER_CROSS_TRIPLET arm-linux-gnueabihf)
set(LANGFILER_CROSS_PROCESSOR arm)
set(LANGFILER_DEBIAN_ARCH armhf)
set(LANGFILER_CROSS_QEMU qemu-arm)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
