#pragma once
// What a laid-out or hand-drawn diagram must not show, read from its blocks, pins and wires as the
// view draws them. Each check lists what it finds as short texts ("I01>B01: through B02"), so
// that a failing test says where to look; an empty list is a clean picture.
#include "model/Diagram.h"

#include <string>
#include <vector>

namespace picture {

// Two parallel runs of wires this far apart or nearer cannot be followed at the usual zoom.
constexpr int kReadableGap = 8;

// Pairs of wires of different outputs that run over one another.
std::vector<std::string> FalseJoins(const CDiagram &d);
// Runs that pass through a block, run or bend within kReadableGap of the tip of a pin their wire
// does not join, or have a corner on a wire of another output.
std::vector<std::string> FalseContacts(const CDiagram &d);
// Parallel runs of wires of different outputs nearer than kReadableGap along a stretch, or on one
// line with their ends nearer than that.
std::vector<std::string> Bundles(const CDiagram &d);
// Blocks whose picture or texts cross a page boundary or the page frame's edge or stand below the
// last page, and runs of wires along one of them or outside the pages.
std::vector<std::string> OnPageBoundaries(const CDiagram &d);
// Blocks whose pictures or texts (name, comment, value caption) overlap another block's: one hides
// part of the other, or stands on the same spot.
std::vector<std::string> Overlaps(const CDiagram &d);
// Value captions over another block's name, comment or picture.
std::vector<std::string> CaptionsOverNames(const CDiagram &d);
// Runs of wires through or along the edge of a block's texts: its name, its comment or its value
// caption.
std::vector<std::string> WiresThroughCaptions(const CDiagram &d);
// Wires that are not drawn because a pin they join is missing.
std::vector<std::string> Undrawn(const CDiagram &d);
// Every check above at once.
std::vector<std::string> Faults(const CDiagram &d);

// What one zoom draws, in the view's pixels: a run of a wire on or beside the tip of a pin it does
// not join (nearer than the readable gap at that zoom, and with not even one clear pixel between
// at the smallest), a corner that near one, and a run through or touching the letters of a
// block's texts as that zoom draws them, which are not the logical boxes scaled, where the zoom is
// one a user reads texts at. Each text starts with the zoom ("at 0.64: ").
std::vector<std::string> FaultsAtZoom(const CDiagram &d, float zoom);
// FaultsAtZoom at every zoom step.
std::vector<std::string> FaultsAtEveryZoom(const CDiagram &d);
// What the layout's pages must show, read from the diagram as a reader sees it.
//
// Wires whose two pins stand on different pages (a page is g_nPageHeight tall, pages stacked
// downwards) instead of going through a junction pair, and runs of any wire across a page line.
std::vector<std::string> CrossPageWires(const CDiagram &d);
// Junction halves apart from the blocks they join: an entry half not right of its source's output
// pin, an exit half not left of the input it feeds, each on the same page and within one column
// step of the layout across and one row step up or down; a half without its partner or its wire;
// two halves on one spot.
std::vector<std::string> HalvesApart(const CDiagram &d);
// A page count that does not fit the blocks: pages past the lowest footprint or a footprint below
// the last page, a page that holds no block, and more pages than a packing of the program's blocks
// needs (see PageBound).
std::vector<std::string> PageCount(const CDiagram &d);
// The most pages the program's blocks may take: every page at least half full of the layout's
// grid (8 columns by 5 rows), and a page more for each band of six levels the program is deep.
int PageBound(const CDiagram &d);
// Texts a reader cannot read: a block's picture or texts past the page's sides at any zoom step,
// and on paper a block's printed texts (name, comment, a junction half's number) over another
// block's texts or picture, or past the page's sides.
std::vector<std::string> PrintedTextsOverlap(const CDiagram &d);
// The four checks above at once.
std::vector<std::string> PageFaults(const CDiagram &d);

// How many wires the checks looked at: those drawn from pin to pin. A test asserts it, so that a
// diagram whose wires went missing does not pass as a clean picture.
int CheckedWires(const CDiagram &d);

} // namespace picture
