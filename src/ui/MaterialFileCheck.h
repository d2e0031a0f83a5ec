#pragma once

// The start-up check of the cube material files. The material manager loads a series only
// when it is selected, a second into a level, and leaves a rank whose file does not load
// empty; a file with a fault would then go unnoticed until someone picks that series.
// Checked at start-up with the rest of the authored data, a file that is there but holds
// a mistyped field or a value outside its range (every number of a material is 0 to 1)
// stops the game with its name and field instead. A file that is not there is no fault:
// its rank is drawn without a material, as the series rules say.
#include "platform/services/Resources.h"

#include <optional>
#include <string>

// Checks every material file of the series the shop offers; the first fault, naming the
// file and the field, or nothing when all present files load.
std::optional<std::string> CheckMaterialFiles(const cw::Resources& resources);
