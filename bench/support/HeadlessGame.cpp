/*
 * Prepares runs of the real game for benchmarks: a throwaway data folder, a save at a chosen
 * level, and a variant of the game with longer levels. The save and the options must be given the
 * same folder, or the run does not start from that save. The stretched game wraps the shipped load
 * and setup callbacks; loading fills a data block that the game scene reads when it is built, so
 * loading has to come first.
 */
#include "support/HeadlessGame.h"

#include "core/EventManager.h"
#include "core/StoreKeys.h"
#include "level/LevelTable.h"
#include "level/ObjectPooler.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/services/Resources.h"
#include "platform/store/Store.h"
#include "scenes/GameScenes.h"
#include "scenes/ui/UiSprites.h"
#include "stack/StackObject.h"

#include <memory>
#include <random>
#include <system_error>

namespace cwbench {

ScratchDir::ScratchDir(const std::string& prefix) {
    std::random_device device;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / (prefix + "-" + std::to_string(device()));
        // False means the name is already taken, so another number is drawn; any other failure
        // throws and ends the loop.
        if (std::filesystem::create_directory(path_)) {
            break;
        }
    }
}

ScratchDir::~ScratchDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would terminate the program.
    std::filesystem::remove_all(path_, ec);
}

cw::AppOptions HeadlessOptions(const std::filesystem::path& dataDir) {
    cw::AppOptions options;
    options.headless = true;
    options.fast = true;
    options.dataDir = dataDir;
    options.seed = 5;
    options.analytics = false;
    return options;
}

bool StackPooledCube(ObjectPooler& pool, qv::tarn::globalDefines::ObjHierarcy rank) {
    cw::Node* node = pool.GetPooledObject(rank);
    if (node == nullptr) {
        return false;
    }
    node->SetActive(true);
    auto* cube = node->GetComponent<qv::tarn::globalDefines::StackObject>();
    // Set before the event goes out, so its handlers already see the cube as stacked.
    cube->isStacked = true;
    EventManager::ObjectStacked(*cube);
    return true;
}

bool StartAtLevel(const std::filesystem::path& dataDir, std::int32_t level) {
    // An existing folder is fine; one that cannot be created throws instead of returning false.
    std::filesystem::create_directories(dataDir);
    cw::Store store(cw::Store::FileIn(dataDir));
    store.SetInt(cubeway::storekeys::kLevel, level);
    return store.Save();
}

LevelStruct Stretch(const LevelStruct& record, std::int32_t scale) {
    // The generator spaces the gates (PlatformLength - 64) / GateCount apart: scaling both
    // terms keeps that spacing, so gate rows and obstacles stand as densely as before.
    LevelStruct stretched = record;
    stretched.GateCount = record.GateCount * scale;
    // With 10 gates, length 1064 and scale 3, this gives 1000 * 3 + 64 = 3064 for 30 gates: still
    // 100 apart.
    stretched.PlatformLength = (record.PlatformLength - 64) * scale + 64;
    return stretched;
}

cw::GameDefinition StretchedGame(std::int32_t scale) {
    cw::GameDefinition game = cubeway::scenes::CubewayGame();
    auto data = std::make_shared<cubeway::scenes::GameData>();
    // The old callback is captured before the assignment replaces it; calling game.loadData from
    // inside would recurse.
    game.loadData = [shipped = game.loadData, data,
                     scale](cw::Resources& resources) -> std::optional<std::string> {
        // The shipped check first: a bad table stops the benchmark as it stops the game.
        if (auto failed = shipped(resources)) {
            return failed;
        }
        auto table = LevelTable::Load(resources);
        if (!table) {
            return table.error;
        }
        for (const LevelStruct& record : *table.value) {
            data->levels.push_back(Stretch(record, scale));
        }
        data->sprites = cubeway::scenes::ui::MakeUiSprites(resources);
        return std::nullopt;
    };
    game.setup = [shipped = game.setup, data](cw::Application& app) {
        shipped(app);
        // Registering the build index again replaces the shipped game scene.
        app.GetWorld().RegisterScene(
            {cubeway::scenes::kGameScene, cubeway::scenes::kGameSceneName,
             [data](cw::Scene& scene) { cubeway::scenes::BuildGameScene(scene, *data); }});
    };
    return game;
}

} // namespace cwbench
