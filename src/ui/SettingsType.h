#pragma once

// Which switch of the settings overlay a toggle flips.
#include <cstdint>

// The three settings; the value also indexes the overlay's images, sprites and texts.
enum class SettingsType : std::int32_t { Sound = 0, Music = 1, Haptic = 2 };
