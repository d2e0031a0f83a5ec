#pragma once

// Where the cubes of a cut stack land: a node whose children, in order, mark the landing
// spot of the first, second ... spilled cube. The stack mover places the layout 12 units
// ahead of the first empty slot of the visible stack (1 unit below it) and drops each
// spilled cube 8 units beyond its mark.
//
// Layout of an instance: "spread_layout" with kMarks children "mark_0" ... in a grid of
// kColumns across the platform and kMarks / kColumns rows along +z. Columns are filled
// from the centre line outward (0, -2.4, +2.4, -4.8, +4.8), rows from the near one on, so
// a small spill lands in the middle of the platform. Marks sit kMarkDrop below the root,
// which puts a spilled cube's centre at the loose cubes' rest height.
#include "platform/runtime/Template.h"

namespace cubeway::scenes::templates {

struct SpreadLayoutTemplate {
    SpreadLayoutTemplate() = delete;

    // Name of every instance's root node.
    static constexpr const char* kName = "spread_layout";
    // Number of landing marks: one for every slot of the visible stack.
    static constexpr int kMarks = 40;
    // Marks per row, across the platform.
    static constexpr int kColumns = 5;
    // Spacing of the marks across (x) and along (z) the platform.
    static constexpr float kSpacing = 2.4f;
    // Height of the marks below the root node: the root sits 1 below a slot, 1.7 above
    // the surface, and a cube rests with its centre 0.9 above it.
    static constexpr float kMarkDrop = 0.8f;

    // A new template value.
    static cw::Template Make();
};

} // namespace cubeway::scenes::templates
