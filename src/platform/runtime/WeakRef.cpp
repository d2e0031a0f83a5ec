/*
 * Deletes a life cell once Release has counted its holders down to zero.
 */
#include "platform/runtime/WeakRef.h"

namespace cw::detail {

void FreeLifeCell(LifeCell* cell) {
    delete cell;
}

} // namespace cw::detail
