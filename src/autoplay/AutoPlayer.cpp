#include "autoplay/AutoPlayer.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Model.h"
#include "defines/Tags.h"
#include "level/LevelGenerator.h"
#include "level/ObjectPooler.h"
#include "levelend/Player.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/touch/DragTranslate.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "stack/StackManager.h"
#include "ui/GUIManager.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// How far ahead of the avatar the player looks for cubes and for danger.
constexpr float kLookAhead = 34.0f;
constexpr float kDangerAhead = 20.0f;
// The stack reaches this far ahead of the avatar at most (40 slots of 2.1).
constexpr float kStackReach = 86.0f;
// Half the width of a cube, and a safety margin around obstacles.
constexpr float kCubeHalf = 0.9f;
constexpr float kMargin = 0.6f;
// Frames between two looks at the road ahead (ten times a second at 30 frames).
constexpr std::int64_t kReplanFrames = 3;
// The fastest a person's drag moves the avatar sideways, units per second.
constexpr float kMaxLateralSpeed = 16.0f;

// The tags of the nodes the player looks at.
constexpr std::string_view kPickTag{cubeway::tags::kPick};
constexpr std::string_view kGateTag{cubeway::tags::kDepositGate};
constexpr std::string_view kObstacleTag{cubeway::tags::kObstacle};
constexpr std::string_view kObstacleFrontTag{cubeway::tags::kObstacleFront};

// The world box of a node's collider (ignoring rotation, which the game's obstacles only
// have about their own long axis).
bool Extent(const cw::Node& node, const cw::BoxCollider* box, cw::Vec3& lo, cw::Vec3& hi) {
    if (!box || !box->IsActiveAndEnabled()) {
        return false;
    }
    const cw::Vec3 half = glm::abs(box->Size() * node.LossyScale()) * 0.5f;
    const cw::Vec3 centre = node.TransformPoint(box->Centre());
    lo = centre - half;
    hi = centre + half;
    return true;
}

// Subtrees a walk does not enter (null entries skip nothing).
using Skipped = std::array<const cw::Node*, 2>;

// Calls fn for every node of the subtree, parents before children, in child order, except
// below the nodes of `skip` and below the nodes for which fn returns false (those nodes
// themselves are visited).
template <typename Fn> void VisitAll(cw::Node& node, const Skipped& skip, Fn& fn) {
    if (!fn(node) || std::find(skip.begin(), skip.end(), &node) != skip.end()) {
        return;
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        VisitAll(*node.Child(i), skip, fn);
    }
}

} // namespace

AutoPlayer::AutoPlayer(cw::Input& input, std::int32_t levels) : input_(input), levels_(levels) {}

void AutoPlayer::OnActivate() {
    subscriptions_.Add(EventManager::onLevelCompleted, this, &AutoPlayer::OnLevelCompleted);
}

void AutoPlayer::OnDeactivate() {
    subscriptions_.Clear();
}

void AutoPlayer::OnLevelCompleted(std::int32_t degree) {
    if (phase_ != Phase::Running) {
        return;
    }
    degree_ = degree;
    runSeconds_ = GetWorld().GetTime().GameTime() - levelStartGameTime_;
    ReleaseButton();
    phase_ = Phase::WaitClaim;
    phaseStart_ = GetWorld().GetTime().UnscaledTime();
}

void AutoPlayer::ReleaseButton() {
    if (buttonDown_) {
        input_.Source().MouseUp(cw::MouseButton::Primary, mouse_);
        buttonDown_ = false;
    }
}

void AutoPlayer::OnFrame() {
    GameManager* gm = GameManager::instance.Get();
    if (!gm || phase_ == Phase::Done) {
        return;
    }
    const double now = GetWorld().GetTime().UnscaledTime();
    cw::Scene* scene = GetWorld().ActiveScene();

    switch (phase_) {
    case Phase::WaitPlacement:
        // A new game scene has been placed: the generator is registered and has built it.
        if (gm->hasGameStarted && gm->levelGenerator && scene != placedScene_) {
            placedScene_ = scene;
            phase_ = Phase::WaitTap;
            phaseStart_ = now;
        }
        break;
    case Phase::WaitTap:
        if (now - phaseStart_ >= kTapDelay) {
            if (!clicking_) {
                levelStartFrame_ = GetWorld().GetTime().FrameCount();
                levelStartWall_ = wallClock ? wallClock() : 0.0;
                levelStartGameTime_ = GetWorld().GetTime().GameTime();
                moneyAtStart_ = gm->model ? gm->model->gameStruct.money_amount : 0;
            }
            // A person's tap on the tap-to-play button.
            if (Click(Press::Tap)) {
                planned_ = false;
                phase_ = Phase::Running;
            }
        }
        break;
    case Phase::Running:
        if (Player* player = gm->player.Get(); player && steer) {
            Steer(player->GetNode());
        }
        break;
    case Phase::WaitClaim:
        if (clicking_) {
            // The claim button was pressed last frame: release it.
            if (Click(Press::Claim)) {
                phase_ = Phase::Claiming;
            }
        } else if (now - phaseStart_ >= kClaimDelay && Shown(Press::Claim) != nullptr) {
            LevelResult result;
            if (gm->model) {
                result.level = gm->model->gameStruct.level;
                result.cubesCounted = gm->model->inGameCollection.cubeCount;
                result.money = gm->model->gameStruct.money_amount;
                result.pay = result.money - moneyAtStart_;
            }
            result.runSeconds = runSeconds_;
            result.degree = degree_;
            result.point = gm->Point();
            if (LevelGenerator* generator = gm->levelGenerator.Get()) {
                result.collectableTotal = generator->totalCollectablePoint;
            }
            result.frames = GetWorld().GetTime().FrameCount() - levelStartFrame_;
            result.wallMilliseconds = wallClock ? wallClock() - levelStartWall_ : 0.0;
            ++levelsDone_;
            if (onLevelDone) {
                onLevelDone(result);
            }
            // A person's press on the completed screen's claim button.
            Click(Press::Claim);
        }
        break;
    case Phase::Claiming:
        // The screens take the release in a later frame and reload the game scene.
        if (GetWorld().IsSceneLoadPending() || scene != placedScene_) {
            FinishLevel();
        }
        break;
    case Phase::Done:
        break;
    }
}

void AutoPlayer::FinishLevel() {
    if (levels_ > 0 && levelsDone_ >= levels_) {
        phase_ = Phase::Done;
        if (onFinished) {
            onFinished();
        }
    } else {
        phase_ = Phase::WaitPlacement;
    }
}

cw::Node* AutoPlayer::Shown(Press button) const {
    const GameManager* gm = GameManager::instance.Get();
    const GUIManager* screens = gm != nullptr ? gm->gUIManager.Get() : nullptr;
    if (screens == nullptr) {
        return nullptr;
    }
    // The screens and their buttons are made and destroyed with one scene.
    const cw::Button* held =
        button == Press::Tap ? screens->BigTapToPlayButton : screens->ClaimFixButton;
    cw::Node* node = held != nullptr ? &held->GetNode() : nullptr;
    return node != nullptr && node->ActiveInHierarchy() ? node : nullptr;
}

bool AutoPlayer::Click(Press button) {
    if (clicking_) {
        input_.Source().MouseUp(cw::MouseButton::Primary, mouse_);
        clicking_ = false;
        return true;
    }
    const cw::Node* node = Shown(button);
    const auto* rect = node ? node->GetComponent<cw::RectTransform>() : nullptr;
    const auto* canvas = node ? node->GetComponentInParent<cw::Canvas>() : nullptr;
    if (rect == nullptr || canvas == nullptr) {
        return false;
    }
    ReleaseButton();
    mouse_ = canvas->CanvasToScreen(rect->WorldRect().Center());
    input_.Source().MouseMove(mouse_);
    input_.Source().MouseDown(cw::MouseButton::Primary, mouse_);
    clicking_ = true;
    return false;
}

void AutoPlayer::RefreshCandidates(const cw::Scene& scene) {
    if (candidatesStamp_.Matches(GetWorld())) {
        return;
    }
    candidatesStamp_.Take(GetWorld());
    candidates_.clear();
    // Adds the node if it is a candidate; returns whether the walk goes on below it. A cube,
    // loose or stacked, has only its own body and labels below it, so the walk does not
    // enter it: most of a level's nodes are those.
    auto add = [this](cw::Node& node) {
        using Kind = Candidate::Kind;
        // Compared as views: the walk visits every node of the level, and comparing with
        // the tags as C strings built a string for each comparison.
        const std::string& tag = node.Tag();
        Kind kind;
        if (tag == kPickTag) {
            kind = Kind::Pick;
        } else if (tag == kGateTag) {
            kind = Kind::Gate;
        } else if (tag == kObstacleTag || tag == kObstacleFrontTag) {
            kind = Kind::Obstacle;
        } else {
            return true;
        }
        const cw::BoxCollider* box =
            kind == Kind::Pick ? nullptr : node.GetComponent<cw::BoxCollider>();
        candidates_.push_back({&node, box, kind});
        return kind != Kind::Pick;
    };
    // The pool's own children are its parked cubes, inactive until it hands them out
    // (detached), so they never count; there are hundreds of them. The screens hold only
    // UI (a fifth of the walk otherwise).
    const ObjectPooler* pool = ObjectPooler::SharedInstance.Get();
    const GameManager* gm = GameManager::instance.Get();
    const GUIManager* screens = gm != nullptr ? gm->gUIManager.Get() : nullptr;
    const Skipped skip{pool != nullptr ? &pool->GetNode() : nullptr,
                       screens != nullptr ? &screens->GetNode() : nullptr};
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        VisitAll(*scene.Root(i), skip, add);
    }
}

float AutoPlayer::ChooseTargetX(const cw::Node& avatar) {
    const cw::Vec3 a = avatar.Position();
    std::vector<cw::Vec2>& cubes = road_.cubes;
    std::vector<Danger>& dangers = road_.dangers;
    std::vector<Danger>& gates = road_.gates;
    cubes.clear();
    dangers.clear();
    gates.clear();
    const GameManager* gm = GameManager::instance.Get();
    const int stacked = gm && gm->stackManager ? gm->stackManager->GetInstantStackCount() : 0;
    // The column reaches from the avatar to the front cube.
    const float reach = 3.0f + 2.1f * static_cast<float>(std::min(stacked, 40));
    RefreshCandidates(*GetWorld().ActiveScene());
    // Only nodes that are active in the hierarchy count (the pool's parked cubes do not).
    for (const Candidate& c : candidates_) {
        const cw::Node& node = *c.node;
        if (!node.ActiveInHierarchy()) {
            continue;
        }
        const cw::Vec3 p = node.Position();
        if (p.z < a.z - 3.0f || p.z > a.z + kStackReach + kLookAhead) {
            continue;
        }
        cw::Vec3 lo, hi;
        switch (c.kind) {
        case Candidate::Kind::Pick:
            if (node.Layer() == cubeway::layers::kSpilled) {
                cubes.push_back({p.x, p.z});
            }
            break;
        case Candidate::Kind::Gate:
            if (Extent(node, c.box, lo, hi)) {
                gates.push_back({lo.x - 0.6f - kMargin, hi.x + 0.6f + kMargin, lo.z, hi.z});
            }
            break;
        case Candidate::Kind::Obstacle:
            if (Extent(node, c.box, lo, hi)) {
                dangers.push_back(
                    {lo.x - kCubeHalf - kMargin, hi.x + kCubeHalf + kMargin, lo.z, hi.z});
            }
            break;
        }
    }

    // Each lane's score, summed in this order: every cube's pull (its weight by distance
    // ahead times the bell of its lateral offset, taken from the cache: it depends on the
    // cube's x alone), in the cubes' order; then the dangers and the gates; then the
    // preference for staying put. The cubes are summed one at a time over all lanes; each
    // lane still adds its terms in that order, so its sum is the same bit for bit.
    // The cache starts again here, before any of this look's bells is held: the bells
    // point into it, and a clear in the middle of the look would leave them dangling.
    if (bellCache_.size() + cubes.size() > kBellCacheLimit) {
        bellCache_.clear();
    }
    LaneBells scores{};
    for (const cw::Vec2& c : cubes) {
        const float ahead = c.y - a.z;
        const float weight = 1.0f / (1.0f + 0.08f * ahead);
        const LaneBells& bells = BellsAt(c.x);
        for (std::size_t lane = 0; lane < scores.size(); ++lane) {
            scores[lane] += weight * bells[lane];
        }
    }

    static constexpr std::array<float, steering_lanes::kCount> kLanes = steering_lanes::Xs();
    // Danger anywhere the column will pass soon: from the avatar to the stack's front plus
    // the look-ahead.
    for (const Danger& d : dangers) {
        if (d.z1 < a.z || d.z0 > a.z + reach + kDangerAhead) {
            continue;
        }
        for (std::size_t lane = 0; lane < kLanes.size(); ++lane) {
            if (kLanes[lane] > d.x0 && kLanes[lane] < d.x1) {
                scores[lane] -= 100.0f;
            }
        }
    }
    // A deposit gate banks the cubes that run into it; the avatar itself must not reach it
    // with an empty stack (it would be thrown back). Once the cubes are banked, or when
    // there are none, steer around it.
    if (stacked == 0) {
        for (const Danger& g : gates) {
            const bool soon = g.z1 >= a.z - 1.0f && g.z0 <= a.z + kDangerAhead;
            if (!soon) {
                continue;
            }
            for (std::size_t lane = 0; lane < kLanes.size(); ++lane) {
                if (kLanes[lane] > g.x0 && kLanes[lane] < g.x1) {
                    scores[lane] -= 200.0f;
                }
            }
        }
    }

    // The front of the stack is where cubes are met; it trails the avatar by the stack's
    // length, but the whole column sweeps the same lane, so every slot counts.
    float best = avatar.Position().x;
    float bestScore = -1e30f;
    for (std::size_t lane = 0; lane < kLanes.size(); ++lane) {
        const float x = kLanes[lane];
        // Prefer staying put when lanes are equal: less zig-zag.
        const float score = scores[lane] - 0.02f * std::abs(x - a.x);
        if (score > bestScore) {
            bestScore = score;
            best = x;
        }
    }
    return best;
}

const AutoPlayer::LaneBells& AutoPlayer::BellsAt(float cubeX) {
    // Laid-out cubes stand in a few columns and stay put until picked, so a look finds
    // nearly every x it meets already worked out; spilled cubes add new ones, and the cache
    // starts again before it grows large (at the start of a look, ChooseTargetX). Adding
    // to it moves none of the bells already in it.
    std::uint32_t key = 0;
    static_assert(sizeof(key) == sizeof(cubeX));
    std::memcpy(&key, &cubeX, sizeof(key));
    if (const auto it = bellCache_.find(key); it != bellCache_.end()) {
        return it->second;
    }
    LaneBells& row = bellCache_[key]; // all 0 until filled
    static constexpr std::array<float, steering_lanes::kCount> kLanes = steering_lanes::Xs();
    for (std::size_t lane = 0; lane < kLanes.size(); ++lane) {
        const float d = (kLanes[lane] - cubeX) / 1.5f;
        row[lane] = std::exp(-d * d);
    }
    return row;
}

const cw::DragTranslate* AutoPlayer::DragOf(cw::Node& avatar) {
    // Held from frame to frame: the look-up walks the avatar's components with a
    // dynamic_cast each, every frame of a run.
    if (!drag_ || dragOwner_.Get() != &avatar) {
        drag_ = avatar.GetComponent<cw::DragTranslate>();
        dragOwner_ = &avatar;
    }
    return drag_.Get();
}

void AutoPlayer::Steer(cw::Node& avatar) {
    const cw::DragTranslate* drag = DragOf(avatar);
    if (!drag || !drag->IsActiveAndEnabled()) {
        ReleaseButton();
        return;
    }
    // A person re-reads the road a few times a second, not every frame.
    if (GetWorld().GetTime().FrameCount() % kReplanFrames == 0 || !planned_) {
        targetX_ = ChooseTargetX(avatar);
        planned_ = true;
    }
    const float width = static_cast<float>(input_.ScreenWidth());
    const float pixelsPerUnit = width / std::max(drag->unitsPerScreenWidth, 1e-3f);
    const float step = kMaxLateralSpeed * GetWorld().GetTime().DeltaTime();
    const float dx = std::clamp(targetX_ - avatar.Position().x, -step, step);

    if (!buttonDown_) {
        mouse_ = {width * 0.5f, static_cast<float>(input_.ScreenHeight()) * 0.3f};
        input_.Source().MouseDown(cw::MouseButton::Primary, mouse_);
        buttonDown_ = true;
        return;
    }
    cw::Vec2 next = mouse_ + cw::Vec2{dx * pixelsPerUnit, 0.0f};
    if (next.x < 0.0f || next.x > width) {
        // Out of room on the screen: lift the finger and put it down in the middle again,
        // as a person would.
        ReleaseButton();
        return;
    }
    mouse_ = next;
    input_.Source().MouseMove(mouse_);
}
