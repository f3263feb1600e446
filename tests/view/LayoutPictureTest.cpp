#include "ViewFixture.h"

#include "view/ViewGeometry.h"

#include <QDir>

#include <string>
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
    picture.save(QDir::temp().filePath("layout_picture.png"));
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
