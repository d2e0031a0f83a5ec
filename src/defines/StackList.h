#pragma once

// The stack list: the cubes the avatar pushes, entry 0 next to the avatar. Entries are
// weak references, since their cubes belong to the pool and may be destroyed first.
#include "platform/runtime/WeakRef.h"

#include <vector>

namespace qv::tarn::globalDefines {
class StackObject;
} // namespace qv::tarn::globalDefines

using StackList = std::vector<cw::WeakRef<qv::tarn::globalDefines::StackObject>>;
