#pragma once
// State of the LCD message editor: forty 16 x 16 user glyph slots filled from typed Chinese text.
#include "model/Diagram.h"

#include <QPoint>
#include <QRect>
#include <QString>

#include <array>

class QIODevice;

namespace hmi {

class CBig5GbTable;

class CMessageEditModel
{
public:
    static constexpr int kSlots = 40;
    static constexpr int kMaxTextChars = 48;

    // Why a conversion made no glyph although the text held characters.
    enum class ConvertResult
    {
        Done,    // every character was looked up (a text without Chinese characters too)
        NoFont,  // the font file is not open: nothing can be looked up; the text is kept
        NoTable, // Big5 input without the conversion table: the text is kept
    };

    std::array<Glyph16, kSlots> m_glyphs{};
    int m_nSlot = 0;
    int m_bModified = 0;
    int m_bHighDpi = 0;
    QString m_strText;    // the edit's text, as the input method gave it
    QString m_strMissing; // characters of the last conversion the font has no glyph for

    // Clears the current slot and moves to the next one (39 wraps to 0).
    void OnClearSlot();

    // Puts the glyph of each Chinese character of the text into the next slots (GlyphsOfText): in
    // a Big5 project through the table. A character without a glyph takes a slot with the
    // placeholder and is listed in m_strMissing. The text is emptied once it was converted.
    ConvertResult OnConvertText(bool bBig5, const CBig5GbTable *pTable, QIODevice *pFont);

    // Makes the slot under a point current; false when the point is on no slot.
    bool OnLButtonDown(QPoint point);
    // Index of the slot under a point, -1 for none.
    int SlotAt(QPoint point) const;

    QRect SlotRect(int nSlot) const;
    QRect SlotBarRect(int nSlot) const;

    // Keeps the edit within its limit of characters (not bytes).
    static QString LimitText(const QString &text);

private:
    void PutGlyph(const Glyph16 &glyph);
};

} // namespace hmi
