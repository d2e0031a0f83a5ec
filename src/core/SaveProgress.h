#pragma once

// The player's progress as the save holds it, for the store's start-up check: a save that
// holds less than its backup lost commits and is replaced by the backup.
#include "platform/store/Store.h"

namespace cubeway::core {

// Whether save holds less progress than backup: a lower level, a lower upgrade level, or a
// material series the backup owns and the save does not. Money is not compared (every
// purchase lowers it, and the level, upgrade or series bought with it is compared).
bool SaveBehind(const cw::Store::Values& save, const cw::Store::Values& backup);

} // namespace cubeway::core
