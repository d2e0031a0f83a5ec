# Every dependency is a Debian package (see README.md for why each one is here).
# Nothing is downloaded at configure time.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

find_package(SDL2 REQUIRED CONFIG)
find_package(SDL2_ttf REQUIRED CONFIG)
find_package(SDL2_mixer REQUIRED CONFIG)
find_package(glm REQUIRED CONFIG)
find_package(nlohmann_json REQUIRED CONFIG)
find_package(CLI11 REQUIRED CONFIG)
find_package(fmt REQUIRED CONFIG)
find_package(spdlog REQUIRED CONFIG)
find_package(SQLite3 REQUIRED)

# Bullet's own CMake config points at wrong paths on Debian; pkg-config is correct.
pkg_check_modules(BULLET REQUIRED IMPORTED_TARGET bullet)
pkg_check_modules(EPOXY REQUIRED IMPORTED_TARGET epoxy)
pkg_check_modules(STB REQUIRED IMPORTED_TARGET stb)

# tweeny ships only headers and no package file: wrap its include folder.
find_path(TWEENY_INCLUDE_DIR NAMES tweeny/easing.h REQUIRED)
add_library(cubeway_tweeny INTERFACE)
target_include_directories(cubeway_tweeny SYSTEM INTERFACE ${TWEENY_INCLUDE_DIR})

if(CUBEWAY_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(CUBEWAY_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
