/*
 * Looks up the builder registered for a name and runs it on an empty geometry, so each Build cuts
 * the shape afresh and keeps no copy here.
 */
#include "platform/render/gl/MeshLibrary.h"

namespace cw::gl {

std::optional<MeshGeometry> MeshLibrary::Build(std::string_view name, MeshDetail detail) const {
    const Entry* entry = entries_.Find(name);
    if (entry == nullptr) {
        return std::nullopt;
    }
    // The detail goes in first, since rounded edges are cut to it while the builder adds them.
    MeshGeometry geometry(detail);
    entry->build(geometry);
    return geometry;
}

MeshRole MeshLibrary::RoleOf(std::string_view name) const {
    const Entry* entry = entries_.Find(name);
    return entry == nullptr ? MeshRole::Plain : entry->role;
}

MeshGeometry BuildFallbackBox() {
    MeshGeometry geometry;
    UnitBox()(geometry);
    return geometry;
}

MeshBuilder UnitBox() {
    return [](MeshGeometry& g) { g.AddBox(Vec3{0.0f}, Vec3{1.0f}); };
}

MeshBuilder RoundedUnitBox(float radius, int segments, Paint paint) {
    return [radius, segments, paint](MeshGeometry& g) {
        g.AddRoundedBox(Vec3{0.0f}, Vec3{1.0f}, radius, segments, paint);
    };
}

} // namespace cw::gl
