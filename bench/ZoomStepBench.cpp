// Zoom steps on the largest project, as a user meets them: the program's main frame is started
// as the program starts (off screen, 1920 x 1200) and the project opened into it at the default
// zoom; then every zoom-in step to the largest zoom, and every zoom-out step back to the smallest,
// is followed by the frames the window system asks for (each paints whatever the step left to
// draw in the main window: the diagram, its scroll bars and anything else), the event loop running
// between them as it does between frames. Each step meets its zoom for the first time: what text
// pictures and laid-out lines the program keeps are forgotten first, as in a freshly started
// program.
//
// Counters: open_ms is the worst first frame of the project as opened (the fonts and block
// pictures of the program are loaded, the project's laid-out text is not); first_ms is the worst
// first frame after a step, next_ms the worst of the three frames after it, at_<zoom>_ms the worst
// of those four at that zoom. Text pictures are made between the frames, while the event loop
// runs: loop_ms is the worst turn of the loop between them, the pictures made there and any
// frame the loop paints itself.
#include "support/BenchProject.h"

#include "app/AppGlobals.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/QuillPCApp.h"
#include "app/SafeWrite.h"
#include "platform/CodePage.h"
#include "platform/Settings.h"
#include "platform/TextSprites.h"
#include "view/QuillPCView.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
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

// The program as it starts, its main frame not shown on a screen.
struct Program
{
    platform::ScopedTestSettings settings; // opening records the file among the recent ones
    QString directory = QDir::currentPath(); // the start moves into the install directory
    CQuillPCApp app;
    bool started = false;

    Program()
    {
        started = app.InitInstance({}, false) && app.MainFrame();
        if (!started)
            return;
        CMainFrame &frame = *app.MainFrame();
        frame.setAttribute(Qt::WA_DontShowOnScreen);
        frame.resize(1920, 1200);
        frame.show();
        QCoreApplication::processEvents();
    }
    ~Program()
    {
        app.ExitInstance();
        QDir::setCurrent(directory);
    }
};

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

// One frame, in milliseconds of the painting thread's processor time (on a machine shared with
// builds the clock on the wall mostly measures waiting): the view's diagram drawn again, with
// whatever else of the main window waits to be drawn, as the window system's request for a frame
// draws it. The frame is made at once: the one a zoom step asks for would otherwise be the loop's,
// and the timed frame the second.
double PaintNowMs(CQuillPCView &view)
{
    view.InvalidateView();
    QEvent request(QEvent::UpdateRequest);
    const double start = ThreadCpuMs();
    QCoreApplication::sendEvent(view.window(), &request);
    return ThreadCpuMs() - start;
}

// A turn of the event loop, then a frame.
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
    Program program;
    if (!program.started) {
        state.SkipWithError("the program does not start: is its data staged?");
        return;
    }
    // A project shown and closed before: the program's fonts and block pictures are loaded.
    if (!program.app.OpenProject(path)) {
        state.SkipWithError("the benchmark project does not open");
        return;
    }
    g_pDocTemplate->CloseAllDocuments();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        platform::ForgetTextPictures();
        if (!program.app.OpenProject(path) || !g_pDocTemplate->ActiveView()) {
            state.SkipWithError("the benchmark project does not open");
            return;
        }
        CQuillPCView &view = *g_pDocTemplate->ActiveView();
        state.counters["open_ms"] = std::max(state.counters["open_ms"].value, PaintNowMs(view));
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
        g_pDocTemplate->CloseAllDocuments();
        QCoreApplication::processEvents();
    }
}

} // namespace

BENCHMARK(BM_ZoomStepFirstPaints)->Iterations(3)->Unit(benchmark::kMillisecond);
