#include "core/GameManager.h"

#include "levelend/Player.h"
#include "movement/PlayerAnimationController.h"

#include "core/EventManager.h"
#include "core/Model.h"
#include "core/StoreKeys.h"
#include "defines/ObjHierarcy.h"
#include "level/LevelGenerator.h"
#include "platform/runtime/Node.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/World.h"
#include "platform/services/Analytics.h"
#include "platform/services/Log.h"
#include "platform/store/SavePoint.h"
#include "platform/tween/TweenManager.h"
#include "stack/StackManager.h"
#include "stack/StackObject.h"
#include "ui/GUIManager.h"

#include <fmt/format.h>

#include <cmath>
#include <optional>
#include <string>

namespace {

const cw::Logger& Log() {
    return cw::GetLogger("core");
}

constexpr int kTargetFrameRate = 30;
// Seconds between the game scene's load and the placement of its level: by then every
// component of the scene has registered.
constexpr float kPlaceLevelDelay = 0.05f;

// The level as the analytics names carry it: at least five digits, zero-padded.
std::string D5(std::int32_t level) {
    return fmt::format("{:05d}", level);
}

} // namespace

GameManager::GameManager() = default;

GameManager::~GameManager() = default;

// ---- properties -------------------------------------------------------------------------

void GameManager::SetPoint(std::int32_t value) {
    point_ = value;
    if (model) {
        model->inGameCollection.point = value;
    }
}

void GameManager::SetPlayer(Player* value) {
    player = value;
    // The stack manager needs the avatar's animation controller. It is given when the
    // stack manager registers after the avatar; give it here when the order is the other
    // way round, so the scene's layout cannot leave it empty.
    if (StackManager* manager = stackManager.Get(); manager && value) {
        manager->playerAnimation = value->GetNode().GetComponent<PlayerAnimationController>();
    }
}

void GameManager::SetLevelGenerator(LevelGenerator* value) {
    levelGenerator = value;
    firstCube = value ? value->firstCube : nullptr;
}

void GameManager::SetGUIManager(GUIManager* value) {
    gUIManager = value;
    if (value != nullptr) {
        value->SetModel(model.get());
    }
}

void GameManager::SetStackManager(StackManager* value) {
    stackManager = value;
    if (value) {
        // The avatar registers before the stack manager does (both before the first frame).
        value->playerAnimation =
            player ? player->GetNode().GetComponent<PlayerAnimationController>() : nullptr;
    }
}

// ---- hooks -------------------------------------------------------------------------------

void GameManager::OnCreate() {
    if (instance) {
        Log().Error(
            "GameManager sınıfı singleton olduğundan başka bir instance oluşturamazsınız !");
        inert_ = true;
        return;
    }
    instance = this;
    cw::World& world = GetWorld();
    world.MakePersistent(GetNode());
    world.GetTime().SetTargetFrameRate(kTargetFrameRate);
    if (cw::Analytics* analytics = world.GetServices().analytics) {
        analytics->Initialize();
    }
    sceneLoadedId_ = world.AddSceneLoaded(
        [this](cw::Scene& scene, cw::LoadMode mode) { OnSceneLoaded(scene, mode); });
    GetModelData();
    StartLevel();
}

void GameManager::OnQuit() {
    if (inert_) {
        return;
    }
    if (cw::Store* store = GetWorld().GetServices().store) {
        store->Save();
    }
}

void GameManager::OnDestroy() {
    if (inert_) {
        return;
    }
    // The subscription lasts for the whole run; it goes only with the manager itself
    // (a world torn down in a test), so that no later load calls a destroyed manager.
    GetWorld().RemoveSceneLoaded(sceneLoadedId_);
    model.reset();
}

// ---- operations --------------------------------------------------------------------------

void GameManager::GetModelData() {
    cw::Store* store = GetWorld().GetServices().store;
    if (store == nullptr) {
        Log().Error("GameManager: no key-value store among the services; the player model "
                    "cannot be built");
        return;
    }
    if (startLevel) {
        if (store->HasKey(cubeway::storekeys::kLevel)) {
            Log().Warning("GameManager: --start-level {} ignored: the save {} already holds "
                          "level {}",
                          *startLevel, store->File().string(),
                          store->GetInt(cubeway::storekeys::kLevel));
        } else {
            Log().Info("GameManager: a new save starts at level {} (--start-level)", *startLevel);
            store->SetInt(cubeway::storekeys::kLevel, *startLevel);
        }
    }
    model = std::make_unique<Model>(*store);
}

void GameManager::StartLevel() {
    GetWorld().LoadSceneAsync(kGameSceneIndex);
}

void GameManager::OnSceneLoaded(cw::Scene& scene, cw::LoadMode /*mode*/) {
    if (scene.Name() != kGameSceneName) {
        return;
    }
    cw::TweenManager& tweens = GetWorld().Tweens();
    tweens.ClearCachedTweens();
    tweens.KillAll();
    tweens.Init();
    tweens.DelayedCall(
        kPlaceLevelDelay,
        [self = cw::WeakRef<GameManager>(this)] {
            if (GameManager* manager = self.Get()) {
                manager->PlaceLevel();
            }
        },
        true);
}

void GameManager::PlaceLevel() {
    hasGameStarted = true;
    if (!model) {
        return;
    }
    if (GUIManager* screens = gUIManager.Get()) {
        screens->onTapToPlayClicked = [self = cw::WeakRef<GameManager>(this)] {
            if (GameManager* manager = self.Get()) {
                manager->OnTapToPlay();
            }
        };
        screens->OpenMainUI(model->gameStruct.level, 0, model->gameStruct.money_amount);
    }
    if (LevelGenerator* generator = levelGenerator.Get()) {
        generator->PlaceLevelObjects(model->gameStruct.level);
    } else {
        Log().Error("GameManager: no level generator registered; level {} not placed",
                    model->gameStruct.level);
    }
    // The placement used to store a fixed 1755 here, which a player quitting before the
    // next purchase or claim came back with. It stores the model's money instead, still
    // without flushing: the next flushed write takes it along.
    if (cw::Store* store = GetWorld().GetServices().store) {
        store->SetInt(cubeway::storekeys::kMoney, model->gameStruct.money_amount);
    }
}

void GameManager::OnTapToPlay() {
    if (!model) {
        return;
    }
    const std::int32_t levelNumber = model->gameStruct.level;
    if (cw::Analytics* analytics = GetWorld().GetServices().analytics) {
        analytics->ProgressionStart("Level" + D5(levelNumber));
        analytics->LevelStarted(levelNumber);
    }
    if (auto* cube = firstCube.Get()) {
        // Single precision, truncated: 2 gives rank 0, 2048 gives rank 10.
        const float rank = std::log2(static_cast<float>(model->firstCubeChoice)) - 1.0f;
        if (rank >= 0.0f && rank < static_cast<float>(qv::tarn::globalDefines::kRankCount)) {
            cube->ObjectHierarcy(qv::tarn::globalDefines::RankOf(static_cast<int>(rank)));
        } else {
            Log().Error("GameManager: firstCubeChoice {} is not a cube value (2 to 2048); the "
                        "first cube keeps its rank",
                        model->firstCubeChoice);
        }
    }
    if (Player* avatar = player.Get()) {
        if (auto* animation = avatar->GetNode().GetComponent<PlayerAnimationController>()) {
            animation->SetPlayerAnimation(E_PLAYER_ANIM_STATE::Run, true);
        }
    }
    EventManager::LevelStarted(levelNumber);
}

void GameManager::OnLevelEnd() {
    if (Player* avatar = player.Get()) {
        EventManager::ChangeCameraTarget(avatar->GetNode(), avatar->GetNode());
    } else {
        Log().Error("GameManager: the level end was reached with no avatar registered");
    }
}

void GameManager::CompleteLevel() {
    if (!model) {
        return;
    }
    std::int32_t collectable = 0;
    if (const LevelGenerator* generator = levelGenerator.Get()) {
        collectable = generator->totalCollectablePoint;
    } else {
        Log().Error("GameManager: no level generator registered; the success degree is "
                    "measured against 0");
    }
    std::int32_t degree = model->CalculateSuccessDegree(point_, collectable);
    if (degree <= 1) {
        degree = 1;
    }
    if (endDegree) {
        Log().Info("GameManager: degree {} replaced by {} (--end-degree)", degree, *endDegree);
        degree = *endDegree;
    }
    model->multipliers.successMultiplier = degree;
    EventManager::LevelEnded(degree);
    if (Player* avatar = player.Get()) {
        avatar->MoveToLadder(degree);
    }
    model->AddMoney(model->CalculateObtainedMoney());
    if (GUIManager* screens = gUIManager.Get()) {
        screens->SetMoneyAmount(model->gameStruct.money_amount);
    }

    const std::int32_t levelNumber = model->gameStruct.level;
    if (cw::Analytics* analytics = GetWorld().GetServices().analytics) {
        const std::string name = D5(levelNumber);
        analytics->LevelCompleted(levelNumber);
        analytics->ProgressionComplete("Level" + name);
        analytics->DesignEvent("Level:" + name + ":Degree", static_cast<float>(degree));
        analytics->DesignEvent("Level:" + name + ":Point", static_cast<float>(point_));
        analytics->DesignEvent("Level:" + name + ":Coin",
                               static_cast<float>(model->gameStruct.money_amount));
    }
}

void GameManager::GoNextLevel() {
    if (model) {
        // The new level and its pay land in one commit: with a commit each, a crash between
        // the two would keep the level claimed without its money. A claim is progress worth
        // a copy: a save lost later comes back from it.
        cw::SavePoint claim(GetWorld().GetServices().store);
        model->AdvanceLevel();
        model->SetData(cubeway::storekeys::kLevel, model->gameStruct.level);
        model->SetData(cubeway::storekeys::kMoney, model->gameStruct.money_amount);
        claim.Commit();
    }
    GetWorld().LoadSceneAsync(kGameSceneIndex);
    hasGameStarted = false;
}
