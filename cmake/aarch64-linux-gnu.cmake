# 64-bit ARM Linux programs with Debian's cross compiler (g++-aarch64-linux-gnu)
# against the host's arm64 packages (multiarch): the library architecture
# makes find_package look in /usr/lib/aarch64-linux-gnu, not the x86-64 ones.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Tests run under qemu's user mode, whose default CPU ("max") has NEON, SVE
# and SVE2, with the arm64 packages' dynamic loader (multiarch, libc6:arm64),
# which goes with the C library that it finds there. The cross toolchain's
# own loader (/usr/aarch64-linux-gnu) loads that same C library, of another
# build, and the pair hangs in the first pthread_create. Building needs no
# qemu.
find_program(QEMU_AARCH64 qemu-aarch64)
if(QEMU_AARCH64)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QEMU_AARCH64} -L /)
endif()
