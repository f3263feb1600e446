// The editor on the largest project a user can make, opened from its file as the program opens
// it, in a 1920 x 1080 viewport: repaint, drag steps, open, first paint, save, wire hit test and
// the memory the undo history takes. Timed at the smallest zoom (all pages in view), at the
// default zoom and at the largest.
#include "BenchWindow.h"
#include "support/BenchProject.h"

#include "app/QuillPCDoc.h"
#include "app/SafeWrite.h"
#include "platform/CodePage.h"
#include "platform/Dc.h"
#include "platform/Settings.h"
#include "view/QuillPCView.h"
#include "view/ViewGeometry.h"

#include <QFile>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <memory>

namespace {

float SmallestZoom()
{
    float zoom = view::kZoomDefault;
    while (view::CanZoomOut(zoom))
        zoom = view::ZoomOutStep(zoom);
    return zoom;
}

float LargestZoom()
{
    float zoom = view::kZoomDefault;
    while (view::CanZoomIn(zoom))
        zoom = view::ZoomInStep(zoom);
    return zoom;
}

// Built once: the project is made with the editor's own operations, which takes a while.
const BenchProject &Project()
{
    static const BenchProject project = [] {
        // The comments in GBK show as the Simplified library shows them.
        platform::SetProjectCodePage(platform::CodePage::Gbk);
        return BuildBenchProject();
    }();
    return project;
}

// Opening records the file among the recent ones: keep that out of the user's settings.
void UseScratchSettings()
{
    static platform::ScopedTestSettings settings;
}

// A project window as File Open leaves it: the document, its view at the viewport size, the
// loaded diagram in place and the undo history based on it.
struct OpenedProject
{
    std::unique_ptr<CQuillPCDoc> doc;
    std::unique_ptr<CQuillPCView> view;
    QImage target;

    // As the window's paint does: what the view asked to repaint is painted, the rest of the
    // window keeps its pixels.
    void Paint()
    {
        QPaintEngine *engine = target.paintEngine();
        engine->setSystemClip(view->PendingRepaint());
        {
            QPainter painter(&target);
            CDC dc(painter);
            view->OnDraw(&dc);
        }
        engine->setSystemClip(QRegion());
    }
};

std::unique_ptr<OpenedProject> OpenProject(const QString &path, float zoom, std::string *why)
{
    UseScratchSettings();
    std::unique_ptr<CBenchWindow> window = OpenBenchWindow(path, Project().catalogue, zoom, why);
    if (!window)
        return nullptr;
    auto opened = std::make_unique<OpenedProject>();
    opened->doc = std::move(window->doc);
    opened->view = std::move(window->view);
    opened->target = QImage(opened->view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    return opened;
}

// The project file in a temporary folder, written once per benchmark.
struct ProjectFile
{
    QTemporaryDir dir;
    QString path = dir.path() + QStringLiteral("/largest project.kfb");
    bool ok = false;

    ProjectFile()
    {
        QString why;
        ok = !Project().bytes.isEmpty() && app::WriteFileAtomically(path, Project().bytes, &why);
    }
};

std::unique_ptr<OpenedProject> OpenForBenchmark(benchmark::State &state, float zoom)
{
    const ProjectFile file;
    if (!file.ok) {
        state.SkipWithError("the benchmark project cannot be built: is the model catalogue staged?");
        return nullptr;
    }
    std::string why;
    auto opened = OpenProject(file.path, zoom, &why);
    if (!opened) {
        state.SkipWithError(why.c_str());
        return nullptr;
    }
    opened->Paint(); // routes every wire once, as the first paint does
    return opened;
}

// Scrolls so that the diagram point lies well inside the viewport at any zoom.
void ScrollTo(CQuillPCView &view, int x, int y)
{
    view.horizontalScrollBar()->setValue(static_cast<int>(x * view.m_fZoom) - 400);
    view.verticalScrollBar()->setValue(static_cast<int>(y * view.m_fZoom) - 400);
}

// One drag: a press on the gripped block, then moves of 4 pixels to and fro, each painted.
void RunDrag(benchmark::State &state, OpenedProject &opened, const CItemBase &grip)
{
    CQuillPCView &view = *opened.view;
    ScrollTo(view, grip.m_nX, grip.m_nY);
    const view::Pt at = view.Mapping().PageToClient(grip.m_nX + 30, grip.m_nY + 30);
    view.OnDiagramLButtonDown(CQuillPCView::MK_LBUTTON, {at.x, at.y});
    int step = 0;
    for (auto _ : state) {
        const int d = (step++ % 2 == 0) ? 4 : -4;
        view.OnDiagramMouseMove(CQuillPCView::MK_LBUTTON, {at.x + d, at.y + d});
        opened.Paint();
        benchmark::DoNotOptimize(opened.target.constBits());
    }
    state.counters["selected_blocks"] = view.m_nSelItems;
    state.counters["selected_wires"] = view.m_nSelWires;
    state.counters["moving"] = view.m_bMovingSelection;
}

void BM_Repaint(benchmark::State &state, float (*zoom)())
{
    auto opened = OpenForBenchmark(state, zoom());
    if (!opened)
        return;
    CQuillPCView &view = *opened->view;
    if (const CItemBase *pItem = view.m_items[view.m_items.GetCount() / 2])
        ScrollTo(view, pItem->m_nX, pItem->m_nY);
    for (auto _ : state) {
        view.InvalidateView();
        opened->Paint();
        benchmark::DoNotOptimize(opened->target.constBits());
    }
    state.counters["blocks"] = view.m_items.GetCount();
    state.counters["wires"] = view.m_wires.GetCount();
}

// Twenty function blocks of one page, wired among each other, with the wires between them.
void BM_DragTwentyBlocks(benchmark::State &state, float (*zoom)())
{
    auto opened = OpenForBenchmark(state, zoom());
    if (!opened)
        return;
    CQuillPCView &view = *opened->view;
    const auto isFunction = [&](int i) {
        return view.m_items.IsValidIndex(i) && view.m_items[i]->m_nType >= ITEM_PULSE &&
               view.m_items[i]->m_nType <= ITEM_NOT;
    };
    const auto pageOf = [&](int i) { return view.m_items[i]->m_nY / view::kPageHeight; };
    // The page with the most function blocks, then blocks of it taken wire by wire.
    std::vector<int> perPage(static_cast<std::size_t>(view.m_nPages), 0);
    for (int i = 0; i < view.m_items.GetCount(); ++i)
        if (isFunction(i))
            ++perPage[static_cast<std::size_t>(pageOf(i))];
    const int page = static_cast<int>(std::max_element(perPage.begin(), perPage.end()) - perPage.begin());
    int selected = 0;
    const auto take = [&](int i) {
        if (selected < 20 && isFunction(i) && pageOf(i) == page && !view.m_items[i]->m_bSelected) {
            view.SelectItem(i);
            ++selected;
        }
    };
    for (int w = 0; w < view.m_wires.GetCount() && selected < 20; ++w) {
        take(view.m_items.FindByName(view.m_wires[w].m_strFrom));
        take(view.m_items.FindByName(view.m_wires[w].m_strTo));
    }
    // A page short of twenty takes its neighbour's blocks too.
    for (int i = 0; i < view.m_items.GetCount() && selected < 20; ++i)
        if (isFunction(i) && !view.m_items[i]->m_bSelected) {
            view.SelectItem(i);
            ++selected;
        }
    for (int w = 0; w < view.m_wires.GetCount(); ++w) {
        const int from = view.m_items.FindByName(view.m_wires[w].m_strFrom);
        const int to = view.m_items.FindByName(view.m_wires[w].m_strTo);
        if (from >= 0 && to >= 0 && view.m_items[from]->m_bSelected && view.m_items[to]->m_bSelected)
            view.SelectWire(w);
    }
    if (view.m_selItems.empty()) {
        state.SkipWithError("no function blocks to drag");
        return;
    }
    RunDrag(state, *opened, *view.m_items[view.m_selItems.front()]);
}

void BM_DragSelectAll(benchmark::State &state, float (*zoom)())
{
    auto opened = OpenForBenchmark(state, zoom());
    if (!opened)
        return;
    CQuillPCView &view = *opened->view;
    view.OnEditSelectAll();
    // A function block in the middle of the diagram is the one gripped.
    const CItemBase *pGrip = nullptr;
    for (int i = view.m_items.GetCount() / 2; i < view.m_items.GetCount() && !pGrip; ++i)
        if (view.m_items[i]->m_nType >= ITEM_PULSE && view.m_items[i]->m_nType <= ITEM_NOT)
            pGrip = view.m_items[i];
    if (!pGrip) {
        state.SkipWithError("no function block to grip");
        return;
    }
    RunDrag(state, *opened, *pGrip);
}

// From the file on disk to the window painted for the first time.
void BM_Open(benchmark::State &state, float (*zoom)())
{
    const ProjectFile file;
    if (!file.ok) {
        state.SkipWithError("the benchmark project cannot be built: is the model catalogue staged?");
        return;
    }
    for (auto _ : state) {
        std::string why;
        auto opened = OpenProject(file.path, zoom(), &why);
        if (!opened) {
            state.SkipWithError(why.c_str());
            break;
        }
        opened->Paint();
        benchmark::DoNotOptimize(opened->target.constBits());
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
    state.counters["bytes"] = static_cast<double>(Project().bytes.size());
}

// The first paint of a freshly opened window alone: every wire is routed and every text laid out
// for the first time.
void BM_FirstPaint(benchmark::State &state, float (*zoom)())
{
    const ProjectFile file;
    if (!file.ok) {
        state.SkipWithError("the benchmark project cannot be built: is the model catalogue staged?");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        std::string why;
        auto opened = OpenProject(file.path, zoom(), &why);
        if (!opened) {
            state.SkipWithError(why.c_str());
            break;
        }
        state.ResumeTiming();
        opened->Paint();
        benchmark::DoNotOptimize(opened->target.constBits());
        state.PauseTiming();
        opened.reset();
        state.ResumeTiming();
    }
}

// Save: the project written to a new file that then replaces the old one.
void BM_Save(benchmark::State &state)
{
    auto opened = OpenForBenchmark(state, view::kZoomDefault);
    if (!opened)
        return;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/saved project.kfb");
    for (auto _ : state) {
        QString why;
        if (!app::WriteFileAtomically(path, opened->doc->Serialize(), &why)) {
            state.SkipWithError(why.toStdString().c_str());
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(QFile(path).size());
}

// A press on empty page area tests every wire: the cost of the wire hit test over the project,
// at points spread over all pages.
void BM_WireHitTest(benchmark::State &state)
{
    auto opened = OpenForBenchmark(state, view::kZoomDefault);
    if (!opened)
        return;
    const CQuillPCView &view = *opened->view;
    std::vector<CPoint> points;
    for (int y = 5; y < view.m_nPages * view::kPageHeight; y += 97)
        for (int x = 5; x < view::kPageWidth; x += 89)
            points.push_back({x, y});
    int hits = 0;
    for (auto _ : state) {
        for (const CPoint &p : points)
            hits += view.m_wires.HitTest(p.x, p.y, view.m_pins) >= 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["points"] = static_cast<double>(points.size());
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * points.size()));
}

// Memory the undo history adds over 10,000 moves of one block, each its own undo step, as the
// allocator counts it.
void BM_UndoMemoryOneBlockMoves(benchmark::State &state)
{
    auto opened = OpenForBenchmark(state, view::kZoomDefault);
    if (!opened)
        return;
    CQuillPCView &view = *opened->view;
    const int kMoves = 10000;
    const CItemBase *pItem = nullptr;
    for (int i = 0; i < view.m_items.GetCount() && !pItem; ++i)
        if (view.m_items[i]->m_nType >= ITEM_PULSE && view.m_items[i]->m_nType <= ITEM_NOT)
            pItem = view.m_items[i];
    if (!pItem) {
        state.SkipWithError("no function block to move");
        return;
    }
    ScrollTo(view, pItem->m_nX, pItem->m_nY);
    double added = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks;
        for (int k = 0; k < kMoves; ++k) {
            const view::Pt at = view.Mapping().PageToClient(pItem->m_nX + 30, pItem->m_nY + 30);
            const int d = (k % 2 == 0) ? 8 : -8;
            view.OnDiagramLButtonDown(CQuillPCView::MK_LBUTTON, {at.x, at.y});
            view.OnDiagramMouseMove(CQuillPCView::MK_LBUTTON, {at.x + d, at.y});
            view.OnDiagramLButtonUp(0, {at.x + d, at.y});
        }
        const std::size_t after = mallinfo2().uordblks;
        added = (static_cast<double>(after) - static_cast<double>(before)) / (1024.0 * 1024.0);
    }
    state.counters["undo_steps"] = view.m_undoTexts.m_nLast;
    state.counters["added_MB"] = added;
}

float DefaultZoom()
{
    return view::kZoomDefault;
}

} // namespace

#define QUILL_AT_EVERY_ZOOM(fn)                                                                                    \
    BENCHMARK_CAPTURE(fn, zoom_smallest, SmallestZoom)->Unit(benchmark::kMillisecond);                           \
    BENCHMARK_CAPTURE(fn, zoom_0_8, DefaultZoom)->Unit(benchmark::kMillisecond);                                 \
    BENCHMARK_CAPTURE(fn, zoom_largest, LargestZoom)->Unit(benchmark::kMillisecond)

QUILL_AT_EVERY_ZOOM(BM_Repaint);
QUILL_AT_EVERY_ZOOM(BM_DragTwentyBlocks);
QUILL_AT_EVERY_ZOOM(BM_DragSelectAll);
QUILL_AT_EVERY_ZOOM(BM_Open);
QUILL_AT_EVERY_ZOOM(BM_FirstPaint);
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WireHitTest)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_UndoMemoryOneBlockMoves)->Iterations(1)->Unit(benchmark::kSecond);
