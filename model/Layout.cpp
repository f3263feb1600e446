// Automatic layout: blocks on a grid of 8 columns by 50 rows, right to left from the blocks that
// drive nothing, then pins re-placed around their blocks and every wire rebuilt from the pins. The
// placement gives a source the column of the first block that reaches it; one that also feeds a
// block further left is then moved left of it, so that its wire need not run back through the
// blocks between.
#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"
#include "res/resource.h"
#include "model/Diagram.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <set>
#include <unordered_set>

namespace {

constexpr int kGridRows = 50;
constexpr int kGridColumns = 8;
constexpr int kMaxColumnEntries = 50;
constexpr int kFirstColumnX = 65;
constexpr int kFirstRowY = 40;

// Room kept free between a row's blocks and captions and the names of the row below, for the
// level runs of the wires that pass between them: two lanes a readable gap apart and from both.
constexpr int kLaneRoom = 16;
// Room under the last row of a page, so that wires leaving it downwards have a lane above the
// page's lower edge.
constexpr int kPageBottomRoom = 16;
// A block's texts stand at least this far below a page's upper edge.
constexpr int kPageTopRoom = 8;

int ColumnStep()
{
    return diagram::LayoutColumnStep();
}

int RowStep()
{
    return diagram::LayoutRowStep();
}

// Grid cell of any row: a column whose blocks queue several sources each can count past the
// grid's 50 rows, and those blocks continue downwards on the same pitch.
CPoint CellAt(const std::array<std::array<CPoint, 8>, 50> &grid, int nRow, int nColumn)
{
    if (nRow >= 0 && nRow < kGridRows)
        return grid[static_cast<std::size_t>(nRow)][static_cast<std::size_t>(nColumn)];
    return CPoint{65 + nColumn * ColumnStep(), 40 + nRow * RowStep()};
}

void PlacePin(CPinInfo &pin, const CItemBase &item)
{
    const int x = item.m_nX;
    const int y = item.m_nY;
    const int k = diagram::LeadingNumber(pin.m_strPin);
    const int nMode = diagram::ItemMode(&item);
    const bool output = pin.IsOutput();
    switch (item.m_nType) {
    case ITEM_SPLIT:
        pin.m_nX = output ? x + 48 : x;
        pin.m_nY = y + 12;
        return;
    case ITEM_TIMER:
        if (output) {
            pin.m_nX = x + 60;
            pin.m_nY = y + (nMode == 6 ? 15 : 20) * (k + 1);
        } else {
            pin.m_nX = x;
            pin.m_nY = y + (nMode == 0 || nMode == 4 ? 20 : 15) * k;
        }
        return;
    case ITEM_COUNTER:
        if (output) {
            pin.m_nX = x + 60;
            pin.m_nY = y + 20 * (k + 1);
        } else if (nMode == 7) {
            static constexpr double kOffsets[] = {3.75, 15.0, 27.5, 40.0, 52.5};
            pin.m_nX = x;
            if (k >= 1 && k <= 5)
                pin.m_nY = diagram::TruncToInt(y + kOffsets[k - 1]);
        } else {
            // The pitch every other creator of a counter gives its four inputs (60 / 5), and the
            // one its picture draws: at 15 the inputs would leave their stubs, the last one onto
            // the block's bottom edge.
            pin.m_nX = x;
            pin.m_nY = y + 12 * k;
        }
        return;
    case ITEM_ANALOG_COMPARE:
        if (output) {
            pin.m_nX = x + 60;
            pin.m_nY = y + 30;
        } else {
            pin.m_nX = x;
            pin.m_nY = y + (nMode >= 0 && nMode <= 2 ? 12 : 15) * k;
        }
        return;
    default: {
        if (output) {
            pin.m_nX = x + 60;
            pin.m_nY = y + 30;
            return;
        }
        int n = item.m_nInputCount;
        if (item.m_nType >= ITEM_HMI && item.m_nType <= ITEM_LINK)
            n += 1;
        // A pitch divisor below 1 (a damaged file) stacks the inputs at the pitch of one input.
        pin.m_nX = x;
        pin.m_nY = y + k * (60 / std::max(n, 1));
        return;
    }
    }
}

// A wire that skips columns leaves its source level and turns in the gap before the block it
// feeds: with two bends that is its only route past the blocks between, so the source's row must
// be clear from the source to that gap. A source whose row is not moves, within its column, to
// the nearest row that is and where it stands in no other such wire's way.
void ClearRowsForLongWires(CItemList &items, CPinList &pins)
{
    const int nColStep = diagram::LayoutColumnStep();
    const int nRowStep = diagram::LayoutRowStep();
    const auto columnOf = [&](const CItemBase &item) { return (item.m_nX - kFirstColumnX) / nColStep; };
    const auto rowOf = [&](const CItemBase &item) { return (item.m_nY - kFirstRowY) / nRowStep; };
    const diagram::CDiagramIndex index(items, pins);
    const int nItems = items.GetCount();
    // The farthest column each block feeds past the next one, -1 when it feeds none that far.
    std::vector<int> farthest(static_cast<std::size_t>(nItems), -1);
    for (const CPinInfo &pin : pins) {
        if (pin.IsOutput() || pin.m_strPeer.empty())
            continue;
        const std::vector<int> &sources = index.ItemsNamed(pin.m_strPeer);
        const std::vector<int> &targets = index.ItemsNamed(pin.m_strOwner);
        if (sources.empty() || targets.empty())
            continue;
        const CItemBase &source = *items[sources.front()];
        const int nTarget = columnOf(*items[targets.front()]);
        if (source.m_nType != ITEM_SPLIT && nTarget > columnOf(source) + 1) {
            int &far = farthest[static_cast<std::size_t>(sources.front())];
            far = std::max(far, nTarget);
        }
    }
    std::map<std::pair<int, int>, int> occupant;
    int nLastRow = 0;
    for (int i = 0; i < nItems; ++i) {
        occupant[{columnOf(*items[i]), rowOf(*items[i])}] = i;
        nLastRow = std::max(nLastRow, rowOf(*items[i]));
    }
    // The cells the wires of block s pass when it stands on row r.
    const auto rowClear = [&](int s, int r) {
        for (int c = columnOf(*items[s]) + 1; c < farthest[static_cast<std::size_t>(s)]; ++c) {
            const auto it = occupant.find({c, r});
            if (it != occupant.end() && it->second != s)
                return false;
        }
        return true;
    };
    const auto inAnotherWay = [&](int s, int c, int r) {
        for (int k = 0; k < nItems; ++k) {
            if (k != s && rowOf(*items[k]) == r && columnOf(*items[k]) < c && farthest[static_cast<std::size_t>(k)] > c)
                return true;
        }
        return false;
    };
    for (int s = 0; s < nItems; ++s) {
        if (farthest[static_cast<std::size_t>(s)] < 0)
            continue;
        CItemBase &source = *items[s];
        const int nColumn = columnOf(source);
        const int nRow = rowOf(source);
        if (rowClear(s, nRow))
            continue;
        std::optional<int> found;
        for (int d = 1; !found && nRow + d <= nLastRow + 1; ++d) {
            for (const int r : {nRow + d, nRow - d}) {
                if (r >= 0 && !occupant.count({nColumn, r}) && rowClear(s, r) && !inAnotherWay(s, nColumn, r)) {
                    found = r;
                    break;
                }
            }
        }
        if (!found)
            continue;
        occupant.erase({nColumn, nRow});
        occupant[{nColumn, *found}] = s;
        nLastRow = std::max(nLastRow, *found);
        source.m_nY = kFirstRowY + *found * nRowStep;
        for (const int n : index.PinsOf(source.m_strName))
            PlacePin(pins[n], source);
    }
}

} // namespace

void CDiagram::AutoLayout()
{
    LayoutGrid();
    PullSourcesLeft();
    PlaceLoopsForClearWires();
    if (std::all_of(m_items.begin(), m_items.end(), [](const auto &pItem) { return pItem->m_bPlaced != 0; }))
        ClearRowsForLongWires(m_items, m_pins);
    SpaceRows();

    int nMaxY = 0;
    for (const auto &pItem : m_items)
        nMaxY = std::max(nMaxY, pItem->m_nY);
    m_nPages = (nMaxY + 64) / g_nPageHeight + 1;

    m_wires.RemoveAll();
    for (CPinInfo &pin : m_pins)
        pin.m_nLinkCount = 0;

    // Every wire is rebuilt from its input pin's peer data alone.
    const diagram::CDiagramIndex index(m_items, m_pins);
    for (int nIn = 0; nIn < m_pins.GetCount(); ++nIn) {
        if (m_pins[nIn].m_strPeer.empty())
            continue;
        for (const int nOut : index.PinsWithId(m_pins[nIn].m_nPeerIndex)) {
            const CPinInfo &out = m_pins[nOut];
            if (out.IsOutput() && out.m_strOwner == m_pins[nIn].m_strPeer)
                diagram::AppendConnectedWire(m_pins, m_wires, nOut, nIn);
        }
    }
}

void CDiagram::LayoutGrid()
{
    const int nColStep = ColumnStep();
    const int nRowStep = RowStep();
    for (int r = 0; r < kGridRows; ++r) {
        for (int c = 0; c < kGridColumns; ++c)
            m_ptLayoutGrid[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] =
                CPoint{65 + c * nColStep, 40 + r * nRowStep};
    }

    const diagram::CDiagramIndex index(m_items, m_pins);
    for (CPinInfo &pin : m_pins)
        pin.m_nLinkCount = 0;
    for (const CPinInfo &in : m_pins) {
        if (in.m_strPeer.empty())
            continue;
        for (const int nOut : index.PinsWithId(in.m_nPeerIndex)) {
            CPinInfo &out = m_pins[nOut];
            if (out.IsOutput() && out.m_strOwner == in.m_strPeer)
                out.m_nLinkCount += 1;
        }
    }

    // The right-most column: message, PWM, shift and link blocks, then every block that drives
    // nothing.
    std::deque<int> column;
    for (int i = 0; i < m_items.GetCount(); ++i) {
        CItemBase *pItem = m_items[i];
        pItem->m_bPlaced = 0;
        if (pItem->m_nType >= ITEM_HMI && pItem->m_nType <= ITEM_LINK)
            column.push_back(i);
    }
    // Outputs are asked for by the numbers 0 to 2. A junction's exit half numbers its output ""
    // and so always starts in the right-most column; the block it feeds queues it again, and its
    // last placement, one column to the left, is where it stays.
    auto drives = [&](const CItemBase &item, int nPin) {
        const std::string &name = item.m_strName;
        const std::string number = std::to_string(nPin);
        bool linked = false;
        for (const int n : index.PinsOf(name)) {
            const CPinInfo &pin = m_pins[n];
            if (pin.IsOutput() && pin.m_strPin == number && pin.m_nLinkCount != 0) {
                linked = true;
                break;
            }
        }
        if (!linked || nPin == 0)
            return linked;
        for (const int n : index.PinsOf(name)) {
            if (m_pins[n].m_strPeer == name)
                return false;
        }
        return true;
    };
    for (int i = 0; i < m_items.GetCount(); ++i) {
        const CItemBase *pItem = m_items[i];
        if (pItem->m_nType >= ITEM_HMI && pItem->m_nType <= ITEM_LINK)
            continue;
        if (!drives(*pItem, 0) && !drives(*pItem, 1) && !drives(*pItem, 2))
            column.push_back(i);
    }
    PlaceItem(std::move(column), kGridColumns - 1);
}

void CDiagram::PlaceItem(std::deque<int> column, int nColumn)
{
    const diagram::CDiagramIndex index(m_items, m_pins);
    nColumn = std::clamp(nColumn, 0, kGridColumns - 1);

    // One column per pass; every level beyond the eighth goes into column 0 again.
    while (!column.empty()) {
        if (static_cast<int>(column.size()) > kMaxColumnEntries) {
            ReportModelMessage(IDS_LAYOUT_COLUMN_FULL);
            return;
        }
        std::deque<int> next;
        std::unordered_set<std::string> queued;
        int nRow = 0;

        auto queueFirstUnplaced = [&](const std::string &name) {
            if (queued.count(name) != 0)
                return;
            for (const int n : index.ItemsNamed(name)) {
                if (!m_items[n]->m_bPlaced) {
                    next.push_back(n);
                    queued.insert(name);
                    ++nRow;
                    return;
                }
            }
        };

        for (const int nItem : column) {
            CItemBase *pItem = m_items.GetAt(nItem);
            if (pItem == nullptr)
                continue;
            const int nRowAtStart = nRow;
            const CPoint cell = CellAt(m_ptLayoutGrid, nRow, nColumn);
            pItem->m_nX = cell.x;
            pItem->m_nY = cell.y;
            pItem->m_bPlaced = 1;

            const std::vector<int> &ownPins = index.PinsOf(pItem->m_strName);
            for (const int nPin : ownPins)
                PlacePin(m_pins[nPin], *pItem);

            // Sources of wired inputs in pin-list order; an exit half also queues its entry half,
            // which happens while the first pin of the whole list is visited.
            const bool exitHalf = pItem->m_nType == ITEM_SPLIT && diagram::LeadingNumber(pItem->m_strName) % 2 == 0;
            bool partnerDone = !exitHalf || m_pins.IsEmpty();
            for (const int nPin : ownPins) {
                if (!partnerDone && nPin > 0) {
                    queueFirstUnplaced(diagram::JunctionPartnerName(pItem->m_strName));
                    partnerDone = true;
                }
                const CPinInfo &pin = m_pins[nPin];
                if (pin.m_nPeerPin != 0)
                    queueFirstUnplaced(pin.m_strPeer);
                if (!partnerDone && nPin == 0) {
                    queueFirstUnplaced(diagram::JunctionPartnerName(pItem->m_strName));
                    partnerDone = true;
                }
            }
            if (!partnerDone)
                queueFirstUnplaced(diagram::JunctionPartnerName(pItem->m_strName));

            if (nRow == nRowAtStart)
                ++nRow;
        }
        column = std::move(next);
        nColumn = std::max(nColumn - 1, 0);
    }
}

void CDiagram::PullSourcesLeft()
{
    // Only a complete placement is on the grid; a refused column keeps its old positions.
    for (const auto &pItem : m_items) {
        if (!pItem->m_bPlaced)
            return;
    }
    const int nColStep = ColumnStep();
    const int nRowStep = RowStep();
    const auto columnOf = [&](const CItemBase &item) { return (item.m_nX - kFirstColumnX) / nColStep; };
    const auto rowOf = [&](const CItemBase &item) { return (item.m_nY - kFirstRowY) / nRowStep; };

    const diagram::CDiagramIndex index(m_items, m_pins);
    const auto itemNamed = [&](const std::string &name) -> int {
        const std::vector<int> &found = index.ItemsNamed(name);
        return found.empty() ? -1 : found.front();
    };
    // Who feeds whom, by block index.
    std::vector<std::vector<int>> feeds(static_cast<std::size_t>(m_items.GetCount()));
    for (const CPinInfo &pin : m_pins) {
        if (pin.m_strPeer.empty() || pin.IsOutput())
            continue;
        const int nSource = itemNamed(pin.m_strPeer);
        const int nTarget = itemNamed(pin.m_strOwner);
        if (nSource >= 0 && nTarget >= 0 && nSource != nTarget)
            feeds[static_cast<std::size_t>(nSource)].push_back(nTarget);
    }
    // A wire into a block that leads back to its source closes a loop: no column order can put
    // the source left of it.
    const auto reaches = [&](int nFrom, int nTo) {
        std::vector<char> seen(feeds.size(), 0);
        std::vector<int> stack{nFrom};
        while (!stack.empty()) {
            const int n = stack.back();
            stack.pop_back();
            if (n == nTo)
                return true;
            if (seen[static_cast<std::size_t>(n)])
                continue;
            seen[static_cast<std::size_t>(n)] = 1;
            for (const int next : feeds[static_cast<std::size_t>(n)])
                stack.push_back(next);
        }
        return false;
    };
    std::vector<std::vector<int>> forward(feeds.size());
    for (std::size_t s = 0; s < feeds.size(); ++s) {
        for (const int t : feeds[s]) {
            if (!reaches(t, static_cast<int>(s)))
                forward[s].push_back(t);
        }
    }

    std::set<std::pair<int, int>> occupied;
    for (const auto &pItem : m_items)
        occupied.insert({columnOf(*pItem), rowOf(*pItem)});

    // Each move takes a block at least one column left, so this ends.
    for (bool moved = true; moved;) {
        moved = false;
        for (int i = 0; i < m_items.GetCount(); ++i) {
            CItemBase &source = *m_items[i];
            // Junction halves stay beside each other, where the layout put the pair.
            if (source.m_nType == ITEM_SPLIT)
                continue;
            int nLeftmost = INT_MAX;
            int nRowNear = rowOf(source);
            for (const int t : forward[static_cast<std::size_t>(i)]) {
                const int c = columnOf(*m_items[t]);
                if (c < nLeftmost) {
                    nLeftmost = c;
                    nRowNear = rowOf(*m_items[t]);
                }
            }
            const int nColumn = columnOf(source);
            if (nLeftmost == INT_MAX || nColumn < nLeftmost || nLeftmost < 1)
                continue;
            const int nTo = nLeftmost - 1;
            int nRow = nRowNear;
            for (int d = 0;; ++d) {
                if (!occupied.count({nTo, nRowNear + d})) {
                    nRow = nRowNear + d;
                    break;
                }
                if (nRowNear - d >= 0 && !occupied.count({nTo, nRowNear - d})) {
                    nRow = nRowNear - d;
                    break;
                }
            }
            occupied.erase({nColumn, rowOf(source)});
            occupied.insert({nTo, nRow});
            source.m_nX = kFirstColumnX + nTo * nColStep;
            source.m_nY = kFirstRowY + nRow * nRowStep;
            LayoutItemPins(&source);
            moved = true;
        }
    }
}

void CDiagram::PlaceLoopsForClearWires()
{
    for (const auto &pItem : m_items) {
        if (!pItem->m_bPlaced)
            return;
    }
    const int nColStep = ColumnStep();
    const int nRowStep = RowStep();
    const auto columnOf = [&](const CItemBase &item) { return (item.m_nX - kFirstColumnX) / nColStep; };
    const auto rowOf = [&](const CItemBase &item) { return (item.m_nY - kFirstRowY) / nRowStep; };
    const diagram::CDiagramIndex index(m_items, m_pins);
    const auto itemNamed = [&](const std::string &name) -> CItemBase * {
        const std::vector<int> &found = index.ItemsNamed(name);
        return found.empty() ? nullptr : m_items[found.front()];
    };
    // A wire coming down or up along the block's edge reaches the input without passing the tip
    // of another input.
    const auto reachable = [&](const CPinInfo &in) {
        bool above = false;
        bool below = false;
        for (const int n : index.PinsOf(in.m_strOwner)) {
            const CPinInfo &other = m_pins[n];
            if (other.IsOutput() || other.m_nId == in.m_nId)
                continue;
            above = above || other.m_nY < in.m_nY;
            below = below || other.m_nY > in.m_nY;
        }
        return !(above && below);
    };
    std::set<std::pair<int, int>> occupied;
    for (const auto &pItem : m_items)
        occupied.insert({columnOf(*pItem), rowOf(*pItem)});

    bool moved = false;
    for (int nIn = 0; nIn < m_pins.GetCount(); ++nIn) {
        const CPinInfo &in = m_pins[nIn];
        if (in.IsOutput() || in.m_strPeer.empty() || in.m_strPeer == in.m_strOwner || reachable(in))
            continue;
        CItemBase *pSource = itemNamed(in.m_strPeer);
        const CItemBase *pTarget = itemNamed(in.m_strOwner);
        if (pSource == nullptr || pTarget == nullptr || pSource->m_nType == ITEM_SPLIT ||
            pTarget->m_nType == ITEM_SPLIT || columnOf(*pSource) < columnOf(*pTarget))
            continue;
        // The wire that runs back once the source stands left of the block.
        bool clearBack = false;
        for (const int n : index.PinsOf(pSource->m_strName)) {
            const CPinInfo &q = m_pins[n];
            clearBack = clearBack || (!q.IsOutput() && q.m_strPeer == pTarget->m_strName && reachable(q));
        }
        const int nTo = columnOf(*pTarget) - 1;
        if (!clearBack || nTo < 0)
            continue;
        const int nRowNear = rowOf(*pTarget);
        int nRow = nRowNear;
        for (int d = 0;; ++d) {
            if (!occupied.count({nTo, nRowNear + d})) {
                nRow = nRowNear + d;
                break;
            }
            if (nRowNear - d >= 0 && !occupied.count({nTo, nRowNear - d})) {
                nRow = nRowNear - d;
                break;
            }
        }
        occupied.erase({columnOf(*pSource), rowOf(*pSource)});
        occupied.insert({nTo, nRow});
        pSource->m_nX = kFirstColumnX + nTo * nColStep;
        pSource->m_nY = kFirstRowY + nRow * nRowStep;
        for (const int n : index.PinsOf(pSource->m_strName))
            PlacePin(m_pins[n], *pSource);
        moved = true;
    }
    // The moved sources' own sources go left of them again.
    if (moved)
        PullSourcesLeft();
}

void CDiagram::SpaceRows()
{
    if (m_items.IsEmpty())
        return;
    for (const auto &pItem : m_items) {
        if (!pItem->m_bPlaced)
            return;
    }
    const int nRowStep = RowStep();
    const int nPage = g_nPageHeight;
    // What a row of the grid holds: how far its blocks' names and comments reach above the row's
    // top, and how far its blocks and value captions reach below it.
    struct Row
    {
        int above = 0;
        int depth = 0;
        std::vector<CItemBase *> items;
    };
    std::map<int, Row> byRow;
    for (const auto &pItem : m_items) {
        Row &row = byRow[(pItem->m_nY - kFirstRowY) / nRowStep];
        const CRect footprint = modeldraw::Footprint(*pItem);
        row.above = std::max(row.above, pItem->m_nY - footprint.top);
        row.depth = std::max(row.depth, footprint.bottom - pItem->m_nY);
        row.items.push_back(pItem.get());
    }
    // The grid's empty rows between the used ones keep a lane's room.
    std::vector<Row> rows(static_cast<std::size_t>(byRow.rbegin()->first + 1));
    for (auto &[nRow, row] : byRow) {
        if (nRow >= 0)
            rows[static_cast<std::size_t>(nRow)] = std::move(row);
        else
            rows.front().items.insert(rows.front().items.end(), row.items.begin(), row.items.end());
    }
    // The rows' tops for a least pitch nBase, each row at least as far below the one above as
    // their texts and a few wire lanes need, and none across a page boundary; gives the number
    // of pages they take.
    const auto stack = [&](int nBase, std::vector<int> &tops) {
        tops.assign(rows.size(), kFirstRowY);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            int y = kFirstRowY;
            if (r > 0)
                y = tops[r - 1] + std::max(nBase, rows[r - 1].depth + kLaneRoom + rows[r].above);
            const int top = y - rows[r].above;
            const int page = top / nPage;
            if (top - page * nPage < kPageTopRoom)
                y = page * nPage + kFirstRowY;
            else if (y + rows[r].depth + kPageBottomRoom > (page + 1) * nPage)
                y = (page + 1) * nPage + kFirstRowY;
            tops[r] = y;
        }
        return (tops.back() + rows.back().depth) / nPage + 1;
    };
    // The grid's pitch wherever it costs no page; closer rows where they save one.
    std::vector<int> tops;
    const int nFewest = stack(0, tops);
    for (int nBase = nRowStep; nBase >= 0; nBase -= 4) {
        if (stack(nBase, tops) <= nFewest)
            break;
    }
    const diagram::CDiagramIndex index(m_items, m_pins);
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (CItemBase *pItem : rows[r].items) {
            pItem->m_nY = tops[r];
            for (const int n : index.PinsOf(pItem->m_strName))
                PlacePin(m_pins[n], *pItem);
        }
    }
}

void CDiagram::LayoutItemPins(const CItemBase *pItem)
{
    if (pItem == nullptr)
        return;
    for (CPinInfo &pin : m_pins) {
        if (pin.m_strOwner == pItem->m_strName)
            PlacePin(pin, *pItem);
    }
}

namespace diagram {

int LayoutColumnStep()
{
    return (g_nPageWidth - 60) / 8;
}

int LayoutRowStep()
{
    return (g_nPageHeight - 60) / 5;
}

} // namespace diagram
