#pragma once

// Scenes: registered by build index and name, loaded asynchronously. A load completes at
// the start of a later frame and replaces the current scene, except for nodes made
// persistent, which live in a scene of their own for the whole run.
#include "platform/runtime/Node.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace cw {

class World;

// How a scene was loaded; only single loads (replace the current scene) exist.
enum class LoadMode { Single };

class Scene final {
public:
    const std::string& Name() const { return name_; }
    // Build index, or -1 for the persistent scene.
    int BuildIndex() const { return buildIndex_; }

    // Creates a new root node in this scene.
    Node& CreateNode(std::string name);
    std::size_t RootCount() const { return roots_.size(); }
    Node* Root(std::size_t i) const { return i < roots_.size() ? roots_[i].get() : nullptr; }
    // The first root node with this name, or nullptr.
    Node* FindRoot(const std::string& name) const;
    // Depth-first search of every node of the scene by name.
    Node* Find(const std::string& name) const;
    // Calls fn for every node of the scene, parents before children, in sibling order.
    void ForEachNode(const std::function<void(Node&)>& fn) const;
    // The first component of type T in that order, or nullptr; the search stops there.
    template <typename T> T* FindComponent() const {
        for (const auto& root : roots_) {
            if (T* found = root->GetComponentInChildren<T>()) {
                return found;
            }
        }
        return nullptr;
    }

    Scene(World& world, std::string name, int buildIndex);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

private:
    friend class Node;
    friend class World;
    World& world_;
    std::string name_;
    int buildIndex_;
    std::vector<std::unique_ptr<Node>> roots_;
};

// A scene as registered: its index, name and the function that builds its content.
struct SceneDefinition {
    int buildIndex;
    std::string name;
    std::function<void(Scene&)> build;
};

} // namespace cw
