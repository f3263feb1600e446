#include "FrameSession.h"
#include "ViewFixture.h"

#include "support/DiagramPicture.h"
#include "support/EditProject.h"
#include "support/ProgramGenerator.h"
#include "support/ViewClicks.h"
#include "support/WindowMouse.h"
#include "support/WiredDiagram.h"
#include "model/DrawHelpers.h"
#include "platform/DialogRunner.h"
#include "view/ViewGeometry.h"

#include <QDir>
#include <QMouseEvent>
#include <QScrollBar>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// Junction pairs the layout added where a part of the program goes on in another band or on the
// next page: each carries one wire more.
int PairsOf(const CDiagram &d)
{
    int nHalves = 0;
    for (const auto &pItem : d.m_items)
        nHalves += pItem->m_nType == ITEM_SPLIT ? 1 : 0;
    return nHalves / 2;
}

} // namespace

// After the automatic layout a wire may meet a wire of its own output (a branch, marked by a dot
// where they part), but never one of another output: running along it or bending at the same
// point would draw a connection that is not there. A dot stands only where wires part.
class LayoutPictureTest : public ViewFixture
{
protected:
    void W(const std::string &from, const char *fromPin, const std::string &to, const char *toPin)
    {
        Wire(PinOf(from, fromPin, 1), PinOf(to, toPin, 0));
    }

    std::string PlaceAt(int type, int &x)
    {
        const int n = Place(type, x, 560);
        x += 70;
        return Item(n)->m_strName;
    }

    std::vector<std::string> FalseJoins() const { return picture::FalseJoins(*m_view); }

    const CItemBase &Block(const std::string &name) const
    {
        for (int i = 0; i < m_view->m_items.GetCount(); ++i) {
            if (m_view->m_items[i]->m_strName == name)
                return *m_view->m_items[i];
        }
        throw std::runtime_error("no block " + name);
    }

    // A program as one keys in on the front panel: I01 feeds gates of two depths, a timer feeds
    // an output and a gate beside it, a latch feeds back into the first gate, and a counter.
    void DrawDeepProgram()
    {
        int n = 0;
        const auto add = [&](int nType, const char *name, int nNumber = 0) {
            AddTestBlock(*m_view, nType, name, 100, 40 + 90 * n++, nNumber);
        };
        add(ITEM_INPUT, "I01");
        add(ITEM_INPUT, "I02");
        add(ITEM_INPUT, "I03");
        add(ITEM_INPUT, "I04");
        add(ITEM_AND, "B01");
        add(ITEM_TIMER, "B02", 1);
        add(ITEM_OR, "B03");
        add(ITEM_COUNTER, "B04", 1);
        add(ITEM_OUTPUT, "Q01");
        add(ITEM_OUTPUT, "Q02");
        add(ITEM_OUTPUT, "Q03");
        add(ITEM_MARKER, "M01");
        add(ITEM_NOT, "B05");
        add(ITEM_RS, "B06");
        const std::pair<const char *, std::pair<const char *, const char *>> wires[] = {
            {"I01", {"B01", "1"}}, {"I02", {"B01", "2"}}, {"B01", {"B02", "1"}}, {"B02", {"Q01", "1"}},
            {"I01", {"B03", "1"}}, {"B02", {"B03", "2"}}, {"B03", {"Q02", "1"}}, {"I03", {"B04", "1"}},
            {"I04", {"B04", "2"}}, {"B04", {"Q03", "1"}}, {"I01", {"M01", "1"}}, {"M01", {"B05", "1"}},
            {"B05", {"B06", "1"}}, {"I04", {"B06", "2"}}, {"B06", {"B01", "3"}}};
        for (const auto &[from, to] : wires)
            AddTestWire(*m_view, from, "0", to.first, to.second);
        m_view->RebuildOperandUsage();
    }
};

TEST_F(LayoutPictureTest, WiresOfDifferentOutputsNeverMeetAfterTheLayout)
{
    // Outputs, gates, a timer and a counter as programming from the keys builds them, with inputs
    // that feed several blocks and blocks that feed blocks on other rows.
    int x = 20;
    const std::string i1 = PlaceAt(2, x), i2 = PlaceAt(2, x), i3 = PlaceAt(2, x), i4 = PlaceAt(2, x);
    const std::string q1 = PlaceAt(5, x), q2 = PlaceAt(5, x), q3 = PlaceAt(5, x);
    const std::string gAnd = PlaceAt(24, x), gOr = PlaceAt(28, x), timer = PlaceAt(20, x);
    const std::string gNot = PlaceAt(31, x), counter = PlaceAt(21, x);
    W(gAnd, "0", q1, "1");
    W(i1, "0", gAnd, "1");
    W(timer, "0", gAnd, "2");
    W(i2, "0", timer, "1");
    W(gOr, "0", q2, "1");
    W(i1, "0", gOr, "1");
    W(i3, "0", gOr, "2");
    W(timer, "0", gNot, "1");
    W(gNot, "0", q3, "1");
    W(i4, "0", counter, "1");
    W(i1, "0", counter, "2");
    W(counter, "0", gOr, "3");
    m_view->OnCommand(ID_LAYOUT_AUTO);
    const QImage picture = Render(); // the drawing gives the wires without a route theirs
    EXPECT_EQ(picture::CheckedWires(*m_view), 12);
    EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});
    picture.save(QDir::temp().filePath("layout_picture.png"));
}

// The layout gives a source the column of the first block that reaches it; one that also feeds
// a block further left moves left of it, so that no wire has to run back through the blocks.
TEST_F(LayoutPictureTest, SourcesEndLeftOfEveryBlockTheyFeedAndNoWireTouchesWhatItDoesNotJoin)
{
    DrawDeepProgram();
    m_view->OnCommand(ID_LAYOUT_AUTO);
    for (const CWire &wire : m_view->m_wires)
        EXPECT_LT(Block(wire.m_strFrom).m_nX, Block(wire.m_strTo).m_nX) << wire.m_strFrom << ">" << wire.m_strTo;
    for (int i = 0; i < m_view->m_items.GetCount(); ++i) {
        for (int j = i + 1; j < m_view->m_items.GetCount(); ++j) {
            const CItemBase &a = *m_view->m_items[i];
            const CItemBase &b = *m_view->m_items[j];
            EXPECT_FALSE(a.m_nX == b.m_nX && a.m_nY == b.m_nY) << a.m_strName << " on " << b.m_strName;
        }
    }
    Render();
    EXPECT_EQ(picture::CheckedWires(*m_view), 15);
    EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});
}

// The usual self-holding latch: Q01 holds itself through the middle input of the OR. A wire that
// runs back from right to left reaches its input along the block's edge, and into the middle
// input it would pass over the tip of another: the layout lets the wire into Q01's single input
// run back instead, and the whole latch passes the picture checks of every layout.
TEST_F(LayoutPictureTest, ASelfHoldingLatchGetsAClearLoopWire)
{
    AddTestBlock(*m_view, ITEM_INPUT, "I01", 100, 40);
    AddTestBlock(*m_view, ITEM_OR, "B01", 200, 40);
    AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 300, 40);
    AddTestBlock(*m_view, ITEM_OUTPUT, "Q02", 400, 40);
    AddTestWire(*m_view, "I01", "0", "B01", "1");
    AddTestWire(*m_view, "Q01", "0", "B01", "2");
    AddTestWire(*m_view, "B01", "0", "Q01", "1");
    AddTestWire(*m_view, "Q01", "0", "Q02", "1");
    m_view->RebuildOperandUsage();
    m_view->OnCommand(ID_LAYOUT_AUTO);
    Render().save(QDir::temp().filePath("layout_latch.png"));
    EXPECT_LT(Block("Q01").m_nX, Block("B01").m_nX) << "the latch's output stands left of its gate";
    EXPECT_LT(Block("I01").m_nX, Block("B01").m_nX);
    EXPECT_LT(Block("Q01").m_nX, Block("Q02").m_nX);
    EXPECT_EQ(picture::CheckedWires(*m_view), 4);
    EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});
}

// A damaged file may hold a pin of no block far off, still named as fed by a block: the layout
// leaves it where it is and routes its wire like any other.
TEST_F(LayoutPictureTest, AWireToAStrayPinAtTheFilesLimitIsRoutedToo)
{
    AddTestBlock(*m_view, ITEM_INPUT, "I01", 100, 40);
    AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 300, 40);
    AddTestBlock(*m_view, ITEM_OUTPUT, "Q02", 300, 200);
    AddTestWire(*m_view, "I01", "0", "Q01", "1");
    AddTestWire(*m_view, "I01", "0", "Q02", "1");
    CPinInfo stray = *m_view->m_pins.FindById(PinOf("Q02", "1", 0));
    stray.m_nId = m_view->m_pins.GetMaxId() + 1;
    stray.m_strOwner = "Q99";
    stray.m_nX = 1'000'000;
    stray.m_nY = 1'000'000;
    m_view->m_pins.Add(stray);
    m_view->RebuildOperandUsage();
    m_view->OnCommand(ID_LAYOUT_AUTO);
    ASSERT_EQ(m_view->m_wires.GetCount(), 3);
    for (const CWire &wire : m_view->m_wires) {
        ASSERT_EQ(wire.m_points.size(), 2u);
        const CPinInfo *from = m_view->m_pins.FindById(wire.m_nFromPin);
        const CPinInfo *to = m_view->m_pins.FindById(wire.m_nToPin);
        const std::vector<CPoint> path{{from->m_nX, from->m_nY}, wire.m_points[0], wire.m_points[1], {to->m_nX, to->m_nY}};
        for (std::size_t k = 0; k + 1 < path.size(); ++k)
            EXPECT_TRUE(path[k].x == path[k + 1].x || path[k].y == path[k + 1].y) << wire.m_strTo;
    }
    EXPECT_EQ(picture::CheckedWires(*m_view), 3);
    EXPECT_EQ(FalseJoins(), std::vector<std::string>{});
}

// A program of 17 blocks whose inputs and first gate feed blocks in several columns: I02 feeds
// a counter, the AND and a timer, the AND a NOT, an OR and a NOT two columns on. Each such wire
// leaves its source level and turns only in the gap before the block it feeds; with the source's
// row taken by a block between, it had no route but one over the pins of the blocks it passed
// or through their captions. The source moves to a row of its column that is clear.
TEST_F(LayoutPictureTest, WiresThatSkipColumnsFindTheirSourcesRowClear)
{
    int n = 0;
    const auto add = [&](int nType, const char *name, int nNumber = 0) {
        AddTestBlock(*m_view, nType, name, 100, 40 + 30 * n++, nNumber);
    };
    for (const char *name : {"I01", "I02", "I03", "I04"})
        add(ITEM_INPUT, name);
    add(ITEM_COUNTER, "B01", 1);
    add(ITEM_AND, "B02");
    add(ITEM_NOT, "B03");
    add(ITEM_TIMER, "B04", 1);
    add(ITEM_COUNTER, "B05", 2);
    add(ITEM_OR, "B06");
    add(ITEM_TIMER, "B07", 2);
    add(ITEM_TIMER, "B08", 3);
    add(ITEM_TIMER, "B09", 4);
    add(ITEM_NOT, "B10");
    for (const char *name : {"Q01", "Q02", "Q03"})
        add(ITEM_OUTPUT, name);
    const std::pair<const char *, std::pair<const char *, const char *>> wires[] = {
        {"I02", {"B01", "1"}}, {"I01", {"B02", "1"}}, {"I04", {"B02", "2"}}, {"I02", {"B02", "3"}},
        {"B02", {"B03", "1"}}, {"I03", {"B04", "1"}}, {"I03", {"B05", "1"}}, {"B02", {"B06", "1"}},
        {"B05", {"B06", "2"}}, {"I02", {"B07", "1"}}, {"B04", {"B08", "1"}}, {"B04", {"B09", "1"}},
        {"B02", {"B10", "1"}}, {"B10", {"Q01", "1"}}, {"B09", {"Q02", "1"}}, {"B08", {"Q03", "1"}}};
    for (const auto &[from, to] : wires)
        AddTestWire(*m_view, from, "0", to.first, to.second);
    m_view->RebuildOperandUsage();
    m_view->OnCommand(ID_LAYOUT_AUTO);
    Render().save(QDir::temp().filePath("layout_skipping_wires.png"));
    EXPECT_EQ(picture::CheckedWires(*m_view), 16 + PairsOf(*m_view));
    EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});
}

TEST_F(LayoutPictureTest, UndoAndRedoBringTheLaidOutWiresBackAsShown)
{
    DrawDeepProgram();
    m_view->ResetUndoHistory();
    m_view->OnCommand(ID_LAYOUT_AUTO);
    std::vector<std::vector<CPoint>> routed;
    for (const CWire &wire : m_view->m_wires)
        routed.push_back(wire.m_points);
    m_view->OnCommand(ID_EDIT_UNDO);
    m_view->OnCommand(ID_EDIT_REDO);
    std::vector<std::vector<CPoint>> again;
    for (const CWire &wire : m_view->m_wires)
        again.push_back(wire.m_points);
    EXPECT_EQ(again, routed);
}

// Two wires that leave one output in different directions part at the pin itself: the pin shows
// the connection, and a dot there would mark the block's output as a junction.
TEST_F(LayoutPictureTest, NoDotWhereTwoWiresPartAtTheirPin)
{
    Place(2, 400, 100); // I01: output at (460, 130)
    Place(5, 600, 100); // Q01: input at (600, 130), to the right
    Place(5, 100, 300); // Q02: input at (100, 330), to the left: its wire leaves downwards
    const int out = PinOf("I01", "0", 1);
    Wire(out, PinOf("Q01", "1", 0));
    Wire(out, PinOf("Q02", "1", 0));
    Render();
    EXPECT_TRUE(m_view->m_junctionDots[0].empty());
    // A third wire that runs along the first and leaves it at its bend gets its dot there.
    Place(5, 600, 300); // Q03: input at (600, 330)
    Wire(out, PinOf("Q03", "1", 0));
    Render();
    ASSERT_EQ(m_view->m_junctionDots[0].size(), 1u);
    EXPECT_EQ(m_view->m_junctionDots[0].front(), (CPoint{530, 130}));
}

TEST(PartingPoint, IsTheEndOfTheStretchTwoWiresShare)
{
    using view::Pt;
    const std::vector<Pt> right{{0, 0}, {50, 0}, {50, 0}, {100, 0}};
    const std::vector<Pt> down{{0, 0}, {50, 0}, {50, 80}, {100, 80}};
    const std::vector<Pt> further{{0, 0}, {70, 0}, {70, 40}, {100, 40}};
    const std::vector<Pt> back{{0, 0}, {0, 50}, {-100, 50}, {-100, 100}};
    EXPECT_EQ(view::PartingPoint(right, down), (Pt{50, 0}));
    EXPECT_EQ(view::PartingPoint(down, further), (Pt{50, 0}));
    EXPECT_EQ(view::PartingPoint(right, further), (Pt{70, 0}));
    EXPECT_EQ(view::PartingPoint(right, back), (Pt{0, 0})) << "they part at once";
    EXPECT_EQ(view::PartingPoint(right, right), (Pt{100, 0})) << "the same way to its end";
    EXPECT_FALSE(view::PartingPoint(right, {{1, 0}, {5, 0}}).has_value());
}

// ---- as a user meets it: the program's main frame, its commands and clicks ----------------------

namespace {

class LayoutSession : public FrameSession
{
protected:
    void Add(int nType, const std::string &name, int x, int y, int nNumber = 0)
    {
        ASSERT_GE(AddTestBlock(*m_view, nType, name, x, y, nNumber), 0) << name;
    }
    void Join(const std::string &from, const std::string &to, const std::string &toPin)
    {
        ASSERT_GE(AddTestWire(*m_view, from, "0", to, toPin), 0) << from << ">" << to;
    }
    void AutoLayout()
    {
        m_view->RebuildOperandUsage();
        ASSERT_TRUE(Enabled(ID_LAYOUT_AUTO));
        m_frame->Commands().Action(ID_LAYOUT_AUTO).trigger();
    }
    // The whole of every page at zoom 1, as the view paints it.
    QImage Pages()
    {
        m_view->m_fZoom = 1.0f;
        const QSize size(1100, 680 * m_view->m_nPages + 8);
        const QSize frame = m_view->size() - m_view->viewport()->size();
        m_view->resize(size + frame);
        QApplication::processEvents();
        m_view->UpdateScrollSizes();
        QImage image(m_view->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        QPainter painter(&image);
        CDC dc(painter);
        m_view->InvalidateView();
        m_view->DrawDiagram(&dc);
        return image;
    }
    const CItemBase &Block(const std::string &name) const
    {
        const int n = m_view->m_items.FindByName(name);
        EXPECT_GE(n, 0) << name;
        return *m_view->m_items[std::max(n, 0)];
    }
    int WireTo(const std::string &to) const
    {
        for (int w = 0; w < m_view->m_wires.GetCount(); ++w) {
            if (m_view->m_wires[w].m_strTo == to)
                return w;
        }
        return -1;
    }
    const CPinInfo &PinAt(const std::string &owner, const std::string &number, int nDirection) const
    {
        return *m_view->m_pins.FindById(TestPinId(*m_view, owner, number, nDirection));
    }
    // A click on a pin's stub, as a user aims: at a small zoom a pixel spans several page units,
    // and the pointer goes to a pixel whose page point is on the stub.
    void ClickPin(const CPinInfo &pin)
    {
        const CPoint aim = ClientPointOf(*m_view, pin.m_nX, pin.m_nY);
        const view::ViewMapping map = m_view->Mapping();
        for (const int d : {0, 1, -1, 2, -2}) {
            for (const int e : {0, 1, -1, 2, -2}) {
                const view::Pt page = map.ClientToPage(aim.x + e, aim.y + d);
                if (pin.HitTestStub(page.x, page.y) && m_view->m_pins.FindPinAt(page.x, page.y) == pin.m_nId) {
                    ClickClient(*m_view->viewport(), {aim.x + e, aim.y + d});
                    return;
                }
            }
        }
        ADD_FAILURE() << "no pixel on pin " << pin.m_strPin << " of " << pin.m_strOwner;
    }
    // A wire drawn with the wire tool from the diagram bar: a click on each of the two pins.
    void DrawWire(const std::string &from, const std::string &to, const std::string &toPin,
                  const std::string &fromPin = "0")
    {
        m_frame->Commands().Action(ID_TOOL_WIRE).trigger();
        ClickPin(PinAt(from, fromPin, 1));
        ClickPin(PinAt(to, toPin, 0));
        m_frame->Commands().Action(ID_TOOL_POINTER).trigger();
    }
    // A block put down with its tool from the diagram bar, its dialog confirmed as it opens.
    void PlaceWithTool(int nToolId, int x, int y)
    {
        const int before = m_view->m_items.GetCount();
        platform::ScopedDialogScript script;
        script.Accept();
        m_frame->Commands().Action(nToolId).trigger();
        ClickPage(x, y);
        m_frame->Commands().Action(ID_TOOL_POINTER).trigger();
        ASSERT_EQ(m_view->m_items.GetCount(), before + 1) << "placed at (" << x << ", " << y << ")";
    }
    // Zoom Out and Zoom In from the start, as a user steps to a zoom, and the page point scrolled
    // into view.
    void ZoomTo(float zoom, CPoint shown)
    {
        m_frame->Commands().Action(ID_ZOOM_RESET).trigger();
        while (m_view->m_fZoom > zoom && m_view->CanZoomOut())
            m_frame->Commands().Action(ID_ZOOM_OUT).trigger();
        while (m_view->m_fZoom < zoom && m_view->CanZoomIn())
            m_frame->Commands().Action(ID_ZOOM_IN).trigger();
        ASSERT_EQ(m_view->m_fZoom, zoom);
        m_view->UpdateScrollSizes();
        const QSize client = m_view->viewport()->size();
        m_view->horizontalScrollBar()->setValue(static_cast<int>(shown.x * zoom) - client.width() / 2);
        m_view->verticalScrollBar()->setValue(static_cast<int>(shown.y * zoom) - client.height() / 2);
    }
    // The wire drawn with the wire tool at every zoom step a user has and checked in the picture
    // that step draws, then taken back with Undo. The faults found, each with its zoom.
    std::vector<std::string> DrawnAtEveryZoom(const std::string &from, const std::string &to, const std::string &toPin,
                                              const std::string &fromPin = "0")
    {
        std::vector<std::string> faults;
        const int nItems = m_view->m_items.GetCount();
        const int nWires = m_view->m_wires.GetCount();
        const CPinInfo &in = PinAt(to, toPin, 0);
        const CPoint middle{(PinAt(from, fromPin, 1).m_nX + in.m_nX) / 2, (PinAt(from, fromPin, 1).m_nY + in.m_nY) / 2};
        const int nTarget = in.m_nId;
        for (const float zoom : modeldraw::ZoomSteps()) {
            ZoomTo(zoom, middle);
            DrawWire(from, to, toPin, fromPin);
            const CPinInfo *pIn = m_view->m_pins.FindById(nTarget);
            if (!pIn || pIn->m_nPeerPin != 1) {
                ADD_FAILURE() << "not wired at zoom " << zoom;
                continue;
            }
            EXPECT_GE(picture::CheckedWires(*m_view), nWires + 1);
            for (const std::vector<std::string> &found : {picture::Faults(*m_view), picture::FaultsAtZoom(*m_view, zoom)})
                faults.insert(faults.end(), found.begin(), found.end());
            m_frame->Commands().Action(ID_EDIT_UNDO).trigger();
            EXPECT_EQ(m_view->m_items.GetCount(), nItems);
            EXPECT_EQ(m_view->m_wires.GetCount(), nWires);
        }
        m_frame->Commands().Action(ID_ZOOM_RESET).trigger();
        return faults;
    }
    // The same wire drawn by dragging from the output's pin to the input's.
    void DragWire(const std::string &from, const std::string &to, const std::string &toPin)
    {
        m_frame->Commands().Action(ID_TOOL_WIRE).trigger();
        QWidget &viewport = *m_view->viewport();
        const CPinInfo &out = PinAt(from, "0", 1);
        const CPinInfo &in = PinAt(to, toPin, 0);
        const CPoint a = ClientPointOf(*m_view, out.m_nX, out.m_nY);
        const CPoint b = ClientPointOf(*m_view, in.m_nX, in.m_nY);
        CWindowMouse mouse;
        mouse.Move(viewport, {a.x, a.y});
        mouse.Press(viewport, {a.x, a.y});
        mouse.Move(viewport, {(a.x + b.x) / 2, (a.y + b.y) / 2});
        mouse.Move(viewport, {b.x, b.y});
        mouse.Release(viewport, {b.x, b.y});
        m_frame->Commands().Action(ID_TOOL_POINTER).trigger();
    }
};

} // namespace

// A wire drawn with the wire tool got the default route: its vertical fell inside the AND between
// its ends, and a second wire's vertical ran along the first one's. Each gets a clear route of
// two bends now; a wire whose bends the user dragged keeps them.
TEST_F(LayoutSession, AWireDrawnByHandTakesAClearRouteAndLeavesDraggedBendsAlone)
{
    Add(ITEM_INPUT, "I01", 100, 40);   // output at (160, 70)
    Add(ITEM_AND, "B01", 250, 110);    // x 250 to 310: the default vertical at 280 is inside
    Add(ITEM_OUTPUT, "Q01", 400, 200); // input at (400, 230)
    m_view->RebuildOperandUsage();
    DrawWire("I01", "Q01", "1");
    ASSERT_EQ(m_view->m_wires.GetCount(), 1);
    const CWire &first = m_view->m_wires[0];
    ASSERT_EQ(first.m_points.size(), 2u);
    EXPECT_EQ(picture::FalseContacts(*m_view), std::vector<std::string>{});

    // Undo takes the wire back and redo brings it back as routed.
    const std::vector<CPoint> routed = first.m_points;
    m_frame->Commands().Action(ID_EDIT_UNDO).trigger();
    EXPECT_EQ(m_view->m_wires.GetCount(), 0);
    m_frame->Commands().Action(ID_EDIT_REDO).trigger();
    ASSERT_EQ(m_view->m_wires.GetCount(), 1);
    EXPECT_EQ(m_view->m_wires[0].m_points, routed);

    // Two more wires between the same columns: their default verticals would both stand at 280,
    // along each other. The first of them has bends the user dragged to 284.
    Add(ITEM_INPUT, "I02", 100, 340);  // output at (160, 370)
    Add(ITEM_OUTPUT, "Q02", 400, 420); // input at (400, 450)
    Add(ITEM_INPUT, "I03", 100, 420);  // output at (160, 450), its name clear of I02
    Add(ITEM_OUTPUT, "Q03", 400, 500); // input at (400, 530)
    m_view->RebuildOperandUsage();
    DrawWire("I02", "Q02", "1");
    const int dragged = WireTo("Q02");
    ASSERT_GE(dragged, 0);
    m_view->m_wires[dragged].m_points = {CPoint{284, 370}, CPoint{284, 450}};
    DragWire("I03", "Q03", "1");
    ASSERT_EQ(m_view->m_wires.GetCount(), 3);
    EXPECT_EQ(m_view->m_wires[dragged].m_points, (std::vector<CPoint>{{284, 370}, {284, 450}}));
    EXPECT_EQ(picture::CheckedWires(*m_view), 3);
    EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});

    // A wire back from page 1 to a block on page 2: its default route turns half way down, on
    // the page separator. It is cut by a junction pair, one half on each page, and neither of
    // its two wires crosses the separator.
    Add(ITEM_INPUT, "I04", 500, 580);  // output at (560, 610)
    Add(ITEM_OUTPUT, "Q04", 300, 720); // input at (300, 750)
    m_view->RebuildOperandUsage();
    m_view->m_nPages = 2;
    DrawWire("I04", "Q04", "1");
    ASSERT_EQ(m_view->m_wires.GetCount(), 5);
    EXPECT_EQ(m_view->m_wires[3].m_strFrom, "I04");
    EXPECT_EQ(m_view->m_wires[4].m_strTo, "Q04");
    Pages().save(QDir::temp().filePath("layout_hand_wires.png"));
    EXPECT_EQ(picture::CheckedWires(*m_view), 5);
    EXPECT_EQ(picture::OnPageBoundaries(*m_view), std::vector<std::string>{});
    EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});
}

// Six outputs, each fed by an AND of two inputs: once twelve inputs in one column, whose sixth row
// stood across the boundary of pages 1 and 2 with wires along it, on three pages. The six parts
// stand two to a shelf and the rows keep off the boundaries, on one page; five parts of two blocks
// take two shelves at the grid's own pitch.
TEST_F(LayoutSession, AutoLayoutLeavesThePageBoundariesClearAndTakesTheFewestPages)
{
    const auto input = [](int k) { return "I" + std::string(k < 10 ? "0" : "") + std::to_string(k); };
    for (int q = 1; q <= 6; ++q) {
        const std::string n = std::to_string(q);
        Add(ITEM_OUTPUT, "Q0" + n, 40 + 70 * q, 40);
        Add(ITEM_AND, "B0" + n, 40 + 70 * q, 140);
        Add(ITEM_INPUT, input(2 * q - 1), 40 + 70 * q, 240);
        Add(ITEM_INPUT, input(2 * q), 40 + 70 * q, 340);
        Join("B0" + n, "Q0" + n, "1");
        Join(input(2 * q - 1), "B0" + n, "1");
        Join(input(2 * q), "B0" + n, "2");
    }
    AutoLayout();
    Pages().save(QDir::temp().filePath("layout_pages.png"));
    // Two parts to a shelf: three shelves of two rows close up onto one page.
    EXPECT_EQ(m_view->m_nPages, 1);
    EXPECT_EQ(picture::CheckedWires(*m_view), 18);
    EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});

    // Five parts in two shelves, four and one, at the grid's pitch.
    m_frame->Commands().Action(ID_EDIT_SELECT_ALL).trigger();
    m_frame->Commands().Action(ID_EDIT_DELETE).trigger();
    ASSERT_EQ(m_view->m_items.GetCount(), 0);
    for (int q = 1; q <= 5; ++q) {
        Add(ITEM_INPUT, "I0" + std::to_string(q), 100, 100 * q);
        Add(ITEM_OUTPUT, "Q0" + std::to_string(q), 300, 100 * q);
        Join("I0" + std::to_string(q), "Q0" + std::to_string(q), "1");
    }
    AutoLayout();
    EXPECT_EQ(m_view->m_nPages, 1);
    std::vector<int> rows;
    for (int q = 1; q <= 5; ++q)
        rows.push_back(Block("Q0" + std::to_string(q)).m_nY);
    EXPECT_EQ(rows, (std::vector<int>{40, 40, 40, 40, 164}));
    EXPECT_EQ(picture::CheckedWires(*m_view), 5);
    EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});
}

// Timers and counters show their values under the block, four to seven lines; at the grid's
// pitch those covered the names of the blocks below. Three ANDs feed an OR, so that their wires
// run side by side into it. Every row gets the room its texts need, and no two wires of
// different outputs run nearer than a readable gap.
TEST_F(LayoutSession, AutoLayoutGivesTheBlocksTextsRoomAndKeepsWiresApart)
{
    Add(ITEM_OUTPUT, "Q01", 100, 40);
    Add(ITEM_OR, "B01", 100, 40);
    Join("B01", "Q01", "1");
    const char *inputs[] = {"I01", "I02", "I03", "I04", "I05", "I06"};
    for (int g = 0; g < 3; ++g) {
        const std::string gate = "B0" + std::to_string(g + 2);
        const std::string timer = "B0" + std::to_string(g + 5);
        Add(ITEM_AND, gate, 100, 40);
        Add(ITEM_TIMER, timer, 100, 40, g + 1);
        Add(ITEM_INPUT, inputs[2 * g], 100, 40);
        Add(ITEM_INPUT, inputs[2 * g + 1], 100, 40);
        Join(gate, "B01", std::to_string(g + 1));
        Join(timer, gate, "1");
        Join(inputs[2 * g + 1], gate, "2");
        Join(inputs[2 * g], timer, "1");
    }
    Add(ITEM_OUTPUT, "Q02", 100, 40);
    Add(ITEM_COUNTER, "B08", 100, 40, 1);
    Add(ITEM_INPUT, "I07", 100, 40);
    Add(ITEM_INPUT, "I08", 100, 40);
    Join("B08", "Q02", "1");
    Join("I07", "B08", "1");
    Join("I08", "B08", "2");
    AutoLayout();
    Pages().save(QDir::temp().filePath("layout_texts.png"));
    EXPECT_EQ(picture::CaptionsOverNames(*m_view), std::vector<std::string>{});
    EXPECT_EQ(picture::CheckedWires(*m_view), 16 + PairsOf(*m_view));
    EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});
}

// The grid puts a block's sources in the next column by their own count, so an input can stand a
// row above the block it feeds, level with the block below: its wire then leaves on the line on
// which the other wire enters that block. Ending a few units apart on one line, the two read as
// one wire; they keep a readable gap.
TEST_F(LayoutSession, WiresOfNeighbouringRowsDoNotMeetEndToEnd)
{
    Add(ITEM_INPUT, "I01", 100, 40);
    Add(ITEM_MARKER, "M01", 300, 40);
    Join("I01", "M01", "1");
    Add(ITEM_AND, "B01", 300, 140);
    for (int k = 2; k <= 8; ++k) {
        Add(ITEM_INPUT, "I0" + std::to_string(k), 100, 40 + 60 * k);
        Add(ITEM_MARKER, "M0" + std::to_string(k), 300, 40 + 60 * k);
        Join("I0" + std::to_string(k), "M0" + std::to_string(k), "1");
    }
    Add(ITEM_MARKER, "M09", 300, 600);
    AutoLayout();
    Pages().save(QDir::temp().filePath("layout_rows.png"));
    EXPECT_EQ(picture::Bundles(*m_view), std::vector<std::string>{});
    EXPECT_EQ(picture::CheckedWires(*m_view), 8);
    EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});
}

// A timer's value caption starts at its left edge, under the block. A wire drawn from I01, up and
// to the right, into Q01 below the timer turned on the timer's lower edge and ran down the
// caption's left edge: along the first line and through the first letter of every line. It goes
// round them.
TEST_F(LayoutSession, AHandDrawnWireKeepsOffTheLettersOfACaption)
{
    Add(ITEM_TIMER, "B01", 300, 200, 1);
    const CRect caption = modeldraw::CaptionBox(Block("B01"));
    ASSERT_GT(caption.bottom, 260);
    // Q01's name just under the caption; I01 where the wire's first bends fall on y 260, the
    // timer's lower edge.
    const int qy = caption.bottom + 20;
    const int iy = 2 * (260 - 30) - qy;
    Add(ITEM_OUTPUT, "Q01", 300, qy);
    Add(ITEM_INPUT, "I01", 450, iy);
    m_view->RebuildOperandUsage();
    DrawWire("I01", "Q01", "1");
    ASSERT_EQ(picture::CheckedWires(*m_view), 1);
    Pages().save(QDir::temp().filePath("layout_caption_letters.png"));
    EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});
}

// Dragging a wire's end to another pin draws the wire anew: I01's wire to Q01 taken to Q02 below
// would run its default route straight through the gate between them.
TEST_F(LayoutSession, AWireEndDraggedToAnotherPinRunsRoundTheBlocks)
{
    Add(ITEM_INPUT, "I01", 100, 100);  // output at (160, 130)
    Add(ITEM_OUTPUT, "Q01", 400, 100); // input at (400, 130)
    Add(ITEM_AND, "B01", 250, 200);    // x 250 to 310, y 200 to 260
    Add(ITEM_OUTPUT, "Q02", 400, 300); // input at (400, 330)
    m_view->RebuildOperandUsage();
    DrawWire("I01", "Q01", "1");
    ASSERT_EQ(m_view->m_wires.GetCount(), 1);
    m_frame->Commands().Action(ID_TOOL_POINTER).trigger();
    ClickPage(280, 130);
    ASSERT_EQ(m_view->m_wires[0].m_bSelected, 1);
    DragPage(*m_view, 400, 130, 400, 330);
    ASSERT_EQ(m_view->m_wires[0].m_strTo, "Q02");
    EXPECT_EQ(picture::CheckedWires(*m_view), 1);
    EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});
}

// The split tool cuts a wire at a junction pair: the cut wire runs on into the pair's entry half
// beside its source, and a new one leaves the exit half. Cut beside a timer's second output, the
// first ran over the tip of the timer's first output; both now run as a wire drawn by hand.
TEST_F(LayoutSession, TheWiresOfANewJunctionRunClearOfThePinsTheyDoNotJoin)
{
    // Two timers placed with the tool, each dialog confirmed as it opens (mode 1 of the guide).
    for (const int x : {100, 400}) {
        platform::ScopedDialogScript script;
        script.Accept();
        m_frame->Commands().Action(ID_TOOL_TIMER).trigger();
        ClickPage(x, 200);
        ASSERT_EQ(script.Dialogs().size(), 1);
    }
    m_frame->Commands().Action(ID_TOOL_POINTER).trigger();
    ASSERT_EQ(m_view->m_items.GetCount(), 2);
    ASSERT_EQ(PinAt("B01", "1", 1).m_nY, 240); // the first timer's outputs at (160, 220) and (160, 240)
    ASSERT_EQ(PinAt("B02", "2", 0).m_nY, 240); // the second's inputs at (400, 220) and (400, 240)
    DrawWire("B01", "B02", "2", "1");
    ASSERT_EQ(m_view->m_wires.GetCount(), 1) << "the first timer's value sets the second one's time";
    ASSERT_EQ(picture::Faults(*m_view), std::vector<std::string>{});
    m_frame->Commands().Action(ID_TOOL_SPLIT).trigger();
    ClickPage(280, 240);
    m_frame->Commands().Action(ID_TOOL_POINTER).trigger();
    ASSERT_EQ(m_view->m_items.GetCount(), 4) << "a junction pair";
    Pages().save(QDir::temp().filePath("layout_junction.png"));
    EXPECT_EQ(picture::CheckedWires(*m_view), 2);
    EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});
}

// A comparator's output wired by hand to the middle input of an AND, with an OR (no wires yet)
// placed below the AND a little to the left, in the column of the comparator's output: two bends
// could only climb along the tips of the OR's three inputs, so that the OR read as wired to the
// comparator, or run through a block. Where no two bends run clear, the wire is cut by a junction
// pair beside its two ends, as the split tool cuts it by hand, and every zoom step draws it clear.
TEST_F(LayoutSession, AWireWithNoClearTwoBendsIsCutByAJunctionPairBesideItsEnds)
{
    PlaceWithTool(ID_TOOL_AND, 500, 160);    // B01: inputs at (500, 175), (500, 190), (500, 205)
    PlaceWithTool(ID_TOOL_OR, 490, 300);     // B02: inputs at (490, 315), (490, 330), (490, 345)
    PlaceWithTool(ID_TOOL_COMPARE, 430, 400); // B03: output at (490, 430)
    ASSERT_EQ(PinAt("B03", "0", 1).m_nX, PinAt("B02", "1", 0).m_nX);
    EXPECT_EQ(DrawnAtEveryZoom("B03", "B01", "2"), std::vector<std::string>{});

    DrawWire("B03", "B01", "2");
    Pages().save(QDir::temp().filePath("layout_junction_drawn.png"));
    ASSERT_EQ(m_view->m_items.GetCount(), 5) << "a junction pair";
    const CItemBase &entry = *m_view->m_items[3];
    const CItemBase &exit = *m_view->m_items[4];
    EXPECT_EQ(entry.m_strName, "101");
    EXPECT_EQ(entry.m_strComment, "B01/2");
    EXPECT_EQ(exit.m_strName, "102");
    EXPECT_EQ(exit.m_strComment, "B03");
    // Beside the blocks they join: the entry right of the comparator's output, the exit left of
    // the AND's input.
    EXPECT_GT(entry.m_nX, PinAt("B03", "0", 1).m_nX);
    EXPECT_LE(entry.m_nX, PinAt("B03", "0", 1).m_nX + 60);
    EXPECT_LE(exit.m_nX + 48, PinAt("B01", "2", 0).m_nX);
    EXPECT_GE(exit.m_nX + 48, PinAt("B01", "2", 0).m_nX - 60);
    EXPECT_EQ(PinAt("B01", "2", 0).m_strPeer, "102");
    EXPECT_EQ(picture::CheckedWires(*m_view), 2);
    EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});
    EXPECT_EQ(picture::FaultsAtEveryZoom(*m_view), std::vector<std::string>{});
    // The program is the same: the AND's input is fed by the comparator through the pair.
    ASSERT_EQ(m_view->m_wires.GetCount(), 2);
    EXPECT_EQ(m_view->m_wires[0].m_strFrom, "B03");
    EXPECT_EQ(m_view->m_wires[0].m_strTo, "101");
    EXPECT_EQ(m_view->m_wires[1].m_strFrom, "102");
    EXPECT_EQ(m_view->m_wires[1].m_strTo, "B01");
    // One step: Undo takes the wire and the pair back together.
    m_frame->Commands().Action(ID_EDIT_UNDO).trigger();
    EXPECT_EQ(m_view->m_items.GetCount(), 3);
    EXPECT_EQ(m_view->m_wires.GetCount(), 0);
}

// A timer's first output wired to a marker placed under the timer: two bends dropped along the
// tips of the timer's unjoined value output (one pixel beside its stub at a Zoom Out step) and on
// through the timer's own value caption. The wire is cut by a junction pair instead.
TEST_F(LayoutSession, ATimersWireToAMarkerBelowKeepsOffItsOtherOutputAndCaption)
{
    PlaceWithTool(ID_TOOL_TIMER, 400, 250);  // B01: outputs at (460, 270) and (460, 290)
    PlaceWithTool(ID_TOOL_MARKER, 410, 450); // M01: input at (410, 480)
    ASSERT_EQ(PinAt("B01", "1", 1).m_nY, 290);
    EXPECT_EQ(DrawnAtEveryZoom("B01", "M01", "1"), std::vector<std::string>{});
}

// A wire drawn back to an input left of its source leaves the source's pin upright and reaches
// the end pin upright. With two gates stacked across the column of the source's pin and two
// outputs across the column of the end pin, any two bends ran through two blocks and their names
// (up through the lower gate, up through the upper output). It is cut by a junction pair too.
TEST_F(LayoutSession, AWireBackToTheLeftDoesNotRunThroughTheBlocksAboveItsSource)
{
    PlaceWithTool(ID_TOOL_MARKER, 100, 100); // M01: input at (100, 130), the end
    PlaceWithTool(ID_TOOL_NOT, 600, 400);    // B01: output at (660, 430), the source
    PlaceWithTool(ID_TOOL_AND, 630, 290);    // B02 and B03 across the column of B01's output
    PlaceWithTool(ID_TOOL_OR, 630, 180);
    PlaceWithTool(ID_TOOL_OUTPUT, 70, 200);  // Q01 and Q02 across the column of M01's input
    PlaceWithTool(ID_TOOL_OUTPUT, 70, 300);
    EXPECT_EQ(DrawnAtEveryZoom("B01", "M01", "1"), std::vector<std::string>{});
}

// A wire drawn past a gate nobody wired, its straight route eight units right of the gate's output
// tip: clear at the usual zoom, but at the last Zoom Out step the view's truncation put the run on
// the pixel beside the tip, so the gate read as wired to it. The run keeps further off.
TEST_F(LayoutSession, AWirePastAnUnjoinedTipKeepsAClearPixelAtTheSmallestZoom)
{
    PlaceWithTool(ID_TOOL_INPUT, 100, 100);  // I01: output at (160, 130)
    PlaceWithTool(ID_TOOL_OUTPUT, 400, 300); // Q01: input at (400, 330)
    PlaceWithTool(ID_TOOL_AND, 212, 200);    // B01: output at (272, 230)
    ASSERT_EQ(PinAt("B01", "0", 1).m_nX + 8, (PinAt("I01", "0", 1).m_nX + PinAt("Q01", "1", 0).m_nX) / 2);
    EXPECT_EQ(DrawnAtEveryZoom("I01", "Q01", "1"), std::vector<std::string>{});
}

// Wires drawn past a timer's value caption, their straight routes a few units right of its
// letters as zoom 1 draws them: a smaller font is not the zoom-1 one scaled, and at the default
// zoom and one Zoom Out step its letters reached the run. Each run keeps off them at every zoom.
TEST_F(LayoutSession, AWirePastACaptionKeepsOffItsLettersAtEveryZoom)
{
    PlaceWithTool(ID_TOOL_TIMER, 300, 200); // B01: caption from y 260 under it
    const CRect caption = modeldraw::CaptionBox(Block("B01"));
    ASSERT_EQ(caption.top, 260);
    for (const int nOff : {1, 4, 9}) {
        // I01 above and left of the timer, Q01 below and right: the straight route's upright run
        // passes the caption nOff units right of it.
        const int x = caption.right + nOff;
        PlaceWithTool(ID_TOOL_INPUT, 200, 100);     // output at (260, 130)
        PlaceWithTool(ID_TOOL_OUTPUT, 2 * x - 260, 370); // input at (2x - 260, 400)
        EXPECT_EQ(DrawnAtEveryZoom("I01", "Q01", "1"), std::vector<std::string>{}) << nOff << " units off";
        m_frame->Commands().Action(ID_EDIT_UNDO).trigger();
        m_frame->Commands().Action(ID_EDIT_UNDO).trigger();
        ASSERT_EQ(m_view->m_items.GetCount(), 1);
    }
}

// Programs whose wires share the gaps between columns: a gate fed by ten chains, and random
// programs with timers, counters and comparators. Each wire turns on a track of its own in its
// gap, so that after Auto Layout none runs along another signal, beside a pin it does not join,
// onto another's corner or through a block's texts.
TEST(LayoutTracks, WiresOfDifferentOutputsTurnOnTracksApartAfterAutoLayout)
{
    const std::vector<std::string> names{"FanIn10", "Random30Seed6", "Random40Seed6", "Random60Seed1"};
    int nFound = 0;
    for (const generated::Program &program : generated::LayoutBattery()) {
        if (std::find(names.begin(), names.end(), program.name) == names.end())
            continue;
        ++nFound;
        CWiredDiagram d;
        program.build(d.Diagram());
        {
            platform::ScopedDialogScript script;
            d.View().OnAutoLayout();
        }
        const CDiagram &diagram = d.Diagram();
        EXPECT_EQ(picture::CheckedWires(diagram), diagram.m_wires.GetCount()) << program.name;
        EXPECT_EQ(picture::FalseJoins(diagram), std::vector<std::string>{}) << program.name;
        EXPECT_EQ(picture::FalseContacts(diagram), std::vector<std::string>{}) << program.name;
        EXPECT_EQ(picture::Bundles(diagram), std::vector<std::string>{}) << program.name;
        EXPECT_EQ(picture::WiresThroughCaptions(diagram), std::vector<std::string>{}) << program.name;
    }
    EXPECT_EQ(nFound, static_cast<int>(names.size()));
}
