// Zoom steps on the largest project, as a user meets them: the project window is open at the
// default zoom and painted, then every zoom-in step to the largest zoom, and every zoom-out step
// back to the smallest, is followed by the view's own paints (the window's paint event into its
// backing store, 1920 x 1080), the event loop running between them as it does between frames.
// Each step meets its zoom for the first time: what text pictures and laid-out lines the program
// keeps are forgotten first, as in a freshly started program.
//
// Counters: first_ms is the worst first paint after a step, next_ms the worst of the three paints
// after it, at_<zoom>_ms the worst of those four at that zoom. Text pictures are made between the
// paints, while the event loop runs: loop_ms is the worst turn of the loop between them, the
// pictures made there and any paint the loop makes itself (a repaint asked for by the step).
#include "BenchWindow.h"
#include "support/BenchProject.h"

#include "app/SafeWrite.h"
#include "platform/CodePage.h"
#include "platform/Settings.h"
#include "platform/TextSprites.h"
#include "view/QuillPCView.h"
#include "view/ViewGeometry.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <string>

namespace {

const BenchProject &Project()
{
    static const BenchProject project = [] {
        platform::SetProjectCodePage(platform::CodePage::Gbk);
        return BuildBenchProject();
    }();
    return project;
}

std::unique_ptr<CBenchWindow> Open(const QString &path, std::string *why)
{
    static platform::ScopedTestSettings settings; // opening records the file among the recent ones
    return OpenBenchWindow(path, Project().catalogue, view::kZoomDefault, why);
}

double ThreadCpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The worst turn of the event loop between paints, in the same time.
double g_worstLoopMs = 0;

// One turn of the event loop, as between frames, untimed but for the worst of them.
void LoopTurn()
{
    const double start = ThreadCpuMs();
    QCoreApplication::processEvents();
    g_worstLoopMs = std::max(g_worstLoopMs, ThreadCpuMs() - start);
}

// One paint of the whole view through its paint event, in milliseconds of the painting thread's
// processor time (on a machine shared with builds the clock on the wall mostly measures waiting).
// The paint is made at once: the repaint a zoom step asks for would otherwise be the loop's, and
// the timed paint the second.
double PaintNowMs(CQuillPCView &view)
{
    view.InvalidateView();
    const double start = ThreadCpuMs();
    view.viewport()->repaint();
    return ThreadCpuMs() - start;
}

// A turn of the event loop, then a paint.
double PaintMs(CQuillPCView &view)
{
    LoopTurn();
    return PaintNowMs(view);
}

// Keeps the middle of the diagram in view, as a user zooming in on a part of it would.
void CentreOnMiddleBlock(CQuillPCView &view)
{
    if (const CItemBase *pItem = view.m_items[view.m_items.GetCount() / 2]) {
        view.horizontalScrollBar()->setValue(static_cast<int>(pItem->m_nX * view.m_fZoom) - 900);
        view.verticalScrollBar()->setValue(static_cast<int>(pItem->m_nY * view.m_fZoom) - 500);
    }
}

void BM_ZoomStepFirstPaints(benchmark::State &state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/largest project.kfb");
    QString writeWhy;
    if (Project().bytes.isEmpty() || !app::WriteFileAtomically(path, Project().bytes, &writeWhy)) {
        state.SkipWithError("the benchmark project cannot be built: is the model catalogue staged?");
        return;
    }
    for (auto _ : state) {
        platform::ForgetTextPictures();
        std::string why;
        auto opened = Open(path, &why);
        if (!opened) {
            state.SkipWithError(why.c_str());
            return;
        }
        CQuillPCView &view = *opened->view;
        CentreOnMiddleBlock(view);
        for (int i = 0; i < 4; ++i)
            PaintMs(view); // the window as opened, settled
        g_worstLoopMs = 0;
        double first = 0;
        double next = 0;
        const auto step = [&](bool in) {
            LoopTurn();
            platform::ForgetTextPictures();
            if (in)
                view.OnZoomIn();
            else
                view.OnZoomOut();
            CentreOnMiddleBlock(view);
            double worst = PaintNowMs(view);
            first = std::max(first, worst);
            for (int i = 0; i < 3; ++i) {
                const double ms = PaintMs(view);
                next = std::max(next, ms);
                worst = std::max(worst, ms);
            }
            const std::string name = "at_" + QString::number(view.m_fZoom, 'f', 2).toStdString() + "_ms";
            state.counters[name] = std::max(state.counters[name].value, worst);
        };
        while (view.CanZoomIn())
            step(true);
        while (view.CanZoomOut())
            step(false);
        state.counters["first_ms"] = std::max(state.counters["first_ms"].value, first);
        state.counters["next_ms"] = std::max(state.counters["next_ms"].value, next);
        state.counters["loop_ms"] = std::max(state.counters["loop_ms"].value, g_worstLoopMs);
    }
}

} // namespace

BENCHMARK(BM_ZoomStepFirstPaints)->Iterations(3)->Unit(benchmark::kMillisecond);
