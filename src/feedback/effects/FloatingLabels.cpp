#include "feedback/effects/FloatingLabels.h"

#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"

#include <algorithm>
#include <string>

namespace cubeway::feedback {

void FloatingLabels::Build(cw::Node& parent, std::size_t count) {
    slots_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        cw::Node& node = parent.CreateChild("floating_label_" + std::to_string(i));
        // Turned to face back along the run, toward the cameras behind the runner.
        node.SetLocalEulerAngles({0.0f, 180.0f, 0.0f});
        auto& label = node.AddComponent<cw::TextLabel>("", 1.0f, cw::Vec4{1.0f});
        // A camera close behind the stack would see a long value wider than the screen.
        label.SetKeepOnScreen(true);
        Slot slot;
        slot.label = &label;
        slots_.push_back(slot);
    }
}

void FloatingLabels::Show(std::string_view text, const cw::Vec3& at, const cw::Vec4& color,
                          float size, cw::Node* anchor) {
    if (slots_.empty()) {
        return;
    }
    // The free label after the last one used, or else the oldest.
    std::size_t pick = next_;
    for (std::size_t i = 0; i < slots_.size(); ++i) {
        const std::size_t candidate = (next_ + i) % slots_.size();
        if (slots_[candidate].age >= kSeconds) {
            pick = candidate;
            break;
        }
    }
    next_ = (pick + 1) % slots_.size();
    Slot& slot = slots_[pick];
    cw::TextLabel* label = slot.label.Get();
    if (label == nullptr) {
        return;
    }
    label->SetText(std::string(text));
    label->SetSize(size);
    label->SetColor(color);
    label->GetNode().SetPosition(at);
    slot.anchor = anchor;
    slot.from = anchor != nullptr ? at - anchor->Position() : at;
    slot.color = color;
    slot.age = 0.0f;
}

void FloatingLabels::Step(float dt) {
    for (Slot& slot : slots_) {
        if (slot.age >= kSeconds) {
            continue;
        }
        cw::TextLabel* label = slot.label.Get();
        if (label == nullptr) {
            slot.age = kSeconds;
            continue;
        }
        slot.age = std::min(slot.age + dt, kSeconds);
        const float t = slot.age / kSeconds;
        // Quick at first, slowing as it goes up; fading over the second half.
        const float rise = 1.0f - (1.0f - t) * (1.0f - t);
        const cw::Node* anchor = slot.anchor.Get();
        const cw::Vec3 base = anchor != nullptr ? anchor->Position() + slot.from : slot.from;
        label->GetNode().SetPosition(base + cw::Vec3{0.0f, kRise * rise, 0.0f});
        cw::Vec4 color = slot.color;
        color.w *= std::clamp(2.0f * (1.0f - t), 0.0f, 1.0f);
        label->SetColor(color);
        if (slot.age >= kSeconds) {
            label->SetText(std::string());
        }
    }
}

std::size_t FloatingLabels::Showing() const {
    return static_cast<std::size_t>(std::count_if(
        slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.age < kSeconds; }));
}

} // namespace cubeway::feedback
