#pragma once

// Cube materials stored as JSON assets. A file holds one material:
//
//   {
//     "name": "Neon 2",
//     "baseColor": [0.22, 1.0, 0.08, 1.0],
//     "labelColor": [0.05, 0.16, 0.0, 1.0],
//     "edgeColor": [0.42, 1.0, 0.28, 1.0],
//     "gloss": 0.6,
//     "emission": 0.8
//   }
//
// Colours are sRGB, [red, green, blue] or [red, green, blue, alpha], each 0 to 1 (alpha 1
// when left out); gloss and emission are 0 to 1. "edgeColor" (the cube's bevels and rims)
// may be left out; every other field is required and no other field is allowed.
#include "platform/runtime/Material.h"
#include "platform/services/Resources.h"

#include <memory>
#include <string_view>

namespace cw {

// The colour property a cube's value label is drawn in ("labelColor" of the file).
inline constexpr const char* kLabelColor = "_LabelColor";
// The colour property of a cube's bevels and rims ("edgeColor" of the file).
inline constexpr const char* kEdgeColor = "_EdgeColor";

// Loads the material at path + ".json" (path relative to the asset root, without the
// extension). The error names the file and, for a bad field, the field.
Loaded<std::shared_ptr<Material>> LoadMaterial(const Resources& resources, std::string_view path);
// Checks an already parsed material file; file only names the source in messages.
Loaded<std::shared_ptr<Material>> ParseMaterial(const nlohmann::json& document, std::string file);

} // namespace cw
