#pragma once

// The behaviour components of the placed level pieces: the spike's particle effect, the
// hammer's swing and the level-1 tutorial texts on the gates. The level end's hook is
// left empty here (its calculator and ladder come with their own hooks).
#include "scenes/templates/LevelTemplates.h"

namespace cubeway::scenes::templates {

// Hooks that add Spike to a spike's body, HammerHit to a hammer's root and TutorialGate
// to each gate with its two hint labels.
LevelPieceHooks ObstacleAndTutorialHooks();

} // namespace cubeway::scenes::templates
