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

struct BenchView
{
    CQuillPCDoc doc;
    CQuillPCView view;
    BenchView() { view.SetDocument(&doc); }
};

void BM_AutoLayoutLargestModelDiagram(benchmark::State &state)
{
    BenchView b;
    BuildLargestModelProgram(b.view);
    // A refused column would show a message; the script answers it, and the run reports it.
    platform::ScopedDialogScript script;
    for (auto _ : state) {
        b.view.AutoLayout();
        b.view.RouteLaidOutWires();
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

