/*
 * Checks the view's geometry as plain functions: literal numbers go in and the result is compared,
 * with no window, document or event loop. The cases run from hit tests through the mapping between
 * page and client points to placement areas, pin layouts, captions, zoom steps, selection moves
 * and wire bends. Most of the expected values rest on a page of 1090 x 680 units, with further
 * pages stacked below it. The tests share no state, so their order does not matter. Several use
 * values at the ends of the int range, where a 32-bit difference would wrap around and turn a far
 * point into a near one.
 */
#include "view/ViewGeometry.h"

#include <gtest/gtest.h>

#include <climits>

using namespace view;

// One row of the table below: the point, the two ends of the segment and whether the point counts
// as on it.
struct SegmentCase
{
    int x, y, x1, y1, x2, y2;
    bool on;
};

// GoogleTest finds this overload by argument lookup and prints the coordinates for a failing row
// instead of the raw bytes of the struct.
void PrintTo(const SegmentCase &c, std::ostream *os)
{
    *os << "(" << c.x << "," << c.y << ") on (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
}

class PointOnSegment : public ::testing::TestWithParam<SegmentCase>
{
};

// The rule is a box around the segment combined with a projection onto it, not a distance, so some
// points beside the line count as hits.
TEST_P(PointOnSegment, MatchesTheBoxAndProjectionRule)
{
    const SegmentCase c = GetParam();
    EXPECT_EQ(IsPointOnSegment(c.x, c.y, c.x1, c.y1, c.x2, c.y2), c.on)
        << "(" << c.x << "," << c.y << ") on (" << c.x1 << "," << c.y1 << ")-(" << c.x2 << "," << c.y2 << ")";
}

// The point (5, 6) lies just off the diagonal and still hits because the box decides. In the last
// row INT_MAX minus INT_MIN would wrap to -1 in 32 bits and look like a neighbouring point.
INSTANTIATE_TEST_SUITE_P(Cases, PointOnSegment,
                         ::testing::Values(SegmentCase{5, 0, 0, 0, 10, 0, true},
                                           SegmentCase{5, -1, 0, 0, 10, 0, true},   // inside the box
                                           SegmentCase{5, 1, 0, 0, 10, 0, false},   // bottom edge excluded
                                           SegmentCase{11, 0, 0, 0, 10, 0, false},  // right edge excluded
                                           SegmentCase{-1, 0, 0, 0, 10, 0, false},  // projection -1
                                           SegmentCase{5, 6, 0, 0, 10, 10, true},
                                           SegmentCase{3, 3, 3, 3, 3, 3, true},     // zero length
                                           // Ends at the integer limits: the box and the projection
                                           // are taken without wrapping around.
                                           SegmentCase{INT_MAX, 0, INT_MAX, 0, INT_MAX, 10, true},
                                           SegmentCase{INT_MIN, 5, INT_MIN, 0, INT_MIN, 10, true},
                                           SegmentCase{0, 0, INT_MIN, 0, INT_MAX, 0, true},
                                           SegmentCase{0, 1, INT_MIN, 0, INT_MAX, 0, false},
                                           SegmentCase{INT_MAX, INT_MAX, INT_MIN, INT_MIN, INT_MIN, INT_MIN + 5,
                                                       false}));

// The square reaches from 4 below the centre up to, but not including, 4 above it: 96 to 103
// around 100.
TEST(PointNearPoint, EightUnitSquareWithOpenRightAndBottom)
{
    EXPECT_TRUE(IsPointNearPoint(96, 96, 100, 100));
    EXPECT_TRUE(IsPointNearPoint(103, 103, 100, 100));
    EXPECT_FALSE(IsPointNearPoint(104, 100, 100, 100));
    EXPECT_FALSE(IsPointNearPoint(100, 104, 100, 100));
    EXPECT_FALSE(IsPointNearPoint(95, 100, 100, 100));
    // The offsets are +3 and -3, so the point is near, although adding 4 to INT_MAX - 3 would
    // overflow.
    EXPECT_TRUE(IsPointNearPoint(INT_MAX, INT_MIN, INT_MAX - 3, INT_MIN + 3));
    // In 32 bits INT_MIN minus INT_MAX wraps to 1, which would wrongly pass as near.
    EXPECT_FALSE(IsPointNearPoint(INT_MIN, 0, INT_MAX, 0));
}

// Converting a float outside the int range is undefined in C++, so such results must be clamped to
// the nearest limit.
TEST(Mapping, PixelsOfPointsFarOutsideTheIntRangeSaturate)
{
    EXPECT_EQ(PageToDevice(INT_MAX, 4.16f, 0, 0), INT_MAX);
    EXPECT_EQ(PageToDevice(INT_MIN, 4.16f, 0, 0), INT_MIN);
    // Zoom comes first, then the scroll position is taken off and the centring offset added: 1000
    // x 4 - 100 + 20 = 3920.
    EXPECT_EQ(PageToDevice(1000, 4.0f, 100, 20), 3920);
}

// The offset is half of the free space, here (1000 - 872) / 2 = 64 and (600 - 544) / 2 = 28. It
// drops to 0 in a direction where the pages are larger than the viewport.
TEST(Mapping, CentresThePagesOnlyWhereTheyFit)
{
    // 1090 x 0.8 = 872 wide, 544 high.
    Centring c = ComputeCentring(1000, 600, 0.8f, 1);
    EXPECT_EQ(c.x, 64);
    EXPECT_EQ(c.y, 28);
    c = ComputeCentring(800, 500, 0.8f, 1);
    EXPECT_EQ(c.x, 0);
    EXPECT_EQ(c.y, 0);
    c = ComputeCentring(1000, 1000, 0.8f, 2); // 1088 high: no vertical offset
    EXPECT_EQ(c.y, 0);
}

TEST(Mapping, PageAndDeviceConversionsAreInverseAtTheCentringOffset)
{
    // In order: viewport width and height, scroll x and y, zoom, number of pages.
    ViewMapping m{1000, 600, 0, 0, 0.8f, 1};
    EXPECT_EQ(m.ClientToPage(64, 28), (Pt{0, 0}));
    EXPECT_EQ(m.PageToClient(0, 0), (Pt{64, 28}));
    // A page point maps to a client pixel that maps back to the same page point.
    for (float zoom : {0.2097152f, 0.8f, 1.0f, 1.5625f, 4.7683716f}) {
        // Three pages and a scroll position that is no round number bring the zoom, scrolling and
        // centring into play together.
        ViewMapping z{1920, 1080, 37, 55, zoom, 3};
        for (int u : {0, 7, 60, 545, 1089}) {
            const Pt d = z.PageToClient(u, u);
            const Pt back = z.ClientToPage(d.x, d.y);
            // One client pixel spans 1 / zoom page units, about 4.8 at the smallest zoom, so the
            // round trip is held to that plus one for rounding.
            EXPECT_NEAR(back.x, u, 1.0 / zoom + 1) << zoom;
            EXPECT_NEAR(back.y, u, 1.0 / zoom + 1) << zoom;
        }
    }
}

// At zoom 1 the page is larger than the 400 x 300 viewport, so no centring applies and the scroll
// position is simply added: 10 + 100 and 20 + 200.
TEST(Mapping, ScrollPositionEntersThroughLogicalCoordinates)
{
    ViewMapping m{400, 300, 100, 200, 1.0f, 2};
    EXPECT_EQ(m.ClientToPage(10, 20), (Pt{110, 220}));
}

// Both areas start at the centring offset, so x 9 is outside. The text area reaches further right
// than the block area: 1090 + 10 - 15 = 1085 is its first excluded column.
TEST(PlacementArea, BlockAndTextAreasExcludeTheirMargins)
{
    const Centring off{10, 0};
    // 1090 x 1 + 10 - 25 = 1075 (excluded)
    EXPECT_TRUE(InBlockArea(1074, 0, off, 1.0f, 1));
    EXPECT_FALSE(InBlockArea(1075, 0, off, 1.0f, 1));
    EXPECT_FALSE(InBlockArea(9, 0, off, 1.0f, 1));
    EXPECT_TRUE(InTextArea(1084, 669, off, 1.0f, 1));
    EXPECT_FALSE(InTextArea(1085, 0, off, 1.0f, 1));
    // Row 650 is still on the 680 high page but already in the bottom margin for blocks.
    EXPECT_FALSE(InBlockArea(10, 650, off, 1.0f, 1));
}

// Pages count from 1. Row 680 is the line between pages 1 and 2 and belongs to neither, while row
// 690 is on page 2.
TEST(PageUnderPoint, StrictlyInsideAPage)
{
    const Centring off{0, 0};
    EXPECT_EQ(PageUnderPoint(10, 10, off, 1.0f), 1);
    EXPECT_EQ(PageUnderPoint(10, 690, off, 1.0f), 2);
    EXPECT_EQ(PageUnderPoint(10, 680, off, 1.0f), std::nullopt); // on the boundary
    EXPECT_EQ(PageUnderPoint(1095, 10, off, 1.0f), std::nullopt);
}

namespace {

// Takes the block's position off each pin so that rows read as offsets from its corner. The order
// of the pins is kept and therefore tested too; the direction is left out and has to be checked
// separately.
std::vector<std::tuple<std::string, int, int>> Summary(const std::vector<NewPin> &pins, int x, int y)
{
    std::vector<std::tuple<std::string, int, int>> out;
    for (const NewPin &p : pins)
        out.emplace_back(p.number, p.x - x, p.y - y);
    return out;
}

using PinRow = std::tuple<std::string, int, int>;

} // namespace

// The arguments are type, mode, number of pins and the block's position. Pins on one side divide
// the 60 unit height evenly: three inputs sit at 15, 30 and 45, four at 12, 24, 36 and 48.
TEST(PlacementPins, CommonKinds)
{
    EXPECT_EQ(Summary(PlacementPins(2, 0, 1, 0, 0), 0, 0), (std::vector<PinRow>{{"0", 60, 30}}));
    EXPECT_EQ(Summary(PlacementPins(5, 0, 2, 100, 50), 100, 50),
              (std::vector<PinRow>{{"0", 60, 30}, {"1", 0, 30}}));
    EXPECT_EQ(Summary(PlacementPins(24, 0, 4, 0, 0), 0, 0),
              (std::vector<PinRow>{{"0", 60, 30}, {"1", 0, 15}, {"2", 0, 30}, {"3", 0, 45}}));
    EXPECT_EQ(Summary(PlacementPins(17, 0, 3, 0, 0), 0, 0),
              (std::vector<PinRow>{{"0", 60, 30}, {"1", 0, 20}, {"2", 0, 40}}));
    EXPECT_EQ(Summary(PlacementPins(10, 0, 1, 0, 0), 0, 0), (std::vector<PinRow>{{"1", 0, 30}}));
    EXPECT_EQ(Summary(PlacementPins(11, 0, 4, 0, 0), 0, 0),
              (std::vector<PinRow>{{"1", 0, 12}, {"2", 0, 24}, {"3", 0, 36}, {"4", 0, 48}}));
}

// The numbers "1" and "2" occur on both sides, so a number alone does not identify a pin; the
// direction tells them apart. Outputs come first in the list, which makes index 3 the first input.
TEST(PlacementPins, TimerModeSixHasThreeOutputsAndThreeInputs)
{
    const auto pins = PlacementPins(20, 6, 6, 0, 0);
    EXPECT_EQ(Summary(pins, 0, 0), (std::vector<PinRow>{{"0", 60, 15},
                                                        {"1", 60, 30},
                                                        {"2", 60, 45},
                                                        {"1", 0, 15},
                                                        {"2", 0, 30},
                                                        {"3", 0, 45}}));
    EXPECT_EQ(pins[0].direction, 1);
    EXPECT_EQ(pins[2].direction, 1);
    EXPECT_EQ(pins[3].direction, 0);
}

// The inputs are 12, 12, 13 and 12 units apart: positions are computed with fractions and cut off
// at the end, so the gaps are not equal.
TEST(PlacementPins, CounterModeSevenTruncatesFractionalSteps)
{
    const auto pins = PlacementPins(21, 7, 7, 0, 0);
    EXPECT_EQ(Summary(pins, 0, 0), (std::vector<PinRow>{{"0", 60, 20},
                                                        {"1", 60, 40},
                                                        {"1", 0, 3},
                                                        {"2", 0, 15},
                                                        {"3", 0, 27},
                                                        {"4", 0, 40},
                                                        {"5", 0, 52}}));
}

// Types without a prefix of their own share "B", including values at both ends of the tested
// range.
TEST(TypePrefix, OperandKindsAndTheFallback)
{
    EXPECT_EQ(TypePrefix(4), "HS-I");
    EXPECT_EQ(TypePrefix(14), "High");
    for (int t : {0, 1, 16, 31, 35, 36})
        EXPECT_EQ(TypePrefix(t), "B") << t;
}

// The hint depends on type, mode and pin: pin 2 of a timer reads "Pre" in mode 0 and "Res" in mode
// 1. Where no hint exists the pin's own number is returned, while a missing caption is reported as
// nullopt.
TEST(Captions, BlockCaptionsAndPinHints)
{
    EXPECT_EQ(ItemCaptionText(27), "NAND(Edge)");
    EXPECT_EQ(ItemCaptionText(4), "1KHz Input");
    EXPECT_EQ(ItemCaptionText(36), std::nullopt);
    EXPECT_EQ(PinHintText(20, 6, 1, "1"), "Trig");
    EXPECT_EQ(PinHintText(20, 0, 1, "1"), "En");
    EXPECT_EQ(PinHintText(20, 0, 2, "2"), "Pre");
    EXPECT_EQ(PinHintText(20, 1, 2, "2"), "Res");
    EXPECT_EQ(PinHintText(21, 7, 5, "5"), "Low");
    EXPECT_EQ(PinHintText(17, 0, 3, "3"), "Reset");
    EXPECT_EQ(PinHintText(23, 3, 3, "3"), "Pre");
    EXPECT_EQ(PinHintText(23, 1, 3, "3"), "Ay");
    EXPECT_EQ(PinHintText(24, 0, 2, "2"), "2");
    EXPECT_EQ(PinHintText(36, 0, 1, ""), "");
}

TEST(Zoom, StepsFromTheDefaultAndTheirLimits)
{
    float z = kZoomDefault;
    int steps = 0;
    // The loop is ended by CanZoomIn alone, so the step count checks the limit as well as the
    // factor.
    while (CanZoomIn(z)) {
        z = ZoomInStep(z);
        ++steps;
    }
    EXPECT_EQ(steps, 8);
    EXPECT_FLOAT_EQ(z, 4.76837158203125f);
    // A step at the limit returns its input unchanged, so callers need not test the limit first.
    EXPECT_EQ(ZoomInStep(z), z);
    z = kZoomDefault;
    steps = 0;
    while (CanZoomOut(z)) {
        z = ZoomOutStep(z);
        ++steps;
    }
    EXPECT_EQ(steps, 6);
    // Six steps of 0.8 from 0.8 give 0.8 to the seventh power; the tolerance covers the rounding
    // gathered on the way.
    EXPECT_NEAR(z, 0.2097152, 1e-6);
    EXPECT_EQ(ZoomInStep(kZoomDefault), 1.0f);
}

// The bounds are the selection's extent relative to the pointer. A move past one edge is held at
// that edge and still follows the other axis; a move past two gives no result, so the selection
// stays put.
TEST(SelectionMove, SlidesAlongOneEdgeAndStopsAtTwo)
{
    const Centring off{0, 0};
    const float zoom = 1.0f;
    // Selection from 0 to +60 around the pointer; logical = page at zoom 1 and no scroll.
    const DragBounds b{0, 0, 60, 60};
    // With 60 units right of and below the pointer, the pointer may go no further than 1090 - 60 =
    // 1030 across and 680 - 60 = 620 down, the values expected in the cases that follow.
    EXPECT_EQ(ClampSelectionMove(b, {100, 100}, {100, 100}, off, zoom, 1), (Pt{100, 100}));
    // Past the right edge: X stays at the edge, Y follows.
    EXPECT_EQ(ClampSelectionMove(b, {1050, 200}, {1050, 200}, off, zoom, 1), (Pt{1030, 200}));
    // Past the bottom: Y at the edge.
    EXPECT_EQ(ClampSelectionMove(b, {300, 650}, {300, 650}, off, zoom, 1), (Pt{300, 620}));
    // Past right and bottom: ignored.
    EXPECT_EQ(ClampSelectionMove(b, {1050, 650}, {1050, 650}, off, zoom, 1), std::nullopt);
    // Above the top: Y pinned so that the top is 0.
    EXPECT_EQ(ClampSelectionMove(DragBounds{-10, -10, 50, 50}, {300, 5}, {300, 5}, off, zoom, 1), (Pt{300, 10}));
}

// The arguments are the bends, the pin's old and new position, the movement and the fixed other
// end. The bends must keep the wire's segments horizontal or vertical after the move.
TEST(WireFollow, StartPinMovesDownWithEndToTheRight)
{
    // Wire from (100,50) to (300,120) with bends at x 200.
    Bends b{{200, 50}, {200, 120}};
    Bends r = FollowStartPin(b, {100, 50}, {100, 90}, 0, 40, {300, 120});
    // The first bend takes the pin's new height, 90, and the second stays level with the fixed end
    // at 120.
    EXPECT_EQ(r.p0, (Pt{200, 90}));
    EXPECT_EQ(r.p1, (Pt{200, 120}));
    // p0 left of the pin: snaps to the pin.
    b = {{80, 50}, {80, 120}};
    r = FollowStartPin(b, {100, 50}, {100, 90}, 0, 40, {300, 120});
    EXPECT_EQ(r.p0, (Pt{100, 90}));
    // Both bends share an x so that the middle segment stays vertical, which is why the second
    // moves to 100 as well.
    EXPECT_EQ(r.p1.x, 100);
    // Pin passes its end to the right: route through the middle height.
    b = {{200, 50}, {200, 120}};
    r = FollowStartPin(b, {100, 50}, {400, 50}, 300, 0, {300, 120});
    // The middle height is (50 + 120) / 2 = 85; the bends sit at the x of the pin and of the end,
    // joined by a horizontal run.
    EXPECT_EQ(r.p0, (Pt{400, 85}));
    EXPECT_EQ(r.p1, (Pt{300, 85}));
}

// Mirror case of the start pin: the end at x 50 is now left of the start at x 100, so the route
// again runs through (50 + 120) / 2 = 85, between the two pins' columns.
TEST(WireFollow, EndPinPassingItsStartToTheLeft)
{
    Bends b{{200, 50}, {200, 120}};
    Bends r = FollowEndPin(b, {300, 120}, {50, 120}, -250, 0, {100, 50});
    EXPECT_EQ(r.p0, (Pt{100, 85}));
    EXPECT_EQ(r.p1, (Pt{50, 85}));
    // Starts again from the untouched bends, since the function returns new ones. A plain downward
    // move changes only the height of the second bend, from 120 to 160.
    r = FollowEndPin(b, {300, 120}, {300, 160}, 0, 40, {100, 50});
    EXPECT_EQ(r.p1, (Pt{200, 160}));
}
