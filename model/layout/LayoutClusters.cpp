#include "model/layout/LayoutClusters.h"

#include <algorithm>
#include <set>

namespace layout {

int CutGroups(const std::vector<std::pair<int, int>> &edges, const std::vector<int> &clusterOf)
{
    std::set<std::pair<int, int>> groups;
    for (const auto &[a, b] : edges) {
        const int ca = clusterOf[static_cast<std::size_t>(a)];
        const int cb = clusterOf[static_cast<std::size_t>(b)];
        if (ca != cb)
            groups.insert({a, cb});
    }
    return static_cast<int>(groups.size());
}

namespace {

class CClustering
{
public:
    CClustering(int nNodes, const std::vector<std::pair<int, int>> &edges, int nMost)
        : m_nMost(std::max(nMost, 1)), m_targets(static_cast<std::size_t>(nNodes)),
          m_sources(static_cast<std::size_t>(nNodes)), m_neighbours(static_cast<std::size_t>(nNodes)),
          m_clusterOf(static_cast<std::size_t>(nNodes), -1)
    {
        for (const auto &[a, b] : edges) {
            if (a == b || a < 0 || b < 0 || a >= nNodes || b >= nNodes)
                continue;
            m_targets[static_cast<std::size_t>(a)].push_back(b);
            m_sources[static_cast<std::size_t>(b)].push_back(a);
            m_neighbours[static_cast<std::size_t>(a)].push_back(b);
            m_neighbours[static_cast<std::size_t>(b)].push_back(a);
        }
    }

    // From clusters grown along the wires, or from the blocks in their order: a program's
    // blocks in the order they were made often stand near the blocks they join.
    std::vector<int> Run(bool bGrow)
    {
        if (bGrow) {
            Grow();
        } else {
            // Three quarters full, so that single blocks can move between them.
            const int nFill = std::max(1, m_nMost - m_nMost / 4);
            for (std::size_t n = 0; n < m_clusterOf.size(); ++n) {
                const int c = static_cast<int>(n) / nFill;
                m_clusterOf[n] = c;
                if (static_cast<std::size_t>(c) >= m_size.size())
                    m_size.push_back(0);
                ++m_size[static_cast<std::size_t>(c)];
            }
        }
        Merge();
        Refine();
        // Clusters numbered from 0 in the order of their first node.
        std::vector<int> renumber(m_size.size(), -1);
        int nNext = 0;
        for (int &c : m_clusterOf) {
            if (renumber[static_cast<std::size_t>(c)] < 0)
                renumber[static_cast<std::size_t>(c)] = nNext++;
            c = renumber[static_cast<std::size_t>(c)];
        }
        return m_clusterOf;
    }

private:
    int ClusterOf(int n) const { return m_clusterOf[static_cast<std::size_t>(n)]; }

    // Each cluster from the first free node, taking the free node with the most wires into it
    // while it has room and one is joined to it.
    void Grow()
    {
        const int nNodes = static_cast<int>(m_clusterOf.size());
        std::vector<int> joins(static_cast<std::size_t>(nNodes), 0);
        for (int nSeed = 0; nSeed < nNodes; ++nSeed) {
            if (ClusterOf(nSeed) >= 0)
                continue;
            const int c = static_cast<int>(m_size.size());
            m_size.push_back(0);
            std::vector<int> frontier;
            int nNode = nSeed;
            while (nNode >= 0 && m_size[static_cast<std::size_t>(c)] < m_nMost) {
                m_clusterOf[static_cast<std::size_t>(nNode)] = c;
                ++m_size[static_cast<std::size_t>(c)];
                for (const int m : m_neighbours[static_cast<std::size_t>(nNode)]) {
                    if (ClusterOf(m) < 0 && joins[static_cast<std::size_t>(m)]++ == 0)
                        frontier.push_back(m);
                }
                nNode = -1;
                for (const int m : frontier) {
                    if (ClusterOf(m) < 0 &&
                        (nNode < 0 || joins[static_cast<std::size_t>(m)] > joins[static_cast<std::size_t>(nNode)] ||
                         (joins[static_cast<std::size_t>(m)] == joins[static_cast<std::size_t>(nNode)] && m < nNode)))
                        nNode = m;
                }
            }
            for (const int m : frontier)
                joins[static_cast<std::size_t>(m)] = 0;
        }
    }

    // The groups a node costs as a source where it stands in cluster c.
    int SourceGroups(int n, int c) const
    {
        std::set<int> others;
        for (const int t : m_targets[static_cast<std::size_t>(n)]) {
            const int ct = ClusterOf(t);
            if (ct != c)
                others.insert(ct);
        }
        return static_cast<int>(others.size());
    }

    // Whether source s has a target other than skip in cluster c.
    bool Feeds(int s, int c, int skip) const
    {
        for (const int t : m_targets[static_cast<std::size_t>(s)]) {
            if (t != skip && ClusterOf(t) == c)
                return true;
        }
        return false;
    }

    // How many groups moving node n to cluster c saves (negative: costs).
    int Gain(int n, int c) const
    {
        const int from = ClusterOf(n);
        int nGain = SourceGroups(n, from) - SourceGroups(n, c);
        std::set<int> seen;
        for (const int s : m_sources[static_cast<std::size_t>(n)]) {
            if (!seen.insert(s).second)
                continue;
            const int cs = ClusterOf(s);
            // The group (s, from) goes where n was s's last target there; (s, c) comes where n is
            // its first.
            if (cs != from && !Feeds(s, from, n))
                ++nGain;
            if (cs != c && !Feeds(s, c, n))
                --nGain;
        }
        return nGain;
    }

    // A cluster of less than half the room joins, whole, the cluster it shares the most wires
    // with that has room for it.
    void Merge()
    {
        for (bool bMerged = true; bMerged;) {
            bMerged = false;
            for (std::size_t c = 0; c < m_size.size(); ++c) {
                if (m_size[c] == 0 || m_size[c] * 2 > m_nMost)
                    continue;
                std::vector<int> shared(m_size.size(), 0);
                for (std::size_t n = 0; n < m_clusterOf.size(); ++n) {
                    if (m_clusterOf[n] != static_cast<int>(c))
                        continue;
                    for (const int m : m_neighbours[n]) {
                        if (ClusterOf(m) != static_cast<int>(c))
                            ++shared[static_cast<std::size_t>(ClusterOf(m))];
                    }
                }
                int best = -1;
                for (std::size_t o = 0; o < m_size.size(); ++o) {
                    if (shared[o] > 0 && m_size[o] + m_size[c] <= m_nMost &&
                        (best < 0 || shared[o] > shared[static_cast<std::size_t>(best)]))
                        best = static_cast<int>(o);
                }
                if (best < 0)
                    continue;
                for (int &k : m_clusterOf) {
                    if (k == static_cast<int>(c))
                        k = best;
                }
                m_size[static_cast<std::size_t>(best)] += m_size[c];
                m_size[c] = 0;
                bMerged = true;
            }
        }
    }

    // Single nodes move to a neighbouring cluster with room where that saves groups.
    void Refine()
    {
        constexpr int kMostSweeps = 8;
        for (int nSweep = 0; nSweep < kMostSweeps; ++nSweep) {
            bool bMoved = false;
            for (int n = 0; n < static_cast<int>(m_clusterOf.size()); ++n) {
                const int from = ClusterOf(n);
                if (m_size[static_cast<std::size_t>(from)] <= 1)
                    continue;
                int best = -1;
                int nBestGain = 0;
                for (const int m : m_neighbours[static_cast<std::size_t>(n)]) {
                    const int c = ClusterOf(m);
                    if (c == from || m_size[static_cast<std::size_t>(c)] >= m_nMost)
                        continue;
                    const int nGain = Gain(n, c);
                    if (nGain > nBestGain) {
                        nBestGain = nGain;
                        best = c;
                    }
                }
                if (best < 0)
                    continue;
                m_clusterOf[static_cast<std::size_t>(n)] = best;
                --m_size[static_cast<std::size_t>(from)];
                ++m_size[static_cast<std::size_t>(best)];
                bMoved = true;
            }
            if (!bMoved)
                break;
        }
    }

    int m_nMost;
    std::vector<std::vector<int>> m_targets;
    std::vector<std::vector<int>> m_sources;
    std::vector<std::vector<int>> m_neighbours;
    std::vector<int> m_clusterOf;
    std::vector<int> m_size;
};

} // namespace

std::vector<int> ClusterNodes(int nNodes, const std::vector<std::pair<int, int>> &edges, int nMost)
{
    if (nNodes <= 0)
        return {};
    std::vector<int> grown = CClustering(nNodes, edges, nMost).Run(true);
    std::vector<int> inOrder = CClustering(nNodes, edges, nMost).Run(false);
    return CutGroups(edges, inOrder) < CutGroups(edges, grown) ? inOrder : grown;
}

} // namespace layout
