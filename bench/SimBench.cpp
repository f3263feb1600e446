// One simulation step of the largest diagram: the evaluator alone (timing tick and step, as the
// view's timers 2 and 1 run them every 400 ms), and the step with the repaint that follows it.
#include "model/Diagram.h"
#include "support/LargeDiagram.h"
#include "view/QuillPCView.h"

#include "platform/Dc.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

// Switches every third input on, so that logic and timers have something to do.
void DriveInputs(CSimulator &sim, CItemList &items)
{
    int n = 0;
    for (const auto &pItem : items) {
        if (pItem->m_nType == ITEM_INPUT || pItem->m_nType == ITEM_X)
            pItem->m_nState = n++ % 3 == 0 ? 1 : 0;
    }
    sim.m_fAnalogIn.fill(5.0f);
}

void BM_SimulationStepLargeDiagram(benchmark::State &state)
{
    CDiagram d;
    InstallLargeDiagram(d);
    CSimulator sim(d);
    CFixedClock clock;
    sim.m_pClock = &clock;
    sim.Enter();
    DriveInputs(sim, d.m_items);
    for (auto _ : state) {
        sim.OnTimingTick();
        sim.Step();
        benchmark::DoNotOptimize(sim.m_ioQ.data());
    }
    state.counters["blocks"] = d.m_items.GetCount();
    state.counters["pins"] = d.m_pins.GetCount();
    state.counters["roots"] = static_cast<double>(sim.m_evalList.size());
}

void BM_SimulationStepWithRepaint(benchmark::State &state)
{
    auto view = std::make_unique<CQuillPCView>();
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    const QSize frame = view->size() - view->viewport()->size();
    view->resize(QSize(1920, 1080) + frame);
    view->m_fZoom = 0.8f;
    InstallLargeDiagram(*view);
    view->UpdateScrollSizes();
    view->UseManualClock();
    view->OnSimulation();
    DriveInputs(view->m_sim, view->m_items);
    QImage target(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter painter(&target);
        CDC dc(painter);
        view->DrawDiagram(&dc);
    }
    for (auto _ : state) {
        view->OnTimingTick();
        view->OnSimulationStep();
        QPainter painter(&target);
        CDC dc(painter);
        view->DrawDiagram(&dc);
        benchmark::DoNotOptimize(target.constBits());
    }
}

} // namespace

BENCHMARK(BM_SimulationStepLargeDiagram)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SimulationStepWithRepaint)->Unit(benchmark::kMillisecond);
