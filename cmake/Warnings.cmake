# Warnings as errors for the project's own targets. Set per target, never globally,
# so that third-party headers and test frameworks keep their own settings.
function(cubeway_warnings target)
    target_compile_options(${target} PRIVATE
        -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Werror)
endfunction()
