#pragma once
// Glyphs of GB2312 characters from the 16 x 16 font file "CHS16.FON": 32 bytes per code position,
// rows 0xA1.. of 94 positions 0xA1..0xFE each, no header.
#include "model/Diagram.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

class QIODevice;

namespace hmi {

class CBig5GbTable;

using GbCode = std::array<std::uint8_t, 2>;

// Byte offset of the glyph of GB2312 code (hi, lo); nullopt when either byte is outside 0xA1..0xFE.
std::optional<std::int64_t> GbGlyphOffset(std::uint8_t hi, std::uint8_t lo);

// The glyph of a GB2312 code; nullopt without a font, for a code outside the table or when the
// font is too short to hold it.
std::optional<Glyph16> ReadGbGlyph(QIODevice *pFont, std::uint8_t hi, std::uint8_t lo);

// The GB2312 code whose glyph shows one typed character, nullopt when the font cannot show it.
// In a Big5 project a character Big5 holds goes through the table (國 becomes 国); a character
// Big5 lacks but GB2312 holds (a Simplified one) is taken as it is, as in a GBK project. A
// GBK-only character (為 in a Simplified project) has no GB2312 code, nor has a Big5 character
// the table can only give as the white square.
std::optional<GbCode> GbCodeOfCharacter(char32_t ch, bool bBig5, const CBig5GbTable *pTable);

// A box with a cross: what a slot shows for a character the font has no glyph for.
const Glyph16 &MissingGlyph();

struct TextGlyphs
{
    std::vector<Glyph16> glyphs; // one per character that is not ASCII, in order
    QString missing;             // the characters shown as MissingGlyph, each once, in order
};

// The glyphs of the Chinese characters of typed text. Every character outside ASCII takes one
// glyph whole (never a byte of it); one without a glyph in the font gets MissingGlyph and is
// named in missing. ASCII characters make no glyph.
TextGlyphs GlyphsOfText(QIODevice *pFont, const QString &text, bool bBig5, const CBig5GbTable *pTable);

} // namespace hmi
