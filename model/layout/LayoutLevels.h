#pragma once
// Levels: one level per column, counted from the right. A block that drives nothing (after the
// loops are broken) is at level 0, the right end of its part of the program; every other block
// one level left of the left-most block it feeds, so that a source stands just left of its
// first target and a wire that skips columns runs to the blocks further right.
#include "model/layout/LayoutGraph.h"

#include <vector>

namespace layout {

// Level of each node, 0 at the right end.
std::vector<int> AssignLevels(const CGraph &graph);

} // namespace layout
