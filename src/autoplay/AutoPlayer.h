#pragma once

// A computer player for demos, soak tests and benchmarks. It plays through the same input
// path as a person: it holds the (synthetic) mouse button down during a run and drags
// sideways, steering the avatar toward the loose cubes ahead and away from spike bodies
// and hammer heads. Its choices depend only on the scene, so a run is repeated by its
// seed.
//
// It also drives the level loop of a headless session: it clicks the main screen's
// tap-to-play button to start each placed level and, once the completed screen shows, its
// claim button (both pressed and released at the button's centre, like a person), prints
// one line per level and asks the application to quit after the number of levels it was
// given.
#include "autoplay/SteeringLanes.h"
#include "platform/runtime/Component.h"
#include "platform/runtime/Math.h"
#include "platform/runtime/StructureStamp.h"
#include "platform/runtime/WeakRef.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

namespace cw {
class BoxCollider;
class DragTranslate;
class Input;
class Node;
class Scene;
} // namespace cw

class AutoPlayer final : public cw::Component {
public:
    // What one level came to, as printed.
    struct LevelResult {
        std::int32_t level = 0;
        std::int32_t degree = 0;
        std::int32_t point = 0;
        std::int32_t collectableTotal = 0;
        std::int32_t cubesCounted = 0;
        std::int32_t money = 0;
        // What the level paid (money after the level less money before it).
        std::int32_t pay = 0;
        // Game seconds from the tap that started the run to the level's completion.
        double runSeconds = 0.0;
        std::int64_t frames = 0;
        double wallMilliseconds = 0.0;
    };

    // Plays `levels` levels (0: no limit), injecting into input.
    AutoPlayer(cw::Input& input, std::int32_t levels);

    // Seconds after placement before the run is started.
    static constexpr float kTapDelay = 0.4f;
    // Seconds after the climb before the claim (the completed screen's delay).
    static constexpr float kClaimDelay = 1.5f;
    // False: the player never steers during a run, it only taps and claims (a person who
    // never touches the screen while running).
    bool steer = true;
    // Called with every finished level (the application prints it).
    std::function<void(const LevelResult&)> onLevelDone;
    // Called once the last level has been claimed.
    std::function<void()> onFinished;
    // Milliseconds on the wall clock, for the per-level timing (the application's clock;
    // nothing in the game reads one itself).
    std::function<double()> wallClock;

    void OnActivate() override;
    void OnDeactivate() override;
    void OnFrame() override;

    std::int32_t LevelsDone() const { return levelsDone_; }
    // The lateral world position the player steers the avatar toward (for tests).
    float TargetX() const { return targetX_; }

private:
    void OnLevelCompleted(std::int32_t degree);
    void Steer(cw::Node& avatar);
    // The avatar's drag component (nullptr if it has none).
    const cw::DragTranslate* DragOf(cw::Node& avatar);
    float ChooseTargetX(const cw::Node& avatar);
    void RefreshCandidates(const cw::Scene& scene);
    void ReleaseButton();
    void FinishLevel();
    // The buttons the player presses: the main screen's tap-to-play and the completed
    // screen's claim.
    enum class Press { Tap, Claim };
    // The button's node if the screens have it and it is shown, else nullptr. The screens
    // hold their buttons, so nothing is searched by name.
    cw::Node* Shown(Press button) const;
    // Clicks a shown button over two frames: presses at its centre, then releases.
    // Returns true on the frame of the release.
    bool Click(Press button);

    // A node of the scene the road scan looks at, and what it is to the player.
    struct Candidate {
        enum class Kind : std::uint8_t { Pick, Gate, Obstacle };
        cw::Node* node = nullptr;
        // The node's first box collider (gates and obstacles), or nullptr.
        const cw::BoxCollider* box = nullptr;
        Kind kind = Kind::Pick;
    };

    // A lateral stretch to keep the column out of: x0..x1 across (widened by the cube and
    // the margin), z0..z1 along the run.
    struct Danger {
        float x0, x1;
        float z0, z1;
    };
    // A cube's bell over the lanes: exp(-d^2) of its lateral offset d (in 1.5 units) from
    // each lane; also a score per lane. Rounded up to whole groups of four floats, so the
    // sum over all lanes is one short loop the compiler does four lanes at a time; the
    // entries past the last lane stay 0 and are never read as a lane.
    using LaneBells = std::array<float, (steering_lanes::kCount + 3) / 4 * 4>;
    // The cached bells are dropped at the start of a look that would take them past this
    // many cube positions.
    static constexpr std::size_t kBellCacheLimit = 4096;

    // What one look at the road found, kept between looks so a look allocates nothing.
    struct Road {
        std::vector<cw::Vec2> cubes; // x, z of loose cubes ahead
        std::vector<Danger> dangers; // for the column of cubes
        std::vector<Danger> gates;   // deposit gates, dangerous to the avatar itself
    };
    // The bells of a cube at lateral position cubeX (bit for bit).
    const LaneBells& BellsAt(float cubeX);

    cw::Input& input_;
    std::int32_t levels_;
    std::int32_t levelsDone_ = 0;
    enum class Phase {
        WaitPlacement,
        WaitTap,
        Running,
        WaitClaim,
        // The claim button was clicked; waiting for the reload it starts.
        Claiming,
        Done
    } phase_ = Phase::WaitPlacement;
    double phaseStart_ = 0.0;
    std::int64_t levelStartFrame_ = 0;
    double levelStartWall_ = 0.0;
    double levelStartGameTime_ = 0.0;
    double runSeconds_ = 0.0;
    std::int32_t moneyAtStart_ = 0;
    std::int32_t degree_ = 0;
    bool buttonDown_ = false;
    // A click pressed last frame, to be released.
    bool clicking_ = false;
    cw::Vec2 mouse_{0.0f};
    float targetX_ = 0.0f;
    bool planned_ = false;
    const void* placedScene_ = nullptr;
    // Every node of the active scene tagged as a loose cube, a deposit gate or an
    // obstacle, active or not, in depth-first scene order, as of the world's structure
    // version and scene its stamp records. Walking the whole tree at every look cost far
    // more than the look itself; the tree's shape changes rarely, so the list is rebuilt
    // only when the world reports a structural change (nodes created, destroyed,
    // re-parented, re-tagged...) or the scene is another. Positions, layers and activity
    // are read afresh at every look.
    std::vector<Candidate> candidates_;
    cw::StructureStamp candidatesStamp_;
    Road road_;
    // Bells by the bits of a cube's x: the same x always gives the same bells, so looks
    // reuse them instead of working out one exponential per lane and cube.
    std::unordered_map<std::uint32_t, LaneBells> bellCache_;
    // The drag component last found, and the avatar it was found on.
    cw::WeakRef<cw::DragTranslate> drag_;
    cw::WeakRef<cw::Node> dragOwner_;
    cw::Subscriptions subscriptions_;
};
