// Level 1's swipe hand in the real game: a new player sees it from the tap that starts the
// run until the first steering drag, which hides it and stores it as seen; a returning
// player who has seen it, and every other level, never shows it; a run that ends without a
// drag hides it and stores nothing.
#include "core/EventManager.h"
#include "ui/GameUiFixture.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using cwtest::GameUi;

constexpr const char* kSeenKey = "tutorial_hand_seen";

// A steering drag across the lower middle of the screen, pressed outside every button.
void Drag(GameUi& game, float dx) {
    cw::InputSource& source = game.App().GetInput().Source();
    const cw::Vec2 from{540.0f, 700.0f};
    source.MouseMove(from);
    source.MouseDown(cw::MouseButton::Primary, from);
    game.Step();
    for (int i = 1; i <= 8; ++i) {
        source.MouseMove(from + cw::Vec2{dx * static_cast<float>(i) / 8.0f, 0.0f});
        game.Step();
    }
    source.MouseUp(cw::MouseButton::Primary, from + cw::Vec2{dx, 0.0f});
    game.Step();
}

std::optional<std::int32_t> Stored(GameUi& game) {
    const cw::Store& store = game.App().GetStore();
    if (!store.HasKey(kSeenKey)) {
        return std::nullopt;
    }
    return store.GetInt(kSeenKey);
}

TEST(TutorialHand, ShownToANewPlayerOnLevelOneUntilTheFirstDrag) {
    cwtest::TempDir dir;
    {
        GameUi game({}, 7, dir.Path());
        // The key exists from the first start, unseen.
        EXPECT_EQ(Stored(game), 0);
        // Not over the main screen: it teaches the run's steering.
        EXPECT_FALSE(game.Shown("TutorialHand"));
        game.Click("BigTapToPlayButton");
        ASSERT_TRUE(game.Shown("InGameUI"));
        game.StepSeconds(2.0);
        EXPECT_TRUE(game.Shown("TutorialHand"));
        EXPECT_EQ(Stored(game), 0);

        Drag(game, 260.0f);
        EXPECT_FALSE(game.Shown("TutorialHand"));
        EXPECT_EQ(Stored(game), 1);
        EXPECT_TRUE(game.GetModel().TutorialHandSeen());
        EXPECT_FALSE(game.App().GetStore().HasPendingWrites());
        // Later drags of the same run leave it hidden.
        Drag(game, -260.0f);
        game.StepSeconds(1.0);
        EXPECT_FALSE(game.Shown("TutorialHand"));
    }
    // The next start on the same save plays level 1 again (nothing was claimed): no hand.
    GameUi again({}, 7, dir.Path());
    EXPECT_EQ(again.GetModel().gameStruct.level, 1);
    again.Click("BigTapToPlayButton");
    again.StepSeconds(2.0);
    EXPECT_FALSE(again.Shown("TutorialHand"));
    EXPECT_EQ(Stored(again), 1);
}

TEST(TutorialHand, NeverShownWhereItIsNotToTeach) {
    struct Case {
        const char* name;
        GameUi::Seed stored;
    };
    const Case cases[] = {
        {"level 1, seen before", {{kSeenKey, 1}}},
        {"level 1, a damaged value counts as seen", {{kSeenKey, -7}}},
        {"level 2, never seen", {{"level", 2}}},
        {"level 12, never seen", {{"level", 12}, {kSeenKey, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameUi game(c.stored);
        const std::optional<std::int32_t> before = Stored(game);
        game.Click("BigTapToPlayButton");
        ASSERT_TRUE(game.Shown("InGameUI"));
        for (int i = 0; i < 20; ++i) {
            game.StepSeconds(0.1);
            ASSERT_FALSE(game.Shown("TutorialHand"));
        }
        Drag(game, 260.0f);
        EXPECT_FALSE(game.Shown("TutorialHand"));
        // Nothing is stored by a hand that did not show.
        EXPECT_EQ(Stored(game), before);
    }
}

TEST(TutorialHand, ARunThatEndsUndraggedHidesItAndStoresNothing) {
    GameUi game;
    game.Click("BigTapToPlayButton");
    game.StepSeconds(1.0);
    ASSERT_TRUE(game.Shown("TutorialHand"));
    EventManager::LevelEndEntrance();
    game.Step();
    EXPECT_FALSE(game.Shown("TutorialHand"));
    EXPECT_EQ(Stored(game), 0);
    EXPECT_FALSE(game.GetModel().TutorialHandSeen());
}

} // namespace
