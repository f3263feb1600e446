// The LCD's character converters, by the controller's code list.
#include "panel/LcdCodes.h"

#include <gtest/gtest.h>

namespace {

// Runs the two character converters over tables of characters with their expected codes, then
// checks the glyph index limits. In both converters the codes follow the character order within a
// group: digits from 295, capitals from 312, small letters from 344. They differ outside these
// groups, as '*' is blank (279) in one and 289 in the other. Each Values entry becomes one test
// through GetParam.
struct CharCase
{
    char ch;
    LcdCode code;
};

class CharToLcdCodeTest : public ::testing::TestWithParam<CharCase>
{
};

TEST_P(CharToLcdCodeTest, MapsTheCharacter)
{
    // Printed as a number, since several of the cases are not printable.
    EXPECT_EQ(lcd::CharToLcdCode(GetParam().ch), GetParam().code) << "character " << int(GetParam().ch);
}

// '/', '@', '[' and '{' sit right next to the digit and letter ranges and catch a limit that is
// off by one. Characters from 0x80 up are negative where char is signed; 0xC1 is 'A' with the top
// bit set, so masking that bit would wrongly give 312.
INSTANTIATE_TEST_SUITE_P(CodeList, CharToLcdCodeTest,
                         ::testing::Values(CharCase{'0', 295}, CharCase{'9', 304}, CharCase{'A', 312},
                                           CharCase{'Z', 337}, CharCase{'a', 344}, CharCase{'z', 369},
                                           CharCase{' ', 279}, CharCase{'-', 292}, CharCase{'.', 293},
                                           CharCase{':', 305},
                                           // Characters the menus never write show as blanks.
                                           CharCase{'*', 279}, CharCase{'>', 279}, CharCase{'/', 279},
                                           CharCase{'@', 279}, CharCase{'[', 279}, CharCase{'{', 279},
                                           CharCase{'\0', 279}, CharCase{static_cast<char>(0x80), 279},
                                           CharCase{static_cast<char>(0xC1), 279},
                                           CharCase{static_cast<char>(0xFF), 279}));

struct HexCase
{
    // Wider than a byte, so that a case can carry bits above the low eight, such as 0x141 for 'A'.
    unsigned int ch;
    LcdCode code;
};

class HexCharToLcdCodeTest : public ::testing::TestWithParam<HexCase>
{
};

TEST_P(HexCharToLcdCodeTest, MapsTheByte)
{
    EXPECT_EQ(lcd::HexCharToLcdCode(GetParam().ch), GetParam().code) << "byte " << GetParam().ch;
}

INSTANTIATE_TEST_SUITE_P(CodeList, HexCharToLcdCodeTest,
                         ::testing::Values(HexCase{'0', 295}, HexCase{'9', 304}, HexCase{'A', 312},
                                           HexCase{'F', 317}, HexCase{'f', 349}, HexCase{' ', 279},
                                           HexCase{'*', 289}, HexCase{'~', 373},
                                           // Only the low byte counts.
                                           HexCase{0x141u, 312}, HexCase{0xFFFFFF30u, 295}));

// The lead picks the table and so the limit: 96 entries for kLeadFixed and 40 for kLeadUser. A
// code that is not a lead, like kBlank, has no table, so even index 0 is refused.
TEST(LcdGlyphIndex, EachLeadHasItsTable)
{
    EXPECT_TRUE(lcd::IsGlyphIndexValid(lcd::kLeadFixed, 0));
    EXPECT_TRUE(lcd::IsGlyphIndexValid(lcd::kLeadFixed, 95));
    EXPECT_FALSE(lcd::IsGlyphIndexValid(lcd::kLeadFixed, 96));
    EXPECT_FALSE(lcd::IsGlyphIndexValid(lcd::kLeadFixed, -1));
    EXPECT_TRUE(lcd::IsGlyphIndexValid(lcd::kLeadUser, 39));
    EXPECT_FALSE(lcd::IsGlyphIndexValid(lcd::kLeadUser, 40));
    EXPECT_FALSE(lcd::IsGlyphIndexValid(lcd::kLeadUser, 279));
    EXPECT_FALSE(lcd::IsGlyphIndexValid(lcd::kBlank, 0));
}

} // namespace
