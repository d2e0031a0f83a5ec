#pragma once

// An animation state machine driven by named boolean parameters (the avatar's "Push",
// "Run", "Jump" ...). The game sets parameters; the state whose parameter is on plays.
#include "platform/runtime/Component.h"

#include <string>
#include <utility>
#include <vector>

namespace cw {

class Animator final : public Component {
public:
    // The boolean parameters the machine knows, all false at first.
    explicit Animator(std::vector<std::string> parameters = {}) {
        for (auto& name : parameters) {
            params_.push_back({std::move(name), false});
        }
    }

    // Sets a parameter; an unknown name is added (so authored data can name new states).
    void SetBool(const std::string& name, bool value) {
        for (auto& p : params_) {
            if (p.first == name) {
                p.second = value;
                return;
            }
        }
        params_.emplace_back(name, value);
    }
    // A parameter's value; false for an unknown name.
    bool GetBool(const std::string& name) const {
        for (const auto& p : params_) {
            if (p.first == name) {
                return p.second;
            }
        }
        return false;
    }
    // The first parameter that is on (the state playing), or empty.
    std::string ActiveState() const {
        for (const auto& p : params_) {
            if (p.second) {
                return p.first;
            }
        }
        return {};
    }

private:
    std::vector<std::pair<std::string, bool>> params_;
};

} // namespace cw
