// The game backs its save up at a claim: booted headless, a claim leaves a backup that
// holds the next level and the money.
#include "core/GameManager.h"
#include "core/Model.h"
#include "platform/app/Application.h"
#include "platform/runtime/World.h"
#include "platform/store/SaveFiles.h"
#include "platform/store/ScratchDir.h"
#include "platform/store/Store.h"
#include "scenes/GameScenes.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace cw {
namespace {

TEST(BackupInGame, AClaimLeavesABackupWithTheNextLevel) {
    if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "this test reads the backup with the sqlite3 command, which is missing";
    }
    test::ScratchDir dir;
    AppOptions options;
    options.headless = true;
    options.fast = true;
    options.frames = 30;
    options.dataDir = dir.Path();
    options.seed = 11;
    Application app(options);
    ASSERT_FALSE(app.Initialize(cubeway::scenes::CubewayGame()).has_value());
    ASSERT_EQ(app.Run(), 0);
    const auto bak = Store::FileIn(dir.Path()).string() + ".bak";
    EXPECT_FALSE(std::filesystem::exists(bak)) << "nothing was claimed or bought yet";

    GameManager* manager = GameManager::instance.Get();
    ASSERT_NE(manager, nullptr);
    ASSERT_NE(manager->model, nullptr);
    manager->model->gameStruct.money_amount = 77;
    manager->GoNextLevel();
    // The game's save points copy in the background; the frame never waits for it.
    ASSERT_TRUE(app.GetWorld().GetServices().store->FinishBackups());

    EXPECT_EQ(test::Sqlite(bak, "SELECT key, value FROM kv WHERE key IN ('level', "
                                "'money_amount') ORDER BY key;"),
              "level|2\nmoney_amount|77\n");
    EXPECT_EQ(test::Sqlite(bak, "PRAGMA quick_check;"), "ok\n");
}

} // namespace
} // namespace cw
