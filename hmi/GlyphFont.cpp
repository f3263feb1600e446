#include "hmi/GlyphFont.h"

#include <QIODevice>

#include <algorithm>

namespace hmi {

namespace {

bool IsGbByte(std::uint8_t b)
{
    return b >= 0xA1 && b <= 0xFE;
}

} // namespace

std::optional<std::int64_t> GbGlyphOffset(std::uint8_t hi, std::uint8_t lo)
{
    if (!IsGbByte(hi) || !IsGbByte(lo))
        return std::nullopt;
    return (std::int64_t{hi - 0xA1} * 94 + (lo - 0xA1)) * 32;
}

std::optional<Glyph16> ReadGbGlyph(QIODevice *pFont, std::uint8_t hi, std::uint8_t lo)
{
    const auto offset = GbGlyphOffset(hi, lo);
    if (!pFont || !offset || !pFont->isOpen() || !pFont->seek(*offset))
        return std::nullopt;
    Glyph16 glyph{};
    const qint64 n = pFont->read(reinterpret_cast<char *>(glyph.data()), static_cast<qint64>(glyph.size()));
    if (n != static_cast<qint64>(glyph.size()))
        return std::nullopt;
    return glyph;
}

std::vector<Glyph16> GlyphsOfGbText(QIODevice *pFont, std::string_view gb)
{
    std::vector<Glyph16> glyphs;
    for (std::size_t i = 0; i < gb.size(); ++i) {
        const auto hi = static_cast<std::uint8_t>(gb[i]);
        if (!IsGbByte(hi) || i + 1 >= gb.size())
            continue;
        const auto lo = static_cast<std::uint8_t>(gb[i + 1]);
        if (!IsGbByte(lo))
            continue;
        ++i;
        if (auto glyph = ReadGbGlyph(pFont, hi, lo))
            glyphs.push_back(*glyph);
    }
    return glyphs;
}

} // namespace hmi
