/*
 * Turns the success degree reported at the level's end into a staircase of matching height and one
 * blinking marker. OnStart hides the steps; onLevelEnded then starts two independent strands, the
 * staggered rise of the steps and a delayed call that picks the marker. That call ends in
 * StartFlash, which stores the marker's material and sets colorChange_, and OnFrame recolours the
 * stored material from then on. Repainting on onUserMaterialsLoad touches only the steps and may
 * come before or after they are shown.
 */
#include "levelend/Stairs.h"

#include "core/EventManager.h"
#include "defines/ChildSlots.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/tween/TweenManager.h"

#include <cstddef>

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("levelend");
}

// The rank materials of a series that the ladder's colours repeat.
constexpr std::size_t kSeriesLength = 11;
// Steps per success degree, and the extra steps below the first degree's top.
constexpr std::int32_t kStepsPerDegree = 5;
// Degree 0 raises steps 0 to 3; degree 2 has its top at 5 x 2 + 3 = 13, so fourteen steps rise.
constexpr std::int32_t kFirstTopStep = 3;
// Height of step i after it has risen: kStepBase + kStepRise i.
constexpr float kStepBase = 0.2f;
constexpr float kStepRise = 0.4f;
constexpr float kRiseSeconds = 0.1f;
// Shorter than the rise itself, so up to four steps move at once. With top step 13 the last one
// starts at 0.39 s and arrives at 0.49 s.
constexpr float kRiseStagger = 0.03f;
// Seconds per degree before the marker flashes.
constexpr float kFlashDelayPerDegree = 0.34f;
// The flash acts on every tenth engine frame.
constexpr std::int64_t kFlashInterval = 10;
constexpr cw::Vec4 kCyan{0.0f, 1.0f, 1.0f, 1.0f};
constexpr cw::Vec4 kBlack{0.0f, 0.0f, 0.0f, 1.0f};

// Gives nullptr both for a step whose node is gone and for one without a renderer; callers skip
// either.
cw::MeshRenderer* RendererOf(const cw::WeakRef<cw::Node>& step) {
    cw::Node* node = step.Get();
    return node ? node->GetComponent<cw::MeshRenderer>() : nullptr;
}

} // namespace

void Stairs::ChangeMaterials(const qv::tarn::globalDefines::SharedMaterialList& obj) {
    if (!obj || obj->size() < kSeriesLength) {
        Log().Error("Stairs: ChangeMaterials: the material list holds {} materials, {} needed; "
                    "steps without a material keep theirs",
                    obj ? obj->size() : 0, kSeriesLength);
    }
    const std::size_t available = obj ? obj->size() : 0;
    for (std::size_t i = 0; i < stairsTr.size(); ++i) {
        // Step 11 takes material 0 again and step 12 material 1. With a list of only five, steps 5
        // to 10 are passed over while step 11 is still painted.
        const std::size_t m = i % kSeriesLength;
        cw::MeshRenderer* renderer = RendererOf(stairsTr[i]);
        if (renderer && m < available) {
            renderer->SetMaterial((*obj)[m]);
        }
    }
}

void Stairs::RaiseLadders(std::int32_t ladderIx) {
    const std::int32_t top = kStepsPerDegree * ladderIx + kFirstTopStep;
    const auto count = static_cast<std::int32_t>(stairsTr.size());
    if (top >= count) {
        Log().Error("Stairs: RaiseLadders({}): stairsTr holds {} steps, step {} is missing; the "
                    "steps there are raised",
                    ladderIx, count, top);
    }
    cw::TweenManager& tweens = GetWorld().Tweens();
    // The second bound keeps a ladder that is too short from being indexed past its end; a
    // negative degree gives a negative top and raises nothing.
    for (std::int32_t i = 0; i <= top && i < count; ++i) {
        cw::Node* step = stairsTr[static_cast<std::size_t>(i)].Get();
        if (!step) {
            continue;
        }
        if (cw::MeshRenderer* renderer = step->GetComponent<cw::MeshRenderer>()) {
            renderer->SetEnabled(true);
        }
        const auto fi = static_cast<float>(i);
        // Step 10 goes to 0.2 + 0.4 x 10 = 4.2 after a wait of 0.3 s. Its renderer is already on
        // during the wait, so it shows at its old height until then.
        tweens.MoveY(*step, kStepBase + kStepRise * fi, kRiseSeconds).SetDelay(kRiseStagger * fi);
    }
}

void Stairs::ColorFlipFlop(std::int32_t index) {
    // The call may come due after the component is gone, hence the weak reference, resolved only
    // when it fires.
    GetWorld().Tweens().DelayedCall(kFlashDelayPerDegree * static_cast<float>(index),
                                    [self = cw::WeakRef<Stairs>(this), index] {
                                        if (Stairs* stairs = self.Get()) {
                                            stairs->StartFlash(index);
                                        }
                                    });
}

void Stairs::StartFlash(std::int32_t index) {
    const auto at = static_cast<std::size_t>(index);
    cw::Node* marker = index >= 0 && at < bigStairsTr.size() ? bigStairsTr[at].Get() : nullptr;
    cw::Node* plate = marker ? marker->Child(cubeway::slots::kLadderMarkerPlate) : nullptr;
    cw::MeshRenderer* renderer = plate ? plate->GetComponent<cw::MeshRenderer>() : nullptr;
    if (!renderer) {
        Log().Error("Stairs: ColorFlipFlop({}): bigStairsTr has no marker with a renderer on "
                    "child 0 there; nothing flashes",
                    index);
        return;
    }
    // Reached only once a renderer has been found, so a failed lookup leaves the flash state as it
    // was.
    ladderIx_ = index;
    material_ = renderer->MaterialInstance();
    colorChange_ = true;
}

void Stairs::OnActivate() {
    // Both handlers receive the same degree, and their order doesn't matter: one only schedules a
    // call, the other only touches the steps.
    subscriptions_.Add(EventManager::onLevelEnded, this, &Stairs::ColorFlipFlop);
    subscriptions_.Add(EventManager::onLevelEnded, this, &Stairs::RaiseLadders);
    subscriptions_.Add(EventManager::onUserMaterialsLoad, this, &Stairs::ChangeMaterials);
}

void Stairs::OnDeactivate() {
    subscriptions_.Clear();
}

void Stairs::OnStart() {
    for (const auto& step : stairsTr) {
        if (cw::MeshRenderer* renderer = RendererOf(step)) {
            // Only the renderer is switched off; RaiseLadders turns it back on for the steps it
            // raises.
            renderer->SetEnabled(false);
        }
    }
}

void Stairs::OnFrame() {
    if (GetWorld().GetTime().FrameCount() % kFlashInterval != 0 || !colorChange_) {
        return;
    }
    // Counts before choosing the colour, so the first flash has count 1 and is black, the second
    // is cyan.
    ++colorChangeIx_;
    if (material_) {
        material_->SetColor(colorChangeIx_ % 2 == 0 ? kCyan : kBlack, cw::Material::kBaseColor);
    }
}
