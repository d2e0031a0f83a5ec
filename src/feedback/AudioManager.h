#pragma once

// The game's sound effects: plays a clip in answer to each game event on a small pool of
// audio sources on its own node (so short effects can overlap), applies the sound switch
// to the sources' volume and the haptics switch to the haptics service.
//
// Pool rule (every Play): take the source at sourceIndex modulo the pool size; if it is
// playing, add 1 to sourceIndex and take the source there instead, playing or not (a
// sound on it is cut off); set that source's clip and start it.
#include "defines/StackList.h"
#include "platform/runtime/Component.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace cw {
class AudioClip;
class AudioSource;
} // namespace cw
namespace qv::tarn::globalDefines {
class StackObject;
} // namespace qv::tarn::globalDefines

class AudioManager final : public cw::Component {
public:
    // The cube the stack events carry.
    using StackObject = qv::tarn::globalDefines::StackObject;

    // The index into audioClips of each effect.
    enum class Clips : std::int32_t {
        AddToStack = 0,
        Merge = 1,
        LevelEnded = 2,
        Deposit = 3,
        ObstacleFrontCollision = 4,
        ReactBack = 5,
    };
    // Number of Clips values: the entries audioClips must hold.
    static constexpr std::size_t kClipCount = 6;
    // Seconds per success degree before the level-end sound starts.
    static constexpr float kLevelEndDelayPerDegree = 0.34f;

    // One clip per Clips value, at the position of that value (scene data).
    std::vector<std::shared_ptr<const cw::AudioClip>> audioClips;

    // ---- hooks ----------------------------------------------------------------------------
    // Subscribes the nine handlers.
    void OnActivate() override;
    // Collects the pool and applies the stored sound and haptics switches.
    void OnStart() override;
    // Unsubscribes the nine handlers.
    void OnDeactivate() override;

    // ---- handlers -------------------------------------------------------------------------
    // Sound switch: volume 1 on every source when on, 0 when off.
    void OnSoundToggle(bool on);
    // Haptics switch: the haptics service's global switch follows it.
    void OnHapticToggle(bool on);
    // Plays AddToStack once the model's in-game cube count is above 1.
    void OnObjectStacked(StackObject& cube);
    // Plays Merge.
    void OnMerge(StackList& list);
    // Plays LevelEnded after k x 0.34 s.
    void OnLevelEnded(std::int32_t k);
    // Plays Deposit.
    void OnObjectDeposited(StackObject& cube);
    // Plays ObstacleFrontCollision (front face and body hits alike).
    void OnStackFrontCollision(StackObject& cube);
    // Plays ReactBack.
    void OnReactBack();

    // ---- play operations ------------------------------------------------------------------
    // Plays audioClips[clip] now.
    void Play(Clips clip);
    // Plays audioClips[clip] after second seconds, handed to the source in samples.
    void Play(Clips clip, float second);
    // Plays the given clip now.
    void Play(const std::shared_ptr<const cw::AudioClip>& audioClip);

    // The pool cursor (for tests and the debug overlay).
    std::int32_t SourceIndex() const { return sourceIndex; }
    // The pool as collected before the first frame.
    const std::vector<cw::AudioSource*>& Sources() const { return audioSources; }

private:
    // The source the pool rule picks, or nullptr when nothing may play.
    cw::AudioSource* NextSource();
    // The clip of a Clips value, or nullptr.
    std::shared_ptr<const cw::AudioClip> ClipOf(Clips clip) const;

    std::vector<cw::AudioSource*> audioSources;
    std::int32_t sourceIndex = 0;
    // False until the pool is collected, and when the pool or the clips are incomplete.
    bool ready_ = false;
    cw::Subscriptions subscriptions_;
};
