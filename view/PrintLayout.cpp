#include "view/PrintLayout.h"

#include "platform/Numbers.h"

#include <algorithm>
#include <limits>

namespace printing {

PageGeometry PageGeometry::FromRect(int right, int bottom)
{
    PageGeometry g;
    g.W = right;
    g.H = bottom;
    // Both margins follow the page height, so portrait and landscape sheets of one
    // printer get the same frame thickness.
    g.M = 5 * (bottom / 288);
    g.T = 2 * (bottom / 201);
    const float byWidth = static_cast<float>(right - 2 * g.M) / kDiagramPageWidth;
    const float byHeight = static_cast<float>(bottom - 2 * g.T) / kDiagramPageHeight;
    g.S = std::min(byWidth, byHeight);
    g.u = right / 288;
    g.v = bottom / 201;
    g.o = static_cast<int>(g.S * 3.3333333333333335);
    return g;
}

int PointTenthsToPixels(int tenths)
{
    // Rounded like the system's point-to-height conversion on a 96 dpi screen.
    return std::max(1, (tenths * 96 + 360) / 720);
}

int PageGeometry::FramePixelHeight() const
{
    return PointTenthsToPixels(static_cast<int>(S * 80));
}

PageContent PrintSections::Classify(int page) const
{
    if (page < 1)
        return {};
    if (page <= diagramPages)
        return {PageKind::Diagram, page};
    if (page <= diagramPages + paramPages)
        return {PageKind::ParamList, page - diagramPages};
    if (hmi && page == diagramPages + paramPages + 1)
        return {PageKind::Hmi, 1};
    return {};
}

std::vector<ParamListPage> PaginateRows(const std::vector<int> &rows, int rowsPerPage)
{
    std::vector<ParamListPage> pages;
    if (rows.empty() || rowsPerPage < 1)
        return pages;

    ParamListPage page;
    int used = 0;  // rows taken on the open page
    const int count = static_cast<int>(rows.size());
    for (int pos = 0; pos < count; ++pos) {
        const int height = std::max(1, rows[pos]);
        if (used > 0 && used + height > rowsPerPage) {
            page.last = pos - 1;
            page.lastRowEnd = std::max(1, rows[pos - 1]);
            pages.push_back(page);
            page = ParamListPage{pos, 0, pos, 0};
            used = 0;
        }
        int row = 0;
        while (height - row > rowsPerPage - used) {
            // Only a block taller than a whole page gets here (on an empty page): fill the
            // page and carry the rest over instead of running into the title block.
            row += rowsPerPage - used;
            page.last = pos;
            page.lastRowEnd = row;
            pages.push_back(page);
            page = ParamListPage{pos, row, pos, 0};
            used = 0;
        }
        used += height - row;
    }
    page.last = count - 1;
    page.lastRowEnd = std::max(1, rows.back());
    pages.push_back(page);
    return pages;
}

std::vector<std::string> SplitCommentLines(std::string_view text, std::size_t budget, bool doubleByte)
{
    std::vector<std::string> lines;
    budget = std::max<std::size_t>(budget, 2);
    std::size_t start = 0;
    while (text.size() - start > budget) {
        // Find where the character that holds the budget's last byte begins: when it is a lead
        // byte whose trail lies past the budget, the cut moves in front of it.
        std::size_t end = start;
        while (end < start + budget) {
            const auto byte = static_cast<unsigned char>(text[end]);
            const std::size_t len = doubleByte && byte >= 0x81 && byte <= 0xFE && end + 1 < text.size() ? 2 : 1;
            if (end + len > start + budget)
                break;
            end += len;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end;
    }
    if (start < text.size())
        lines.emplace_back(text.substr(start));
    return lines;
}

int CommentRows(std::size_t bytes, std::size_t budget)
{
    if (bytes == 0 || budget == 0)
        return 0;
    return static_cast<int>(std::min<std::size_t>(bytes / budget + 1, std::numeric_limits<int>::max() / 2));
}

std::string CutFixed(double value, std::size_t chars)
{
    std::string text = platform::FixedText(value, 6);
    if (text.size() > chars)
        text.resize(chars);
    return text;
}

std::string FormatTimerPreset(float value, int timeBase)
{
    switch (timeBase) {
    case 0:
        return CutFixed(value, value < 10 ? 4 : 5);
    case 1:
        return CutFixed(value, value < 100 ? 4 : 5);
    default:
        // Clamped so that a damaged value cannot overflow the conversion.
        return std::to_string(static_cast<long long>(std::clamp(value, -1e15f, 1e15f)));
    }
}

} // namespace printing
