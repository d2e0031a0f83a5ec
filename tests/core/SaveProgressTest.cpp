// Which save holds less of the player's progress than its backup: the level, the upgrade
// levels and the owned series never go back; money and settings may change either way.
#include "core/SaveProgress.h"

#include <gtest/gtest.h>

namespace {

using Values = cw::Store::Values;

const Values kBackup = {
    {"level", 6},           {"money_amount", 900},   {"income_mult", 2},    {"free_cube", 3},
    {"epic_inventory4", 3}, {"gorge_inventory1", 1}, {"def_inventory0", 3}, {"sound", 1}};

Values With(Values values, const std::string& key, std::int32_t value) {
    values[key] = value;
    return values;
}

Values Without(Values values, const std::string& key) {
    values.erase(key);
    return values;
}

TEST(SaveProgress, LessLevelUpgradeOrOwnedSeriesIsBehind) {
    struct Case {
        const char* name;
        Values save;
        bool behind;
    };
    const Case cases[] = {
        {"the same", kBackup, false},
        {"a lower level", With(kBackup, "level", 5), true},
        {"no level (played as level 1)", Without(kBackup, "level"), true},
        {"a higher level with less money", With(With(kBackup, "level", 7), "money_amount", 10),
         false},
        {"less money at the same level (a purchase)", With(kBackup, "money_amount", 100), false},
        {"a lower income level", With(kBackup, "income_mult", 1), true},
        {"a lower free-cube level", With(kBackup, "free_cube", 2), true},
        {"an owned series lost", With(kBackup, "epic_inventory4", 0), true},
        {"an owned series missing", Without(kBackup, "epic_inventory4"), true},
        {"a rewarded series not yet bought", With(kBackup, "gorge_inventory1", 0), false},
        {"a series bought since", With(kBackup, "gorge_inventory1", 3), false},
        {"higher upgrades", With(With(kBackup, "income_mult", 9), "free_cube", 10), false},
        {"a setting switched", With(kBackup, "sound", 0), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cubeway::core::SaveBehind(c.save, kBackup), c.behind) << c.name;
    }
    // An empty backup (a new player's) is behind nothing.
    EXPECT_FALSE(cubeway::core::SaveBehind({}, {}));
    EXPECT_FALSE(cubeway::core::SaveBehind({{"level", 0}}, {{"level", 1}}));
}

} // namespace
