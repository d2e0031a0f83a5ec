// The pause of a run: the system's pause comes back behind "TAP TO CONTINUE" (only during
// a run), the game time stands still behind it, and what was scheduled on game time
// resumes with exactly the time it had left.
#include "platform/app/Application.h"
#include "platform/runtime/World.h"
#include "platform/tween/TweenManager.h"
#include "ui/GameUiFixture.h"

#include <gtest/gtest.h>

namespace {

using cwtest::GameUi;

TEST(Pause, ARunTheSystemPausedWaitsBehindTapToContinueWithItsTimeHeld) {
    GameUi game;
    // On the main screen there is no run to hold.
    game.App().NotifyResumed();
    game.Step();
    EXPECT_FALSE(game.Shown("TapToContinue"));

    game.Click("BigTapToPlayButton");
    game.StepSeconds(1.0);
    bool fired = false;
    game.World().Tweens().DelayedCall(1.0f, [&fired] { fired = true; });
    game.StepSeconds(0.5);
    const double pausedAt = game.World().GetTime().GameTime();

    game.App().NotifyResumed();
    for (int frame = 0; frame < 120; ++frame) {
        game.Step();
    }
    EXPECT_TRUE(game.Shown("TapToContinue"));
    EXPECT_EQ(game.World().GetTime().GameTime(), pausedAt);
    EXPECT_FALSE(fired);
    // A second return while held changes nothing.
    game.App().NotifyResumed();
    game.Step();
    EXPECT_EQ(game.World().GetTime().GameTime(), pausedAt);

    game.Click("TapToContinue");
    EXPECT_FALSE(game.Shown("TapToContinue"));
    EXPECT_FALSE(game.World().GetTime().Paused());
    // The call had half a second left when the run was held (four seconds of frames ago),
    // and has it still, give or take the frame of the tap.
    EXPECT_LT(game.World().GetTime().GameTime() - pausedAt, 0.1);
    game.StepSeconds(0.4);
    EXPECT_FALSE(fired);
    game.StepSeconds(0.2);
    EXPECT_TRUE(fired);
}

} // namespace
