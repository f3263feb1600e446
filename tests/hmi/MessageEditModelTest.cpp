// The LCD message editor's slots: conversion of typed text into user glyphs, clearing, the layout.
#include "hmi/MessageEditModel.h"

#include "hmi/Big5Gb.h"

#include <QBuffer>

#include <gtest/gtest.h>

using hmi::CMessageEditModel;

namespace {

class MessageEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (int i = 0; i < 94 * 2; ++i)
            data.append(QByteArray(32, static_cast<char>(i + 1)));
        font.setBuffer(&data);
        font.open(QIODevice::ReadOnly);
    }

    QByteArray data;
    QBuffer font;
    CMessageEditModel model;
};

} // namespace

TEST_F(MessageEditTest, ThreeCharactersFromSlot38WrapToSlot1)
{
    model.m_nSlot = 38;
    model.m_strText = "\xA1\xA1\xA1\xA2\xA2\xA1";
    EXPECT_EQ(model.OnConvertText(false, nullptr, &font), CMessageEditModel::ConvertResult::Done);
    EXPECT_EQ(model.m_glyphs[38][0], 1);
    EXPECT_EQ(model.m_glyphs[39][0], 2);
    EXPECT_EQ(model.m_glyphs[0][0], 95);
    EXPECT_EQ(model.m_nSlot, 1);
    EXPECT_EQ(model.m_bModified, 1);
    EXPECT_TRUE(model.m_strText.empty());
}

TEST_F(MessageEditTest, AsciiTextChangesNoSlot)
{
    model.m_strText = "abc";
    model.OnConvertText(false, nullptr, &font);
    EXPECT_EQ(model.m_bModified, 0);
    EXPECT_EQ(model.m_nSlot, 0);
    EXPECT_TRUE(model.m_strText.empty());
}

TEST_F(MessageEditTest, Big5TextGoesThroughTheTableOrNotAtAll)
{
    std::vector<std::uint8_t> table(hmi::CBig5GbTable::kTableSize, 0);
    table[0xA4 * 512 + 0x40 * 2] = 0xA1;
    table[0xA4 * 512 + 0x40 * 2 + 1] = 0xA3;
    hmi::CBig5GbTable b2g;
    model.m_strText = "\xA4\x40";
    EXPECT_EQ(model.OnConvertText(true, &b2g, &font), CMessageEditModel::ConvertResult::NoTable);
    EXPECT_EQ(model.m_bModified, 0);
    b2g.SetTable(table);
    model.m_strText = "\xA4\x40";
    model.OnConvertText(true, &b2g, &font);
    EXPECT_EQ(model.m_glyphs[0][0], 3);
}

TEST_F(MessageEditTest, WithoutAFontNothingIsLookedUp)
{
    model.m_strText = "\xA1\xA1";
    EXPECT_EQ(model.OnConvertText(false, nullptr, nullptr), CMessageEditModel::ConvertResult::NoFont);
    EXPECT_EQ(model.m_bModified, 0);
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
