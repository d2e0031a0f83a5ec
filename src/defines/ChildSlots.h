#pragma once

// Child slots: the places of the children that game code reaches by index rather than by
// name, named here once. The templates that build those children check, as they build,
// that each one lands in its slot (parts::ExpectSlot), and the rules that reach them use
// these names, so a template and the rule reading it cannot drift apart.
#include <cstddef>

namespace cubeway::slots {

// The sort gate's root: its trigger, then the body that draws the gate.
inline constexpr std::size_t kSortGateTrigger = 0;
inline constexpr std::size_t kSortGateBody = 1;
// Children of the sort gate's body: the sign, its label and the icon, which the front
// cube's contact hides.
inline constexpr std::size_t kSortGateSign = 3;
inline constexpr std::size_t kSortGateLabel = 4;
inline constexpr std::size_t kSortGateIcon = 5;

// The deposit gate's trigger, moved to the react-back layer at each deposit.
inline constexpr std::size_t kDepositGateTrigger = 0;

// The plate of a ladder marker, whose renderer flashes at the reached degree.
inline constexpr std::size_t kLadderMarkerPlate = 0;

// The avatar's drawn body, which turns about for the dance.
inline constexpr std::size_t kAvatarBody = 0;

// The label of a shop cell's button (its second child, after the price pill).
inline constexpr std::size_t kShopButtonLabel = 1;

} // namespace cubeway::slots
