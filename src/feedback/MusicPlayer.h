#pragma once

// Plays the background music loop while the settings' music switch is on. The switch
// starts off on every scene load and is never stored, so a scene starts silent.
#include "platform/runtime/Component.h"

#include <memory>

namespace cw {
class Audio;
class AudioClip;
} // namespace cw

class MusicPlayer final : public cw::Component {
public:
    // The loop to play (scene data).
    std::shared_ptr<const cw::AudioClip> music;

    // Subscribes to the music switch.
    void OnActivate() override;
    // Unsubscribes and stops the music.
    void OnDeactivate() override;

    // Music switch: on starts the loop (unless it already plays), off stops it.
    void OnMusicToggle(bool on);
    // True while this player's loop plays.
    bool IsPlaying() const;

private:
    cw::Audio* Service() const;
    cw::Subscriptions subscriptions_;
};
