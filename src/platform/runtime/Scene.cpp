/*
 * Owns a scene's root nodes and searches or visits the trees below them. Lookups go depth first in
 * sibling order and return the first match, or nullptr. Visiting works on a list of node pointers
 * gathered beforehand.
 */
#include "platform/runtime/Scene.h"

#include "platform/runtime/World.h"

namespace cw {

Scene::Scene(World& world, std::string name, int buildIndex)
    : world_(world), name_(std::move(name)), buildIndex_(buildIndex) {}

Scene::~Scene() = default;

Node& Scene::CreateNode(std::string name) {
    auto node = std::unique_ptr<Node>(new Node(world_, *this, std::move(name)));
    // The node lives on the heap, so this reference stays valid when roots_ grows.
    Node& ref = *node;
    roots_.push_back(std::move(node));
    return ref;
}

Node* Scene::FindRoot(const std::string& name) const {
    for (const auto& root : roots_) {
        if (root->Name() == name) {
            return root.get();
        }
    }
    return nullptr;
}

namespace {
Node* FindIn(Node& node, const std::string& name) {
    // The node is tested before its children, so a parent wins over a descendant of the same name.
    if (node.Name() == name) {
        return &node;
    }
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        if (Node* found = FindIn(*node.Child(i), name)) {
            return found;
        }
    }
    return nullptr;
}

void Collect(Node& node, std::vector<Node*>& out) {
    out.push_back(&node);
    for (std::size_t i = 0; i < node.ChildCount(); ++i) {
        Collect(*node.Child(i), out);
    }
}
} // namespace

Node* Scene::Find(const std::string& name) const {
    for (const auto& root : roots_) {
        if (Node* found = FindIn(*root, name)) {
            return found;
        }
    }
    return nullptr;
}

void Scene::ForEachNode(const std::function<void(Node&)>& fn) const {
    // Collected first so that fn may re-parent or create nodes safely.
    std::vector<Node*> nodes;
    for (const auto& root : roots_) {
        Collect(*root, nodes);
    }
    // Nodes that fn creates are not visited in this call, and fn must not destroy a node still
    // ahead in the list.
    for (Node* n : nodes) {
        fn(*n);
    }
}

} // namespace cw
