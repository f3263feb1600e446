/*
 * Draws blocks, junctions, wires and text boxes, then checks the pixels or the fields that drawing
 * leaves behind. Pixel tests paint on a small white canvas and must finish it before reading the
 * image. Page and position tests pass no drawing context, because Draw works out pages and screen
 * points even then. The last test replaces the image by a recording paint device and compares the
 * font of each block name on screen and in print.
 */
#include "model/Blocks.h"
#include "model/ItemFactory.h"
#include "model/ItemList.h"
#include "model/TextBox.h"
#include "model/Wire.h"
#include "platform/Dc.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <QFontInfo>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <gtest/gtest.h>

namespace {

// A white canvas with a drawing context over it.
struct Canvas
{
    // Declared before the painter so that it is destroyed after it; a painter must not outlive the
    // image it paints on.
    QImage image{600, 400, QImage::Format_RGB32};
    QPainter painter;
    std::unique_ptr<CDC> dc;

    Canvas()
    {
        image.fill(Qt::white);
        painter.begin(&image);
        dc = std::make_unique<CDC>(painter);
    }
    // Ends the drawing in order, first the dc, then the painter it refers to, and hands out the
    // finished picture. The dc is null afterwards, so all drawing comes before this call.
    QImage Done()
    {
        dc.reset();
        painter.end();
        return image;
    }
};

struct PageCase
{
    int y;
    int page;
    int page2;
};

class BlockPageRule : public ::testing::TestWithParam<PageCase>
{
};

TEST_P(BlockPageRule, PageAndSecondPage)
{
    const PageCase &c = GetParam();
    CAnd block;
    block.m_nY = c.y;
    // No context is given: nothing is painted, but the page fields are still computed.
    block.Draw(nullptr, 0, 0, 0, 0, 1.0f);
    EXPECT_EQ(block.m_nPage, c.page);
    EXPECT_EQ(block.m_nPage2, c.page2);
}

// Pages are 680 units high, so 679 is still on page 1 and 680 opens page 2. The second page is the
// next one for offsets 0 and 600 within a page, and 0 for offsets 632, 640 and 679.
INSTANTIATE_TEST_SUITE_P(Rows, BlockPageRule,
                         ::testing::Values(PageCase{600, 1, 2}, PageCase{640, 1, 0}, PageCase{632, 1, 0},
                                           PageCase{679, 1, 0}, PageCase{680, 2, 3}, PageCase{0, 1, 2}));

TEST(BlockDraw, ScreenPositionIgnoresScroll)
{
    CAnd block;
    block.m_nX = 100;
    block.m_nY = 50;
    block.Draw(nullptr, 10, 20, 300, 400, 0.8f);
    // The zoom is applied first and the offset added after: 100 * 0.8 + 10 = 90 and 50 * 0.8 + 20
    // = 60. The 300 and 400 do not enter.
    EXPECT_EQ(block.m_ptScreen, (CPoint{90, 60}));
}

TEST(BlockDraw, SelectionMarksAreRedOnTheCorners)
{
    Canvas canvas;
    CAnd block;
    block.m_nX = 100;
    block.m_nY = 100;
    block.m_bSelected = 1;
    block.Draw(canvas.dc.get(), 0, 0, 0, 0, 1.0f);
    const QImage image = canvas.Done();
    // The block covers 100 to 159 both ways. These points lie just outside that square, so only
    // the marks can colour them, not the picture.
    for (const QPoint p : {QPoint(98, 98), QPoint(161, 98), QPoint(98, 161), QPoint(161, 161)})
        EXPECT_EQ(QColor(image.pixel(p)), QColor(250, 0, 0)) << p.x() << "," << p.y();
    // Away from the corners the marks leave the page white.
    EXPECT_EQ(QColor(image.pixel(130, 90)), QColor(Qt::white));
}

TEST(BlockDraw, PictureDarkensTheBlockSquare)
{
    // Block pictures come from a language library that may lack them; the test is then skipped,
    // not failed.
    if (!platform::CurrentLibrary().HasBitmap(IDB_AND_OFF))
        GTEST_SKIP() << "the language library has no block pictures";
    Canvas canvas;
    CAnd block;
    block.m_nX = 100;
    block.m_nY = 100;
    block.Draw(canvas.dc.get(), 0, 0, 0, 0, 1.0f);
    const QImage image = canvas.Done();
    int dark = 0;
    for (int y = 100; y < 160; ++y)
        for (int x = 100; x < 160; ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 0);
    // Nothing lands right of or below the 60-unit square, apart from nothing at all.
    for (int y = 100; y < 170; ++y)
        EXPECT_EQ(QColor(image.pixel(165, y)), QColor(Qt::white));
}

TEST(BlockDraw, PageModeDrawsTheBlocksPageAtTheTop)
{
    Canvas canvas;
    CAnd block;
    block.m_nX = 100;
    block.m_nY = 700;
    block.m_bSelected = 1;
    block.m_bPageMode = 1;
    // A list sets this field while drawing a page; here the block is drawn directly, so the test
    // sets it.
    block.m_nDrawPage = 2;
    block.Draw(canvas.dc.get(), 0, 0, 0, 0, 1.0f);
    const QImage image = canvas.Done();
    // On page 2 the block's y of 700 becomes 700 - 680 = 20, and the mark reaches two units above
    // and left of the corner at (100, 20).
    EXPECT_EQ(QColor(image.pixel(98, 18)), QColor(250, 0, 0));
}

TEST(BlockListDraw, PageTwoDrawsAStraddlingBlock)
{
    CItemList list;
    auto block = std::make_unique<CAnd>();
    block->m_nY = 600;
    list.Add(std::move(block));
    list.DrawPage(nullptr, -1, 0, 0, 0, 0, 1.0f); // computes the pages
    // With no context there are no pixels to look at, so m_nDrawPage serves as the trace. It is
    // reset to 0, and only a block that is drawn gets the page number. At y 600 the block has page
    // 1 and second page 2, so page 2 draws it and page 3 does not.
    list.GetAt(0)->m_nDrawPage = 0;
    list.DrawPage(nullptr, 2, 0, 0, 0, 0, 1.0f);
    EXPECT_EQ(list.GetAt(0)->m_nDrawPage, 2);
    list.GetAt(0)->m_nDrawPage = 0;
    list.DrawPage(nullptr, 3, 0, 0, 0, 0, 1.0f);
    EXPECT_EQ(list.GetAt(0)->m_nDrawPage, 0);
}

TEST(JunctionDraw, UnknownValueDrawsOnlyTheMarks)
{
    Canvas canvas;
    CSplitBlock j;
    j.m_nX = 100;
    j.m_nY = 100;
    // A value with no picture of its own: the middle of the junction stays white, while the
    // selection marks still appear.
    j.m_nValue = 2;
    j.m_bSelected = 1;
    j.Draw(canvas.dc.get(), 0, 0, 0, 0, 1.0f);
    const QImage image = canvas.Done();
    // The junction measures 48 by 24, which puts its far corner at (148, 124); the sample lies two
    // units inside it.
    EXPECT_EQ(QColor(image.pixel(146, 122)), QColor(250, 0, 0)); // corner (148, 124)
    EXPECT_EQ(QColor(image.pixel(124, 112)), QColor(Qt::white)); // no picture
}

CPinInfo MakePin(int id, int x, int y)
{
    CPinInfo pin;
    pin.m_nId = id;
    pin.m_nX = x;
    pin.m_nY = y;
    return pin;
}

struct ColourCase
{
    int highlight;
    int simulation;
    QColor colour;
};

class WireColourTest : public ::testing::TestWithParam<ColourCase>
{
};

TEST_P(WireColourTest, PenByHighlightAndSimulation)
{
    const ColourCase &c = GetParam();
    CPinList pins;
    pins.Add(MakePin(1, 20, 20));
    pins.Add(MakePin(2, 200, 100));
    CWire wire;
    // The two names differ on purpose, since a wire that returns to its own block takes another
    // route.
    wire.m_strFrom = "B01";
    wire.m_strTo = "B02";
    wire.m_nFromPin = 1;
    wire.m_nToPin = 2;
    wire.m_bHighlight = c.highlight;
    wire.m_bSimulation = c.simulation;
    Canvas canvas;
    wire.Draw(canvas.dc.get(), 0, 0, pins, 0, 0, 1.0f);
    const QImage image = canvas.Done();
    // With no bends stored, drawing lays the default route: along y 20 to the middle, x = (20 +
    // 200) / 2 = 110, down to y 100 and on to the pin. One sample is taken on each of the three
    // parts, and a fourth beside them must stay white.
    EXPECT_EQ(QColor(image.pixel(60, 20)), c.colour);  // first segment
    EXPECT_EQ(QColor(image.pixel(110, 60)), c.colour); // vertical middle at x 110
    EXPECT_EQ(QColor(image.pixel(150, 100)), c.colour);
    EXPECT_EQ(QColor(image.pixel(60, 60)), QColor(Qt::white));
}

// The highlight shows green while simulating and red otherwise; a wire that is simulated but not
// highlighted stays black.
INSTANTIATE_TEST_SUITE_P(Colours, WireColourTest,
                         ::testing::Values(ColourCase{0, 1, QColor(0, 0, 0)}, ColourCase{1, 1, QColor(0, 250, 0)},
                                           ColourCase{1, 0, QColor(255, 0, 0)}));

TEST(WireDraw, SelectedWireHasBlueEndsAndRedBends)
{
    CPinList pins;
    pins.Add(MakePin(1, 20, 20));
    pins.Add(MakePin(2, 200, 100));
    CWire wire;
    wire.m_strFrom = "B01";
    wire.m_strTo = "B02";
    wire.m_nFromPin = 1;
    wire.m_nToPin = 2;
    wire.m_bSelected = 1;
    Canvas canvas;
    wire.Draw(canvas.dc.get(), 0, 0, pins, 0, 0, 1.0f);
    const QImage image = canvas.Done();
    // Each sample lies two units up and left of its point: the pins at (20, 20) and (200, 100),
    // then the first bend at (110, 20).
    EXPECT_EQ(QColor(image.pixel(18, 18)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(198, 98)), QColor(0, 0, 255));
    EXPECT_EQ(QColor(image.pixel(108, 18)), QColor(255, 0, 0));
}

TEST(TextBoxDraw, MeasuresTwoLinesAndMarksTheCorners)
{
    CTextBox one;
    one.m_nX = 50;
    one.m_nY = 100;
    one.m_strText = "Hello";
    // Copied before anything is measured, so both boxes share position and font and differ only in
    // text and selection. That makes the heights comparable.
    CTextBox two = one;
    two.m_strText = "Hello\nWorld";
    two.m_bSelected = 1;
    Canvas canvas;
    one.Draw(canvas.dc.get(), 0, 0, 0, 0, 1.0f);
    two.Draw(canvas.dc.get(), 0, 0, 0, 0, 1.0f);
    const QImage image = canvas.Done();
    EXPECT_EQ(one.m_rect.left, 50);
    EXPECT_EQ(one.m_rect.top, 100);
    EXPECT_GT(one.m_rect.Width(), 0);
    EXPECT_EQ(two.m_rect.Height(), 2 * one.m_rect.Height());
    EXPECT_EQ(two.m_nPage, 1);
    EXPECT_FLOAT_EQ(two.m_fZoom, 1.0f);
    // Works only after Draw, which stored the measured rectangle and the zoom that the hit test
    // relies on.
    EXPECT_TRUE(two.HitTest(50, 100));
    const QColor red(250, 0, 0);
    EXPECT_EQ(QColor(image.pixel(two.m_rect.left - 4, two.m_rect.top - 4)), red);
    EXPECT_EQ(QColor(image.pixel(two.m_rect.right + 4, two.m_rect.bottom + 4)), red);
    // Text is drawn inside the measured rectangle.
    int dark = 0;
    // The loop keeps to the measured rectangle because a selection mark would count as dark as
    // well: qGray of (250, 0, 0) is 85, below 128.
    for (int y = two.m_rect.top; y < two.m_rect.bottom; ++y)
        for (int x = two.m_rect.left; x < two.m_rect.right; ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    EXPECT_GT(dark, 0);
}

TEST(TextBoxDraw, PageListDrawsByPage)
{
    CTextBoxList list;
    CTextBox box;
    box.m_nY = 700;
    list.Add(box);
    list.DrawPage(nullptr, -1, 0, 0, 0, 0, 1.0f);
    EXPECT_EQ(list[0].m_nPage, 2);
    // A value that drawing would overwrite with 1, so a 5 that survives shows the box was passed
    // over.
    list[0].m_fZoom = 5.0f;
    list.DrawPage(nullptr, 1, 0, 0, 0, 0, 1.0f);
    EXPECT_FLOAT_EQ(list[0].m_fZoom, 5.0f); // not drawn on page 1
    list.DrawPage(nullptr, 2, 0, 0, 0, 0, 1.0f);
    EXPECT_FLOAT_EQ(list[0].m_fZoom, 1.0f);
}

} // namespace

namespace {

// A paint device that notes the font every text is drawn in.
class FontRecorder : public QPaintDevice
{
public:
    struct Engine : QPaintEngine
    {
        // Claiming every feature keeps QPainter from emulating some of them, so text arrives at
        // drawTextItem as text.
        Engine() : QPaintEngine(QPaintEngine::AllFeatures) {}
        // Must report success, or the painter never becomes active and nothing is recorded.
        bool begin(QPaintDevice *) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawTextItem(const QPointF &, const QTextItem &item) override
        {
            // QFontInfo names the family really in use after substitution, not the one that was
            // asked for. The expectations below are therefore names of installed fonts.
            fonts.emplace_back(item.text(), QFontInfo(item.font()).family());
        }
        Type type() const override { return QPaintEngine::User; }
        std::vector<std::pair<QString, QString>> fonts;
    };
    QPaintEngine *paintEngine() const override { return &m_engine; }
    Engine &Recorded() const { return m_engine; }

protected:
    // The size leaves room for the largest drawing: the last block at x 640 and zoom 4.7684 lands
    // near 3052, inside 6000.
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 6000;
        case PdmHeight: return 4000;
        case PdmWidthMM: return 1500;
        case PdmHeightMM: return 1000;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmNumColors: return 1 << 24;
        case PdmDevicePixelRatio: return 1;
        // Qt reads the pixel ratio in scaled form as well; falling through to 0 would contradict
        // the ratio of 1 given above.
        case PdmDevicePixelRatioScaled: return static_cast<int>(devicePixelRatioFScale());
        default: return 0;
        }
    }

private:
    // Mutable because paintEngine() is const but has to return an engine that can be written to.
    mutable Engine m_engine;
};

} // namespace

TEST(BlockDraw, EveryNameComesOutInTheFontItsBlockAsksForAtEveryZoom)
{
    // Timers, counters, clock switches and comparators name themselves in "Times New Roman",
    // every other block in "Courier New"; drawn one after the other, no block may keep the font
    // of the one before. Printing names each block in the face the screen shows it in, so that
    // names apart on screen stay apart on paper.
    CItemList items;
    int x = 0;
    // The two font groups are mixed, so a font left over from the block before would show up under
    // a wrong name.
    for (int type : {ITEM_AND, ITEM_TIMER, ITEM_OR, ITEM_COUNTER, ITEM_INPUT, ITEM_RTC, ITEM_ANALOG_COMPARE, ITEM_NOT}) {
        auto item = NewBlockOfType(type);
        // The type is written into the name, so the recorded text alone tells which font to
        // expect.
        item->m_strName = "B" + std::to_string(type);
        item->m_nX = x += 80;
        item->m_nY = 100;
        items.Add(std::move(item));
    }
    for (const float zoom : {0.2097f, 0.8f, 4.7684f}) {
        for (const bool print : {false, true}) {
            // A fresh recorder for each zoom and output, so no texts are carried over from the
            // pass before.
            FontRecorder device;
            {
                QPainter painter(&device);
                CDC dc(painter, print);
                if (print)
                    items.PrintPage(&dc, -1, 0, 0, 0, 0, zoom);
                else
                    items.DrawPage(&dc, -1, 0, 0, 0, 0, zoom);
            }
            for (const auto &[text, family] : device.Recorded().fonts) {
                const int type = text.mid(1).toInt();
                // Relies on the numeric order of the item types: the timer, counter, clock switch
                // and comparator used here must lie in this range and the other four outside it. A
                // new type placed between them changes what is expected.
                const bool times = type >= ITEM_TIMER && type <= ITEM_ANALOG_COMPARE;
                if (!text.startsWith('B'))
                    continue; // a value caption
                // The Liberation families stand in for Times New Roman and Courier New, so the
                // machine running the test needs them installed.
                EXPECT_EQ(family, times ? "Liberation Serif" : "Liberation Mono")
                    << text.toStdString() << " at zoom " << zoom << (print ? " printed" : "");
            }
            // One text for each of the eight blocks at least; without this the loop above would
            // pass on an empty recording.
            EXPECT_GE(device.Recorded().fonts.size(), 8u);
        }
    }
}
