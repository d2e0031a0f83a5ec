/*
 * Boots the game in one pass: the first component claims the static instance, then prepares tweens
 * before requesting the next scene.
 */
#include "core/AppManager.h"

#include "platform/runtime/Node.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"
#include "platform/tween/TweenManager.h"
#include "platform/tween/TweenSettings.h"

void AppManager::OnCreate() {
    if (instance) {
        cw::GetLogger("core").Error(
            "GameManager sınıfı singleton olduğundan başka bir instance oluşturamazsınız !");
        // Returning here keeps a duplicate from initialising the tweens or loading scene 1 again.
        return;
    }
    instance = this;

    cw::World& world = GetWorld();
    cw::TweenSettings settings;
    settings.recycle = true;
    settings.safeMode = true;
    settings.logLevel = cw::TweenLogLevel::Verbose;
    world.Tweens().Init(settings);
    world.Tweens().SetCapacity(kTweenCapacity, kSequenceCapacity);

    // Persistence comes before the load request, so this node outlasts the scene change.
    world.MakePersistent(GetNode());
    world.LoadSceneAsync(kGameManagerSceneIndex);
}
