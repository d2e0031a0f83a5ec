#include "feedback/effects/FloatingLabels.h"

#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"

#include <algorithm>
#include <string>

namespace feedback {

void FloatingLabels::Build(cw::Node& parent, std::size_t count) {
    slots_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        cw::Node& node = parent.CreateChild("floating_label_" + std::to_string(i));
        auto& label = node.AddComponent<cw::TextLabel>("", 1.0f, cw::Vec4{1.0f});
        // A camera close behind the stack would see a long value wider than the screen.
        label.SetKeepOnScreen(true);
        node.SetActive(false);
        slots_.push_back({&label});
    }
}

void FloatingLabels::Show(std::string_view text, const cw::Vec3& at, const cw::Vec4& color,
                          float size) {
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
    label->GetNode().SetActive(true);
    slot.from = at;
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
        label->GetNode().SetPosition(slot.from + cw::Vec3{0.0f, kRise * rise, 0.0f});
        cw::Vec4 color = slot.color;
        color.w *= std::clamp(2.0f * (1.0f - t), 0.0f, 1.0f);
        label->SetColor(color);
        if (slot.age >= kSeconds) {
            label->GetNode().SetActive(false);
        }
    }
}

std::size_t FloatingLabels::Showing() const {
    return static_cast<std::size_t>(std::count_if(
        slots_.begin(), slots_.end(), [](const Slot& slot) { return slot.age < kSeconds; }));
}

} // namespace feedback
