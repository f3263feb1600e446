// Big5 to GB2312 conversion and glyph lookup, on small generated files and on the installed ones.
#include "hmi/Big5Gb.h"
#include "hmi/GlyphFont.h"

#include "platform/CodePage.h"
#include "platform/InstallDir.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using hmi::CBig5GbTable;

namespace {

// A font of n glyphs, glyph i filled with byte i % 256 so each lookup shows where it read.
QByteArray NumberedFont(int n)
{
    QByteArray font;
    for (int i = 0; i < n; ++i)
        font.append(QByteArray(32, static_cast<char>(i % 256)));
    return font;
}

std::vector<std::uint8_t> TableWith(std::uint8_t l, std::uint8_t t, std::uint8_t hi, std::uint8_t lo)
{
    std::vector<std::uint8_t> table(CBig5GbTable::kTableSize, 0);
    table[std::size_t{l} * 512 + std::size_t{t} * 2] = hi;
    table[std::size_t{l} * 512 + std::size_t{t} * 2 + 1] = lo;
    return table;
}

} // namespace

TEST(GbGlyphLookup, OffsetsOfTheFontTable)
{
    EXPECT_EQ(hmi::GbGlyphOffset(0xA1, 0xA1), 0);
    EXPECT_EQ(hmi::GbGlyphOffset(0xB0, 0xA1), 15 * 94 * 32);
    EXPECT_EQ(hmi::GbGlyphOffset(0xFE, 0xFE), (93 * 94 + 93) * 32);
    EXPECT_FALSE(hmi::GbGlyphOffset(0xA1, 0x41));
    EXPECT_FALSE(hmi::GbGlyphOffset(0xFF, 0xA1));
}

TEST(GbGlyphLookup, ShortFontsAndNoFontGiveNoGlyph)
{
    QByteArray font = NumberedFont(94 * 2);
    QBuffer buffer(&font);
    buffer.open(QIODevice::ReadOnly);
    EXPECT_EQ((*hmi::ReadGbGlyph(&buffer, 0xA2, 0xA2))[31], 95);
    // Past the end of a short font, and without a font, there is no glyph.
    EXPECT_FALSE(hmi::ReadGbGlyph(&buffer, 0xA4, 0xA1));
    EXPECT_FALSE(hmi::ReadGbGlyph(nullptr, 0xA1, 0xA1));
    // A character whose glyph would lie beyond the short font shows the crossed box.
    const auto text = hmi::GlyphsOfText(&buffer, QStringLiteral("、中"), false, nullptr);
    ASSERT_EQ(text.glyphs.size(), 2u);
    EXPECT_EQ(text.glyphs[0][0], 1);
    EXPECT_EQ(text.glyphs[1], hmi::MissingGlyph());
    EXPECT_EQ(text.missing, QStringLiteral("中"));
}

TEST(Big5Conversion, ConvertsPerCharacter)
{
    CBig5GbTable table;
    table.SetTable(TableWith(0xA4, 0x40, 0xD2, 0xBB));
    // ASCII passes; the Big5 pair after it is still read as one character.
    EXPECT_EQ(table.Convert("x\xA4\x40y"), "x\xD2\xBBy");
    // A pair the table does not cover, and a lead byte at the end, give nothing.
    EXPECT_EQ(table.Convert("\xA5\x40" "z\xA4"), "z");
}

TEST(Big5Conversion, ShortAndMissingTables)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CBig5GbTable table;
    EXPECT_EQ(table.Load(dir.filePath("none.dat")), CBig5GbTable::LoadResult::Missing);
    EXPECT_FALSE(table.IsLoaded());

    auto full = TableWith(0x81, 0x40, 0xB0, 0xA1);
    full[0xF9 * 512 + 0xD5 * 2] = 0xB0;
    const QString shortPath = dir.filePath("short.dat");
    {
        QFile file(shortPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(reinterpret_cast<const char *>(full.data()), 0x90 * 512);
    }
    // A read-only table opens: nothing is ever written to it.
    QFile::setPermissions(shortPath, QFileDevice::ReadOwner);
    EXPECT_EQ(table.Load(shortPath), CBig5GbTable::LoadResult::Short);
    EXPECT_EQ(table.Convert("\x81\x40"), "\xB0\xA1");
    EXPECT_EQ(table.Convert("\xF9\xD5"), "") << "entries beyond the part read are unknown";
}

TEST(Big5Conversion, InstalledTableAndFontAgreeWithTheCodecs)
{
    CBig5GbTable table;
    ASSERT_EQ(table.Load(QDir(platform::DefaultInstallDir()).filePath("b2g.dat")), CBig5GbTable::LoadResult::Loaded);
    const QString text = QStringLiteral("中文");
    const std::string big5 = platform::FromUnicode(text, platform::CodePage::Big5);
    const std::string gbk = platform::FromUnicode(text, platform::CodePage::Gbk);
    EXPECT_EQ(table.Convert(big5), gbk);

    QFile font(QDir(platform::DefaultInstallDir()).filePath("CHS16.FON"));
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    const auto glyphs = hmi::GlyphsOfText(&font, text, false, nullptr).glyphs;
    ASSERT_EQ(glyphs.size(), 2u);
    EXPECT_NE(glyphs[0], Glyph16{});
    EXPECT_NE(glyphs[0], glyphs[1]);
    EXPECT_NE(glyphs[0], hmi::MissingGlyph());

    // Through the installed table and font, a Traditional project's 國 shows the glyph of 国, and a
    // character the table can only give as the white square is named instead of drawn as one.
    const auto traditional = hmi::GlyphsOfText(&font, QStringLiteral("國国朮"), true, &table);
    ASSERT_EQ(traditional.glyphs.size(), 3u);
    EXPECT_EQ(traditional.glyphs[0], traditional.glyphs[1]);
    EXPECT_EQ(traditional.glyphs[2], hmi::MissingGlyph());
    EXPECT_EQ(traditional.missing, QStringLiteral("朮"));
}
