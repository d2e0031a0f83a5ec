#include "platform/store/SavePoint.h"

namespace cw {

SavePoint::SavePoint(Store* store) : store_(store) {
    if (store_ != nullptr) {
        transaction_.emplace(store_->BeginTransaction());
    }
}

bool SavePoint::Commit() {
    if (!transaction_) {
        return false;
    }
    // Asked for inside the transaction, the copy waits for the outermost commit, so it
    // holds every write of the save point and is made once however many ask.
    store_->BackupInBackground();
    const bool saved = transaction_->Commit();
    transaction_.reset();
    return saved;
}

} // namespace cw
