# Cross build for 64-bit ARM Linux with Debian's cross compiler; the arm64 libraries come from
# Debian's multiarch packages (zlib1g-dev:arm64). Programs run under qemu-user-static.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64-static)
# Only the arm64 libraries: never an x86-64 one found by the host's search paths.
set(CMAKE_IGNORE_PATH /usr/lib/x86_64-linux-gnu /lib/x86_64-linux-gnu)
set(ZLIB_USE_STATIC_LIBS ON)
