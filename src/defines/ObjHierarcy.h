#pragma once

// The rank of a numbered cube and the value rule every subsystem uses.
#include <cmath>
#include <cstdint>

namespace qv::tarn::globalDefines {

// Rank of a cube: OBJ_0 shows 2, OBJ_10 shows 2048; LENGTH is the blank cube (and the
// count of real ranks).
enum class ObjHierarcy : std::int32_t {
    OBJ_0 = 0,
    OBJ_1 = 1,
    OBJ_2 = 2,
    OBJ_3 = 3,
    OBJ_4 = 4,
    OBJ_5 = 5,
    OBJ_6 = 6,
    OBJ_7 = 7,
    OBJ_8 = 8,
    OBJ_9 = 9,
    OBJ_10 = 10,
    LENGTH = 11,
};

// Number of real ranks (OBJ_0 to OBJ_10).
inline constexpr int kRankCount = static_cast<int>(ObjHierarcy::LENGTH);

// The rank as an integer.
constexpr int RankIndex(ObjHierarcy rank) {
    return static_cast<int>(rank);
}

// The rank of an integer 0 to 11.
constexpr ObjHierarcy RankOf(int index) {
    return static_cast<ObjHierarcy>(index);
}

// The value a cube of rank r (0 to 10) shows: 2 to the power r + 1, computed as a
// floating-point power of two (exact for these ranks). A blank cube has no value: 0.
inline std::int32_t CubeValue(ObjHierarcy rank) {
    const int r = RankIndex(rank);
    if (r < 0 || r >= kRankCount) {
        return 0;
    }
    return static_cast<std::int32_t>(std::pow(2.0f, static_cast<float>(r + 1)));
}

} // namespace qv::tarn::globalDefines
