# 64-bit ARM: Raspberry Pi OS (64-bit) and Debian arm64 on a Pi 3, 4 or 5.
#   cmake --preset arm64   (or -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm64.cmake)
set(LANGFILER_CROSS_TRIPLET aarch64-linux-gnu)
set(LANGFILER_CROSS_PROCESSOR aarch64)
set(LANGFILER_DEBIAN_ARCH arm64)
set(LANGFILER_CROSS_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/DebianCross.cmake)
