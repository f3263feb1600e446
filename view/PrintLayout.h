#pragma once

// Page arithmetic of a print job: the geometry of one printed page, which section a page
// number belongs to, and how the block parameter list is cut into pages. Nothing here
// draws or knows the diagram, so all of it is tested on numbers alone.

#include <string>
#include <string_view>
#include <vector>

namespace printing {

// Diagram page size in diagram units; a printed page scales one of them into its margins.
inline constexpr int kDiagramPageWidth = 1090;
inline constexpr int kDiagramPageHeight = 680;

// Geometry of one printed page, in device units of the page's drawing rectangle whose
// top-left corner is (0, 0) and whose right and bottom edges are W and H.
struct PageGeometry
{
    int W = 0;
    int H = 0;
    int M = 0;     // side margin
    int T = 0;     // top (and bottom) margin
    float S = 0;   // device units per diagram unit
    double u = 0;  // column unit of the title block and the tables, W / 288
    double v = 0;  // row unit, H / 201
    int o = 0;     // offset of a text below the line above it

    static PageGeometry FromRect(int right, int bottom);

    // Height in device pixels of the "Courier New" face that frame, table and captions use:
    // trunc(S x 80) tenths of a point on a 96 pixels per inch screen, which keeps the letters
    // in proportion to the page whatever the printer's resolution.
    int FramePixelHeight() const;
};

// Pixel height of a font given in tenths of a point, converted as a 96 dpi screen would.
int PointTenthsToPixels(int tenths);

enum class PageKind
{
    Empty,      // outside the job
    Diagram,    // index = diagram page, from 1
    ParamList,  // index = parameter-list page, from 1
    Hmi,        // the HMI screens page
};

struct PageContent
{
    PageKind kind = PageKind::Empty;
    int index = 0;
};

// The sections of a job as the three print options choose them: diagram pages, then the
// parameter list pages, then one page of HMI screens.
struct PrintSections
{
    int diagramPages = 0;  // 0 when diagram pages are not printed
    int paramPages = 0;    // 0 when the parameter list is not printed
    bool hmi = false;

    int PageCount() const { return diagramPages + paramPages + (hmi ? 1 : 0); }
    PageContent Classify(int page) const;
};

// One page of the parameter list: print-order positions first..last inclusive; the first
// block starts at its row firstRow, the last one stops before its row lastRowEnd. Only a
// block taller than a page is split, so firstRow is non-zero only on continuation pages.
struct ParamListPage
{
    int first = 0;
    int firstRow = 0;
    int last = 0;
    int lastRowEnd = 0;

    bool operator==(const ParamListPage &) const = default;
};

inline constexpr int kParamRowsPerPage = 22;
inline constexpr std::size_t kCommentBytesPerLine = 60;
inline constexpr int kPwmRows = 8;

// Cuts the rows of the blocks (in print order) into pages of at most rowsPerPage rows. A
// block that does not fit the rest of a page starts the next one; a block taller than a
// whole page starts a page of its own and continues on the following pages.
std::vector<ParamListPage> PaginateRows(const std::vector<int> &rows, int rowsPerPage = kParamRowsPerPage);

// Cuts a comment (bytes in the project's code page) into lines of budget bytes, the last line
// holding the rest. With a double-byte code page a lead byte (0x81..0xFE) and its trail byte stay
// on one line: a cut that would part them falls one byte earlier.
std::vector<std::string> SplitCommentLines(std::string_view text, std::size_t budget, bool doubleByte);
// Rows the pagination gives a comment of that many bytes: none when empty, else one per full
// budget and one more (so a comment of exactly the budget counts two rows, though it prints on one).
int CommentRows(std::size_t bytes, std::size_t budget);

// "%f" of a value cut to a number of characters, as the parameter list writes presets.
std::string CutFixed(double value, std::size_t chars);

// A timer preset by its time base: base 0 keeps two decimals (four characters below 10,
// five from 10), base 1 one decimal (the same cut at 100), every other base whole units.
std::string FormatTimerPreset(float value, int timeBase);

} // namespace printing
