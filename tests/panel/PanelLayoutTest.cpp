// The front panel's geometry for the controller's example sizes and flags, and the hit tests of
// every key and terminal.
#include "panel/FrontPanel.h"
#include "panel/PanelLayout.h"
#include "model/Diagram.h"
#include "sim/Simulator.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Checks the panel geometry without a window. ComputeLayout is run on fixed window sizes, flags
// and screen widths, and its rectangles are compared with literal coordinates or with each other.
// The PanelHits tests then build a CFrontPanel over an empty diagram, set m_sizePanel, call
// ComputePanelLayout and feed points from the resulting rectangles and polygons back into the hit
// tests. The size has to be set first, because ComputePanelLayout takes no size as an argument.
struct OriginCase
{
    // Becomes the suffix of the generated test name, so it must be unique in the table and hold
    // only letters and digits.
    const char *name;
    int cx, cy, flags;
    bool live;
    int screenWidth;
    CPoint origin;
    CRect firstCell, lastCell;
    // Compared only when live is true; the plain rows leave it empty.
    CPoint strip;
    // Expected picture id. It is 0 for flags that have no picture, while the geometry is still
    // computed.
    int picture;
};

class PanelOrigin : public ::testing::TestWithParam<OriginCase>
{
};

TEST_P(PanelOrigin, PictureCellsAndStripFollowTheOrigin)
{
    const OriginCase &c = GetParam();
    const panel::CPanelLayout layout = panel::ComputeLayout({c.cx, c.cy, c.flags, c.live, c.screenWidth});
    EXPECT_EQ(layout.ptOrigin, c.origin);
    // Stops the test here if the count is wrong, since front(), back() and index 13 below need a
    // filled list. The 84 cells are 7 lines of 12, so the last cell lies 11 * 10 = 110 right of
    // and 6 * 21 = 126 below the first.
    ASSERT_EQ(layout.rcLcdCells.size(), 84u);
    EXPECT_EQ(layout.rcLcdCells.front(), c.firstCell);
    EXPECT_EQ(layout.rcLcdCells.back(), c.lastCell);
    // Cells are 10 wide on lines 21 apart.
    EXPECT_EQ(layout.rcLcdCells[13], CRect(c.firstCell.left + 10, c.firstCell.top + 21, c.firstCell.left + 20,
                                           c.firstCell.top + 42));
    if (c.live) {
        EXPECT_EQ(layout.ptStrip, c.strip);
    }
    EXPECT_EQ(layout.nPictureId, c.picture);
}

// In the rows without the unit picture the first cell sits 18 right of the origin, and 147 below
// it when plain or 156 when live. The live origin is 9 higher (117 against 126 at 1024), so the
// cell stays at y = 273. UnknownFlags expects the same rectangles as Plain1024 and differs only in
// its picture id.
INSTANTIATE_TEST_SUITE_P(
    Examples, PanelOrigin,
    ::testing::Values(
        OriginCase{"Plain1024", 1020, 612, 0, false, 1024, {378, 126}, {396, 273, 406, 294}, {506, 399, 516, 420}, {}, 645},
        OriginCase{"Plain800", 795, 445, 0, false, 800, {266, 11}, {284, 158, 294, 179}, {394, 284, 404, 305}, {}, 645},
        OriginCase{"PlainUnit", 1020, 612, 2, false, 1024, {378, 126}, {260, 255, 270, 276}, {370, 381, 380, 402}, {}, 647},
        OriginCase{"PlainLarge", 1020, 612, 16, false, 1024, {285, 115}, {303, 262, 313, 283}, {413, 388, 423, 409}, {}, 728},
        OriginCase{"Live1024", 1020, 612, 0, true, 1024, {378, 117}, {396, 273, 406, 294}, {506, 399, 516, 420}, {218, 504}, 646},
        OriginCase{"Live800", 795, 445, 0, true, 800, {266, 2}, {284, 158, 294, 179}, {394, 284, 404, 305}, {106, 389}, 646},
        OriginCase{"LiveUnit", 1020, 612, 2, true, 1024, {378, 117}, {260, 256, 270, 277}, {370, 382, 380, 403}, {218, 504}, 648},
        OriginCase{"LiveLarge1024", 1020, 612, 16, true, 1024, {285, 106}, {303, 262, 313, 283}, {413, 388, 423, 409}, {138, 516}, 729},
        OriginCase{"LiveLarge800", 795, 445, 16, true, 800, {173, 7}, {191, 163, 201, 184}, {301, 289, 311, 310}, {26, 384}, 729},
        // A window narrower than the picture puts the origin left of the window; nothing is clamped.
        OriginCase{"Narrow", 200, 300, 0, false, 1024, {-31, -29}, {-13, 118, -3, 139}, {97, 244, 107, 265}, {}, 645},
        OriginCase{"UnknownFlags", 1020, 612, 1, false, 1024, {378, 126}, {396, 273, 406, 294}, {506, 399, 516, 420}, {}, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// Starting or stopping the simulation leaves every key under the mouse and every LCD cell where
// it was, for every picture and screen.
TEST(PanelLayout, KeysAndCellsStayWhenThePictureGoesLive)
{
    for (const int flags : {0, 2, 4, 6, 8, 10, 16, 18, 24, 26, 48, 52, 64, 66, 80, 82}) {
        for (const int screen : {800, 1024}) {
            SCOPED_TRACE("flags " + std::to_string(flags) + " screen " + std::to_string(screen));
            // Each screen width is paired with the window size that the example rows use for it.
            const int cx = screen == 800 ? 795 : 1020;
            const int cy = screen == 800 ? 445 : 612;
            const panel::CPanelLayout plain = panel::ComputeLayout({cx, cy, flags, false, screen});
            const panel::CPanelLayout live = panel::ComputeLayout({cx, cy, flags, true, screen});
            // The middle of each key before the switch is still on that key after it.
            auto middle = [](const QPolygon &polygon) {
                // Averages the corners; dividing a QPoint by a qreal rounds to the nearest pixel.
                QPoint sum;
                for (const QPoint &p : polygon)
                    sum += p;
                return sum / static_cast<qreal>(polygon.size());
            };
            for (std::size_t k = 0; k < static_cast<std::size_t>(panel::kKeys); ++k) {
                // Tested in both directions, so a key that merely grew or shrank around a shifted
                // middle is caught as well.
                EXPECT_TRUE(live.keyPolygons[k].containsPoint(middle(plain.keyPolygons[k]), Qt::OddEvenFill))
                    << "key " << k;
                EXPECT_TRUE(plain.keyPolygons[k].containsPoint(middle(live.keyPolygons[k]), Qt::OddEvenFill))
                    << "key " << k;
            }
            // One pixel of play is needed: with flags 2 at 1024 the first cell's top is 255 in the
            // plain picture and 256 in the live one.
            EXPECT_LE(std::abs(plain.rcLcdCells.front().left - live.rcLcdCells.front().left), 1);
            EXPECT_LE(std::abs(plain.rcLcdCells.front().top - live.rcLcdCells.front().top), 1);
        }
    }
}

TEST(PanelLayout, LivePictureTerminalsAndLamps)
{
    // This is the Live1024 example, with origin (378, 117) and strip (218, 504). The I, Q and
    // analog rectangles below are offsets from the origin, the X and Y ones offsets from the
    // strip: the first X terminal is at 218 + 0, 504 + 8.
    const panel::CPanelLayout small = panel::ComputeLayout({1020, 612, 0, true, 1024});
    ASSERT_EQ(small.rcInputI.size(), 6u);
    EXPECT_EQ(small.rcInputI[0], CRect(466, 129, 479, 158));
    EXPECT_EQ(small.rcInputI[5], CRect(556, 129, 569, 158));
    ASSERT_EQ(small.rcOutputQ.size(), 4u);
    EXPECT_EQ(small.rcOutputQ[3], CRect(378 + 49 + 162, 469, 378 + 49 + 162 + 19, 488));
    ASSERT_EQ(small.rcInputX.size(), 12u);
    EXPECT_EQ(small.rcInputX[0], CRect(218, 512, 234, 539));
    EXPECT_EQ(small.rcInputX[4], CRect(306, 512, 319, 539));
    ASSERT_EQ(small.rcOutputY.size(), 12u);
    EXPECT_EQ(small.rcOutputY[5], CRect(218 + 283 + 114 + 23, 521, 218 + 283 + 114 + 23 + 16, 551));
    EXPECT_EQ(small.nAnalogChannels, 2);
    // Digits are stored four to a channel and buttons three to a channel, so 4 + 3 is the last
    // digit of the second channel and 3 + 2 its last button.
    EXPECT_EQ(small.rcAnalogDigits[4 + 3], CRect(378 + 340, 117 + 182, 378 + 350, 117 + 192));
    EXPECT_EQ(small.rcAnalogButtons[3 + 2], CRect(378 + 350, 117 + 220, 378 + 372, 117 + 234));
    // Index 6 would be the first button of a third channel. With two channels that slot exists but
    // stays empty.
    EXPECT_TRUE(small.rcAnalogButtons[6].IsRectEmpty());

    const panel::CPanelLayout highSpeed = panel::ComputeLayout({1020, 612, 8, true, 1024});
    ASSERT_EQ(highSpeed.rcInputI.size(), 6u);
    EXPECT_EQ(highSpeed.rcInputI[0].left, 378 + 124);
    EXPECT_EQ(highSpeed.nAnalogChannels, 0);
    // Without analog channels every slot must be a default rectangle, not a leftover position that
    // could still be hit.
    for (const CRect &r : highSpeed.rcAnalogDigits)
        EXPECT_EQ(r, CRect());
    for (const CRect &r : highSpeed.rcAnalogButtons)
        EXPECT_EQ(r, CRect());

    const panel::CPanelLayout large = panel::ComputeLayout({1020, 612, 16, true, 1024});
    ASSERT_EQ(large.rcInputI.size(), 8u);
    EXPECT_EQ(large.rcInputI[4], CRect(285 + 197, 118, 285 + 210, 146));
    EXPECT_EQ(large.rcOutputQ.size(), 8u);
    EXPECT_EQ(large.nAnalogChannels, 4);
    // Index 12 is 3 * 4 + 0, the first digit of the fourth channel.
    EXPECT_EQ(large.rcAnalogDigits[12], CRect(285 + 496, 106 + 330, 285 + 506, 106 + 340));
    EXPECT_EQ(panel::ComputeLayout({1020, 612, 24, true, 1024}).rcInputI.size(), 12u);

    // The plain picture has no terminals, so its lists are empty rather than filled with empty
    // rectangles.
    const panel::CPanelLayout plain = panel::ComputeLayout({1020, 612, 0, false, 1024});
    EXPECT_TRUE(plain.rcInputI.empty());
    EXPECT_TRUE(plain.rcOutputQ.empty());
    EXPECT_TRUE(plain.rcInputX.empty());
    EXPECT_TRUE(plain.rcOutputY.empty());
}

// A panel without a window over an empty diagram.
class PanelHits : public ::testing::TestWithParam<std::tuple<int, bool>>
{
protected:
    // The order of these members matters: each one is constructed from those declared above it.
    CDiagram m_diagram;
    CSimulator m_sim{m_diagram};
    CFrontPanel m_panel{m_diagram, m_sim};
};

// Mean of the corners in whole pixels, truncated. The polygon must not be empty, since its size is
// the divisor, and the mean must fall inside the shape for the tests that use it.
CPoint Centroid(const QPolygon &polygon)
{
    int x = 0;
    int y = 0;
    for (const QPoint &p : polygon) {
        x += p.x();
        y += p.y();
    }
    return {x / static_cast<int>(polygon.size()), y / static_cast<int>(polygon.size())};
}

TEST_P(PanelHits, EveryKeyIsFoundInsideItsPolygon)
{
    const auto [flags, live] = GetParam();
    // Must come before ComputePanelLayout, whose arguments are only the flags, the live state, the
    // screen width and the number of units.
    m_panel.m_sizePanel = QSize(1020, 612);
    m_panel.ComputePanelLayout(flags, live, 1024, 3);
    for (int key = 0; key < panel::kKeys; ++key) {
        const CPoint inside = Centroid(m_panel.m_layout.keyPolygons[static_cast<std::size_t>(key)]);
        EXPECT_EQ(m_panel.HitTestPanelKey(inside), key) << "key " << key;
        // The regions are not indexed by key number; KeyRegionSlot gives the slot that belongs to
        // a key.
        EXPECT_TRUE(m_panel.m_rgnKeys[static_cast<std::size_t>(CFrontPanel::KeyRegionSlot(key))].contains(
            inside.ToQPoint()));
        // The highlight lies over its key.
        const CPoint corner = m_panel.m_ptKeyBitmaps[static_cast<std::size_t>(key)];
        const CSize size = panel::KeyHighlightSize(key);
        EXPECT_TRUE(CRect(corner, size).PtInRect(inside)) << "highlight of key " << key;
    }
    // The picture's corner and an LCD cell lie on no key, and -1 is the answer for a miss.
    EXPECT_EQ(m_panel.HitTestPanelKey(m_panel.m_layout.ptOrigin), -1);
    EXPECT_EQ(m_panel.HitTestPanelKey(m_panel.m_rcLcdCells[20].TopLeft()), -1);
}

TEST_P(PanelHits, EveryTerminalIsFoundOnItsRectangleOnly)
{
    const auto [flags, live] = GetParam();
    m_panel.m_sizePanel = QSize(1020, 612);
    m_panel.ComputePanelLayout(flags, live, 1024, 3);
    for (const auto *list : {&m_panel.m_rcInputI, &m_panel.m_rcInputX}) {
        for (int k = 0; k < static_cast<int>(list->size()); ++k) {
            const CRect &r = (*list)[static_cast<std::size_t>(k)];
            EXPECT_EQ(m_panel.HitTestRects(*list, r.TopLeft(), 0), k);
            // Rectangles are half open, so the last pixel inside is at right - 1, bottom - 1.
            EXPECT_EQ(m_panel.HitTestRects(*list, {r.right - 1, r.bottom - 1}, 0), k);
            // Only "not k" is required here, because the pixel at the right edge may already
            // belong to the next terminal. Below a terminal there is no neighbour, hence the
            // strict -1 for the bottom edge.
            EXPECT_NE(m_panel.HitTestRects(*list, {r.right, r.top}, 0), k) << "right edge is outside";
            EXPECT_EQ(m_panel.HitTestRects(*list, {r.left, r.bottom}, 0), -1) << "bottom edge is outside";
        }
    }
    EXPECT_EQ(m_panel.m_rcInputI.empty(), !live);
}

// Seven flag values times two live states give 14 runs of each PanelHits test.
INSTANTIATE_TEST_SUITE_P(Pictures, PanelHits,
                         ::testing::Combine(::testing::Values(0, 2, 8, 16, 18, 24, 82), ::testing::Bool()));

TEST(PanelHitsExpansion, XTerminalsOfAbsentUnitsAreNotFound)
{
    CDiagram diagram;
    CSimulator sim(diagram);
    CFrontPanel panel(diagram, sim);
    panel.m_sizePanel = QSize(1020, 612);
    // One panel is laid out again for each count, so a count remembered from an earlier round
    // would show. The values 4 and -1 lie outside the valid range of 1 to 3 and count as no unit.
    for (const int units : {0, 1, 2, 3, 4, -1}) {
        panel.ComputePanelLayout(0, true, 1024, units);
        // Four terminals per unit: with 2 units, terminals 0 to 7 are found and 8 to 11 give -1.
        const int present = units >= 1 && units <= 3 ? 4 * units : 0;
        // The rectangles exist for all three units whatever is present, so it is the hit test that
        // has to leave out the absent ones.
        ASSERT_EQ(panel.m_rcInputX.size(), 12u);
        for (int k = 0; k < 12; ++k)
            EXPECT_EQ(panel.HitTestRects(panel.m_rcInputX, panel.m_rcInputX[static_cast<std::size_t>(k)].TopLeft(), 1),
                      k < present ? k : -1)
                << units << " units, terminal " << k;
    }
}

} // namespace
