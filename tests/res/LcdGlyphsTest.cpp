/*
 * Checks that the codes meant for the LCD lead to pictures that exist and fit. Chinese characters
 * are slots of a vocabulary whose GB2312 codes are looked up in CHS16.FON, while other codes are
 * bitmap ids in FBDsrc.dll. A label is a list of such codes, in which LCD_LEAD_HZ makes the next
 * code a vocabulary slot; FieldWidth sets how long the list may be.
 */
#include "res/LcdGlyphs.h"
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <QFile>

#include <gtest/gtest.h>

#include <set>

namespace {

// Cells a label may take: the fixed fields of the menu pages, else one menu line after the cursor.
int FieldWidth(lcd::Label label)
{
    // The limit is compared with the number of codes, so a Chinese character, being a lead code
    // and a slot, uses up two of it.
    switch (label) {
    case lcd::Label::Run:
    case lcd::Label::Accept:
        return 3;
    case lcd::Label::Stop:
    case lcd::Label::Decline:
        return 4;
    case lcd::Label::RunTitle:
    case lcd::Label::StopTitle:
        return 12;
    default:
        return 11;
    }
}

} // namespace

TEST(LcdGlyphs, VocabularyFillsEightyNineSlotsWithDistinctFontGlyphs)
{
    QFile font(platform::DefaultInstallDir() + "/CHS16.FON");
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    const QByteArray bytes = font.readAll();
    std::set<std::uint16_t> seen;
    const auto &vocabulary = lcd::HzVocabulary();
    for (int i = 0; i < lcd::kHzSlots; ++i) {
        const auto &glyph = vocabulary[static_cast<std::size_t>(i)];
        // Slots past the last character must hold 0, so that they name no glyph.
        if (i >= lcd::kHzGlyphCount) {
            EXPECT_EQ(glyph.gb2312, 0) << "slot " << i;
            continue;
        }
        EXPECT_TRUE(seen.insert(glyph.gb2312).second) << "slot " << i << " repeats a character";
        const long at = lcd::FontOffset(glyph.gb2312);
        ASSERT_GE(at, 0) << "slot " << i;
        // A glyph takes 32 bytes, 16 x 16 dots at one bit each, and must lie wholly inside the
        // font.
        ASSERT_LE(at + 32, bytes.size());
        EXPECT_NE(bytes.mid(static_cast<int>(at), 32), QByteArray(32, '\0')) << "slot " << i;
    }
    EXPECT_EQ(lcd::FontOffset(0xA1A1), 0);
    // Rows and columns count from 0xA1 with 94 characters a row: 0xB0 is row 15, so the offset is
    // 15 * 94 * 32 = 45120. Bytes below 0xA1 give -1.
    EXPECT_EQ(lcd::FontOffset(0xB0A1), 15L * 94 * 32);
    EXPECT_EQ(lcd::FontOffset(0x4141), -1);
}

TEST(LcdGlyphs, EveryLabelOfEveryLanguageFitsAndHasPictures)
{
    platform::CResourceLibrary lib;
    ASSERT_TRUE(lib.Load(platform::DefaultInstallDir(), "FBDsrc.dll"));
    for (int language = 1; language <= lcd::kLanguages; ++language) {
        for (int l = 0; l <= static_cast<int>(lcd::Label::Minutes); ++l) {
            const auto label = static_cast<lcd::Label>(l);
            const auto codes = lcd::LabelCodes(label, language);
            SCOPED_TRACE("language " + std::to_string(language) + " label " + std::to_string(l));
            ASSERT_FALSE(codes.empty());
            EXPECT_LE(static_cast<int>(codes.size()), FieldWidth(label));
            for (std::size_t i = 0; i < codes.size(); ++i) {
                if (codes[i] == LCD_LEAD_HZ) {
                    // A lead code may not end the list, and the slot after it is skipped so that
                    // it is not taken for a bitmap id.
                    ASSERT_LT(i + 1, codes.size());
                    EXPECT_LT(codes[i + 1], lcd::kHzGlyphCount);
                    ++i;
                } else {
                    EXPECT_TRUE(lib.HasBitmap(codes[i])) << "code " << codes[i];
                }
            }
        }
        const auto name = lcd::LanguageNameCodes(language);
        EXPECT_FALSE(name.empty());
        EXPECT_LE(name.size(), 11u);
    }
    EXPECT_EQ(lcd::LabelCodes(lcd::Label::OptionChoice2, 1), lcd::LabelCodes(lcd::Label::Program, 1));
    // Languages count from 1, so 0 and 8 lie outside and give an empty list.
    EXPECT_TRUE(lcd::LabelCodes(lcd::Label::Program, 0).empty());
    EXPECT_TRUE(lcd::LabelCodes(lcd::Label::Program, 8).empty());
}

TEST(LcdGlyphs, WeekdaysAreTwoCellsAndChineseUsesTheFirstLanguage)
{
    for (int language = 1; language <= lcd::kLanguages; ++language)
        for (int day = 0; day < 7; ++day)
            EXPECT_EQ(lcd::WeekdayCodes(day, language).size(), 2u);
    // A letter's code is its ASCII value plus 247: "S" is 83 + 247 = 330 and "u" is 364. Day 0 is
    // Sunday.
    EXPECT_EQ(lcd::WeekdayCodes(0, 1), (std::vector<int>{'S' + 247, 'u' + 247}));
    EXPECT_EQ(lcd::WeekdayCodes(3, 7), lcd::WeekdayCodes(3, 1));
    EXPECT_TRUE(lcd::WeekdayCodes(7, 1).empty());
    EXPECT_TRUE(lcd::WeekdayCodes(-1, 1).empty());
}
