#include "feedback/effects/RunFeedback.h"

#include "core/EventManager.h"
#include "defines/ObjHierarcy.h"
#include "levelend/Calculator.h"
#include "movement/AdaptiveMover.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "stack/StackManager.h"
#include "stack/StackObject.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace cubeway::feedback {
namespace {

using qv::tarn::globalDefines::CubeValue;
using qv::tarn::globalDefines::kRankCount;
using qv::tarn::globalDefines::ObjHierarcy;
using qv::tarn::globalDefines::RankIndex;

// How many of each effect can show at once: a sort of a full stack merges a few cubes a
// pass, a deposit gate banks a handful in a second, a cut flashes up to a stack's length.
constexpr std::size_t kLabels = 16;
constexpr std::size_t kMergeBursts = 6;
constexpr std::size_t kSparks = 4;
constexpr std::size_t kHitBursts = 4;
constexpr std::size_t kFlashes = 12;
constexpr std::size_t kFlights = 10;

constexpr cw::Vec4 kGainColor{1.0f, 0.86f, 0.25f, 1.0f};
constexpr cw::Vec4 kLossColor{1.0f, 0.28f, 0.25f, 1.0f};
constexpr cw::Vec4 kMergeColor{1.0f, 1.0f, 1.0f, 1.0f};
constexpr cw::Vec4 kSparkTint{1.0f, 1.0f, 1.0f, 1.0f};
constexpr cw::Vec4 kHitBurstTint{1.0f, 0.78f, 0.25f, 1.0f};
// Seconds the sparks of a contact spray.
constexpr float kSparkSeconds = 0.4f;
// Where a deposited cube flies, from its place: up into the gate's sign ahead of it.
constexpr cw::Vec3 kIntoGate{0.0f, 6.5f, 2.5f};
constexpr cw::Vec3 kLabelLift{0.0f, 2.4f, 0.0f};
// A loss is floated higher: the obstacle that took the cubes stands right there.
constexpr cw::Vec3 kLossLabelLift{0.0f, 5.0f, 0.0f};
constexpr float kCubeSide = 1.8f;
constexpr float kDepositLabelSpread = 1.6f;

// The material a cube's list draws a rank with, or nullptr.
std::shared_ptr<cw::Material> RankMaterial(const qv::tarn::globalDefines::StackObject& cube,
                                           ObjHierarcy rank) {
    const auto& list = cube.MaterialListRef();
    const int index = RankIndex(rank);
    if (!list || index < 0 || static_cast<std::size_t>(index) >= list->size()) {
        return nullptr;
    }
    return (*list)[static_cast<std::size_t>(index)];
}

// The colour a rank is drawn in by a cube's materials (white when it has none).
cw::Vec4 RankColor(const qv::tarn::globalDefines::StackObject& cube, ObjHierarcy rank) {
    const std::shared_ptr<cw::Material> material = RankMaterial(cube, rank);
    return material ? material->GetColor() : cw::Vec4{1.0f};
}

// The centre of a cube's drawn body (its node may stand elsewhere).
cw::Vec3 CubeCentre(const qv::tarn::globalDefines::StackObject& cube) {
    if (const cw::MeshSlot* body = cube.cubeMesh.Get()) {
        return body->GetNode().Position();
    }
    return cube.GetNode().Position();
}

// A camera shake that grows with the value lost: a 2 nudges, a 2048 jolts.
float ShakeFor(std::int64_t value) {
    const float bits = std::log2(static_cast<float>(std::max<std::int64_t>(value, 2)));
    return std::min(0.2f + 0.09f * bits, 1.2f);
}

} // namespace

void RunFeedback::OnActivate() {
    subscriptions_.Add(EventManager::onMergeFound, this, &RunFeedback::OnMergeFound);
    subscriptions_.Add(EventManager::onDepositCalculation, this,
                       &RunFeedback::OnDepositCalculation);
    subscriptions_.Add(EventManager::onObjectDeposited, this, &RunFeedback::OnObjectDeposited);
    subscriptions_.Add(EventManager::onStackFrontCollision, this,
                       &RunFeedback::OnStackFrontCollision);
    subscriptions_.Add(EventManager::onStackCorrupted, this, &RunFeedback::OnStackCorrupted);
    subscriptions_.Add(EventManager::onObjectStacked, this, &RunFeedback::OnObjectStacked);
    subscriptions_.Add(EventManager::onStackSortCompleted, this, &RunFeedback::OnStackChanged);
    subscriptions_.Add(EventManager::onStackMergeCompleted, this, &RunFeedback::OnStackChanged);
}

void RunFeedback::OnDeactivate() {
    subscriptions_.Clear();
}

void RunFeedback::Build() {
    if (built_) {
        return;
    }
    built_ = true;
    cw::Node& root = GetNode();
    labels_.Build(root, kLabels);
    mergeBursts_.Build(root, "burst", kMergeBursts);
    sparks_.Build(root, "sparks", kSparks);
    hitBursts_.Build(root, "burst", kHitBursts);
    flashes_.Build(root, "flash", kFlashes);
    flights_.Build(root, kFlights);
}

cw::Node* RunFeedback::Slot(std::int32_t index) const {
    const AdaptiveMover* visible = mover.Get();
    if (visible == nullptr || index < 0 ||
        static_cast<std::size_t>(index) >= visible->fullStack.size()) {
        return nullptr;
    }
    return visible->fullStack[static_cast<std::size_t>(index)].Get();
}

cw::Vec3 RunFeedback::RunVelocity() const {
    const AdaptiveMover* visible = mover.Get();
    const cw::Node* root = visible ? visible->Parent.Get() : nullptr;
    return root != nullptr ? root->Forward() * visible->speed : cw::Vec3{0.0f};
}

void RunFeedback::OnFrame() {
    const float dt = GetWorld().GetTime().DeltaTime();
    if (cw::TextLabel* label = calculatorLabel_.Get()) {
        if (auto shown = calculatorCount_.Follow(label->Text(), dt)) {
            label->SetText(*shown);
        }
    }
    if (!built_) {
        return;
    }
    labels_.Step(dt);
    mergeBursts_.Step(dt);
    sparks_.Step(dt);
    hitBursts_.Step(dt);
    flashes_.Step(dt);
    flights_.Step(dt);
    pops_.Step(dt);
    shake_.Step(dt);
}

void RunFeedback::OnStackChanged(StackList& list) {
    previousFrontValue_ = frontValue_;
    previousLength_ = length_;
    length_ = list.size();
    const StackObject* front = list.empty() ? nullptr : list.back().Get();
    frontValue_ = front != nullptr ? CubeValue(front->ObjectHierarcy()) : 0;
}

void RunFeedback::OnMergeFound(std::int32_t index) {
    const StackManager* stack = stackManager.Get();
    cw::Node* slot = Slot(index);
    if (stack == nullptr || slot == nullptr || index < 0 ||
        static_cast<std::size_t>(index) >= stack->objectSpecsCollected.size()) {
        return;
    }
    const StackObject* merged = stack->objectSpecsCollected[static_cast<std::size_t>(index)].Get();
    const StackObject* display = slot->GetComponent<StackObject>();
    if (merged == nullptr || display == nullptr) {
        return;
    }
    Build();
    const ObjHierarcy rank = merged->ObjectHierarcy();
    const cw::Vec3 at = CubeCentre(*display);
    pops_.Pop(*slot, 0.35f);
    mergeBursts_.Fire(at, RankColor(*display, rank), 0.0f, RunVelocity());
    labels_.Show(std::to_string(CubeValue(rank)), at + kLabelLift, kMergeColor, 1.1f, slot);
}

void RunFeedback::OnDepositCalculation(ObjHierarcy rank) {
    depositValue_ = CubeValue(rank);
    depositRank_ = rank;
    // This runs before the calculator adds the value (the calculator comes with the level,
    // after this component): the label still shows the total the count starts from.
    if (calculatorLabel_.Get() == nullptr) {
        GetNode().GetScene().ForEachNode([this](cw::Node& node) {
            if (const Calculator* calculator = node.GetComponent<Calculator>()) {
                calculatorLabel_ = calculator->totalLabel;
            }
        });
        if (cw::TextLabel* label = calculatorLabel_.Get()) {
            calculatorCount_.Follow(label->Text(), 0.0f);
        }
    }
}

void RunFeedback::OnObjectDeposited(StackObject& obj) {
    if (depositValue_ <= 0) {
        return; // the cube showed no entry: nothing was banked
    }
    Build();
    const std::int32_t value = depositValue_;
    const int rank = RankIndex(depositRank_);
    depositValue_ = 0;
    const cw::Vec3 from = CubeCentre(obj);
    const cw::Vec3 to = from + kIntoGate;
    const std::shared_ptr<cw::Material> material = RankMaterial(obj, depositRank_);
    cw::SharedMesh mesh;
    if (rank >= 0 && rank < kRankCount && static_cast<std::size_t>(rank) < obj.meshList.size()) {
        mesh = obj.meshList[static_cast<std::size_t>(rank)];
    }
    flights_.Launch(from, to, mesh, material, kCubeSide);
    // Deposits come a few at once: each label rises a little beside the one before.
    const float beside =
        kDepositLabelSpread * static_cast<float>(deposits_++ % 3) - kDepositLabelSpread;
    labels_.Show("+" + std::to_string(value), to + cw::Vec3{beside, 0.0f, 0.0f}, kGainColor, 1.0f);
}

void RunFeedback::OnStackFrontCollision(StackObject& obj) {
    // The rule blanks the display cube of a front entry it took, and has announced the
    // shorter list by now.
    if (obj.ObjectHierarcy() != ObjHierarcy::LENGTH || previousLength_ != length_ + 1 ||
        previousFrontValue_ <= 0) {
        return;
    }
    const std::int32_t value = previousFrontValue_;
    previousFrontValue_ = 0;
    ShowLoss(obj, value, obj.GetObjIndex(), 1);
}

void RunFeedback::OnStackCorrupted(StackObject& obj) {
    const StackManager* stack = stackManager.Get();
    if (stack == nullptr || stack->LastCut().empty()) {
        return;
    }
    std::int64_t value = 0;
    for (const auto& entry : stack->LastCut()) {
        if (const StackObject* lost = entry.Get()) {
            value += CubeValue(lost->ObjectHierarcy());
        }
    }
    ShowLoss(obj, value, obj.GetObjIndex(), static_cast<std::int32_t>(stack->LastCut().size()));
}

void RunFeedback::ShowLoss(StackObject& obj, std::int64_t value, std::int32_t firstSlot,
                           std::int32_t slots) {
    if (value <= 0) {
        return;
    }
    Build();
    const cw::Vec3 at = CubeCentre(obj);
    const cw::Vec3 contact = at + cw::Vec3{0.0f, 0.0f, kCubeSide * 0.5f};
    sparks_.Fire(contact, kSparkTint, kSparkSeconds);
    hitBursts_.Fire(contact, kHitBurstTint);
    shake_.Shake(ShakeFor(value));
    for (std::int32_t i = 0; i < slots; ++i) {
        const cw::Node* lost = Slot(firstSlot + i);
        if (const StackObject* cube = lost ? lost->GetComponent<StackObject>() : nullptr) {
            flashes_.Fire(CubeCentre(*cube), kLossColor);
        }
    }
    labels_.Show("-" + std::to_string(value), at + kLossLabelLift, kLossColor, 1.5f,
                 Slot(std::max(firstSlot - 1, 0)));
}

void RunFeedback::OnObjectStacked(StackObject& /*obj*/) {
    // The stack manager has appended the cube by now: the front slot receives it.
    if (length_ == 0) {
        return;
    }
    if (cw::Node* slot = Slot(static_cast<std::int32_t>(length_) - 1)) {
        Build();
        pops_.Pop(*slot, 0.18f);
    }
}

} // namespace cubeway::feedback
