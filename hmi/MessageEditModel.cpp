/*
 * Holds the glyph slots, the current slot and the text without any widget. Clearing and putting a
 * glyph both change the current slot and then step to the next, wrapping after the last. Painting
 * and hit testing share one set of slot rectangles.
 */
#include "hmi/MessageEditModel.h"

#include "hmi/Big5Gb.h"
#include "hmi/GlyphFont.h"

#include <QIODevice>

namespace hmi {

void CMessageEditModel::OnClearSlot()
{
    m_bModified = 1;
    m_glyphs[static_cast<std::size_t>(m_nSlot)].fill(0);
    m_nSlot = (m_nSlot + 1) % kSlots;
}

void CMessageEditModel::PutGlyph(const Glyph16 &glyph)
{
    m_bModified = 1;
    m_glyphs[static_cast<std::size_t>(m_nSlot)] = glyph;
    m_nSlot = (m_nSlot + 1) % kSlots;
}

// The early returns keep m_strText for another try. Glyphs go in from the current slot on: three
// of them starting at slot 38 fill 38, 39 and 0.
CMessageEditModel::ConvertResult CMessageEditModel::OnConvertText(bool bBig5, const CBig5GbTable *pTable,
                                                                  QIODevice *pFont)
{
    m_strMissing.clear();
    if (!pFont || !pFont->isOpen())
        return ConvertResult::NoFont;
    // Without the table Traditional characters would be looked up under the wrong codes.
    if (bBig5 && (!pTable || !pTable->IsLoaded()))
        return ConvertResult::NoTable;
    TextGlyphs converted = GlyphsOfText(pFont, m_strText, bBig5, pTable);
    for (const Glyph16 &glyph : converted.glyphs)
        PutGlyph(glyph);
    m_strMissing = std::move(converted.missing);
    m_strText.clear();
    return ConvertResult::Done;
}

QRect CMessageEditModel::SlotRect(int nSlot) const
{
    // Two rows of twenty: slot 23 is row 1, column 3, at (81, 42) in the normal layout.
    const int row = nSlot / 20;
    const int col = nSlot % 20;
    if (m_bHighDpi)
        return {50 + 24 * col, 30 + 24 * row, 20, 20};
    return {15 + 22 * col, 20 + 22 * row, 20, 20};
}

QRect CMessageEditModel::SlotBarRect(int nSlot) const
{
    const QRect slot = SlotRect(nSlot);
    return {slot.left(), slot.top() + 18, 20, 2};
}

int CMessageEditModel::SlotAt(QPoint point) const
{
    // The gaps between slots belong to none and give -1, which leaves the selection unchanged on a
    // click.
    for (int s = 0; s < kSlots; ++s)
        if (SlotRect(s).contains(point))
            return s;
    return -1;
}

bool CMessageEditModel::OnLButtonDown(QPoint point)
{
    const int slot = SlotAt(point);
    if (slot < 0)
        return false;
    m_nSlot = slot;
    return true;
}

QString CMessageEditModel::LimitText(const QString &text)
{
    return text.left(kMaxTextChars);
}

} // namespace hmi
