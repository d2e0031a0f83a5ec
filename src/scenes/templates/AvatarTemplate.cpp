#include "scenes/templates/AvatarTemplate.h"

#include "levelend/Player.h"
#include "movement/PlayerAnimationController.h"
#include "movement/SteeringStart.h"
#include "platform/animation/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Node.h"
#include "platform/touch/ConstrainToCollider.h"
#include "platform/touch/DragTranslate.h"
#include "scenes/templates/Tags.h"
#include "stack/PlayerCollision.h"
#include "stack/StackManager.h"

#include <memory>

namespace cw::templates {
namespace {

constexpr float kAvatarHeight = AvatarTemplate::kHeight;

} // namespace

std::shared_ptr<Material> AvatarTemplate::BodyMaterial() {
    static const auto material = [] {
        auto m = std::make_shared<Material>("avatar");
        m->SetColor({0.18f, 0.45f, 0.95f, 1.0f});
        m->SetGloss(0.5f);
        return m;
    }();
    return material;
}

cw::Template AvatarTemplate::Make(StackManager& stackManager, BoxCollider& bounds) {
    WeakRef<StackManager> manager(&stackManager);
    WeakRef<BoxCollider> volume(&bounds);
    return Template(kRunRootName, [manager, volume](Node& root) {
        Node& avatar = root.CreateChild(kAvatarName);
        avatar.SetTag("Player");
        avatar.SetLayer(layers::kAvatar);
        avatar.AddComponent<BoxCollider>(Vec3{1.2f, kAvatarHeight, 1.2f},
                                         Vec3{0.0f, kAvatarHeight * 0.5f, 0.0f});

        auto& animator = avatar.AddComponent<Animator>();
        animator.AddState(kPushState, kPushClip, true);
        animator.AddState("Run", 0.7f, true);
        animator.AddState("ReactBack", kReactBackClip, false);
        animator.AddState("Climb", 1.0f, true);
        animator.AddState("Dance", 1.6f, true);
        animator.AddState("Jump", kJumpClip, false);

        // The stack manager is set before the creation hooks run: the animation chooser
        // takes it from here when it is created.
        auto& collision = avatar.AddComponent<PlayerCollision>();
        collision.stackManager = manager.Get();
        animator.SetClipEndEvent("Jump", [c = WeakRef<PlayerCollision>(&collision)] {
            if (c) {
                c->JumpCallBack();
            }
        });
        animator.SetClipEndEvent("ReactBack", [c = WeakRef<PlayerCollision>(&collision)] {
            if (c) {
                c->ReactBackCallBack();
            }
        });
        avatar.AddComponent<PlayerAnimationController>();
        avatar.AddComponent<Player>();
        avatar.AddComponent<DragTranslate>(kUnitsPerScreenWidth, kAxisSpeed);
        avatar.AddComponent<ConstrainToCollider>(volume.Get());
        avatar.AddComponent<SteeringStart>();

        Node& body = avatar.CreateChild("body");
        body.SetLocalPosition({0.0f, kAvatarHeight * 0.5f, 0.0f});
        body.AddComponent<MeshSlot>(std::make_shared<const Mesh>("avatar"));
        body.AddComponent<MeshRenderer>(BodyMaterial());
    });
}

cw::Template PlatformBoundsTemplate::Make() {
    return Template(kName, [](Node& root) {
        // Layer 11 meets nothing: the box only bounds the steering.
        root.SetLayer(layers::kIgnoreCollision);
        root.AddComponent<BoxCollider>(Vec3{kHalfWidth * 2.0f, 20.0f, 200000.0f},
                                       Vec3{0.0f, 5.0f, 0.0f});
    });
}

} // namespace cw::templates
