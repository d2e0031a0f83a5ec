/*
 * Builds the node trees of the pieces placed along a level: platform, gates, spike, hammers and
 * confetti. Each Make stores a builder in a template, and for gates and obstacles also an optional
 * hook. When an instance is built, the builder creates its nodes in a fixed order and then hands
 * them to the hook, which adds behaviour. AssignLevelTemplates makes these templates and the level
 * end's and gives them to the generator.
 */
#include "scenes/templates/LevelTemplates.h"

#include "defines/ChildSlots.h"
#include "defines/LevelObject.h"
#include "defines/Tags.h"
#include "level/LevelGenerator.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"
#include "scenes/templates/TemplateParts.h"

#include <utility>

using qv::tarn::globalDefines::LevelObject;
using qv::tarn::globalDefines::ObjectType;

namespace cubeway::scenes::templates {

using cw::Node;
using cw::ParticleSystem;
using cw::TextLabel;
using cw::Vec3;
using cw::Vec4;

namespace {

using namespace cubeway::scenes::parts::palette;
using cubeway::scenes::parts::AddCollider;
using cubeway::scenes::parts::AddLabel;
using cubeway::scenes::parts::AddMesh;
using cubeway::scenes::parts::ExpectSlot;

// Local height of the platform's surface below a gate or obstacle root.
constexpr float kFloor = -LevelLayout::kPieceHeight;
// Triggers reach from the surface to 8 above it: over the avatar and the display cubes.
constexpr float kTriggerHeight = 8.0f;
// Half the height above the surface, so the box's lower face lies exactly on it.
constexpr float kTriggerCentre = kFloor + kTriggerHeight * 0.5f;
// Gate frame: posts 7 tall standing on the surface, a beam on top.
constexpr float kPostHeight = 7.0f;
constexpr float kPostCentre = kFloor + kPostHeight * 0.5f;
// The beam is 0.6 thick, so its centre 0.3 above the post tops makes it span 7.0 to 7.6 above the
// surface.
constexpr float kBeamCentre = kFloor + kPostHeight + 0.3f;
// That is 8.6 above the surface; the sign is 2 tall, so its lower edge at 7.6 sits on the beam's
// top.
constexpr float kSignCentre = kBeamCentre + 1.3f;
// The sign above a gate; its label is drawn no wider than the sign less a rim.
constexpr Vec3 kSignSize{6.0f, 2.0f, 0.3f};
constexpr float kSignLabelWidth = kSignSize.x - 0.6f;

// The walking surface is the root's y = 0, with the slab hanging below it. The parts are 1 long in
// z, so a z scale on the root equals the platform's length.
void BuildPlatform(Node& root) {
    root.AddComponent<LevelObject>(ObjectType::Platform);
    const float half = PlatformTemplate::kWidth * 0.5f;
    AddMesh(root, "surface", "platform", kSlate, {0.0f, -PlatformTemplate::kThickness * 0.5f, 0.0f},
            {PlatformTemplate::kWidth, PlatformTemplate::kThickness, 1.0f});
    // The strip runs from 0.1 to 0.5 inside the platform's edge. Its top is 0.01 above the
    // surface, because two faces at the same height would flicker.
    AddMesh(root, "edge_left", "platform_edge", kIvory, {-half + 0.3f, 0.005f, 0.0f},
            {0.4f, 0.01f, 1.0f});
    AddMesh(root, "edge_right", "platform_edge", kIvory, {half - 0.3f, 0.005f, 0.0f},
            {0.4f, 0.01f, 1.0f});
}

// Two level-1 hints above a gate, hidden until the tutorial shows them.
std::pair<TextLabel*, TextLabel*> AddTutorial(Node& root, const char* first, const char* second) {
    TextLabel& hint0 = AddLabel(root, "tutorial_0", first, 0.62f, kWhite, {0.0f, 10.8f, 0.0f});
    TextLabel& hint1 = AddLabel(root, "tutorial_1", second, 0.46f, kWhite, {0.0f, 9.9f, 0.0f});
    // They stand above the gate, so a camera coming close sees them wider than the screen.
    for (TextLabel* hint : {&hint0, &hint1}) {
        hint->SetKeepOnScreen(true);
        hint->SetFitWidth(PlatformTemplate::kWidth);
        hint->GetNode().SetActive(false);
    }
    // Neither pointer is ever null, and the gate builders dereference them unchecked. The labels
    // belong to their nodes under root.
    return {&hint0, &hint1};
}

// Two posts and a beam spanning width, drawn with mesh.
void AddFrame(Node& frame, const char* mesh, const Vec4& color, float width) {
    // With posts 0.6 wide, this offset puts their inner faces exactly at the ends of width and
    // leaves the opening free. The outer faces are width + 1.2 apart, which is the beam's length.
    const float half = width * 0.5f + 0.3f;
    AddMesh(frame, "post_left", mesh, color, {-half, kPostCentre, 0.0f}, {0.6f, kPostHeight, 0.6f});
    AddMesh(frame, "post_right", mesh, color, {half, kPostCentre, 0.0f}, {0.6f, kPostHeight, 0.6f});
    AddMesh(frame, "beam", mesh, color, {0.0f, kBeamCentre, 0.0f}, {width + 1.2f, 0.6f, 0.6f});
}

void BuildSortGate(Node& root, const SortGateTemplate::Extend& extend) {
    root.AddComponent<LevelObject>(ObjectType::Gate);
    // The frame adds 0.6 on each side, so the whole gate is as wide as the platform.
    const float width = PlatformTemplate::kWidth - 1.2f;
    // The trigger is 1 deep and the body 0.4, so anything coming along the run reaches the trigger
    // 0.3 before the body. It also spans the full platform width, leaving no way around it.
    Node& trigger = AddCollider(root, "trigger", {0.0f, kTriggerCentre, 0.0f},
                                {PlatformTemplate::kWidth, kTriggerHeight, 1.0f}, tags::kSortGate,
                                layers::kDefault);
    Node& body = AddCollider(root, "body", {0.0f, kPostCentre, 0.0f}, {width, kPostHeight, 0.4f},
                             tags::kUntagged, layers::kDefault);
    // These two must remain the root's first children in this order, since other code finds them
    // by slot; the hints are therefore added after them.
    ExpectSlot(trigger, slots::kSortGateTrigger);
    ExpectSlot(body, slots::kSortGateBody);
    // The body sits at the posts' centre; its drawn parts are placed relative to it.
    const Vec3 down{0.0f, -kPostCentre, 0.0f};
    // Shifting the frame by down cancels the body's offset, so AddFrame can use the same
    // root-space heights here as for the deposit gate, whose frame sits at the root's origin.
    Node& frame = body.CreateChild("frame");
    frame.SetLocalPosition(down);
    AddFrame(frame, "sort_gate_frame", kTeal, width);
    AddMesh(body, "pane", "sort_gate_pane", kTealGlass, {0.0f, 0.0f, 0.0f},
            {width, kPostHeight - 0.4f, 0.1f});
    AddMesh(body, "threshold", "sort_gate_threshold", kIvory, down + Vec3{0.0f, 0.02f, 0.0f},
            {PlatformTemplate::kWidth, 0.04f, 1.2f});
    const Vec3 sign = down + Vec3{0.0f, kSignCentre, 0.0f};
    // The sign, label and icon are the body's fourth to sixth children. A new part created before
    // them would shift their slots, so add new parts after the icon.
    ExpectSlot(AddMesh(body, "sign", "sort_gate_sign", kTealDeep, sign, kSignSize),
               slots::kSortGateSign);
    // The sign's near face is at z -0.15, so -0.2 puts the text 0.05 in front of it.
    TextLabel& label = AddLabel(body, "label", SortGateTemplate::kLabel, 1.2f, kWhite,
                                sign + Vec3{0.0f, 0.0f, -0.2f});
    label.SetFitWidth(kSignLabelWidth);
    ExpectSlot(label.GetNode(), slots::kSortGateLabel);
    ExpectSlot(
        AddMesh(body, "icon", "sort_gate_icon", kWhite, {0.0f, 0.0f, -0.1f}, {3.0f, 3.0f, 0.05f}),
        slots::kSortGateIcon);
    const auto [hint0, hint1] = AddTutorial(root, "DRAG TO STEER", "SORT: EQUAL CUBES MERGE");
    // An empty std::function throws when called, hence the test. The Nodes value lives only for
    // this call, so a hook must keep the addresses of the nodes, not of the struct.
    if (extend) {
        extend({root, trigger, body, *hint0, *hint1});
    }
}

void BuildDepositGate(Node& root, const DepositGateTemplate::Extend& extend) {
    root.AddComponent<LevelObject>(ObjectType::Gate);
    const float width = DepositGateTemplate::kWidth;
    // The trigger comes first: a deposit moves the root's child 0 to the react-back layer,
    // which the stack still meets and the avatar does not, so a gate that has banked lets
    // the runner through instead of throwing it back again and again.
    Node& trigger =
        AddCollider(root, "trigger", {0.0f, kTriggerCentre, 0.0f}, {width, kTriggerHeight, 1.5f},
                    tags::kDepositGate, layers::kDefault);
    ExpectSlot(trigger, slots::kDepositGateTrigger);
    // The frame stays at the root's origin, so the heights measured from kFloor apply to its
    // children unchanged.
    Node& frame = root.CreateChild("frame");
    AddFrame(frame, "deposit_gate_frame", kGold, width);
    const Vec3 sign{0.0f, kSignCentre, 0.0f};
    AddMesh(frame, "sign", "deposit_gate_sign", kGoldDeep, sign, kSignSize);
    AddLabel(frame, "label", DepositGateTemplate::kLabel, 1.0f, kWhite,
             sign + Vec3{0.0f, 0.0f, -0.2f})
        .SetFitWidth(kSignLabelWidth);
    AddMesh(root, "curtain", "deposit_gate_curtain", kGoldGlass, {0.0f, kPostCentre, 0.0f},
            {width, kPostHeight - 0.4f, 0.1f});
    AddMesh(root, "floor_mark", "deposit_gate_floor", kGold, {0.0f, kFloor + 0.02f, 0.0f},
            {width, 0.04f, 3.0f});
    const auto [hint0, hint1] = AddTutorial(root, "DRAG TO STEER", "DEPOSIT: BANK YOUR CUBES");
    if (extend) {
        extend({root, frame, trigger, *hint0, *hint1});
    }
}

void BuildSpike(Node& root, const SpikeTemplate::Extend& extend) {
    root.AddComponent<LevelObject>(ObjectType::SpikeObstacle);
    Node& body = AddCollider(root, "body", SpikeTemplate::kBodyCentre, SpikeTemplate::kBodySize,
                             tags::kObstacle, layers::kDefault);
    // The front is a child of the body, so its centre is given in the body's space. Its own tag
    // lets contact code tell a hit on the face from one on the rest of the spike.
    Node& front = AddCollider(body, "front", SpikeTemplate::kFrontCentre, SpikeTemplate::kFrontSize,
                              tags::kObstacleFront, layers::kDefault);
    // A warning band along the foot of the face.
    const float foot = -SpikeTemplate::kFrontSize.y * 0.5f + 0.25f;
    // The band is 0.5 tall and centred 0.25 above the face's lower edge, so it starts at the foot.
    // The extra 0.02 of depth makes it stand out 0.01 on either side instead of sharing a plane
    // with the face.
    AddMesh(front, "stripe", "spike_front", kButter, {0.0f, foot, 0.0f},
            {SpikeTemplate::kFrontSize.x, 0.5f, SpikeTemplate::kFrontSize.z + 0.02f});
    AddMesh(body, "spike_mesh", "spike", kCoral, {0.0f, 0.0f, 0.0f}, SpikeTemplate::kBodySize);
    Node& particleNode = root.CreateChild("particle");
    particleNode.SetLocalPosition({0.0f, 2.0f, -1.5f});
    auto& particle = particleNode.AddComponent<ParticleSystem>("sparks");
    if (extend) {
        extend({root, body, front, particle});
    }
}

void BuildHammer(Node& root, HammerTemplate::Side side, const HammerTemplate::Extend& extend) {
    root.AddComponent<LevelObject>(ObjectType::HammerObstacle);
    // Local axes: x up, y across toward the centre line, z along the run (reversed for the
    // left hammer, which the generator also turns 180 degrees about y).
    const float lead = side == HammerTemplate::Side::Right ? -HammerTemplate::kTriggerLead
                                                           : HammerTemplate::kTriggerLead;
    const float toCentre = 8.0f;
    // Since x is up here, the trigger's height is its x size and the platform's width its y size.
    // The opposite signs of lead cancel the left hammer's reversed z, so both triggers lie on the
    // near side of their hammer.
    Node& trigger = AddCollider(root, "trigger", {kTriggerCentre, toCentre, lead},
                                {kTriggerHeight, PlatformTemplate::kWidth, 2.0f},
                                tags::kHammerTrigger, layers::kDefault);
    AddMesh(root, "base", "hammer_base", kSlateLight, {kFloor + 0.8f, 0.0f, 0.0f},
            {1.6f, 1.6f, 1.6f});
    // The stick's origin is the pivot: the arm is 7 long and centred at 3.5, so it starts there,
    // and turning this node swings arm and head together.
    Node& stick = root.CreateChild("stick");
    AddMesh(stick, "arm", "hammer_arm", kWalnut, {3.5f, 0.0f, 0.0f}, {7.0f, 0.5f, 0.5f});
    // The collider hangs under the stick so that it follows the swing; the mesh below has the same
    // size and centre, which keeps contact and picture together.
    Node& head = AddCollider(stick, "head", HammerTemplate::kHeadCentre, HammerTemplate::kHeadSize,
                             tags::kUntagged, layers::kDefault);
    AddMesh(head, "head_mesh", "hammer_head", kCoral, {0.0f, 0.0f, 0.0f},
            HammerTemplate::kHeadSize);
    if (extend) {
        extend({root, trigger, stick, head});
    }
}

} // namespace

cw::Template PlatformTemplate::Make() {
    return cw::Template(kName, BuildPlatform);
}

// The hook is moved into the builder, so the template owns it and runs it again for every
// instance.
cw::Template SortGateTemplate::Make(Extend extend) {
    return cw::Template(kName,
                        [extend = std::move(extend)](Node& root) { BuildSortGate(root, extend); });
}

cw::Template DepositGateTemplate::Make(Extend extend) {
    return cw::Template(
        kName, [extend = std::move(extend)](Node& root) { BuildDepositGate(root, extend); });
}

cw::Template SpikeTemplate::Make(Extend extend) {
    return cw::Template(kName,
                        [extend = std::move(extend)](Node& root) { BuildSpike(root, extend); });
}

// The side is fixed per template: it selects the root's name here and the direction of the
// trigger's lead in the builder.
cw::Template HammerTemplate::Make(Side side, Extend extend) {
    return cw::Template(
        side == Side::Right ? kRightName : kLeftName,
        [side, extend = std::move(extend)](Node& root) { BuildHammer(root, side, extend); });
}

cw::Template ConfettiTemplate::Make() {
    return cw::Template(kName, [](Node& root) { root.AddComponent<ParticleSystem>("confetti"); });
}

// The hooks are copied into the templates, so the caller's set need not outlive this call. A hook
// left empty gives a piece with its nodes but without added behaviour.
void AssignLevelTemplates(LevelGenerator& generator, const LevelPieceHooks& hooks) {
    generator.platformPrfb = PlatformTemplate::Make();
    const cw::Template sort = SortGateTemplate::Make(hooks.sortGate);
    // The sort gate fills two of the three entries, so an even pick from the list yields it twice
    // as often as the deposit gate.
    generator.gatePrfb = {sort, sort, DepositGateTemplate::Make(hooks.depositGate)};
    generator.obstaclePrfb = {SpikeTemplate::Make(hooks.spike),
                              HammerTemplate::Make(HammerTemplate::Side::Right, hooks.hammer),
                              HammerTemplate::Make(HammerTemplate::Side::Left, hooks.hammer)};
    generator.levelEndPrefab.prefab = LevelEndTemplate::Make(hooks.levelEnd);
    generator.confettiPrefab = ConfettiTemplate::Make();
}

} // namespace cubeway::scenes::templates
