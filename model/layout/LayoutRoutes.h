#pragma once
// Routes: the two bends of every wire of a laid-out diagram. A wire runs level from its source pin,
// down or up in the gap between two columns, and level into its target pin. Each vertical run
// stands on a track of its own in its gap, so that no two signals run along each other: the runs
// of a gap are coloured as intervals of their heights, runs of one output sharing a track, and the
// tracks are ordered so that level runs cross as few vertical runs as they can and none runs on
// into another signal's corner. A wire that skips columns turns in the gap beside its source or
// beside its target, whichever leaves its long level run in a lane where nothing stands. What the
// step cannot route (a wire back, a gap too narrow for its tracks, no free lane) it leaves to the
// caller, saying why.
#include "platform/Geometry.h"

#include <optional>
#include <utility>
#include <vector>

namespace layout {

struct CRouteInput
{
    struct CWireEnds
    {
        CPoint from;  // the source's output pin
        CPoint to;    // the input it feeds
        int nNet = 0; // the output the wire leaves: wires of one output may share a track
    };
    // The x intervals between the columns of blocks, left to right, the margins included.
    std::vector<std::pair<int, int>> gaps;
    // What no run may pass through or along: block pictures and their texts as every zoom draws
    // them.
    std::vector<CRect> obstacles;
    // The point of every pin: a run within nPinBand of one it does not join reads as touching it.
    std::vector<CPoint> pins;
    int nPinBand = 7;
    // Parallel runs of different signals stand at least this far apart.
    int nTrackGap = 8;
    // A wire between two pages is carried by a junction pair, never routed across.
    int nPageHeight = 0;
    std::vector<CWireEnds> wires;
};

enum class ERouteLeft
{
    Routed,
    Back,       // runs right to left or into its own block
    AcrossPages,
    NoLane,     // skips columns and no lane at either end's height is free
    TooNarrow,  // its gap has no room for its track clear of pins, blocks and texts
};

struct CRoutes
{
    // Per wire: its two bends when the step routed it.
    std::vector<std::optional<std::pair<CPoint, CPoint>>> bends;
    // Per wire: why it was left to the caller (Routed when it was not).
    std::vector<ERouteLeft> why;
    // The tracks each gap took, in the order of the input's gaps.
    std::vector<int> tracks;
};

CRoutes RouteTracks(const CRouteInput &input);

} // namespace layout
