// Speed of the operations that walk the whole diagram: the automatic layout, the wire
// reconciliation and the connection check of one new wire, on the largest diagrams the limits allow.
#include "support/LargeDiagram.h"

#include "app/QuillPCDoc.h"
#include "model/Blocks.h"
#include "model/ItemFactory.h"
#include "model/OperandTable.h"
#include "platform/DialogRunner.h"
#include "view/QuillPCView.h"

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

// The largest diagram that the biggest controller model allows and that the layout can place:
// every operand of that model (12 I, 4 Ai, 2 HS-I, 12 X, 15 M, 15 N feeding; 8 Q, 12 Y, 15 H,
// 2 P, 1 S, 8 L fed), 99 function blocks in layers, every block input wired, two wires through
// junction pairs. No layout column holds more than 50 blocks.
class CLayoutDiagram
{
public:
    explicit CLayoutDiagram(CQuillPCView &view) : m_view(view) {}

    void Build()
    {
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
                        from = operandOutputs[nOperand++ % operandOutputs.size()];
                    } else {
                        const std::vector<int> &before = layerOutputs[static_cast<std::size_t>(layer - 1)];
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
                if (m_view.m_pins.FindById(out)->m_nLinkCount == 0 && nSink < sinkInputs.size())
                    Connect(out, sinkInputs[nSink++]);
            }
        }
        const std::vector<int> &last = layerOutputs.back();
        for (std::size_t k = 0; nSink < sinkInputs.size(); ++k)
            Connect(last[k % last.size()], sinkInputs[nSink++]);
        // Junction pairs on wires spread over the diagram. Neither half has a numbered output, so
        // the layout starts both halves of every pair in the right-most column beside the 46 fed
        // operands: its 50 rows leave room for two pairs, and a third would have it refused.
        const int nWires = m_view.m_wires.GetCount();
        for (int w = 0; w < kJunctionPairs; ++w)
            m_view.InsertSplitPoint(w * (nWires / kJunctionPairs));
        m_view.m_nPages = 8;
    }

private:
    static constexpr int kJunctionPairs = 2;
    static constexpr int kFunctionTypes[] = {ITEM_AND, ITEM_OR, ITEM_NOT, ITEM_XOR, ITEM_RS, ITEM_PULSE,
                                             ITEM_NAND, ITEM_NOR, ITEM_TIMER, ITEM_COUNTER, ITEM_AND_EDGE};

    int AddBlock(int nType, const std::string &name, std::vector<int> &inputs)
    {
        auto item = NewBlockOfType(nType);
        item->SetName(name);
        const int nSlot = m_view.m_items.GetCount();
        item->m_nX = 65 + 128 * (nSlot % 8);
        item->m_nY = 40 + 124 * (nSlot / 8 % 40);
        const bool inputsOnly = nType >= ITEM_HMI && nType <= ITEM_LINK;
        const int nInputs = inputsOnly ? item->m_nInputCount : item->m_nInputCount - 1;
        m_view.m_items.Add(std::move(item));
        int out = 0;
        if (!inputsOnly)
            out = AddPin(name, "0", 1);
        for (int k = 1; k <= nInputs; ++k)
            inputs.push_back(AddPin(name, std::to_string(k), 0));
        return out;
    }

    int AddPin(const std::string &owner, const std::string &number, int nDirection)
    {
        CPinInfo pin;
        pin.m_nId = m_view.m_pins.GetMaxId() + 1;
        pin.m_strOwner = owner;
        pin.m_strPin = number;
        pin.m_nDirection = nDirection;
        m_view.m_pins.Add(pin);
        return pin.m_nId;
    }

    void Connect(int from, int to)
    {
        m_view.CreateWire(*m_view.m_pins.FindById(from), *m_view.m_pins.FindById(to), 1);
    }

    CQuillPCView &m_view;
};

struct BenchView
{
    CQuillPCDoc doc;
    CQuillPCView view;
    BenchView() { view.SetDocument(&doc); }
};

void BM_AutoLayoutLargestModelDiagram(benchmark::State &state)
{
    BenchView b;
    CLayoutDiagram(b.view).Build();
    // A refused column would show a message; the script answers it, and the run reports it.
    platform::ScopedDialogScript script;
    for (auto _ : state) {
        b.view.AutoLayout();
        b.view.RouteInputWires();
        benchmark::DoNotOptimize(b.view.m_wires.GetCount());
    }
    if (!script.Dialogs().isEmpty())
        state.SkipWithError("a layout column was refused");
    state.counters["blocks"] = b.view.m_items.GetCount();
    state.counters["pins"] = b.view.m_pins.GetCount();
    state.counters["wires"] = b.view.m_wires.GetCount();
    state.counters["pages"] = b.view.m_nPages;
}
BENCHMARK(BM_AutoLayoutLargestModelDiagram)->Unit(benchmark::kMicrosecond);

void BM_ResolveWireEndsLargestDiagram(benchmark::State &state)
{
    BenchView b;
    InstallLargeDiagram(b.view);
    for (auto _ : state) {
        b.view.ResolveWireEnds();
        benchmark::DoNotOptimize(b.view.m_wires.GetCount());
    }
    state.counters["wires"] = b.view.m_wires.GetCount();
}
BENCHMARK(BM_ResolveWireEndsLargestDiagram)->Unit(benchmark::kMicrosecond);

// After panel editing every wire is rebuilt from the pins.
void BM_ResolveWireEndsRebuildingEveryWire(benchmark::State &state)
{
    BenchView b;
    InstallLargeDiagram(b.view);
    for (auto _ : state) {
        state.PauseTiming();
        b.view.m_wires.RemoveAll();
        for (CPinInfo &pin : b.view.m_pins)
            pin.m_nLinkCount = 0;
        state.ResumeTiming();
        b.view.ResolveWireEnds();
    }
    state.counters["wires"] = b.view.m_wires.GetCount();
}
BENCHMARK(BM_ResolveWireEndsRebuildingEveryWire)->Unit(benchmark::kMicrosecond);

// One new wire from the output of the last function block into a freed input of another one:
// the full connection check with a loop search through the whole upstream diagram.
void BM_CanConnectNewWireLargestDiagram(benchmark::State &state)
{
    BenchView b;
    InstallLargeDiagram(b.view);
    CQuillPCView &view = b.view;
    const CItemBase *pTarget = view.m_items.GetAt(view.m_items.FindByName(state.range(0) ? "B98" : "B02"));
    view.DisconnectPin(pTarget, 1, 0);
    CPinInfo from;
    CPinInfo to;
    for (const CPinInfo &pin : view.m_pins) {
        if (pin.m_strOwner == "B99" && pin.IsOutput() && pin.m_strPin == "0")
            from = pin;
        if (pin.m_strOwner == pTarget->m_strName && !pin.IsOutput() && pin.m_strPin == "1")
            to = pin;
    }
    bool allowed = false;
    for (auto _ : state) {
        allowed = view.CanConnect(from, to, 0, 0);
        benchmark::DoNotOptimize(allowed);
    }
    state.counters["allowed"] = allowed ? 1 : 0;
}
BENCHMARK(BM_CanConnectNewWireLargestDiagram)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

} // namespace

