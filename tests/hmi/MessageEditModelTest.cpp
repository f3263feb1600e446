// The LCD message editor's slots: conversion of typed text into user glyphs, clearing, the layout.
#include "hmi/MessageEditModel.h"

#include "hmi/Big5Gb.h"
#include "hmi/GlyphFont.h"

#include <QBuffer>

#include <gtest/gtest.h>

using hmi::CMessageEditModel;

namespace {

// A font of every GB2312 position whose glyph names its position in its first two bytes, except
// the glyph of 字 (0xD7 0xD6), which is left blank as a font without it would.
class MessageEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int hi = 0xA1; hi <= 0xFE; ++hi)
            for (int lo = 0xA1; lo <= 0xFE; ++lo)
                data.append(Glyph(static_cast<std::uint8_t>(hi), static_cast<std::uint8_t>(lo)));
        font.setBuffer(&data);
        font.open(QIODevice::ReadOnly);
    }

    static QByteArray Glyph(std::uint8_t hi, std::uint8_t lo)
    {
        if (hi == 0xD7 && lo == 0xD6)
            return QByteArray(32, 0);
        QByteArray glyph(32, '\x55');
        glyph[0] = static_cast<char>(hi);
        glyph[1] = static_cast<char>(lo);
        return glyph;
    }

    static Glyph16 G(std::uint8_t hi, std::uint8_t lo)
    {
        Glyph16 glyph{};
        const QByteArray bytes = Glyph(hi, lo);
        std::copy(bytes.begin(), bytes.end(), glyph.begin());
        return glyph;
    }

    // The Big5 table of the cases below: 國 -> 国, 中 -> 中, 會 -> 会, and 朮, which GB2312 has
    // no form of, -> the white square.
    static hmi::CBig5GbTable Table()
    {
        std::vector<std::uint8_t> table(hmi::CBig5GbTable::kTableSize, 0);
        const auto map = [&table](int big5, int gb) {
            table[static_cast<std::size_t>((big5 >> 8) * 512 + (big5 & 0xFF) * 2)] = static_cast<std::uint8_t>(gb >> 8);
            table[static_cast<std::size_t>((big5 >> 8) * 512 + (big5 & 0xFF) * 2 + 1)] =
                static_cast<std::uint8_t>(gb & 0xFF);
        };
        map(0xB0EA, 0xB9FA);
        map(0xA4A4, 0xD6D0);
        map(0xB77C, 0xBBE1);
        map(0xA5BA, 0xA1F5);
        hmi::CBig5GbTable b2g;
        b2g.SetTable(std::move(table));
        return b2g;
    }

    QByteArray data;
    QBuffer font;
    CMessageEditModel model;
};

} // namespace

// Text as an input method commits it: Simplified and Traditional characters mixed, characters
// outside GB2312, one outside Unicode's first plane and one the font lacks. Every character takes
// its own slot; one without a glyph gets the crossed box and is named, once.
TEST_F(MessageEditTest, EveryCharacterTakesOneSlotAndMissingOnesAreNamed)
{
    const Glyph16 box = hmi::MissingGlyph();
    struct Case
    {
        const char *what;
        bool bBig5;
        QString text;
        std::vector<Glyph16> glyphs;
        QString missing;
    };
    const Case cases[] = {
        {"為 is GBK only", false, QStringLiteral("为為中"), {G(0xCE, 0xAA), box, G(0xD6, 0xD0)}, QStringLiteral("為")},
        {"會 is GBK only", false, QStringLiteral("會中"), {box, G(0xD6, 0xD0)}, QStringLiteral("會")},
        {"Simplified project", false, QStringLiteral("國国a𠀀字國"),
         {box, G(0xB9, 0xFA), box, box, box}, QStringLiteral("國𠀀字")},
        {"Traditional project", true, QStringLiteral("國国中會 朮𠀀字"),
         {G(0xB9, 0xFA), G(0xB9, 0xFA), G(0xD6, 0xD0), G(0xBB, 0xE1), box, box, box}, QStringLiteral("朮𠀀字")},
    };
    const hmi::CBig5GbTable b2g = Table();
    for (const Case &c : cases) {
        CMessageEditModel m;
        m.m_nSlot = 38;
        m.m_strText = c.text;
        EXPECT_EQ(m.OnConvertText(c.bBig5, &b2g, &font), CMessageEditModel::ConvertResult::Done) << c.what;
        for (std::size_t i = 0; i < c.glyphs.size(); ++i)
            EXPECT_EQ(m.m_glyphs[(38 + i) % 40], c.glyphs[i]) << c.what << ", character " << i;
        EXPECT_EQ(m.m_nSlot, static_cast<int>((38 + c.glyphs.size()) % 40)) << c.what;
        EXPECT_EQ(m.m_strMissing, c.missing) << c.what;
        EXPECT_TRUE(m.m_strText.isEmpty()) << c.what;
        EXPECT_EQ(m.m_bModified, 1) << c.what;
    }
}

TEST_F(MessageEditTest, ThreeCharactersFromSlot38WrapToSlot1)
{
    model.m_nSlot = 38;
    model.m_strText = QStringLiteral("中文字");
    EXPECT_EQ(model.OnConvertText(false, nullptr, &font), CMessageEditModel::ConvertResult::Done);
    EXPECT_EQ(model.m_glyphs[38], G(0xD6, 0xD0));
    EXPECT_EQ(model.m_glyphs[39], G(0xCE, 0xC4));
    EXPECT_EQ(model.m_glyphs[0], hmi::MissingGlyph());
    EXPECT_EQ(model.m_nSlot, 1);
    EXPECT_EQ(model.m_bModified, 1);
    EXPECT_TRUE(model.m_strText.isEmpty());
}

TEST_F(MessageEditTest, AsciiTextChangesNoSlot)
{
    model.m_strText = QStringLiteral("abc");
    model.OnConvertText(false, nullptr, &font);
    EXPECT_EQ(model.m_bModified, 0);
    EXPECT_EQ(model.m_nSlot, 0);
    EXPECT_TRUE(model.m_strText.isEmpty());
    EXPECT_TRUE(model.m_strMissing.isEmpty());
}

// Without the table nothing is converted and the text stays to be tried again.
TEST_F(MessageEditTest, Big5TextGoesThroughTheTableOrIsKept)
{
    hmi::CBig5GbTable none;
    model.m_strText = QStringLiteral("國中");
    EXPECT_EQ(model.OnConvertText(true, &none, &font), CMessageEditModel::ConvertResult::NoTable);
    EXPECT_EQ(model.m_bModified, 0);
    EXPECT_EQ(model.m_strText, QStringLiteral("國中"));
    const hmi::CBig5GbTable b2g = Table();
    EXPECT_EQ(model.OnConvertText(true, &b2g, &font), CMessageEditModel::ConvertResult::Done);
    EXPECT_EQ(model.m_glyphs[0], G(0xB9, 0xFA));
    EXPECT_EQ(model.m_glyphs[1], G(0xD6, 0xD0));
}

TEST_F(MessageEditTest, WithoutAFontNothingIsLookedUpAndTheTextStays)
{
    model.m_strText = QStringLiteral("中");
    EXPECT_EQ(model.OnConvertText(false, nullptr, nullptr), CMessageEditModel::ConvertResult::NoFont);
    EXPECT_EQ(model.m_bModified, 0);
    EXPECT_EQ(model.m_strText, QStringLiteral("中"));
}

TEST_F(MessageEditTest, ClearingTheLastSlotMovesToTheFirst)
{
    model.m_glyphs[39].fill(0xFF);
    model.m_nSlot = 39;
    model.OnClearSlot();
    EXPECT_EQ(model.m_glyphs[39], Glyph16{});
    EXPECT_EQ(model.m_nSlot, 0);
    EXPECT_EQ(model.m_bModified, 1);
}

TEST_F(MessageEditTest, SlotsUnderThePointerInBothLayouts)
{
    EXPECT_EQ(model.SlotAt({15, 20}), 0);
    EXPECT_EQ(model.SlotAt({15 + 22 * 19 + 19, 20 + 22 + 19}), 39);
    EXPECT_EQ(model.SlotAt({35, 20}), -1);
    model.m_bHighDpi = 1;
    EXPECT_TRUE(model.OnLButtonDown({50 + 24 * 3, 30 + 24}));
    EXPECT_EQ(model.m_nSlot, 23);
    EXPECT_FALSE(model.OnLButtonDown({0, 0}));
    EXPECT_EQ(model.m_nSlot, 23);
}
