#pragma once

// The level end that the generator places 5.5 above the platform's surface, 5.55 before
// the platform's far end (for an even platform length). Along the run, in the root's
// local z:
//   -20     "entry"            tag "level_end": the first display cube starts the flight to
//                              the calculator, the avatar's contact halves its speed
//    1..15  "calculator"       the gantry the avatar runs through (the Calculator's own
//                              contacts); display cubes land in it, 23 to 34.7 past the
//                              entry, inside its deposit zone
//   15      "ladder_entrance"  the avatar's contact completes the level; the climb starts
//                              here
//   16.6..63 "ladder"          59 steps, 0.8 apart along z, rising 0.4 each
//
// Heights follow the climb: step i rises to world height 0.2 + 0.4 i and is drawn 1.2 tall
// about its node, so its top is at 0.8 + 0.4 i. Degree k's top step (5k + 3) is then
// exactly where the avatar's climb ends, 2 (k + 1) above and 4 (k + 1) past the entrance,
// and the confetti (placed at +15 and raised by the same amounts) bursts beside it.
// Marker k (a broad landing under that step, with its "x k" label) marks the degree.
//
// Nodes (root "LevelEnd", LevelObject LevelEnd):
//   "entry"            tag "level_end", layer 0, collider > "finish_line"
//   "floor"            mesh "level_end_floor" (from the platform's end to past the ladder's foot)
//   "calculator"       collider (layer 0, untagged): the place for the Calculator
//       0 "screen"         mesh "calculator_screen" (moved to layer 13 at each deposit)
//       1 "deposit_zone"   tag "deposit_gate", layer 14 (display cubes only)
//       2 "total_label"    TextLabel "0"
//       3 "particle"       ParticleSystem "sparks"
//       4 "level_end_confetti"  ParticleSystem "confetti", inactive
//       5 "level_end_particle"  ParticleSystem "glow", playing while active
//       6 "pillar_left", 7 "pillar_right", 8 "beam" (across the front, carrying the
//                                  screen; the calculator has no roof)
//   "ladder"           at world height 0: the place for Stairs
//       "step_0" ... "step_58"    mesh "ladder_step", renderer off until raised
//       "markers" > "marker_0" ... "marker_11"   each: 0 "marker_plate" (renderer to
//                                  flash), 1 "marker_label" (k >= 1)
//       "ladder_head"
//   "ladder_entrance"  tag "ladder_entrance", layer 0, collider
#include "platform/runtime/Math.h"
#include "platform/runtime/Template.h"

#include <functional>
#include <vector>

namespace cw {
class Node;
class TextLabel;
class ParticleSystem;
} // namespace cw

namespace cubeway::scenes::templates {

struct LevelEndTemplate {
    // Name of every instance's root node.
    static constexpr const char* kName = "LevelEnd";
    // The generator places the root this high above the surface; children reach down by it.
    static constexpr float kLift = 5.5f;
    // Local z of the pieces along the run (see above).
    static constexpr float kEntryZ = -20.0f;
    static constexpr float kCalculatorZ = 8.0f;
    // Length of the calculator along the run (its pillars and its trigger).
    static constexpr float kCalculatorDepth = 14.0f;
    static constexpr float kLadderEntranceZ = 15.0f;
    // The ladder: step i at z kFirstStepZ + kStepRun i, rising to world height
    // kStepBase + kStepRise i.
    static constexpr int kStepCount = 59;
    // Marker steps, one per success degree 0 to 11.
    static constexpr int kMarkerCount = 12;
    static constexpr float kFirstStepZ = kLadderEntranceZ + 1.6f;
    static constexpr float kStepRun = 0.8f;
    static constexpr float kStepRise = 0.4f;
    static constexpr float kStepBase = 0.2f;
    // Drawn height of a step about its node: the top is 0.6 above the node.
    static constexpr float kStepHeight = 1.2f;
    // World height of a step before it rises (hidden under the floor).
    static constexpr float kHiddenStepHeight = -1.0f;

    // The nodes a hook gets to add behaviour to (Calculator, Stairs).
    struct Nodes {
        cw::Node& root;
        cw::Node& entry;
        cw::Node& calculator;
        cw::Node& depositZone;
        cw::TextLabel& totalLabel;
        cw::ParticleSystem& particle;
        cw::ParticleSystem& levelEndConfetti;
        cw::ParticleSystem& levelEndParticle;
        cw::Node& ladder;
        // Bottom up; stairsTr of the ladder.
        std::vector<cw::Node*> steps;
        // Indexed by success degree 0 to 11; bigStairsTr of the ladder.
        std::vector<cw::Node*> markers;
        cw::Node& ladderHead;
        cw::Node& ladderEntrance;
    };
    // Called at the end of every build with the new instance's nodes.
    using Extend = std::function<void(const Nodes&)>;

    // A new template value.
    static cw::Template Make(Extend extend = {});
};

} // namespace cubeway::scenes::templates
