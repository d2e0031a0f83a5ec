/*
 * Adds the sound nodes to a scene, drawing on one shared set of clips, so building the scene again
 * synthesizes nothing new.
 */
#include "feedback/AudioSetup.h"

#include "feedback/AudioManager.h"
#include "feedback/GameSounds.h"
#include "feedback/MusicPlayer.h"
#include "platform/audio/AudioSource.h"
#include "platform/runtime/Scene.h"

namespace cubeway::feedback {

void BuildAudio(cw::Scene& scene) {
    const GameSounds& sounds = SharedGameSounds();

    cw::Node& managerNode = scene.CreateNode("AudioManager");
    for (int i = 0; i < kAudioSourceCount; ++i) {
        managerNode.AddComponent<cw::AudioSource>();
    }
    // Copies the list of pointers, not the samples; its order already matches the Clips values.
    managerNode.AddComponent<AudioManager>().audioClips = sounds.effects;

    scene.CreateNode("MusicPlayer").AddComponent<MusicPlayer>().music = sounds.music;
}

} // namespace cubeway::feedback
