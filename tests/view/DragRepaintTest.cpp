// What a drag shows: the window after drag steps on the largest project holds exactly the pixels a
// fresh view of the same diagram paints, at every zoom, and long texts reaching beyond the pages
// or the client draw exactly the pixels a plain draw gives.
#include "support/BenchProject.h"

#include "app/ProjectFile.h"
#include "platform/Dc.h"
#include "view/QuillPCView.h"
#include "view/ViewGeometry.h"

#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QRegion>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

namespace {

// ---- long lines partly out of sight -------------------------------------------------------------

enum class Clip
{
    None,          // only the target's edges cut the line
    FrameAndEdges, // a page frame with the client's last column and row, as a diagram clips
    NarrowRect,    // a window in the middle of the line
};

struct LineCase
{
    const char *name;
    int tenths;
    qreal pixelRatio;
    int x; // left end of the line, far left of the target for most
    Clip clip;
    const char *utf8;
};

std::ostream &operator<<(std::ostream &os, const LineCase &c)
{
    return os << c.name;
}

const char *const kComment =
    "Conveyor 3 start interlock: runs while the guard is closed and the stop chain is whole, "
    "stops at once on any fault of the drive; restart needs the reset key and a fresh start.";
const char *const kChineseComment =
    "\xE6\xB0\xB4\xE6\xB3\xB5\xE7\xAB\x99\xE6\x8E\xA7\xE5\x88\xB6 pump 3 \xE6\xB3\xA8\xE6\x84\x8F: "
    "check the stop chain \xE6\xB0\xB4\xE6\xB3\xB5\xE7\xAB\x99\xE6\x8E\xA7\xE5\x88\xB6 before the start";

void ApplyClip(QPainter &painter, Clip clip)
{
    switch (clip) {
    case Clip::None:
        break;
    case Clip::FrameAndEdges: {
        QRegion kept(QRect(120, 4, 90, 40));
        kept += QRect(299, -1, 3, 63);
        kept += QRect(-1, 49, 303, 3);
        painter.setClipRegion(kept);
        break;
    }
    case Clip::NarrowRect:
        painter.setClipRect(QRect(37, 0, 11, 60));
        break;
    }
}

class ClippedLinePixels : public ::testing::TestWithParam<LineCase>
{
};

TEST_P(ClippedLinePixels, MatchAPlainDraw)
{
    const LineCase &c = GetParam();
    const QString text = QString::fromUtf8(c.utf8);
    const QFont font = platform::PointFont(QStringLiteral("Courier New"), c.tenths);
    const auto canvas = [&] {
        QImage image(QSize(300, 50) * c.pixelRatio, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(c.pixelRatio);
        image.fill(Qt::white);
        return image;
    };
    QImage expected = canvas();
    {
        QPainter painter(&expected);
        ApplyClip(painter, c.clip);
        painter.setFont(font);
        painter.drawText(QPoint(c.x, 5 + painter.fontMetrics().ascent()), text);
    }
    // Twice: the second draw takes the laid-out line kept from the first.
    for (int round = 0; round < 2; ++round) {
        QImage actual = canvas();
        {
            QPainter painter(&actual);
            ApplyClip(painter, c.clip);
            CDC dc(painter);
            dc.SelectFont(font);
            dc.SetBkMode(BkMode::Transparent);
            dc.TextOut(c.x, 5, text);
        }
        EXPECT_EQ(actual, expected) << "round " << round;
    }
}

const LineCase kLineCases[] = {
    {"TinyFontAcrossTheTarget", 24, 1.0, -200, Clip::None, kComment},
    {"LargeFontStartingLeftOfTheTarget", 476, 1.0, -900, Clip::None, kComment},
    {"FrameAndEdges", 80, 1.0, -150, Clip::FrameAndEdges, kComment},
    {"FrameAndEdgesTinyFont", 24, 1.0, 20, Clip::FrameAndEdges, kComment},
    {"NarrowWindow", 80, 1.0, -100, Clip::NarrowRect, kComment},
    {"NarrowWindowDoubleRatio", 80, 2.0, -100, Clip::NarrowRect, kComment},
    {"ChineseFallbackFrameAndEdges", 80, 1.0, -60, Clip::FrameAndEdges, kChineseComment},
    {"ChineseFallbackRatioOneAndAHalf", 100, 1.5, -250, Clip::None, kChineseComment},
    {"EntirelyLeftOfTheTarget", 80, 1.0, -5000, Clip::None, kComment},
};

INSTANTIATE_TEST_SUITE_P(DragRepaint, ClippedLinePixels, ::testing::ValuesIn(kLineCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- drag steps on the largest project ----------------------------------------------------------

enum class Zoom
{
    Smallest,
    Default,
    Largest,
};

float ZoomOf(Zoom zoom)
{
    float z = view::kZoomDefault;
    if (zoom == Zoom::Smallest)
        while (view::CanZoomOut(z))
            z = view::ZoomOutStep(z);
    if (zoom == Zoom::Largest)
        while (view::CanZoomIn(z))
            z = view::ZoomInStep(z);
    return z;
}

struct DragCase
{
    const char *name;
    Zoom zoom;
    bool selectAll; // else every fifth block
};

std::ostream &operator<<(std::ostream &os, const DragCase &c)
{
    return os << c.name;
}

constexpr int kClientWidth = 1200;
constexpr int kClientHeight = 800;

std::unique_ptr<CQuillPCView> OpenView(const BenchProject &project, float zoom)
{
    projectfile::LoadResult result = projectfile::ReadProject(project.bytes, project.catalogue);
    if (!result.project)
        return nullptr;
    auto view = std::make_unique<CQuillPCView>();
    const QSize frame = view->size() - view->viewport()->size();
    view->resize(QSize(kClientWidth, kClientHeight) + frame);
    view->m_items = std::move(result.project->items);
    view->m_pins = std::move(result.project->pins);
    view->m_wires = std::move(result.project->wires);
    view->m_texts = std::move(result.project->texts);
    view->m_nPages = result.project->header.nPages;
    view->m_fZoom = zoom;
    return view;
}

QImage Paint(CQuillPCView &view, QImage window)
{
    QPainter painter(&window);
    CDC dc(painter);
    view.DrawDiagram(&dc);
    return window;
}

QImage FreshWindow(const CQuillPCView &view)
{
    QImage window(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    window.fill(Qt::magenta);
    return window;
}

void Select(CQuillPCView &view, bool selectAll)
{
    if (selectAll) {
        view.OnEditSelectAll();
        return;
    }
    for (int i = 0; i < view.m_items.GetCount(); i += 5)
        view.SelectItem(i);
    for (int w = 0; w < view.m_wires.GetCount(); ++w) {
        const int from = view.m_items.FindByName(view.m_wires[w].m_strFrom);
        const int to = view.m_items.FindByName(view.m_wires[w].m_strTo);
        if (from >= 0 && to >= 0 && view.m_items[from]->m_bSelected && view.m_items[to]->m_bSelected)
            view.SelectWire(w);
    }
}

class DragStepPixels : public ::testing::TestWithParam<DragCase>
{
};

TEST_P(DragStepPixels, WindowMatchesAFreshPaintOfTheSameDiagram)
{
    const DragCase &c = GetParam();
    const BenchProject project = BuildBenchProject();
    ASSERT_FALSE(project.bytes.isEmpty()) << "the staged model catalogue was not found";
    auto dragged = OpenView(project, ZoomOf(c.zoom));
    ASSERT_TRUE(dragged);
    QImage window = Paint(*dragged, FreshWindow(*dragged)); // routes every wire
    Select(*dragged, c.selectAll);
    ASSERT_GT(dragged->m_nSelItems, 0);

    // A selected block in the middle of the diagram, scrolled well into sight.
    const CItemBase *pGrip = dragged->m_items[dragged->m_selItems[dragged->m_selItems.size() / 2]];
    dragged->horizontalScrollBar()->setValue(static_cast<int>(pGrip->m_nX * dragged->m_fZoom) - 300);
    dragged->verticalScrollBar()->setValue(static_cast<int>(pGrip->m_nY * dragged->m_fZoom) - 300);
    window = Paint(*dragged, window);
    const view::Pt grip = dragged->Mapping().PageToClient(pGrip->m_nX + 30, pGrip->m_nY + 30);
    dragged->OnDiagramLButtonDown(CQuillPCView::MK_LBUTTON, {grip.x, grip.y});
    const CPoint steps[] = {{4, 4}, {-4, -4}, {9, 2}, {17, 13}, {-6, 21}};
    for (const CPoint d : steps) {
        dragged->OnDiagramMouseMove(CQuillPCView::MK_LBUTTON, {grip.x + d.x, grip.y + d.y});
        window = Paint(*dragged, window);
    }
    ASSERT_TRUE(dragged->m_bMovingSelection);

    // The same diagram, placed where the drag left it, painted once by a view that never dragged.
    auto fresh = OpenView(project, dragged->m_fZoom);
    ASSERT_TRUE(fresh);
    Paint(*fresh, FreshWindow(*fresh));
    Select(*fresh, c.selectAll);
    ASSERT_EQ(fresh->m_items.GetCount(), dragged->m_items.GetCount());
    for (int i = 0; i < fresh->m_items.GetCount(); ++i) {
        fresh->m_items[i]->m_nX = dragged->m_items[i]->m_nX;
        fresh->m_items[i]->m_nY = dragged->m_items[i]->m_nY;
    }
    fresh->m_pins = dragged->m_pins;
    fresh->m_wires = dragged->m_wires;
    fresh->m_texts = dragged->m_texts;
    fresh->horizontalScrollBar()->setValue(dragged->horizontalScrollBar()->value());
    fresh->verticalScrollBar()->setValue(dragged->verticalScrollBar()->value());
    ASSERT_EQ(fresh->Mapping().scrollX, dragged->Mapping().scrollX);
    ASSERT_EQ(fresh->Mapping().scrollY, dragged->Mapping().scrollY);

    EXPECT_EQ(window, Paint(*fresh, FreshWindow(*fresh)));
}

// The largest project at the case's zoom, painted once (which routes every wire), with the case's
// selection and a selected block in the middle of it scrolled well into sight; null when the
// staged model catalogue is missing.
std::unique_ptr<CQuillPCView> OpenSelectedView(const DragCase &c, const CItemBase **ppGrip, QImage *pWindow)
{
    const BenchProject project = BuildBenchProject();
    auto view = project.bytes.isEmpty() ? nullptr : OpenView(project, ZoomOf(c.zoom));
    if (!view)
        return nullptr;
    QImage window = Paint(*view, FreshWindow(*view));
    Select(*view, c.selectAll);
    if (view->m_selItems.empty())
        return nullptr;
    const CItemBase *pGrip = view->m_items[view->m_selItems[view->m_selItems.size() / 2]];
    view->horizontalScrollBar()->setValue(static_cast<int>(pGrip->m_nX * view->m_fZoom) - 300);
    view->verticalScrollBar()->setValue(static_cast<int>(pGrip->m_nY * view->m_fZoom) - 300);
    view->InvalidateView();
    if (ppGrip)
        *ppGrip = pGrip;
    if (pWindow)
        *pWindow = window;
    return view;
}

// As a paint event after the step: only what the view asked for is painted, the rest of the
// window keeps its pixels.
QImage PaintAsEvent(CQuillPCView &view, QImage window, const QRegion &asked)
{
    window.bits(); // a painter on a shared image paints a copy, with an engine of its own
    QPaintEngine *engine = window.paintEngine();
    engine->setSystemClip(asked);
    {
        QPainter painter(&window);
        CDC dc(painter);
        view.DrawDiagram(&dc);
    }
    engine->setSystemClip(QRegion());
    return window;
}

TEST_P(DragStepPixels, EachStepRepaintsThePagesOnlyAndMatchesAWholePaint)
{
    const CItemBase *pGrip = nullptr;
    QImage window;
    auto view = OpenSelectedView(GetParam(), &pGrip, &window);
    ASSERT_TRUE(view);
    const DragCase &c = GetParam();
    window = PaintAsEvent(*view, window, view->PendingRepaint());
    const view::Pt grip = view->Mapping().PageToClient(pGrip->m_nX + 30, pGrip->m_nY + 30);
    view->OnDiagramLButtonDown(CQuillPCView::MK_LBUTTON, {grip.x, grip.y});
    window = PaintAsEvent(*view, window, view->PendingRepaint());
    const QRect client(QPoint(0, 0), view->viewport()->size());
    const CPoint steps[] = {{4, 4}, {-4, -4}, {9, 2}, {17, 13}, {-6, 21}, {1, 0}, {0, -1}};
    int moved = 0;
    for (std::size_t k = 0; k < std::size(steps); ++k) {
        view->OnDiagramMouseMove(CQuillPCView::MK_LBUTTON, {grip.x + steps[k].x, grip.y + steps[k].y});
        const QRegion asked = view->PendingRepaint();
        if (asked.isEmpty())
            continue; // the selection stands at the edge of the pages: nothing moved
        ++moved;
        if (c.zoom == Zoom::Smallest) {
            // All pages stand in a narrow column: the margins beside it keep their pixels.
            EXPECT_FALSE(asked.contains(QPoint(2, client.height() / 2))) << "step " << k;
            EXPECT_FALSE(asked.contains(QPoint(client.width() - 3, client.height() / 2))) << "step " << k;
        }
        // Margins painted in a colour no drawing uses show any pixel the step leaves to them.
        QImage marked = window;
        for (const QRect &r : QRegion(client).subtracted(asked)) {
            QPainter painter(&marked);
            painter.fillRect(r, Qt::magenta);
        }
        window = PaintAsEvent(*view, window, asked);
        marked = PaintAsEvent(*view, marked, asked);
        view->InvalidateView();
        const QImage whole = Paint(*view, FreshWindow(*view));
        ASSERT_EQ(window, whole) << "step " << k;
        if (c.zoom == Zoom::Smallest) {
            EXPECT_NE(marked, whole) << "step " << k; // the margins really were left alone
        }
    }
    EXPECT_GE(moved, 4);
    ASSERT_TRUE(view->m_bMovingSelection);
}

// A paint straight onto the window and one through the view's own picture, kept while a rubber
// band is out, give the very same pixels, right and bottom edges included.
TEST_P(DragStepPixels, DirectPaintMatchesThePaintThroughTheKeptPicture)
{
    auto view = OpenSelectedView(GetParam(), nullptr, nullptr);
    ASSERT_TRUE(view);
    const QImage direct = Paint(*view, FreshWindow(*view));
    view->m_bRubberBand = 1;
    view->m_bLButtonDown = 1;
    const QImage kept = Paint(*view, FreshWindow(*view));
    ASSERT_TRUE(view->m_pMemBitmap);
    EXPECT_EQ(direct, kept);
}

const DragCase kDragCases[] = {
    {"SomeBlocksSmallestZoom", Zoom::Smallest, false},
    {"SomeBlocksDefaultZoom", Zoom::Default, false},
    {"SomeBlocksLargestZoom", Zoom::Largest, false},
    {"SelectAllSmallestZoom", Zoom::Smallest, true},
    {"SelectAllDefaultZoom", Zoom::Default, true},
    {"SelectAllLargestZoom", Zoom::Largest, true},
};

INSTANTIATE_TEST_SUITE_P(DragRepaint, DragStepPixels, ::testing::ValuesIn(kDragCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
