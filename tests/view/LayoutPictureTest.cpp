#include "ViewFixture.h"

#include "support/EditProject.h"
#include "view/ViewGeometry.h"

#include <QDir>

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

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

    struct Piece
    {
        CPoint a, b;
        int wire;
    };

    // Every straight piece of every wire as drawn.
    std::vector<Piece> Pieces() const
    {
        std::vector<Piece> pieces;
        for (int w = 0; w < m_view->m_wires.GetCount(); ++w) {
            const CWire &wire = m_view->m_wires[w];
            const CPinInfo *pFrom = m_view->m_pins.FindById(wire.m_nFromPin);
            const CPinInfo *pTo = m_view->m_pins.FindById(wire.m_nToPin);
            CPoint last{pFrom->m_nX, pFrom->m_nY};
            for (const CPoint &p : wire.m_points) {
                pieces.push_back({last, p, w});
                last = p;
            }
            pieces.push_back({last, {pTo->m_nX, pTo->m_nY}, w});
        }
        return pieces;
    }

    static bool Meet(const Piece &s, const Piece &t)
    {
        const auto overlap = [](int a0, int a1, int b0, int b1) {
            return std::max(std::min(a0, a1), std::min(b0, b1)) <= std::min(std::max(a0, a1), std::max(b0, b1));
        };
        if (s.a.x == s.b.x && t.a.x == t.b.x && s.a.x == t.a.x)
            return overlap(s.a.y, s.b.y, t.a.y, t.b.y);
        if (s.a.y == s.b.y && t.a.y == t.b.y && s.a.y == t.a.y)
            return overlap(s.a.x, s.b.x, t.a.x, t.b.x);
        return false;
    }

    // Pairs of wires of different outputs that meet, as "wire i / wire j".
    std::vector<std::string> FalseJoins() const
    {
        std::vector<std::string> joins;
        const std::vector<Piece> pieces = Pieces();
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            for (std::size_t j = i + 1; j < pieces.size(); ++j) {
                const CWire &wi = m_view->m_wires[pieces[i].wire];
                const CWire &wj = m_view->m_wires[pieces[j].wire];
                if (wi.m_nFromPin == wj.m_nFromPin)
                    continue;
                if (Meet(pieces[i], pieces[j]))
                    joins.push_back(wi.m_strFrom + ">" + wi.m_strTo + " / " + wj.m_strFrom + ">" + wj.m_strTo);
            }
        }
        return joins;
    }

    // Pieces that pass through a block, run over the tip of a pin they do not end at, or have a
    // corner on a wire of another output, as "wire: what".
    std::vector<std::string> FalseContacts() const
    {
        std::vector<std::string> found;
        const std::vector<Piece> pieces = Pieces();
        const auto inside = [](int v, int a, int b) { return v > std::min(a, b) && v < std::max(a, b); };
        const auto overlaps = [](int a0, int a1, int b0, int b1) {
            return std::max(std::min(a0, a1), b0) < std::min(std::max(a0, a1), b1);
        };
        for (const Piece &p : pieces) {
            const CWire &wire = m_view->m_wires[p.wire];
            const std::string name = wire.m_strFrom + ">" + wire.m_strTo;
            const bool vertical = p.a.x == p.b.x;
            for (int i = 0; i < m_view->m_items.GetCount(); ++i) {
                const CItemBase &item = *m_view->m_items[i];
                const int right = item.m_nX + item.Width();
                const int bottom = item.m_nY + item.Height();
                const bool through = vertical ? inside(p.a.x, item.m_nX, right) && overlaps(p.a.y, p.b.y, item.m_nY, bottom)
                                              : inside(p.a.y, item.m_nY, bottom) && overlaps(p.a.x, p.b.x, item.m_nX, right);
                if (through)
                    found.push_back(name + ": through " + item.m_strName);
            }
            if (vertical) {
                for (const CPinInfo &pin : m_view->m_pins) {
                    if (std::abs(pin.m_nX - p.a.x) <= 2 && inside(pin.m_nY, p.a.y, p.b.y))
                        found.push_back(name + ": over pin " + pin.m_strPin + " of " + pin.m_strOwner);
                }
            }
            for (const Piece &o : pieces) {
                const CWire &other = m_view->m_wires[o.wire];
                if (other.m_nFromPin == wire.m_nFromPin)
                    continue;
                for (const CPoint &end : {p.a, p.b}) {
                    const bool onOther = o.a.x == o.b.x ? end.x == o.a.x && inside(end.y, o.a.y, o.b.y)
                                                        : end.y == o.a.y && inside(end.x, o.a.x, o.b.x);
                    if (onOther || end == o.a || end == o.b)
                        found.push_back(name + ": corner on " + other.m_strFrom + ">" + other.m_strTo);
                }
            }
        }
        return found;
    }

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
    EXPECT_EQ(FalseJoins(), std::vector<std::string>{});
    EXPECT_EQ(FalseContacts(), std::vector<std::string>{});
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
    EXPECT_EQ(FalseJoins(), std::vector<std::string>{});
    EXPECT_EQ(FalseContacts(), std::vector<std::string>{});
}

TEST_F(LayoutPictureTest, ALoopKeepsTheColumnsTheLayoutGaveIt)
{
    // Q01 holds itself through the OR: no order puts each left of the other.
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
    EXPECT_EQ(Block("Q02").m_nX, 961);
    EXPECT_EQ(Block("Q01").m_nX, 833);
    EXPECT_EQ(Block("B01").m_nX, 705);
    EXPECT_EQ(Block("I01").m_nX, 577);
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
    EXPECT_EQ(FalseJoins(), std::vector<std::string>{});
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
