#pragma once

// A node of a scene: name, tag, layer, active flag, a transform, a parent, ordered
// children and the components that give it behaviour. Nodes are owned by their parent
// (root nodes by their scene); components are owned by their node.
#include "platform/runtime/Math.h"
#include "platform/runtime/WeakRef.h"

#include <concepts>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace cw {

class Component;
class Node;
class Scene;
class World;

// Told of every change of a node's world pose (each new PoseVersion) and of its layer, so
// that the physics looks only at the colliders whose nodes changed instead of polling all.
class NodeWatcher {
public:
    virtual void OnNodeChanged() = 0;

protected:
    ~NodeWatcher() = default;
};

class Node final : public Tracked {
public:
    ~Node() override;

    // ---- identity -------------------------------------------------------------------
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    // Sets the tag (a change of the world's structure, see World::StructureVersion).
    void SetTag(std::string tag);
    bool CompareTag(const std::string& tag) const { return tag_ == tag; }
    // Collision layer, 0 to 31; values outside are clamped.
    int Layer() const { return layer_; }
    void SetLayer(int layer);

    World& GetWorld() const { return *world_; }
    // The scene this node belongs to (the persistent scene for persistent nodes).
    Scene& GetScene() const { return *scene_; }

    // ---- activity ---------------------------------------------------------------------
    // The node's own flag.
    bool ActiveSelf() const { return activeSelf_; }
    // True when the node and all its ancestors are active.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    // Sets the own flag; components of nodes that become (in)active in the hierarchy get
    // their activation or deactivation hooks at once.
    void SetActive(bool active);
    // True once Destroy() has been called on the node or an ancestor.
    bool IsDestroying() const { return destroying_; }

    // ---- transform --------------------------------------------------------------------
    Vec3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(const Vec3& p) {
        localPosition_ = p;
        MarkPoseDirty();
    }
    Quat LocalRotation() const { return localRotation_; }
    void SetLocalRotation(const Quat& q);
    Vec3 LocalScale() const { return localScale_; }
    void SetLocalScale(const Vec3& s);

    Vec3 Position() const {
        UpdateWorldPose();
        return worldPosition_;
    }
    // Inline because the follow tweens call it hundreds of times a frame: without a parent,
    // or under one whose world pose is a plain offset (no rotation, unit scale: the run
    // root that carries the stack), the local position is the world position minus the
    // parent's.
    void SetPosition(const Vec3& p) {
        if (parent_ == nullptr) {
            SetLocalPosition(p);
            return;
        }
        parent_->UpdateWorldPose();
        if (parent_->worldPlain_) {
            SetLocalPosition(p - parent_->worldPosition_);
            return;
        }
        SetPositionUnderTurnedParent(p);
    }
    // The world position, as Position(), for a caller about to move the node: a node whose
    // pose needs computing again is left so (only its parent's is brought up to date), so
    // that the move finds it already marked and tells its watcher and children nothing new
    // (the follow tweens read every display cube once a frame just before writing it).
    Vec3 PositionBeforeMove() const {
        if (!poseDirty_) {
            return worldPosition_;
        }
        if (parent_ == nullptr) {
            return localPosition_;
        }
        parent_->UpdateWorldPose();
        return PositionUnder(*parent_);
    }
    Quat Rotation() const {
        UpdateWorldPose();
        return worldRotation_;
    }
    void SetRotation(const Quat& q);
    // Product of the local scales up the hierarchy (no shear).
    Vec3 LossyScale() const {
        UpdateWorldPose();
        return worldScale_;
    }

    // Euler helpers, in degrees.
    Vec3 EulerAngles() const { return ToEulerDegrees(Rotation()); }
    void SetEulerAngles(const Vec3& degrees) { SetRotation(EulerDegrees(degrees)); }
    Vec3 LocalEulerAngles() const { return ToEulerDegrees(localRotation_); }
    void SetLocalEulerAngles(const Vec3& degrees) { SetLocalRotation(EulerDegrees(degrees)); }

    // Moves the node by delta in world space.
    void Translate(const Vec3& delta) { SetPosition(Position() + delta); }
    // Rotates the node by Euler angles (degrees) about its own axes.
    void RotateSelf(const Vec3& degrees) {
        SetLocalRotation(localRotation_ * EulerDegrees(degrees));
    }

    // Directions of the node's axes in world space.
    Vec3 Forward() const { return Rotation() * kForward; }
    Vec3 Up() const { return Rotation() * kUp; }
    Vec3 RightDir() const { return Rotation() * kRight; }

    // World transform matrix (translation, rotation, scale).
    Mat4 LocalToWorld() const;
    // Point from this node's local space to world space.
    Vec3 TransformPoint(const Vec3& local) const {
        UpdateWorldPose();
        return worldPosition_ + worldRotation_ * (worldScale_ * local);
    }

    // Differs from the value read at the last read of the world pose whenever the pose
    // has changed since; colliders compare it to push only moved nodes to Bullet.
    std::uint64_t PoseVersion() const { return poseVersion_; }
    // The node's one watcher (the physics, while the node has colliders), or nullptr. The
    // watcher clears itself before it goes.
    NodeWatcher* Watcher() const { return watcher_; }
    void SetWatcher(NodeWatcher* watcher) { watcher_ = watcher; }

    // ---- hierarchy --------------------------------------------------------------------
    Node* Parent() const { return parent_; }
    std::size_t ChildCount() const { return children_.size(); }
    Node* Child(std::size_t index) const {
        return index < children_.size() ? children_[index].get() : nullptr;
    }
    // The first direct child with this name, or nullptr.
    Node* FindChild(const std::string& name) const;
    // Position among the parent's children (or among the scene's roots).
    std::size_t SiblingIndex() const;
    void SetAsFirstSibling();
    void SetAsLastSibling();
    // Re-parents the node (nullptr makes it a root of its scene). With keepWorld the
    // world pose is kept, otherwise the local pose. A node cannot become its own
    // descendant; such a call logs an error and changes nothing.
    void SetParent(Node* parent, bool keepWorld = true);
    // Detaches the node from its parent, keeping its world pose.
    void Detach() { SetParent(nullptr, true); }
    // Creates a new child node (active, identity local pose).
    Node& CreateChild(std::string name);
    // Makes room for count children in all, for a template that knows how many it adds.
    void ReserveChildren(std::size_t count) { children_.reserve(count); }

    // ---- components -------------------------------------------------------------------
    // Adds a component. While a scene or template is being built, its creation and
    // activation hooks run when the build finishes; otherwise at once.
    template <typename T, typename... Args> T& AddComponent(Args&&... args) {
        auto owned = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *owned;
        Attach(std::move(owned), StepHooksOf<T>());
        return ref;
    }
    template <typename T> T* GetComponent() const {
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                return t;
            }
        }
        return nullptr;
    }
    template <typename T> std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_) {
            if (auto* t = dynamic_cast<T*>(c.get())) {
                out.push_back(t);
            }
        }
        return out;
    }
    // This node first, then its ancestors.
    template <typename T> T* GetComponentInParent() const {
        for (const Node* n = this; n; n = n->parent_) {
            if (auto* t = n->GetComponent<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    // This node first, then its descendants depth first, in child order.
    template <typename T> T* GetComponentInChildren() const {
        if (auto* t = GetComponent<T>()) {
            return t;
        }
        for (const auto& child : children_) {
            if (auto* t = child->GetComponentInChildren<T>()) {
                return t;
            }
        }
        return nullptr;
    }
    std::size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(std::size_t i) const { return components_[i].get(); }

    // Destroys the node, its children and their components at the next safe point of
    // the frame (never in the middle of a walk). The node is deactivated first.
    void Destroy();

private:
    friend class Scene;
    friend class World;
    Node(World& world, Scene& scene, std::string name);

    // The per-step hooks (OnPhysicsStep, OnFrame) that component type T declares itself or
    // inherits from a class other than Component. The World walks a component only for
    // those: Component's own versions do nothing, and most components (a level's cubes)
    // have neither, so walking every active component cost more than the hooks that work.
    // A hook that is not accessible here is counted as declared.
    enum StepHooks : std::uint8_t { kPhysicsStepHook = 1, kFrameHook = 2 };
    template <typename T> static constexpr std::uint8_t StepHooksOf() {
        using Hook = void (Component::*)();
        std::uint8_t hooks = 0;
        if constexpr (!requires {
                          { &T::OnPhysicsStep } -> std::same_as<Hook>;
                      }) {
            hooks |= kPhysicsStepHook;
        }
        if constexpr (!requires {
                          { &T::OnFrame } -> std::same_as<Hook>;
                      }) {
            hooks |= kFrameHook;
        }
        return hooks;
    }
    void Attach(std::unique_ptr<Component> component, std::uint8_t stepHooks);
    // By value, so that the inline SetPosition keeps the position in registers on every
    // path (an address passed out of line made it go through the stack on all of them).
    void SetPositionUnderTurnedParent(Vec3 p);
    // The checks are inline and the walks out of line: most calls find the node already
    // dirty (a second write in a frame) or already clean (a second read).
    void MarkPoseDirty() const {
        if (!poseDirty_) {
            PropagatePoseDirty();
        }
    }
    // After a change of the local rotation or scale, or of the parent.
    void MarkTurnDirty() const {
        if (!turnStale_) {
            PropagateTurnDirty();
        }
    }
    void UpdateWorldPose() const {
        if (poseDirty_) {
            RecomputeWorldPose();
        }
    }
    void PropagatePoseDirty() const;
    void PropagateTurnDirty() const;
    void Notify() const {
        if (watcher_ != nullptr) {
            watcher_->OnNodeChanged();
        }
    }
    // glm::inverse of the world rotation (the pose must be up to date).
    const Quat& InverseWorldRotation() const;
    void RecomputeWorldPose() const;
    // The world position from the local one and the parent's world pose (up to date).
    Vec3 PositionUnder(const Node& parent) const {
        return parent.worldPosition_ +
               parent.worldRotation_ * (parent.worldScale_ * localPosition_);
    }
    void RefreshActiveInHierarchy(bool parentActive, std::vector<Component*>& changed);
    // Brings the subtree's activeInHierarchy up to date and runs the hooks of the changed
    // components.
    void NotifyRefresh(bool parentActive);
    void MoveToScene(Scene& scene);
    std::vector<std::unique_ptr<Node>>& SiblingList();
    bool IsAncestorOf(const Node* other) const;

    World* world_;
    Scene* scene_;
    // What a position write reads and writes (the parent, the dirty flags, the local
    // position) comes first, together, so that the follow tweens' writes touch one cache
    // line of the node where they can.
    Node* parent_ = nullptr;
    Vec3 localPosition_{0.0f};
    mutable bool poseDirty_ = false;
    // The world rotation and scale need computing again (implies poseDirty_, and holds
    // for every descendant too).
    mutable bool turnStale_ = false;
    // The world rotation is exactly the identity and the world scale exactly one, so
    // children turn world positions into local ones by a subtraction alone.
    mutable bool worldPlain_ = true;
    mutable bool inverseRotationValid_ = false;
    mutable Vec3 worldPosition_{0.0f};
    Quat localRotation_ = IdentityQuat();
    Vec3 localScale_{1.0f};
    mutable Quat worldRotation_ = IdentityQuat();
    mutable Vec3 worldScale_{1.0f};
    // glm::inverse(worldRotation_), computed when a child first needs it after a change.
    mutable Quat inverseWorldRotation_ = IdentityQuat();
    mutable std::uint64_t poseVersion_ = 1;
    NodeWatcher* watcher_ = nullptr;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroying_ = false;

    std::vector<std::unique_ptr<Node>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

} // namespace cw
