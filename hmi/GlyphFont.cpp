/*
 * Finds the font pictures for typed text. GlyphsOfText takes one character at a time, has
 * GbCodeOfCharacter choose its GB2312 code and ReadGbGlyph fetch the 32 bytes at the offset
 * GbGlyphOffset computes. A failure at either step comes back as nullopt and ends in MissingGlyph,
 * so the number of glyphs still matches the number of characters outside ASCII.
 */
#include "hmi/GlyphFont.h"

#include "hmi/Big5Gb.h"
#include "platform/CodePage.h"

#include <QIODevice>

#include <algorithm>

namespace hmi {

namespace {

constexpr GbCode kWhiteSquare{0xA1, 0xF5};

bool IsGbByte(std::uint8_t b)
{
    return b >= 0xA1 && b <= 0xFE;
}

std::optional<GbCode> TwoByteCode(const std::optional<std::string> &bytes)
{
    if (!bytes || bytes->size() != 2)
        return std::nullopt;
    return GbCode{static_cast<std::uint8_t>((*bytes)[0]), static_cast<std::uint8_t>((*bytes)[1])};
}

std::optional<GbCode> Gb2312Code(const QString &character)
{
    const auto code = TwoByteCode(platform::FromUnicodeExact(character, platform::CodePage::Gbk));
    // GBK also has two-byte codes with a trail below 0xA1, which have no position in the font, so
    // both bytes are checked.
    if (!code || !IsGbByte((*code)[0]) || !IsGbByte((*code)[1]))
        return std::nullopt;
    return code;
}

} // namespace

std::optional<std::int64_t> GbGlyphOffset(std::uint8_t hi, std::uint8_t lo)
{
    if (!IsGbByte(hi) || !IsGbByte(lo))
        return std::nullopt;
    // 0xB0 0xA1 gives (15 * 94 + 0) * 32 = 45120; the last code, 0xFE 0xFE, gives 282720.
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

std::optional<GbCode> GbCodeOfCharacter(char32_t ch, bool bBig5, const CBig5GbTable *pTable)
{
    const QString character = QString::fromUcs4(&ch, 1);
    if (bBig5 && pTable) {
        if (const auto big5 = TwoByteCode(platform::FromUnicodeExact(character, platform::CodePage::Big5))) {
            // The table gives the white square for a character GB2312 has no form of.
            const auto gb = pTable->Lookup((*big5)[0], (*big5)[1]);
            // A typed white square is the one character for which that answer is right. Whatever
            // is refused here still gets a try through Gb2312Code below.
            if (gb && IsGbByte((*gb)[0]) && IsGbByte((*gb)[1]) && (*gb != kWhiteSquare || ch == U'\u25A1'))
                return gb;
        }
    }
    return Gb2312Code(character);
}

const Glyph16 &MissingGlyph()
{
    static const Glyph16 glyph = [] {
        Glyph16 g{};
        const auto set = [&g](int x, int y) {
            // Two bytes make a row and the top bit is the leftmost pixel: x = 14, y = 1 sets bit
            // 0x02 of byte 3.
            g[static_cast<std::size_t>(y * 2 + x / 8)] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        };
        for (int i = 1; i <= 14; ++i) {
            set(i, 1);
            set(i, 14);
            set(1, i);
            set(14, i);
            set(i, i);
            set(15 - i, i);
        }
        return g;
    }();
    return glyph;
}

TextGlyphs GlyphsOfText(QIODevice *pFont, const QString &text, bool bBig5, const CBig5GbTable *pTable)
{
    TextGlyphs out;
    // UCS-4 makes a character outside the BMP one element, where UTF-16 would give two surrogates
    // and so two glyphs.
    for (const char32_t ch : text.toUcs4()) {
        if (ch < 0x80)
            continue;
        std::optional<Glyph16> glyph;
        if (const auto code = GbCodeOfCharacter(ch, bBig5, pTable))
            glyph = ReadGbGlyph(pFont, (*code)[0], (*code)[1]);
        // An empty picture is a code position the font leaves blank; only the ideographic space
        // is meant to look like that.
        if (glyph && (*glyph != Glyph16{} || ch == U'\u3000')) {
            out.glyphs.push_back(*glyph);
            continue;
        }
        out.glyphs.push_back(MissingGlyph());
        const QString character = QString::fromUcs4(&ch, 1);
        if (!out.missing.contains(character))
            out.missing += character;
    }
    return out;
}

} // namespace hmi
