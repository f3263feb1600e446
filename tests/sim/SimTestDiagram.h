#pragma once
#include "model/Blocks.h"
#include "model/ItemFactory.h"
#include "model/ItemList.h"
#include "model/Pin.h"
#include "model/Wire.h"
#include "sim/Simulator.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

// A diagram without any view, and a simulator stepping it: blocks with the pins of their class,
// forced wires, and inputs switched the way a click switches them.
class SimTestDiagram
{
public:
    CDiagram m_diagram;
    CItemList &m_items = m_diagram.m_items;
    CPinList &m_pins = m_diagram.m_pins;
    CWireList &m_wires = m_diagram.m_wires;
    CSimulator m_sim{m_diagram};
    CFixedClock m_clock;
    std::vector<bool> m_fixedTimeTimer; // every start (true) and stop (false) of timer 5

    SimTestDiagram()
    {
        m_sim.m_pClock = &m_clock;
        m_sim.m_runFixedTimeTimer = [this](bool bRun) { m_fixedTimeTimer.push_back(bRun); };
    }

    // A block with output "0" (none for types 10 to 13 and junctions), value output "1" for
    // timers and counters ("2" too for timers) and inputs "1" to nInputs.
    template <class T = CItemBase> T &Add(int nType, const std::string &name, int nInputs = -1)
    {
        auto pItem = NewBlockOfType(nType);
        pItem->SetName(name);
        const bool inputsOnly = nType >= ITEM_HMI && nType <= ITEM_LINK;
        if (nInputs < 0)
            nInputs = inputsOnly ? pItem->m_nInputCount : std::max(pItem->m_nInputCount - 1, 0);
        CItemBase &item = *pItem;
        m_items.Add(std::move(pItem));
        if (!inputsOnly && nType != ITEM_SPLIT)
            AddPin(name, "0", 1);
        if (nType == ITEM_TIMER || nType == ITEM_COUNTER)
            AddPin(name, "1", 1);
        if (nType == ITEM_TIMER)
            AddPin(name, "2", 1);
        for (int k = 1; k <= nInputs && nType != ITEM_SPLIT; ++k)
            AddPin(name, std::to_string(k), 0);
        return dynamic_cast<T &>(item);
    }

    // A junction pair on the way from an output to an input: entry n (odd), exit n + 1.
    void AddJunction(int nEntry)
    {
        auto entry = NewBlockOfType(ITEM_SPLIT);
        entry->SetName(std::to_string(nEntry));
        m_items.Add(std::move(entry));
        AddPin(std::to_string(nEntry), "", 0);
        auto exit = NewBlockOfType(ITEM_SPLIT);
        exit->SetName(std::to_string(nEntry + 1));
        static_cast<CSplitBlock &>(*exit).m_nValue = 1;
        m_items.Add(std::move(exit));
        AddPin(std::to_string(nEntry + 1), "", 1);
    }

    int AddPin(const std::string &owner, const std::string &number, int nDirection)
    {
        CPinInfo pin;
        pin.m_nId = m_pins.GetMaxId() + 1;
        pin.m_strOwner = owner;
        pin.m_strPin = number;
        pin.m_nDirection = nDirection;
        return m_pins.Add(pin);
    }

    CPinInfo &Pin(const std::string &owner, const std::string &number, int nDirection)
    {
        for (CPinInfo &pin : m_pins) {
            if (pin.m_strOwner == owner && pin.m_strPin == number && pin.m_nDirection == nDirection)
                return pin;
        }
        throw std::out_of_range("no pin " + owner + "/" + number);
    }

    // Output pin fromPin of from into input toPin of to.
    void Wire(const std::string &from, const std::string &fromPin, const std::string &to,
              const std::string &toPin)
    {
        CPinInfo &out = Pin(from, fromPin, 1);
        CPinInfo &in = Pin(to, toPin, 0);
        CWire wire;
        wire.m_strFrom = from;
        wire.m_nFromPin = out.m_nId;
        wire.m_strTo = to;
        wire.m_nToPin = in.m_nId;
        out.m_nLinkCount += 1;
        in.m_nPeerPin = 1;
        in.m_strPeer = from;
        in.m_nPeerIndex = out.m_nId;
        m_wires.Add(wire);
    }

    CItemBase &Item(const std::string &name)
    {
        CItemBase *pItem = m_items.GetAt(m_items.FindByName(name));
        if (pItem == nullptr)
            throw std::out_of_range("no block " + name);
        return *pItem;
    }
    template <class T> T &Block(const std::string &name) { return dynamic_cast<T &>(Item(name)); }
    int State(const std::string &name) { return Item(name).m_nState; }

    // As a click does between two steps: the state changes and the step sees the edge.
    void Set(const std::string &name, int nValue)
    {
        CItemBase &item = Item(name);
        if (item.m_nState == nValue)
            return;
        item.m_nPrevState = item.m_nState;
        item.m_nState = nValue;
        if (auto *pInput = dynamic_cast<CInput *>(&item))
            pInput->m_nRunValue = 1;
        else if (auto *pX = dynamic_cast<CX *>(&item))
            pX->m_nRunValue = 1;
    }

    // One 400 ms period: running timers advance, then the step sees it.
    void Tick()
    {
        m_sim.OnTimingTick();
        m_sim.Step();
    }
};
