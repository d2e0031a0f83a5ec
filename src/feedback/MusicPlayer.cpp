/*
 * Starts and stops one music loop on the world's audio service as the music switch changes. The
 * player keeps no playing flag: IsPlaying asks the service each time, so switching on twice does
 * not restart the loop.
 */
#include "feedback/MusicPlayer.h"

#include "core/EventManager.h"
#include "platform/audio/Audio.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"

void MusicPlayer::OnActivate() {
    subscriptions_.Add(SettingsEvents::onMusicToggle, this, &MusicPlayer::OnMusicToggle);
}

void MusicPlayer::OnDeactivate() {
    subscriptions_.Clear();
    if (IsPlaying()) {
        Service()->StopMusic();
    }
}

void MusicPlayer::OnMusicToggle(bool on) {
    cw::Audio* audio = Service();
    if (audio == nullptr) {
        cw::GetLogger("audio").Warning("MusicPlayer: the world has no audio service; no music");
        return;
    }
    if (!on) {
        if (IsPlaying()) {
            audio->StopMusic();
        }
        return;
    }
    if (!music) {
        cw::GetLogger("audio").Error("MusicPlayer on \"{}\": no music clip set; no music",
                                     GetNode().Name());
        return;
    }
    if (!IsPlaying()) {
        audio->PlayMusic(music);
    }
}

bool MusicPlayer::IsPlaying() const {
    const cw::Audio* audio = Service();
    // Comparing the clip keeps this player from stopping music that something else started. A true
    // result also proves the service exists, which OnDeactivate relies on.
    return audio != nullptr && music && audio->Music() == music && audio->IsMusicPlaying();
}

cw::Audio* MusicPlayer::Service() const {
    return GetWorld().GetServices().audio;
}
