#pragma once

// A list of materials (one per cube rank for a series). Lists are shared by reference
// between the material loader, the cubes and the ladder, never copied.
#include "platform/runtime/Material.h"

#include <memory>
#include <vector>

namespace qv::tarn::globalDefines {

using MaterialList = std::vector<std::shared_ptr<cw::Material>>;
using SharedMaterialList = std::shared_ptr<MaterialList>;

} // namespace qv::tarn::globalDefines
