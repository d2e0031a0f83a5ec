#include "scenes/templates/LevelEndTemplate.h"

#include "defines/ChildSlots.h"
#include "defines/LevelObject.h"
#include "defines/Tags.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"
#include "scenes/templates/LevelTemplates.h"
#include "scenes/templates/TemplateParts.h"

#include <fmt/format.h>

#include <string>
#include <utility>

using qv::tarn::globalDefines::LevelObject;
using qv::tarn::globalDefines::ObjectType;

namespace cubeway::scenes::templates {

using cw::BoxCollider;
using cw::MeshRenderer;
using cw::Node;
using cw::ParticleSystem;
using cw::TextLabel;
using cw::Vec3;

namespace {

using namespace cubeway::scenes::parts::palette;
using cubeway::scenes::parts::AddCollider;
using cubeway::scenes::parts::AddLabel;
using cubeway::scenes::parts::AddMesh;
using cubeway::scenes::parts::ExpectSlot;
using cubeway::scenes::parts::MakeCollider;
using T = LevelEndTemplate;

// Local y of a world height above the surface, below the root.
constexpr float Height(float world) {
    return world - T::kLift;
}

constexpr float kWidth = PlatformTemplate::kWidth;
// Entries span the platform from the surface to 8 above it.
constexpr Vec3 kEntrySize{kWidth, 8.0f, 1.0f};
constexpr float kEntryHeight = 4.0f;
// The gantry: two pillars 11 high along the calculator's sides and, across their front
// ends, a beam the screen hangs from. It has no roof: the level-end camera passes above
// it and sees the runner between the pillars, and a roof would hide the runner and fill
// the view at the ladder's foot.
constexpr float kArchHeight = 11.0f;
constexpr float kScreenHeight = 8.8f;
constexpr float kBeamHeight = 1.2f;
constexpr float kBeamDepth = 1.0f;
// Display cubes land 23 to 34.7 past the entry, at about 2.7 above the surface; the
// deposit zone covers that (plus half a cube) across the platform.
constexpr Vec3 kDepositZoneSize{kWidth + 1.0f, 7.0f, 13.5f};
constexpr float kDepositZoneHeight = 3.5f;
constexpr float kDepositZoneZ = 9.0f;
constexpr int kMarkerRun = 5;

ParticleSystem& AddParticles(Node& parent, const std::string& name, const std::string& kind,
                             const Vec3& position, bool playOnActivate = false) {
    Node& node = parent.CreateChild(name);
    node.SetLocalPosition(position);
    return node.AddComponent<ParticleSystem>(kind, playOnActivate);
}

// The ladder's nodes: its steps (hidden until raised), the markers of the success degrees
// and the head at the top step.
struct Ladder {
    Node& node;
    std::vector<Node*> steps;
    std::vector<Node*> markers;
    Node& head;
};

// The pillars and the beam of the calculator's arch; front is its near face.
void AddArch(Node& calculator, float front);
// The ladder under root.
Ladder BuildLadder(Node& root);

void BuildLevelEnd(Node& root, const T::Extend& extend) {
    root.AddComponent<LevelObject>(ObjectType::LevelEnd);

    Node& entry = AddCollider(root, "entry", {0.0f, Height(kEntryHeight), T::kEntryZ}, kEntrySize,
                              tags::kLevelEnd, layers::kDefault);
    AddMesh(entry, "finish_line", "finish_line", kIvory, {0.0f, 0.01f - kEntryHeight, 0.0f},
            {kWidth, 0.02f, 1.2f});
    // The platform ends 5.55 past the root; the floor carries the run on to the ladder.
    AddMesh(root, "floor", "level_end_floor", kSlateLight, {0.0f, Height(-0.5f), 12.75f},
            {kWidth, 1.0f, 14.5f});

    // The calculator: its own collider is the passage between its pillars, met by cubes and
    // avatar.
    Node& calculator = root.CreateChild("calculator");
    calculator.SetLocalPosition({0.0f, 0.0f, T::kCalculatorZ});
    const float passage = 8.0f;
    calculator.AddComponent<BoxCollider>(Vec3{kWidth + 1.0f, passage, T::kCalculatorDepth},
                                         Vec3{0.0f, Height(passage * 0.5f), 0.0f});
    const float front = -T::kCalculatorDepth * 0.5f;
    Node& screen = AddMesh(calculator, "screen", "calculator_screen", kScreen,
                           {0.0f, Height(kScreenHeight), front - 0.2f}, {12.0f, 3.6f, 0.4f});
    screen.GetComponent<MeshRenderer>()->GetMaterial()->SetEmission(0.4f);
    Node& depositZone =
        AddCollider(calculator, "deposit_zone",
                    {0.0f, Height(kDepositZoneHeight), kDepositZoneZ - T::kCalculatorZ},
                    kDepositZoneSize, tags::kDepositGate, layers::kStackOnly);
    TextLabel& total = AddLabel(calculator, "total_label", "0", 2.4f, kMint,
                                {0.0f, Height(kScreenHeight), front - 0.45f});
    ParticleSystem& particle =
        AddParticles(calculator, "particle", "sparks", {0.0f, Height(3.0f), 0.0f});
    ParticleSystem& confetti = AddParticles(calculator, "level_end_confetti", "confetti",
                                            {0.0f, Height(kArchHeight + 1.0f), 0.0f});
    confetti.GetNode().SetActive(false);
    ParticleSystem& glow = AddParticles(calculator, "level_end_particle", "glow",
                                        {0.0f, Height(kArchHeight + 1.5f), 0.0f}, true);
    AddArch(calculator, front);

    Ladder ladder = BuildLadder(root);

    // The entrance's near face is at kLadderEntranceZ, right where the calculator ends.
    Node& entrance = root.CreateChild("ladder_entrance");
    entrance.SetLocalPosition({0.0f, Height(kEntryHeight), T::kLadderEntranceZ + 0.5f});
    MakeCollider(entrance, kEntrySize, tags::kLadderEntrance, layers::kDefault);

    if (extend) {
        extend({root, entry, calculator, depositZone, total, particle, confetti, glow, ladder.node,
                std::move(ladder.steps), std::move(ladder.markers), ladder.head, entrance});
    }
}

// The pillars and the beam of the calculator's arch; front is its near face.
void AddArch(Node& calculator, float front) {
    const float pillarX = kWidth * 0.5f + 0.6f;
    AddMesh(calculator, "pillar_left", "calculator_pillar", kNavy,
            {-pillarX, Height(kArchHeight * 0.5f), 0.0f}, {1.2f, kArchHeight, T::kCalculatorDepth});
    AddMesh(calculator, "pillar_right", "calculator_pillar", kNavy,
            {pillarX, Height(kArchHeight * 0.5f), 0.0f}, {1.2f, kArchHeight, T::kCalculatorDepth});
    AddMesh(calculator, "beam", "calculator_roof", kNavy,
            {0.0f, Height(kArchHeight + 0.2f), front - 0.2f},
            {2.0f * pillarX + 1.2f, kBeamHeight, kBeamDepth});
}

Ladder BuildLadder(Node& root) {
    // The ladder node sits at world height 0, so its children's local y is their height.
    Node& ladder = root.CreateChild("ladder");
    ladder.SetLocalPosition({0.0f, Height(0.0f), 0.0f});
    std::vector<Node*> steps;
    for (int i = 0; i < T::kStepCount; ++i) {
        Node& step = AddMesh(
            ladder, "step_" + std::to_string(i), "ladder_step", kIvory,
            {0.0f, T::kHiddenStepHeight, T::kFirstStepZ + T::kStepRun * static_cast<float>(i)},
            {6.0f, T::kStepHeight, T::kStepRun});
        // Hidden until the ladder raises it.
        step.GetComponent<MeshRenderer>()->SetEnabled(false);
        steps.push_back(&step);
    }
    Node& markerRoot = ladder.CreateChild("markers");
    std::vector<Node*> markers;
    for (int k = 0; k < T::kMarkerCount; ++k) {
        // Under degree k's top step, its top 0.05 below the step's.
        const int top = kMarkerRun * k + 3;
        const float stepTop =
            T::kStepBase + T::kStepRise * static_cast<float>(top) + T::kStepHeight * 0.5f;
        Node& marker = markerRoot.CreateChild("marker_" + std::to_string(k));
        marker.SetLocalPosition(
            {0.0f, stepTop - 0.25f, T::kFirstStepZ + T::kStepRun * static_cast<float>(top)});
        ExpectSlot(AddMesh(marker, "marker_plate", "ladder_marker", kLavender, {0.0f, 0.0f, 0.0f},
                           {12.0f, 0.4f, T::kStepRun}),
                   slots::kLadderMarkerPlate);
        if (k > 0) {
            AddLabel(marker, "marker_label", fmt::format("x{}", k), 0.8f, kWhite,
                     {4.5f, 0.9f, -0.45f});
        }
        markers.push_back(&marker);
    }
    Node& head = ladder.CreateChild("ladder_head");
    head.SetLocalPosition(steps.back()->LocalPosition() +
                          Vec3{0.0f,
                               -T::kHiddenStepHeight + T::kStepBase +
                                   T::kStepRise * static_cast<float>(T::kStepCount - 1),
                               0.0f});
    return {ladder, std::move(steps), std::move(markers), head};
}

} // namespace

cw::Template LevelEndTemplate::Make(Extend extend) {
    return cw::Template(kName,
                        [extend = std::move(extend)](Node& root) { BuildLevelEnd(root, extend); });
}

} // namespace cubeway::scenes::templates
