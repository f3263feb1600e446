// Places for the blocks built from the panel's keys when the user declines the layout on leaving
// the panel: each stands clear of the other blocks on the page of the blocks it is wired to,
// where its wires run clear, and only the wires it brought run anew.
#include "view/QuillPCView.h"

#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

// What the wires of a place come to: wires that leave their page (printed as two ends that join
// nothing), wires that touch something they do not join, and how much they touch.
struct PlaceOutcome
{
    int nOtherPage = 0;
    int nTouching = 0;
    long nCost = 0;

    PlaceOutcome &operator+=(const PlaceOutcome &o)
    {
        nOtherPage += o.nOtherPage;
        nTouching += o.nTouching;
        nCost += o.nCost;
        return *this;
    }
    bool Clear() const { return nOtherPage == 0 && nTouching == 0; }
    // How much is touched decides only between places whose wires touch something: of the clear
    // ones, the nearest is the block's.
    bool operator<(const PlaceOutcome &o) const
    {
        return std::tuple{nOtherPage, nTouching, nTouching > 0 ? nCost : 0L} <
               std::tuple{o.nOtherPage, o.nTouching, o.nTouching > 0 ? o.nCost : 0L};
    }
};

class CBuiltPlaces
{
public:
    CBuiltPlaces(CQuillPCView &view, std::vector<CItemBase *> built, std::vector<int> unrouted)
        : m_view(view), m_built(std::move(built)), m_unrouted(std::move(unrouted))
    {
        // Until each has found its place, the blocks waiting for one stand off the pages with
        // their pins, so that none is in the way of another.
        for (CItemBase *pItem : m_built) {
            m_factoryPlaces.push_back({pItem->m_nX, pItem->m_nY});
            m_waiting.insert(pItem->m_strName);
            Stand(*pItem, kOffThePages);
        }
    }

    void PlaceAll()
    {
        for (std::size_t i = 0; i < m_built.size(); ++i) {
            CItemBase &item = *m_built[i];
            const std::optional<CPoint> place = Choose(item, true).first;
            m_waiting.erase(item.m_strName);
            Stand(item, place.value_or(m_factoryPlaces[i]));
            const auto [ready, rest] = Split();
            m_view.RouteWires(ready, rest);
            m_unrouted = rest;
        }
        // The wires the keys drew between blocks that were there, when no block was built.
        m_view.RouteWires(m_unrouted);
        m_unrouted.clear();
    }

private:
    // Free places tried for a block, and for each of the blocks waiting that are wired to it.
    static constexpr std::size_t kPlacesTried = 40;
    static constexpr std::size_t kPlacesLookedAhead = 10;
    static constexpr CPoint kOffThePages{-1000, 0};

    void Stand(CItemBase &item, const CPoint &place)
    {
        item.m_nX = place.x;
        item.m_nY = place.y;
        m_view.LayoutItemPins(&item);
    }

    bool Wired(const CItemBase &a, const CItemBase &b) const
    {
        return std::any_of(m_view.m_pins.begin(), m_view.m_pins.end(), [&](const CPinInfo &pin) {
            return pin.IsInput() && ((pin.m_strOwner == a.m_strName && pin.m_strPeer == b.m_strName) ||
                                     (pin.m_strOwner == b.m_strName && pin.m_strPeer == a.m_strName));
        });
    }

    // The blocks it is wired to that have a place: its sources and those it feeds.
    std::vector<CQuillPCView::PlaceNeighbour> Neighbours(const CItemBase &item) const
    {
        std::vector<CQuillPCView::PlaceNeighbour> wired;
        for (const CPinInfo &pin : m_view.m_pins) {
            if (pin.IsOutput())
                continue;
            const bool feedsIt = pin.m_strOwner == item.m_strName && !pin.m_strPeer.empty();
            if (!feedsIt && pin.m_strPeer != item.m_strName)
                continue;
            const CItemBase *pOther =
                m_view.m_items.GetAt(m_view.m_items.FindByName(feedsIt ? pin.m_strPeer : pin.m_strOwner));
            if (pOther != nullptr && pOther != &item && m_waiting.count(pOther->m_strName) == 0)
                wired.push_back({{pOther->m_nX, pOther->m_nY}, feedsIt});
        }
        return wired;
    }

    // The wires waiting for a route whose two blocks have their places now, and the others.
    std::pair<std::vector<int>, std::vector<int>> Split() const
    {
        std::pair<std::vector<int>, std::vector<int>> split;
        for (const int w : m_unrouted) {
            const CWire &wire = m_view.m_wires[w];
            const bool ready = m_waiting.count(wire.m_strFrom) == 0 && m_waiting.count(wire.m_strTo) == 0;
            (ready ? split.first : split.second).push_back(w);
        }
        return split;
    }

    int OtherPage(const std::vector<int> &wires) const
    {
        return static_cast<int>(std::count_if(wires.begin(), wires.end(), [&](int w) {
            const CPinInfo *pFrom = m_view.m_pins.FindById(m_view.m_wires[w].m_nFromPin);
            const CPinInfo *pTo = m_view.m_pins.FindById(m_view.m_wires[w].m_nToPin);
            return pFrom && pTo && pFrom->m_nY / g_nPageHeight != pTo->m_nY / g_nPageHeight;
        }));
    }

    // The best of the free places for the block and what its wires come to there; with
    // bLookAhead, counting what the wires of the blocks still waiting that are wired to it come
    // to at their own best places beside it, so that a block leaves room for its own sources.
    // Everything stands and runs as before afterwards.
    std::pair<std::optional<CPoint>, PlaceOutcome> Choose(CItemBase &item, bool bLookAhead)
    {
        const std::vector<CQuillPCView::PlaceNeighbour> wired = Neighbours(item);
        m_waiting.erase(item.m_strName);
        std::optional<CPoint> best;
        PlaceOutcome bestOutcome;
        const std::size_t nTried = bLookAhead ? kPlacesTried : kPlacesLookedAhead;
        for (const CPoint &place : m_view.FreePlaces(item, wired, m_unrouted, nTried)) {
            Stand(item, place);
            const auto [ready, rest] = Split();
            std::vector<std::vector<CPoint>> bends;
            for (const int w : ready)
                bends.push_back(m_view.m_wires[w].m_points);
            const CDiagram::RoutesResult routes = m_view.RouteWires(ready, rest);
            PlaceOutcome outcome{OtherPage(ready), routes.nTouching, routes.nCost};
            // The blocks still waiting only add to what a place comes to: a place no better than
            // the best already is not looked at further.
            if (bLookAhead && (!best || outcome < bestOutcome)) {
                const std::vector<int> unrouted = m_unrouted;
                m_unrouted = rest;
                for (CItemBase *pOther : m_built) {
                    if (m_waiting.count(pOther->m_strName) != 0 && Wired(item, *pOther))
                        outcome += Choose(*pOther, false).second;
                }
                m_unrouted = unrouted;
            }
            for (std::size_t k = 0; k < ready.size(); ++k)
                m_view.m_wires[ready[k]].m_points = bends[k];
            if (!best || outcome < bestOutcome) {
                best = place;
                bestOutcome = outcome;
            }
            if (outcome.Clear())
                break;
        }
        m_waiting.insert(item.m_strName);
        Stand(item, kOffThePages);
        return {best, bestOutcome};
    }

    CQuillPCView &m_view;
    std::vector<CItemBase *> m_built;
    std::vector<CPoint> m_factoryPlaces;
    std::set<std::string> m_waiting;
    std::vector<int> m_unrouted; // wires still to run anew
};

} // namespace

void CQuillPCView::PlacePanelBuiltBlocks()
{
    // A block that replaced one of its name on the panel took that block's place; every other
    // block the diagram did not hold still stands where the factory put it, on the others.
    std::vector<CItemBase *> built;
    for (const auto &pItem : m_items) {
        const auto it = m_panelEntryPlaces.find(pItem->m_strName);
        if (it == m_panelEntryPlaces.end() || !(it->second == CPoint{pItem->m_nX, pItem->m_nY}))
            built.push_back(pItem.get());
    }
    // The wires of the blocks built run anew once those have their places, and so do the wires
    // the keys drew between blocks that were there (they have no bends yet); every other wire
    // keeps its bends, the user's own included.
    std::set<std::string> names;
    for (const CItemBase *pItem : built)
        names.insert(pItem->m_strName);
    std::vector<int> unrouted;
    for (int w = 0; w < m_wires.GetCount(); ++w) {
        const CWire &wire = m_wires[w];
        if (names.count(wire.m_strFrom) != 0 || names.count(wire.m_strTo) != 0 || wire.m_points.empty())
            unrouted.push_back(w);
    }
    CBuiltPlaces(*this, built, unrouted).PlaceAll();
    // A block the pages had no place off the wires for stands on some: those run round it too.
    std::vector<int> covered;
    for (int w = 0; w < m_wires.GetCount(); ++w) {
        const CWire &wire = m_wires[w];
        const std::vector<CRect> runs = diagram::WireRunBoxes(wire, m_pins);
        const bool bCovered = std::any_of(built.begin(), built.end(), [&](const CItemBase *pItem) {
            if (pItem->m_strName == wire.m_strFrom || pItem->m_strName == wire.m_strTo)
                return false;
            const CRect area = modeldraw::Footprint(*pItem);
            return std::any_of(runs.begin(), runs.end(), [&](const CRect &run) { return run.Intersects(area); });
        });
        if (bCovered)
            covered.push_back(w);
    }
    RouteWires(covered);
}
