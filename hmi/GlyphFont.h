#pragma once
// Glyphs of GB2312 characters from the 16 x 16 font file "CHS16.FON": 32 bytes per code position,
// rows 0xA1.. of 94 positions 0xA1..0xFE each, no header.
#include "model/Diagram.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

class QIODevice;

namespace hmi {

// Byte offset of the glyph of GB2312 code (hi, lo); nullopt when either byte is outside 0xA1..0xFE.
std::optional<std::int64_t> GbGlyphOffset(std::uint8_t hi, std::uint8_t lo);

// The glyph of a GB2312 code; nullopt without a font, for a code outside the table or when the
// font is too short to hold it.
std::optional<Glyph16> ReadGbGlyph(QIODevice *pFont, std::uint8_t hi, std::uint8_t lo);

// The glyphs of the Chinese characters of a GB2312 text, in order. Bytes below 0xA1 are skipped
// alone; a lead byte whose next byte is not a GB2312 trail byte names no glyph and is skipped
// alone too, so the byte after it is read afresh.
std::vector<Glyph16> GlyphsOfGbText(QIODevice *pFont, std::string_view gb);

} // namespace hmi
