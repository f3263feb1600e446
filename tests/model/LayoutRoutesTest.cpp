// The routing step of the automatic layout on small placed diagrams, without a window: three
// columns of blocks 60 wide, 128 apart, and the wires between their pins.
#include "model/layout/LayoutRoutes.h"
#include "support/WiredDiagram.h"

#include "model/ItemType.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using layout::CRouteInput;
using layout::ERouteLeft;

// Columns at x 60, 188 and 316; the gaps between them and the margins beside them.
CRouteInput ThreeColumns()
{
    CRouteInput in;
    in.gaps = {{0, 60}, {120, 188}, {248, 316}, {376, 1090}};
    in.nPinBand = 7;
    in.nTrackGap = 8;
    in.nPageHeight = 680;
    return in;
}

// A wire from an output in column nFrom at height yFrom to an input of column nTo at height yTo;
// the pins go into the list as well.
void Wire(CRouteInput &in, int nFrom, int yFrom, int nTo, int yTo, int nNet)
{
    const CPoint from{60 + 128 * nFrom + 60, yFrom};
    const CPoint to{60 + 128 * nTo, yTo};
    in.wires.push_back({from, to, nNet});
    in.pins.push_back(from);
    in.pins.push_back(to);
}

int TrackOf(const layout::CRoutes &routes, std::size_t w)
{
    EXPECT_TRUE(routes.bends[w].has_value()) << "wire " << w;
    if (!routes.bends[w])
        return 0;
    EXPECT_EQ(routes.bends[w]->first.x, routes.bends[w]->second.x) << "one vertical run";
    return routes.bends[w]->first.x;
}

TEST(LayoutRoutes, TwoSignalsInOneGapGetTracksApartOffThePins)
{
    CRouteInput in = ThreeColumns();
    Wire(in, 0, 100, 1, 300, 1);
    Wire(in, 0, 200, 1, 400, 2);
    const layout::CRoutes routes = layout::RouteTracks(in);
    const int a = TrackOf(routes, 0);
    const int b = TrackOf(routes, 1);
    EXPECT_GE(std::abs(a - b), 8);
    for (const int x : {a, b}) {
        EXPECT_GE(x, 120 + 8);
        EXPECT_LE(x, 188 - 8);
    }
    EXPECT_EQ(routes.tracks[1], 2);
    // Each wire keeps its pins' heights for its level runs.
    EXPECT_EQ(routes.bends[0]->first.y, 100);
    EXPECT_EQ(routes.bends[0]->second.y, 300);
}

TEST(LayoutRoutes, WiresOfOneOutputShareATrackAndSignalsApartInHeightDoToo)
{
    CRouteInput in = ThreeColumns();
    Wire(in, 0, 100, 1, 200, 1);
    Wire(in, 0, 100, 1, 300, 1);
    Wire(in, 0, 400, 1, 500, 2);
    const layout::CRoutes routes = layout::RouteTracks(in);
    EXPECT_EQ(TrackOf(routes, 0), TrackOf(routes, 1));
    EXPECT_EQ(TrackOf(routes, 2), TrackOf(routes, 0)) << "runs far apart in height share a track";
    EXPECT_EQ(routes.tracks[1], 1);
}

// Runs that go down: the one that turns down lower stands left, so that no level run crosses the
// other's vertical run; and a level run never runs on into another signal's corner at its height.
TEST(LayoutRoutes, TracksAreOrderedSoThatLevelRunsCrossFewRunsAndMeetNoCorner)
{
    CRouteInput in = ThreeColumns();
    Wire(in, 0, 100, 1, 300, 1);
    Wire(in, 0, 200, 1, 400, 2);
    layout::CRoutes routes = layout::RouteTracks(in);
    EXPECT_LT(TrackOf(routes, 1), TrackOf(routes, 0));

    // The second output's first target is level with the first wire's source: the first's level
    // run would run on into the second's corner unless its track stands left of the second's,
    // though the second output goes down further.
    in = ThreeColumns();
    Wire(in, 0, 200, 1, 300, 1);
    Wire(in, 0, 100, 1, 200, 2);
    Wire(in, 0, 100, 1, 350, 2);
    routes = layout::RouteTracks(in);
    EXPECT_LT(TrackOf(routes, 0), TrackOf(routes, 1));
    EXPECT_EQ(TrackOf(routes, 1), TrackOf(routes, 2));
}

TEST(LayoutRoutes, AWireThatSkipsAColumnTurnsBesideTheEndWhoseLaneIsFree)
{
    // Nothing in the middle column: the lane at the source's height is free and the run turns in
    // the gap before the target.
    CRouteInput in = ThreeColumns();
    Wire(in, 0, 100, 2, 300, 1);
    layout::CRoutes routes = layout::RouteTracks(in);
    EXPECT_GT(TrackOf(routes, 0), 248);
    EXPECT_LT(TrackOf(routes, 0), 316);

    // A block of the middle column stands at the source's height: the run turns beside the source
    // and its level run at the target's height passes below that block.
    in = ThreeColumns();
    Wire(in, 0, 100, 2, 300, 1);
    in.obstacles.push_back({188, 70, 248, 130});
    routes = layout::RouteTracks(in);
    EXPECT_GT(TrackOf(routes, 0), 120);
    EXPECT_LT(TrackOf(routes, 0), 188);

    // Both lanes taken: the wire is left to the caller.
    in.obstacles.push_back({188, 270, 248, 330});
    routes = layout::RouteTracks(in);
    EXPECT_FALSE(routes.bends[0].has_value());
    EXPECT_EQ(routes.why[0], ERouteLeft::NoLane);
}

TEST(LayoutRoutes, AGapTooNarrowForItsTracksIsReported)
{
    // Eight signals that all overlap in height: the gap holds seven tracks a readable gap apart
    // and off the pins on both sides.
    CRouteInput in = ThreeColumns();
    for (int k = 0; k < 8; ++k)
        Wire(in, 0, 100 + 12 * k, 1, 400 + 12 * k, k + 1);
    const layout::CRoutes routes = layout::RouteTracks(in);
    int nNarrow = 0;
    for (std::size_t w = 0; w < routes.why.size(); ++w) {
        if (routes.why[w] == ERouteLeft::TooNarrow) {
            ++nNarrow;
            EXPECT_FALSE(routes.bends[w].has_value());
        }
    }
    EXPECT_EQ(nNarrow, 1);
    EXPECT_EQ(routes.tracks[1], 7);

    // A text reaching into the gap from the right leaves too little room for one track.
    in = ThreeColumns();
    Wire(in, 0, 100, 1, 300, 1);
    in.obstacles.push_back({125, 180, 250, 200});
    const layout::CRoutes blocked = layout::RouteTracks(in);
    EXPECT_EQ(blocked.why[0], ERouteLeft::TooNarrow);
}

TEST(LayoutRoutes, WiresBackAndBetweenPagesAreLeftToTheCaller)
{
    CRouteInput in = ThreeColumns();
    Wire(in, 1, 100, 0, 300, 1);
    Wire(in, 0, 100, 1, 700, 2);
    Wire(in, 0, 300, 1, 300, 3);
    const layout::CRoutes routes = layout::RouteTracks(in);
    EXPECT_EQ(routes.why[0], ERouteLeft::Back);
    EXPECT_EQ(routes.why[1], ERouteLeft::AcrossPages);
    EXPECT_FALSE(routes.bends[1].has_value());
    ASSERT_TRUE(routes.bends[2].has_value()) << "a level wire runs straight";
    EXPECT_EQ(routes.bends[2]->first.y, 300);
    EXPECT_EQ(routes.bends[2]->second.y, 300);
}

// A wire the tracks leave to the router, whose one clean place lies between the router's steps of
// eight: I01's output at (100, 100) into AND B01's second input at (140, 295). Upright runs at x
// 110 or less pass I02's output at (100, 200), at 130 or more B01's first input at (140, 280), and
// two more pin tips stand at (108, 200) and (128, 200): only x 118 keeps ten units off every tip,
// where the steps try 106, 114, 122 and 130 and the straight route's middle is 120, nine off
// a tip at the smallest zoom. A run up or down the column edges passes a pin either way.
TEST(LayoutRoutes, TheRouterFindsTheOneCleanPlaceBetweenItsSteps)
{
    CWiredDiagram d(CWiredDiagram::Host::Diagram);
    d.Add(ITEM_INPUT, "I01", 40, 70);
    d.Add(ITEM_INPUT, "I02", 40, 170);
    d.AddPin("I02", "8", 1, 108, 200);
    d.AddPin("I02", "9", 1, 128, 200);
    d.Add(ITEM_AND, "B01", 140, 265);
    ASSERT_EQ(d.In("B01", "1").m_nY, 280);
    ASSERT_EQ(d.In("B01", "2").m_nY, 295);
    d.Wire("I01", "0", "B01", "2");
    const int w = d.WireIndex("I01", "B01");
    const CDiagram::RoutesResult result = d.Diagram().RouteWires({w});
    const CWire &wire = d.Diagram().m_wires[w];
    ASSERT_EQ(wire.m_points.size(), 2u);
    EXPECT_EQ(wire.m_points[0], (CPoint{118, 100}));
    EXPECT_EQ(wire.m_points[1], (CPoint{118, 295}));
    EXPECT_EQ(result.nTouching, 0) << "the route touches nothing at any zoom";
}

// After Auto Layout a wire that runs back (from I01's output at (300, 100) into the top input of
// AND B01 at (140, 280)) is left by the tracks to the router: it runs down I01's edge, back along
// a row and down B01's edge into its top pin. A column of pin tips at x 220, 20 apart, crosses
// every row it could run back along; the rows ten units off every tip lie between the router's
// steps of eight (which start 248 above the upper end), so the wire finds its clean row only
// when the rows between the steps are tried as well.
TEST(LayoutRoutes, AWireTheTracksLeaveFindsItsCleanRowAfterAutoLayout)
{
    CWiredDiagram d(CWiredDiagram::Host::Diagram);
    d.Add(ITEM_INPUT, "I01", 240, 70);
    d.Add(ITEM_AND, "B01", 140, 265);
    ASSERT_EQ(d.Out("I01").m_nX, 300);
    ASSERT_EQ(d.Out("I01").m_nY, 100);
    ASSERT_EQ(d.In("B01", "1").m_nY, 280);
    constexpr int kFirstTip = -156;
    for (int k = 0; kFirstTip + 20 * k <= 560; ++k)
        d.AddPin("I01", std::to_string(10 + k), 1, 220, kFirstTip + 20 * k);
    d.Wire("I01", "0", "B01", "1");
    CDiagram &diagram = d.Diagram();
    diagram.RouteLaidOutWires();
    const CWire &wire = diagram.m_wires[d.WireIndex("I01", "B01")];
    ASSERT_EQ(wire.m_points.size(), 2u);
    const CPoint a = wire.m_points[0];
    const CPoint b = wire.m_points[1];
    EXPECT_EQ(a.x, 300) << "down I01's edge";
    EXPECT_EQ(b.x, 140) << "into B01's edge";
    ASSERT_EQ(a.y, b.y) << "back along one row";
    EXPECT_LT(a.y, 280) << "into the top pin from above";
    EXPECT_EQ(((a.y - kFirstTip) % 20 + 20) % 20, 10) << "row " << a.y << " ten units off every tip";
}

} // namespace
