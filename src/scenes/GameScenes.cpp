#include "scenes/GameScenes.h"

#include "core/AppManager.h"
#include "core/GameManager.h"
#include "level/LevelGenerator.h"
#include "level/LevelTable.h"
#include "level/ObjectPooler.h"
#include "platform/app/Application.h"
#include "platform/runtime/World.h"
#include "scenes/templates/CubeTemplate.h"
#include "scenes/templates/LayerContacts.h"
#include "scenes/templates/LevelTemplates.h"
#include "scenes/templates/PoolRecipe.h"
#include "stack/StackManager.h"
#include "stack/StackObject.h"

namespace scenes {
namespace {

using qv::tarn::globalDefines::StackObject;

void BuildBootScene(cw::Scene& scene) {
    scene.CreateNode("AppManager").AddComponent<AppManager>();
}

void BuildManagersScene(cw::Scene& scene) {
    scene.CreateNode("GameManager").AddComponent<GameManager>();
}

} // namespace

// "GameScene", in the order its components are created (and so subscribe to events):
//   ObjectPooler    the stock of numbered cubes (fills itself before the first frame)
//   StackManager    the stack list and its rules
//   ReferencePoint  where the generator's gate rows are measured from
//   FirstCube       the loose cube in front of the avatar that starts every run
//   LevelGenerator  the level table and the templates it places
void BuildGameScene(cw::Scene& scene, const GameData& data) {
    cw::Node& poolNode = scene.CreateNode("ObjectPooler");
    cw::World& world = poolNode.GetWorld();
    auto& pool = poolNode.AddComponent<ObjectPooler>();
    pool.itemsToPool = cw::templates::PoolRecipe::Items(CubeTemplate::Make());

    scene.CreateNode("StackManager").AddComponent<StackManager>();

    cw::Node& reference = scene.CreateNode("ReferencePoint");
    reference.SetPosition(cw::templates::LevelLayout::kReference);

    cw::Node& firstCube = world.Instantiate(
        CubeTemplate::Make(), cw::templates::LevelLayout::kFirstCube, cw::IdentityQuat());
    firstCube.SetName("FirstCube");

    cw::Node& generatorNode = scene.CreateNode("LevelGenerator");
    auto& generator = generatorNode.AddComponent<LevelGenerator>();
    generator.levelStructs = data.levels;
    generator.referenceTr = &reference;
    generator.firstCube = firstCube.GetComponent<StackObject>();
    cw::templates::AssignLevelTemplates(generator);
}

cw::GameDefinition CubewayGame() {
    // Shared by the data check and the scene builder, which runs at every level.
    auto data = std::make_shared<GameData>();
    cw::GameDefinition game;
    game.loadData = [data](cw::Resources& resources) -> std::optional<std::string> {
        auto table = LevelTable::Load(resources);
        if (!table) {
            return table.error;
        }
        data->levels = std::move(*table.value);
        return std::nullopt;
    };
    game.setup = [data](cw::Application& app) {
        cw::World& world = app.GetWorld();
        cw::ApplyLayerContacts(world.Physics());
        world.RegisterScene({kBootScene, kBootSceneName, BuildBootScene});
        world.RegisterScene({kManagersScene, kManagersSceneName, BuildManagersScene});
        world.RegisterScene({kGameScene, kGameSceneName,
                             [data](cw::Scene& scene) { BuildGameScene(scene, *data); }});
    };
    game.firstScene = kBootScene;
    return game;
}

} // namespace scenes
