#include "support/LargeDiagram.h"

#include <benchmark/benchmark.h>

// One undo snapshot (or clipboard copy) of the largest diagram: clones of every block and copies
// of the pins, wires and text boxes.
static void BM_DeepCopyLargestDiagram(benchmark::State &state)
{
    const LargeDiagram diagram = BuildLargeDiagram();
    for (auto _ : state) {
        CItemList items = diagram.items.DeepCopy();
        CPinList pins = diagram.pins;
        CWireList wires = diagram.wires;
        CTextBoxList texts = diagram.texts;
        benchmark::DoNotOptimize(items);
        benchmark::DoNotOptimize(pins);
        benchmark::DoNotOptimize(wires);
        benchmark::DoNotOptimize(texts);
    }
    state.counters["blocks"] = diagram.items.GetCount();
    state.counters["pins"] = diagram.pins.GetCount();
    state.counters["wires"] = diagram.wires.GetCount();
}
BENCHMARK(BM_DeepCopyLargestDiagram);

static void BM_HitTestLargestDiagram(benchmark::State &state)
{
    const LargeDiagram diagram = BuildLargeDiagram();
    int x = 0;
    for (auto _ : state) {
        x = (x + 37) % 1090;
        benchmark::DoNotOptimize(diagram.items.HitTest(x, 3000));
        benchmark::DoNotOptimize(diagram.wires.HitTest(x, 3000, diagram.pins));
    }
}
BENCHMARK(BM_HitTestLargestDiagram);
