#pragma once

// Floating labels of the run's feedback: a short text ("+8", "-64", "2048") that rises
// from a point of the scene and fades out. A fixed set of 3D labels is made once and
// reused in turn, so showing one allocates nothing. An idle label stays active with no
// text (nothing is drawn): switching nodes on and off would allocate.
#include "platform/runtime/Math.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/WeakRef.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace cw {
class Node;
class TextLabel;
} // namespace cw

namespace cubeway::feedback {

class FloatingLabels {
public:
    // Seconds a label is shown and how far it rises in that time.
    static constexpr float kSeconds = 0.9f;
    static constexpr float kRise = 2.6f;

    // Makes count labels under parent, showing nothing.
    void Build(cw::Node& parent, std::size_t count);
    // Shows text at `at` (the oldest label is reused when all are showing); with an anchor,
    // `at` is taken from the anchor's place and the label travels on with it (a label
    // rising from a cube of the moving stack).
    void Show(std::string_view text, const cw::Vec3& at, const cw::Vec4& color, float size,
              cw::Node* anchor = nullptr);
    // Rises and fades the shown labels; hides those whose time is up.
    void Step(float dt);
    // Labels made, and labels showing now.
    std::size_t Capacity() const { return slots_.size(); }
    std::size_t Showing() const;

private:
    struct Slot {
        cw::WeakRef<cw::TextLabel> label;
        cw::WeakRef<cw::Node> anchor;
        cw::Vec3 from{0.0f};
        cw::Vec4 color{1.0f};
        float age = kSeconds;
    };
    std::vector<Slot> slots_;
    std::size_t next_ = 0;
};

} // namespace cubeway::feedback
