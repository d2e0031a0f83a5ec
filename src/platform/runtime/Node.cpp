#include "platform/runtime/Node.h"

#include "platform/runtime/Component.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace cw {

Node::Node(World& world, Scene& scene, std::string name)
    : world_(&world), scene_(&scene), name_(std::move(name)) {
    world_->StructureChanged();
}

Node::~Node() = default;

void Node::SetLayer(int layer) {
    const int clamped = std::clamp(layer, 0, 31);
    if (clamped != layer_) {
        layer_ = clamped;
        Notify();
    }
}

// ---- activity ---------------------------------------------------------------------------

void Node::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    NotifyRefresh(parentActive);
}

void Node::NotifyRefresh(bool parentActive) {
    // The world's spare list: cubes are taken and given back many times a run, and a new
    // list for each change was most of its cost.
    std::vector<Component*> changed = world_->spareComponents_.Take();
    RefreshActiveInHierarchy(parentActive, changed);
    world_->NotifyActivity(changed);
    world_->spareComponents_.GiveBack(std::move(changed));
}

void Node::RefreshActiveInHierarchy(bool parentActive, std::vector<Component*>& changed) {
    const bool now = parentActive && activeSelf_;
    if (now == activeInHierarchy_) {
        return;
    }
    activeInHierarchy_ = now;
    for (auto& c : components_) {
        changed.push_back(c.get());
    }
    for (auto& child : children_) {
        child->RefreshActiveInHierarchy(now, changed);
    }
}

void Node::Destroy() {
    if (destroying_) {
        return;
    }
    destroying_ = true;
    world_->QueueDestroy(*this);
}

// ---- transform --------------------------------------------------------------------------

void Node::SetTag(std::string tag) {
    tag_ = std::move(tag);
    world_->StructureChanged();
}

void Node::PropagatePoseDirty() const {
    // A dirty node's descendants are always dirty too, so the walk stops early.
    poseDirty_ = true;
    ++poseVersion_;
    Notify();
    for (const auto& child : children_) {
        child->MarkPoseDirty();
    }
}

void Node::PropagateTurnDirty() const {
    // A node whose turn is stale is dirty, and so are its descendants, whose turns are
    // stale too: the walk stops there. It goes on below nodes that are only dirty.
    if (!poseDirty_) {
        poseDirty_ = true;
        ++poseVersion_;
        Notify();
    }
    turnStale_ = true;
    for (const auto& child : children_) {
        child->MarkTurnDirty();
    }
}

void Node::RecomputeWorldPose() const {
    // The world rotation and scale depend only on the local rotations and scales up the
    // hierarchy: after a move alone (the follow tweens' writes) they are still exact, and
    // only the position is computed again.
    if (parent_) {
        parent_->UpdateWorldPose();
        if (turnStale_) {
            worldRotation_ = parent_->worldRotation_ * localRotation_;
            worldScale_ = parent_->worldScale_ * localScale_;
        }
        worldPosition_ = PositionUnder(*parent_);
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    if (turnStale_) {
        const Quat& r = worldRotation_;
        worldPlain_ =
            r.w == 1.0f && r.x == 0.0f && r.y == 0.0f && r.z == 0.0f && worldScale_ == Vec3{1.0f};
        inverseRotationValid_ = false;
        turnStale_ = false;
    }
    poseDirty_ = false;
}

void Node::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    MarkTurnDirty();
}

void Node::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkTurnDirty();
}

const Quat& Node::InverseWorldRotation() const {
    if (!inverseRotationValid_) {
        inverseWorldRotation_ = glm::inverse(worldRotation_);
        inverseRotationValid_ = true;
    }
    return inverseWorldRotation_;
}

namespace {
Vec3 SafeDivide(const Vec3& a, const Vec3& b) {
    auto d = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
} // namespace

// SetPosition under a turned or scaled parent whose pose is up to date.
void Node::SetPositionUnderTurnedParent(Vec3 p) {
    // A turned parent (the run root on the level end's slope) takes every follow tween's
    // write through here: its inverse rotation is kept until its pose changes, and a unit
    // scale divides nothing (x / 1 is x exactly).
    const Node& parent = *parent_;
    const Vec3 rel = parent.InverseWorldRotation() * (p - parent.worldPosition_);
    SetLocalPosition(parent.worldScale_ == Vec3{1.0f} ? rel : SafeDivide(rel, parent.worldScale_));
}

void Node::SetRotation(const Quat& q) {
    if (!parent_) {
        SetLocalRotation(q);
        return;
    }
    parent_->UpdateWorldPose();
    SetLocalRotation(parent_->InverseWorldRotation() * q);
}

Mat4 Node::LocalToWorld() const {
    UpdateWorldPose();
    Mat4 m = glm::translate(Mat4{1.0f}, worldPosition_);
    m = m * glm::mat4_cast(worldRotation_);
    return glm::scale(m, worldScale_);
}

// ---- hierarchy --------------------------------------------------------------------------

std::vector<std::unique_ptr<Node>>& Node::SiblingList() {
    return parent_ ? parent_->children_ : scene_->roots_;
}

Node* Node::FindChild(const std::string& name) const {
    for (const auto& child : children_) {
        if (child->name_ == name) {
            return child.get();
        }
    }
    return nullptr;
}

std::size_t Node::SiblingIndex() const {
    const auto& list = parent_ ? parent_->children_ : scene_->roots_;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i].get() == this) {
            return i;
        }
    }
    return 0;
}

void Node::SetAsFirstSibling() {
    world_->StructureChanged();
    auto& list = SiblingList();
    const auto it = std::find_if(list.begin(), list.end(), [this](const std::unique_ptr<Node>& n) {
        return n.get() == this;
    });
    std::rotate(list.begin(), it, it + 1);
}

void Node::SetAsLastSibling() {
    world_->StructureChanged();
    auto& list = SiblingList();
    const auto it = std::find_if(list.begin(), list.end(), [this](const std::unique_ptr<Node>& n) {
        return n.get() == this;
    });
    std::rotate(it, it + 1, list.end());
}

bool Node::IsAncestorOf(const Node* other) const {
    for (const Node* n = other ? other->parent_ : nullptr; n; n = n->parent_) {
        if (n == this) {
            return true;
        }
    }
    return false;
}

void Node::MoveToScene(Scene& scene) {
    world_->StructureChanged();
    scene_ = &scene;
    for (auto& child : children_) {
        child->MoveToScene(scene);
    }
}

void Node::SetParent(Node* parent, bool keepWorld) {
    if (parent == parent_) {
        return;
    }
    if (parent == this || IsAncestorOf(parent)) {
        GetLogger("runtime").Error("cannot make '{}' a child of its own subtree ('{}')", name_,
                                   parent->name_);
        return;
    }
    world_->StructureChanged();
    const Vec3 worldPos = Position();
    const Quat worldRot = Rotation();
    const Vec3 worldScale = LossyScale();
    auto& oldList = SiblingList();
    const auto it =
        std::find_if(oldList.begin(), oldList.end(),
                     [this](const std::unique_ptr<Node>& n) { return n.get() == this; });
    std::unique_ptr<Node> self = std::move(*it);
    oldList.erase(it);

    parent_ = parent;
    if (parent && parent->scene_ != scene_) {
        MoveToScene(*parent->scene_);
    }
    SiblingList().push_back(std::move(self));

    if (keepWorld) {
        if (parent) {
            parent->UpdateWorldPose();
            localScale_ = SafeDivide(worldScale, parent->worldScale_);
        } else {
            localScale_ = worldScale;
        }
        poseDirty_ = false; // force the next Set to propagate
        turnStale_ = false;
        MarkTurnDirty();
        SetRotation(worldRot);
        SetPosition(worldPos);
    } else {
        poseDirty_ = false;
        turnStale_ = false;
        MarkTurnDirty();
    }

    NotifyRefresh(parent ? parent->activeInHierarchy_ : true);
}

Node& Node::CreateChild(std::string name) {
    auto child = std::unique_ptr<Node>(new Node(*world_, *scene_, std::move(name)));
    Node& ref = *child;
    ref.parent_ = this;
    ref.activeInHierarchy_ = activeInHierarchy_;
    ref.poseDirty_ = false;
    ref.MarkTurnDirty();
    children_.push_back(std::move(child));
    return ref;
}

// ---- components -------------------------------------------------------------------------

void Node::Attach(std::unique_ptr<Component> component, std::uint8_t stepHooks) {
    world_->StructureChanged();
    Component& ref = *component;
    ref.node_ = this;
    components_.push_back(std::move(component));
    world_->RegisterComponent(ref, stepHooks);
}

} // namespace cw
