#pragma once

// The registry of mesh builders by name. The engine draws a mesh by the name its node's
// cw::Mesh carries; the game registers a builder (and a role) for every name it uses at
// start-up. Builders make unit shapes centred on the origin, scaled by their node, unless
// the game says otherwise for a shape of its own. A few generic builders (boxes) are here
// for the game to register under its names.
#include "platform/render/gl/MeshGeometry.h"
#include "platform/render/gl/NamedRegistry.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cw::gl {

// What a shape is to the scene beyond its looks.
enum class MeshRole {
    // Drawn only.
    Plain,
    // A numbered cube: drawn instanced and casting a blob shadow.
    Cube,
    // The runner: casts a blob shadow.
    Avatar,
    // A walkable top (platform, floors, steps): blob shadows land on it.
    Ground,
};

// Adds a shape's triangles to the geometry.
using MeshBuilder = std::function<void(MeshGeometry&)>;

class MeshLibrary {
public:
    // Registers the builder and role of a name. A name registered before keeps its first
    // builder: false, and the name is listed in Duplicates().
    bool Register(std::string name, MeshBuilder build, MeshRole role = MeshRole::Plain) {
        return entries_.Register(std::move(name), Entry{std::move(build), role});
    }

    // True when the name has a builder.
    bool Has(std::string_view name) const { return entries_.Has(name); }
    // The geometry for a mesh name in the given detail, or nothing for a name without a
    // builder.
    std::optional<MeshGeometry> Build(std::string_view name,
                                      MeshDetail detail = MeshDetail::Full) const;
    // The role of a mesh name (Plain for unknown names).
    MeshRole RoleOf(std::string_view name) const;
    // Every name with a builder, in name order.
    std::vector<std::string> Names() const { return entries_.Names(); }
    // Names registered more than once.
    const std::vector<std::string>& Duplicates() const { return entries_.Duplicates(); }

private:
    struct Entry {
        MeshBuilder build;
        MeshRole role;
    };
    NamedRegistry<Entry> entries_;
};

// The unit box drawn for names without a builder.
MeshGeometry BuildFallbackBox();

// ---- generic builders ---------------------------------------------------------------------
// The flat-faced unit box.
MeshBuilder UnitBox();
// The unit box with edges rounded to radius in segments steps (see AddRoundedBox).
MeshBuilder RoundedUnitBox(float radius, int segments, Paint paint = {});

} // namespace cw::gl
