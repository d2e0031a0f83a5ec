# Cross build for arm64 (64-bit ARM Linux phones) with Debian's cross toolchain
# (crossbuild-essential-arm64) against an arm64 root of Debian's own -dev packages.
# scripts/build-arm64 makes that root and passes it as CUBEWAY_ARM64_SYSROOT; the tests
# run the arm64 executables through user-mode emulation (qemu-aarch64 from qemu-user).
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

if(NOT CUBEWAY_ARM64_SYSROOT)
    set(CUBEWAY_ARM64_SYSROOT "$ENV{CUBEWAY_ARM64_SYSROOT}")
endif()
if(NOT CUBEWAY_ARM64_SYSROOT OR NOT EXISTS "${CUBEWAY_ARM64_SYSROOT}/usr/include")
    message(FATAL_ERROR
        "cmake/toolchain-arm64.cmake: CUBEWAY_ARM64_SYSROOT must name an arm64 root with "
        "the game's -dev packages (found '${CUBEWAY_ARM64_SYSROOT}'); scripts/build-arm64 "
        "makes one.")
endif()
# try_compile runs the toolchain file again in a new project: hand the root on to it.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES CUBEWAY_ARM64_SYSROOT)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_SYSROOT "${CUBEWAY_ARM64_SYSROOT}")

# GCC fuses multiplies and adds into one instruction on aarch64 (amd64's baseline has no
# such instruction), which rounds differently. Unfused, the phone build computes the same
# floats as the desktop build: the same seed plays the same run, and the tests' exact
# values hold on both.
set(CMAKE_C_FLAGS_INIT -ffp-contract=off)
set(CMAKE_CXX_FLAGS_INIT -ffp-contract=off)

# Libraries, headers and package configs come from the root only; programs run during
# the build (gzip, the validators) from the build machine.
set(CMAKE_FIND_ROOT_PATH "${CUBEWAY_ARM64_SYSROOT}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# pkg-config reads the root's arm64 .pc files and prefixes the paths they give.
set(ENV{PKG_CONFIG_DIR} "")
set(ENV{PKG_CONFIG_LIBDIR}
    "${CUBEWAY_ARM64_SYSROOT}/usr/lib/aarch64-linux-gnu/pkgconfig:${CUBEWAY_ARM64_SYSROOT}/usr/share/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "${CUBEWAY_ARM64_SYSROOT}")

# Test executables (and gtest's test discovery) run under emulation, loading the arm64
# loader and libraries from the root.
find_program(CUBEWAY_QEMU_AARCH64 qemu-aarch64)
if(CUBEWAY_QEMU_AARCH64)
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CUBEWAY_QEMU_AARCH64};-L;${CUBEWAY_ARM64_SYSROOT}")
elseif(NOT CMAKE_IN_TRY_COMPILE AND NOT CUBEWAY_BUILD_TESTS STREQUAL "OFF")
    message(FATAL_ERROR
        "cmake/toolchain-arm64.cmake: the tests run under qemu-aarch64, which is not installed "
        "(Debian package qemu-user; scripts/install-deps --arm64); or configure with "
        "-DCUBEWAY_BUILD_TESTS=OFF.")
endif()
