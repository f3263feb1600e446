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
// joins, whoever made the pair.
#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"
#include "res/resource.h"
#include "model/Diagram.h"

#include <algorithm>
#include <climits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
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
    bool bFolded = false;

    int BandOfRow(int nRow) const
    {
        for (std::size_t b = 0; b < rows.size(); ++b) {
            if (nRow < rows[b].second)
                return static_cast<int>(b);
        }
        return rows.empty() ? 0 : static_cast<int>(rows.size()) - 1;
    }
    int BandOf(const CItemBase &item) const { return BandOfRow(RowOf(item)); }
};

void PlacePins(CPinList &pins, const diagram::CDiagramIndex &index, const CItemBase &item)
{
    for (const int n : index.PinsOf(item.m_strName))
        PlacePin(pins[n], item);
}

// Every wire again from the input pins' peer data alone.
void RebuildWiresFromPins(CDiagram &d)
{
    d.m_wires.RemoveAll();
    for (CPinInfo &pin : d.m_pins)
        pin.m_nLinkCount = 0;
    const diagram::CDiagramIndex index(d.m_items, d.m_pins);
    for (int nIn = 0; nIn < d.m_pins.GetCount(); ++nIn) {
        if (d.m_pins[nIn].m_strPeer.empty())
            continue;
        for (const int nOut : index.PinsWithId(d.m_pins[nIn].m_nPeerIndex)) {
            const CPinInfo &out = d.m_pins[nOut];
            if (out.IsOutput() && out.m_strOwner == d.m_pins[nIn].m_strPeer)
                diagram::AppendConnectedWire(d.m_pins, d.m_wires, nOut, nIn);
        }
    }
}

// The levels of a program deeper than the grid's columns stand left of column 0 after the
// placement. Here they fold into bands: the last band holds the columns from the second one on,
// every band above it the columns between the first and the last, so that the wires between
// bands have those for their junction halves. Each band keeps its rows' order without the rows
// it does not use, and stands above the band that continues it.
CBands FoldIntoBands(CDiagram &d, const CJunctionSides &sides, const diagram::CDiagramIndex &index)
{
    CBands bands;
    std::vector<int> grid;
    int nMin = INT_MAX;
    int nLastRow = 0;
    for (int i = 0; i < d.m_items.GetCount(); ++i) {
        const CItemBase &item = *d.m_items[i];
        if (!item.m_bPlaced || sides.Beside(i))
            continue;
        grid.push_back(i);
        nMin = std::min(nMin, ColumnOf(item));
        nLastRow = std::max(nLastRow, RowOf(item));
    }
    if (grid.empty() || nMin >= 0) {
        bands.rows = {{0, nLastRow + 1}};
        return bands;
    }
    bands.bFolded = true;
    constexpr int kWidth = kBandLastColumn - kBandFirstColumn + 1;
    // A block that reads no wire and feeds the first level of a band stands in that band's first
    // column rather than at the end of the band above, where each of its wires would go on to
    // the next band.
    const auto readsWire = [&](const CItemBase &item) {
        const std::vector<int> &own = index.PinsOf(item.m_strName);
        return std::any_of(own.begin(), own.end(), [&](int n) {
            return !d.m_pins[n].IsOutput() && !d.m_pins[n].m_strPeer.empty();
        });
    };
    // Band, counted from the last one, and column of a block.
    const auto placeOf = [&](const CItemBase &item) {
        const int v = ColumnOf(item);
        const int k = v >= kBandFirstColumn ? 0 : (kBandLastColumn - v) / kWidth;
        if (k > 0 && v + kWidth * k == kBandLastColumn && !readsWire(item))
            return std::make_pair(k - 1, kBandFirstColumn - 1);
        return std::make_pair(k, v + kWidth * k);
    };
    int nTop = 0;
    for (const int i : grid)
        nTop = std::max(nTop, placeOf(*d.m_items[i]).first);
    std::vector<std::set<int>> used(static_cast<std::size_t>(nTop) + 1);
    for (const int i : grid) {
        const CItemBase &item = *d.m_items[i];
        used[static_cast<std::size_t>(placeOf(item).first)].insert(RowOf(item));
    }
    std::vector<std::map<int, int>> folded(used.size());
    int nNext = 0;
    for (int k = nTop; k >= 0; --k) {
        const int nFirst = nNext;
        for (const int r : used[static_cast<std::size_t>(k)])
            folded[static_cast<std::size_t>(k)][r] = nNext++;
        bands.rows.emplace_back(nFirst, nNext);
    }
    for (const int i : grid) {
        CItemBase &item = *d.m_items[i];
        const auto [k, c] = placeOf(item);
        item.m_nX = ColumnX(c);
        item.m_nY = RowY(folded[static_cast<std::size_t>(k)][RowOf(item)]);
        PlacePins(d.m_pins, index, item);
    }
    return bands;
}

// An empty row at the end of band nBand: everything below moves down one row.
void OpenRow(CDiagram &d, CBands &bands, int nBand)
{
    const int nAt = bands.rows[static_cast<std::size_t>(nBand)].second;
    const diagram::CDiagramIndex index(d.m_items, d.m_pins);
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
// crossing the rows between: it goes through a junction pair, as a user carries a wire across a
// page. While the names of pairs last.
void CarryWiresBetweenBands(CDiagram &d, const CBands &bands)
{
    if (!bands.bFolded)
        return;
    RebuildWiresFromPins(d);
    const diagram::CDiagramIndex index(d.m_items, d.m_pins);
    const auto bandOf = [&](const std::string &name) {
        const std::vector<int> &found = index.ItemsNamed(name);
        if (found.empty() || d.m_items[found.front()]->m_nType == ITEM_SPLIT)
            return -1;
        return bands.BandOf(*d.m_items[found.front()]);
    };
    std::vector<int> crossing;
    for (int w = 0; w < d.m_wires.GetCount(); ++w) {
        const int nFrom = bandOf(d.m_wires[w].m_strFrom);
        const int nTo = bandOf(d.m_wires[w].m_strTo);
        if (nFrom >= 0 && nTo >= 0 && nFrom != nTo)
            crossing.push_back(w);
    }
    // The cut wire keeps its index; the pair's second wire is appended.
    for (const int w : crossing) {
        if (d.MakeJunctionName().empty())
            break;
        d.InsertSplitPoint(w);
    }
}

// A wire that skips columns leaves its source level and turns in the gap before the block it
// feeds: with two bends that is its only route past the blocks between, so the source's row must
// be clear from the source to that gap. A source whose row is not moves, within its column and its
// band, to the nearest row that is and where it stands in no other such wire's way.
void ClearRowsForLongWires(CDiagram &d, CBands &bands)
{
    CItemList &items = d.m_items;
    CPinList &pins = d.m_pins;
    const diagram::CDiagramIndex index(items, pins);
    const CJunctionSides sides(items, pins, index);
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

// Every junction half that joins a block stands beside it: an entry half in the column right of
// its source, an exit half in the column left of the block it feeds, the page's margin where no
// column is left. On the block's own row when that cell is free, its pin level with the block's,
// so that their wire runs straight; else on the nearest row of the block's band with room, a new
// one at the band's end when none has. A half is small: a cell no block takes holds two, one
// above the other. Cells that a wire skipping columns passes stay free.
void PlaceJunctionHalves(CDiagram &d, CBands &bands)
{
    constexpr int kRightMargin = kGridColumns;
    constexpr int kLeftMargin = -1;
    // The lower pin of a cell's two halves stays this far into the row, above the texts of the
    // row below.
    constexpr int kLowestPin = 80;
    constexpr std::size_t kHalvesPerCell = 2;
    CItemList &items = d.m_items;
    CPinList &pins = d.m_pins;
    std::vector<int> halves;
    {
        const diagram::CDiagramIndex index(items, pins);
        const CJunctionSides sides(items, pins, index);
        for (int i = 0; i < items.GetCount(); ++i) {
            if (sides.Beside(i))
                halves.push_back(i);
        }
    }
    if (halves.empty())
        return;
    // Two halves of one cell: their pins this far apart keep the lower one's comment off the
    // upper one's picture.
    int nHalfPitch = kJunctionHeight + 16;
    for (const int h : halves) {
        for (const CRect &text : modeldraw::TextBoxes(*items[h]))
            nHalfPitch = std::max(nHalfPitch, kJunctionHeight + text.bottom - text.top);
    }
    std::vector<int> anchors;
    std::vector<std::optional<std::pair<int, int>>> placedAt(halves.size());
    std::set<std::pair<int, int>> taken;
    std::set<std::pair<int, int>> kept;
    std::map<std::pair<int, int>, std::vector<int>> stacked; // pin heights of the halves of a cell
    // The cells, margins included, taken by blocks and kept free for the wires that skip
    // columns, and the halves placed so far; again after a row has been opened.
    const auto survey = [&] {
        const diagram::CDiagramIndex index(items, pins);
        const CJunctionSides sides(items, pins, index);
        anchors.clear();
        for (const int h : halves)
            anchors.push_back(sides.Anchor(h));
        taken.clear();
        kept.clear();
        stacked.clear();
        for (int i = 0; i < items.GetCount(); ++i) {
            if (!sides.Beside(i))
                taken.insert({ColumnOf(*items[i]), RowOf(*items[i])});
        }
        for (std::size_t k = 0; k < halves.size(); ++k) {
            if (placedAt[k]) {
                const CItemBase &half = *items[halves[k]];
                placedAt[k]->second = RowOf(half);
                std::vector<int> &cell = stacked[*placedAt[k]];
                cell.insert(std::upper_bound(cell.begin(), cell.end(), half.m_nY + kJunctionPinY),
                            half.m_nY + kJunctionPinY);
            }
        }
        for (const CPinInfo &pin : pins) {
            if (pin.IsOutput() || pin.m_strPeer.empty())
                continue;
            const std::vector<int> &sources = index.ItemsNamed(pin.m_strPeer);
            const std::vector<int> &targets = index.ItemsNamed(pin.m_strOwner);
            if (sources.empty() || targets.empty() || sides.Beside(sources.front()) || sides.Beside(targets.front()))
                continue;
            const CItemBase &source = *items[sources.front()];
            const CItemBase &target = *items[targets.front()];
            if (bands.BandOf(source) != bands.BandOf(target))
                continue;
            for (int c = ColumnOf(source) + 1; c < ColumnOf(target); ++c)
                kept.insert({c, RowOf(source)});
        }
    };
    survey();
    const auto wanted = [&](std::size_t k) {
        const CItemBase &anchor = *items[anchors[k]];
        const int c = IsEntryHalf(*items[halves[k]]) ? ColumnOf(anchor) + 1 : ColumnOf(anchor) - 1;
        return std::clamp(c, kLeftMargin, kRightMargin);
    };
    // The pin height of the anchor's pin that the pair's wire joins.
    const auto anchorPinY = [&](std::size_t k) {
        const CItemBase &half = *items[halves[k]];
        const CItemBase &anchor = *items[anchors[k]];
        const diagram::CDiagramIndex index(items, pins);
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
    // Where in cell (c, r) a half that would stand at pin height nWanted goes: there when the
    // cell is empty, else below or above the half it holds; none when that leaves the row.
    const auto pinIn = [&](int c, int r, int nWanted) -> std::optional<int> {
        if (taken.count({c, r}) || kept.count({c, r}))
            return std::nullopt;
        const auto it = stacked.find({c, r});
        if (it == stacked.end() || it->second.empty())
            return nWanted;
        const std::vector<int> &cell = it->second;
        if (cell.size() >= kHalvesPerCell)
            return std::nullopt;
        const int nTop = RowY(r);
        if (nWanted + nHalfPitch <= cell.front() && nWanted - kJunctionPinY - 16 >= nTop - 16)
            return nWanted;
        const int nBelow = std::max(nWanted, cell.back() + nHalfPitch);
        if (nBelow <= nTop + kLowestPin)
            return nBelow;
        const int nAbove = std::min(nWanted, cell.front() - nHalfPitch);
        if (nAbove - kJunctionPinY >= nTop)
            return nAbove;
        return std::nullopt;
    };
    const auto place = [&](std::size_t k, int c, int r, int nPinY) {
        CItemBase &half = *items[halves[k]];
        if (IsEntryHalf(half))
            half.m_nX = c == kRightMargin ? ColumnX(kGridColumns - 1) + 60 + kMarginGap : ColumnX(c);
        else
            half.m_nX = c == kLeftMargin ? kFirstColumnX - kMarginGap - kJunctionWidth : ColumnX(c) + 60 - kJunctionWidth;
        half.m_nY = nPinY - kJunctionPinY;
        half.m_bPlaced = 1;
        const diagram::CDiagramIndex index(items, pins);
        PlacePins(pins, index, half);
        placedAt[k] = std::make_pair(c, r);
        std::vector<int> &cell = stacked[{c, r}];
        cell.insert(std::upper_bound(cell.begin(), cell.end(), nPinY), nPinY);
    };
    // Level with their blocks first, then the nearest room for the rest.
    for (std::size_t k = 0; k < halves.size(); ++k) {
        const int c = wanted(k);
        const int r = RowOf(*items[anchors[k]]);
        const int nLevel = anchorPinY(k);
        if (pinIn(c, r, nLevel) == nLevel)
            place(k, c, r, nLevel);
    }
    for (std::size_t k = 0; k < halves.size(); ++k) {
        if (placedAt[k])
            continue;
        const int c = wanted(k);
        const int nRow = RowOf(*items[anchors[k]]);
        const int nBand = bands.BandOfRow(nRow);
        const auto [nFirst, nEnd] = bands.rows[static_cast<std::size_t>(nBand)];
        const auto wantedPin = [&](int r) { return r == nRow ? anchorPinY(k) : RowY(r) + 30; };
        std::optional<std::pair<int, int>> found;
        for (int step = 0; !found && (nRow + step < nEnd || nRow - step >= nFirst); ++step) {
            for (const int r : {nRow + step, nRow - step}) {
                if (r < nFirst || r >= nEnd)
                    continue;
                if (const std::optional<int> nPin = pinIn(c, r, wantedPin(r))) {
                    found = std::make_pair(r, *nPin);
                    break;
                }
            }
        }
        if (!found) {
            OpenRow(d, bands, nBand);
            survey();
            const int r = bands.rows[static_cast<std::size_t>(nBand)].second - 1;
            found = std::make_pair(r, RowY(r) + 30);
        }
        place(k, c, found->first, found->second);
    }
}

} // namespace

void CDiagram::AutoLayout()
{
    LayoutGrid();
    PullSourcesLeft();
    PlaceLoopsForClearWires();
    const bool complete =
        std::all_of(m_items.begin(), m_items.end(), [](const auto &pItem) { return pItem->m_bPlaced != 0; });
    CBands bands;
    {
        const diagram::CDiagramIndex index(m_items, m_pins);
        const CJunctionSides sides(m_items, m_pins, index);
        bands = FoldIntoBands(*this, sides, index);
    }
    if (complete) {
        CarryWiresBetweenBands(*this, bands);
        ClearRowsForLongWires(*this, bands);
        PlaceJunctionHalves(*this, bands);
    }
    SpaceRows();

    // The lowest block's top gives the page count; a junction half, which may stand lower in its
    // row than a block, counts by its lower edge.
    int nMaxY = 0;
    int nPages = 1;
    for (const auto &pItem : m_items) {
        if (complete && pItem->m_nType == ITEM_SPLIT)
            nPages = std::max(nPages, (modeldraw::Footprint(*pItem).bottom - 1) / g_nPageHeight + 1);
        else
            nMaxY = std::max(nMaxY, pItem->m_nY);
    }
    m_nPages = std::max(nPages, (nMaxY + 64) / g_nPageHeight + 1);

    RebuildWiresFromPins(*this);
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
    const CJunctionSides sides(m_items, m_pins, index);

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
    // and so, when it does not stand beside the block it feeds, starts in the right-most column;
    // the block it feeds queues it again, and its last placement, one column to the left, is where
    // it stays.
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
        if ((pItem->m_nType >= ITEM_HMI && pItem->m_nType <= ITEM_LINK) || sides.Beside(i))
            continue;
        if (!drives(*pItem, 0) && !drives(*pItem, 1) && !drives(*pItem, 2))
            column.push_back(i);
    }
    if (!PlaceItem(std::move(column), kGridColumns - 1))
        return;
    // Blocks that only feed each other, in a ring that drives no other block, are reached from no
    // block that drives nothing: each ring starts from the right-most column again, below the rest.
    for (;;) {
        int nSeed = -1;
        int nNextRow = 0;
        for (int i = 0; i < m_items.GetCount(); ++i) {
            if (sides.Beside(i))
                continue;
            if (m_items[i]->m_bPlaced)
                nNextRow = std::max(nNextRow, RowOf(*m_items[i]) + 1);
            else if (nSeed < 0)
                nSeed = i;
        }
        if (nSeed < 0)
            break;
        if (!PlaceItem({nSeed}, kGridColumns - 1, nNextRow))
            return;
    }
    // The halves that stand beside their blocks are placed with them, once those have their cells.
    for (int i = 0; i < m_items.GetCount(); ++i) {
        if (sides.Beside(i))
            m_items[i]->m_bPlaced = 1;
    }
}

bool CDiagram::PlaceItem(std::deque<int> column, int nColumn, int nFirstRow)
{
    const diagram::CDiagramIndex index(m_items, m_pins);
    const CJunctionSides sides(m_items, m_pins, index);
    nColumn = std::min(nColumn, kGridColumns - 1);

    // One column per pass, leftwards; levels beyond the grid's columns go on left of column 0.
    while (!column.empty()) {
        if (static_cast<int>(column.size()) > kMaxColumnEntries) {
            ReportModelMessage(IDS_LAYOUT_COLUMN_FULL);
            return false;
        }
        std::deque<int> next;
        std::unordered_set<std::string> queued;
        int nRow = nFirstRow;

        auto queueFirstUnplaced = [&](const std::string &name) {
            if (name.empty() || queued.count(name) != 0)
                return;
            for (const int n : index.ItemsNamed(name)) {
                if (!m_items[n]->m_bPlaced && !sides.Beside(n)) {
                    next.push_back(n);
                    queued.insert(name);
                    ++nRow;
                    return;
                }
            }
        };
        // An exit half that stands beside the block it feeds keeps that block's row in the next
        // column for itself, so that the source behind its pair takes the row below and the pair's
        // entry half the free cell beside it: both halves level with their blocks.
        auto keepRowFor = [&](const std::string &name) {
            const std::vector<int> &found = index.ItemsNamed(name);
            if (found.empty() || !sides.Beside(found.front()) || !IsExitHalf(*m_items[found.front()]) ||
                queued.count(name) != 0)
                return;
            next.push_back(found.front());
            queued.insert(name);
            ++nRow;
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
            if (sides.Beside(nItem)) {
                ++nRow;
                continue;
            }

            // Sources of wired inputs in pin-list order, read through the pairs whose halves stand
            // beside their blocks; an exit half also queues what feeds its entry half, which
            // happens while the first pin of the whole list is visited.
            const bool exitHalf = IsExitHalf(*pItem);
            bool partnerDone = !exitHalf || m_pins.IsEmpty();
            for (const int nPin : ownPins) {
                if (!partnerDone && nPin > 0) {
                    queueFirstUnplaced(sides.BehindEntry(nItem));
                    partnerDone = true;
                }
                const CPinInfo &pin = m_pins[nPin];
                if (pin.m_nPeerPin != 0) {
                    keepRowFor(pin.m_strPeer);
                    queueFirstUnplaced(sides.Behind(pin.m_strPeer));
                }
                if (!partnerDone && nPin == 0) {
                    queueFirstUnplaced(sides.BehindEntry(nItem));
                    partnerDone = true;
                }
            }
            if (!partnerDone)
                queueFirstUnplaced(sides.BehindEntry(nItem));

            if (nRow == nRowAtStart)
                ++nRow;
        }
        column = std::move(next);
        nColumn -= 1;
    }
    return true;
}

void CDiagram::PullSourcesLeft()
{
    // Only a complete placement is on the grid; a refused column keeps its old positions.
    for (const auto &pItem : m_items) {
        if (!pItem->m_bPlaced)
            return;
    }
    const diagram::CDiagramIndex index(m_items, m_pins);
    const CJunctionSides sides(m_items, m_pins, index);
    const auto itemNamed = [&](const std::string &name) -> int {
        const std::vector<int> &found = index.ItemsNamed(name);
        return found.empty() ? -1 : found.front();
    };
    // Who feeds whom, by block index; through a pair whose halves stand beside their blocks, the
    // entry half's source feeds the blocks the exit half feeds.
    std::vector<std::vector<int>> feeds(static_cast<std::size_t>(m_items.GetCount()));
    for (const CPinInfo &pin : m_pins) {
        if (pin.m_strPeer.empty() || pin.IsOutput())
            continue;
        const int nSource = itemNamed(sides.Behind(pin.m_strPeer));
        const int nTarget = itemNamed(pin.m_strOwner);
        if (nSource >= 0 && nTarget >= 0 && nSource != nTarget && !sides.Beside(nTarget))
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
    for (int i = 0; i < m_items.GetCount(); ++i) {
        if (!sides.Beside(i))
            occupied.insert({ColumnOf(*m_items[i]), RowOf(*m_items[i])});
    }

    // Each move takes a block at least one column left, and only along wires that close no loop,
    // so this ends; a level beyond the grid's columns goes into a further band.
    for (bool moved = true; moved;) {
        moved = false;
        for (int i = 0; i < m_items.GetCount(); ++i) {
            CItemBase &source = *m_items[i];
            // Junction halves stand beside their blocks, or beside each other where the layout
            // put the pair.
            if (source.m_nType == ITEM_SPLIT)
                continue;
            int nLeftmost = INT_MAX;
            int nRowNear = RowOf(source);
            for (const int t : forward[static_cast<std::size_t>(i)]) {
                const int c = ColumnOf(*m_items[t]);
                if (c < nLeftmost) {
                    nLeftmost = c;
                    nRowNear = RowOf(*m_items[t]);
                }
            }
            const int nColumn = ColumnOf(source);
            if (nLeftmost == INT_MAX || nColumn < nLeftmost)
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
            occupied.erase({nColumn, RowOf(source)});
            occupied.insert({nTo, nRow});
            source.m_nX = ColumnX(nTo);
            source.m_nY = RowY(nRow);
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
    const diagram::CDiagramIndex index(m_items, m_pins);
    const CJunctionSides sides(m_items, m_pins, index);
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
    for (int i = 0; i < m_items.GetCount(); ++i) {
        if (!sides.Beside(i))
            occupied.insert({ColumnOf(*m_items[i]), RowOf(*m_items[i])});
    }

    bool moved = false;
    for (int nIn = 0; nIn < m_pins.GetCount(); ++nIn) {
        const CPinInfo &in = m_pins[nIn];
        if (in.IsOutput() || in.m_strPeer.empty() || in.m_strPeer == in.m_strOwner || reachable(in))
            continue;
        CItemBase *pSource = itemNamed(in.m_strPeer);
        const CItemBase *pTarget = itemNamed(in.m_strOwner);
        if (pSource == nullptr || pTarget == nullptr || pSource->m_nType == ITEM_SPLIT ||
            pTarget->m_nType == ITEM_SPLIT || ColumnOf(*pSource) < ColumnOf(*pTarget))
            continue;
        // The wire that runs back once the source stands left of the block.
        bool clearBack = false;
        for (const int n : index.PinsOf(pSource->m_strName)) {
            const CPinInfo &q = m_pins[n];
            clearBack = clearBack || (!q.IsOutput() && q.m_strPeer == pTarget->m_strName && reachable(q));
        }
        if (!clearBack)
            continue;
        const int nTo = ColumnOf(*pTarget) - 1;
        const int nRowNear = RowOf(*pTarget);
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
        occupied.erase({ColumnOf(*pSource), RowOf(*pSource)});
        occupied.insert({nTo, nRow});
        pSource->m_nX = ColumnX(nTo);
        pSource->m_nY = RowY(nRow);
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
    // top, how far its blocks and value captions reach below it, and where in it each block
    // stands (a junction half level with the pin of the block beside it).
    struct Row
    {
        int above = 0;
        int depth = 0;
        std::vector<std::pair<CItemBase *, int>> items;
    };
    std::map<int, Row> byRow;
    for (const auto &pItem : m_items) {
        const int nRow = RowOf(*pItem);
        const int nTop = RowY(nRow);
        Row &row = byRow[nRow];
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
    // their texts and a few wire lanes need, and none across a page boundary; gives the number
    // of pages they take.
    const auto stack = [&](int nBase, std::vector<int> &tops) {
        tops.assign(rows.size(), kFirstRowY);
        for (std::size_t r = 0; r < rows.size(); ++r) {
            int y = std::max(kFirstRowY, rows[r].above + kPageTopRoom);
            if (r > 0)
                y = tops[r - 1] + std::max(nBase, rows[r - 1].depth + kLaneRoom + rows[r].above);
            const int top = y - rows[r].above;
            const int page = top / nPage;
            if (top - page * nPage < kPageTopRoom)
                y = page * nPage + std::max(kFirstRowY, rows[r].above + kPageTopRoom);
            else if (y + rows[r].depth + kPageBottomRoom > (page + 1) * nPage)
                y = (page + 1) * nPage + std::max(kFirstRowY, rows[r].above + kPageTopRoom);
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
        for (const auto &[pItem, nOffset] : rows[r].items) {
            pItem->m_nY = tops[r] + nOffset;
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
