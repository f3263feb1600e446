#include "model/layout/LayoutPages.h"

#include <algorithm>
#include <climits>
#include <map>
#include <numeric>
#include <set>

namespace layout {

std::vector<std::vector<int>> Parts(const CGraph &graph)
{
    const int nNodes = graph.NodeCount();
    std::vector<int> root(static_cast<std::size_t>(nNodes));
    std::iota(root.begin(), root.end(), 0);
    const auto find = [&](int n) {
        while (root[static_cast<std::size_t>(n)] != n) {
            root[static_cast<std::size_t>(n)] = root[static_cast<std::size_t>(root[static_cast<std::size_t>(n)])];
            n = root[static_cast<std::size_t>(n)];
        }
        return n;
    };
    for (const CEdge &edge : graph.Edges()) {
        const int a = find(edge.nFrom);
        const int b = find(edge.nTo);
        if (a != b)
            root[static_cast<std::size_t>(std::max(a, b))] = std::min(a, b);
    }
    std::map<int, std::size_t> partOfRoot;
    std::vector<std::vector<int>> parts;
    for (int n = 0; n < nNodes; ++n) {
        const int r = find(n);
        const auto [it, added] = partOfRoot.emplace(r, parts.size());
        if (added)
            parts.emplace_back();
        parts[it->second].push_back(n);
    }
    return parts;
}

namespace {

// More blocks fed in other chunks than this make a source one that feeds many.
constexpr int kHandful = 4;

// The rows the entry halves of chunk [nFirst, nFirst + nRows) of a piece may take: each source in
// it that feeds blocks of other chunks (those above as cut, those below as chunks of nPage rows
// would be) needs a half for each such chunk beside it, two to a cell, in the column right of
// its own; the column that needs the most counts.
int HalfRows(const CPiece &piece, const CGraph &graph, const std::map<int, int> &rowOfNode,
             const std::vector<int> &chunkOfRow, int nFirst, int nRows, int nPage)
{
    std::map<int, int> halvesInColumn;
    for (const CCell &cell : piece.cells) {
        if (cell.nRow < nFirst || cell.nRow >= nFirst + nRows || cell.nNode < 0 || cell.nNode >= graph.NodeCount())
            continue;
        std::set<int> chunks;
        int nOutside = 0;
        for (const int t : graph.Targets(cell.nNode)) {
            const auto it = rowOfNode.find(t);
            if (it == rowOfNode.end())
                continue;
            const int r = it->second;
            nOutside += r < nFirst || r >= nFirst + nRows ? 1 : 0;
            if (r < nFirst)
                chunks.insert(chunkOfRow[static_cast<std::size_t>(r)]);
            else if (r >= nFirst + nRows)
                chunks.insert(-1 - (r - nFirst - nRows) / std::max(nPage, 1)); // below: counted apart
        }
        // A source with a single half, or feeding a handful of blocks elsewhere, finds its halves a
        // place as a rule; one that feeds many, in two or more chunks, fills a cell of its own for
        // each two halves.
        if (chunks.size() >= 2 && nOutside > kHandful)
            halvesInColumn[cell.nColumn] += static_cast<int>((chunks.size() + 1) / 2);
    }
    int nMost = 0;
    for (const auto &[nColumn, nCells] : halvesInColumn)
        nMost = std::max(nMost, nCells);
    return nMost;
}

// Chunks of the rows a page holds; empty rows at a chunk's top are dropped. Given the graph, a
// chunk with a source that feeds many blocks of other chunks keeps rows of its page free for that
// source's entry halves.
void AddChunks(std::vector<CPiece> &pieces, CPiece piece, const RowsOnAPage &rowsOnAPage, bool bGoesOn,
               const CGraph *graph)
{
    if (rowsOnAPage(piece, 0) >= piece.nHeight) {
        piece.bGoesOn = bGoesOn;
        pieces.push_back(std::move(piece));
        return;
    }
    std::vector<int> chunkOfRow(static_cast<std::size_t>(piece.nHeight), 0);
    std::vector<int> firstRow;
    std::map<int, int> rowOfNode;
    if (graph != nullptr) {
        for (const CCell &cell : piece.cells)
            rowOfNode[cell.nNode] = cell.nRow;
    }
    for (int r = 0; r < piece.nHeight;) {
        const int nPage = std::max(1, rowsOnAPage(piece, r));
        int n = nPage;
        while (graph != nullptr && n > 1 && r + n < piece.nHeight &&
               n + HalfRows(piece, *graph, rowOfNode, chunkOfRow, r, n, nPage) > nPage)
            --n;
        for (int q = r; q < r + n && q < piece.nHeight; ++q)
            chunkOfRow[static_cast<std::size_t>(q)] = static_cast<int>(firstRow.size());
        firstRow.push_back(r);
        r += n;
    }
    std::map<int, CPiece> chunks;
    for (const CCell &cell : piece.cells) {
        const int k = chunkOfRow[static_cast<std::size_t>(std::clamp(cell.nRow, 0, piece.nHeight - 1))];
        CPiece &chunk = chunks[k];
        chunk.nWidth = piece.nWidth;
        chunk.cells.push_back({cell.nNode, cell.nColumn, cell.nRow - firstRow[static_cast<std::size_t>(k)]});
    }
    for (auto &[k, chunk] : chunks) {
        int nTop = INT_MAX;
        int nEnd = 0;
        for (const CCell &cell : chunk.cells) {
            nTop = std::min(nTop, cell.nRow);
            nEnd = std::max(nEnd, cell.nRow + 1);
        }
        for (CCell &cell : chunk.cells)
            cell.nRow -= nTop;
        chunk.nHeight = nEnd - nTop;
        chunk.bGoesOn = true;
        pieces.push_back(std::move(chunk));
    }
}

} // namespace

std::vector<CPiece> CutPart(const std::vector<CCell> &cells, int nWidth, int nColumns, const RowsOnAPage &rowsOnAPage,
                            const std::vector<char> &readsWire, const CGraph *graph)
{
    std::vector<CPiece> pieces;
    if (nWidth <= nColumns) {
        CPiece piece;
        piece.nWidth = nWidth;
        piece.cells = cells;
        for (const CCell &cell : cells)
            piece.nHeight = std::max(piece.nHeight, cell.nRow + 1);
        AddChunks(pieces, std::move(piece), rowsOnAPage, false, graph);
        return pieces;
    }
    // Columns counted so that the part's last one is the page's last; the bands above the last
    // one hold the columns from the second to the last but one.
    const int nFirst = 1;
    const int nLast = nColumns - 2;
    const int nBandWidth = std::max(nLast - nFirst + 1, 1);
    const auto placeOf = [&](const CCell &cell) {
        const int v = cell.nColumn - (nWidth - nColumns);
        const int k = v >= nFirst ? 0 : (nLast - v) / nBandWidth;
        const bool reads = cell.nNode >= 0 && static_cast<std::size_t>(cell.nNode) < readsWire.size() &&
                           readsWire[static_cast<std::size_t>(cell.nNode)] != 0;
        if (k > 0 && v + nBandWidth * k == nLast && !reads)
            return std::make_pair(k - 1, nFirst - 1);
        return std::make_pair(k, v + nBandWidth * k);
    };
    std::map<int, std::map<int, int>, std::greater<>> rowsOfBand; // band (from the last) > row > new row
    for (const CCell &cell : cells)
        rowsOfBand[placeOf(cell).first][cell.nRow] = 0;
    std::map<int, CPiece> bands;
    for (auto &[k, rows] : rowsOfBand) {
        int nNext = 0;
        for (auto &[nRow, nNew] : rows)
            nNew = nNext++;
        bands[k].nWidth = nColumns;
        bands[k].nHeight = nNext;
    }
    for (const CCell &cell : cells) {
        const auto [k, c] = placeOf(cell);
        bands[k].cells.push_back({cell.nNode, c, rowsOfBand[k][cell.nRow]});
    }
    for (auto it = bands.rbegin(); it != bands.rend(); ++it)
        AddChunks(pieces, std::move(it->second), rowsOnAPage, true, nullptr);
    return pieces;
}

CPacked PackShelves(const std::vector<CPiece> &pieces, int nColumns, EShelving shelving)
{
    CPacked packed;
    int nTop = 0;
    int nHeight = 0;
    int nUsed = 0;
    std::size_t nShelfStart = 0; // first cell of the open shelf
    std::vector<int> shelfUsed;  // columns in use of each closed shelf, from the right
    // The cells of pieces put in a closed shelf, with their piece: kept apart until the open
    // shelf is moved right.
    std::vector<std::pair<CCell, int>> fills;
    const auto close = [&] {
        if (nUsed == 0)
            return;
        for (std::size_t i = nShelfStart; i < packed.cells.size(); ++i)
            packed.cells[i].nColumn += nColumns - nUsed;
        packed.bands.emplace_back(nTop, nTop + nHeight);
        shelfUsed.push_back(nUsed);
        nTop += nHeight;
        nHeight = 0;
        nUsed = 0;
        nShelfStart = packed.cells.size();
    };
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const CPiece &piece = pieces[p];
        const int nWidth = std::min(piece.nWidth, nColumns);
        const bool bApart = piece.bGoesOn && shelving == EShelving::ChunksApart;
        if (!bApart && nUsed + nWidth > nColumns) {
            // A piece no taller than a shelf above fills the columns that shelf leaves free on its
            // left, a column apart from what stands there (the halves of both take it), rather than
            // begin a shelf of its own: the pieces have no wires between them but through pairs.
            bool bFilled = false;
            for (std::size_t s = 0; s < shelfUsed.size() && !bFilled; ++s) {
                const auto &[nShelfTop, nShelfEnd] = packed.bands[s];
                if (piece.nHeight > nShelfEnd - nShelfTop || shelfUsed[s] + 1 + nWidth > nColumns)
                    continue;
                const int nLeft = nColumns - shelfUsed[s] - 1 - nWidth;
                for (const CCell &cell : piece.cells)
                    fills.push_back({{cell.nNode, nLeft + cell.nColumn, nShelfTop + cell.nRow}, static_cast<int>(p)});
                shelfUsed[s] += 1 + nWidth;
                bFilled = true;
            }
            if (bFilled)
                continue;
        }
        if (bApart || nUsed + nWidth > nColumns)
            close();
        for (const CCell &cell : piece.cells) {
            packed.cells.push_back({cell.nNode, nUsed + cell.nColumn, nTop + cell.nRow});
            packed.pieceOf.push_back(static_cast<int>(p));
        }
        nUsed += nWidth;
        nHeight = std::max(nHeight, piece.nHeight);
        if (bApart)
            close();
    }
    close();
    for (const auto &[cell, nPiece] : fills) {
        packed.cells.push_back(cell);
        packed.pieceOf.push_back(nPiece);
    }
    return packed;
}

CPacked PackPages(const std::vector<CPiece> &pieces, int nColumns, const RowsOnAPage &rowsOnAPage,
                  const std::vector<char> &readsMany)
{
    struct CPage
    {
        CPiece content;           // what stands on it, as one piece
        std::vector<int> skyline; // of each column, the first row a piece may take below what stands there
        std::vector<int> pieceOf; // of each cell of content
    };
    std::vector<CPage> pages;
    // The first page column the piece may take: the second where its own first column holds a
    // block that reads many wires and the page has a column to spare.
    const auto firstColumn = [&](const CPiece &piece) {
        if (piece.nWidth >= nColumns)
            return 0;
        for (const CCell &cell : piece.cells) {
            if (cell.nColumn == 0 && cell.nNode >= 0 && static_cast<std::size_t>(cell.nNode) < readsMany.size() &&
                readsMany[static_cast<std::size_t>(cell.nNode)] != 0)
                return 1;
        }
        return 0;
    };
    // Where the piece stands on the page, row and column, if the page holds it there: as high as
    // it can, then as far right, from column nFrom on. {-1, -1} where the page does not hold it.
    const auto spot = [&](const CPage &page, const CPiece &piece, int nFrom) -> std::pair<int, int> {
        const int nWidth = std::min(piece.nWidth, nColumns);
        std::pair<int, int> best{-1, -1};
        for (int x = nColumns - nWidth; x >= nFrom; --x) {
            int y = 0;
            for (int c = x; c < x + nWidth; ++c)
                y = std::max(y, page.skyline[static_cast<std::size_t>(c)]);
            if (best.first < 0 || y < best.first)
                best = {y, x};
        }
        CPiece trial = page.content;
        for (const CCell &cell : piece.cells)
            trial.cells.push_back({cell.nNode, best.second + cell.nColumn, best.first + cell.nRow});
        trial.nHeight = std::max(trial.nHeight, best.first + piece.nHeight);
        if (!page.content.cells.empty() && rowsOnAPage(trial, 0) < trial.nHeight)
            return {-1, -1};
        return best;
    };
    for (std::size_t p = 0; p < pieces.size(); ++p) {
        const CPiece &piece = pieces[p];
        const int nWidth = std::min(piece.nWidth, nColumns);
        const int nFrom = firstColumn(piece);
        std::size_t k = 0;
        std::pair<int, int> at{-1, -1};
        for (; k < pages.size(); ++k) {
            at = spot(pages[k], piece, nFrom);
            if (at.first >= 0)
                break;
        }
        if (k == pages.size()) {
            CPage &page = pages.emplace_back();
            page.content.nWidth = nColumns;
            page.content.nHeight = 0;
            page.skyline.assign(static_cast<std::size_t>(nColumns), 0);
            at = {0, nColumns - nWidth};
        }
        CPage &page = pages[k];
        const auto [y, x] = at;
        for (const CCell &cell : piece.cells) {
            page.content.cells.push_back({cell.nNode, x + cell.nColumn, y + cell.nRow});
            page.pieceOf.push_back(static_cast<int>(p));
        }
        page.content.nHeight = std::max(page.content.nHeight, y + piece.nHeight);
        // A piece below another stands a row apart: the halves of both take that row.
        for (int c = x; c < x + nWidth; ++c)
            page.skyline[static_cast<std::size_t>(c)] = y + piece.nHeight + 1;
    }
    CPacked packed;
    int nTop = 0;
    for (const CPage &page : pages) {
        for (std::size_t i = 0; i < page.content.cells.size(); ++i) {
            const CCell &cell = page.content.cells[i];
            packed.cells.push_back({cell.nNode, cell.nColumn, nTop + cell.nRow});
            packed.pieceOf.push_back(page.pieceOf[i]);
        }
        packed.bands.emplace_back(nTop, nTop + page.content.nHeight);
        nTop += page.content.nHeight;
    }
    return packed;
}

} // namespace layout
