// Repaint of the largest diagram and one drag step of a 20-block selection, in a 1920 x 1080
// viewport.
#include "support/LargeDiagram.h"
#include "view/QuillPCView.h"
#include "view/ViewGeometry.h"

#include "platform/Dc.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <benchmark/benchmark.h>

namespace {

// The frame is the margin between widget and viewport, measured after show(); with a margin of 2
// by 2 the widget is resized to 1922 x 1082. The zoom and the diagram are set before
// UpdateScrollSizes(), so the scroll sizes are worked out with both in place.
std::unique_ptr<CQuillPCView> MakeLargeView(float zoom)
{
    auto view = std::make_unique<CQuillPCView>();
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->show();
    // The viewport, not the frame, is what the benchmark fixes at 1920 x 1080.
    const QSize frame = view->size() - view->viewport()->size();
    view->resize(QSize(1920, 1080) + frame);
    view->m_fZoom = zoom;
    InstallLargeDiagram(*view);
    view->UpdateScrollSizes();
    return view;
}

// The painter lives only for this call, so painting on the target has ended before the caller
// reads its pixels.
void Repaint(CQuillPCView &view, QImage &target)
{
    QPainter painter(&target);
    CDC dc(painter);
    view.DrawDiagram(&dc);
}

void BM_RepaintLargeDiagram(benchmark::State &state, float zoom)
{
    auto view = MakeLargeView(zoom);
    QImage target(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    Repaint(*view, target); // routes every wire once, as the first paint does
    for (auto _ : state) {
        view->InvalidateView();
        Repaint(*view, target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["blocks"] = view->m_items.GetCount();
    state.counters["wires"] = view->m_wires.GetCount();
}

void BM_DragStepTwentyBlocks(benchmark::State &state, float zoom)
{
    auto view = MakeLargeView(zoom);
    QImage target(view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    Repaint(*view, target);

    // Twenty function blocks of one page, taken wire by wire so that the selection carries the
    // wires among them, and those wires.
    view->ClearSelection();
    const auto isFunction = [&](int i) {
        // A name that is not found comes in as a negative index, so the index test must stand
        // before the item accesses.
        return i >= 0 && view->m_items[i]->m_nType >= 16 && view->m_items[i]->m_nType <= 31;
    };
    // Has no index check of its own, so callers test isFunction first.
    const auto pageOf = [&](int i) { return view->m_items[i]->m_nY / view::kPageHeight; };
    // The page of the first wire between two function blocks on one page.
    int page = -1;
    // If no wire qualifies, page stays -1, which matches no block with a non-negative m_nY, and
    // the run is skipped below as having nothing to drag.
    for (int w = 0; w < view->m_wires.GetCount() && page < 0; ++w) {
        const int from = view->m_items.FindByName(view->m_wires[w].m_strFrom);
        const int to = view->m_items.FindByName(view->m_wires[w].m_strTo);
        if (isFunction(from) && isFunction(to) && pageOf(from) == pageOf(to))
            page = pageOf(from);
    }
    const auto onPageFunction = [&](int i) { return isFunction(i) && pageOf(i) == page; };
    int selected = 0;
    // Skips blocks already selected, so a block shared by two wires counts once towards the
    // twenty.
    const auto take = [&](int i) {
        if (selected < 20 && i >= 0 && onPageFunction(i) && !view->m_items[i]->m_bSelected) {
            view->SelectItem(i);
            ++selected;
        }
    };
    for (int w = 0; w < view->m_wires.GetCount() && selected < 20; ++w) {
        const int from = view->m_items.FindByName(view->m_wires[w].m_strFrom);
        const int to = view->m_items.FindByName(view->m_wires[w].m_strTo);
        // A pair may add two blocks, so it is taken only up to 18: 18 becomes 20 at most, while at
        // 19 only one end would fit. The loop below then fills the last place.
        if (from >= 0 && to >= 0 && onPageFunction(from) && onPageFunction(to) && selected <= 18) {
            take(from);
            take(to);
        }
    }
    // Tops up with unselected function blocks of the same page; a page with too few leaves the
    // selection short of twenty.
    for (int i = 0; i < view->m_items.GetCount() && selected < 20; ++i)
        take(i);
    // Runs once the blocks are final, so it also finds wires between blocks that were picked
    // through different wires or by the top-up.
    for (int w = 0; w < view->m_wires.GetCount(); ++w) {
        const CWire &wire = view->m_wires[w];
        const int from = view->m_items.FindByName(wire.m_strFrom);
        const int to = view->m_items.FindByName(wire.m_strTo);
        if (from >= 0 && to >= 0 && view->m_items[from]->m_bSelected && view->m_items[to]->m_bSelected)
            view->SelectWire(w);
    }
    if (view->m_selItems.empty()) {
        state.SkipWithError("no function blocks to drag");
        return;
    }
    const CItemBase *pGrip = view->m_items[view->m_selItems.front()];
    // Scrolled so that the block gripped lies well inside the viewport at any zoom.
    view->horizontalScrollBar()->setValue(static_cast<int>(pGrip->m_nX * zoom) - 400);
    // At zoom 0.8 a block at 1000 gives 800 - 400 = 400. The scroll bar clamps values outside its
    // range, so a block near the top simply lies closer to the edge.
    view->verticalScrollBar()->setValue(static_cast<int>(pGrip->m_nY * zoom) - 400);
    // Mapped after scrolling, since the client position depends on it.
    const view::Pt grip = view->Mapping().PageToClient(pGrip->m_nX + 30, pGrip->m_nY + 30);
    view->OnDiagramLButtonDown(CQuillPCView::MK_LBUTTON, {grip.x, grip.y});

    int step = 0;
    for (auto _ : state) {
        // Offsets count from the grip point, not the last position, so the drag never drifts: the
        // first move is 4 pixels, each later one swings 8, on both axes.
        const int dx = (step++ % 2 == 0) ? 4 : -4;
        view->OnDiagramMouseMove(CQuillPCView::MK_LBUTTON, {grip.x + dx, grip.y + dx});
        Repaint(*view, target);
        benchmark::DoNotOptimize(target.constBits());
    }
    state.counters["selected_blocks"] = view->m_nSelItems;
    state.counters["selected_wires"] = view->m_nSelWires;
    state.counters["moving"] = view->m_bMovingSelection;
}

} // namespace

BENCHMARK_CAPTURE(BM_RepaintLargeDiagram, zoom_0_8, 0.8f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_RepaintLargeDiagram, zoom_max, 4.76837158203125f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DragStepTwentyBlocks, zoom_0_8, 0.8f)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DragStepTwentyBlocks, zoom_max, 4.76837158203125f)->Unit(benchmark::kMillisecond);
