// The two upgrade tracks on the main screen: the shared price list, the caps, the
// interactable rules at start-up, and purchases that are stored at once.
#include "ui/GameUiFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using cwtest::GameUi;

// Checks the income and free cube upgrades through the main screen's labels, prices and buttons.
// Each game starts from seeded store values, is clicked like a player would, and is read back
// through its texts, its model and its store. Both tracks index one price list by their own stored
// level, counted from 0: level n shows an income of 1 + (n + 1) / 10 and a free cube of 2 to the
// power n + 1, so income level 5 reads x1.6 and cube level 10 reads 2048.
TEST(Upgrades, LabelsAndButtonsAtStartFollowTheStoredLevelsAndMoney) {
    struct Case {
        std::string name;
        GameUi::Seed stored;
        std::string incomeLabel, incomePrice, freeLabel, freePrice;
        bool incomeInteractable, freeInteractable;
    };
    // At start a button follows the money, not the cap: income level 9 is still interactable with
    // 20000 against 9000. In the last row 500 covers the cube's 150 but not the income's 1500, and
    // both buttons are expected to be off.
    const std::vector<Case> cases = {
        {"exactly the first price", {{"money_amount", 150}}, "x1.1", "150", "2", "150", true, true},
        {"income level 9 (x1.9)",
         {{"money_amount", 20000}, {"income_mult", 9}},
         "x2",
         "9000",
         "2",
         "150",
         true,
         true},
        {"free cube at 2048, short of 15000",
         {{"money_amount", 14999}, {"free_cube", 10}},
         "x1.1",
         "150",
         "2048",
         "15000",
         true,
         false},
        {"free cube affordable, income not",
         {{"money_amount", 500}, {"income_mult", 5}},
         "x1.6",
         "1500",
         "2",
         "150",
         false,
         false},
    };
    for (const Case& c : cases) {
        GameUi game(c.stored);
        EXPECT_EQ(game.Text("IncomeMultiplierTxt"), c.incomeLabel) << c.name;
        EXPECT_EQ(game.Text("IncomeMultiplierPriceTxt"), c.incomePrice) << c.name;
        EXPECT_EQ(game.Text("FreeCubeTxt"), c.freeLabel) << c.name;
        EXPECT_EQ(game.Text("FreeCubePriceTxt"), c.freePrice) << c.name;
        EXPECT_EQ(game.Interactable("IncomeMultiplierPanel"), c.incomeInteractable) << c.name;
        EXPECT_EQ(game.Interactable("FreeCubePanel"), c.freeInteractable) << c.name;
    }
}

TEST(Upgrades, PurchasesWalkThePriceListAndSurviveARestart) {
    cwtest::TempDir dir;
    {
        // Exactly enough for two income steps and one cube: 540 - 150 = 390, 390 - 240 = 150, 150
        // - 150 = 0. The block ends this game before the next one opens the same directory.
        GameUi game({{"money_amount", 150 + 240 + 150}}, 7, dir.Path());
        game.Click("IncomeMultiplierPanel");
        EXPECT_EQ(game.Text("IncomeMultiplierTxt"), "x1.2");
        EXPECT_EQ(game.Text("IncomeMultiplierPriceTxt"), "240");
        EXPECT_EQ(game.Text("MoneyAmount"), "390");
        game.Click("IncomeMultiplierPanel");
        EXPECT_EQ(game.Text("IncomeMultiplierTxt"), "x1.3");
        EXPECT_EQ(game.Text("MoneyAmount"), "150");
        // The free cube has its own level on the same list.
        game.Click("FreeCubePanel");
        EXPECT_EQ(game.Text("FreeCubeTxt"), "4");
        EXPECT_EQ(game.Text("FreeCubePriceTxt"), "240");
        EXPECT_EQ(game.Text("MoneyAmount"), "0");
        EXPECT_EQ(game.GetModel().firstCubeChoice, 4);
        // Out of money: the income button turns non-interactable, the free cube stays.
        game.Click("IncomeMultiplierPanel");
        EXPECT_FALSE(game.Interactable("IncomeMultiplierPanel"));
        game.Click("FreeCubePanel");
        EXPECT_TRUE(game.Interactable("FreeCubePanel"));
        EXPECT_EQ(game.Text("FreeCubeTxt"), "4");
    }
    // Started with no seed, so the levels and the money can only come from the save.
    GameUi again({}, 7, dir.Path());
    EXPECT_EQ(again.Text("IncomeMultiplierTxt"), "x1.3");
    EXPECT_EQ(again.Text("FreeCubeTxt"), "4");
    EXPECT_EQ(again.Text("MoneyAmount"), "0");
    EXPECT_EQ(again.App().GetStore().GetInt("income_mult"), 2);
    EXPECT_EQ(again.App().GetStore().GetInt("free_cube"), 1);
}

TEST(Upgrades, TheCapsRefuseAndTakeNothing) {
    {
        // 20000 would cover the listed 9000, so the refusal comes from the cap at level 9. The
        // click is what turns the button off.
        GameUi game({{"money_amount", 20000}, {"income_mult", 9}});
        game.Click("IncomeMultiplierPanel");
        EXPECT_FALSE(game.Interactable("IncomeMultiplierPanel"));
        EXPECT_EQ(game.Text("MoneyAmount"), "20000");
        EXPECT_EQ(game.Text("IncomeMultiplierTxt"), "x2");
    }
    {
        // The cube's track runs one level further, to 10, and 16000 would cover its 15000.
        GameUi game({{"money_amount", 16000}, {"free_cube", 10}});
        game.Click("FreeCubePanel");
        EXPECT_FALSE(game.Interactable("FreeCubePanel"));
        EXPECT_EQ(game.Text("MoneyAmount"), "16000");
        EXPECT_EQ(game.Text("FreeCubeTxt"), "2048");
        EXPECT_EQ(game.App().GetStore().GetInt("free_cube"), 10);
    }
}

} // namespace
