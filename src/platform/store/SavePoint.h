#pragma once

// One save point of the game (a claim, an upgrade, a purchase, a selection): the writes
// made while it is open land together in one durable commit, or not at all, and the
// saved values are then copied to the backup on the backup thread, so the frame never
// waits for the copy.
//
// Save points nest like transactions: one opened inside another (the payment and the
// inventory written by two handlers of one purchase) belongs to the outer one, and the
// backup is copied once, after the outermost commit. With no store (tests of other
// subsystems) a save point does nothing.
#include "platform/store/Store.h"

#include <optional>

namespace cw {

class SavePoint {
public:
    // Begins the transaction on store (nothing when store is null).
    explicit SavePoint(Store* store);
    // Without Commit, every write made since the beginning is undone.
    ~SavePoint() = default;
    SavePoint(const SavePoint&) = delete;
    SavePoint& operator=(const SavePoint&) = delete;

    // Keeps the writes and asks for the backup copy: the outermost save point saves them
    // durably and has them copied in the background. Returns the transaction's Commit
    // result (false without a store).
    bool Commit();

private:
    Store* store_;
    std::optional<Store::Transaction> transaction_;
};

} // namespace cw
