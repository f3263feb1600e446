#pragma once
// What the steps of a selection move look up by name or id.
#include "model/ItemList.h"
#include "model/Pin.h"
#include "model/Wire.h"
#include "view/ViewGeometry.h"

#include <string>
#include <unordered_map>
#include <vector>

// Makes a wire follow the pin at its start (or end) moved from O to P by (dx, dy); other is the pin
// at its other end.
inline void FollowMovedPin(CWire &wire, bool starts, const CPinInfo &pin, view::Pt O, view::Pt P, int dx, int dy,
                           const CPinInfo &other)
{
    if (wire.m_points.size() < 2) {
        // A wire that was never drawn gets its route from where its pins stood.
        CPinInfo before = pin;
        before.m_nX = O.x;
        before.m_nY = O.y;
        wire.m_points.clear();
        if (starts)
            wire.ApplyDefaultRoute(before, other);
        else
            wire.ApplyDefaultRoute(other, before);
        if (wire.m_points.size() < 2)
            return;
    }
    view::Bends b{{wire.m_points[0].x, wire.m_points[0].y}, {wire.m_points[1].x, wire.m_points[1].y}};
    const view::Pt at{other.m_nX, other.m_nY};
    b = starts ? view::FollowStartPin(b, O, P, dx, dy, at) : view::FollowEndPin(b, O, P, dx, dy, at);
    wire.m_points[0] = {b.p0.x, b.p0.y};
    wire.m_points[1] = {b.p1.x, b.p1.y};
}

// What one step of a selection move looks up by name or id, found once for a drag: a step moves
// every selected block with its pins and wires, and searching the lists for each of them made a
// Select All drag cost far more than the square of the diagram. Names, ids and selection do not
// change during a drag; positions do and are read where they stand.
class CSelectionStep
{
public:
    CSelectionStep(CItemList &items, CPinList &pins, CWireList &wires)
        : m_pins(pins), m_wires(wires), m_stamp(Stamp(items, pins, wires))
    {
        // The last block of a name is the one a wire end names, as everywhere else.
        std::unordered_map<std::string, int> lastNamed;
        for (int i = 0; i < items.GetCount(); ++i)
            lastNamed[items[i]->m_strName] = i;
        const auto selected = [&](const std::string &name) {
            const auto it = lastNamed.find(name);
            return it != lastNamed.end() && items[it->second]->m_bSelected;
        };
        for (int i = 0; i < pins.GetCount(); ++i) {
            m_pinById.try_emplace(pins[i].m_nId, i); // the first pin of an id, as FindById
            m_pinsOf[pins[i].m_strOwner].push_back(i);
        }
        m_bothEndsSelected.reserve(static_cast<std::size_t>(wires.GetCount()));
        for (int w = 0; w < wires.GetCount(); ++w) {
            const CWire &wire = wires[w];
            m_wiresAt[wire.m_nFromPin].push_back(w);
            if (wire.m_nToPin != wire.m_nFromPin)
                m_wiresAt[wire.m_nToPin].push_back(w);
            m_bothEndsSelected.push_back(selected(wire.m_strFrom) && selected(wire.m_strTo));
        }
    }

    // The lists still hold the very elements the lookups were found in (an undo during the drag
    // puts others in their place).
    bool Fits(const CItemList &items, const CPinList &pins, const CWireList &wires) const
    {
        return m_stamp == Stamp(items, pins, wires);
    }

    bool BothEndsSelected(int nWire) const { return m_bothEndsSelected[static_cast<std::size_t>(nWire)]; }

    // Moves the pins of the block by (dx, dy) and makes the wires at them follow; a selected wire
    // between two selected blocks is left to move as a whole.
    void MoveItemWithWires(int dx, int dy, const CItemBase &item)
    {
        const auto owned = m_pinsOf.find(item.m_strName);
        if (owned == m_pinsOf.end())
            return;
        for (int nPin : owned->second) {
            CPinInfo &pin = m_pins[nPin];
            const view::Pt O{pin.m_nX, pin.m_nY};
            pin.m_nX += dx;
            pin.m_nY += dy;
            const view::Pt P{pin.m_nX, pin.m_nY};
            const auto attached = m_wiresAt.find(pin.m_nId);
            if (attached == m_wiresAt.end())
                continue;
            for (int w : attached->second) {
                CWire &wire = m_wires[w];
                if (wire.m_bSelected && BothEndsSelected(w))
                    continue; // the drag moves it as a whole
                const bool starts = wire.m_nFromPin == pin.m_nId;
                const CPinInfo *pOther = FindPin(starts ? wire.m_nToPin : wire.m_nFromPin);
                if (!pOther)
                    continue; // a wire without both pins is left to the consistency pass
                FollowMovedPin(wire, starts, pin, O, P, dx, dy, *pOther);
            }
        }
    }

private:
    struct ListStamp
    {
        int items, pins, wires;
        const void *firstItem;
        const void *firstPin;
        const void *firstWire;
        bool operator==(const ListStamp &) const = default;
    };
    static ListStamp Stamp(const CItemList &items, const CPinList &pins, const CWireList &wires)
    {
        return {items.GetCount(),
                pins.GetCount(),
                wires.GetCount(),
                items.GetAt(0),
                pins.GetCount() > 0 ? static_cast<const void *>(&pins[0]) : nullptr,
                wires.GetCount() > 0 ? static_cast<const void *>(&wires[0]) : nullptr};
    }

    const CPinInfo *FindPin(int nId) const
    {
        const auto it = m_pinById.find(nId);
        return it == m_pinById.end() ? nullptr : &m_pins[it->second];
    }

    CPinList &m_pins;
    CWireList &m_wires;
    ListStamp m_stamp;
    std::unordered_map<int, int> m_pinById;
    std::unordered_map<std::string, std::vector<int>> m_pinsOf;
    std::unordered_map<int, std::vector<int>> m_wiresAt;
    std::vector<bool> m_bothEndsSelected;
};

