// The tween layer's map from a node's address to a slot: every key stays findable through
// growth and through erasures that shift the keys after it back (checked against a
// std::map over a churn of sets and erasures).
#include "platform/tween/NodeTable.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

TEST(NodeTableTest, FindsWhatWasSetAndNothingErasedThroughGrowthAndChurn) {
    // Addresses 16 bytes apart, as nodes of one allocation run would be.
    std::vector<unsigned char> arena(16 * 4096);
    auto key = [&](std::size_t i) {
        return reinterpret_cast<const cw::Node*>(arena.data() + 16 * i);
    };
    cw::NodeTable table;
    std::map<std::size_t, std::uint32_t> model;
    std::mt19937 random(7);
    for (int round = 0; round < 20000; ++round) {
        const std::size_t k = random() % 4096;
        if (random() % 3 == 0) {
            table.Erase(key(k));
            model.erase(k);
        } else {
            const auto value = static_cast<std::uint32_t>(round);
            table.Set(key(k), value);
            model[k] = value;
        }
        if (round % 997 == 0) {
            for (std::size_t i = 0; i < 4096; ++i) {
                const auto it = model.find(i);
                ASSERT_EQ(table.Find(key(i)), it == model.end() ? cw::NodeTable::kNone : it->second)
                    << "key " << i << " round " << round;
            }
        }
    }
    table.Clear();
    EXPECT_EQ(table.Find(key(model.begin()->first)), cw::NodeTable::kNone);
}

} // namespace
