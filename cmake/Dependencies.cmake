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

# Dear ImGui draws the desktop debug overlay. Debian ships the library and, among its
# examples, the sources of its SDL and OpenGL 3 backends: those two are built here from
# there, with the library's own settings rather than our warnings, and take their GL
# functions from epoxy like the rest of the game.
if(CUBEWAY_DEBUG_OVERLAY)
    set(CUBEWAY_IMGUI_BACKENDS_SOURCE_DIR /usr/share/doc/libimgui-dev/examples/backends
        CACHE PATH "Folder with Dear ImGui's imgui_impl_sdl.cpp and imgui_impl_opengl3.cpp")
    pkg_check_modules(IMGUI IMPORTED_TARGET imgui)
    if(IMGUI_FOUND)
        find_path(IMGUI_BACKENDS_INCLUDE_DIR NAMES imgui_impl_sdl.h imgui_impl_opengl3.h
                  HINTS ${IMGUI_INCLUDE_DIRS} PATH_SUFFIXES backends NO_CACHE)
    endif()
    set(imgui_backend_sources ${CUBEWAY_IMGUI_BACKENDS_SOURCE_DIR}/imgui_impl_sdl.cpp
                              ${CUBEWAY_IMGUI_BACKENDS_SOURCE_DIR}/imgui_impl_opengl3.cpp)
    foreach(source IN LISTS imgui_backend_sources)
        if(NOT EXISTS ${source})
            set(IMGUI_FOUND FALSE)
        endif()
    endforeach()
    if(NOT IMGUI_FOUND OR NOT IMGUI_BACKENDS_INCLUDE_DIR)
        message(FATAL_ERROR
            "CUBEWAY_DEBUG_OVERLAY is ON but Dear ImGui is missing: it needs pkg-config's "
            "'imgui', the backend headers (imgui/backends/imgui_impl_sdl.h) and the backend "
            "sources imgui_impl_sdl.cpp and imgui_impl_opengl3.cpp in "
            "${CUBEWAY_IMGUI_BACKENDS_SOURCE_DIR}. Install the Debian package libimgui-dev "
            "(scripts/install-deps) or configure with -DCUBEWAY_DEBUG_OVERLAY=OFF.")
    endif()
    add_library(cubeway_imgui_backends STATIC ${imgui_backend_sources})
    target_include_directories(cubeway_imgui_backends SYSTEM PUBLIC ${IMGUI_BACKENDS_INCLUDE_DIR})
    target_link_libraries(cubeway_imgui_backends PUBLIC PkgConfig::IMGUI
                          PRIVATE SDL2::SDL2 PkgConfig::EPOXY)
    # The OpenGL 3 backend's "custom loader" declares no GL functions itself: epoxy's
    # header is included ahead of its source.
    target_compile_definitions(cubeway_imgui_backends PRIVATE IMGUI_IMPL_OPENGL_LOADER_CUSTOM)
    set_source_files_properties(${CUBEWAY_IMGUI_BACKENDS_SOURCE_DIR}/imgui_impl_opengl3.cpp
                                PROPERTIES COMPILE_OPTIONS "-include;epoxy/gl.h")
endif()

if(CUBEWAY_BUILD_TESTS)
    find_package(GTest REQUIRED)
endif()
if(CUBEWAY_BUILD_BENCH)
    find_package(benchmark REQUIRED)
endif()
