// Speed of Diagram > Auto Layout (and of the layout a Read Program runs) over programs of every
// shape a controller holds: chains, fan-outs, fan-ins, more coils than a column holds, random
// programs up to the largest model's limits, its biggest program and a hand-drawn diagram with
// junction pairs. Each run lays out the program as built, not a diagram already laid out.
#include "support/ProgramGenerator.h"

#include "app/QuillPCDoc.h"
#include "platform/DialogRunner.h"
#include "view/QuillPCView.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>

namespace {

struct LayoutView
{
    CQuillPCDoc doc;
    CQuillPCView view;
    LayoutView() { view.SetDocument(&doc); }
};

void LayOut(benchmark::State &state, const generated::Program &program)
{
    // A refused column would show a message; the script answers it, and the run reports it.
    platform::ScopedDialogScript script;
    std::unique_ptr<LayoutView> b;
    int nBlocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        b.reset();
        b = std::make_unique<LayoutView>();
        program.build(b->view);
        nBlocks = b->view.m_items.GetCount();
        state.ResumeTiming();
        b->view.AutoLayout();
        b->view.RouteLaidOutWires();
        benchmark::DoNotOptimize(b->view.m_wires.GetCount());
    }
    if (!script.Dialogs().isEmpty())
        state.SkipWithError("a layout column was refused");
    state.counters["blocks"] = nBlocks;
    if (b) {
        state.counters["wires"] = b->view.m_wires.GetCount();
        state.counters["pages"] = b->view.m_nPages;
    }
}

// The biggest program of each shape, and random programs of three sizes.
[[maybe_unused]] const bool kRegistered = [] {
    const std::set<std::string> chosen{"Chain80",       "FanOut50",       "FanIn40",
                                       "Coils76",       "Random30Seed1",  "Random60Seed1",
                                       "Random117Seed1", "Random117Seed2", "Random117Seed3",
                                       "LargestModelProgram", "HandDrawnWithJunctionPairs"};
    for (const generated::Program &program : generated::LayoutBattery()) {
        if (chosen.count(program.name) == 0)
            continue;
        benchmark::RegisterBenchmark(("BM_AutoLayout/" + program.name).c_str(),
                                     [program](benchmark::State &state) { LayOut(state, program); })
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

} // namespace
