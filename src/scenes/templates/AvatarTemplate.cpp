/*
 * Builds the run root with the avatar beneath it and, as a separate template, the box that bounds
 * the avatar's steering. Make only captures references; the nodes and components come into being
 * when the template's build function runs on a root. There the animator gets its states first,
 * then the contact component whose callbacks the one-shot clips end in, then the components that
 * choose animations and steer. The body material is a single shared object, so changing it changes
 * every avatar drawn with it.
 */
#include "scenes/templates/AvatarTemplate.h"

#include "defines/ChildSlots.h"
#include "defines/Tags.h"
#include "levelend/Player.h"
#include "movement/PlayerAnimationController.h"
#include "movement/SteeringStart.h"
#include "platform/animation/Animator.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Node.h"
#include "platform/touch/ConstrainToCollider.h"
#include "platform/touch/DragTranslate.h"
#include "scenes/art/ArtNames.h"
#include "scenes/templates/TemplateParts.h"
#include "stack/PlayerCollision.h"
#include "stack/StackManager.h"

#include <memory>
#include <string>

namespace cubeway::scenes::templates {

using cw::Animator;
using cw::BoxCollider;
using cw::ConstrainToCollider;
using cw::DragTranslate;
using cw::Material;
using cw::Mesh;
using cw::MeshRenderer;
using cw::MeshSlot;
using cw::Node;
using cw::Template;
using cw::Vec3;
using cw::WeakRef;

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
    // The build function is kept in the template and can run after Make has returned, so it holds
    // weak references and resolves them with Get() only while building.
    WeakRef<StackManager> manager(&stackManager);
    WeakRef<BoxCollider> volume(&bounds);
    return Template(kRunRootName, [manager, volume](Node& root) {
        Node& avatar = root.CreateChild(kAvatarName);
        avatar.SetTag("Player");
        avatar.SetLayer(layers::kAvatar);
        // The box is raised by half its height: with 3.6 its centre lies at 1.8 and it spans 0 to
        // 3.6, which keeps the node's origin at the feet.
        avatar.AddComponent<BoxCollider>(Vec3{1.2f, kAvatarHeight, 1.2f},
                                         Vec3{0.0f, kAvatarHeight * 0.5f, 0.0f});

        auto& animator = avatar.AddComponent<Animator>();
        using State = E_PLAYER_ANIM_STATE;
        const auto name = [](State state) { return std::string(AnimationStateName(state)); };
        // The last argument marks a looping clip. The two states that pass false are the ones
        // given clip-end events below.
        animator.AddState(name(State::Push), kPushClip, true);
        animator.AddState(name(State::Run), 0.7f, true);
        animator.AddState(name(State::ReactBack), kReactBackClip, false);
        animator.AddState(name(State::Climb), 1.0f, true);
        animator.AddState(name(State::Dance), 1.6f, true);
        animator.AddState(name(State::Jump), kJumpClip, false);

        // The stack manager is set before the creation hooks run: the animation chooser
        // takes it from here when it is created.
        auto& collision = avatar.AddComponent<PlayerCollision>();
        collision.stackManager = manager.Get();
        // The animator keeps this callback, so it holds the contact component weakly and does
        // nothing once that component is gone.
        animator.SetClipEndEvent(name(State::Jump), [c = WeakRef<PlayerCollision>(&collision)] {
            if (c) {
                c->JumpCallBack();
            }
        });
        animator.SetClipEndEvent(name(State::ReactBack),
                                 [c = WeakRef<PlayerCollision>(&collision)] {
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
        parts::ExpectSlot(body, slots::kAvatarBody);
        // Same lift as the collider's centre, so the mesh and the box stay aligned.
        body.SetLocalPosition({0.0f, kAvatarHeight * 0.5f, 0.0f});
        body.AddComponent<MeshSlot>(
            std::make_shared<const Mesh>(std::string(scenes::art::kAvatarMesh)));
        body.AddComponent<MeshRenderer>(BodyMaterial());
    });
}

cw::Template PlatformBoundsTemplate::Make() {
    return Template(kName, [](Node& root) {
        // Layer 11 meets nothing: the box only bounds the steering.
        root.SetLayer(layers::kIgnoreCollision);
        // The width is 2 x 6.3 = 12.6, so x runs from -6.3 to 6.3 around the root. The height of
        // 20 centred at 5 covers y from -5 to 15, and z reaches 100000 either way.
        root.AddComponent<BoxCollider>(Vec3{kHalfWidth * 2.0f, 20.0f, 200000.0f},
                                       Vec3{0.0f, 5.0f, 0.0f});
    });
}

} // namespace cubeway::scenes::templates
