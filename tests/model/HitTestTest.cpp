/*
 * Checks which points and rectangles hit blocks, pins, wires and text boxes, and the wire routes
 * those hits depend on. Nothing is painted: where a route or page is needed, the wire is drawn
 * without a context, which fills in its bends and page numbers. Most cases sit on both sides of an
 * edge, because left and top count as inside and right and bottom do not. For blocks, wires and
 * text boxes that overlap in a list, the last one added is the one hit.
 */
#include "model/Blocks.h"
#include "model/ItemList.h"
#include "model/Pin.h"
#include "model/TextBox.h"
#include "model/Wire.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// A point relative to the block's top left corner, with the expected answer.
struct PointCase
{
    int dx;
    int dy;
    bool hit;
};

class BlockHitTest : public ::testing::TestWithParam<PointCase>
{
};

TEST_P(BlockHitTest, PictureContentAreaExcludesRightAndBottomEdges)
{
    CAnd block;
    block.m_nX = 100;
    block.m_nY = 200;
    const PointCase &c = GetParam();
    EXPECT_EQ(block.HitTest(100 + c.dx, 200 + c.dy), c.hit);
}

// The hit area runs from 6 to 53 across and from 0 to 59 down, so 54 and 60 are the first misses
// to the right and below, and 5 is one to the left.
INSTANTIATE_TEST_SUITE_P(Points, BlockHitTest,
                         ::testing::Values(PointCase{6, 0, true}, PointCase{53, 59, true},
                                           PointCase{54, 0, false}, PointCase{6, 60, false},
                                           PointCase{5, 30, false}, PointCase{3, 30, false},
                                           PointCase{30, -1, false}));

TEST(BlockHitTestRect, FullSquareCounts)
{
    CAnd block;
    block.m_nX = 100;
    block.m_nY = 200;
    // A point outside the picture content but inside the square is missed by the point test and
    // caught by a rectangle covering just that point.
    EXPECT_FALSE(block.HitTest(103, 230));
    EXPECT_TRUE(block.HitTestRect({103, 230, 104, 231}));
    // Touches only the last unit of the square: 100 + 60 - 1 = 159 and 200 + 60 - 1 = 259.
    // Starting at 160 misses it, and a band that ends at (100, 200) stops just short.
    EXPECT_TRUE(block.HitTestRect({159, 259, 300, 300}));
    EXPECT_FALSE(block.HitTestRect({160, 200, 300, 300}));
    EXPECT_FALSE(block.HitTestRect({0, 0, 100, 200}));
    // A band dragged up and left covers the same area.
    EXPECT_TRUE(block.HitTestRect({300, 300, 159, 259}));
}

TEST(BlockHitTest, JunctionIsFortyEightByTwentyFour)
{
    CSplitBlock j;
    j.m_nX = 10;
    j.m_nY = 10;
    EXPECT_TRUE(j.HitTest(10, 10));
    // The last point inside: 10 + 48 - 1 = 57 and 10 + 24 - 1 = 33.
    EXPECT_TRUE(j.HitTest(57, 33));
    EXPECT_FALSE(j.HitTest(58, 20));
    EXPECT_FALSE(j.HitTest(20, 34));
    EXPECT_TRUE(j.HitTestRect({57, 33, 70, 70}));
    EXPECT_FALSE(j.HitTestRect({58, 10, 70, 70}));
}

TEST(ItemListHitTest, LastBlockWins)
{
    CItemList list;
    for (int i = 0; i < 2; ++i) {
        auto block = std::make_unique<CAnd>();
        block->m_nX = 100 + 10 * i;
        block->m_nY = 100;
        list.Add(std::move(block));
    }
    // The blocks start at x 100 and 110 and overlap. 120 lies in both, and the later one is
    // returned; 107 is 7 into the first and left of the second.
    EXPECT_EQ(list.HitTest(120, 110), 1);
    EXPECT_EQ(list.HitTest(107, 110), 0);
    EXPECT_EQ(list.HitTest(500, 500), -1);
    EXPECT_EQ(CItemList().HitTest(0, 0), -1);
}

CPinInfo MakePin(int id, int x, int y, int dir, const std::string &owner)
{
    CPinInfo pin;
    pin.m_nId = id;
    pin.m_nX = x;
    pin.m_nY = y;
    pin.m_nDirection = dir;
    pin.m_strOwner = owner;
    return pin;
}

TEST(PinHitTest, EightByEightSquare)
{
    const CPinInfo pin = MakePin(1, 100, 100, 0, "B01");
    // The square runs from four below the pin's position to three above it, 96 to 103, so 104 is
    // already outside.
    EXPECT_TRUE(pin.HitTest(96, 96));
    EXPECT_TRUE(pin.HitTest(103, 103));
    EXPECT_FALSE(pin.HitTest(104, 100));
    EXPECT_FALSE(pin.HitTest(100, 104));
    EXPECT_FALSE(pin.HitTest(95, 100));
}

TEST(PinList, FindPinAtTakesFirstNonJunctionPin)
{
    CPinList pins;
    EXPECT_EQ(pins.FindPinAt(0, 0), -1);
    EXPECT_EQ(pins.GetMaxId(), 0);
    pins.Add(MakePin(7, 100, 100, 1, "101"));
    // The pin lies exactly here, but its owner 101 is a junction, and such pins are passed over.
    EXPECT_EQ(pins.FindPinAt(100, 100), -1);
    pins.Add(MakePin(3, 102, 100, 0, "B01"));
    pins.Add(MakePin(5, 100, 100, 0, "B02"));
    // The result is the pin's id, not its index, which is 1 here.
    EXPECT_EQ(pins.FindPinAt(100, 100), 3); // first in list order, not the nearer one
    // Pins of junctions do count for the highest id, so 7 is found although FindPinAt skips that
    // pin.
    EXPECT_EQ(pins.GetMaxId(), 7);
    EXPECT_EQ(pins.FindIndexById(5), 2);
    EXPECT_EQ(pins.FindById(4), nullptr);
    CPinList negative;
    negative.Add(MakePin(-2, 0, 0, 0, "X"));
    // The maximum starts from 0, so an empty list and a list of negative ids both give 0.
    EXPECT_EQ(negative.GetMaxId(), 0);
}

struct SegmentCase
{
    int x;
    int y;
    bool hit;
};

class SegmentTest : public ::testing::TestWithParam<SegmentCase>
{
};

TEST_P(SegmentTest, HorizontalSegment)
{
    const SegmentCase &c = GetParam();
    EXPECT_EQ(CWire::HitTestSegment(c.x, c.y, 0, 0, 10, 0), c.hit);
}

// The tolerance is not the same all round: x 12 past the far end still hits, while x -1 before the
// start does not. Two units off the line hit in the middle but miss at the start.
INSTANTIATE_TEST_SUITE_P(Points, SegmentTest,
                         ::testing::Values(SegmentCase{12, 0, true}, SegmentCase{5, 2, true}, SegmentCase{0, 1, true},
                                           SegmentCase{13, 0, false}, SegmentCase{-1, 0, false},
                                           SegmentCase{0, 2, false}, SegmentCase{5, 3, false}));

TEST(WireSegment, PointSegmentIsHitAnywhereInItsBox)
{
    EXPECT_TRUE(CWire::HitTestSegment(2, -3, 0, 0, 0, 0));
    EXPECT_FALSE(CWire::HitTestSegment(3, 0, 0, 0, 0, 0));
}

struct RouteCase
{
    CPoint from;
    CPoint to;
    bool sameBlock;
    CPoint bend1;
    CPoint bend2;
};

class DefaultRouteTest : public ::testing::TestWithParam<RouteCase>
{
};

TEST_P(DefaultRouteTest, FirstDrawingGivesTheDefaultRoute)
{
    const RouteCase &c = GetParam();
    CPinList pins;
    pins.Add(MakePin(1, c.from.x, c.from.y, 1, "T01"));
    pins.Add(MakePin(2, c.to.x, c.to.y, 0, c.sameBlock ? "T01" : "Q01"));
    CWire wire;
    wire.m_strFrom = "T01";
    wire.m_strTo = c.sameBlock ? "T01" : "Q01";
    wire.m_nFromPin = 1;
    wire.m_nToPin = 2;
    // The first drawing of a wire without bends computes them, even with no context to draw on.
    wire.Draw(nullptr, 0, 0, pins, 0, 0, 1.0f);
    ASSERT_EQ(wire.m_points.size(), 2u);
    EXPECT_EQ(wire.m_points[0], c.bend1);
    EXPECT_EQ(wire.m_points[1], c.bend2);
}

// Going right, the bends share the middle x: (100 + 300) / 2 = 200. Going left, they share a
// middle y, counted from the first pin with the half cut towards zero: 150 + (51 - 150) / 2 = 150
// - 49 = 101. On one block the wire passes below both pins, at y 170.
INSTANTIATE_TEST_SUITE_P(
    Routes, DefaultRouteTest,
    ::testing::Values(RouteCase{{100, 50}, {300, 120}, false, {200, 50}, {200, 120}},
                      RouteCase{{300, 50}, {100, 150}, false, {300, 100}, {100, 100}},
                      RouteCase{{300, 150}, {100, 51}, false, {300, 101}, {100, 101}},
                      RouteCase{{160, 130}, {100, 110}, true, {160, 170}, {100, 170}}));

TEST(WireDraw, BendsFollowMovedPinsAndPagesAreComputed)
{
    CPinList pins;
    pins.Add(MakePin(1, 100, 50, 1, "B01"));
    pins.Add(MakePin(2, 300, 700, 0, "B02"));
    CWire wire;
    wire.m_strFrom = "B01";
    wire.m_strTo = "B02";
    wire.m_nFromPin = 1;
    wire.m_nToPin = 2;
    wire.Draw(nullptr, 0, 0, pins, 0, 0, 1.0f);
    EXPECT_EQ(wire.m_nFromPage, 1);
    EXPECT_EQ(wire.m_nToPage, 2);
    // Moving the first pin down by 40 must carry its bend from y 50 to 90, while the second bend
    // stays level with the pin at y 700.
    pins[0].m_nY += 40;
    wire.Draw(nullptr, 0, 0, pins, 0, 0, 1.0f);
    EXPECT_EQ(wire.m_points[0], (CPoint{200, 90}));
    EXPECT_EQ(wire.m_points[1], (CPoint{200, 700}));
}

TEST(WireDraw, WireWithoutBothPinsIsSkipped)
{
    CPinList pins;
    pins.Add(MakePin(1, 100, 50, 1, "B01"));
    CWire wire;
    wire.m_nFromPin = 1;
    // No pin has the id 9. Drawing then leaves the wire without bends, and neither hit test
    // accepts it, not even with a rectangle around everything.
    wire.m_nToPin = 9;
    wire.Draw(nullptr, 0, 0, pins, 0, 0, 1.0f);
    EXPECT_TRUE(wire.m_points.empty());
    EXPECT_FALSE(wire.HitTest(100, 50, pins));
    EXPECT_FALSE(wire.HitTestRect({0, 0, 1000, 1000}, pins));
}

TEST(WireHitTest, SegmentsAndLastWireWins)
{
    CPinList pins;
    pins.Add(MakePin(1, 100, 50, 1, "B01"));
    pins.Add(MakePin(2, 300, 120, 0, "B02"));
    CWire wire;
    wire.m_nFromPin = 1;
    wire.m_nToPin = 2;
    // Without bends the straight line from pin to pin is tested.
    EXPECT_TRUE(wire.HitTest(200, 85, pins));
    wire.m_points = {{200, 50}, {200, 120}};
    // This point lies near the straight line between the pins, but once bends are stored only the
    // three parts of the route count.
    EXPECT_FALSE(wire.HitTest(150, 85, pins));
    EXPECT_TRUE(wire.HitTest(150, 50, pins));
    EXPECT_TRUE(wire.HitTest(200, 90, pins));
    EXPECT_TRUE(wire.HitTest(250, 121, pins));
    CWireList list;
    list.Add(wire);
    list.Add(wire);
    EXPECT_EQ(list.HitTest(150, 50, pins), 1);
    EXPECT_EQ(list.HitTest(0, 0, pins), -1);
}

TEST(WireHitTestRect, WholeWireInsideWithRightEdgeExcluded)
{
    CPinList pins;
    pins.Add(MakePin(1, 100, 50, 1, "B01"));
    pins.Add(MakePin(2, 300, 120, 0, "B02"));
    CWire wire;
    wire.m_nFromPin = 1;
    wire.m_nToPin = 2;
    // The second bend lies below both pins, so the lowest point is at y 130 and a rectangle needs
    // a bottom edge of 131 to hold the wire.
    wire.m_points = {{200, 50}, {200, 130}};
    EXPECT_TRUE(wire.HitTestRect({100, 50, 301, 131}, pins));
    EXPECT_FALSE(wire.HitTestRect({100, 50, 300, 131}, pins)); // right edge through the right-most point
    EXPECT_FALSE(wire.HitTestRect({100, 50, 301, 130}, pins));
    EXPECT_FALSE(wire.HitTestRect({150, 0, 400, 400}, pins)); // meets it but does not hold it
}

TEST(WireColours, BlackGreenRed)
{
    CWire w;
    EXPECT_EQ(w.PenColor(), 0x000000u);
    w.m_bSimulation = 1;
    EXPECT_EQ(w.PenColor(), 0x000000u);
    w.m_bHighlight = 1;
    EXPECT_EQ(w.PenColor(), 0x00FA00u);
    w.m_bSimulation = 0;
    // The value is written with red in the highest byte, the other way round from a Windows
    // COLORREF.
    EXPECT_EQ(w.PenColor(), 0xFF0000u);
}

TEST(TextBoxHitTest, MeasuredExtentAtZoomTwo)
{
    CTextBox box;
    box.m_nX = 100;
    box.m_nY = 200;
    box.m_fZoom = 2.0f;
    // The rectangle is in screen units at zoom 2, so the box measures 80 by 16 in diagram units: x
    // 100 to 179 and y 200 to 215.
    box.m_rect = {0, 0, 160, 32};
    EXPECT_TRUE(box.HitTest(179, 215));
    EXPECT_FALSE(box.HitTest(180, 200));
    EXPECT_FALSE(box.HitTest(100, 216));
    EXPECT_TRUE(box.HitTestRect({179, 215, 500, 500}));
    EXPECT_FALSE(box.HitTestRect({180, 200, 500, 500}));
}

TEST(TextBoxHitTest, UnmeasuredOrZeroZoomBoxIsNeverHit)
{
    CTextBox box;
    box.m_nX = 100;
    box.m_nY = 200;
    EXPECT_FALSE(box.HitTest(100, 200));
    box.m_rect = {0, 0, 50, 50};
    // A zoom of 0 cannot be divided by, so a box with a measured rectangle counts as missed as
    // well.
    box.m_fZoom = 0.0f;
    EXPECT_FALSE(box.HitTest(100, 200));
    EXPECT_FALSE(box.HitTestRect({0, 0, 1000, 1000}));
}

TEST(TextBoxHitTest, ExtremeZoomOrRectangleFromAFileSaturates)
{
    CTextBox box;
    box.m_nX = 100;
    box.m_nY = 200;
    box.m_rect = {0, 0, 50, 20};
    box.m_fZoom = 1e-30f; // the extent in diagram units is far beyond any int
    EXPECT_EQ(box.Area(), (CRect{100, 200, INT_MAX, INT_MAX}));
    EXPECT_TRUE(box.HitTest(100000, 100000));
    box.m_fZoom = 1.0f;
    // The width INT_MAX - INT_MIN does not fit an int, so the extent has to be computed in a wider
    // type and then limited.
    box.m_rect = {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
    EXPECT_EQ(box.Area(), (CRect{100, 200, INT_MAX, INT_MAX}));
    box.m_rect = {INT_MAX, 0, INT_MIN, 0}; // right of left: a negative extent
    // The extent is limited to INT_MIN, and adding the position 100 to that stays within range.
    // The right edge ends up left of the box, so nothing hits it.
    EXPECT_EQ(box.Area().right, 100 + INT_MIN);
    EXPECT_FALSE(box.HitTest(100, 200));
}

TEST(TextBoxList, LastBoxWinsAndPagesFilterDrawing)
{
    CTextBoxList list;
    EXPECT_EQ(list.HitTest(0, 0), -1);
    CTextBox a;
    a.m_nX = 0;
    a.m_nY = 0;
    a.m_rect = {0, 0, 100, 20};
    list.Add(a);
    list.Add(a);
    EXPECT_EQ(list.HitTest(10, 10), 1);
    CTextBox b;
    b.m_nY = 700;
    b.m_nPage = 7;
    b.m_fZoom = 3.0f;
    b.m_nExtra1 = 11;
    b.m_bPageMode = 1;
    list.Add(b);
    // Moves the last box from index 2 to 1. The checks below make sure its stored fields move
    // along with it, including those that drawing would otherwise set.
    list.RemoveAt(0);
    EXPECT_EQ(list.GetCount(), 2);
    EXPECT_EQ(list[1].m_nPage, 7);
    EXPECT_FLOAT_EQ(list[1].m_fZoom, 3.0f);
    EXPECT_EQ(list[1].m_nExtra1, 11);
    EXPECT_EQ(list[1].m_bPageMode, 1);
}

} // namespace
