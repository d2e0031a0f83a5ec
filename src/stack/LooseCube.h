#pragma once

// The one rule both the display cubes and the avatar apply to a loose cube they touch.
namespace cw {
class Node;
} // namespace cw

// Takes the loose cube on node into the stack: unless it is already stacked (a display
// cube and the avatar can meet it in the same step), marks it stacked, raises
// onObjectStacked with it and moves the node to the picked layer. Returns whether it
// was taken.
bool TakeLooseCubeIntoStack(cw::Node& node);
