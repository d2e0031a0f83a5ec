/*
 * Derives each mark's grid cell from its index alone, so name, child order and position come from
 * one loop, and Make wraps that loop as the template's build function.
 */
#include "scenes/templates/SpreadLayoutTemplate.h"

#include "platform/runtime/Node.h"

#include <array>
#include <string>

namespace cubeway::scenes::templates {
namespace {

// Column offsets in units of kSpacing, from the centre line outward.
constexpr std::array<int, SpreadLayoutTemplate::kColumns> kColumnOrder{0, -1, 1, -2, 2};

void BuildSpreadLayout(cw::Node& root) {
    for (int j = 0; j < SpreadLayoutTemplate::kMarks; ++j) {
        // For j = 7, 7 % 5 = 2 picks offset 1 and 7 / 5 gives row 1, so mark_7 lies at x 2.4, y
        // -0.8, z 2.4.
        const int column =
            kColumnOrder[static_cast<std::size_t>(j % SpreadLayoutTemplate::kColumns)];
        const int row = j / SpreadLayoutTemplate::kColumns;
        cw::Node& mark = root.CreateChild("mark_" + std::to_string(j));
        mark.SetLocalPosition({static_cast<float>(column) * SpreadLayoutTemplate::kSpacing,
                               -SpreadLayoutTemplate::kMarkDrop,
                               static_cast<float>(row) * SpreadLayoutTemplate::kSpacing});
    }
}

} // namespace

cw::Template SpreadLayoutTemplate::Make() {
    return cw::Template(kName, BuildSpreadLayout);
}

} // namespace cubeway::scenes::templates
