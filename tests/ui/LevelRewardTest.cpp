// The reward moment of the completed screen: the stars each success degree earns, filled one
// after the other, and the level's pay (the model's money formula) counted up from "+0".
#include "ui/LevelReward.h"
#include "core/EventManager.h"
#include "core/GameManager.h"
#include "platform/ui/Graphic.h"
#include "ui/GameUiFixture.h"
#include "ui/MoneyCounter.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using cwtest::GameUi;

TEST(LevelReward, StarsFollowTheSuccessDegree) {
    const std::array<int, 12> stars{1, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3};
    for (int degree = 0; degree <= 11; ++degree) {
        EXPECT_EQ(StarsForDegree(degree), stars[static_cast<std::size_t>(degree)]) << degree;
    }
    EXPECT_EQ(StarsForDegree(-3), 1);
    EXPECT_EQ(StarsForDegree(40), 3);
}

// The fill of each star on the shown completed screen.
std::array<float, 3> Fills(GameUi& game) {
    std::array<float, 3> fills{};
    for (int i = 0; i < 3; ++i) {
        const cw::Node* node = game.Find("Star" + std::to_string(i) + "Fill");
        const cw::Image* image = node ? node->GetComponent<cw::Image>() : nullptr;
        fills[static_cast<std::size_t>(i)] = image ? image->FillAmount() : -1.0f;
    }
    return fills;
}

TEST(LevelReward, TheScreenFillsTheEarnedStarsAndCountsThePayFromZero) {
    struct Case {
        std::int32_t degree;
        std::array<float, 3> fills;
    };
    for (const Case& c :
         {Case{1, {1, 0, 0}}, Case{5, {1, 1, 0}}, Case{8, {1, 1, 0}}, Case{11, {1, 1, 1}}}) {
        GameUi game;
        Model& model = game.GetModel();
        model.inGameCollection.cubeCount = 37;
        model.multipliers.successMultiplier = c.degree;
        const std::int32_t pay = model.CalculateObtainedMoney();
        ASSERT_GT(pay, 0);
        EventManager::LevelCompleted(c.degree);
        ASSERT_TRUE(game.StepUntil([&] { return game.Shown("LevelCompleted"); }, 3.0));
        // As it opens: empty stars and "+0" (or the first steps of the count).
        const std::array<float, 3> opening = Fills(game);
        EXPECT_EQ(opening, (std::array<float, 3>{0, 0, 0})) << c.degree;
        EXPECT_LT(std::stoll(game.Text("MoneyEarned").substr(1)), pay);
        game.StepSeconds(0.5);
        const std::array<float, 3> halfway = Fills(game);
        EXPECT_GT(halfway[0], 0.0f) << "the first star fills first";
        EXPECT_LT(halfway[2], 1.0f);
        game.StepSeconds(1.0);
        EXPECT_EQ(Fills(game), c.fills) << c.degree;
        EXPECT_EQ(game.Text("MoneyEarned"), "+" + std::to_string(pay)) << c.degree;
    }
}

TEST(LevelReward, AfterAClaimTheDrawnMoneyCountsUpFromBeforeThePayAsCoinsFly) {
    GameUi game({{"money_amount", 500}}, 7, {}, true);
    Model& model = game.GetModel();
    model.inGameCollection.cubeCount = 20;
    model.multipliers.successMultiplier = 6;
    const std::int32_t pay = model.CalculateObtainedMoney();
    // As the level end pays it, then the completed screen and its claim.
    model.AddMoney(pay);
    EventManager::LevelCompleted(6);
    ASSERT_TRUE(game.StepUntil([&] { return game.Shown("LevelCompleted"); }, 3.0));
    game.Click("ClaimFixButton");
    // The next level's main screen: the reload done and the new level placed (the old
    // scene, and the counter on it, are gone by then).
    ASSERT_TRUE(game.StepUntil(
        [&] {
            const GameManager* manager = GameManager::instance.Get();
            return !game.World().IsSceneLoadPending() && manager != nullptr &&
                   manager->hasGameStarted && game.Shown("mainUI");
        },
        5.0));
    game.StepSeconds(0.2);
    const cw::Node* label = game.Find("MoneyAmount");
    ASSERT_NE(label, nullptr);
    const auto* counter = label->GetComponent<MoneyCounter>();
    ASSERT_NE(counter, nullptr);
    EXPECT_EQ(counter->Gain(), pay);
    const std::int64_t shown = std::stoll(game.Text("MoneyAmount"));
    EXPECT_GE(shown, 500);
    EXPECT_LT(shown, 500 + pay);
    EXPECT_GT(counter->CoinsFlying(), 0);
    game.StepSeconds(MoneyCounter::kCountSeconds + 0.5);
    EXPECT_EQ(game.Text("MoneyAmount"), std::to_string(500 + pay));
    EXPECT_EQ(counter->CoinsFlying(), 0);
}

TEST(LevelReward, AHeadlessGameShowsTheMoneyAsWritten) {
    GameUi game({{"money_amount", 500}});
    const cw::Node* label = game.Find("MoneyAmount");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->GetComponent<MoneyCounter>(), nullptr);
    EXPECT_EQ(game.Find("CoinLayer"), nullptr);
}

} // namespace
