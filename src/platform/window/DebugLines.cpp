/*
 * Keeps the providers in a flat vector searched by name, so the order of registration is also the
 * order in which Lines asks them.
 */
#include "platform/window/DebugLines.h"

#include <algorithm>

namespace cw {

void DebugLines::Add(const std::string& name, Provider provider) {
    if (!provider) {
        Remove(name);
        return;
    }
    const auto it = std::find_if(providers_.begin(), providers_.end(),
                                 [&](const Entry& e) { return e.name == name; });
    if (it != providers_.end()) {
        it->provider = std::move(provider);
    } else {
        providers_.push_back({name, std::move(provider)});
    }
}

bool DebugLines::Remove(const std::string& name) {
    const auto it = std::find_if(providers_.begin(), providers_.end(),
                                 [&](const Entry& e) { return e.name == name; });
    if (it == providers_.end()) {
        return false;
    }
    providers_.erase(it);
    return true;
}

std::vector<DebugLines::Line> DebugLines::Lines() const {
    std::vector<Line> lines;
    lines.reserve(providers_.size());
    for (const Entry& entry : providers_) {
        // The provider runs while the loop walks the vector, so it must not call Add or Remove on
        // this object: either may invalidate the iteration.
        lines.push_back({entry.name, entry.provider()});
    }
    return lines;
}

} // namespace cw
