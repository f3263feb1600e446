#pragma once
// Clusters: a program too big for one page cut into pieces of a page's size or less, so that few
// wires run between them. Every block that feeds blocks of another piece takes a junction pair
// for each such piece, and each pair is a pair of halves more on the pages: the cut is made where
// it costs the fewest (source, piece) groups, not the fewest wires.
#include <utility>
#include <vector>

namespace layout {

// The number of (source, other piece) groups of a cut: the pairs it costs.
int CutGroups(const std::vector<std::pair<int, int>> &edges, const std::vector<int> &clusterOf);

// The cluster of each of nNodes nodes, at most nMost nodes each, for the wires edges (from, to).
// Clusters grow from the first node not yet taken, in node order, each time by the node with the
// most wires into the cluster, or are the nodes in their order, whichever costs fewer groups once
// small clusters have joined the neighbour they share most with and single nodes have moved to
// the cluster where they cost fewer groups.
std::vector<int> ClusterNodes(int nNodes, const std::vector<std::pair<int, int>> &edges, int nMost);

} // namespace layout
