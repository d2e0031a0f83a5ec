/*
 * Supplies the hook that runs once the level end's nodes exist and connects the Calculator and the
 * Stairs to them.
 */
#include "scenes/templates/LevelEndBehaviour.h"

#include "levelend/Calculator.h"
#include "levelend/Stairs.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/TextLabel.h"
#include "platform/runtime/Node.h"

namespace cubeway::scenes::templates {

using cw::Node;

LevelEndTemplate::Extend LevelEndBehaviour() {
    return [](const LevelEndTemplate::Nodes& nodes) {
        auto& calculator = nodes.calculator.AddComponent<Calculator>();
        // Nodes holds references, so these addresses are those of the instance's own components
        // and outlast the Nodes value.
        calculator.totalLabel = &nodes.totalLabel;
        calculator.particle = &nodes.particle;
        calculator.levelEndConfetti = &nodes.levelEndConfetti;
        calculator.levelEndParticle = &nodes.levelEndParticle;
        calculator.ladderHead = &nodes.ladderHead;

        auto& stairs = nodes.ladder.AddComponent<Stairs>();
        // The order is kept: steps go in bottom up, and a marker's index is its success degree.
        for (Node* step : nodes.steps) {
            stairs.stairsTr.emplace_back(step);
        }
        for (Node* marker : nodes.markers) {
            stairs.bigStairsTr.emplace_back(marker);
        }
    };
}

} // namespace cubeway::scenes::templates
