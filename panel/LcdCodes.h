#pragma once
// The emulated LCD's cell codes. A code is the id of a 10 x 18 character bitmap of the language
// library; two lead codes make a cell pair that shows one 16 x 16 glyph, the second cell holding the
// glyph's index in its table instead of a code.
#include "model/ItemType.h"

#include <cstddef>

namespace lcd {

inline constexpr int kColumns = 12;
inline constexpr int kBufferLines = 12;
inline constexpr int kBufferCells = kColumns * kBufferLines; // 144
inline constexpr int kVisibleLines = 4;
inline constexpr int kWindowCells = kColumns * kVisibleLines; // 48
inline constexpr int kCellRows = 7;                           // rows of cell rectangles of the layout
inline constexpr int kCellRects = kColumns * kCellRows;       // 84

inline constexpr LcdCode kBlank = 279;
inline constexpr LcdCode kSolid = 506;     // block cursor, "on" marker of the run screen
inline constexpr LcdCode kColon = 305;
inline constexpr LcdCode kMenuMarker = 309; // ">"
inline constexpr LcdCode kLeadFixed = 1216; // next cell: index in the fixed vocabulary (0..95)
inline constexpr LcdCode kLeadUser = 1210;  // next cell: index in the user glyphs (0..39)
inline constexpr int kUnderlineBitmap = 514;
inline constexpr int kFixedGlyphSlots = 96;
inline constexpr int kUserGlyphSlots = 40;

inline constexpr int kBitmapWidth = 10;
inline constexpr int kBitmapHeight = 18;
inline constexpr int kLinePitch = 21;

// Character to code as the menus write values and names: digits and letters are ch + 247, "-", "."
// and ":" their own codes, everything else (bytes from 0x80 too) a blank.
LcdCode CharToLcdCode(char ch);
// Any byte to its code, (ch AND 0xFF) + 247: the HMI screens' hexadecimal digits and text bytes.
LcdCode HexCharToLcdCode(unsigned int ch);

constexpr bool IsLeadCode(LcdCode code)
{
    return code == kLeadFixed || code == kLeadUser;
}

// Whether the index cell after a lead code names a glyph of that lead's table.
constexpr bool IsGlyphIndexValid(LcdCode lead, int index)
{
    if (lead == kLeadFixed)
        return index >= 0 && index < kFixedGlyphSlots;
    if (lead == kLeadUser)
        return index >= 0 && index < kUserGlyphSlots;
    return false;
}

} // namespace lcd
