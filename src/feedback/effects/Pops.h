#pragma once

// Scale punches of the run's feedback: a node's drawn parts (its children) swell and settle
// back over a short time, about the centre of its first child. The node itself is left
// alone, so a shake or tween that drives its own scale goes on undisturbed. A fixed number
// of punches run at once; a new one on a node already punching restarts it.
#include "platform/runtime/Math.h"
#include "platform/runtime/WeakRef.h"

#include <array>
#include <cstddef>

namespace cw {
class Node;
} // namespace cw

namespace cubeway::feedback {

class Pops {
public:
    static constexpr float kSeconds = 0.28f;
    // Children of a node a punch scales (a display cube has its body and four labels).
    static constexpr std::size_t kMaxParts = 8;
    static constexpr std::size_t kSlots = 16;

    // Punches node's children by `strength` (0.3: 30 % larger at the peak).
    void Pop(cw::Node& node, float strength);
    // Advances the punches; a finished one puts the parts back as they were.
    void Step(float dt);
    // Punches running now.
    std::size_t Running() const;

private:
    struct Part {
        cw::WeakRef<cw::Node> node;
        cw::Vec3 scale{1.0f};
        cw::Vec3 position{0.0f};
    };
    struct Slot {
        cw::WeakRef<cw::Node> owner;
        std::array<Part, kMaxParts> parts;
        std::size_t count = 0;
        cw::Vec3 centre{0.0f};
        float strength = 0.0f;
        float age = kSeconds;
    };
    void Apply(Slot& slot, float factor);

    std::array<Slot, kSlots> slots_;
    std::size_t next_ = 0;
};

} // namespace cubeway::feedback
