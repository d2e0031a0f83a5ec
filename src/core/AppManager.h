#pragma once

// The boot scene's single instance: it initialises the tween library, persists across
// scene loads and loads the game manager's scene.
#include "platform/runtime/Component.h"
#include "platform/runtime/WeakRef.h"

#include <cstddef>

class AppManager final : public cw::Component {
public:
    // Build index of the scene that holds the game manager.
    static constexpr int kGameManagerSceneIndex = 1;
    // Tween storage reserved up front: tweens and sequences.
    static constexpr std::size_t kTweenCapacity = 7812;
    static constexpr std::size_t kSequenceCapacity = 50;

    // The single instance (empty before the first AppManager is created).
    static inline cw::WeakRef<AppManager> instance;

    // Becomes the instance, sets up the tween library, persists and loads scene 1; a
    // second AppManager logs the singleton error and does nothing.
    void OnCreate() override;
};
