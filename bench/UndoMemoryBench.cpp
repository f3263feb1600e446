// The memory the undo history takes for a drag of the whole diagram: the largest project opened
// from its file as the program opens it, Select All, then 10,000 drags of the selection, each its
// own undo step, as the allocator counts them. Beside the one-block moves of ProjectBench.cpp.
#include "BenchWindow.h"
#include "support/BenchProject.h"

#include "app/SafeWrite.h"
#include "platform/CodePage.h"
#include "platform/Dc.h"
#include "platform/Settings.h"
#include "view/QuillPCView.h"
#include "view/ViewGeometry.h"

#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <malloc.h>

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

// File Open of the project written to a temporary folder: the document, its view at 1920 x 1080,
// painted once (every wire gets its route), the undo history based on the loaded diagram.
std::unique_ptr<CBenchWindow> OpenProject(benchmark::State &state)
{
    static platform::ScopedTestSettings settings; // opening records a recent file
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/largest project.kfb");
    QString writeWhy;
    if (Project().bytes.isEmpty() || !app::WriteFileAtomically(path, Project().bytes, &writeWhy)) {
        state.SkipWithError("the benchmark project cannot be built: is the model catalogue staged?");
        return nullptr;
    }
    std::string why;
    std::unique_ptr<CBenchWindow> opened = OpenBenchWindow(path, Project().catalogue, std::nullopt, &why);
    if (!opened) {
        state.SkipWithError(why.c_str());
        return nullptr;
    }
    CQuillPCView &view = *opened->view;
    QImage target(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    CDC dc(painter);
    view.OnDraw(&dc);
    return opened;
}

// Memory the undo history adds over 10,000 drags of the whole diagram by a block in its middle,
// each a press, a move of 8 pixels to and fro and a release.
void BM_UndoMemorySelectAllDrags(benchmark::State &state)
{
    auto opened = OpenProject(state);
    if (!opened)
        return;
    CQuillPCView &view = *opened->view;
    const int kDrags = 10000;
    const CItemBase *pGrip = nullptr;
    for (int i = view.m_items.GetCount() / 2; i < view.m_items.GetCount() && !pGrip; ++i)
        if (view.m_items[i]->m_nType >= ITEM_PULSE && view.m_items[i]->m_nType <= ITEM_NOT)
            pGrip = view.m_items[i];
    if (!pGrip) {
        state.SkipWithError("no function block to grip");
        return;
    }
    view.horizontalScrollBar()->setValue(static_cast<int>(pGrip->m_nX * view.m_fZoom) - 400);
    view.verticalScrollBar()->setValue(static_cast<int>(pGrip->m_nY * view.m_fZoom) - 400);
    view.OnEditSelectAll();
    const int nSelected = view.m_nSelItems;
    double added = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const std::size_t before = mallinfo2().uordblks;
        for (int k = 0; k < kDrags; ++k) {
            const view::Pt at = view.Mapping().PageToClient(pGrip->m_nX + 30, pGrip->m_nY + 30);
            const int d = (k % 2 == 0) ? 8 : -8;
            view.OnDiagramLButtonDown(CQuillPCView::MK_LBUTTON, {at.x, at.y});
            view.OnDiagramMouseMove(CQuillPCView::MK_LBUTTON, {at.x + d, at.y + d});
            view.OnDiagramLButtonUp(0, {at.x + d, at.y + d});
        }
        const std::size_t after = mallinfo2().uordblks;
        added = (static_cast<double>(after) - static_cast<double>(before)) / (1024.0 * 1024.0);
    }
    state.counters["selected_blocks"] = nSelected;
    state.counters["undo_steps"] = view.m_undoTexts.m_nLast;
    state.counters["added_MB"] = added;
}

} // namespace

BENCHMARK(BM_UndoMemorySelectAllDrags)->Iterations(1)->Unit(benchmark::kSecond);
