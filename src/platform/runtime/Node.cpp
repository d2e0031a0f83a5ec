#include "platform/runtime/Node.h"

#include "platform/runtime/Component.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/services/Log.h"

#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>

namespace cw {

Node::Node(World& world, Scene& scene, std::string name)
    : world_(&world), scene_(&scene), name_(std::move(name)) {}

Node::~Node() = default;

void Node::SetLayer(int layer) {
    layer_ = std::clamp(layer, 0, 31);
}

// ---- activity ---------------------------------------------------------------------------

void Node::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    const bool parentActive = parent_ ? parent_->activeInHierarchy_ : true;
    std::vector<Component*> changed;
    RefreshActiveInHierarchy(parentActive, changed);
    world_->NotifyActivity(changed);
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

void Node::MarkPoseDirty() const {
    // A dirty node's descendants are always dirty too, so the walk stops early.
    if (poseDirty_) {
        return;
    }
    poseDirty_ = true;
    ++poseVersion_;
    for (const auto& child : children_) {
        child->MarkPoseDirty();
    }
}

void Node::UpdateWorldPose() const {
    if (!poseDirty_) {
        return;
    }
    if (parent_) {
        parent_->UpdateWorldPose();
        worldRotation_ = parent_->worldRotation_ * localRotation_;
        worldScale_ = parent_->worldScale_ * localScale_;
        worldPosition_ = parent_->worldPosition_ +
                         parent_->worldRotation_ * (parent_->worldScale_ * localPosition_);
    } else {
        worldPosition_ = localPosition_;
        worldRotation_ = localRotation_;
        worldScale_ = localScale_;
    }
    poseDirty_ = false;
}

void Node::SetLocalPosition(const Vec3& p) {
    localPosition_ = p;
    MarkPoseDirty();
}

void Node::SetLocalRotation(const Quat& q) {
    localRotation_ = glm::normalize(q);
    MarkPoseDirty();
}

void Node::SetLocalScale(const Vec3& s) {
    localScale_ = s;
    MarkPoseDirty();
}

Vec3 Node::Position() const {
    UpdateWorldPose();
    return worldPosition_;
}

Quat Node::Rotation() const {
    UpdateWorldPose();
    return worldRotation_;
}

Vec3 Node::LossyScale() const {
    UpdateWorldPose();
    return worldScale_;
}

namespace {
Vec3 SafeDivide(const Vec3& a, const Vec3& b) {
    auto d = [](float x, float y) { return y == 0.0f ? 0.0f : x / y; };
    return {d(a.x, b.x), d(a.y, b.y), d(a.z, b.z)};
}
} // namespace

void Node::SetPosition(const Vec3& p) {
    if (!parent_) {
        SetLocalPosition(p);
        return;
    }
    parent_->UpdateWorldPose();
    const Quat& r = parent_->worldRotation_;
    const Vec3& s = parent_->worldScale_;
    if (r.w == 1.0f && r.x == 0.0f && r.y == 0.0f && r.z == 0.0f && s == Vec3{1.0f}) {
        // The common case (the run root carries the stack): a plain offset, exactly.
        SetLocalPosition(p - parent_->worldPosition_);
        return;
    }
    const Vec3 rel = glm::inverse(r) * (p - parent_->worldPosition_);
    SetLocalPosition(SafeDivide(rel, s));
}

void Node::SetRotation(const Quat& q) {
    if (!parent_) {
        SetLocalRotation(q);
        return;
    }
    parent_->UpdateWorldPose();
    SetLocalRotation(glm::inverse(parent_->worldRotation_) * q);
}

Mat4 Node::LocalToWorld() const {
    UpdateWorldPose();
    Mat4 m = glm::translate(Mat4{1.0f}, worldPosition_);
    m = m * glm::mat4_cast(worldRotation_);
    return glm::scale(m, worldScale_);
}

Vec3 Node::TransformPoint(const Vec3& local) const {
    UpdateWorldPose();
    return worldPosition_ + worldRotation_ * (worldScale_ * local);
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
    auto& list = SiblingList();
    const auto it = std::find_if(list.begin(), list.end(), [this](const std::unique_ptr<Node>& n) {
        return n.get() == this;
    });
    std::rotate(list.begin(), it, it + 1);
}

void Node::SetAsLastSibling() {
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
        MarkPoseDirty();
        SetRotation(worldRot);
        SetPosition(worldPos);
    } else {
        poseDirty_ = false;
        MarkPoseDirty();
    }

    std::vector<Component*> changed;
    RefreshActiveInHierarchy(parent ? parent->activeInHierarchy_ : true, changed);
    world_->NotifyActivity(changed);
}

Node& Node::CreateChild(std::string name) {
    auto child = std::unique_ptr<Node>(new Node(*world_, *scene_, std::move(name)));
    Node& ref = *child;
    ref.parent_ = this;
    ref.activeInHierarchy_ = activeInHierarchy_;
    ref.poseDirty_ = false;
    ref.MarkPoseDirty();
    children_.push_back(std::move(child));
    return ref;
}

// ---- components -------------------------------------------------------------------------

void Node::Attach(std::unique_ptr<Component> component) {
    Component& ref = *component;
    ref.node_ = this;
    components_.push_back(std::move(component));
    world_->RegisterComponent(ref);
}

} // namespace cw
