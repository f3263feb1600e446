#pragma once
// Pages: the parts of a program (the blocks joined by wires, one part each) packed onto the
// pages. A part is a rectangle of columns by rows. Parts stand side by side in shelves across the
// page's columns, each shelf moved right so that its last part ends in the page's last column,
// shelf below shelf; a part wider than the page folds into bands of columns, one below the other,
// and a part taller than a page is cut into chunks of rows, which stand side by side in a shelf
// as parts do where the page's width holds them. Each shelf is a band of rows that the spacing
// keeps on one page; wires between bands, and between the pieces of one part, go through
// junction pairs. Or the pieces fill each page, beside and below each other, before the next is
// begun, each page a band.
#include "model/layout/LayoutGraph.h"

#include <functional>
#include <utility>
#include <vector>

namespace layout {

struct CCell
{
    int nNode = 0;
    int nColumn = 0;
    int nRow = 0;
};

// A rectangle to pack: its cells counted from its own top-left corner.
struct CPiece
{
    int nWidth = 1;
    int nHeight = 1;
    std::vector<CCell> cells;
    bool bGoesOn = false; // a band or chunk of a part that goes on in another piece
};

// The parts of the graph, wires back included, each in node order, parts in the order of their
// first node.
std::vector<std::vector<int>> Parts(const CGraph &graph);

// How many rows of a piece, from row nFirst on, one page holds: at least 1.
using RowsOnAPage = std::function<int(const CPiece &piece, int nFirst)>;

// One part as pieces: as it is when it fits nColumns by nRowsPerPage; folded into bands of
// columns when it is wider (the last band ends in the last column, every band above it keeps the
// first and the last column free for the junction halves of the wires between bands; a block
// that reads no wire and would end a band stands at the start of the band below instead), and
// cut into chunks of the rows a page holds where a piece is taller. readsWire tells the blocks that
// have a wired input, by node. Given the graph, a chunk of a part as narrow as the page with a
// source that feeds many blocks of other chunks takes fewer rows, keeping the page's room for
// that source's entry halves.
std::vector<CPiece> CutPart(const std::vector<CCell> &cells, int nWidth, int nColumns, const RowsOnAPage &rowsOnAPage,
                            const std::vector<char> &readsWire, const CGraph *graph = nullptr);

struct CPacked
{
    std::vector<CCell> cells;               // every piece's cells on the whole diagram's grid
    std::vector<int> pieceOf;               // of each cell, its piece's index in the order given
    std::vector<std::pair<int, int>> bands; // first row and end row of each shelf, top to bottom
};

enum class EShelving
{
    SideBySide,  // every piece stands beside the one before where the shelf has the columns for it
    ChunksApart, // a band or chunk that goes on in another piece takes a shelf of its own
    FilledPages  // pieces fill each page as a whole before the next is begun
};

// Shelves of pieces, in the order given, nColumns wide: a piece stands right of the one before
// where the shelf has the columns for it (and the shelving lets it), else it begins the next
// shelf.
CPacked PackShelves(const std::vector<CPiece> &pieces, int nColumns, EShelving shelving = EShelving::SideBySide);

// Pages filled one at a time: each piece, in the order given, stands on the first page with room
// for it, as high as it fits there and then as far right, a row apart from a piece above it; a
// page holds the rows rowsOnAPage gives for all that stands on it. Each page is one band. A piece
// narrower than the page whose first column holds a block that readsMany marks, by node, keeps
// off the page's first column: that block's wires come in through exit halves left of it, which
// the page's margin would hold too close to its pins for their routes.
CPacked PackPages(const std::vector<CPiece> &pieces, int nColumns, const RowsOnAPage &rowsOnAPage,
                  const std::vector<char> &readsMany = {});

} // namespace layout
