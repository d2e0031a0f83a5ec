#include "movement/AutoPlayer.h"

#include "core/EventManager.h"
#include "core/GameManager.h"
#include "core/Model.h"
#include "level/LevelGenerator.h"
#include "levelend/Player.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/touch/DragTranslate.h"
#include "scenes/templates/Tags.h"
#include "stack/StackManager.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// How far ahead of the avatar the player looks for cubes and for danger.
constexpr float kLookAhead = 34.0f;
constexpr float kDangerAhead = 20.0f;
// The stack reaches this far ahead of the avatar at most (40 slots of 2.1).
constexpr float kStackReach = 86.0f;
// Lanes the player considers, across the platform.
constexpr float kLaneLimit = 6.3f;
constexpr float kLaneStep = 0.25f;
// Half the width of a cube, and a safety margin around obstacles.
constexpr float kCubeHalf = 0.9f;
constexpr float kMargin = 0.6f;
// Frames between two looks at the road ahead (ten times a second at 30 frames).
constexpr std::int64_t kReplanFrames = 3;
// The fastest a person's drag moves the avatar sideways, units per second.
constexpr float kMaxLateralSpeed = 16.0f;

struct Danger {
    float x0, x1; // lateral extent, widened by the cube and the margin
    float z0, z1; // extent along the run
};

// The world box of a node's collider (ignoring rotation, which the game's obstacles only
// have about their own long axis).
bool Extent(const cw::Node& node, cw::Vec3& lo, cw::Vec3& hi) {
    const auto* box = node.GetComponent<cw::BoxCollider>();
    if (!box || !box->IsActiveAndEnabled()) {
        return false;
    }
    const cw::Vec3 half = glm::abs(box->Size() * node.LossyScale()) * 0.5f;
    const cw::Vec3 centre = node.TransformPoint(box->Centre());
    lo = centre - half;
    hi = centre + half;
    return true;
}

// Calls fn for every active node of the scene; inactive subtrees (the pool's parked
// cubes) are skipped whole. Read-only: fn must not change the tree.
template <typename Fn> void VisitActive(cw::Node& node, Fn& fn) {
    if (!node.ActiveInHierarchy()) {
        return;
    }
    fn(node);
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        VisitActive(*node.Child(i), fn);
    }
}

template <typename Fn> void VisitActive(const cw::Scene& scene, Fn&& fn) {
    for (std::size_t i = 0; i < scene.RootCount(); ++i) {
        VisitActive(*scene.Root(i), fn);
    }
}

} // namespace

AutoPlayer::AutoPlayer(cw::Input& input, std::int32_t levels) : input_(input), levels_(levels) {}

void AutoPlayer::OnActivate() {
    EventManager::onLevelCompleted.Subscribe(this, &AutoPlayer::OnLevelCompleted);
}

void AutoPlayer::OnDeactivate() {
    EventManager::onLevelCompleted.Unsubscribe(this, &AutoPlayer::OnLevelCompleted);
}

void AutoPlayer::OnLevelCompleted(std::int32_t degree) {
    if (phase_ != Phase::Running) {
        return;
    }
    degree_ = degree;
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
            levelStartFrame_ = GetWorld().GetTime().FrameCount();
            levelStartWall_ = wallClock ? wallClock() : 0.0;
            // What the tap-to-play button does.
            planned_ = false;
            gm->OnTapToPlay();
            phase_ = Phase::Running;
        }
        break;
    case Phase::Running:
        if (Player* player = gm->player.Get()) {
            Steer(player->GetNode());
        }
        break;
    case Phase::WaitClaim:
        if (now - phaseStart_ >= kClaimDelay) {
            LevelResult result;
            if (gm->model) {
                result.level = gm->model->gameStruct.level;
                result.cubesCounted = gm->model->inGameCollection.cubeCount;
                result.money = gm->model->gameStruct.money_amount;
            }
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
            // What a claim button does.
            gm->GoNextLevel();
            if (levels_ > 0 && levelsDone_ >= levels_) {
                phase_ = Phase::Done;
                if (onFinished) {
                    onFinished();
                }
            } else {
                phase_ = Phase::WaitPlacement;
            }
        }
        break;
    case Phase::Done:
        break;
    }
}

float AutoPlayer::ChooseTargetX(const cw::Node& avatar) const {
    const cw::Vec3 a = avatar.Position();
    std::vector<cw::Vec2> cubes; // x, z of loose cubes ahead
    std::vector<Danger> dangers; // for the column of cubes
    std::vector<Danger> gates;   // deposit gates, dangerous to the avatar itself
    const GameManager* gm = GameManager::instance.Get();
    const int stacked = gm && gm->stackManager ? gm->stackManager->GetInstantStackCount() : 0;
    // The column reaches from the avatar to the front cube.
    const float reach = 3.0f + 2.1f * static_cast<float>(std::min(stacked, 40));
    VisitActive(*GetWorld().ActiveScene(), [&](cw::Node& node) {
        const bool pick = node.CompareTag(cw::tags::kPick);
        const bool gate = !pick && node.CompareTag(cw::tags::kDepositGate);
        const bool obstacle =
            !pick && !gate &&
            (node.CompareTag(cw::tags::kObstacle) || node.CompareTag(cw::tags::kObstacleFront));
        if (!pick && !gate && !obstacle) {
            return;
        }
        const cw::Vec3 p = node.Position();
        if (p.z < a.z - 3.0f || p.z > a.z + kStackReach + kLookAhead) {
            return;
        }
        if (pick) {
            if (node.Layer() == cw::layers::kSpilled) {
                cubes.push_back({p.x, p.z});
            }
        } else if (gate) {
            cw::Vec3 lo, hi;
            if (Extent(node, lo, hi)) {
                gates.push_back({lo.x - 0.6f - kMargin, hi.x + 0.6f + kMargin, lo.z, hi.z});
            }
        } else {
            cw::Vec3 lo, hi;
            if (Extent(node, lo, hi)) {
                dangers.push_back(
                    {lo.x - kCubeHalf - kMargin, hi.x + kCubeHalf + kMargin, lo.z, hi.z});
            }
        }
    });

    // The front of the stack is where cubes are met; it trails the avatar by the stack's
    // length, but the whole column sweeps the same lane, so every slot counts.
    float best = avatar.Position().x;
    float bestScore = -1e30f;
    for (float x = -kLaneLimit; x <= kLaneLimit + 1e-3f; x += kLaneStep) {
        float score = 0.0f;
        for (const cw::Vec2& c : cubes) {
            const float ahead = c.y - a.z;
            const float weight = 1.0f / (1.0f + 0.08f * ahead);
            const float d = (x - c.x) / 1.5f;
            score += weight * std::exp(-d * d);
        }
        for (const Danger& d : dangers) {
            // Danger anywhere the column will pass soon: from the avatar to the stack's
            // front plus the look-ahead.
            if (d.z1 < a.z || d.z0 > a.z + reach + kDangerAhead) {
                continue;
            }
            if (x > d.x0 && x < d.x1) {
                score -= 100.0f;
            }
        }
        // A deposit gate banks the cubes that run into it; the avatar itself must not
        // reach it with an empty stack (it would be thrown back). Once the cubes are
        // banked, or when there are none, steer around it.
        for (const Danger& g : gates) {
            const bool soon = g.z1 >= a.z - 1.0f && g.z0 <= a.z + kDangerAhead;
            if (soon && stacked == 0 && x > g.x0 && x < g.x1) {
                score -= 200.0f;
            }
        }
        // Prefer staying put when lanes are equal: less zig-zag.
        score -= 0.02f * std::abs(x - a.x);
        if (score > bestScore) {
            bestScore = score;
            best = x;
        }
    }
    return best;
}

void AutoPlayer::Steer(cw::Node& avatar) {
    const auto* drag = avatar.GetComponent<cw::DragTranslate>();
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
