// Superseded Move tweens: the follow rule starts a new Move on every display cube in every
// frame while the older ones run on, so about 17 Move tweens drive each cube and only the
// newest one's write can ever be seen. A Move tween is superseded when a newer Move of the
// same node begins and lasts at least as long: from then on, in every walk the newer one
// (or one newer still) writes the node after it, so its writes are overwritten unless
// something reads the node between the two. It leaves the walk and keeps only its clock
// and its end; a walk in which something could read between (SeenBelow) first brings
// back every superseded tween started before the last such reader, so the result is
// exactly that of stepping them all; after that walk they leave it again.
#include "platform/runtime/Node.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenRecord.h"

#include <algorithm>

namespace cw {

void TweenManager::LinkMove(std::uint32_t index, const Node& node) {
    TweenRecord& r = records_[index];
    r.nodeKey = &node;
    r.newerOnNode = NodeTable::kNone;
    std::uint32_t& slot = newestMove_.At(&node);
    const std::uint32_t newest = slot;
    // A destroyed node's address may come back for a new node while the old node's tweens
    // wait to be released: they keep a list of their own.
    const bool sameNode = newest != NodeTable::kNone && records_[newest].node.Is(&node);
    r.olderOnNode = sameNode ? newest : NodeTable::kNone;
    if (sameNode) {
        records_[newest].newerOnNode = index;
    }
    slot = index;
}

void TweenManager::UnlinkMove(std::uint32_t index) {
    TweenRecord& r = records_[index];
    if (r.newerOnNode != NodeTable::kNone) {
        records_[r.newerOnNode].olderOnNode = r.olderOnNode;
    } else if (newestMove_.Find(r.nodeKey) == index) {
        if (r.olderOnNode != NodeTable::kNone) {
            newestMove_.Set(r.nodeKey, r.olderOnNode);
        } else {
            newestMove_.Erase(r.nodeKey);
        }
    }
    if (r.olderOnNode != NodeTable::kNone) {
        records_[r.olderOnNode].newerOnNode = r.newerOnNode;
    }
    r.olderOnNode = NodeTable::kNone;
    r.newerOnNode = NodeTable::kNone;
    r.nodeKey = nullptr;
}

void TweenManager::Supersede(std::uint32_t newest) {
    const TweenRecord& n = records_[newest];
    // Verbose logs name every completion in walk order, so nothing leaves the walk there.
    if (n.unscaled || Verbose() || n.state != SlotState::Live) {
        return;
    }
    for (std::uint32_t i = n.olderOnNode; i != NodeTable::kNone; i = records_[i].olderOnNode) {
        if (flags_[i].shadow) {
            break; // the older ones were looked at when this one was
        }
        // Older Move tweens of the node were stepped earlier in this walk, so their elapsed
        // time already counts this step.
        if (Overwrites(newest, i)) {
            MakeShadow(i, n.serial);
        }
    }
}

bool TweenManager::Overwrites(std::uint32_t newer, std::uint32_t older) const {
    const TweenRecord& n = records_[newer];
    const TweenRecord& o = records_[older];
    return n.state == SlotState::Live && n.started && !flags_[newer].shadow && !n.unscaled &&
           o.state == SlotState::Live && o.started && !flags_[older].shadow && !o.extrasSet &&
           !o.unscaled && o.duration - o.elapsed <= n.duration - n.elapsed &&
           o.node.Get() == n.node.Get();
}

void TweenManager::MakeShadow(std::uint32_t index, std::uint64_t superseder) {
    TweenRecord& o = records_[index];
    flags_[index].shadow = true;
    o.shadowMark = shadowClock_;
    WheelInsert(index);
    ++shadows_;
    maxSuperseder_ = std::max(maxSuperseder_, superseder);
}

void TweenManager::SupersedeRejoined() {
    if (Verbose()) {
        rejoined_.clear();
        return;
    }
    // Each against the nearest newer Move of its node that is not superseded (in any order:
    // one that rejoined and leaves again is skipped like the others).
    for (const std::uint32_t index : rejoined_) {
        std::uint32_t newer = records_[index].newerOnNode;
        while (newer != NodeTable::kNone && flags_[newer].shadow) {
            newer = records_[newer].newerOnNode;
        }
        if (newer != NodeTable::kNone && Overwrites(newer, index)) {
            MakeShadow(index, records_[newer].serial);
        }
    }
    rejoined_.clear();
}

bool TweenManager::HasShadows(const Node& node) const {
    for (std::uint32_t i = newestMove_.Find(&node); i != NodeTable::kNone;
         i = records_[i].olderOnNode) {
        if (flags_[i].shadow) {
            return true;
        }
    }
    return false;
}

std::uint64_t TweenManager::SeenBelow(Ticks scaled, Ticks unscaled) {
    // Only what runs before the newest superseding tween can come between a superseded
    // tween and the one that overwrites it, and only superseded tweens started before it
    // would have written by then: the serial of the last reader found is the bound.
    std::uint64_t below = 0;
    // A node none of whose ancestors (itself included) has superseded tweens: the follow
    // tweens' nodes share a parent, whose chain is then looked up once per look. Neither
    // the hierarchy nor the superseded tweens change while this runs.
    const Node* clearChain = nullptr;
    for (const std::uint32_t index : order_) {
        if (flags_[index].shadow) {
            continue;
        }
        const TweenRecord& r = records_[index];
        if (r.serial > maxSuperseder_) {
            break; // order_ is in start (serial) order
        }
        if (r.state != SlotState::Live) {
            continue;
        }
        if (r.hasNode && !r.node) {
            return kEverySerial; // lost: logged, and its node's superseded tweens are lost too
        }
        const Ticks elapsed = r.elapsed + (r.unscaled ? unscaled : scaled);
        const bool begins = !r.started;
        if (begins && elapsed < r.delay) {
            continue;
        }
        const Ticks run = begins ? elapsed - r.delay : elapsed;
        if (run >= r.duration && r.extrasSet && ExtrasOf(index).onComplete) {
            below = r.serial; // completes and calls back
            continue;
        }
        switch (r.kind) {
        case TweenKind::Call:
        case TweenKind::Color:
        case TweenKind::Fade:
            continue; // waits, or reads and writes a material
        case TweenKind::Float:
            below = r.serial; // runs its getter or setter
            continue;
        default:
            break;
        }
        // A start reads the node's own pose; a write reads its parent's. Either could see
        // a superseded tween's value only on a node that has superseded tweens (a node's
        // own pose it overwrites or leaves alone).
        const Node& node = *r.node;
        bool reads = begins && HasShadows(node);
        const Node* parent = node.Parent();
        if (!reads && parent != nullptr && parent != clearChain) {
            for (const Node* p = parent; p != nullptr && !reads; p = p->Parent()) {
                reads = HasShadows(*p);
            }
            if (!reads) {
                clearChain = parent;
            }
        }
        if (reads) {
            below = r.serial;
        }
    }
    return below;
}

Ticks TweenManager::DueAt(std::uint32_t index) const {
    const TweenRecord& r = records_[index];
    return r.shadowMark + (r.duration - r.elapsed);
}

void TweenManager::WheelInsert(std::uint32_t index) {
    const Ticks due = DueAt(index);
    dueAt_[index] = due;
    std::uint32_t& head =
        wheel_[static_cast<std::size_t>(due >> kWheelShift) & (kWheelBuckets - 1)];
    dueNext_[index] = head;
    duePrev_[index] = NodeTable::kNone;
    if (head != NodeTable::kNone) {
        duePrev_[head] = index;
    }
    head = index;
}

// Before the record's shadowMark or elapsed change: they place it on the wheel.
void TweenManager::WheelRemove(std::uint32_t index) {
    const std::uint32_t next = dueNext_[index];
    const std::uint32_t prev = duePrev_[index];
    if (prev != NodeTable::kNone) {
        dueNext_[prev] = next;
    } else {
        wheel_[static_cast<std::size_t>(dueAt_[index] >> kWheelShift) & (kWheelBuckets - 1)] = next;
    }
    if (next != NodeTable::kNone) {
        duePrev_[next] = prev;
    }
}

void TweenManager::WheelSlots(std::vector<std::uint32_t>& out) const {
    out.clear();
    for (const std::uint32_t head : wheel_) {
        for (std::uint32_t i = head; i != NodeTable::kNone; i = dueNext_[i]) {
            out.push_back(i);
        }
    }
}

void TweenManager::EndDueShadows() {
    if (shadows_ == 0) {
        wheelCursor_ = shadowClock_ & ~(kWheelTicks - 1);
        maxSuperseder_ = 0;
        return;
    }
    ending_.clear();
    // The buckets the clock has reached since the last step; one it is still inside is
    // looked at again in the next.
    std::size_t visited = 0;
    while (wheelCursor_ <= shadowClock_ && visited < kWheelBuckets) {
        const std::size_t bucket =
            static_cast<std::size_t>(wheelCursor_ >> kWheelShift) & (kWheelBuckets - 1);
        for (std::uint32_t i = wheel_[bucket]; i != NodeTable::kNone; i = dueNext_[i]) {
            if (dueAt_[i] <= shadowClock_) {
                ending_.push_back(i);
                // Ending reads and writes both lines of the record: fetched for all the
                // ends of this step at once instead of one after the other below.
                PrefetchRecord(records_[i]);
            }
        }
        ++visited;
        if (wheelCursor_ + kWheelTicks - 1 > shadowClock_) {
            break;
        }
        wheelCursor_ += kWheelTicks;
    }
    if (visited == kWheelBuckets) {
        wheelCursor_ = shadowClock_ & ~(kWheelTicks - 1); // a whole lap in one step
    }
    for (const std::uint32_t index : ending_) {
        // Its final write is overwritten like the others, and it has no callback, so the
        // order of these ends shows only in which free slots the next tweens take. A slot
        // whose entry is still in order_ is released when the walk reaches it.
        MarkDead(index);
    }
}

void TweenManager::Wake(std::uint32_t index) {
    SlotFlags& flags = flags_[index];
    if (!flags.shadow) {
        return;
    }
    TweenRecord& r = records_[index];
    WheelRemove(index);
    flags.shadow = false;
    --shadows_;
    r.elapsed += shadowClock_ - r.shadowMark;
    if (!flags.listed) {
        flags.listed = true;
        woken_.push_back(index); // merged into order_ once no walk is running
    }
}

void TweenManager::WakeNodeOf(std::uint32_t index) {
    const TweenRecord& r = records_[index];
    if (shadows_ == 0 || r.kind != TweenKind::Move || r.nodeKey == nullptr) {
        return;
    }
    for (std::uint32_t i = newestMove_.Find(r.nodeKey); i != NodeTable::kNone;
         i = records_[i].olderOnNode) {
        Wake(i);
    }
    if (!walking_) {
        MergeWoken();
    }
}

void TweenManager::WakeBelow(std::uint64_t serial) {
    WheelSlots(ending_);
    for (const std::uint32_t index : ending_) {
        if (records_[index].serial < serial) {
            Wake(index);
            rejoined_.push_back(index);
        }
    }
    if (shadows_ == 0) {
        maxSuperseder_ = 0;
    }
    if (!walking_) {
        MergeWoken();
    }
}

void TweenManager::MergeWoken() {
    if (woken_.empty()) {
        return;
    }
    // Sorted by serial through copies of the serials, so that the sort does not read the
    // records (hundreds of them after WakeBelow).
    wokenOrder_.clear();
    for (const std::uint32_t index : woken_) {
        wokenOrder_.emplace_back(records_[index].serial, index);
    }
    std::sort(wokenOrder_.begin(), wokenOrder_.end());
    for (std::size_t k = 0; k < woken_.size(); ++k) {
        woken_[k] = wokenOrder_[k].second;
    }
    auto bySerial = [this](std::uint32_t a, std::uint32_t b) {
        return records_[a].serial < records_[b].serial;
    };
    // Merged from the back within order_'s reserved room (std::inplace_merge would take a
    // buffer from the heap).
    std::size_t a = order_.size();
    std::size_t b = woken_.size();
    order_.resize(a + b);
    for (std::size_t out = a + b; b > 0;) {
        if (a > 0 && bySerial(woken_[b - 1], order_[a - 1])) {
            order_[--out] = order_[--a];
        } else {
            order_[--out] = woken_[--b];
        }
    }
    woken_.clear();
}

} // namespace cw
