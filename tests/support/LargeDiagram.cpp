#include "support/LargeDiagram.h"

#include "comm/ProgramImage.h"
#include "model/Blocks.h"
#include "model/ItemFactory.h"
#include "model/OperandTable.h"
#include "model/Diagram.h"
#include "res/resource.h"

#include <cstdlib>

#include <string>
#include <vector>

namespace {

struct Builder
{
    LargeDiagram d;
    int nNextPin = 1;
    int nSlot = 0;

    // Blocks fill a grid of 8 columns by 5 rows per page, pages stacked.
    CPoint NextPosition()
    {
        const int page = nSlot / 40;
        const int row = (nSlot % 40) / 8;
        const int col = nSlot % 8;
        ++nSlot;
        return {65 + 128 * col, page * 680 + 40 + 124 * row};
    }

    int AddPin(const std::string &owner, int x, int y, int dir, const std::string &number)
    {
        CPinInfo pin;
        pin.m_nId = nNextPin++;
        pin.m_nX = x;
        pin.m_nY = y;
        pin.m_nDirection = dir;
        pin.m_strOwner = owner;
        pin.m_strPin = number;
        d.pins.Add(pin);
        return pin.m_nId;
    }

    // Adds a block with an output pin (unless it has none) and its input pins; returns the
    // output pin id (0 when none) and fills the input pin ids.
    int AddBlock(int nType, const std::string &name, std::vector<int> *inputs)
    {
        auto item = NewBlockOfType(nType);
        const CPoint at = NextPosition();
        item->m_nX = at.x;
        item->m_nY = at.y;
        item->SetName(name);
        item->SetComment("c " + name);
        const int nInputCount = item->m_nInputCount;
        d.items.Add(std::move(item));
        const bool bNoOutput = nType >= ITEM_HMI && nType <= ITEM_LINK;
        int nOut = 0;
        if (!bNoOutput)
            nOut = AddPin(name, at.x + 60, at.y + 30, 1, "0");
        const int nIn = bNoOutput ? nInputCount : nInputCount - 1;
        for (int k = 1; k <= nIn; ++k) {
            const int id = AddPin(name, at.x, at.y + 60 * k / (nIn + 1), 0, std::to_string(k));
            if (inputs)
                inputs->push_back(id);
        }
        return nOut;
    }

    void Connect(int nFromPin, int nToPin)
    {
        CPinInfo *from = d.pins.FindById(nFromPin);
        CPinInfo *to = d.pins.FindById(nToPin);
        from->m_nLinkCount++;
        to->m_nPeerPin = 1;
        to->m_strPeer = from->m_strOwner;
        to->m_nPeerIndex = from->m_nId;
        CWire wire;
        wire.m_strFrom = from->m_strOwner;
        wire.m_strTo = to->m_strOwner;
        wire.m_nFromPin = nFromPin;
        wire.m_nToPin = nToPin;
        wire.ApplyDefaultRoute(*from, *to);
        d.wires.Add(wire);
    }
};

} // namespace

LargeDiagram BuildLargeDiagram()
{
    Builder b;
    // Every operand kind in full; the driving kinds feed the function blocks.
    const int kOperandTypes[] = {ITEM_INPUT,   ITEM_AINPUT, ITEM_HSINPUT, ITEM_X,   ITEM_MARKER, ITEM_NMARKER,
                                 ITEM_OUTPUT,  ITEM_Y,      ITEM_HMI,     ITEM_PWM, ITEM_SHIFT,  ITEM_LINK};
    std::vector<int> sources;
    std::vector<int> sinks;
    for (int nType : kOperandTypes) {
        for (int n = 1; n <= 15; ++n) {
            std::vector<int> inputs;
            const int out = b.AddBlock(nType, std::string(OperandPrefix(nType)) + FormatIoNumber(n), &inputs);
            if (out)
                sources.push_back(out);
            sinks.insert(sinks.end(), inputs.begin(), inputs.end());
        }
    }
    // 99 function blocks of every kind 16 to 31, each input wired to an earlier output.
    std::size_t nSource = 0;
    for (int i = 0; i < 99; ++i) {
        const int nType = 16 + i % 16;
        std::vector<int> inputs;
        std::string name = "B";
        if (i + 1 < 10)
            name += '0';
        name += std::to_string(i + 1);
        const int out = b.AddBlock(nType, name, &inputs);
        for (int in : inputs)
            b.Connect(sources[nSource++ % sources.size()], in);
        sources.push_back(out);
    }
    // Outputs of the last function blocks drive the sinks of the operand outputs.
    for (std::size_t k = 0; k < sinks.size(); ++k)
        b.Connect(sources[sources.size() - 1 - k % 99], sinks[k]);
    for (int page = 0; page < 8; ++page) {
        CTextBox box;
        box.m_nX = 20;
        box.m_nY = page * 680 + 650;
        box.m_strText = "Page " + std::to_string(page + 1) + "\nlarge diagram";
        box.m_rect = {0, 0, 160, 32};
        b.d.texts.Add(box);
    }
    return std::move(b.d);
}

void InstallLargeDiagram(CDiagram &diagram)
{
    LargeDiagram d = BuildLargeDiagram();
    diagram.m_items = std::move(d.items);
    diagram.m_pins = std::move(d.pins);
    diagram.m_wires = std::move(d.wires);
    diagram.m_texts = std::move(d.texts);
    diagram.m_nPages = d.nPages;
}

void MakeLargeDiagramWritable(CItemList &items, CPinList &pins)
{
    // Numbered as the editor numbers blocks a user places, each kind counting on its own.
    int nTimer = 0;
    int nCounter = 0;
    int nClock = 0;
    int nCompare = 0;
    for (int i = 0; i < items.GetCount(); ++i) {
        CItemBase *pItem = items[i];
        if (auto *pTimer = dynamic_cast<CTimer *>(pItem)) {
            pTimer->m_nNumber = ++nTimer;
            if (pTimer->m_nMode == 6)
                pTimer->m_nNumber2 = ++nTimer;
        } else if (auto *pCounter = dynamic_cast<CCounter *>(pItem)) {
            pCounter->m_nNumber = ++nCounter;
        } else if (auto *pClock = dynamic_cast<CRTC *>(pItem)) {
            pClock->m_nNumber = ++nClock;
        } else if (auto *pCompare = dynamic_cast<CAnalogCompare *>(pItem)) {
            pCompare->m_nNumber = ++nCompare;
        }
    }
    // Inputs whose source a record cannot name are fed from I01 instead.
    const CPinInfo *pI01 = nullptr;
    for (const CPinInfo &pin : pins) {
        if (pin.IsOutput() && pin.m_strOwner == "I01")
            pI01 = &pin;
    }
    if (pI01 == nullptr)
        return;
    const int nI01 = pI01->m_nId;
    const comm::CRecordEncoder encoder(items, pins);
    for (int i = 0; i < items.GetCount(); ++i) {
        const CItemBase &item = *items[i];
        comm::CRecordError error;
        if (encoder.Encode(item, &error) || error.nStringId != IDS_RECORD_SOURCE_UNREADABLE)
            continue;
        for (CPinInfo &pin : pins) {
            if (!pin.IsInput() || pin.m_strOwner != item.m_strName || pin.m_strPeer.empty())
                continue;
            const std::string ref = encoder.InputReference(item.m_strName, std::atoi(pin.m_strPin.c_str()));
            if (ref == "   " || ref == "HHH" || ref == "LLL" || comm::IsReadableInputRef(ref))
                continue;
            pin.m_strPeer = "I01";
            pin.m_nPeerIndex = nI01;
        }
    }
}
