# Headers that nearly every file of ours reads (the standard containers, fmt, glm), compiled
# once per target instead of once per file: reading them is about two fifths of a file's
# compile time. The test executables share one compiled set (with gtest and gmock), made
# by their shared entry point.
set(CUBEWAY_COMMON_HEADERS
    <algorithm> <cstdint> <filesystem> <functional> <map> <memory> <optional> <set>
    <string> <string_view> <unordered_map> <utility> <vector>
    <fmt/format.h> <glm/glm.hpp> <glm/gtc/quaternion.hpp>)

function(cubeway_precompile target)
    target_precompile_headers(${target} PRIVATE ${CUBEWAY_COMMON_HEADERS} ${ARGN})
endfunction()
