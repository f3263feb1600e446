/*
 * Makes two big test diagrams by different routes. BuildLargeDiagram fills loose collections
 * through Builder, which sets pin links and routes itself, and InstallLargeDiagram moves them into
 * a diagram; BuildLargestModelProgram works on a live diagram and leaves wiring and splitting to
 * its methods. Both add their pins through AppendPin and refer to them by id, so a block has to
 * exist before a wire can reach it. MakeLargeDiagramWritable is a later pass over finished items
 * and pins.
 */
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
    // Ids start at 1 because 0 has other uses: AddBlock returns it for "no output", and AppendPin
    // takes it as a request to choose an id.
    int nNextPin = 1;
    int nSlot = 0;

    // Blocks fill a grid of 8 columns by 5 rows per page, pages stacked.
    CPoint NextPosition()
    {
        // Slot 43, for example, is page 1, row 0, column 3, which gives x = 65 + 384 = 449 and y =
        // 680 + 40 = 720.
        const int page = nSlot / 40;
        const int row = (nSlot % 40) / 8;
        const int col = nSlot % 8;
        ++nSlot;
        return {65 + 128 * col, page * 680 + 40 + 124 * row};
    }

    int AddPin(const std::string &owner, int x, int y, int dir, const std::string &number)
    {
        const int nId = nNextPin++;
        AppendPin(d.pins, owner, number, dir, x, y, nId);
        return nId;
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
        // Read before the item is moved into the list, since the pointer is null afterwards.
        const int nInputCount = item->m_nInputCount;
        d.items.Add(std::move(item));
        // Tests a range of type values, so it depends on the types that only take inputs lying
        // together from ITEM_HMI to ITEM_LINK.
        const bool bNoOutput = nType >= ITEM_HMI && nType <= ITEM_LINK;
        int nOut = 0;
        if (!bNoOutput)
            nOut = AddPin(name, at.x + 60, at.y + 30, 1, "0");
        // For a block with an output, m_nInputCount includes that output, so a count of 3 means
        // two inputs.
        const int nIn = bNoOutput ? nInputCount : nInputCount - 1;
        for (int k = 1; k <= nIn; ++k) {
            // Spreads the inputs evenly over a height of 60: a single one sits at 30, level with
            // the output, and two sit at 20 and 40.
            const int id = AddPin(name, at.x, at.y + 60 * k / (nIn + 1), 0, std::to_string(k));
            if (inputs)
                inputs->push_back(id);
        }
        return nOut;
    }

    void Connect(int nFromPin, int nToPin)
    {
        // Both ids must already be in the pin list.
        CPinInfo *from = d.pins.FindById(nFromPin);
        CPinInfo *to = d.pins.FindById(nToPin);
        // An output counts its wires, as it may drive many inputs, while an input records one
        // peer; connecting the same input again would replace that peer.
        from->m_nLinkCount++;
        to->m_nPeerPin = 1;
        to->m_strPeer = from->m_strOwner;
        to->m_nPeerIndex = from->m_nId;
        CWire wire;
        wire.m_strFrom = from->m_strOwner;
        wire.m_strTo = to->m_strOwner;
        wire.m_nFromPin = nFromPin;
        wire.m_nToPin = nToPin;
        // Comes after the pins are placed, because the route is worked out from the two pins.
        wire.ApplyDefaultRoute(*from, *to);
        d.wires.Add(wire);
    }
};

// Builds its program inside a diagram it only refers to, so that diagram has to outlive it. Unlike
// Builder it keeps no counters: a block's slot is the item count, and pin ids come from the list
// itself.
class CLayoutDiagram
{
public:
    explicit CLayoutDiagram(CDiagram &diagram) : m_diagram(diagram) {}

    // Places all operands first, then the function blocks layer by layer, each wired as it is
    // placed, and then feeds the sinks. Junctions come last, because splitting changes the wire
    // list.
    void Build()
    {
        // These add up to 60 feeding blocks; the sink kinds below add up to 46.
        const std::pair<int, int> sourceKinds[] = {{ITEM_INPUT, 12}, {ITEM_AINPUT, 4}, {ITEM_HSINPUT, 2},
                                                   {ITEM_X, 12},     {ITEM_MARKER, 15}, {ITEM_NMARKER, 15}};
        const std::pair<int, int> sinkKinds[] = {{ITEM_OUTPUT, 8}, {ITEM_Y, 12}, {ITEM_HMI, 15},
                                                 {ITEM_PWM, 2},    {ITEM_SHIFT, 1}, {ITEM_LINK, 8}};
        std::vector<int> operandOutputs;
        for (const auto &[nType, nCount] : sourceKinds) {
            for (int n = 1; n <= nCount; ++n) {
                std::vector<int> inputs;
                operandOutputs.push_back(AddBlock(nType, std::string(OperandPrefix(nType)) + FormatIoNumber(n), inputs));
            }
        }
        std::vector<int> sinkInputs;
        for (const auto &[nType, nCount] : sinkKinds) {
            for (int n = 1; n <= nCount; ++n)
                AddBlock(nType, std::string(OperandPrefix(nType)) + FormatIoNumber(n), sinkInputs);
        }

        // 99 function blocks in 9 layers of 11: input 1 from an operand, the others from the layer
        // before (the first layer takes operands only).
        constexpr int kLayers = 9;
        // Equals the number of entries in kFunctionTypes, so block i of a layer has type
        // kFunctionTypes[i] and each layer holds one block of each kind. Changing either number
        // alone shifts the kinds from layer to layer.
        constexpr int kPerLayer = 11;
        std::vector<std::vector<int>> layerOutputs(kLayers);
        std::size_t nOperand = 0;
        int nBlock = 0;
        for (int layer = 0; layer < kLayers; ++layer) {
            for (int i = 0; i < kPerLayer; ++i) {
                const int nType = kFunctionTypes[static_cast<std::size_t>(nBlock) % std::size(kFunctionTypes)];
                ++nBlock;
                std::vector<int> inputs;
                std::string name = nBlock < 10 ? "B0" : "B";
                name += std::to_string(nBlock);
                const int out = AddBlock(nType, name, inputs);
                layerOutputs[static_cast<std::size_t>(layer)].push_back(out);
                for (std::size_t k = 0; k < inputs.size(); ++k) {
                    int from = 0;
                    if (k == 0 || layer == 0) {
                        // The counter runs on across blocks and layers and wraps at the end, so
                        // the operands are used in turn instead of the first ones again and again.
                        from = operandOutputs[nOperand++ % operandOutputs.size()];
                    } else {
                        const std::vector<int> &before = layerOutputs[static_cast<std::size_t>(layer - 1)];
                        // Here k is at least 1, so input 2 of block i reads block i + 1 of the
                        // layer before. For the last block, i = 10, the sum 11 wraps to block 0.
                        from = before[(static_cast<std::size_t>(i) + k) % before.size()];
                    }
                    Connect(from, inputs[k]);
                }
            }
        }
        // Every function block drives something: blocks that no later layer reads feed fed
        // operands of their own, and the last layer feeds the rest. A block that drove nothing
        // would join the right-most column, which the fed operands already nearly fill.
        std::size_t nSink = 0;
        for (int layer = 0; layer + 1 < kLayers; ++layer) {
            for (const int out : layerOutputs[static_cast<std::size_t>(layer)]) {
                // A link count of 0 means no later layer reads this output. Once the sink inputs
                // run out, the remaining outputs are left as they are.
                if (m_diagram.m_pins.FindById(out)->m_nLinkCount == 0 && nSink < sinkInputs.size())
                    Connect(out, sinkInputs[nSink++]);
            }
        }
        const std::vector<int> &last = layerOutputs.back();
        // Goes round the last layer until every sink input is fed; the loop ends on nSink, and k
        // only picks the driver.
        for (std::size_t k = 0; nSink < sinkInputs.size(); ++k)
            Connect(last[k % last.size()], sinkInputs[nSink++]);
        // Junction pairs on wires spread over the diagram.
        const int nWires = m_diagram.m_wires.GetCount();
        for (int w = 0; w < kJunctionPairs; ++w)
            m_diagram.InsertSplitPoint(w * (nWires / kJunctionPairs));
        m_diagram.m_nPages = 8;
    }

private:
    static constexpr int kJunctionPairs = 2;
    static constexpr int kFunctionTypes[] = {ITEM_AND, ITEM_OR, ITEM_NOT, ITEM_XOR, ITEM_RS, ITEM_PULSE,
                                             ITEM_NAND, ITEM_NOR, ITEM_TIMER, ITEM_COUNTER, ITEM_AND_EDGE};

    int AddBlock(int nType, const std::string &name, std::vector<int> &inputs)
    {
        auto item = NewBlockOfType(nType);
        item->SetName(name);
        // Taken before the block is added, so it equals the block's own index in the list.
        const int nSlot = m_diagram.m_items.GetCount();
        item->m_nX = 65 + 128 * (nSlot % 8);
        // Rows run on at 124 apart with no gap between pages, unlike Builder's grid. The remainder
        // would only wrap from block 320 on, and this program has 205.
        item->m_nY = 40 + 124 * (nSlot / 8 % 40);
        const bool inputsOnly = nType >= ITEM_HMI && nType <= ITEM_LINK;
        const int nInputs = inputsOnly ? item->m_nInputCount : item->m_nInputCount - 1;
        m_diagram.m_items.Add(std::move(item));
        int out = 0;
        if (!inputsOnly)
            out = AddPin(name, "0", 1);
        for (int k = 1; k <= nInputs; ++k)
            inputs.push_back(AddPin(name, std::to_string(k), 0));
        return out;
    }

    int AddPin(const std::string &owner, const std::string &number, int nDirection)
    {
        // AppendPin gives an index, but wires look pins up by id, so the index is turned into the
        // id here.
        return m_diagram.m_pins[AppendPin(m_diagram.m_pins, owner, number, nDirection)].m_nId;
    }

    void Connect(int from, int to)
    {
        m_diagram.CreateWire(*m_diagram.m_pins.FindById(from), *m_diagram.m_pins.FindById(to), 1);
    }

    CDiagram &m_diagram;
};

} // namespace

int AppendPin(CPinList &pins, const std::string &owner, const std::string &number, int nDirection, int x, int y,
              int nId)
{
    CPinInfo pin;
    pin.m_nId = nId != 0 ? nId : pins.GetMaxId() + 1;
    pin.m_strOwner = owner;
    pin.m_strPin = number;
    pin.m_nDirection = nDirection;
    pin.m_nX = x;
    pin.m_nY = y;
    return pins.Add(pin);
}

LargeDiagram BuildLargeDiagram()
{
    Builder b;
    // Every operand kind in full; the driving kinds feed the function blocks.
    const int kOperandTypes[] = {ITEM_INPUT,   ITEM_AINPUT, ITEM_HSINPUT, ITEM_X,   ITEM_MARKER, ITEM_NMARKER,
                                 ITEM_OUTPUT,  ITEM_Y,      ITEM_HMI,     ITEM_PWM, ITEM_SHIFT,  ITEM_LINK};
    // Outputs that may feed an input, oldest first; function blocks join as they are made. The
    // sinks wait in their own list until those blocks exist.
    std::vector<int> sources;
    std::vector<int> sinks;
    for (int nType : kOperandTypes) {
        for (int n = 1; n <= 15; ++n) {
            std::vector<int> inputs;
            const int out = b.AddBlock(nType, std::string(OperandPrefix(nType)) + FormatIoNumber(n), &inputs);
            // An id of 0 marks a block without an output, which cannot be a source.
            if (out)
                sources.push_back(out);
            sinks.insert(sinks.end(), inputs.begin(), inputs.end());
        }
    }
    // 99 function blocks of every kind 16 to 31, each input wired to an earlier output.
    std::size_t nSource = 0;
    for (int i = 0; i < 99; ++i) {
        // 99 is 6 * 16 + 3, so types 16, 17 and 18 occur seven times and the others six times.
        const int nType = 16 + i % 16;
        std::vector<int> inputs;
        std::string name = "B";
        if (i + 1 < 10)
            name += '0';
        name += std::to_string(i + 1);
        const int out = b.AddBlock(nType, name, &inputs);
        // Wired before the block's own output joins sources, so a block never reads itself and the
        // function blocks form no loop.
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
        // The box goes below the page's fifth row, whose blocks start at 40 + 4 * 124 = 536.
        box.m_nY = page * 680 + 650;
        box.m_strText = "Page " + std::to_string(page + 1) + "\nlarge diagram";
        box.m_rect = {0, 0, 160, 32};
        b.d.texts.Add(box);
    }
    // The move is needed because d is a member of the local and would otherwise not be moved on
    // return.
    return std::move(b.d);
}

void InstallLargeDiagram(CDiagram &diagram)
{
    LargeDiagram d = BuildLargeDiagram();
    // Items, pins and wires have to be replaced together, as they refer to one another by name and
    // id. What the diagram held before is lost.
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
            // A timer in mode 6 takes two numbers in a row: after three single timers it gets 4
            // and 5, and the next timer gets 6.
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
    // Without an I01 output the blocks keep their new numbers, but no input is changed.
    if (pI01 == nullptr)
        return;
    const int nI01 = pI01->m_nId;
    // Made after the numbering, so the records it encodes carry the final block numbers.
    const comm::CRecordEncoder encoder(items, pins);
    for (int i = 0; i < items.GetCount(); ++i) {
        const CItemBase &item = *items[i];
        comm::CRecordError error;
        // Passes over blocks that encode and blocks that fail for another reason; only an
        // unreadable source is dealt with here.
        if (encoder.Encode(item, &error) || error.nStringId != IDS_RECORD_SOURCE_UNREADABLE)
            continue;
        for (CPinInfo &pin : pins) {
            // An input with an empty peer is not wired and stays that way.
            if (!pin.IsInput() || pin.m_strOwner != item.m_strName || pin.m_strPeer.empty())
                continue;
            const std::string ref = encoder.InputReference(item.m_strName, std::atoi(pin.m_strPin.c_str()));
            if (ref == "   " || ref == "HHH" || ref == "LLL" || comm::IsReadableInputRef(ref))
                continue;
            // Only the input pin's peer is rewritten. The wire list is not passed in, so wires go
            // on naming the earlier source.
            pin.m_strPeer = "I01";
            pin.m_nPeerIndex = nI01;
        }
    }
}

void BuildLargestModelProgram(CDiagram &diagram)
{
    CLayoutDiagram(diagram).Build();
}
