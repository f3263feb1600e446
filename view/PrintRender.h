#pragma once

// Drawing of the printed pages that does not need the diagram itself: the page frame with its
// title block, one page of the block parameter list from prepared rows, and the page of HMI
// screens from prepared LCD cells. The view gathers the data (PrintView.cpp) and these
// functions only draw, so a page can be rendered to a PDF or an image from plain data.

#include "platform/Dc.h"
#include "view/PrintLayout.h"

#include <QImage>
#include <QString>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace printing {

// Face of every printed text but the block captions.
inline const QString kPrintFace = QStringLiteral("Courier New");

// The texts of the title block: the seven labels (rows 1 to 4 of the first column, rows 1 to 3
// of the third) and the six project information texts in the project's code page.
struct TitleBlockTexts
{
    std::array<QString, 7> labels;
    std::array<std::string, 6> info;
};

// Blanks the margins and the title area (whatever the diagram content drew there), then draws
// the frame, the title block lines, the labels, the project texts and the page number.
void DrawPageFrame(CDC &dc, const PageGeometry &g, const TitleBlockTexts &texts, int page);

// One block of the parameter list as it prints: the name in column 1, the kind text and the
// settings in columns 2 and 3 of the first rows (one settings text per row; a PWM block has
// eight), then the comment lines in column 2 of the rows below.
struct ParamEntry
{
    std::string name;                   // project code page
    QString kind;                       // kind text, with its mode in brackets where it has one
    double kindColumn = 24;             // in column units from the left margin
    std::vector<QString> settings;      // at least one row, possibly empty text
    double settingsColumn = 232;
    QString settings2;                  // the second preset of a two-time timer
    std::vector<std::string> comment;   // comment lines, project code page
    int commentRows = 0;                // rows the pagination gives the comment (at least its lines)

    int Rows() const
    {
        return static_cast<int>(std::max<std::size_t>(1, settings.size()) +
                                std::max(comment.size(), static_cast<std::size_t>(std::max(0, commentRows))));
    }
};

struct ParamHeaders
{
    QString name;     // over column 1
    QString kind;     // over column 2
    QString settings; // over column 3
};

// Draws one page of the list: the header row, then the rows of the entries that the page
// holds, each block closed by a line under its last row on the page.
void DrawParamListPage(CDC &dc, const PageGeometry &g, const ParamHeaders &headers,
                       const std::vector<ParamEntry> &entries, const ParamListPage &page);

// The 48 LCD cells of one HMI screen, four lines of twelve.
using LcdScreen = std::array<int, 48>;
inline constexpr int kHmiScreens = 15;
inline constexpr int kLeadFixedGlyph = 1216;
inline constexpr int kLeadUserGlyph = 1210;
inline constexpr int kBlankCell = 279;

// Where the HMI page takes its pictures from: the LCD character bitmap of a code (null when
// the library has none), and the 32 bytes of a 16x16 glyph by lead code and index (null when
// the index lies outside its table).
struct LcdSources
{
    std::function<QImage(int code)> bitmap;
    std::function<const unsigned char *(int lead, int index)> glyph;
};

// The page of the fifteen HMI screens in a grid of four columns, captioned H01 to H0F.
void DrawHmiScreens(CDC &dc, int rightMargin, int leftMargin, int topMargin, int textTop, const CRect &rect,
                    float scale, const std::array<LcdScreen, kHmiScreens> &screens, const LcdSources &sources);

// One LCD cell at (x, y): a character bitmap (lead 0) or a 16x16 glyph of lead code 1216 or 1210.
void DrawLcdCell(CDC &dc, int x, int y, int lead, int code, float scale, const LcdSources &sources);

} // namespace printing
