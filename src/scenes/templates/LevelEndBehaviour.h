#pragma once

// The level end's behaviour: the Calculator on the calculator's arch and the Stairs on
// the ladder, wired to the template's labels, effects, steps and markers.
#include "scenes/templates/LevelEndTemplate.h"

namespace cubeway::scenes::templates {

// A hook for LevelEndTemplate::Make that adds the Calculator and the Stairs.
LevelEndTemplate::Extend LevelEndBehaviour();

} // namespace cubeway::scenes::templates
