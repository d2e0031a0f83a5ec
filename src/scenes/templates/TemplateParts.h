#pragma once

// Small builders shared by the level templates: named meshes, fresh materials of the
// level palette, and children that draw, collide or show text. Nodes that carry a mesh
// are scaled leaves (meshes are unit shapes centred on the node); nodes that carry
// colliders or children stay unscaled, so a size never leaks into what hangs below.
#include "platform/render/Mesh.h"
#include "platform/runtime/Material.h"
#include "platform/runtime/Math.h"

#include <cstddef>
#include <memory>
#include <string>

namespace cw {
class Node;
class TextLabel;
} // namespace cw

namespace cubeway::scenes::parts {

using cw::Material;
using cw::Node;
using cw::SharedMesh;
using cw::TextLabel;
using cw::Vec3;
using cw::Vec4;

// The level palette: calm slate and ivory for the ground, one colour per kind of piece.
namespace palette {
inline constexpr Vec4 kSlate{0.33f, 0.39f, 0.52f, 1.0f};
inline constexpr Vec4 kSlateLight{0.45f, 0.51f, 0.64f, 1.0f};
inline constexpr Vec4 kIvory{0.95f, 0.93f, 0.87f, 1.0f};
inline constexpr Vec4 kTeal{0.15f, 0.66f, 0.63f, 1.0f};
inline constexpr Vec4 kTealDeep{0.07f, 0.38f, 0.40f, 1.0f};
inline constexpr Vec4 kTealGlass{0.55f, 0.90f, 0.86f, 0.35f};
inline constexpr Vec4 kGold{0.99f, 0.73f, 0.22f, 1.0f};
inline constexpr Vec4 kGoldDeep{0.72f, 0.45f, 0.09f, 1.0f};
inline constexpr Vec4 kGoldGlass{1.00f, 0.86f, 0.50f, 0.35f};
inline constexpr Vec4 kCoral{0.93f, 0.36f, 0.33f, 1.0f};
inline constexpr Vec4 kButter{1.00f, 0.86f, 0.32f, 1.0f};
inline constexpr Vec4 kWalnut{0.45f, 0.32f, 0.24f, 1.0f};
inline constexpr Vec4 kNavy{0.16f, 0.21f, 0.33f, 1.0f};
inline constexpr Vec4 kScreen{0.06f, 0.08f, 0.12f, 1.0f};
inline constexpr Vec4 kMint{0.55f, 1.00f, 0.82f, 1.0f};
inline constexpr Vec4 kLavender{0.58f, 0.48f, 0.88f, 1.0f};
inline constexpr Vec4 kWhite{1.0f, 1.0f, 1.0f, 1.0f};
} // namespace palette

// The mesh of this name, one shared instance per name for the whole program.
SharedMesh NamedMesh(const std::string& name);

// A new material of this colour. Every piece gets its own, so a fade or flash of one
// gate or marker never shows on another.
std::shared_ptr<Material> Paint(const std::string& name, const Vec4& color, float gloss = 0.3f,
                                float emission = 0.0f);

// A child drawing the named mesh in a fresh material of the colour, at a local position
// and size.
Node& AddMesh(Node& parent, const std::string& name, const std::string& mesh, const Vec4& color,
              const Vec3& position, const Vec3& size);

// Gives node a box collider of this size (centred on the node), tag and layer.
void MakeCollider(Node& node, const Vec3& size, const char* tag, int layer);

// A child at a local position with a box collider, tag and layer.
Node& AddCollider(Node& parent, const std::string& name, const Vec3& position, const Vec3& size,
                  const char* tag, int layer);

// A child showing text, turned to face the oncoming runner (-z; a label faces along its
// node's forward axis).
TextLabel& AddLabel(Node& parent, const std::string& name, const std::string& text, float size,
                    const Vec4& color, const Vec3& position);

// Checks that child sits at slot among its parent's children: a cubeway::slots index by
// which the game's rules reach it. A template built in another order logs an error naming
// the child, the slot and where the child is.
void ExpectSlot(const Node& child, std::size_t slot);

} // namespace cubeway::scenes::parts
