# Warnings for the project's own targets. Set per target, never globally, so that
# third-party headers and test frameworks keep their own settings.
#
# CUBEWAY_WERROR turns them into errors. The presets and CI switch it on so that our own
# work stays warning-free; a packager's plain build leaves it off, so that a newer
# compiler's new warning does not stop it.
option(CUBEWAY_WERROR "Treat compiler warnings in the game's own code as errors" OFF)

function(cubeway_warnings target)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow -Wconversion)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        # Clang's -Wconversion also reports every signed index into a container, which
        # GCC's leaves to -Wsign-conversion: the same set of warnings on both compilers.
        target_compile_options(${target} PRIVATE -Wno-sign-conversion)
    endif()
    if(CUBEWAY_WERROR)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
endfunction()
