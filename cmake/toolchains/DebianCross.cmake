# Shared by the cross toolchain files: Debian's cross compiler for one architecture, the
# libraries of that architecture installed beside the machine's own (multiarch, under
# /usr/lib/TRIPLET), and qemu-user to run what is built: the test discovery, ctest, and
# through binfmt_misc the programs that tests start. scripts/deps.sh --cross ARCH
# installs all of it. The including file sets:
#   LANGFILER_CROSS_TRIPLET    aarch64-linux-gnu
#   LANGFILER_CROSS_PROCESSOR  aarch64
#   LANGFILER_DEBIAN_ARCH      arm64 (the package's architecture)
#   LANGFILER_CROSS_QEMU       qemu-aarch64
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${LANGFILER_CROSS_PROCESSOR})
set(CMAKE_LIBRARY_ARCHITECTURE ${LANGFILER_CROSS_TRIPLET})
set(CMAKE_C_COMPILER ${LANGFILER_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${LANGFILER_CROSS_TRIPLET}-g++)

# The target's loader and libraries are the multiarch ones under /, as on the board
# itself, so the emulator's root is the machine's.
find_program(LANGFILER_QEMU_PROGRAM NAMES ${LANGFILER_CROSS_QEMU}-static ${LANGFILER_CROSS_QEMU}
             REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${LANGFILER_QEMU_PROGRAM} -L /)

# pkg-config reads the target's .pc files only, never the machine's.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/${LANGFILER_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)
