#pragma once

// Entries looked up by name, each registered once: the common part of the mesh, pose and
// particle-look registries. A second registration of a name keeps the first entry and
// is listed in Duplicates(), which start-up reports as an error.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace cw::gl {

template <typename T> class NamedRegistry {
public:
    // Registers value under name; false (and the name listed as a duplicate) when the
    // name is registered already.
    bool Register(std::string name, T value) {
        if (entries_.find(name) != entries_.end()) {
            duplicates_.push_back(std::move(name));
            return false;
        }
        entries_.emplace(std::move(name), std::move(value));
        return true;
    }
    // The entry of a name, or nullptr. The pointer stays valid for the registry's life.
    const T* Find(std::string_view name) const {
        const auto it = entries_.find(name);
        return it == entries_.end() ? nullptr : &it->second;
    }
    bool Has(std::string_view name) const { return Find(name) != nullptr; }
    // Every registered name, in name order.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        out.reserve(entries_.size());
        for (const auto& entry : entries_) {
            out.push_back(entry.first);
        }
        return out;
    }
    // Names registered more than once.
    const std::vector<std::string>& Duplicates() const { return duplicates_; }

private:
    std::map<std::string, T, std::less<>> entries_;
    std::vector<std::string> duplicates_;
};

} // namespace cw::gl
