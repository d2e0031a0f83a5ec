// The contacts the world keeps from step to step (only changed colliders are looked at)
// against a fresh overlap check of every live pair, through many random changes: moves
// of boxes and of parents that carry boxes, layer changes, colliders switched off and on,
// nodes deactivated, destroyed and created, boxes drifting a step at a time (inside the
// room their leaves keep ahead), and long rests in which boxes settle.
#include "PhysicsFixture.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

using cw::Node;
using cw::Vec3;
using cwtest::PhysicsFixture;

namespace {

using ContactTrackingTest = PhysicsFixture;

// Positions on a grid of 0.3: unit boxes are then either clearly apart or clearly
// overlapping (centre distances near 1 are 0.9 or 1.2), never touching faces.
constexpr float kGrid = 0.3f;
constexpr int kExcludedA = 0;
constexpr int kExcludedB = 2;

bool Overlap(const cw::BoxCollider& a, const cw::BoxCollider& b) {
    const Vec3 d = a.GetNode().TransformPoint(a.Centre()) - b.GetNode().TransformPoint(b.Centre());
    const Vec3 reach = (a.Size() + b.Size()) * 0.5f;
    return std::abs(d.x) < reach.x && std::abs(d.y) < reach.y && std::abs(d.z) < reach.z;
}

std::string Key(const cw::BoxCollider& a, const cw::BoxCollider& b) {
    const auto name = [](const cw::BoxCollider& c) {
        return c.GetNode().Name() + "#" + std::to_string(c.Id());
    };
    return a.Id() < b.Id() ? name(a) + "/" + name(b) : name(b) + "/" + name(a);
}

// The pairs of live colliders on these nodes whose boxes overlap and whose layers collide,
// sorted.
std::vector<std::string> Overlapping(cw::PhysicsWorld& physics,
                                     std::vector<cw::WeakRef<Node>>& boxes) {
    std::vector<const cw::BoxCollider*> colliders;
    for (cw::WeakRef<Node>& ref : boxes) {
        if (Node* node = ref.Get()) {
            for (std::size_t i = 0; i < node->ComponentCount(); ++i) {
                const auto* collider = dynamic_cast<const cw::BoxCollider*>(node->ComponentAt(i));
                if (collider != nullptr && collider->IsActiveAndEnabled()) {
                    colliders.push_back(collider);
                }
            }
        }
    }
    std::vector<std::string> out;
    for (std::size_t i = 0; i < colliders.size(); ++i) {
        for (std::size_t j = i + 1; j < colliders.size(); ++j) {
            const cw::BoxCollider& a = *colliders[i];
            const cw::BoxCollider& b = *colliders[j];
            if (physics.LayersCollide(a.GetNode().Layer(), b.GetNode().Layer()) && Overlap(a, b)) {
                out.push_back(Key(a, b));
            }
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The pairs the world keeps in contact, sorted.
std::vector<std::string> Kept(cw::PhysicsWorld& physics) {
    std::vector<std::string> out;
    for (const cw::ContactPair& pair : physics.Contacts()) {
        out.push_back(Key(*physics.FindCollider(pair.first), *physics.FindCollider(pair.second)));
    }
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(ContactTrackingTest, KeptContactsMatchAFreshOverlapCheckThroughRandomChanges) {
    Physics().SetLayerCollision(kExcludedA, kExcludedB, false);
    std::mt19937 rng(7);
    auto pick = [&rng](std::size_t n) {
        return static_cast<std::size_t>(std::uniform_int_distribution<std::size_t>(0, n - 1)(rng));
    };
    auto spot = [&rng](int cells) {
        std::uniform_int_distribution<int> cell(-cells, cells);
        return Vec3{kGrid * static_cast<float>(cell(rng)),
                    kGrid * static_cast<float>(cell(rng) / 3),
                    kGrid * static_cast<float>(cell(rng))};
    };

    // Roots that carry boxes, loose boxes, and one node with two colliders.
    std::vector<cw::WeakRef<Node>> movable;
    std::vector<cw::WeakRef<Node>> boxes;
    int made = 0;
    auto makeBox = [&](Node* parent) {
        const std::string name = "box" + std::to_string(made++);
        Node& node = parent != nullptr ? parent->CreateChild(name) : world.CreateNode(name);
        node.SetLocalPosition(spot(4));
        node.AddComponent<cw::BoxCollider>();
        boxes.emplace_back(&node);
        movable.emplace_back(&node);
    };
    for (int i = 0; i < 4; ++i) {
        Node& carrier = world.CreateNode("carrier" + std::to_string(i));
        carrier.SetPosition(spot(6));
        movable.emplace_back(&carrier);
        makeBox(&carrier);
        makeBox(&carrier);
    }
    for (int i = 0; i < 12; ++i) {
        makeBox(nullptr);
    }
    Node& twin = world.CreateNode("twin");
    twin.AddComponent<cw::BoxCollider>();
    twin.AddComponent<cw::BoxCollider>(Vec3{1.0f}, Vec3{kGrid * 2.0f, 0.0f, 0.0f});
    movable.emplace_back(&twin);
    boxes.emplace_back(&twin);

    auto live = [](cw::WeakRef<Node>& ref) { return ref.Get(); };
    // A box drifting one grid step a frame along x, for a while.
    cw::WeakRef<Node> drifting;
    float drift = kGrid;
    std::size_t checkedPairs = 0;
    for (int frame = 0; frame < 600; ++frame) {
        // Bursts of changes, then rests long enough for moved boxes to settle.
        const bool resting = (frame / 40) % 2 == 1 && frame % 40 > 20;
        const int changes = resting ? 0 : static_cast<int>(pick(4));
        for (int c = 0; c < changes; ++c) {
            Node* node = live(movable[pick(movable.size())]);
            Node* box = live(boxes[pick(boxes.size())]);
            switch (pick(7)) {
            case 0:
            case 1:
                if (node != nullptr) {
                    node->SetLocalPosition(spot(node->Parent() != nullptr ? 4 : 6));
                }
                break;
            case 2:
                if (box != nullptr) {
                    box->SetLayer(static_cast<int>(pick(3)));
                }
                break;
            case 3:
                if (box != nullptr) {
                    cw::BoxCollider& collider = Collider(*box);
                    collider.SetEnabled(!collider.Enabled());
                }
                break;
            case 4:
                if (node != nullptr) {
                    node->SetActive(!node->ActiveSelf());
                }
                break;
            case 5:
                if (box != nullptr && box != &twin) {
                    box->Destroy();
                    makeBox(nullptr);
                }
                break;
            default:
                if (box != nullptr) {
                    Collider(*box).SetSize(Vec3{pick(2) == 0 ? 1.0f : 1.0f + kGrid * 2.0f});
                }
                break;
            }
        }
        if (frame % 25 == 0) {
            drifting = boxes[pick(boxes.size())];
            drift = -drift;
        }
        if (Node* node = drifting.Get(); node != nullptr && !resting) {
            node->SetLocalPosition(node->LocalPosition() + Vec3{drift, 0.0f, 0.0f});
        }
        world.Frame(cw::Time::kPhysicsStep);

        const std::vector<std::string> expected = Overlapping(Physics(), boxes);
        ASSERT_EQ(Kept(Physics()), expected) << "frame " << frame;
        ASSERT_EQ(Physics().ContactCount(), expected.size()) << "frame " << frame;
        checkedPairs += expected.size();
    }
    // The random layout kept plenty of boxes in contact.
    EXPECT_GT(checkedPairs, 600u);
}

// The game's case: a train of boxes (the stack) runs along a lane lined with resting boxes,
// its cars touching each other. Some cars move every step and some every other step, the
// train speeds up past its boxes' size and turns back, a car jumps now and then, and boxes
// appear beside the train and vanish while it passes.
TEST_F(ContactTrackingTest, AMovingTrainKeepsTheContactsOfAFreshOverlapCheck) {
    std::mt19937 rng(11);
    std::vector<cw::WeakRef<Node>> boxes;
    std::vector<Node*> train;
    for (int i = 0; i < 10; ++i) {
        Node& car = world.CreateNode("car" + std::to_string(i));
        car.SetPosition(Vec3{0.0f, 0.0f, kGrid * 3.0f * static_cast<float>(i)});
        car.AddComponent<cw::BoxCollider>();
        train.push_back(&car);
        boxes.emplace_back(&car);
    }
    // Lane boxes beside the train (reaching into it) and further out (clear of it).
    int made = 0;
    auto lane = [&](float x, float z) {
        Node& node = world.CreateNode("lane" + std::to_string(made++));
        node.SetPosition(Vec3{x, 0.0f, z});
        node.AddComponent<cw::BoxCollider>();
        boxes.emplace_back(&node);
        return &node;
    };
    for (int i = 0; i < 40; ++i) {
        const float z = kGrid * 5.0f * static_cast<float>(i);
        lane(i % 2 == 0 ? kGrid * 3.0f : -kGrid * 3.0f, z);
        lane(i % 2 == 0 ? -kGrid * 4.0f : kGrid * 4.0f, z);
    }

    std::size_t checkedPairs = 0;
    float step = kGrid;
    for (int frame = 0; frame < 240; ++frame) {
        if (frame == 80) {
            step = kGrid * 4.0f;
        } else if (frame == 100) {
            step = -kGrid;
        }
        for (std::size_t i = 0; i < train.size(); ++i) {
            if (i % 3 != 2 || frame % 2 == 0) {
                train[i]->Translate(Vec3{0.0f, 0.0f, i % 3 == 2 ? step * 2.0f : step});
            }
        }
        if (frame % 30 == 7) {
            Node* car = train[std::uniform_int_distribution<std::size_t>(0, 9)(rng)];
            car->SetPosition(
                Vec3{0.0f, 0.0f,
                     kGrid * static_cast<float>(std::uniform_int_distribution<int>(0, 200)(rng))});
        }
        if (frame % 15 == 3) {
            const float z = train[frame % 10]->Position().z + kGrid * 3.0f;
            lane(frame % 2 == 0 ? kGrid * 3.0f : 0.0f, z);
        }
        if (frame % 20 == 11) {
            if (Node* gone = boxes[10 + static_cast<std::size_t>(frame) % 80].Get()) {
                gone->Destroy();
            }
        }
        world.Frame(cw::Time::kPhysicsStep);

        const std::vector<std::string> expected = Overlapping(Physics(), boxes);
        ASSERT_EQ(Kept(Physics()), expected) << "frame " << frame;
        checkedPairs += expected.size();
    }
    EXPECT_GT(checkedPairs, 2000u);
}

} // namespace
