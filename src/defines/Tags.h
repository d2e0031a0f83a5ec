#pragma once

// The tags and collision layers that templates give their nodes and that the contact
// rules key on, in one place so that a template and the rule reading it cannot drift
// apart. The texts and numbers are fixed game data.
namespace cubeway::tags {

// A loose cube on the platform that the stack can take.
inline constexpr const char* kPick = "pick";
// The front face of an obstacle (and a hammer's head once it has swung down).
inline constexpr const char* kObstacleFront = "obstacle_front";
// The body of an obstacle: touching it cuts the stack.
inline constexpr const char* kObstacle = "obstacle";
// The zone in front of a hammer that sets its swing going.
inline constexpr const char* kHammerTrigger = "hammer_trigger";
// The trigger of a sort gate, a child of the gate's root.
inline constexpr const char* kSortGate = "sort_gate";
// The trigger of a deposit gate (and of the calculator's deposit zone).
inline constexpr const char* kDepositGate = "deposit_gate";
// The entry of the level end.
inline constexpr const char* kLevelEnd = "level_end";
// The foot of the ladder.
inline constexpr const char* kLadderEntrance = "ladder_entrance";
// Nodes that a hammer counts.
inline constexpr const char* kPicked = "picked";
// The tag of every node that no rule keys on.
inline constexpr const char* kUntagged = "Untagged";

} // namespace cubeway::tags

namespace cubeway::layers {

// Level pieces and everything else that nothing moves elsewhere.
inline constexpr int kDefault = 0;
// Loose copies spilled when the stack is cut (and loose cubes in general).
inline constexpr int kSpilled = 7;
// The avatar: it meets level pieces and loose cubes, but neither the display cubes it
// pushes, nor react-back parts, nor the stack-only triggers.
inline constexpr int kAvatar = 8;
// Nodes that must produce no further contacts.
inline constexpr int kIgnoreCollision = 11;
// Display cubes, and loose cubes the moment they are taken into the stack.
inline constexpr int kPicked = 12;
// Obstacle faces and deposit-gate triggers that have done their work: the stack still
// meets them, the avatar runs through.
inline constexpr int kReactBack = 13;
// Triggers that only display cubes meet (the calculator's deposit zone): the avatar must
// never be banked or bounced there.
inline constexpr int kStackOnly = 14;

} // namespace cubeway::layers
