// Automatic layout: blocks on a grid of 8 columns, right to left from the blocks that drive
// nothing, then pins re-placed around their blocks and every wire rebuilt from the pins. The
// placement gives a source the column of the first block that reaches it; one that also feeds a
// block further left is then moved left of it, so that its wire need not run back through the
// blocks between.
//
// A program deeper than the eight columns goes on in bands of rows, read like lines of text: the
// first levels in the top band, each band left to right, the blocks that drive nothing at the right
// of the last one, where a shallower program has them too. A wire from one band to another goes
// through a junction pair: its entry half beside the source, in the column that a band which goes
// on keeps free at its right, and its exit half beside the block it feeds, in the column that a
// band which is continued keeps free at its left. Every junction half stands beside the block it
// joins, whoever made the pair. A band the page cannot hold whole, once the halves have their rows,
// is cut where the next page begins and the pairs are made again, so that no wire runs from one
// page to another but through a pair.
#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"
#include "model/Diagram.h"
#include "model/layout/LayoutClusters.h"
#include "model/layout/LayoutGraph.h"
#include "model/layout/LayoutLevels.h"
#include "model/layout/LayoutOrder.h"
#include "model/layout/LayoutPages.h"

#include <algorithm>
#include <array>
#include <climits>
#include <map>
#include <optional>
#include <set>
#include <tuple>
#include <unordered_map>

namespace {

constexpr int kGridRows = 50;
constexpr int kGridColumns = 8;
constexpr int kFirstColumnX = 65;
constexpr int kFirstRowY = 40;

// Room kept free between a row's blocks and captions and the names of the row below, for the
// level runs of the wires that pass between them: two lanes a readable gap apart and from both.
constexpr int kLaneRoom = 16;
// Room under the last row of a page: the strip the printed title block covers, and above it a lane
// for the wires that leave the row downwards.
constexpr int kPageBottomRoom = diagram::kTitleStripHeight + 16;
// A block's texts stand at least this far below a page's upper edge.
constexpr int kPageTopRoom = 8;

// The columns of a band that another band continues, or that goes on in another: the first is
// kept for the exit halves of the wires that come in, the last for the entry halves of those that
// go on. The bottom band, with the blocks that drive nothing, keeps the right-most column for them.
constexpr int kBandFirstColumn = 1;
constexpr int kBandLastColumn = kGridColumns - 2;
// Where no column is left beside a block, a junction half stands in the page's margin, this far
// from the block's pins.
constexpr int kMarginGap = 13;
constexpr int kJunctionWidth = 48;
constexpr int kJunctionHeight = 24;
constexpr int kJunctionPinY = 12;
// A cell no block takes holds two junction halves, one above the other.
constexpr std::size_t kHalvesPerCell = 2;
// How often a band too tall for its page is cut and the pairs placed again: each cut takes the
// rows of a page off the band, so a few serve the tallest program a controller holds.
constexpr int kMostBandCuts = 8;

int ColumnStep()
{
    return diagram::LayoutColumnStep();
}

int RowStep()
{
    return diagram::LayoutRowStep();
}

// Division rounding down: the columns of levels deeper than the page's count to the left of 0
// until the bands fold them back.
int FloorDiv(int a, int b)
{
    return a >= 0 ? a / b : -((-(a + 1)) / b) - 1;
}

int ColumnX(int nColumn)
{
    return kFirstColumnX + nColumn * ColumnStep();
}

int RowY(int nRow)
{
    return kFirstRowY + nRow * RowStep();
}

int ColumnOf(const CItemBase &item)
{
    return FloorDiv(item.m_nX - kFirstColumnX, ColumnStep());
}

// A junction half beside a block stands level with that block's pin, within the block's row: its
// row is the one its own pin is in.
int RowOf(const CItemBase &item)
{
    return FloorDiv(item.m_nY + (item.m_nType == ITEM_SPLIT ? kJunctionPinY : 0) - kFirstRowY, RowStep());
}

// Grid cell of any row and column: a column whose blocks queue several sources each can count past
// the grid's 50 rows, and levels deeper than its 8 columns go on to the left of column 0; both
// continue on the same pitch until the bands fold the columns back onto the page.
CPoint CellAt(const std::array<std::array<CPoint, 8>, 50> &grid, int nRow, int nColumn)
{
    if (nRow >= 0 && nRow < kGridRows && nColumn >= 0 && nColumn < kGridColumns)
        return grid[static_cast<std::size_t>(nRow)][static_cast<std::size_t>(nColumn)];
    return CPoint{ColumnX(nColumn), RowY(nRow)};
}

bool IsEntryHalf(const CItemBase &item)
{
    return item.m_nType == ITEM_SPLIT && diagram::LeadingNumber(item.m_strName) % 2 != 0;
}

bool IsExitHalf(const CItemBase &item)
{
    return item.m_nType == ITEM_SPLIT && diagram::LeadingNumber(item.m_strName) % 2 == 0;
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

// Junction pairs carry a wire out of sight: the entry half takes it beside its source and the exit
// half gives it out beside the block it feeds. Such halves stand beside those blocks instead of on
// grid cells of their own, and the placement reads a wire through the pair as one from the source
// to the block fed. A half joined to no block, or only to other halves, keeps a cell of its own.
class CJunctionSides
{
public:
    CJunctionSides(const CItemList &items, const CPinList &pins, const diagram::CDiagramIndex &index)
        : m_items(items), m_index(index), m_anchor(static_cast<std::size_t>(items.GetCount()), -1)
    {
        // The first block each half feeds, in pin-list order.
        std::unordered_map<std::string, int> fed;
        for (const CPinInfo &pin : pins) {
            if (pin.IsOutput() || pin.m_strPeer.empty() || fed.count(pin.m_strPeer) != 0)
                continue;
            const int nOwner = ItemNamed(pin.m_strOwner);
            if (nOwner >= 0 && items[nOwner]->m_nType != ITEM_SPLIT)
                fed.emplace(pin.m_strPeer, nOwner);
        }
        for (int i = 0; i < items.GetCount(); ++i) {
            const CItemBase &item = *items[i];
            if (IsExitHalf(item)) {
                if (const auto it = fed.find(item.m_strName); it != fed.end())
                    m_anchor[static_cast<std::size_t>(i)] = it->second;
            } else if (IsEntryHalf(item)) {
                for (const int n : index.PinsOf(item.m_strName)) {
                    const CPinInfo &pin = pins[n];
                    if (pin.IsOutput() || pin.m_strPeer.empty())
                        continue;
                    const int nSource = ItemNamed(pin.m_strPeer);
                    if (nSource >= 0 && items[nSource]->m_nType != ITEM_SPLIT)
                        m_anchor[static_cast<std::size_t>(i)] = nSource;
                    break;
                }
            }
        }
    }

    // The block the half stands beside; -1 for a block, or a half, that takes a grid cell.
    int Anchor(int nItem) const
    {
        return nItem >= 0 && nItem < static_cast<int>(m_anchor.size()) ? m_anchor[static_cast<std::size_t>(nItem)]
                                                                         : -1;
    }
    bool Beside(int nItem) const { return Anchor(nItem) >= 0; }
    bool Beside(const std::string &name) const { return Beside(ItemNamed(name)); }

    // The block on the grid that an input wired from `peer` reads: through a pair whose exit half
    // stands beside its block, whatever is behind the entry half; "" when nothing on the grid is.
    std::string Behind(const std::string &peer) const
    {
        const int n = ItemNamed(peer);
        if (!Beside(n))
            return peer;
        if (!IsExitHalf(*m_items[n]))
            return {};
        return BehindEntry(n);
    }

    // What stands behind the entry half of the exit half nExit: the entry half's source when the
    // entry stands beside it, else the entry half itself; "" when the pair has no entry half.
    std::string BehindEntry(int nExit) const
    {
        const int nEntry = ItemNamed(diagram::JunctionPartnerName(m_items[nExit]->m_strName));
        if (nEntry < 0)
            return {};
        if (Beside(nEntry))
            return m_items[Anchor(nEntry)]->m_strName;
        return m_items[nEntry]->m_strName;
    }

private:
    int ItemNamed(const std::string &name) const
    {
        const std::vector<int> &found = m_index.ItemsNamed(name);
        return found.empty() ? -1 : found.front();
    }

    const CItemList &m_items;
    const diagram::CDiagramIndex &m_index;
    std::vector<int> m_anchor;
};

// The bands of grid rows a program deeper than the page's columns is folded into, from the top;
// a program that fits the columns is one band.
struct CBands
{
    std::vector<std::pair<int, int>> rows; // first row and end of each band
    // By item: the piece of the packing (a part, or a band or chunk of one) a block on the grid
    // stands in; -1 for a half beside its block and for what the placement did not place.
    std::vector<int> pieceOf;
    // Pieces of one part share a shelf: the shelving made a difference.
    bool bShared = false;

    int PieceOf(int nItem) const
    {
        return nItem >= 0 && static_cast<std::size_t>(nItem) < pieceOf.size() ? pieceOf[static_cast<std::size_t>(nItem)]
                                                                                : -1;
    }

    // Bands stand in order, each ending where the next begins: the first whose end is past the row.
    int BandOfRow(int nRow) const
    {
        const auto it =
            std::upper_bound(rows.begin(), rows.end(), nRow,
                             [](int r, const std::pair<int, int> &band) { return r < band.second; });
        if (it != rows.end())
            return static_cast<int>(it - rows.begin());
        return rows.empty() ? 0 : static_cast<int>(rows.size()) - 1;
    }
    int BandOf(const CItemBase &item) const { return BandOfRow(RowOf(item)); }
};

void PlacePins(CPinList &pins, const diagram::CDiagramIndex &index, const CItemBase &item)
{
    for (const int n : index.PinsOf(item.m_strName))
        PlacePin(pins[n], item);
}

// Every wire again from the input pins' peer data alone. Only pins are looked up, by id: a
// sorted list of them serves, in the order the pins stand.
void RebuildWiresFromPins(CDiagram &d)
{
    d.m_wires.RemoveAll();
    std::vector<std::pair<int, int>> byId; // pin id, pin index
    byId.reserve(static_cast<std::size_t>(d.m_pins.GetCount()));
    for (int n = 0; n < d.m_pins.GetCount(); ++n) {
        d.m_pins[n].m_nLinkCount = 0;
        byId.emplace_back(d.m_pins[n].m_nId, n);
    }
    std::sort(byId.begin(), byId.end());
    for (int nIn = 0; nIn < d.m_pins.GetCount(); ++nIn) {
        if (d.m_pins[nIn].m_strPeer.empty())
            continue;
        const int nPeer = d.m_pins[nIn].m_nPeerIndex;
        for (auto it = std::lower_bound(byId.begin(), byId.end(), std::make_pair(nPeer, INT_MIN));
             it != byId.end() && it->first == nPeer; ++it) {
            const CPinInfo &out = d.m_pins[it->second];
            if (out.IsOutput() && out.m_strOwner == d.m_pins[nIn].m_strPeer)
                diagram::AppendConnectedWire(d.m_pins, d.m_wires, it->second, nIn);
        }
    }
}

// An empty row at the end of band nBand: everything below moves down one row. index is the
// diagram's: blocks only move here.
void OpenRow(CDiagram &d, const diagram::CDiagramIndex &index, CBands &bands, int nBand)
{
    const int nAt = bands.rows[static_cast<std::size_t>(nBand)].second;
    for (const auto &pItem : d.m_items) {
        if (!pItem->m_bPlaced || RowOf(*pItem) < nAt)
            continue;
        pItem->m_nY += RowStep();
        PlacePins(d.m_pins, index, *pItem);
    }
    bands.rows[static_cast<std::size_t>(nBand)].second += 1;
    for (std::size_t b = static_cast<std::size_t>(nBand) + 1; b < bands.rows.size(); ++b) {
        bands.rows[b].first += 1;
        bands.rows[b].second += 1;
    }
}

// A wire between blocks of two bands cannot run from one to the other with two bends without
// crossing the rows between, nor can one between two pieces of a part that stand side by side in
// a shelf without crossing the blocks between: it goes through a junction pair, as a user carries
// a wire across a page. One pair carries an output to every block it feeds in one piece of a band
// (an exit half's output feeds several inputs), so that the names of pairs last. Where the
// names (the user's pairs take theirs first) run short, the wires from one page to another get
// the names first, those across the most page lines before the rest: a wire between two bands of
// one page can still be drawn, and one left across a page line then runs to the next page only,
// not down through the pages between. pageOf gives the page of each block as the last pass left
// it.
void CarryWiresBetweenBands(CDiagram &d, const CBands &bands, const std::vector<int> &pageOf, bool bPairPerColumn)
{
    RebuildWiresFromPins(d);
    const diagram::CDiagramIndex index(d.m_items, d.m_pins);
    const auto itemOf = [&](const std::string &name) {
        const std::vector<int> &found = index.ItemsNamed(name);
        if (found.empty() || d.m_items[found.front()]->m_nType == ITEM_SPLIT)
            return -1;
        return found.front();
    };
    const auto pageOfItem = [&](int i) {
        return static_cast<std::size_t>(i) < pageOf.size() ? pageOf[static_cast<std::size_t>(i)]
                                                           : d.m_items[i]->m_nY / g_nPageHeight;
    };
    // The crossing wires by output pin, band and piece they go to, each group in wire order.
    using CKey = std::tuple<int, int, int>;
    std::map<CKey, std::vector<int>> groups;
    std::vector<CKey> order;
    std::map<CKey, int> acrossPages; // page lines the group's wires cross, the most of them
    for (int w = 0; w < d.m_wires.GetCount(); ++w) {
        const int nSource = itemOf(d.m_wires[w].m_strFrom);
        const int nTarget = itemOf(d.m_wires[w].m_strTo);
        if (nSource < 0 || nTarget < 0)
            continue;
        const int nFrom = bands.BandOf(*d.m_items[nSource]);
        const int nTo = bands.BandOf(*d.m_items[nTarget]);
        if (nFrom == nTo && bands.PieceOf(nSource) == bands.PieceOf(nTarget))
            continue;
        const CKey key{d.m_wires[w].m_nFromPin, nTo, bands.PieceOf(nTarget)};
        std::vector<int> &group = groups[key];
        if (group.empty())
            order.push_back(key);
        group.push_back(w);
        if (pageOfItem(nSource) != pageOfItem(nTarget)) {
            int &span = acrossPages[key];
            span = std::max(span, std::abs(pageOfItem(nSource) - pageOfItem(nTarget)));
        }
    }
    if (order.empty())
        return;
    const auto spanOf = [&](const CKey &key) {
        const auto it = acrossPages.find(key);
        return it == acrossPages.end() ? 0 : it->second;
    };
    const std::vector<std::string> freeNames = d.FreeJunctionNames();
    const std::size_t nFree = freeNames.size();
    if (order.size() > nFree)
        std::stable_sort(order.begin(), order.end(), [&](const CKey &a, const CKey &b) { return spanOf(a) > spanOf(b); });
    // One exit half stands beside the blocks it feeds only where they stand in one column: with
    // bPairPerColumn, where names are left over, a group whose blocks stand in a few columns takes
    // a pair for each column, each exit half beside its own blocks. A group over more columns
    // keeps one pair: its source's entry halves would crowd the rows beside it, and the pages.
    constexpr std::size_t kMostClusters = 3;
    std::vector<std::vector<int>> pairs;
    // Half the names left over at most: a band the extra halves make too tall is cut, and its
    // pieces' wires need names of their own.
    std::size_t nSpare = nFree > order.size() ? (nFree - order.size()) / 2 : 0;
    for (const CKey &key : order) {
        if (!bPairPerColumn) {
            pairs.push_back(groups[key]);
            continue;
        }
        std::vector<int> group = groups[key];
        const auto cellOf = [&](int w) {
            const CItemBase &target = *d.m_items[itemOf(d.m_wires[w].m_strTo)];
            return std::make_pair(ColumnOf(target), RowOf(target));
        };
        std::stable_sort(group.begin(), group.end(), [&](int a, int b) { return cellOf(a) < cellOf(b); });
        std::vector<std::vector<int>> clusters;
        for (const int w : group) {
            if (clusters.empty() || cellOf(clusters.back().front()).first != cellOf(w).first)
                clusters.emplace_back();
            clusters.back().push_back(w);
        }
        if (clusters.size() > 1 && clusters.size() <= kMostClusters && clusters.size() - 1 <= nSpare) {
            nSpare -= clusters.size() - 1;
            for (std::vector<int> &cluster : clusters)
                pairs.push_back(std::move(cluster));
        } else {
            pairs.push_back(groups[key]);
        }
    }
    // The cut wire keeps its index and the pair's second wire is appended, so the indices of the
    // wires still to cut hold.
    auto nextName = freeNames.begin();
    for (const std::vector<int> &group : pairs) {
        if (nextName == freeNames.end() || !d.InsertSplitPoint(group.front(), *nextName))
            break;
        ++nextName;
        const CPinInfo exit = d.m_pins[d.m_pins.GetCount() - 1];
        for (std::size_t k = 1; k < group.size(); ++k) {
            const int nIn = d.m_pins.FindIndexById(d.m_wires[group[k]].m_nToPin);
            if (nIn < 0)
                continue;
            CPinInfo &in = d.m_pins[nIn];
            in.m_strPeer = exit.m_strOwner;
            in.m_nPeerIndex = exit.m_nId;
            in.m_nPeerPin = 1;
        }
    }
    RebuildWiresFromPins(d);
}

// A wire that skips columns leaves its source level and turns in the gap before the block it
// feeds: with two bends that is its only route past the blocks between, so the source's row must
// be clear from the source to that gap. A source whose row is not moves, within its column and its
// band, to the nearest row that is and where it stands in no other such wire's way.
void ClearRowsForLongWires(CDiagram &d, const diagram::CDiagramIndex &index, const CJunctionSides &sides,
                           CBands &bands)
{
    CItemList &items = d.m_items;
    CPinList &pins = d.m_pins;
    const int nItems = items.GetCount();
    const auto onGrid = [&](int n) { return n >= 0 && !sides.Beside(n); };
    // The farthest column of its band each block feeds past the next one, -1 when it feeds none
    // that far.
    std::vector<int> farthest(static_cast<std::size_t>(nItems), -1);
    for (const CPinInfo &pin : pins) {
        if (pin.IsOutput() || pin.m_strPeer.empty())
            continue;
        const std::vector<int> &sources = index.ItemsNamed(pin.m_strPeer);
        const std::vector<int> &targets = index.ItemsNamed(pin.m_strOwner);
        if (sources.empty() || targets.empty() || !onGrid(sources.front()) || !onGrid(targets.front()))
            continue;
        const CItemBase &source = *items[sources.front()];
        const CItemBase &target = *items[targets.front()];
        const int nTarget = ColumnOf(target);
        if (source.m_nType != ITEM_SPLIT && nTarget > ColumnOf(source) + 1 && bands.BandOf(source) == bands.BandOf(target)) {
            int &far = farthest[static_cast<std::size_t>(sources.front())];
            far = std::max(far, nTarget);
        }
    }
    std::map<std::pair<int, int>, int> occupant;
    for (int i = 0; i < nItems; ++i) {
        if (onGrid(i))
            occupant[{ColumnOf(*items[i]), RowOf(*items[i])}] = i;
    }
    // The cells the wires of block s pass when it stands on row r.
    const auto rowClear = [&](int s, int r) {
        for (int c = ColumnOf(*items[s]) + 1; c < farthest[static_cast<std::size_t>(s)]; ++c) {
            const auto it = occupant.find({c, r});
            if (it != occupant.end() && it->second != s)
                return false;
        }
        return true;
    };
    const auto inAnotherWay = [&](int s, int c, int r) {
        for (int k = 0; k < nItems; ++k) {
            if (k != s && onGrid(k) && RowOf(*items[k]) == r && ColumnOf(*items[k]) < c &&
                farthest[static_cast<std::size_t>(k)] > c)
                return true;
        }
        return false;
    };
    const int nLastBand = static_cast<int>(bands.rows.size()) - 1;
    for (int s = 0; s < nItems; ++s) {
        if (farthest[static_cast<std::size_t>(s)] < 0)
            continue;
        CItemBase &source = *items[s];
        const int nColumn = ColumnOf(source);
        const int nRow = RowOf(source);
        if (rowClear(s, nRow))
            continue;
        // The last band may grow by a row; the others keep theirs.
        const int nBand = bands.BandOfRow(nRow);
        const int nFirst = bands.rows[static_cast<std::size_t>(nBand)].first;
        const int nLast = bands.rows[static_cast<std::size_t>(nBand)].second - (nBand == nLastBand ? 0 : 1);
        std::optional<int> found;
        for (int step = 1; !found && (nRow + step <= nLast || nRow - step >= nFirst); ++step) {
            for (const int r : {nRow + step, nRow - step}) {
                if (r >= nFirst && r <= nLast && !occupant.count({nColumn, r}) && rowClear(s, r) &&
                    !inAnotherWay(s, nColumn, r)) {
                    found = r;
                    break;
                }
            }
        }
        if (!found)
            continue;
        occupant.erase({nColumn, nRow});
        occupant[{nColumn, *found}] = s;
        if (*found >= bands.rows[static_cast<std::size_t>(nBand)].second)
            bands.rows[static_cast<std::size_t>(nBand)].second = *found + 1;
        source.m_nY = RowY(*found);
        PlacePins(pins, index, source);
    }
}

// An empty row at nAt within band nBand, beside a block that has no room for a junction half: the
// blocks from that row down move down one row, and every half placed so far moves with the block
// it stands beside, so that it stays a row's reach from it.
void OpenRowBeside(CDiagram &d, const diagram::CDiagramIndex &index, CBands &bands, int nBand, int nAt,
                   const std::vector<int> &halves, const std::vector<std::optional<std::pair<int, int>>> &placedAt,
                   const std::vector<int> &anchors)
{
    std::vector<char> moves(static_cast<std::size_t>(d.m_items.GetCount()), 0);
    std::vector<char> isHalf(moves.size(), 0);
    for (const int h : halves)
        isHalf[static_cast<std::size_t>(h)] = 1;
    for (int i = 0; i < d.m_items.GetCount(); ++i) {
        if (!isHalf[static_cast<std::size_t>(i)] && d.m_items[i]->m_bPlaced && RowOf(*d.m_items[i]) >= nAt)
            moves[static_cast<std::size_t>(i)] = 1;
    }
    for (std::size_t k = 0; k < halves.size(); ++k) {
        if (placedAt[k] && anchors[k] >= 0 && RowOf(*d.m_items[anchors[k]]) >= nAt)
            moves[static_cast<std::size_t>(halves[k])] = 1;
    }
    for (int i = 0; i < d.m_items.GetCount(); ++i) {
        if (!moves[static_cast<std::size_t>(i)])
            continue;
        d.m_items[i]->m_nY += RowStep();
        for (const int n : index.PinsOfItem(i))
            PlacePin(d.m_pins[n], *d.m_items[i]);
    }
    bands.rows[static_cast<std::size_t>(nBand)].second += 1;
    for (std::size_t b = static_cast<std::size_t>(nBand) + 1; b < bands.rows.size(); ++b) {
        bands.rows[b].first += 1;
        bands.rows[b].second += 1;
    }
}

// Left edge of a junction half in column c: an entry half at the column's left, an exit half
// ending where a block of the column ends; in the margins beside the page's first and last columns.
int HalfX(bool bEntry, int c)
{
    if (bEntry)
        return c >= kGridColumns ? ColumnX(kGridColumns - 1) + 60 + kMarginGap : ColumnX(c);
    return c < 0 ? kFirstColumnX - kMarginGap - kJunctionWidth : ColumnX(c) + 60 - kJunctionWidth;
}

// Every junction half that joins a block stands beside it: an entry half in the column right of
// its source, an exit half in the column left of the block it feeds, the page's margin where no
// column is left. On the block's own row when that cell is free, its pin level with the block's,
// so that their wire runs straight; else on the nearest row of the block's band with room, a new
// one at the band's end when none has. A half is small: a cell no block takes holds two, one
// above the other. Cells that a wire skipping columns passes stay free.
int PlaceJunctionHalves(CDiagram &d, const diagram::CDiagramIndex &index, const CJunctionSides &sides,
                        CBands &bands, bool bOpenRows)
{
    constexpr int kRightMargin = kGridColumns;
    constexpr int kLeftMargin = -1;
    // The lower pin of a cell's two halves stays this far into the row, above the texts of the
    // row below.
    constexpr int kLowestPin = 80;
    // A block's pin this far below its top or more is nearer the row below than the row above.
    constexpr int kLowerPinFrom = 36;
    CPinList &pins = d.m_pins;
    // The list holds the same blocks throughout (rows move them, nothing is added): the cells are
    // surveyed again after every row opened, hundreds of times in a big program, by pointer.
    std::vector<CItemBase *> item;
    for (const auto &pItem : d.m_items)
        item.push_back(pItem.get());
    std::vector<int> halves;
    for (int i = 0; i < static_cast<int>(item.size()); ++i) {
        if (sides.Beside(i))
            halves.push_back(i);
    }
    if (halves.empty())
        return 0;
    // Two halves of one cell: their pins this far apart keep the lower one's comment off the
    // upper one's picture.
    int nHalfPitch = kJunctionHeight + 16;
    for (const int h : halves) {
        for (const CRect &text : modeldraw::TextBoxes(*item[h]))
            nHalfPitch = std::max(nHalfPitch, kJunctionHeight + text.bottom - text.top);
    }
    std::vector<int> anchors;
    std::vector<std::optional<std::pair<int, int>>> placedAt(halves.size());
    // The cells no half may take, margins included, one flag each: surveyed again after every row
    // opened, which a big program does hundreds of times.
    constexpr int kCellColumns = kRightMargin - kLeftMargin + 1;
    std::vector<char> blocked;
    const auto cellAt = [&](int c, int r) -> std::optional<std::size_t> {
        if (c < kLeftMargin || c > kRightMargin || r < 0)
            return std::nullopt;
        return static_cast<std::size_t>(r) * kCellColumns + static_cast<std::size_t>(c - kLeftMargin);
    };
    const auto block = [&](int c, int r) {
        if (const std::optional<std::size_t> at = cellAt(c, r)) {
            if (*at >= blocked.size())
                blocked.resize((*at / kCellColumns + 1) * kCellColumns, 0);
            blocked[*at] = 1;
        }
    };
    const auto isBlocked = [&](int c, int r) {
        const std::optional<std::size_t> at = cellAt(c, r);
        return at && *at < blocked.size() && blocked[*at] != 0;
    };
    // The pin heights of the halves each cell holds, top to bottom, by the cell's flag's index. No
    // half is placed off the cells, nor asked about there: what stands there is not kept.
    std::vector<std::vector<int>> stacked;
    std::vector<int> offCells;
    const auto stackIn = [&](int c, int r) -> std::vector<int> & {
        const std::optional<std::size_t> at = cellAt(c, r);
        if (!at) {
            offCells.clear();
            return offCells;
        }
        if (*at >= stacked.size())
            stacked.resize((*at / kCellColumns + 1) * kCellColumns);
        return stacked[*at];
    };
    // The blocks on the grid with their texts, from each block's own corner: rows move them, not
    // their texts' extent.
    std::vector<std::pair<int, CRect>> footprints;
    for (int i = 0; i < static_cast<int>(item.size()); ++i) {
        if (!sides.Beside(i)) {
            const CRect footprint = modeldraw::Footprint(*item[i]);
            footprints.emplace_back(i,
                                    CRect(footprint.left - item[i]->m_nX, footprint.top - item[i]->m_nY,
                                          footprint.right - item[i]->m_nX, footprint.bottom - item[i]->m_nY));
        }
    }
    // The wires between two blocks on the grid, by the items they join: names do not change here.
    std::vector<std::pair<int, int>> gridWires;
    for (const CPinInfo &pin : pins) {
        if (pin.IsOutput() || pin.m_strPeer.empty())
            continue;
        const std::vector<int> &sources = index.ItemsNamed(pin.m_strPeer);
        const std::vector<int> &targets = index.ItemsNamed(pin.m_strOwner);
        if (!sources.empty() && !targets.empty() && !sides.Beside(sources.front()) && !sides.Beside(targets.front()))
            gridWires.emplace_back(sources.front(), targets.front());
    }
    // The cells, margins included, taken by blocks and kept free for the wires that skip
    // columns, and the halves placed so far; again after a row has been opened.
    const auto survey = [&] {
        anchors.clear();
        for (const int h : halves)
            anchors.push_back(sides.Anchor(h));
        std::fill(blocked.begin(), blocked.end(), 0);
        for (std::vector<int> &cell : stacked)
            cell.clear();
        for (int i = 0; i < static_cast<int>(item.size()); ++i) {
            if (!sides.Beside(i))
                block(ColumnOf(*item[i]), RowOf(*item[i]));
        }
        for (std::size_t k = 0; k < halves.size(); ++k) {
            if (placedAt[k]) {
                const CItemBase &half = *item[halves[k]];
                placedAt[k]->second = RowOf(half);
                std::vector<int> &cell = stackIn(placedAt[k]->first, placedAt[k]->second);
                cell.insert(std::upper_bound(cell.begin(), cell.end(), half.m_nY + kJunctionPinY),
                            half.m_nY + kJunctionPinY);
            }
        }
        for (const auto &[nSource, nTarget] : gridWires) {
            const CItemBase &source = *item[nSource];
            const CItemBase &target = *item[nTarget];
            if (bands.BandOf(source) != bands.BandOf(target))
                continue;
            for (int c = ColumnOf(source) + 1; c < ColumnOf(target); ++c)
                block(c, RowOf(source));
        }
    };
    survey();
    const auto wanted = [&](std::size_t k) {
        const CItemBase &anchor = *item[anchors[k]];
        const int c = IsEntryHalf(*item[halves[k]]) ? ColumnOf(anchor) + 1 : ColumnOf(anchor) - 1;
        return std::clamp(c, kLeftMargin, kRightMargin);
    };
    // The pin height of the anchor's pin that the pair's wire joins.
    const auto anchorPinY = [&](std::size_t k) {
        const CItemBase &half = *item[halves[k]];
        const CItemBase &anchor = *item[anchors[k]];
        const bool entry = IsEntryHalf(half);
        for (const int n : index.PinsOf(entry ? half.m_strName : anchor.m_strName)) {
            const CPinInfo &pin = pins[n];
            if (pin.IsOutput())
                continue;
            if (entry) {
                for (const int o : index.PinsWithId(pin.m_nPeerIndex)) {
                    if (pins[o].IsOutput() && pins[o].m_strOwner == anchor.m_strName)
                        return pins[o].m_nY;
                }
                break;
            }
            if (pin.m_strPeer == half.m_strName)
                return pin.m_nY;
        }
        return anchor.m_nY + 30;
    };
    // The footprints that reach across each place a half can take, by side and column: rows move
    // blocks up and down here, never sideways, and a program of a few hundred halves asks
    // thousands of times.
    std::array<std::vector<std::size_t>, 2 * kCellColumns> acrossHalf;
    const auto acrossAt = [&](bool bEntry, int c) -> std::vector<std::size_t> & {
        return acrossHalf[static_cast<std::size_t>(bEntry ? kCellColumns : 0) +
                          static_cast<std::size_t>(c - kLeftMargin)];
    };
    for (const bool bEntry : {false, true}) {
        for (int c = kLeftMargin; c <= kRightMargin; ++c) {
            const int x = HalfX(bEntry, c);
            std::vector<std::size_t> &across = acrossAt(bEntry, c);
            for (std::size_t f = 0; f < footprints.size(); ++f) {
                const int nLeft = footprints[f].second.left + item[footprints[f].first]->m_nX;
                const int nRight = footprints[f].second.right + item[footprints[f].first]->m_nX;
                if (nLeft < x + kJunctionWidth && x < nRight)
                    across.push_back(f);
            }
        }
    }
    // Whether half k in column c with its pin at nPinY stands clear of every block's texts (a
    // value caption wider than its block reaches into the next column, and the margin beside the
    // last one).
    const auto clearOfTexts = [&](std::size_t k, int c, int nPinY) {
        const bool bEntry = IsEntryHalf(*item[halves[k]]);
        const int x = HalfX(bEntry, c);
        const CRect box(x, nPinY - kJunctionPinY, x + kJunctionWidth, nPinY - kJunctionPinY + kJunctionHeight);
        for (const std::size_t f : acrossAt(bEntry, c)) {
            const auto &[nBlock, from] = footprints[f];
            CRect footprint = from;
            footprint.OffsetRect(item[nBlock]->m_nX, item[nBlock]->m_nY);
            if (box.Intersects(footprint))
                return false;
        }
        return true;
    };
    // Where in cell (c, r) half k, wanted at pin height nWanted, goes: there when the cell is
    // empty, else below or above the half it holds; none when that leaves the row or puts the
    // half on a block's texts.
    const auto pinIn = [&](std::size_t k, int c, int r, int nWanted) -> std::optional<int> {
        if (isBlocked(c, r))
            return std::nullopt;
        const std::optional<std::size_t> at = cellAt(c, r);
        if (!at || *at >= stacked.size() || stacked[*at].empty())
            return clearOfTexts(k, c, nWanted) ? std::optional<int>(nWanted) : std::nullopt;
        const std::vector<int> &cell = stacked[*at];
        if (cell.size() >= kHalvesPerCell)
            return std::nullopt;
        const int nTop = RowY(r);
        if (nWanted + nHalfPitch <= cell.front() && nWanted - kJunctionPinY - 16 >= nTop - 16 &&
            clearOfTexts(k, c, nWanted))
            return nWanted;
        const int nBelow = std::max(nWanted, cell.back() + nHalfPitch);
        if (nBelow <= nTop + kLowestPin && clearOfTexts(k, c, nBelow))
            return nBelow;
        const int nAbove = std::min(nWanted, cell.front() - nHalfPitch);
        if (nAbove - kJunctionPinY >= nTop && clearOfTexts(k, c, nAbove))
            return nAbove;
        return std::nullopt;
    };
    const auto place = [&](std::size_t k, int c, int r, int nPinY) {
        CItemBase &half = *item[halves[k]];
        half.m_nX = HalfX(IsEntryHalf(half), c);
        half.m_nY = nPinY - kJunctionPinY;
        half.m_bPlaced = 1;
        PlacePins(pins, index, half);
        placedAt[k] = std::make_pair(c, r);
        std::vector<int> &cell = stackIn(c, r);
        cell.insert(std::upper_bound(cell.begin(), cell.end(), nPinY), nPinY);
    };
    // Whether half k in column c and row r with its pin at nPinY would stand level with a half of
    // the other kind facing it across the gap between them (an exit half left of an entry half),
    // less than a readable gap (the routes' own) higher or lower: their level runs meet in that
    // gap, and the router can only run one into the other's corner or along a wire beside it (a
    // source feeding the block right of it and an entry half above, while an exit half above
    // that block feeds it, drew 12 of the battery's 16 runs along another signal).
    constexpr int kFacingGap = 8;
    const auto facesAnother = [&](std::size_t k, int c, int r, int nPinY) {
        const bool bEntry = IsEntryHalf(*item[halves[k]]);
        const int nAcross = bEntry ? c - 1 : c + 1;
        for (std::size_t j = 0; j < halves.size(); ++j) {
            if (placedAt[j] && placedAt[j]->first == nAcross && placedAt[j]->second == r &&
                IsEntryHalf(*item[halves[j]]) != bEntry &&
                std::abs(item[halves[j]]->m_nY + kJunctionPinY - nPinY) < kFacingGap)
                return true;
        }
        return false;
    };
    // Level with their blocks first, then the nearest room for the rest.
    for (std::size_t k = 0; k < halves.size(); ++k) {
        const int c = wanted(k);
        const int r = RowOf(*item[anchors[k]]);
        const int nLevel = anchorPinY(k);
        if (pinIn(k, c, r, nLevel) == nLevel)
            place(k, c, r, nLevel);
    }
    // Rows opened beside each block so far: the first above its row, the second below it.
    std::map<int, int> opened;
    int nRowsOpened = 0;
    for (std::size_t k = 0; k < halves.size(); ++k) {
        if (placedAt[k])
            continue;
        const int c = wanted(k);
        const int nRow = RowOf(*item[anchors[k]]);
        const int nBand = bands.BandOfRow(nRow);
        const auto [nFirst, nEnd] = bands.rows[static_cast<std::size_t>(nBand)];
        // In the block's row, else in the row above as low as the row allows or at the top of the
        // row below, whichever is nearer the block's pin: the rows are spaced a row step apart or
        // more where their texts need it, so the nearer keeps the half's pin within a row step of
        // its block's. A half that would face another there stands a readable gap higher in the
        // row above, or on the other side, where either has room.
        const bool bBelowFirst = anchorPinY(k) - RowY(nRow) > kLowerPinFrom;
        std::optional<std::pair<int, int>> found;
        if (const std::optional<int> nPin = pinIn(k, c, nRow, anchorPinY(k)))
            found = std::make_pair(nRow, *nPin);
        std::optional<std::pair<int, int>> facing;
        for (const bool bBelow : {bBelowFirst, !bBelowFirst}) {
            if (found)
                break;
            std::optional<std::pair<int, int>> at;
            bool bFacing = false;
            if (!bBelow && nRow - 1 >= nFirst) {
                if (const std::optional<int> nPin = pinIn(k, c, nRow - 1, RowY(nRow - 1) + kLowestPin))
                    at = std::make_pair(nRow - 1, *nPin);
                bFacing = at && facesAnother(k, c, at->first, at->second);
                const int nHigher = at ? at->second - kFacingGap : 0;
                if (bFacing && pinIn(k, c, nRow - 1, nHigher) == nHigher && !facesAnother(k, c, nRow - 1, nHigher)) {
                    at = std::make_pair(nRow - 1, nHigher);
                    bFacing = false;
                }
            }
            if (bBelow && nRow + 1 < nEnd &&
                pinIn(k, c, nRow + 1, RowY(nRow + 1) + kJunctionPinY) == RowY(nRow + 1) + kJunctionPinY) {
                at = std::make_pair(nRow + 1, RowY(nRow + 1) + kJunctionPinY);
                bFacing = facesAnother(k, c, at->first, at->second);
            }
            if (at && !bFacing)
                found = at;
            else if (at && !facing)
                facing = at;
        }
        if (!found)
            found = facing;
        // None has room: a row is opened on the nearer side of the block's row, then one on the
        // other, that the halves beside the block share.
        int &nOpened = opened[anchors[k]];
        if (!found && bOpenRows && nOpened < 2) {
            const bool bBelow = (nOpened == 0) == bBelowFirst;
            const int nAt = bBelow ? nRow + 1 : nRow;
            OpenRowBeside(d, index, bands, nBand, nAt, halves, placedAt, anchors);
            ++nOpened;
            ++nRowsOpened;
            survey();
            const int nPin = bBelow ? RowY(nAt) + kJunctionPinY : RowY(nAt) + kLowestPin;
            if (const std::optional<int> nIn = pinIn(k, c, nAt, nPin); nIn && (!bBelow || *nIn == nPin))
                found = std::make_pair(nAt, *nIn);
        }
        // Else the nearest row of the band with room, a new one at the band's end when none has.
        const int nNow = RowOf(*item[anchors[k]]);
        const auto [nFrom, nTo] = bands.rows[static_cast<std::size_t>(nBand)];
        const auto wantedPin = [&](int r) {
            return r == nNow ? anchorPinY(k) : r < nNow ? RowY(r) + kLowestPin : RowY(r) + 30;
        };
        for (int step = 0; !found && (nNow + step < nTo || nNow - step >= nFrom); ++step) {
            for (const int r : {nNow - step, nNow + step}) {
                if (r < nFrom || r >= nTo)
                    continue;
                if (const std::optional<int> nPin = pinIn(k, c, r, wantedPin(r))) {
                    found = std::make_pair(r, *nPin);
                    break;
                }
            }
        }
        if (!found) {
            OpenRow(d, index, bands, nBand);
            survey();
            const int r = bands.rows[static_cast<std::size_t>(nBand)].second - 1;
            found = std::make_pair(r, RowY(r) + 30);
        }
        place(k, c, found->first, found->second);
    }
    return nRowsOpened;
}

// Once the rows are spaced, a row next to a block's may stand further from it than a row step,
// where the texts between them need the room: a junction half placed in that row, or one whose
// block's row the spacing moved to another page, moves up or down onto the free room nearest to
// where it stands within a row step of its block's pin, on that block's page, clear of every
// block, half and text and of the level runs of the wires that skip columns. A half with no such
// room, and an exit half that feeds inputs in several columns, stays where it is.
void SettleHalves(CDiagram &d, const diagram::CDiagramIndex &index, const CJunctionSides &sides)
{
    // Clear room kept around a half: the texts at other zooms reach a little further.
    constexpr int kClear = 4;
    // A pin moved this far within the row step at the most, so that rounding keeps it within.
    constexpr int kWithin = 2;
    CItemList &items = d.m_items;
    CPinList &pins = d.m_pins;
    const int nItems = items.GetCount();
    std::vector<CRect> boxes;
    for (int i = 0; i < nItems; ++i)
        boxes.push_back(modeldraw::Footprint(*items[i]));
    // The output pin that feeds an input, or none.
    const auto feeding = [&](const CPinInfo &in) -> const CPinInfo * {
        for (const int o : index.PinsWithId(in.m_nPeerIndex)) {
            if (pins[o].IsOutput() && pins[o].m_strOwner == in.m_strPeer)
                return &pins[o];
        }
        return nullptr;
    };
    // The level runs of the wires that pass a column or more, at their source pin's height, by
    // the names of the two items they join.
    struct Run
    {
        CRect box;
        std::string from;
        std::string to;
    };
    std::vector<Run> runs;
    // The inputs each half feeds.
    std::unordered_map<std::string, std::vector<int>> fedBy;
    for (int n = 0; n < pins.GetCount(); ++n) {
        if (!pins[n].IsOutput() && !pins[n].m_strPeer.empty() && IsJunctionName(pins[n].m_strPeer))
            fedBy[pins[n].m_strPeer].push_back(n);
    }
    const auto inputsFed = [&](const std::string &half) -> std::vector<int> {
        const auto it = fedBy.find(half);
        return it == fedBy.end() ? std::vector<int>{} : it->second;
    };
    for (const CPinInfo &in : pins) {
        if (in.IsOutput() || in.m_strPeer.empty())
            continue;
        const CPinInfo *pOut = feeding(in);
        if (pOut == nullptr || in.m_nX - pOut->m_nX <= ColumnStep())
            continue;
        runs.push_back({CRect{pOut->m_nX, pOut->m_nY - kClear, in.m_nX - ColumnStep() + 60, pOut->m_nY + kClear},
                        in.m_strPeer, in.m_strOwner});
    }
    const auto pageOf = [](int y) { return FloorDiv(y, g_nPageHeight); };
    for (int h = 0; h < nItems; ++h) {
        const int a = sides.Anchor(h);
        if (a < 0)
            continue;
        CItemBase &half = *items[h];
        const bool entry = IsEntryHalf(half);
        // The pin heights of the blocks the half joins, and the half's own pin that joins them.
        std::vector<int> others;
        int nOwnPin = -1;
        for (const int n : index.PinsOf(half.m_strName)) {
            const CPinInfo &pin = pins[n];
            if (entry && !pin.IsOutput() && !pin.m_strPeer.empty()) {
                nOwnPin = n;
                if (const CPinInfo *pOut = feeding(pin))
                    others.push_back(pOut->m_nY);
            } else if (!entry && pin.IsOutput()) {
                nOwnPin = n;
            }
        }
        // An exit half that feeds inputs in several columns has wires the routes lead past other
        // blocks: it stays where it was placed.
        bool bOneColumn = true;
        if (!entry && nOwnPin >= 0) {
            for (const int n : inputsFed(half.m_strName)) {
                others.push_back(pins[n].m_nY);
                const int dx = pins[n].m_nX - pins[nOwnPin].m_nX;
                bOneColumn = bOneColumn && dx >= 0 && dx <= ColumnStep();
            }
        }
        if (nOwnPin < 0 || others.empty() || !bOneColumn)
            continue;
        const int nPin = pins[nOwnPin].m_nY;
        // How many of the inputs the half feeds (or the output that feeds it) a pin at y reaches:
        // those on the page of the first within reach, counted in their sorted heights.
        const int nPage = pageOf(others.front());
        std::vector<int> onPage;
        for (const int nTo : others) {
            if (pageOf(nTo) == nPage)
                onPage.push_back(nTo);
        }
        std::sort(onPage.begin(), onPage.end());
        const int nReach = RowStep() - kWithin;
        const auto reached = [&](int y) {
            if (pageOf(y) != nPage)
                return 0;
            return static_cast<int>(std::upper_bound(onPage.begin(), onPage.end(), y + nReach) -
                                    std::lower_bound(onPage.begin(), onPage.end(), y - nReach));
        };
        const int nNow = reached(nPin);
        // The most any height reaches: past it no step can do better, and a half that reaches it
        // already stays.
        int nMost = 0;
        for (std::size_t lo = 0, hi = 0; lo < onPage.size(); ++lo) {
            while (hi < onPage.size() && onPage[hi] - onPage[lo] <= 2 * nReach)
                ++hi;
            nMost = std::max(nMost, static_cast<int>(hi - lo));
        }
        if (nNow >= nMost)
            continue;
        const auto [itLow, itHigh] = std::minmax_element(others.begin(), others.end());
        const int nTop = *itLow;
        const int nBottom = *itHigh;
        const CRect area = diagram::PageBlockArea(nPage);
        // The half moves up or down only: what it can meet stands across its width. The heights
        // taken there, merged into spans top to bottom, answer each step with one search, which a
        // program of a few hundred halves would otherwise make through every block.
        const CRect own = boxes[static_cast<std::size_t>(h)];
        std::vector<std::pair<int, int>> taken;
        const auto takeAcross = [&](const CRect &r) {
            if (own.left - kClear < r.right && r.left < own.right + kClear)
                taken.emplace_back(r.top, r.bottom);
        };
        for (int i = 0; i < nItems; ++i) {
            if (i != h)
                takeAcross(boxes[static_cast<std::size_t>(i)]);
        }
        for (const Run &run : runs) {
            if (run.from != half.m_strName && run.to != half.m_strName)
                takeAcross(run.box);
        }
        std::sort(taken.begin(), taken.end());
        std::vector<std::pair<int, int>> spans;
        for (const auto &[nTopOf, nBottomOf] : taken) {
            if (!spans.empty() && nTopOf <= spans.back().second)
                spans.back().second = std::max(spans.back().second, nBottomOf);
            else
                spans.emplace_back(nTopOf, nBottomOf);
        }
        const auto clear = [&](int dy) {
            const int nTopNow = own.top + dy;
            const int nBottomNow = own.bottom + dy;
            if (nTopNow < area.top + kPageTopRoom || nBottomNow > area.bottom - kLaneRoom)
                return false;
            // The first span that ends below the half's grown top must begin below its grown bottom.
            const auto it =
                std::upper_bound(spans.begin(), spans.end(), nTopNow - kClear,
                                 [](int y, const std::pair<int, int> &span) { return y < span.second; });
            return it == spans.end() || it->first >= nBottomNow + kClear;
        };
        // The pin height within reach of the most of them, nearest to where the half stands
        // (the higher of two as near); where none reaches them all, the most it can. The heights
        // asked lie as far above the half's pin as below it, up to a row step past the furthest
        // pin it joins.
        const int nSpread = std::max(nPin - (nTop - RowStep()), nBottom + RowStep() - nPin);
        // What a pin reaches and whether the half stands clear change only at these heights: of
        // the heights between two of them, only the one nearest the pin need be asked.
        std::vector<int> cuts{nPin - nSpread, nPin, nPin + nSpread + 1, nPage * g_nPageHeight,
                              (nPage + 1) * g_nPageHeight, area.top + kPageTopRoom - own.top + nPin,
                              area.bottom - kLaneRoom - own.bottom + nPin + 1};
        for (const int nTo : onPage) {
            cuts.push_back(nTo - nReach);
            cuts.push_back(nTo + nReach + 1);
        }
        for (const auto &[nFrom, nTo] : spans) {
            cuts.push_back(nTo + kClear - own.top + nPin);
            cuts.push_back(nFrom - kClear - own.bottom + nPin + 1);
        }
        std::sort(cuts.begin(), cuts.end());
        cuts.erase(std::unique(cuts.begin(), cuts.end()), cuts.end());
        std::vector<int> asked;
        for (std::size_t c = 0; c + 1 < cuts.size(); ++c) {
            const int nFrom = std::max(cuts[c], nPin - nSpread);
            const int nTo = std::min(cuts[c + 1] - 1, nPin + nSpread);
            if (nFrom <= nTo)
                asked.push_back(std::clamp(nPin, nFrom, nTo));
        }
        std::sort(asked.begin(), asked.end(), [&](int a, int b) {
            return std::make_pair(std::abs(a - nPin), a) < std::make_pair(std::abs(b - nPin), b);
        });
        std::optional<int> best;
        int nBest = nNow;
        for (const int y : asked) {
            if (nBest >= nMost)
                break;
            const int n = reached(y);
            if (n > nBest && clear(y - nPin)) {
                best = y;
                nBest = n;
            }
        }
        if (!best)
            continue;
        half.m_nY += *best - nPin;
        boxes[static_cast<std::size_t>(h)] = modeldraw::Footprint(half);
        PlacePins(pins, index, half);
    }
}

// One way of laying a program out: Auto Layout tries several and keeps the best.
struct CWay
{
    layout::EShelving shelving = layout::EShelving::SideBySide;
    bool bOpenRows = true; // rows opened beside blocks for their junction halves
    layout::ERows rows = layout::ERows::Tree;
    bool bPairsApart = false;    // the user's junction pairs part the program
    bool bPairPerColumn = false; // a pair for each column a source feeds in another piece
    bool bFillPages = false;     // a later band fills the foot of a page the next one leaves empty
    int nClusterSize = 0;        // the program cut into clusters of at most so many blocks
};

CBands PlaceBlocks(CDiagram &d, const CWay &way);
void SpaceRowsInBands(CDiagram &d, const diagram::CDiagramIndex &index, const std::vector<int> &bandStarts,
                      bool bFillPages);

struct CPagesLaidOut
{
    bool bShared = false;  // pieces of one part share a shelf: the shelving made a difference
    int nRowsOpened = 0;   // rows opened beside blocks for their halves
    bool bStopped = false; // the first pairs took more halves than asked: the layout is unfinished
};

// The placement with the pieces shelved so, the pairs, the halves and the rows on the pages,
// rows opened beside blocks for their junction halves where bOpenRows, the rows of each level
// drawn as rows says. Stops, with the diagram half made, where the pairs first made take more
// than nMostHalves junction halves in all.
CPagesLaidOut LayOutOnPages(CDiagram &d, const CWay &way, int nMostHalves = INT_MAX)
{
    int nRowsOpened = 0;
    CBands placed = PlaceBlocks(d, way);
    // The placement as it stands before any pair is made, to start again from when a band turns
    // out too tall for its page.
    const int nPlacedItems = d.m_items.GetCount();
    std::vector<std::tuple<int, int, int>> placedAt;
    std::vector<int> placedRow;
    for (const auto &pItem : d.m_items) {
        placedAt.emplace_back(pItem->m_nX, pItem->m_nY, pItem->m_bPlaced);
        placedRow.push_back(RowOf(*pItem));
    }
    const CPinList placedPins = d.m_pins;
    std::vector<char> onGrid(static_cast<std::size_t>(nPlacedItems), 0);
    {
        const diagram::CDiagramIndex index(d.m_items, d.m_pins);
        const CJunctionSides sides(d.m_items, d.m_pins, index);
        for (int i = 0; i < nPlacedItems; ++i)
            onGrid[static_cast<std::size_t>(i)] = sides.Beside(i) ? 0 : 1;
    }
    // The page each block stood on after the last pass, the best guess at where it ends up; the
    // grid's before the first.
    std::vector<int> pageOf;
    for (const auto &pItem : d.m_items)
        pageOf.push_back(pItem->m_nY / g_nPageHeight);
    for (int nAttempt = 0;; ++nAttempt) {
        CBands bands = placed;
        CarryWiresBetweenBands(d, bands, pageOf, way.bPairPerColumn);
        if (nAttempt == 0 && nMostHalves < INT_MAX) {
            int nHalves = 0;
            for (const auto &pItem : d.m_items)
                nHalves += pItem->m_nType == ITEM_SPLIT ? 1 : 0;
            if (nHalves > nMostHalves)
                return {false, 0, true};
        }
        // From here on blocks and halves only move: no block or pin is added, removed or renamed,
        // and which half stands beside which block follows from the wires alone. One index serves
        // every step.
        const diagram::CDiagramIndex index(d.m_items, d.m_pins);
        const CJunctionSides sides(d.m_items, d.m_pins, index);
        ClearRowsForLongWires(d, index, sides, bands);
        nRowsOpened += PlaceJunctionHalves(d, index, sides, bands, way.bOpenRows);
        std::vector<int> bandStarts;
        for (const auto &[nFirst, nEnd] : bands.rows)
            bandStarts.push_back(nFirst);
        // Bands may stand in any order only where every wire between them has its pair.
        SpaceRowsInBands(d, index, bandStarts, way.bFillPages && !d.MakeJunctionName().empty());
        SettleHalves(d, index, sides);
        // A band the spacing could not keep on one page (the pairs' halves took rows of their own,
        // or its rows' texts need more room than the pieces were cut for) has wires from page to
        // page: it is cut where its next page begins, so that those wires go through pairs too,
        // and everything is placed again.
        std::map<int, int> cutAt; // band > first row placed on a later page than the band's top
        std::map<int, int> topPage;
        for (int i = 0; i < nPlacedItems; ++i) {
            if (!onGrid[static_cast<std::size_t>(i)])
                continue;
            const int nBand = placed.BandOfRow(placedRow[static_cast<std::size_t>(i)]);
            const int nPage = d.m_items[i]->m_nY / g_nPageHeight;
            const auto [it, fresh] = topPage.emplace(nBand, nPage);
            if (!fresh)
                it->second = std::min(it->second, nPage);
        }
        for (int i = 0; i < nPlacedItems; ++i) {
            if (!onGrid[static_cast<std::size_t>(i)])
                continue;
            const int nRow = placedRow[static_cast<std::size_t>(i)];
            const int nBand = placed.BandOfRow(nRow);
            if (d.m_items[i]->m_nY / g_nPageHeight == topPage[nBand] ||
                nRow <= placed.rows[static_cast<std::size_t>(nBand)].first)
                continue;
            const auto [it, fresh] = cutAt.emplace(nBand, nRow);
            if (!fresh)
                it->second = std::min(it->second, nRow);
        }
        // A half that found room only in a row opened at its band's foot, past the page line,
        // stands on another page than its block: the band's last row goes on below instead.
        {
            for (int i = 0; i < d.m_items.GetCount(); ++i) {
                const int a = sides.Anchor(i);
                if (a < 0 || a >= nPlacedItems || !onGrid[static_cast<std::size_t>(a)] ||
                    d.m_items[i]->m_nY / g_nPageHeight == d.m_items[a]->m_nY / g_nPageHeight)
                    continue;
                const int nBand = placed.BandOfRow(placedRow[static_cast<std::size_t>(a)]);
                const auto &[nFirst, nEnd] = placed.rows[static_cast<std::size_t>(nBand)];
                if (nEnd - 1 > nFirst)
                    cutAt.emplace(nBand, nEnd - 1);
            }
        }
        if (cutAt.empty() || nAttempt >= kMostBandCuts)
            break;
        for (int i = 0; i < nPlacedItems; ++i)
            pageOf[static_cast<std::size_t>(i)] = d.m_items[i]->m_nY / g_nPageHeight;
        for (auto it = cutAt.rbegin(); it != cutAt.rend(); ++it) {
            auto &band = placed.rows[static_cast<std::size_t>(it->first)];
            const std::pair<int, int> lower{it->second, band.second};
            band.second = it->second;
            placed.rows.insert(placed.rows.begin() + it->first + 1, lower);
        }
        while (d.m_items.GetCount() > nPlacedItems)
            d.m_items.RemoveAt(d.m_items.GetCount() - 1);
        for (int i = 0; i < nPlacedItems; ++i)
            std::tie(d.m_items[i]->m_nX, d.m_items[i]->m_nY, d.m_items[i]->m_bPlaced) = placedAt[static_cast<std::size_t>(i)];
        d.m_pins = placedPins;
    }

    // The lowest block's top gives the page count; a junction half, which may stand lower in its
    // row than a block, counts by its lower edge.
    int nMaxY = 0;
    int nPages = 1;
    for (const auto &pItem : d.m_items) {
        if (pItem->m_nType == ITEM_SPLIT)
            nPages = std::max(nPages, (modeldraw::Footprint(*pItem).bottom - 1) / g_nPageHeight + 1);
        else
            nMaxY = std::max(nMaxY, pItem->m_nY);
    }
    d.m_nPages = std::max(nPages, (nMaxY + 64) / g_nPageHeight + 1);

    RebuildWiresFromPins(d);
    return {placed.bShared, nRowsOpened, false};
}

// The wires between a junction half and the blocks it joins whose pins stand further apart than
// a column step across or a row step up or down, or on two pages.
int HalvesApart(const CDiagram &d)
{
    const diagram::CDiagramIndex index(d.m_items, d.m_pins);
    int nApart = 0;
    for (const CPinInfo &in : d.m_pins) {
        if (in.IsOutput() || in.m_strPeer.empty() || (!IsJunctionName(in.m_strOwner) && !IsJunctionName(in.m_strPeer)))
            continue;
        for (const int o : index.PinsWithId(in.m_nPeerIndex)) {
            const CPinInfo &out = d.m_pins[o];
            if (!out.IsOutput() || out.m_strOwner != in.m_strPeer)
                continue;
            const int dx = in.m_nX - out.m_nX;
            if (dx < 0 || dx > ColumnStep() || std::abs(in.m_nY - out.m_nY) > RowStep() ||
                FloorDiv(in.m_nY, g_nPageHeight) != FloorDiv(out.m_nY, g_nPageHeight))
                ++nApart;
        }
    }
    return nApart;
}

// What makes a layout worse, the most weighty first: wires from one page to another that no pair
// carries, pages, junction halves apart from their blocks, junction halves.
std::tuple<int, int, int, int> Cost(const CDiagram &d)
{
    int nAcross = 0;
    for (const CWire &wire : d.m_wires) {
        const int nFrom = d.m_pins.FindIndexById(wire.m_nFromPin);
        const int nTo = d.m_pins.FindIndexById(wire.m_nToPin);
        if (nFrom >= 0 && nTo >= 0 && d.m_pins[nFrom].m_nY / g_nPageHeight != d.m_pins[nTo].m_nY / g_nPageHeight)
            ++nAcross;
    }
    int nHalves = 0;
    for (const auto &pItem : d.m_items)
        nHalves += pItem->m_nType == ITEM_SPLIT ? 1 : 0;
    return {nAcross, d.m_nPages, HalvesApart(d), nHalves};
}

// What a layout decides of a diagram, in list order: every block's and half's kind, name, comment
// and place, every pin's wiring and place, and the pages.
using CLayoutShape =
    std::tuple<std::vector<std::tuple<int, std::string, std::string, int, int>>,
               std::vector<std::tuple<int, std::string, std::string, std::string, int, int, int, int>>, int>;

CLayoutShape ShapeOf(const CDiagram &d)
{
    CLayoutShape shape;
    for (const auto &pItem : d.m_items)
        std::get<0>(shape).emplace_back(pItem->m_nType, pItem->m_strName, pItem->m_strComment, pItem->m_nX,
                                        pItem->m_nY);
    for (const CPinInfo &pin : d.m_pins)
        std::get<1>(shape).emplace_back(pin.m_nId, pin.m_strOwner, pin.m_strPin, pin.m_strPeer,
                                        pin.m_nPeerIndex, pin.m_nPeerPin, pin.m_nX, pin.m_nY);
    std::get<2>(shape) = d.m_nPages;
    return shape;
}

// The pins with the given junction pairs joined again into the wires they carry: an input such an
// exit half feeds is fed by what feeds the pair's entry half (through further such pairs, where
// one feeds another), and the halves go with their pins. False, with nothing changed, where a
// half has no partner among them or a pair leads nowhere.
bool JoinJunctionPairs(CDiagram &d, const std::set<std::string> &halves)
{
    for (const std::string &half : halves) {
        if (halves.count(diagram::JunctionPartnerName(half)) == 0)
            return false;
    }
    std::map<std::string, const CPinInfo *> entryInput; // by entry half: its input pin
    for (const CPinInfo &pin : d.m_pins) {
        if (!pin.IsOutput() && halves.count(pin.m_strOwner) != 0)
            entryInput.emplace(pin.m_strOwner, &pin);
    }
    // Each input fed through pairs, by index, with the source it reads: name, pin id, peer pin.
    std::vector<std::pair<int, std::tuple<std::string, int, int>>> joined;
    for (int n = 0; n < d.m_pins.GetCount(); ++n) {
        const CPinInfo &pin = d.m_pins[n];
        if (pin.IsOutput() || halves.count(pin.m_strOwner) != 0 || halves.count(pin.m_strPeer) == 0)
            continue;
        std::string from = pin.m_strPeer;
        const CPinInfo *pFed = nullptr;
        for (std::size_t nDepth = 0; halves.count(from) != 0; ++nDepth) {
            const auto it = entryInput.find(diagram::JunctionPartnerName(from));
            if (it == entryInput.end() || it->second->m_strPeer.empty() || nDepth > halves.size())
                return false;
            pFed = it->second;
            from = pFed->m_strPeer;
        }
        joined.emplace_back(n, std::make_tuple(from, pFed->m_nPeerIndex, pFed->m_nPeerPin));
    }
    for (const auto &[n, source] : joined) {
        CPinInfo &pin = d.m_pins[n];
        std::tie(pin.m_strPeer, pin.m_nPeerIndex, pin.m_nPeerPin) = source;
    }
    for (int n = d.m_pins.GetCount() - 1; n >= 0; --n) {
        if (halves.count(d.m_pins[n].m_strOwner) != 0)
            d.m_pins.RemoveAt(n);
    }
    for (int i = d.m_items.GetCount() - 1; i >= 0; --i) {
        if (halves.count(d.m_items[i]->m_strName) != 0)
            d.m_items.RemoveAt(i);
    }
    RebuildWiresFromPins(d);
    return true;
}

// The halves of the junction pairs both of whose halves stand beside a column, where the layout
// puts halves: pairs a layout made, or a user's that a layout placed. A user's pair drawn by hand
// stands by the pins it joins, off those places.
std::set<std::string> HalvesLaidOut(const CDiagram &d)
{
    const auto besideAColumn = [](int x) {
        for (int c = -1; c <= kGridColumns; ++c) {
            if (x == HalfX(true, c) || x == HalfX(false, c))
                return true;
        }
        return false;
    };
    std::set<std::string> placed;
    for (const auto &pItem : d.m_items) {
        if (pItem->m_nType == ITEM_SPLIT && besideAColumn(pItem->m_nX))
            placed.insert(pItem->m_strName);
    }
    std::set<std::string> halves;
    for (const std::string &half : placed) {
        if (placed.count(diagram::JunctionPartnerName(half)) != 0)
            halves.insert(half);
    }
    return halves;
}

// A diagram as it stood, to go back to: the blocks' places, its junction halves at their places
// in the list, its pins, its wires and its pages. A layout moves blocks and adds or takes out
// halves; it never adds, takes out or reorders blocks.
struct CStanding
{
    std::vector<std::tuple<int, int, int>> at;
    std::vector<std::pair<int, std::unique_ptr<CItemBase>>> halves; // by place in the list, rising
    CPinList pins;
    CWireList wires;
    int nPages = 1;

    // The diagram goes on with copies of its halves.
    static CStanding Of(CDiagram &d)
    {
        CStanding standing;
        for (int i = 0; i < d.m_items.GetCount(); ++i) {
            CItemBase &item = *d.m_items[i];
            if (item.m_nType != ITEM_SPLIT) {
                standing.at.emplace_back(item.m_nX, item.m_nY, item.m_bPlaced);
                continue;
            }
            std::unique_ptr<CItemBase> pCopy = item.Clone();
            standing.halves.emplace_back(i, d.m_items.Detach(i));
            d.m_items.InsertAt(i, std::move(pCopy));
        }
        standing.pins = d.m_pins;
        standing.wires = d.m_wires;
        standing.nPages = d.m_nPages;
        return standing;
    }

    void PutBack(CDiagram &d) &&
    {
        for (int i = d.m_items.GetCount() - 1; i >= 0; --i) {
            if (d.m_items[i]->m_nType == ITEM_SPLIT)
                d.m_items.RemoveAt(i);
        }
        for (std::size_t i = 0; i < at.size(); ++i) {
            CItemBase &item = *d.m_items[static_cast<int>(i)];
            std::tie(item.m_nX, item.m_nY, item.m_bPlaced) = at[i];
        }
        for (auto &[i, pHalf] : halves)
            d.m_items.InsertAt(i, std::move(pHalf));
        halves.clear();
        d.m_pins = std::move(pins);
        d.m_wires = std::move(wires);
        d.m_nPages = nPages;
    }
};

} // namespace

// The pieces of a part cut at page lines stand side by side in the shelves where the page's width
// holds them, which fills the pages; where that leaves wires from page to page that no pair
// carries (the halves of a source that feeds many pieces took rows the pages did not have), each
// piece takes a shelf of its own instead, whichever does better.
void CDiagram::AutoLayout()
{
    // A diagram a layout made (a program read from a controller, or laid out before) holds the
    // layout's own pairs. Kept as a user's, they hold the names the wires between pages need, and
    // a second layout, after a block was only nudged, turned out far worse than the first. Those
    // pairs are joined into their wires again and the program laid out afresh, with the pairs the
    // user drew since; where that comes out as the diagram stands, it is left as it was.
    if (const std::set<std::string> laidOut = HalvesLaidOut(*this); !laidOut.empty()) {
        const CLayoutShape shape = ShapeOf(*this);
        CStanding before = CStanding::Of(*this);
        if (JoinJunctionPairs(*this, laidOut)) {
            AutoLayout();
            if (ShapeOf(*this) == shape)
                std::move(before).PutBack(*this);
            return;
        }
        std::move(before).PutBack(*this);
    }
    // The junction halves the diagram holds before the layout: the user's, as far as it can tell.
    int nUsersHalves = 0;
    for (const auto &pItem : m_items)
        nUsersHalves += pItem->m_nType == ITEM_SPLIT ? 1 : 0;
    LayoutGrid();
    const int nItems = m_items.GetCount();
    std::vector<std::tuple<int, int, int>> at;
    for (const auto &pItem : m_items)
        at.emplace_back(pItem->m_nX, pItem->m_nY, pItem->m_bPlaced);
    const CPinList pins = m_pins;
    const CWireList wires = m_wires;
    const int nPages = m_nPages;
    // The blocks at the places given, the junction halves a layout added dropped.
    const auto placeAt = [&](const std::vector<std::tuple<int, int, int>> &places) {
        while (m_items.GetCount() > nItems)
            m_items.RemoveAt(m_items.GetCount() - 1);
        for (int i = 0; i < nItems; ++i)
            std::tie(m_items[i]->m_nX, m_items[i]->m_nY, m_items[i]->m_bPlaced) = places[static_cast<std::size_t>(i)];
    };
    const auto restore = [&] {
        placeAt(at);
        m_pins = pins;
        m_wires = wires;
        m_nPages = nPages;
    };
    // Rows opened beside blocks for their junction halves make bands taller: where a band then no
    // longer fits its page and is cut, its pairs may use up the names, and the wires left run from
    // page to page; or the rows take another page. A layout with such rows is made again without
    // them, and the better kept, the one with the rows on a tie.
    // Rows drawn as a tree leave many cells empty where many blocks read several wires, and a
    // lane for each wire that skips columns makes the levels between tall: the pages fill up
    // with few blocks, and the pairs between them use up the names. Where the layout takes more
    // than one page, the blocks on dense rows and on close rows are tried too, close rows also
    // without the rows opened for halves (a half then stands a little further from its block,
    // and the program takes fewer pages and fewer wires across them).
    // A user who carried wires through junction pairs drew the program in pieces that each fill
    // a page: laid out as one, its pairs' halves crowd every row and the pieces spread over
    // several times the pages. Where the user's pairs carry one wire in ten or more, the program
    // parted at them is tried too, each piece a part of its own with the pair's halves beside its
    // blocks (parted at a few pairs, a program lays out as it does whole), also with the pieces
    // filling each page before the next is begun and no rows opened for halves: the pieces of such
    // a program are many and small, and shelves of them leave most of each page empty (a program
    // of 40 blocks drawn on 2 pages took 6 pages in shelves, 4 so). Its halves then stand off
    // their blocks' rows, some a few rows away: that is kept only where it saves two pages or
    // more, with no more wires across them.
    const bool bUsersPairs = nUsersHalves > 0 && nUsersHalves * 10 >= m_wires.GetCount() * 2;
    // A layout as made, to go back to without making it again: the blocks' places, the junction
    // halves it added (taken out of the list, which restore then finds as it was), its pins, its
    // wires and its pages. Put back once.
    struct CLaidOut
    {
        std::vector<std::tuple<int, int, int>> at;
        std::vector<std::unique_ptr<CItemBase>> halves;
        CPinList pins;
        CWireList wires;
        int nPages = 1;
        bool bNamesLeft = false; // pair names left after it
    };
    const auto takeOut = [&] {
        CLaidOut laid;
        laid.bNamesLeft = !MakeJunctionName().empty();
        for (int i = 0; i < nItems; ++i)
            laid.at.emplace_back(m_items[i]->m_nX, m_items[i]->m_nY, m_items[i]->m_bPlaced);
        while (m_items.GetCount() > nItems)
            laid.halves.push_back(m_items.Detach(nItems));
        laid.pins = m_pins;
        laid.wires = m_wires;
        laid.nPages = m_nPages;
        return laid;
    };
    const auto putBack = [&](CLaidOut &laid) {
        placeAt(laid.at);
        for (std::unique_ptr<CItemBase> &pHalf : laid.halves)
            m_items.Add(std::move(pHalf));
        laid.halves.clear();
        m_pins = std::move(laid.pins);
        m_wires = std::move(laid.wires);
        m_nPages = laid.nPages;
    };
    // A program of a hundred blocks or more whose parts cross-link (the first layout's pairs, as
    // first made, take more junction halves than it has blocks: a pair for nearly every wire
    // between bands): the clusters below took two to four pages fewer than any other way, in
    // every such program tried, and each way costs it several times what it costs a smaller one.
    // The other ways are not tried there, and the first layout is not finished either: its
    // bands, cut again and again for the halves' rows, took half of the largest program's time.
    constexpr int kManyBlocks = 100;
    const CWay first;
    const auto [bShared, nRowsOpened, bCrossLinked] =
        LayOutOnPages(*this, first, nItems >= kManyBlocks && !bUsersPairs ? nItems : INT_MAX);
    if (bCrossLinked)
        restore();
    // Any clustered layout does better than the unfinished first one.
    constexpr int kWorst = INT_MAX;
    const auto firstCost = bCrossLinked ? std::make_tuple(kWorst, kWorst, kWorst, kWorst) : Cost(*this);
    const bool bManyPages = bCrossLinked || m_nPages > 1;
    const bool bFirstNamesLeft = !MakeJunctionName().empty();
    std::vector<CWay> others;
    if (nRowsOpened > 0 && !bCrossLinked)
        others.push_back({layout::EShelving::SideBySide, false});
    if (bShared && std::get<0>(firstCost) != 0 && !bCrossLinked)
        others.push_back({layout::EShelving::ChunksApart, true});
    if (bManyPages && !bCrossLinked) {
        others.push_back({layout::EShelving::SideBySide, true, layout::ERows::Dense});
        others.push_back({layout::EShelving::SideBySide, true, layout::ERows::Close});
        if (nRowsOpened > 0)
            others.push_back({layout::EShelving::SideBySide, false, layout::ERows::Close});
        if (bUsersPairs) {
            for (const layout::ERows rows : {layout::ERows::Tree, layout::ERows::Dense}) {
                others.push_back({layout::EShelving::SideBySide, true, rows, true});
                others.push_back({layout::EShelving::FilledPages, false, rows, true});
            }
        }
    }
    // A program cut into clusters of a few blocks, each laid out as parts of its own and the
    // wires between them carried by pairs, where the cut costs few pairs: the program's pieces
    // then fill pages, and where the names run out the wires left without a pair run between
    // neighbouring pieces, not through the whole program. Where the user's pairs part the
    // program, they make the cut. The clusters' pieces stand in shelves, and in a program of up
    // to a hundred blocks also filling each page before the next: that takes fewer pages, where
    // the pair names last, but in a bigger program that does not cross-link it costs time for
    // little. Clusters of sixteen blocks are tried in a program of up to a hundred blocks too: a
    // random program of 100 blocks then keeps 18 wires across pages without a pair, not 20, and
    // 9 routes over pins it does not join, not 31. In a bigger program they changed little over
    // the battery and cost a third more time (a fan-out of 50 gates).
    // A cross-linked program's pieces, each with the halves of its many pairs, made shelves of
    // half a page or more, and a page often held one. Its pieces fill each page before the next
    // instead, and the bands its halves' rows make too tall for a page, once cut, fill the feet
    // of pages (below) where every wire between bands has its pair. Over the battery's thirteen
    // such programs that took nine pages fewer in all (up to three in one) and 20 halves fewer
    // apart, at no cost in time.
    constexpr int kMostBlocksOnFilledPages = 100;
    constexpr int kMostBlocksInClustersOfSixteen = 100;
    std::vector<CWay> clustered;
    if (bManyPages && !bUsersPairs) {
        for (const int nSize : {8, 10, 12, 16}) {
            if (nSize == 16 && nItems > kMostBlocksInClustersOfSixteen)
                continue;
            // With a pair for every wire between pieces, clusters of twelve changed one half apart
            // over the battery's cross-linked programs, for a quarter of their time.
            if (nSize == 12 && bCrossLinked)
                continue;
            for (const layout::ERows rows : {layout::ERows::Tree, layout::ERows::Close}) {
                for (const layout::EShelving shelving :
                     {layout::EShelving::SideBySide, layout::EShelving::FilledPages}) {
                    if (shelving == layout::EShelving::SideBySide ? bCrossLinked
                                                                    : nItems > kMostBlocksOnFilledPages && !bCrossLinked)
                        continue;
                    CWay way{shelving, true, rows};
                    way.nClusterSize = nSize;
                    way.bFillPages = bCrossLinked;
                    clustered.push_back(way);
                }
            }
        }
    }
    CWay best = first;
    auto bestCost = firstCost;
    CLaidOut bestLaid = takeOut();
    // Close rows leave the wires less room between the blocks: they are kept only where they
    // save a wire across pages, a page or a half apart, not for fewer halves alone. Clusters
    // part what a reader could follow along one wire: they are kept where they save a wire
    // across pages, or a half apart at no cost in pages, or pages at no more halves apart than
    // the pages they save (a cross-linked program of 117 blocks kept 19 pages, not 15, for three
    // halves fewer apart).
    const auto head = [](const auto &cost) { return std::make_tuple(std::get<0>(cost), std::get<1>(cost), std::get<2>(cost)); };
    // The cost of the layout just made, and whether pair names are left after it.
    const auto weigh = [&](const CWay &way) {
        const auto cost = Cost(*this);
        const bool bNamesLeft = !MakeJunctionName().empty();
        bool bBetter = false;
        if (way.nClusterSize > 0) {
            const auto [nAcross, nPages, nApart, nHalves] = cost;
            const auto [nBestAcross, nBestPages, nBestApart, nBestHalves] = bestCost;
            bBetter = nAcross < nBestAcross ||
                      (nAcross == nBestAcross &&
                       ((nPages < nBestPages && nApart - nBestApart <= nBestPages - nPages) ||
                        (nPages <= nBestPages && nApart < nBestApart)));
        } else if (way.bPairsApart && way.shelving == layout::EShelving::FilledPages) {
            constexpr int kPagesWorthHalvesOffTheirRows = 2;
            bBetter = std::get<0>(cost) <= std::get<0>(bestCost) &&
                      std::get<1>(cost) + kPagesWorthHalvesOffTheirRows <= std::get<1>(bestCost);
        } else {
            bBetter = way.rows == layout::ERows::Close ? head(cost) < head(bestCost) : cost < bestCost;
        }
        if (bBetter) {
            best = way;
            bestCost = cost;
            bestLaid = takeOut();
        }
        return std::make_pair(cost, bNamesLeft);
    };
    // Where junction halves stand apart from blocks they feed and pair names are left, each way
    // is made again with a pair for each column a source feeds in another piece.
    const auto tryPairPerColumn = [&](CWay way, const std::pair<std::tuple<int, int, int, int>, bool> &weighed) {
        if (std::get<2>(weighed.first) == 0 || !weighed.second)
            return;
        way.bPairPerColumn = true;
        restore();
        LayOutOnPages(*this, way);
        weigh(way);
    };
    if (!bCrossLinked)
        tryPairPerColumn(first, {firstCost, bFirstNamesLeft});
    for (const CWay &way : others) {
        restore();
        LayOutOnPages(*this, way);
        tryPairPerColumn(way, weigh(way));
    }
    // A program the other ways lay out on one page is drawn whole: cut into clusters, a fan-out
    // of seven gates took a pair for each gate to save one half apart.
    // In a cross-linked program each way costs several times what it costs a smaller one: only
    // the best of the clustered ways is made again with a pair for each column.
    for (const CWay &way : clustered) {
        if (!bCrossLinked && bestLaid.nPages == 1)
            break;
        restore();
        LayOutOnPages(*this, way);
        const auto weighed = weigh(way);
        if (!bCrossLinked)
            tryPairPerColumn(way, weighed);
    }
    if (bCrossLinked && best.nClusterSize > 0)
        tryPairPerColumn(best, {bestCost, bestLaid.bNamesLeft});
    // Bands kept whole leave the foot of a page empty where the next does not fit there. Where
    // every wire between bands has its pair (names are left), the best way, clustered or not, is
    // made again with later bands filling those feet, and kept where that takes fewer pages with
    // no more wires across them and no more halves apart. A cross-linked program's clustered
    // ways were made so already.
    if (bestLaid.nPages > 1 && bestLaid.bNamesLeft && !best.bFillPages) {
        CWay filled = best;
        filled.bFillPages = true;
        restore();
        LayOutOnPages(*this, filled);
        const auto cost = Cost(*this);
        if (std::get<1>(cost) < std::get<1>(bestCost) && std::get<0>(cost) <= std::get<0>(bestCost) &&
            std::get<2>(cost) <= std::get<2>(bestCost)) {
            best = filled;
            bestCost = cost;
            bestLaid = takeOut();
        }
    }
    putBack(bestLaid);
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
}

namespace {

// The placement proper, once the grid is filled and the wires of each output counted: the program
// as a graph, its levels, the order within each level and the parts packed onto the pages, each
// step in model/layout/. Gives the bands of rows the shelves take, first row and end row of each,
// top to bottom, and the piece each block stands in: the wires between bands and between pieces
// go through junction pairs.
CBands PlaceBlocks(CDiagram &d, const CWay &way)
{
    const layout::EShelving shelving = way.shelving;
    const layout::ERows rows = way.rows;
    const diagram::CDiagramIndex index(d.m_items, d.m_pins);
    const CJunctionSides sides(d.m_items, d.m_pins, index);

    // The blocks that take cells are the graph's nodes; junction halves beside their blocks
    // follow them, their pair read as one wire.
    std::vector<int> nodeOf(static_cast<std::size_t>(d.m_items.GetCount()), -1);
    std::vector<int> itemOf;
    for (int i = 0; i < d.m_items.GetCount(); ++i) {
        d.m_items[i]->m_bPlaced = 0;
        if (!sides.Beside(i)) {
            nodeOf[static_cast<std::size_t>(i)] = static_cast<int>(itemOf.size());
            itemOf.push_back(i);
        }
    }
    const auto nodeNamed = [&](const std::string &name) {
        const std::vector<int> &found = index.ItemsNamed(name);
        return found.empty() ? -1 : nodeOf[static_cast<std::size_t>(found.front())];
    };
    layout::CGraph graph(static_cast<int>(itemOf.size()));
    for (std::size_t n = 0; n < itemOf.size(); ++n) {
        const int nType = d.m_items[itemOf[n]]->m_nType;
        if (nType >= ITEM_HMI && nType <= ITEM_LINK)
            graph.PinRight(static_cast<int>(n));
    }
    std::vector<char> readsWire(itemOf.size(), 0);
    // The blocks that read two wires or more: in a piece's first column, their wires come from
    // other pieces through exit halves, which a block in the page's first column would have in the
    // margin, 13 units from its pins, with no room for their routes (the largest model's program
    // kept 10 routes over pins and 2 along another signal's there).
    std::vector<char> readsMany(itemOf.size(), 0);
    std::vector<int> wiresRead(itemOf.size(), 0);
    std::vector<std::set<std::string>> exitHalves(itemOf.size());
    struct CWireEnds
    {
        int nSource;
        int nTarget;
        bool bClearBack;
        bool bThroughPair;
    };
    std::vector<CWireEnds> wires;
    for (const CPinInfo &in : d.m_pins) {
        if (in.IsOutput() || in.m_strPeer.empty())
            continue;
        const int nTarget = nodeNamed(in.m_strOwner);
        const int nSource = nodeNamed(sides.Behind(in.m_strPeer));
        if (nTarget < 0 || nSource < 0)
            continue;
        readsWire[static_cast<std::size_t>(nTarget)] = 1;
        if (++wiresRead[static_cast<std::size_t>(nTarget)] >= 2)
            readsMany[static_cast<std::size_t>(nTarget)] = 1;
        if (sides.Behind(in.m_strPeer) != in.m_strPeer)
            exitHalves[static_cast<std::size_t>(nTarget)].insert(in.m_strPeer);
        // A wire into the top-most or bottom-most input reaches it along the block's edge.
        const int k = diagram::LeadingNumber(in.m_strPin);
        bool above = false;
        bool below = false;
        for (const int n : index.PinsOf(in.m_strOwner)) {
            const CPinInfo &other = d.m_pins[n];
            if (other.IsOutput() || other.m_nId == in.m_nId)
                continue;
            above = above || diagram::LeadingNumber(other.m_strPin) < k;
            below = below || diagram::LeadingNumber(other.m_strPin) > k;
        }
        const bool bThroughPair = sides.Behind(in.m_strPeer) != in.m_strPeer;
        if (bThroughPair && way.bPairsApart)
            continue;
        wires.push_back({nSource, nTarget, !(above && below), bThroughPair});
    }
    // Cut into clusters, the wires between them are left out of the graph: each cluster lays
    // out as parts of its own, and those wires go through pairs as between pieces.
    std::vector<int> clusterOf;
    if (way.nClusterSize > 0) {
        std::vector<std::pair<int, int>> ends;
        for (const CWireEnds &wire : wires)
            ends.emplace_back(wire.nSource, wire.nTarget);
        clusterOf = layout::ClusterNodes(static_cast<int>(itemOf.size()), ends, way.nClusterSize);
    }
    for (const CWireEnds &wire : wires) {
        if (clusterOf.empty() || clusterOf[static_cast<std::size_t>(wire.nSource)] == clusterOf[static_cast<std::size_t>(wire.nTarget)])
            graph.AddEdge(wire.nSource, wire.nTarget, wire.bClearBack, wire.bThroughPair);
    }
    // An exit half that stands on a cell of its own follows what feeds its entry half.
    for (std::size_t n = 0; n < itemOf.size(); ++n) {
        if (IsExitHalf(*d.m_items[itemOf[n]]))
            graph.AddEdge(nodeNamed(sides.BehindEntry(itemOf[n])), static_cast<int>(n));
    }
    for (std::size_t n = 0; n < itemOf.size(); ++n)
        graph.KeepCellsLeft(static_cast<int>(n), static_cast<int>((exitHalves[n].size() + kHalvesPerCell - 1) / kHalvesPerCell));
    graph.BreakLoops();
    const std::vector<int> levels = layout::AssignLevels(graph);

    // How far each block's texts reach above its top and below it: the rows of a piece a page
    // holds at the least pitch SpaceRows gives them.
    std::vector<int> above(itemOf.size(), 0);
    std::vector<int> depth(itemOf.size(), 60);
    for (std::size_t n = 0; n < itemOf.size(); ++n) {
        const CItemBase &item = *d.m_items[itemOf[n]];
        const CRect footprint = modeldraw::Footprint(item);
        above[n] = std::max(0, item.m_nY - footprint.top);
        depth[n] = std::max(60, footprint.bottom - item.m_nY);
    }
    const layout::RowsOnAPage rowsOnAPage = [&](const layout::CPiece &piece, int nFirst) {
        std::vector<int> rowAbove(static_cast<std::size_t>(piece.nHeight), -1);
        std::vector<int> rowDepth(static_cast<std::size_t>(piece.nHeight), 0);
        for (const layout::CCell &cell : piece.cells) {
            if (cell.nRow < 0 || cell.nRow >= piece.nHeight)
                continue;
            int &a = rowAbove[static_cast<std::size_t>(cell.nRow)];
            int &b = rowDepth[static_cast<std::size_t>(cell.nRow)];
            a = std::max(a, above[static_cast<std::size_t>(cell.nNode)]);
            b = std::max(b, depth[static_cast<std::size_t>(cell.nNode)]);
        }
        int nRows = 0;
        int y = 0;
        int nPrevDepth = 0;
        for (int r = nFirst; r < piece.nHeight; ++r) {
            const int a = rowAbove[static_cast<std::size_t>(r)];
            if (a < 0) { // a row of lanes only takes no room
                ++nRows;
                continue;
            }
            y = nRows == 0 || nPrevDepth == 0 ? std::max(kFirstRowY, a + kPageTopRoom)
                                               : y + nPrevDepth + kLaneRoom + a;
            if (nRows > 0 && y + rowDepth[static_cast<std::size_t>(r)] + kPageBottomRoom > g_nPageHeight)
                break;
            nPrevDepth = rowDepth[static_cast<std::size_t>(r)];
            ++nRows;
        }
        return std::max(1, nRows);
    };

    // The parts cut into pieces and packed: side by side, each chunk of a narrow part keeping
    // rows of the page free for the entry halves of its sources' wires into other chunks; or
    // apart, every band and chunk on a shelf of its own and cut where the page ends.
    std::vector<std::vector<layout::CCell>> partCells;
    std::vector<int> partWidths;
    for (const std::vector<int> &part : layout::Parts(graph)) {
        layout::CLayering layering(graph, levels, part, rows == layout::ERows::Close);
        layering.ReduceCrossings();
        if (rows == layout::ERows::Close)
            layering.AssignCloseRows();
        else
            layering.AssignRows(rows == layout::ERows::Dense);
        int nWidth = 1;
        for (const int n : part)
            nWidth = std::max(nWidth, levels[static_cast<std::size_t>(n)] + 1);
        std::vector<layout::CCell> cells;
        for (const int n : part)
            cells.push_back({n, nWidth - 1 - levels[static_cast<std::size_t>(n)], layering.RowOf(n)});
        partCells.push_back(std::move(cells));
        partWidths.push_back(nWidth);
    }
    const auto pack = [&](layout::EShelving how) {
        std::vector<std::vector<layout::CPiece>> parts;
        for (std::size_t p = 0; p < partCells.size(); ++p)
            parts.push_back(layout::CutPart(partCells[p], partWidths[p], kGridColumns, rowsOnAPage, readsWire,
                                            how != layout::EShelving::ChunksApart ? &graph : nullptr));
        // The tallest parts first, so that the shorter ones fill the shelves beside them.
        const auto height = [](const std::vector<layout::CPiece> &pieces) {
            int nRows = 0;
            for (const layout::CPiece &piece : pieces)
                nRows += piece.nHeight;
            return nRows;
        };
        std::stable_sort(parts.begin(), parts.end(), [&](const auto &a, const auto &b) { return height(a) > height(b); });
        std::vector<layout::CPiece> pieces;
        for (auto &part : parts) {
            for (layout::CPiece &piece : part)
                pieces.push_back(std::move(piece));
        }
        if (how == layout::EShelving::FilledPages)
            return layout::PackPages(pieces, kGridColumns, rowsOnAPage, readsMany);
        return layout::PackShelves(pieces, kGridColumns, how);
    };
    const layout::CPacked packed = pack(shelving);
    const layout::CPacked apart = shelving == layout::EShelving::ChunksApart ? packed : pack(layout::EShelving::ChunksApart);
    CBands placed;
    placed.bShared = packed.bands != apart.bands || packed.cells.size() != apart.cells.size() ||
                     !std::equal(packed.cells.begin(), packed.cells.end(), apart.cells.begin(),
                                 [](const layout::CCell &a, const layout::CCell &b) {
                                     return a.nNode == b.nNode && a.nColumn == b.nColumn && a.nRow == b.nRow;
                                 });
    placed.pieceOf.assign(static_cast<std::size_t>(d.m_items.GetCount()), -1);
    for (std::size_t k = 0; k < packed.cells.size(); ++k) {
        const layout::CCell &cell = packed.cells[k];
        const int nItem = itemOf[static_cast<std::size_t>(cell.nNode)];
        // As PlaceItem places a block, its pins found through the index.
        CItemBase &item = *d.m_items[nItem];
        const CPoint at = CellAt(d.m_ptLayoutGrid, cell.nRow, cell.nColumn);
        item.m_nX = at.x;
        item.m_nY = at.y;
        item.m_bPlaced = 1;
        PlacePins(d.m_pins, index, item);
        placed.pieceOf[static_cast<std::size_t>(nItem)] = packed.pieceOf[k];
    }
    // The halves that stand beside their blocks are placed with them, once those have their cells.
    for (int i = 0; i < d.m_items.GetCount(); ++i) {
        if (sides.Beside(i))
            d.m_items[i]->m_bPlaced = 1;
    }
    placed.rows = packed.bands.empty() ? std::vector<std::pair<int, int>>{{0, 1}} : packed.bands;
    return placed;
}

} // namespace

bool CDiagram::PlaceItem(std::deque<int> column, int nColumn, int nFirstRow)
{
    int nRow = nFirstRow;
    for (const int nItem : column) {
        CItemBase *pItem = m_items.GetAt(nItem);
        if (pItem == nullptr)
            continue;
        const CPoint cell = CellAt(m_ptLayoutGrid, nRow++, nColumn);
        pItem->m_nX = cell.x;
        pItem->m_nY = cell.y;
        pItem->m_bPlaced = 1;
        LayoutItemPins(pItem);
    }
    return true;
}

namespace {

void SpaceRowsInBands(CDiagram &d, const diagram::CDiagramIndex &index, const std::vector<int> &bandStarts,
                      bool bFillPages)
{
    if (d.m_items.IsEmpty())
        return;
    for (const auto &pItem : d.m_items) {
        if (!pItem->m_bPlaced)
            return;
    }
    const int nRowStep = RowStep();
    const int nPage = g_nPageHeight;
    // What a row of the grid holds: how far its blocks' names and comments reach above the row's
    // top, how far its blocks and value captions reach below it, and where in it each block
    // stands (a junction half level with the pin of the block beside it).
    struct Row
    {
        int above = 0;
        int depth = 0;
        int band = 0;
        std::vector<std::pair<CItemBase *, int>> items;
    };
    std::map<int, Row> byRow;
    for (const auto &pItem : d.m_items) {
        const int nRow = RowOf(*pItem);
        const int nTop = RowY(nRow);
        Row &row = byRow[nRow];
        row.band = static_cast<int>(std::upper_bound(bandStarts.begin(), bandStarts.end(), nRow) - bandStarts.begin());
        const CRect footprint = modeldraw::Footprint(*pItem);
        row.above = std::max(row.above, nTop - footprint.top);
        row.depth = std::max(row.depth, footprint.bottom - nTop);
        row.items.emplace_back(pItem.get(), pItem->m_nY - nTop);
    }
    // The rows no block stands on, left by blocks moved to other rows, take no room.
    std::vector<Row> rows;
    for (auto &[nRow, row] : byRow)
        rows.push_back(std::move(row));
    // The rows' tops for a least pitch nBase, each row at least as far below the one above as
    // their texts and a few wire lanes need, none across a page boundary, and a band of rows on
    // one page where a page holds it: its wires run within it. Gives the bands cut by a page line
    // and the pages the rows take, as one score, the fewer the better.
    const auto firstY = [&](std::size_t r) { return std::max(kFirstRowY, rows[r].above + kPageTopRoom); };
    const auto pitch = [&](int nBase, std::size_t r) {
        return std::max(nBase, rows[r - 1].depth + kLaneRoom + rows[r].above);
    };
    const auto pageOf = [&](std::size_t r, int y) { return (y - rows[r].above) / nPage; };
    // The lower edge of band rows from r on when row r stands at y, without page lines.
    const auto bandBottom = [&](int nBase, std::size_t r, int y) {
        std::size_t q = r;
        while (q + 1 < rows.size() && rows[q + 1].band == rows[r].band) {
            ++q;
            y += pitch(nBase, q);
        }
        return y + rows[q].depth;
    };
    const auto stack = [&](int nBase, std::vector<int> &tops) {
        tops.assign(rows.size(), kFirstRowY);
        int nCut = 0;
        for (std::size_t r = 0; r < rows.size(); ++r) {
            int y = r == 0 ? firstY(r) : tops[r - 1] + pitch(nBase, r);
            const int top = y - rows[r].above;
            const int page = top / nPage;
            if (top - page * nPage < kPageTopRoom)
                y = page * nPage + firstY(r);
            else if (y + rows[r].depth + kPageBottomRoom > (page + 1) * nPage)
                y = (page + 1) * nPage + firstY(r);
            if (r > 0 && rows[r].band != rows[r - 1].band) {
                const int nOn = pageOf(r, y);
                if (bandBottom(nBase, r, y) + kPageBottomRoom > (nOn + 1) * nPage) {
                    const int yFresh = (nOn + 1) * nPage + firstY(r);
                    if (bandBottom(nBase, r, yFresh) + kPageBottomRoom <= (nOn + 2) * nPage)
                        y = yFresh;
                }
            } else if (r > 0 && pageOf(r, y) != pageOf(r - 1, tops[r - 1])) {
                ++nCut;
            }
            tops[r] = y;
        }
        return nCut * 10000 + (tops.back() + rows.back().depth) / nPage + 1;
    };
    // The grid's pitch wherever it costs no page and cuts no band; closer rows where they save.
    std::vector<int> tops;
    const auto spaced = [&] {
        int nFewest = INT_MAX;
        for (int nBase = nRowStep; nBase >= 0; nBase -= 4)
            nFewest = std::min(nFewest, stack(nBase, tops));
        for (int nBase = nRowStep; nBase >= 0; nBase -= 4) {
            if (stack(nBase, tops) <= nFewest)
                break;
        }
        return nFewest;
    };
    const int nFewest = spaced();
    // A band kept whole leaves the foot of a page empty where the next one does not fit there.
    // With bFillPages a later band that fits there fills it: each band goes on the first page with
    // room for it at the closest pitch, in their order, and the order is kept where it takes fewer
    // pages. The caller asks for it only where every wire between bands goes through a pair, so
    // that any order of the bands draws the same program.
    if (bFillPages && nFewest > 1 && nFewest < 10000) {
        std::vector<std::pair<std::size_t, std::size_t>> runs; // rows of each band, first and end
        for (std::size_t r = 0; r < rows.size(); ++r) {
            if (r == 0 || rows[r].band != rows[r - 1].band)
                runs.emplace_back(r, r);
            runs.back().second = r + 1;
        }
        // The lower edge on its page of band k below a row of depth nAboveDepth whose top is at
        // nAboveTop, or first on its page where nAboveDepth is negative; its last row's top
        // through nLastTop.
        const auto bottomOf = [&](std::size_t k, int nAboveTop, int nAboveDepth, int &nLastTop) {
            const auto [nFirst, nEnd] = runs[k];
            int y = nAboveDepth < 0 ? firstY(nFirst) : nAboveTop + nAboveDepth + kLaneRoom + rows[nFirst].above;
            for (std::size_t r = nFirst + 1; r < nEnd; ++r)
                y += rows[r - 1].depth + kLaneRoom + rows[r].above;
            nLastTop = y;
            return y + rows[nEnd - 1].depth;
        };
        struct CPageFill
        {
            std::vector<std::size_t> runs;
            int nLastTop = 0;
            int nLastDepth = -1;
        };
        std::vector<CPageFill> pages;
        for (std::size_t k = 0; k < runs.size(); ++k) {
            CPageFill *pOn = nullptr;
            int nLastTop = 0;
            for (CPageFill &page : pages) {
                if (bottomOf(k, page.nLastTop, page.nLastDepth, nLastTop) + kPageBottomRoom <= nPage) {
                    pOn = &page;
                    break;
                }
            }
            if (pOn == nullptr) {
                pOn = &pages.emplace_back();
                bottomOf(k, 0, -1, nLastTop);
            }
            pOn->runs.push_back(k);
            pOn->nLastTop = nLastTop;
            pOn->nLastDepth = rows[runs[k].second - 1].depth;
        }
        std::vector<Row> filled;
        for (const CPageFill &page : pages) {
            for (const std::size_t k : page.runs) {
                for (std::size_t r = runs[k].first; r < runs[k].second; ++r)
                    filled.push_back(rows[r]);
            }
        }
        std::vector<Row> inOrder = std::move(rows);
        rows = std::move(filled);
        if (spaced() >= nFewest) {
            rows = std::move(inOrder);
            spaced();
        }
    }
    for (std::size_t r = 0; r < rows.size(); ++r) {
        for (const auto &[pItem, nOffset] : rows[r].items) {
            pItem->m_nY = tops[r] + nOffset;
            for (const int n : index.PinsOf(pItem->m_strName))
                PlacePin(d.m_pins[n], *pItem);
        }
    }
}

} // namespace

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
