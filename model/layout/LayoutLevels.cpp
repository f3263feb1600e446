#include "model/layout/LayoutLevels.h"

#include <algorithm>
#include <utility>

namespace layout {

std::vector<int> AssignLevels(const CGraph &graph)
{
    const int nNodes = graph.NodeCount();
    std::vector<int> level(static_cast<std::size_t>(nNodes), -1);
    // Longest path to a block that drives nothing, walked without recursion: a program's chain
    // can be as long as it holds blocks.
    for (int nStart = 0; nStart < nNodes; ++nStart) {
        if (level[static_cast<std::size_t>(nStart)] >= 0)
            continue;
        std::vector<std::pair<int, std::size_t>> stack{{nStart, 0}};
        while (!stack.empty()) {
            auto &[n, next] = stack.back();
            const std::vector<int> &targets = graph.Targets(n);
            if (next < targets.size()) {
                const int t = targets[next++];
                if (level[static_cast<std::size_t>(t)] < 0)
                    stack.emplace_back(t, 0);
                continue;
            }
            int nLevel = 0;
            for (const int t : targets)
                nLevel = std::max(nLevel, level[static_cast<std::size_t>(t)] + 1);
            level[static_cast<std::size_t>(n)] = nLevel;
            stack.pop_back();
        }
    }
    return level;
}

} // namespace layout
