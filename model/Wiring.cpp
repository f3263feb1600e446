// Creating, re-attaching and splitting wires, and the junction pairs that split them.
#include "model/DiagramSupport.h"
#include "model/ItemFactory.h"
#include "res/resource.h"
#include "model/Diagram.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string>
#include <unordered_set>
#include <vector>

using diagram::AppendConnectedWire;
using diagram::DropLink;

namespace {

// Junction numbers: entry halves odd, exit halves even, so that a half's number tells its partner.
// The "1nn" series holds 49 pairs, too few for a big program laid out on many pages; the "1nnn"
// series from 1101 goes on with 449 more. Both begin with "1", which is how a half is told by its
// name, and no number of one series is a name of the other.
struct CJunctionSeries
{
    int nFirstEntry;
    int nLastEntry;
};
constexpr std::array<CJunctionSeries, 2> kJunctionSeries{{{101, 197}, {1101, 1997}}};
constexpr int kLastJunctionNumber = 1998;

// Calls f(entry number) for every pair the series hold, in the order names are given, until f
// returns true.
template <typename F> void ForEachJunctionPair(F &&f)
{
    for (const CJunctionSeries &series : kJunctionSeries)
        for (int n = series.nFirstEntry; n <= series.nLastEntry; n += 2)
            if (f(n))
                return;
}

} // namespace

bool CDiagram::CreateWire(CPinInfo a, CPinInfo b, int bForced)
{
    const int nA = m_pins.FindIndexById(a.m_nId);
    const int nB = m_pins.FindIndexById(b.m_nId);
    if (nA < 0 || nB < 0)
        return false;
    if (bForced) {
        AppendConnectedWire(m_pins, m_wires, nA, nB);
        return true;
    }
    if (!CanConnect(a, b, 0, 0))
        return false;
    if (a.IsOutput())
        AppendConnectedWire(m_pins, m_wires, nA, nB);
    else
        AppendConnectedWire(m_pins, m_wires, nB, nA);
    return true;
}

void CDiagram::ReconnectWire(int nWire, int nEnd, int nPin, int bJunction)
{
    if (!m_wires.IsValidIndex(nWire) || !m_pins.IsValidIndex(nPin))
        return;
    CWire &wire = m_wires[nWire];
    const int nFrom = m_pins.FindIndexById(wire.m_nFromPin);
    const int nTo = m_pins.FindIndexById(wire.m_nToPin);
    CPinInfo &newPin = m_pins[nPin];

    if (bJunction) {
        if (nEnd != 1)
            return;
        if (nTo >= 0) {
            m_pins[nTo].m_nPeerPin = 0;
            m_pins[nTo].m_strPeer.clear();
        }
        wire.m_nToPin = newPin.m_nId;
        wire.m_strTo = newPin.m_strOwner;
        wire.m_points.clear();
        newPin.m_strPeer = wire.m_strFrom;
        newPin.m_nPeerIndex = wire.m_nFromPin;
        return;
    }

    if (nEnd == 0) {
        // The start moves: the end pin must exist to be checked against.
        if (nTo < 0 || !CanConnect(newPin, m_pins[nTo], 1, 0))
            return;
        wire.m_strFrom = newPin.m_strOwner;
        wire.m_nFromPin = newPin.m_nId;
        wire.m_points.clear();
        if (nFrom >= 0)
            DropLink(m_pins[nFrom]);
        newPin.m_nLinkCount += 1;
        m_pins[nTo].m_strPeer = newPin.m_strOwner;
        m_pins[nTo].m_nPeerIndex = newPin.m_nId;
        return;
    }

    if (nFrom < 0 || !CanConnect(m_pins[nFrom], newPin, 1, 1))
        return;
    wire.m_strTo = newPin.m_strOwner;
    wire.m_nToPin = newPin.m_nId;
    wire.m_points.clear();
    if (nTo >= 0) {
        m_pins[nTo].m_nPeerPin = 0;
        m_pins[nTo].m_strPeer.clear();
    }
    newPin.m_nPeerPin = 1;
    newPin.m_strPeer = wire.m_strFrom;
    newPin.m_nPeerIndex = wire.m_nFromPin;
}

bool CDiagram::InsertSplitPoint(int nWire)
{
    if (!m_wires.IsValidIndex(nWire))
        return false;
    if (m_pins.FindIndexById(m_wires[nWire].m_nFromPin) < 0 ||
        m_pins.FindIndexById(m_wires[nWire].m_nToPin) < 0)
        return false;
    const std::string entryName = MakeJunctionName();
    if (entryName.empty()) {
        ReportModelMessage(IDS_JUNCTION_LIMIT);
        return false;
    }
    return InsertSplitPoint(nWire, entryName);
}

bool CDiagram::InsertSplitPoint(int nWire, const std::string &entryName)
{
    if (!m_wires.IsValidIndex(nWire))
        return false;
    const int nFrom = m_pins.FindIndexById(m_wires[nWire].m_nFromPin);
    const int nTo = m_pins.FindIndexById(m_wires[nWire].m_nToPin);
    if (nFrom < 0 || nTo < 0)
        return false;
    const CPinInfo from = m_pins[nFrom];
    const std::string source = m_wires[nWire].m_strFrom;
    const std::string target = m_wires[nWire].m_strTo;

    // Junctions of one source stack downwards, one row per junction already hanging on it.
    int nStacked = 0;
    for (const CWire &wire : m_wires) {
        if (IsJunctionName(wire.m_strTo) && wire.m_strFrom == source)
            ++nStacked;
    }

    auto entry = NewBlockOfType(ITEM_SPLIT);
    entry->m_nX = from.m_nX + 12;
    entry->m_nY = from.m_nY - 48 + 48 * nStacked;
    entry->SetName(entryName);
    entry->SetComment(target + "/" + m_pins[nTo].m_strPin);
    static_cast<CSplitBlock &>(*entry).m_nValue = 0;

    // Both pins take ids past every other: the exit pin's follows the entry pin's.
    CPinInfo entryPin;
    entryPin.m_nId = m_pins.GetMaxId() + 1;
    entryPin.m_nX = entry->m_nX;
    entryPin.m_nY = entry->m_nY + 12;
    entryPin.m_nDirection = 0;
    entryPin.m_strOwner = entryName;
    entryPin.m_nPeerPin = 1;
    const int nEntryPin = m_pins.Add(entryPin);
    m_items.Add(std::move(entry));

    // Keep where the cut wire ran; a wire never drawn yet gets its default route first.
    CWire &cut = m_wires[nWire];
    const CPinInfo &to = m_pins[nTo];
    if (cut.m_points.size() < 2)
        cut.ApplyDefaultRoute(from, to);
    cut.m_rcEnds = CRect{from.m_nX, from.m_nY, to.m_nX, to.m_nY};
    if (cut.m_points.size() >= 2)
        cut.m_rcBends = CRect{cut.m_points[0].x, cut.m_points[0].y, cut.m_points[1].x, cut.m_points[1].y};
    ReconnectWire(nWire, 1, nEntryPin, 1);

    const CPinInfo targetPin = m_pins[nTo];
    auto exit = NewBlockOfType(ITEM_SPLIT);
    exit->m_nX = targetPin.m_nX - 48;
    exit->m_nY = targetPin.m_nY - 12;
    exit->SetComment(source);
    exit->SetName(std::to_string(diagram::LeadingNumber(entryName) + 1));
    static_cast<CSplitBlock &>(*exit).m_nValue = 1;

    CPinInfo exitPin;
    exitPin.m_nId = entryPin.m_nId + 1;
    exitPin.m_nX = exit->m_nX + 48;
    exitPin.m_nY = exit->m_nY + 12;
    exitPin.m_nDirection = 1;
    exitPin.m_strOwner = exit->m_strName;
    const int nExitPin = m_pins.Add(exitPin);
    m_items.Add(std::move(exit));

    AppendConnectedWire(m_pins, m_wires, nExitPin, nTo);
    return true;
}

void CDiagram::AddWireBetweenPins(int nFrom, int nTo)
{
    if (!m_pins.IsValidIndex(nFrom) || !m_pins.IsValidIndex(nTo))
        return;
    AppendConnectedWire(m_pins, m_wires, nFrom, nTo);
}

int CDiagram::SelectWireSplitPoints(std::deque<int> &selItems, int &nSelItems, const std::deque<int> &selWires)
{
    auto selectNamed = [&](const std::string &name) {
        for (int i = 0; i < m_items.GetCount(); ++i) {
            CItemBase *pItem = m_items[i];
            if (pItem->m_bSelected || pItem->m_strName != name)
                continue;
            pItem->m_bSelected = 1;
            selItems.push_back(i);
            nSelItems += 1;
        }
    };

    // A selected wire takes the junction halves at both of its ends with it, so that deleting the
    // wire into an entry half does not leave a pair that still names the deleted connection.
    for (const int nWire : selWires) {
        if (!m_wires.IsValidIndex(nWire))
            continue;
        const CWire wire = m_wires[nWire];
        if (IsJunctionName(wire.m_strFrom))
            selectNamed(wire.m_strFrom);
        if (IsJunctionName(wire.m_strTo))
            selectNamed(wire.m_strTo);
    }

    for (std::size_t n = 0; n < selItems.size(); ++n) {
        const CItemBase *pItem = m_items.GetAt(selItems[n]);
        if (pItem == nullptr)
            continue;
        const std::string name = pItem->m_strName;
        if (pItem->m_nType == ITEM_SPLIT) {
            selectNamed(diagram::JunctionPartnerName(name));
            continue;
        }
        for (int w = 0; w < m_wires.GetCount(); ++w) {
            const CWire &wire = m_wires[w];
            std::string other;
            if (wire.m_strFrom == name)
                other = wire.m_strTo;
            else if (wire.m_strTo == name)
                other = wire.m_strFrom;
            else
                continue;
            if (IsJunctionName(other))
                selectNamed(other);
        }
    }
    return nSelItems;
}

std::string CDiagram::MakeUniqueName(const std::string &prefix) const
{
    std::unordered_set<std::string> names;
    for (const auto &pItem : m_items)
        names.insert(pItem->m_strName);
    const int nLast = m_items.GetCount() + 1;
    for (int i = 1; i <= nLast; ++i) {
        std::string candidate = prefix + (i < 10 ? "0" : "") + std::to_string(i);
        if (names.count(candidate) == 0)
            return candidate;
    }
    return prefix + std::to_string(nLast);
}

std::string diagram::FirstFreeJunctionPair(const std::unordered_set<std::string> &taken)
{
    std::string entry;
    ForEachJunctionPair([&](int n) {
        if (taken.count(std::to_string(n)) != 0 || taken.count(std::to_string(n + 1)) != 0)
            return false;
        entry = std::to_string(n);
        return true;
    });
    return entry;
}

namespace {

using CTakenNumbers = std::vector<bool>;

// Which junction numbers the blocks' names hold, by number.
CTakenNumbers TakenJunctionNumbers(const CItemList &items)
{
    CTakenNumbers taken(kLastJunctionNumber + 1, false);
    for (const auto &pItem : items) {
        const std::string &name = pItem->m_strName;
        if ((name.size() != 3 && name.size() != 4) || !IsJunctionName(name) ||
            !std::all_of(name.begin(), name.end(),
                         [](char c) { return std::isdigit(static_cast<unsigned char>(c)); }))
            continue;
        const int n = std::stoi(name);
        if (n <= kLastJunctionNumber)
            taken[static_cast<std::size_t>(n)] = true;
    }
    return taken;
}

bool PairFree(const CTakenNumbers &taken, int nEntry)
{
    return !taken[static_cast<std::size_t>(nEntry)] && !taken[static_cast<std::size_t>(nEntry) + 1];
}

} // namespace

std::vector<std::string> CDiagram::FreeJunctionNames(std::size_t nMost) const
{
    // Only the names a pair can take count, by number.
    const CTakenNumbers taken = TakenJunctionNumbers(m_items);
    std::vector<std::string> names;
    ForEachJunctionPair([&](int n) {
        if (names.size() >= nMost)
            return true;
        if (PairFree(taken, n))
            names.push_back(std::to_string(n));
        return false;
    });
    return names;
}

std::string CDiagram::MakeJunctionName() const
{
    std::vector<std::string> names = FreeJunctionNames(1);
    return names.empty() ? std::string() : std::move(names.front());
}

int CDiagram::FreeJunctionPairs() const
{
    return static_cast<int>(FreeJunctionNames().size());
}
