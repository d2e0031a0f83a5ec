#include "scenes/templates/LevelBehaviour.h"

#include "level/HammerHit.h"
#include "level/Spike.h"
#include "level/TutorialGate.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"

namespace cubeway::scenes::templates {

LevelPieceHooks ObstacleAndTutorialHooks() {
    LevelPieceHooks hooks;
    // The body carries the collider whose contacts the spike reacts to.
    hooks.spike = [](const SpikeTemplate::Nodes& nodes) {
        nodes.body.AddComponent<Spike>().particle = &nodes.particle;
    };
    // On the root: its trigger zone is a direct child, where the cubes' rule looks.
    hooks.hammer = [](const HammerTemplate::Nodes& nodes) {
        auto& hammer = nodes.root.AddComponent<HammerHit>();
        hammer.stick = &nodes.stick;
        hammer.head = &nodes.head;
    };
    // Both gate kinds carry their own pair of hints; the generator picks the kind at
    // random, so whichever gates a level-1 run meets show theirs.
    hooks.sortGate = [](const SortGateTemplate::Nodes& nodes) {
        nodes.root.AddComponent<TutorialGate>(&nodes.tutorial0, &nodes.tutorial1);
    };
    hooks.depositGate = [](const DepositGateTemplate::Nodes& nodes) {
        nodes.root.AddComponent<TutorialGate>(&nodes.tutorial0, &nodes.tutorial1);
    };
    return hooks;
}

} // namespace cubeway::scenes::templates
