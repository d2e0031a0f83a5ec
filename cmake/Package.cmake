# `cpack -G DEB` in a build folder makes the game's Debian package from the install rules.
# The runtime dependencies come from the executable's shared libraries (dpkg-shlibdeps),
# never from a hand-kept list.
set(CPACK_PACKAGE_NAME cubeway)
set(CPACK_PACKAGE_VENDOR "Cubeway developers")
set(CPACK_PACKAGE_CONTACT "Cubeway developers <cubeway@cubeway.example>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade game of a stack of numbered cubes")
set(CPACK_PACKAGE_DESCRIPTION
    "A single-player arcade game for touch-screen phones and the desktop: push a\n\
stack of numbered cubes along a platform, merge them at sort gates, bank them\n\
at deposit gates, dodge spikes and hammers and climb the ladder at the end.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Not "games": Debian keeps that section's executables in /usr/games, and ours is in bin/.
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The game's font is read from the system, not linked, so shlibdeps cannot see it.
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
# A cross build (cmake/toolchain-arm64.cmake) packages for the root's architecture, and
# dpkg-shlibdeps reads that root: its libraries (-l), its dpkg database and the target's
# objdump (DEB_HOST_ARCH), set in cpack's environment when the package is made.
if(CMAKE_CROSSCOMPILING AND CUBEWAY_ARM64_SYSROOT)
    set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS
        ${CUBEWAY_ARM64_SYSROOT}/lib/${CMAKE_LIBRARY_ARCHITECTURE}
        ${CUBEWAY_ARM64_SYSROOT}/usr/lib/${CMAKE_LIBRARY_ARCHITECTURE})
    set(CUBEWAY_CPACK_ENVIRONMENT ${PROJECT_BINARY_DIR}/CubewayCPackEnvironment.cmake)
    file(CONFIGURE OUTPUT ${CUBEWAY_CPACK_ENVIRONMENT} CONTENT
         "set(ENV{DEB_HOST_ARCH} arm64)\nset(ENV{DPKG_ADMINDIR} \"@CUBEWAY_ARM64_SYSROOT@/var/lib/dpkg\")\n"
         @ONLY)
    set(CPACK_PROJECT_CONFIG_FILE ${CUBEWAY_CPACK_ENVIRONMENT})
endif()
include(CPack)
