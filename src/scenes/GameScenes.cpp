#include "scenes/GameScenes.h"

#include "autoplay/AutoPlayer.h"
#include "core/AppManager.h"
#include "core/EventHubCensus.h"
#include "core/GameManager.h"
#include "core/SaveProgress.h"
#include "feedback/AudioSetup.h"
#include "feedback/effects/RunFeedback.h"
#include "level/LevelGenerator.h"
#include "level/LevelMap.h"
#include "level/LevelTable.h"
#include "level/ObjectPooler.h"
#include "movement/AdaptiveMover.h"
#include "movement/CameraController.h"
#include "movement/SwipeController.h"
#include "movement/ValueLedger.h"
#include "platform/app/Application.h"
#include "platform/camera/CameraBrain.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/input/Input.h"
#include "platform/physics/BoxCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/runtime/Scene.h"
#include "platform/runtime/SceneLoadAudit.h"
#include "platform/runtime/World.h"
#include "platform/services/ResidentMemory.h"
#include "scenes/art/GameArt.h"
#include "scenes/icon/IconScene.h"
#include "scenes/templates/AvatarTemplate.h"
#include "scenes/templates/CubeTemplate.h"
#include "scenes/templates/DisplayCubeTemplate.h"
#include "scenes/templates/LayerContacts.h"
#include "scenes/templates/LevelBehaviour.h"
#include "scenes/templates/LevelEndBehaviour.h"
#include "scenes/templates/LevelTemplates.h"
#include "scenes/templates/PoolRecipe.h"
#include "scenes/templates/SpreadLayoutTemplate.h"
#include "scenes/ui/ScreensLayout.h"
#include "scenes/ui/ShopPlatform.h"
#include "stack/StackManager.h"
#include "stack/StackObject.h"
#include "ui/GUIManager.h"
#include "ui/MaterialFileCheck.h"
#include "ui/MaterialManager.h"
#include "ui/RunProgress.h"
#include "ui/TutorialHand.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace cubeway::scenes {
namespace {

using qv::tarn::globalDefines::StackObject;

void BuildBootScene(cw::Scene& scene) {
    scene.CreateNode("AppManager").AddComponent<AppManager>();
}

void BuildManagersScene(cw::Scene& scene, const cw::AppOptions& options) {
    auto& manager = scene.CreateNode("GameManager").AddComponent<GameManager>();
    manager.endDegree = options.endDegree;
    manager.startLevel = options.startLevel;
}

// The run camera sits close behind and high above the avatar: the line from it to the top
// of the cube next to the avatar (slot 0, the biggest after a sort) passes above the
// runner's head. Whether the head hides that cube depends only on where the camera stands,
// so the camera is free to look up: with a tall lens the horizon lies below the HUD's top
// row with sky above it, the calculator and the gates' hints (all lower than the camera)
// stay under the horizon and so out of that row, and the runner stands in the lower part
// of the picture with the visible stack (up to 84 units ahead) in view.
//
// The level-end camera takes over when the avatar enters the level end and follows it
// from behind and high above: it passes over the calculator's gantry (6 above its beam)
// instead of through it, and at the top of every degree's climb, from the lowest step to
// the highest, it looks down on the dancing runner with the ladder around it.
void BuildCameraRig(cw::Scene& scene, cw::Node& avatar) {
    cw::Node& rig = scene.CreateNode(kCameraRigName);
    rig.CreateChild(kMainCameraName).AddComponent<cw::CameraBrain>();

    auto& run = rig.CreateChild(kRunCameraName).AddComponent<cw::VirtualCamera>();
    run.priority = 10;
    run.fieldOfView = 74.0f;
    run.SetFollow(&avatar);
    run.SetLookAt(&avatar);
    run.followOffset = {0.0f, 20.0f, -12.0f};
    run.lookAtOffset = {0.0f, 0.0f, 22.0f};

    cw::Node& endNode = rig.CreateChild(kLevelEndCameraName);
    auto& end = endNode.AddComponent<cw::VirtualCamera>();
    end.priority = 20;
    end.fieldOfView = 55.0f;
    end.SetFollow(&avatar);
    end.SetLookAt(&avatar);
    end.followOffset = {0.0f, 18.0f, -14.0f};
    end.lookAtOffset = {0.0f, 5.0f, 10.0f};
    endNode.SetActive(false);

    auto& controller = rig.CreateChild("CameraController").AddComponent<CameraController>();
    controller.virtualCamera = &run;
    controller.virtualCamera2 = &end;
}

// The exit status of an autoplay run whose scene-load audit found a leak or whose value
// ledger found an imbalance.
constexpr int kAuditFailedExit = 4;

// At quit, prints a check's verdict ("name: counts") and makes a finding the exit status.
template <typename Check, typename Counts>
void AddVerdict(cw::Application& app, std::string name, Check& check, Counts counts) {
    app.AddQuitHook([&app, name = std::move(name), counts = std::move(counts),
                     ref = cw::WeakRef<Check>(&check)] {
        const Check* found = ref.Get();
        if (found == nullptr) {
            return;
        }
        std::printf("%s: %s\n", name.c_str(), counts(*found).c_str());
        std::fflush(stdout);
        if (!found->Findings().empty()) {
            app.RequestQuit(kAuditFailedExit);
        }
    });
}

// The value ledger reads the level's stack, calculator total and visible stack.
ValueLedger::Sources LedgerSources(cw::World& world) {
    ValueLedger::Sources sources;
    sources.stack = []() -> const StackList* {
        const GameManager* manager = GameManager::instance.Get();
        const StackManager* stack = manager != nullptr ? manager->stackManager.Get() : nullptr;
        return stack != nullptr ? &stack->objectSpecsCollected : nullptr;
    };
    sources.banked = []() -> std::int64_t {
        const GameManager* manager = GameManager::instance.Get();
        return manager != nullptr ? manager->Point() : 0;
    };
    // BuildGameScene makes the mover's node a root of the scene, so only roots are looked
    // at (not the thousands of nodes below them).
    sources.mover = [&world]() -> AdaptiveMover* {
        if (cw::Scene* scene = world.ActiveScene()) {
            for (std::size_t i = 0; i < scene->RootCount(); ++i) {
                if (auto* found = scene->Root(i)->GetComponent<AdaptiveMover>()) {
                    return found;
                }
            }
        }
        return nullptr;
    };
    return sources;
}

// The computer player lives for the whole run, beside the managers, and with it the audit
// that checks every level's load for what the previous level left alive and the value
// ledger that checks every level's end for value gone missing (ValueLedger.h); the ledger
// is made here, before the first game scene, so it hears the stack's events first. Each level's
// line ends with the process's resident set size, so that a long run shows whether memory grows.
void AddAutoPlayer(cw::Application& app) {
    cw::World& world = app.GetWorld();
    auto& audit = world.PersistentScene()
                      .CreateNode("SceneLoadAudit")
                      .AddComponent<cw::SceneLoadAudit>(EventHubCensus);
    auto& ledger = world.PersistentScene()
                       .CreateNode("ValueLedger")
                       .AddComponent<ValueLedger>(LedgerSources(world), app.Seed());
    auto& player = world.PersistentScene()
                       .CreateNode("AutoPlayer")
                       .AddComponent<AutoPlayer>(app.GetInput(), app.Options().levels.value_or(0));
    player.steer = !app.Options().noSteer;
    player.wallClock = [&app] { return app.WallMilliseconds(); };
    player.onLevelDone = [ledgerRef = cw::WeakRef<ValueLedger>(&ledger),
                          seed = app.Seed()](const AutoPlayer::LevelResult& r) {
        const std::optional<std::int64_t> rss = cw::ResidentKilobytes();
        std::printf("level %d: degree %d, point %d, collectable total %d, cubes %d, money %d, "
                    "frames %lld, wall %.1f ms, rss %s kB\n",
                    r.level, r.degree, r.point, r.collectableTotal, r.cubesCounted, r.money,
                    static_cast<long long>(r.frames), r.wallMilliseconds,
                    rss ? std::to_string(*rss).c_str() : "unknown");
        // The level's books, for the balancing report (scripts/balance).
        if (const ValueLedger* books = ledgerRef.Get()) {
            const ValueLedger::Books& b = books->Current();
            std::printf("books of level %d: seed %llu, pay %d, run %.2f s, stacked %lld, lost at "
                        "front %lld "
                        "(%d cubes), lost at the last slot %lld (%d cubes), spilled %lld (%d "
                        "cubes), picked again %lld (%d cubes), deposited %lld (%d cubes), "
                        "banked %lld\n",
                        r.level, static_cast<unsigned long long>(seed), r.pay, r.runSeconds,
                        static_cast<long long>(b.stacked), static_cast<long long>(b.lostAtFront),
                        b.cubesLostAtFront, static_cast<long long>(b.lostAtLastSlot),
                        b.cubesLostAtLastSlot, static_cast<long long>(b.spilled), b.cubesSpilled,
                        static_cast<long long>(b.pickedAgain), b.cubesPickedAgain,
                        static_cast<long long>(b.deposited), b.cubesDeposited,
                        static_cast<long long>(b.banked));
        }
        std::fflush(stdout);
    };
    player.onFinished = [&app, &world] {
        const double wallSeconds = app.WallMilliseconds() / 1000.0;
        std::printf("game seconds per wall second: %.1f\n",
                    wallSeconds > 0 ? world.GetTime().GameTime() / wallSeconds : 0.0);
        std::fflush(stdout);
        app.RequestQuit(0);
    };
    // However the run ends (the last level, the frame limit), the audit's and the ledger's
    // verdicts are printed and a finding makes the exit status non-zero.
    AddVerdict(app, "scene-load audit", audit, [](const cw::SceneLoadAudit& found) {
        return std::to_string(found.LoadsAudited()) + " loads, " +
               std::to_string(found.Findings().size()) + " leaks";
    });
    AddVerdict(app, "value ledger", ledger, [](const ValueLedger& found) {
        return std::to_string(found.LevelsChecked()) + " levels, " +
               std::to_string(found.Findings().size()) + " imbalances";
    });
}

// The run's visual feedback, last: its handlers run after every rule's (see RunFeedback.h).
void BuildRunFeedback(cw::Scene& scene, AdaptiveMover& mover, StackManager& stackManager) {
    auto& feedback = scene.CreateNode("RunFeedback").AddComponent<cubeway::feedback::RunFeedback>();
    feedback.mover = &mover;
    feedback.stackManager = &stackManager;
    scene.ForEachNode([&feedback](cw::Node& node) {
        if (auto* brain = node.GetComponent<cw::CameraBrain>()) {
            feedback.SetCameraBrain(*brain);
        }
    });
}

} // namespace

// "GameScene", in the order its components are created (and so subscribe to events):
//   ObjectPooler    the stock of numbered cubes (fills itself before the first frame)
//   StackManager    the stack list and its rules
//   ReferencePoint  where the generator's gate rows are measured from
//   FirstCube       the loose cube in front of the avatar that starts every run
//   LevelGenerator  the level table and the templates it places, with the behaviour of the
//                   obstacles, the tutorial, the calculator and the ladder
//   shopPlatform    the shop's eleven display cubes (shown while the shop is open)
//   Canvas          the screens (GUIManager, see scenes/ui/ScreensLayout.h) and the feed of
//                   the HUD's progress; they count stacked cubes before the avatar and the
//                   audio react, so the first cube of every run is silent
//   MaterialManager the selected cube material series, loaded a second after the start
//   PlatformBounds  the lanes the avatar is kept inside
//   RunRoot/Player  the avatar (see AvatarTemplate.h)
//   SwipeController the game's pointer reader
//   AdaptiveMover   the run and the visible stack of 40 display cubes
//   CameraRig       the main camera (brain), the run camera behind and above the avatar,
//                   the level-end camera that frames the ladder, and their controller
//   AudioManager    the sound effects (three sources) and the music player
//   RunFeedback     the run's visual feedback (only when the game is drawn)
void BuildGameScene(cw::Scene& scene, const GameData& data) {
    cw::Node& poolNode = scene.CreateNode("ObjectPooler");
    cw::World& world = poolNode.GetWorld();
    auto& pool = poolNode.AddComponent<ObjectPooler>();
    pool.itemsToPool = templates::PoolRecipe::Items(templates::CubeTemplate::Make(), data.levels);

    auto& stackManager = scene.CreateNode("StackManager").AddComponent<StackManager>();

    cw::Node& reference = scene.CreateNode("ReferencePoint");
    reference.SetPosition(templates::LevelLayout::kReference);

    cw::Node& firstCube = world.Instantiate(templates::CubeTemplate::Make(),
                                            templates::LevelLayout::kFirstCube, cw::IdentityQuat());
    firstCube.SetName("FirstCube");

    cw::Node& generatorNode = scene.CreateNode("LevelGenerator");
    auto& generator = generatorNode.AddComponent<LevelGenerator>();
    generator.levelStructs = data.levels;
    generator.referenceTr = &reference;
    generator.firstCube = firstCube.GetComponent<StackObject>();
    templates::LevelPieceHooks hooks = templates::ObstacleAndTutorialHooks();
    hooks.levelEnd = templates::LevelEndBehaviour();
    templates::AssignLevelTemplates(generator, hooks);

    const ui::ShopPlatform shopPlatform = ui::BuildShopPlatform(scene);
    const std::shared_ptr<const ui::UiSprites> sprites =
        data.sprites ? data.sprites : ui::MakeUiSprites(*world.GetServices().resources);
    const ui::Screens screens = ui::BuildScreens(scene, *sprites, *shopPlatform.node, data.effects);
    auto& progress = screens.manager->GetNode().AddComponent<RunProgress>();
    progress.progressBar = screens.manager->ProgressBar;
    progress.indicator = screens.manager->Indicator;
    auto& materials = scene.CreateNode("MaterialManager").AddComponent<MaterialManager>();
    for (cw::MeshRenderer* cube : shopPlatform.cubes) {
        materials.shopCubesMaterials.emplace_back(cube);
    }

    cw::Node& bounds = world.Instantiate(templates::PlatformBoundsTemplate::Make());
    cw::Node& runRoot = world.Instantiate(
        templates::AvatarTemplate::Make(stackManager, *bounds.GetComponent<cw::BoxCollider>()),
        templates::LevelLayout::kAvatarStart, cw::IdentityQuat());
    cw::Node& avatar = *runRoot.FindChild(templates::AvatarTemplate::kAvatarName);

    auto& swipe = scene.CreateNode("SwipeController").AddComponent<SwipeController>();
    screens.tutorialHand->swipeController = &swipe;

    auto& mover = scene.CreateNode("AdaptiveMover").AddComponent<AdaptiveMover>();
    mover.Parent = &runRoot;
    mover.PlayerTr = &avatar;
    mover.baseCubePrefab = templates::DisplayCubeTemplate::Make();
    mover.spreadedCubePrefab = templates::SpreadLayoutTemplate::Make();
    mover.swipeController = &swipe;
    mover.materialManager = &materials;
    mover.stackManager = &stackManager;

    BuildCameraRig(scene, avatar);
    cubeway::feedback::BuildAudio(scene);
    if (data.effects) {
        BuildRunFeedback(scene, mover, stackManager);
    }
}

namespace {

// The desktop debug overlay's line of the stack list: the entries' values, from the one
// next to the avatar to the front of the stack.
void AddStackDebugLine(cw::Application& app) {
    app.GetDebugLines().Add("stack", [] {
        const GameManager* manager = GameManager::instance.Get();
        const StackManager* stack = manager != nullptr ? manager->stackManager.Get() : nullptr;
        if (stack == nullptr) {
            return std::string("no stack");
        }
        std::string text = fmt::format("({})", stack->objectSpecsCollected.size());
        for (const auto& entry : stack->objectSpecsCollected) {
            const StackObject* cube = entry.Get();
            if (cube == nullptr) {
                text += " -";
                continue;
            }
            const std::int32_t value = qv::tarn::globalDefines::CubeValue(cube->ObjectHierarcy());
            text += fmt::format(" {}", value);
        }
        return text;
    });
}

} // namespace

cw::GameDefinition CubewayGame(std::optional<bool> effects) {
    // Shared by the data check and the scene builder, which runs at every level.
    auto data = std::make_shared<GameData>();
    cw::GameDefinition game;
    game.loadData = [data](cw::Resources& resources) -> std::optional<std::string> {
        auto table = LevelTable::Load(resources);
        if (!table) {
            return table.error;
        }
        data->levels = std::move(*table.value);
        if (auto materials = ::CheckMaterialFiles(resources)) {
            return materials;
        }
        data->sprites = ui::MakeUiSprites(resources);
        return std::nullopt;
    };
    // A drawn run paints the UI's sprites while the GL driver loads and the renderer
    // starts, not in the main screen's first frame.
    game.prepareDrawn = [data](const std::stop_token& stop) {
        if (data->sprites) {
            ui::PaintAll(*data->sprites, stop);
        }
    };
    game.registerArt = art::RegisterGameArt;
    game.setup = [data, effects](cw::Application& app) {
        if (app.Options().renderIcon) {
            RegisterIconScene(app, kBootScene);
            return;
        }
        data->effects = effects.value_or(!app.Options().headless && !app.Options().noEffects);
        cw::World& world = app.GetWorld();
        templates::ApplyLayerContacts(world.Physics());
        world.RegisterScene({kBootScene, kBootSceneName, BuildBootScene});
        world.RegisterScene(
            {kManagersScene, kManagersSceneName,
             [options = app.Options()](cw::Scene& scene) { BuildManagersScene(scene, options); }});
        world.RegisterScene({kGameScene, kGameSceneName,
                             [data](cw::Scene& scene) { BuildGameScene(scene, *data); }});
        if (app.Options().autoplay) {
            AddAutoPlayer(app);
        }
        if (const auto level = app.Options().renderLevel) {
            world.PersistentScene()
                .CreateNode("LevelMap")
                .AddComponent<LevelMap>(*level, app.Seed(), app.Options().out.value_or("map.png"));
        }
        AddStackDebugLine(app);
    };
    game.saveBehind = cubeway::core::SaveBehind;
    game.firstScene = kBootScene;
    return game;
}

} // namespace cubeway::scenes
