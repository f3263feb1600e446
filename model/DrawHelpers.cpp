#include "model/DrawHelpers.h"
#include "model/Item.h"
#include "platform/Dc.h"
#include "platform/ResourceLibrary.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace modeldraw {

int Trunc(double value)
{
    return platform::Trunc(value);
}

int PageAtY(int nY)
{
    return nY / g_nPageHeight + 1;
}

void PrepareBlock(CItemBase &item, Transform &t)
{
    item.m_ptScreen = {Trunc(item.m_nX * static_cast<double>(t.zoom) + t.orgX),
                       Trunc(item.m_nY * static_cast<double>(t.zoom) + t.orgY)};
    item.m_nPage = PageAtY(item.m_nY);
    // Compares the page's bottom edge (diagram units) with the block's top in device units of this
    // call: at zoom 1 and origin 0 the distance to the page end.
    if (std::int64_t{item.m_nPage} * g_nPageHeight - item.m_ptScreen.y > 48)
        item.m_nPage2 = item.m_nPage + 1;
    if (item.m_bPageMode) {
        int nPage = 0;
        if (item.m_nPage == item.m_nDrawPage)
            nPage = item.m_nPage;
        else if (item.m_nPage2 == item.m_nDrawPage)
            nPage = item.m_nPage2;
        if (nPage != 0)
            t.scrollY = Trunc((nPage - 1) * static_cast<double>(g_nPageHeight) * t.zoom + t.scrollY);
    }
}

QImage BlockPicture(int nPictureId)
{
    if (nPictureId == 0)
        return {};
    return platform::CurrentLibrary().LoadBitmap(nPictureId);
}

QImage PrintedBlockPicture(int nPictureId)
{
    if (nPictureId == 0)
        return {};
    return platform::BaseLibrary().LoadBitmap(nPictureId);
}

namespace {

// The font of a block face at the size last asked for. Every block of every repaint asks for one of
// the same few fonts; making the face's name and looking it up among all fonts made costs more than
// keeping the last one per face. The font is the one the platform makes for that face and size.
const QFont &BlockFont(const char *face, int tenths)
{
    struct Made
    {
        std::string face;
        int tenths;
        QFont font;
    };
    thread_local std::vector<Made> made;
    auto it = std::find_if(made.begin(), made.end(), [face](const Made &m) { return m.face == face; });
    if (it == made.end()) {
        if (made.size() >= 8)
            made.clear(); // a bound, should a caller ever build face names
        it = made.insert(made.end(),
                         Made{face, tenths, platform::PointFont(QString::fromLatin1(face), tenths)});
    } else if (it->tenths != tenths) {
        it->tenths = tenths;
        it->font = platform::PointFont(QString::fromLatin1(face), tenths);
    }
    return it->font;
}

} // namespace

ScopedBlockFont::ScopedBlockFont(CDC *pDC, const char *face, float zoom) : m_pDC(pDC)
{
    if (m_pDC)
        m_previous = m_pDC->SelectFont(BlockFont(face, Trunc(zoom * 100.0)));
}

ScopedBlockFont::~ScopedBlockFont()
{
    if (m_pDC && m_previous)
        m_pDC->SelectFont(*m_previous);
}

namespace {

// In 64 bits: a name from a file may be long and a block may stand near the integer limits.
double CentredLeft(int x, int width, const std::string &text)
{
    // Integer division truncates toward zero, as the layout of names always has.
    const std::int64_t shift = (std::int64_t{width} - 8 * static_cast<std::int64_t>(text.size())) / 2;
    return static_cast<double>(x + shift);
}

} // namespace

void DrawBlockTexts(CDC *pDC, const CItemBase &item, const Transform &t, int width, bool bJunction)
{
    if (!pDC)
        return;
    pDC->SetBkMode(BkMode::Transparent);
    if (!item.m_strComment.empty()) {
        const int above = bJunction ? 16 : 32;
        pDC->TextOut(t.X(CentredLeft(item.m_nX, width, item.m_strComment)), t.Y(double(item.m_nY) - above),
                     item.m_strComment);
    }
    if (!bJunction)
        pDC->TextOut(t.X(CentredLeft(item.m_nX, width, item.m_strName)), t.Y(double(item.m_nY) - 16), item.m_strName);
}

void DrawBlockPicture(CDC *pDC, const QImage &picture, const CItemBase &item, const Transform &t, int srcW, int srcH,
                      int width, int height)
{
    if (!pDC || picture.isNull())
        return;
    pDC->StretchBlt(t.X(item.m_nX), t.Y(item.m_nY), t.Len(width), t.Len(height), picture, 0, 0, srcW, srcH,
                    RasterOp::SrcAnd);
}

void DrawSelectionMarks(CDC *pDC, const CItemBase &item, const Transform &t, int width, int height)
{
    if (!pDC)
        return;
    const QBrush previous = pDC->SelectBrush(platform::SolidBrush(QColor(250, 0, 0)));
    const int x = item.m_nX;
    const int y = item.m_nY;
    pDC->Rectangle(t.Rect(x - 4, y - 4, x + 4, y + 4));
    pDC->Rectangle(t.Rect(x + width - 4, y - 4, x + width + 4, y + 4));
    pDC->Rectangle(t.Rect(x - 4, y + height - 4, x + 4, y + height + 4));
    pDC->Rectangle(t.Rect(x + width - 4, y + height - 4, x + width + 4, y + height + 4));
    pDC->SelectBrush(previous);
}

void DrawCaption(CDC *pDC, const CItemBase &item, const Transform &t, const std::string &text, bool bKeepColour)
{
    if (!pDC)
        return;
    if (!bKeepColour)
        pDC->SetTextColor(QColor(0, 0, 250));
    const int top = t.Y(double(item.m_nY) + 60);
    CRect rect{t.X(item.m_nX), top, t.X(item.m_nX), top};
    pDC->DrawText(text, rect, DT_LEFT | DT_CALCRECT);
    pDC->DrawText(text, rect, DT_LEFT);
    if (!bKeepColour)
        pDC->SetTextColor(QColor(0, 0, 0));
}

} // namespace modeldraw
