#pragma once

// A world with a few helpers for contact tests: boxes at positions, a recorder of contact
// events, and a single physics step.
#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/runtime/World.h"
#include "platform/services/Random.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace cwtest {

// Records "begin:<other>" / "end:<other>" for its node; with a shared log, also
// "<self>:begin:<other>" there, to see the order across nodes. onBegin runs after the
// first begin is recorded.
class ContactRecorder : public cw::Component {
public:
    explicit ContactRecorder(std::vector<std::string>* shared = nullptr) : shared_(shared) {}

    std::vector<std::string> events;
    std::function<void(cw::Node& self, cw::Node& other)> onBegin;

    void OnContactBegin(cw::Node& other) override {
        Record("begin", other);
        if (auto action = std::exchange(onBegin, nullptr)) {
            action(GetNode(), other);
        }
    }
    void OnContactEnd(cw::Node& other) override { Record("end", other); }

private:
    void Record(const std::string& what, const cw::Node& other) {
        events.push_back(what + ":" + other.Name());
        if (shared_ != nullptr) {
            shared_->push_back(GetNode().Name() + ":" + what + ":" + other.Name());
        }
    }

    std::vector<std::string>* shared_;
};

struct PhysicsFixture : testing::Test {
    cw::Random random{1};
    cw::World world{random};

    cw::PhysicsWorld& Physics() { return world.Physics(); }
    void Step() { world.Physics().Step(); }

    // A root node at position with a box collider of the given size.
    cw::Node& Box(const std::string& name, const cw::Vec3& position,
                  const cw::Vec3& size = cw::Vec3{1.0f}) {
        cw::Node& node = world.CreateNode(name);
        node.SetPosition(position);
        node.AddComponent<cw::BoxCollider>(size);
        return node;
    }
    static cw::BoxCollider& Collider(cw::Node& node) {
        return *node.GetComponent<cw::BoxCollider>();
    }
    static ContactRecorder& Record(cw::Node& node, std::vector<std::string>* shared = nullptr) {
        return node.AddComponent<ContactRecorder>(shared);
    }
    // Names of the nodes of every pair in contact, "first/second".
    std::vector<std::string> PairNames() {
        std::vector<std::string> out;
        for (const cw::ContactPair& pair : Physics().Contacts()) {
            out.push_back(Physics().FindCollider(pair.first)->GetNode().Name() + "/" +
                          Physics().FindCollider(pair.second)->GetNode().Name());
        }
        return out;
    }
};

} // namespace cwtest
