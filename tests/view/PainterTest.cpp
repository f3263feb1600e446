/*
 * Renders the view into an image and probes single pixels to check what the painter draws: page,
 * frame, separators, selection marks, junction dots, pin hints, captions and the rubber band. A
 * test sets up the diagram with the fixture's helpers or straight through the view's fields,
 * renders, then turns page units into pixels with the view's current mapping. Since offsets depend
 * on zoom, page count and client size, the mapping has to be read for the state that was rendered.
 * Some tests also compare the grabbed window with a fresh render, which catches repaints that
 * leave an old picture standing.
 */
#include "ViewFixture.h"

#include "model/DiagramSupport.h"
#include "model/ItemFactory.h"

#include <QDir>
#include <QScrollBar>

#include <functional>

namespace {

// Near-pure red only: white (255, 255, 255) passes on red but fails on green and blue.
bool IsRed(QRgb c)
{
    return qRed(c) >= 240 && qGreen(c) < 30 && qBlue(c) < 30;
}

// All three channels must be dark, so the margin's gray of 128 does not count as black.
bool IsBlack(QRgb c)
{
    return qRed(c) < 40 && qGreen(c) < 40 && qBlue(c) < 40;
}

} // namespace

using PainterTest = ViewFixture;

TEST_F(PainterTest, SinglePageIsCentredWhiteWithAFrameOnGray)
{
    const QImage image = Render();
    const view::Centring off = m_view->Mapping().Offsets();
    // The probes below need a real margin: with an offset of 0, the frame's column at off.x - 1
    // would lie outside the image.
    ASSERT_GT(off.x, 0);
    ASSERT_GT(off.y, 0);
    EXPECT_EQ(QColor(image.pixel(off.x / 2, off.y / 2)), QColor(128, 128, 128));
    EXPECT_EQ(QColor(image.pixel(off.x + 100, off.y + 100)), QColor(Qt::white));
    EXPECT_TRUE(IsBlack(image.pixel(off.x - 1, off.y + 100))) << "left frame";
    // A visible scroll bar is accepted as long as its maximum is 0, that is, as long as there is
    // nothing to scroll.
    EXPECT_FALSE(m_view->horizontalScrollBar()->isVisible() && m_view->horizontalScrollBar()->maximum() > 0);
}

TEST_F(PainterTest, SmallClientIsWhiteEverywhere)
{
    // At the start zoom of 0.8 one page is 680 * 0.8 = 544 pixels high, more than these 300 rows,
    // so no gray margin is left and the view scrolls down.
    SetViewportSize(500, 300);
    const QImage image = Render();
    EXPECT_EQ(QColor(image.pixel(2, 2)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(image.width() - 2, image.height() - 2)), QColor(Qt::white));
    EXPECT_GT(m_view->verticalScrollBar()->maximum(), 0);
}

TEST_F(PainterTest, SelectedBlockHasRedCornerMarks)
{
    Place(24, 200, 200);
    m_view->SelectItem(0);
    const QImage image = Render();
    // The mark of the top-left corner covers (x - 4, y - 4) .. (x + 4, y + 4).
    const view::Pt corner = m_view->Mapping().PageToClient(200, 200);
    EXPECT_TRUE(IsRed(image.pixel(corner.x, corner.y)));
    // The block is 60 units wide and high, so this is the corner opposite (200, 200).
    const view::Pt far = m_view->Mapping().PageToClient(260, 260);
    EXPECT_TRUE(IsRed(image.pixel(far.x, far.y)));
    m_view->ClearSelection();
    // The second picture shows that the red came from the selection and not from the block's own
    // drawing.
    const QImage plain = Render();
    EXPECT_FALSE(IsRed(plain.pixel(corner.x, corner.y)));
}

TEST_F(PainterTest, JunctionDotMarksWhereTwoWiresFromOnePinPart)
{
    Place(2, 100, 100);  // I01, output at (160, 130)
    Place(5, 400, 100);  // Q01, input at (400, 130)
    Place(5, 400, 300);  // Q02, input at (400, 330)
    const int out = PinOf("I01", "0", 1);
    Wire(out, PinOf("Q01", "1", 0));
    Wire(out, PinOf("Q02", "1", 0));
    m_view->m_fZoom = 2.0f;
    // The zoom was written straight to the field, so the scroll ranges must be brought in line
    // with it before rendering.
    m_view->UpdateScrollSizes();
    const QImage image = Render();
    // Both wires bend at x 280; the second leaves the first there.
    ASSERT_EQ(m_view->m_junctionDots[0].size(), 1u);
    const CPoint dot = m_view->m_junctionDots[0].front();
    // 280 is halfway between the output at 160 and the inputs at 400; 130 is the output's own
    // height, along which the first wire runs straight.
    EXPECT_EQ(dot, (CPoint{280, 130}));
    const view::Pt at = m_view->Mapping().PageToClient(dot.x, dot.y);
    // Two pixels off on both axes lies beside the wires' centre lines, so black here means a dot
    // with some extent. The probe nine pixels off bounds its size.
    EXPECT_TRUE(IsBlack(image.pixel(at.x + 2, at.y + 2)));
    EXPECT_TRUE(IsBlack(image.pixel(at.x - 2, at.y - 2)));
    EXPECT_FALSE(IsBlack(image.pixel(at.x + 9, at.y + 9)));
}

TEST_F(PainterTest, PageSeparatorsWithMorePagesThanOne)
{
    m_view->m_nPages = 2;
    m_view->m_fZoom = 0.5f;
    m_view->UpdateScrollSizes();
    const QImage image = Render();
    const view::Pt p = m_view->Mapping().PageToClient(500, 680);
    EXPECT_TRUE(IsBlack(image.pixel(p.x, p.y)));
    m_view->m_nPages = 1;
    const QImage one = Render();
    // The mapping is asked again because the page count has changed. The point lies well inside
    // the single page, where no line is expected.
    const view::Pt q = m_view->Mapping().PageToClient(500, 300);
    EXPECT_EQ(QColor(one.pixel(q.x, q.y)), QColor(Qt::white));
}

// The strip the printed title block covers is shown at every page's foot, under the separator,
// so that a block is seen not to go there.
TEST_F(PainterTest, EveryPagesFootShowsTheTitleBlocksStrip)
{
    m_view->m_nPages = 2;
    m_view->m_fZoom = 0.5f;
    m_view->UpdateScrollSizes();
    const QImage image = Render();
    for (const int foot : {g_nPageHeight, 2 * g_nPageHeight}) {
        const view::Pt in = m_view->Mapping().PageToClient(500, foot - diagram::kTitleStripHeight / 2);
        // Four units above the strip are two pixels at this zoom, enough to stay clear of its
        // upper edge.
        const view::Pt above = m_view->Mapping().PageToClient(500, foot - diagram::kTitleStripHeight - 4);
        const QColor strip(image.pixel(in.x, in.y));
        EXPECT_NE(strip, QColor(Qt::white)) << foot;
        EXPECT_GT(strip.lightness(), 200) << foot << ": a light strip, not a line";
        EXPECT_EQ(QColor(image.pixel(above.x, above.y)), QColor(Qt::white)) << foot;
    }
    const view::Pt separator = m_view->Mapping().PageToClient(500, g_nPageHeight);
    EXPECT_TRUE(IsBlack(image.pixel(separator.x, separator.y)));
}

TEST_F(PainterTest, WireToolMarksThePinUnderThePointerWithItsHint)
{
    Place(24, 300, 200); // AND: input "1" at (300, 215)
    m_view->OnToolWire();
    Move(At(300, 215));
    EXPECT_EQ(m_view->m_nHoverPinId, PinOf(Item(0)->m_strName, "1", 0));
    // The hover is kept as a pin id while the hint is asked for by index, hence the lookup in
    // between.
    EXPECT_EQ(m_view->PinHint(m_view->m_pins.FindIndexById(m_view->m_nHoverPinId)), "1");
    const QImage image = Render();
    // Eight units up and left of the pin at (300, 215), on the marker and away from the pin's
    // stub.
    const view::Pt corner = m_view->Mapping().PageToClient(292, 207);
    const QRgb c = image.pixel(corner.x, corner.y);
    EXPECT_EQ(qBlue(c), 255);
    // White also has a blue of 255; the low red is what tells the marker from the bare page.
    EXPECT_LT(qRed(c), 40);
}

TEST_F(PainterTest, HoverCaptionIsAGreenBoxBelowTheBlock)
{
    Place(20, 300, 200);
    Move(At(330, 230));
    EXPECT_EQ(m_view->m_nHoverItem, 0);
    const QImage image = Render();
    const view::Pt anchor = m_view->Mapping().PageToClient(300, 250);
    const QRgb c = image.pixel(anchor.x + 1, anchor.y + 1);
    EXPECT_EQ(QColor(c), QColor(0, 200, 0));
}

TEST_F(PainterTest, ScreenshotOfASmallDiagram)
{
    Place(2, 60, 100);
    Place(2, 60, 220);
    Place(24, 300, 140);
    Place(5, 560, 150);
    Place(20, 300, 330);
    const std::string gate = Item(2)->m_strName;
    // Wired with the wire tool, pin to pin, as a user would.
    const auto wire = [&](int x0, int y0, int x1, int y1) {
        m_view->OnToolWire();
        ClickPage(x0, y0);
        ClickPage(x1, y1);
    };
    wire(120, 130, 300, 155);  // I01 to the gate's first input
    wire(120, 250, 300, 170);  // I02 to its second
    wire(360, 170, 560, 180);  // gate to Q01
    // The second wire from the same output is what gives the single junction dot checked below.
    wire(120, 250, 300, 350);  // I02 also to the timer
    m_view->OnToolPointer();
    ASSERT_EQ(m_view->m_wires.GetCount(), 4);
    CTextBox box;
    box.m_strText = "Pump control";
    box.m_nX = 60;
    box.m_nY = 30;
    m_view->m_texts.Add(box);
    ClickPage(590, 180);       // select Q01
    // Selection and hover are both active now, so the comparison covers their marks as well as the
    // blocks and wires.
    Move(At(330, 170));        // hover the gate
    ASSERT_EQ(m_view->m_nHoverItem, 2);

    // What the window shows is what the painter draws.
    m_view->InvalidateView();
    // QImage equality also compares the pixel format, so both pictures are converted to the same
    // one first.
    const QImage shown = Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(shown, Render().convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(m_view->m_junctionDots[0].size(), 1u) << "I02's two wires part once";
    const QString path = QDir::temp().filePath("view_screenshot.png");
    ASSERT_TRUE(shown.save(path));
}

TEST_F(PainterTest, TheWindowShowsTheDiagramAsItIsAfterEveryRepaint)
{
    Place(2, 100, 100);  // I01: output at (160, 130)
    Place(24, 400, 100); // a gate: first input at (400, 115)
    Wire(PinOf("I01", "0", 1), PinOf(Item(1)->m_strName, "1", 0));
    const auto shown = [&] { return Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); };
    struct Case
    {
        const char *what;
        std::function<void()> before;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"leaving simulation",
         [&] {
             m_view->OnSimulation();
             // A set block state and a lit wire make the simulation visible; without them leaving
             // it might change no pixel.
             m_view->m_items[1]->m_nState = 1;
             m_view->m_wires[0].m_bHighlight = 1;
         },
         [&] { m_view->OnSimulation(); }},
        {"leaving online mode",
         [&] {
             m_view->m_bOnline = 1;
             m_view->m_wires[0].m_bHighlight = 1;
             m_view->m_wires[0].m_bSimulation = 1;
         },
         [&] { m_view->OnOnline(); }},
        {"a block moved by a caller that only asks for a repaint", [] {},
         [&] {
             m_view->m_items[0]->m_nX += 40;
             // Only a paint event is requested here; the view is not told that the block has
             // moved.
             Viewport()->update();
         }},
    };
    for (const Case &c : cases) {
        c.before();
        const QImage old = shown();
        c.change();
        const QImage now = shown();
        // Guards the next check: if the change altered nothing on screen, a stale picture would
        // match the fresh render too.
        EXPECT_NE(now, old) << c.what;
        EXPECT_EQ(now, Render().convertToFormat(QImage::Format_RGB32)) << c.what;
        // The cases share one view, so the wire must be unlit again before the next one starts.
        m_view->m_wires[0].m_bHighlight = 0;
    }
}

TEST_F(PainterTest, RubberBandIsDrawnOverTheDiagramAndLeavesNoTrail)
{
    Place(2, 100, 100);
    const QImage plain = Render().convertToFormat(QImage::Format_RGB32);
    const CPoint a = At(500, 300);
    const CPoint far = At(800, 600);
    const CPoint near = At(600, 400);
    // The press falls on empty page, away from the block at (100, 100), so dragging opens a band
    // instead of moving the block.
    Move(a);
    Press(a);
    Viewport()->grab(); // the window shows the diagram as the band starts
    // The band grows to the far point first and then shrinks, so its earlier right edge has to be
    // wiped.
    Move(far, Qt::LeftButton);
    Move(near, Qt::LeftButton);
    // A band move repaints only what the old and the new band cover, over the earlier picture.
    const QRect area = QRect(QPoint(a.x, a.y), QPoint(far.x, far.y)).adjusted(-2, -2, 2, 2);
    // Starts from the picture without a band; only the area is painted over it, so a difference
    // inside comes from the window's own painting.
    QImage banded = plain;
    Viewport()->render(&banded, area.topLeft(), QRegion(area));
    int edge = 0;
    for (int y = a.y + 4; y < near.y - 4; ++y)
        for (int x = near.x - 1; x <= near.x + 1; ++x)
            edge += qGray(banded.pixel(x, y)) < 100 ? 1 : 0;
    // A quarter of the height is enough, so an edge drawn with gaps passes too. For 100 units at
    // zoom 0.8 that is more than 20 dark pixels out of 80 rows.
    EXPECT_GT(edge, (near.y - a.y) / 4) << "the band's edge at the pointer";
    for (int y = a.y; y <= far.y + 1; ++y)
        for (int x = far.x - 1; x <= far.x + 1; ++x)
            ASSERT_EQ(banded.pixel(x, y), plain.pixel(x, y)) << "trail of the larger band at " << x << "," << y;
    Release(near);
    EXPECT_EQ(Viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32), Render().convertToFormat(QImage::Format_RGB32));
}

TEST_F(PainterTest, PinMarkerForAPinThatIsGoneDrawsNothing)
{
    m_view->OnToolWire();
    m_view->m_nHoverPinId = 7;
    const QImage empty = Render();
    // Id 0 stands for no hovered pin and gives the picture to compare with.
    m_view->m_nHoverPinId = 0;
    EXPECT_EQ(empty, Render()) << "no pins at all";
    Place(24, 300, 200);
    m_view->OnToolWire();
    const QImage plain = Render();
    m_view->m_nHoverPinId = 999;
    EXPECT_EQ(plain, Render()) << "no pin of that id";
}

TEST_F(PainterTest, OutputPinOfATwoTimeTimerShowsItsCaption)
{
    Place(20, 300, 200); // timer: outputs "0" at (360, 220) and "1" at (360, 240)
    auto *timer = static_cast<CTimer *>(m_view->m_items[0]);
    // The mode counts from 0, so 6 is what the placement dialog calls mode 7.
    timer->m_nMode = 6;
    m_view->OnToolWire();
    Move(At(360, 240));
    ASSERT_EQ(m_view->m_nHoverPinId, PinOf(timer->m_strName, "1", 1));
    const QImage image = Render();
    // The caption box starts 20 units right of and 10 below the pin.
    const auto greenNear = [&](const QImage &picture, int px, int py) {
        const view::Pt a = m_view->Mapping().PageToClient(px, py);
        int n = 0;
        // Counts the exact caption green in a patch of 30 by 8 pixels. The letters in the box take
        // some of the 240 away, so the test asks only for more than 40.
        for (int y = a.y; y < a.y + 8; ++y)
            for (int x = a.x; x < a.x + 30; ++x)
                n += QColor(picture.pixel(x, y)) == QColor(0, 200, 0) ? 1 : 0;
        return n;
    };
    EXPECT_GT(greenNear(image, 380, 250), 40);
    // The ordinary output "0" carries no caption.
    Move(At(360, 220));
    // Same distance from the pin as before: 360 + 20 and 220 + 10.
    EXPECT_EQ(greenNear(Render(), 380, 230), 0);
}

TEST_F(PainterTest, PagesTallerThanTheClientAreCentredAcrossAndScrollDown)
{
    m_view->m_nPages = 3;
    // Added to the items directly, so that it can stand at x 1060 and reach to 1120, 30 units past
    // the page's edge at 1090.
    auto gate = NewBlockOfType(24); // sticks out of the page on the right
    gate->m_strName = "B01";
    gate->m_nX = 1060;
    gate->m_nY = 300;
    m_view->m_items.Add(std::move(gate));
    const QImage image = Render();
    const view::Centring off = m_view->Mapping().Offsets();
    EXPECT_GT(off.x, 0);
    EXPECT_EQ(off.y, 0);
    // Three pages are 3 * 680 * 0.8 = 1632 pixels high; what the client cannot show at once is
    // left to scroll.
    EXPECT_EQ(m_view->verticalScrollBar()->maximum(), static_cast<int>(3 * 680 * 0.8f) - Viewport()->height());
    EXPECT_EQ(QColor(image.pixel(off.x / 2, 400)), QColor(128, 128, 128)) << "left margin";
    // Beyond the page's right edge the block is cut off by the margin.
    const view::Pt edge = m_view->Mapping().PageToClient(1090, 330);
    for (int dx = 2; dx < 20; ++dx)
        EXPECT_EQ(QColor(image.pixel(edge.x + dx, edge.y)), QColor(128, 128, 128)) << dx;
    // Up to the edge it is drawn.
    int drawn = 0;
    // Stays a little inside the edge at 1090. Neighbouring units can fall on the same pixel at
    // zoom 0.8, so the count is of probes that are not white, not of distinct pixels.
    for (int px = 1062; px < 1089; ++px)
        for (int py = 300; py < 360; ++py) {
            const view::Pt c = m_view->Mapping().PageToClient(px, py);
            drawn += QColor(image.pixel(c.x, c.y)) == QColor(Qt::white) ? 0 : 1;
        }
    EXPECT_GT(drawn, 20);
}
