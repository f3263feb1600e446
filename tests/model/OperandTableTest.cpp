/*
 * Checks how a table of operands is built from sixteen counts and how its entries are then marked
 * as used. A group keeps the names of one kind, a used flag for each and the number still free,
 * and is addressed by an index from 0; a pool is addressed by a number from 1. SetUsed reports on
 * both whether the entry exists and keeps the free count in step. The remaining tests cover the
 * conversions between numbers, single digits and the text inside a name.
 */
#include "model/OperandTable.h"
#include "model/Diagram.h"

#include <gtest/gtest.h>

namespace {

std::vector<std::string> InputNames(int nInputs)
{
    COperandTable table(nInputs, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    return table.Group(KIND_I).m_names;
}

TEST(OperandTable, InputNamesByModelCount)
{
    using V = std::vector<std::string>;
    // The count 8 skips I07 and I08 and ends with I09 and I0A, while 6 and 12 run on without a
    // gap.
    EXPECT_EQ(InputNames(8), (V{"I01", "I02", "I03", "I04", "I05", "I06", "I09", "I0A"}));
    EXPECT_EQ(InputNames(6), (V{"I01", "I02", "I03", "I04", "I05", "I06"}));
    EXPECT_EQ(InputNames(12),
              (V{"I01", "I02", "I03", "I04", "I05", "I06", "I07", "I08", "I09", "I0A", "I0B", "I0C"}));
    EXPECT_TRUE(InputNames(0).empty());
}

TEST(OperandTable, CountsGoToTheirKindsInArgumentOrder)
{
    // I, Ai, Q, X, Y, H, HS-I, L, M, N, P, S, T, C, R, G
    COperandTable t(1, 2, 3, 4, 5, 6, 7, 8, 0, 10, 11, 12, 13, 14, 15, 16);
    // Indexed by kind, not by argument: HS-I is the seventh argument but the last kind, so its 7
    // stands at the end and L's 8 moves up to index 6.
    const int expected[KIND_COUNT] = {1, 2, 3, 4, 5, 6, 8, 0, 10, 11, 12, 7};
    for (int k = 0; k < KIND_COUNT; ++k) {
        const COperandGroup &g = t.Group(k);
        EXPECT_EQ(g.GetCount(), expected[k]) << k;
        EXPECT_EQ(static_cast<int>(g.m_used.size()), expected[k]) << k;
        EXPECT_EQ(g.m_nFree, expected[k]) << k;
    }
    EXPECT_EQ(t.Group(KIND_AI).m_names.back(), "Ai02");
    EXPECT_EQ(t.Group(KIND_HSI).m_names.front(), "HS-I01");
    EXPECT_EQ(t.Group(KIND_H).m_names.back(), "H06");
    // The number in a name is hexadecimal here, so the twelfth S is S0C.
    EXPECT_EQ(t.Group(KIND_S).m_names.back(), "S0C");
    EXPECT_EQ(t.m_timers.GetCount(), 13);
    EXPECT_EQ(t.m_counters.m_nFree, 14);
    EXPECT_EQ(t.m_rtcs.GetCount(), 15);
    EXPECT_EQ(t.m_comparators.GetCount(), 16);
    // Comparing addresses shows that the lookup hands out the table's own pool, so marks set
    // through it reach the table; a type without a pool gives null.
    EXPECT_EQ(t.PoolOfType(20), &t.m_timers);
    EXPECT_EQ(t.PoolOfType(19), nullptr);
    EXPECT_EQ(t.GroupOfType(ITEM_HSINPUT), &t.Group(KIND_HSI));
    EXPECT_EQ(t.GroupOfType(ITEM_AND), nullptr);
}

TEST(OperandTable, EmptyTableAndNegativeCounts)
{
    COperandTable empty;
    for (int k = 0; k < KIND_COUNT; ++k) {
        EXPECT_EQ(empty.Group(k).GetCount(), 0);
        EXPECT_EQ(empty.Group(k).m_nFree, 0);
    }
    // A negative count makes an empty group or pool, just as 0 does. The -1 is the thirteenth
    // argument, the timers.
    COperandTable negative(-3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, -1, 0, 0, 0);
    EXPECT_EQ(negative.Group(KIND_I).GetCount(), 0);
    EXPECT_EQ(negative.m_timers.GetCount(), 0);
}

// An 8-input model's last inputs are I09 and I0A: their entries are found by name, never by
// number - 1, so they stay within the group.
TEST(OperandTable, EightInputEntriesFoundByName)
{
    COperandTable t(8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    COperandGroup &inputs = t.Group(KIND_I);
    EXPECT_EQ(inputs.FindIndex("I09"), 6);
    EXPECT_EQ(inputs.FindIndex("I0A"), 7);
    EXPECT_EQ(inputs.FindIndex("I07"), -1);
    EXPECT_EQ(inputs.FindIndex("I0B"), -1);
    EXPECT_TRUE(inputs.SetUsed(inputs.FindIndex("I0A"), true));
    EXPECT_EQ(inputs.m_nFree, 7);
    EXPECT_TRUE(inputs.IsUsed(7));
    // A failed lookup may be passed straight on: FindIndex gives -1 for I07, and SetUsed refuses
    // it just as it refuses 9, past the last index 7. Neither touches the free count.
    EXPECT_FALSE(inputs.SetUsed(inputs.FindIndex("I07"), true));
    EXPECT_FALSE(inputs.SetUsed(9, true));
    EXPECT_EQ(inputs.m_nFree, 7);
    // Marking twice does not count twice.
    EXPECT_TRUE(inputs.SetUsed(7, true));
    EXPECT_EQ(inputs.m_nFree, 7);
}

TEST(OperandTable, PoolsCheckNumbers)
{
    COperandTable t(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0);
    // Pool numbers start at 1, so with three timers 0 and 4 are both refused and 3 is the last
    // one.
    EXPECT_FALSE(t.m_timers.SetUsed(0, true));
    EXPECT_FALSE(t.m_timers.SetUsed(4, true));
    EXPECT_TRUE(t.m_timers.SetUsed(3, true));
    EXPECT_TRUE(t.m_timers.IsUsed(3));
    EXPECT_FALSE(t.m_timers.IsUsed(-1));
    EXPECT_EQ(t.m_timers.m_nFree, 2);
}

struct NumberRow
{
    int n;
    const char *text;
};

class FormatIoNumberTest : public ::testing::TestWithParam<NumberRow>
{
};

TEST_P(FormatIoNumberTest, FormatsAndParsesBack)
{
    const NumberRow &row = GetParam();
    EXPECT_EQ(FormatIoNumber(row.n), row.text);
    // The last character of a name gives its number back for 1 to 15.
    if (row.n >= 1 && row.n <= 15) {
        const std::string text = row.text;
        EXPECT_EQ(ParseIoNumber(text.substr(text.size() - 1)), row.n);
    }
}

// Up to 15 a zero is followed by one hexadecimal digit; from 16 on it is followed by the decimal
// number, which makes "016" three characters long. The way back therefore ends at 15: the last
// character of "016" would give 6.
INSTANTIATE_TEST_SUITE_P(Numbers, FormatIoNumberTest,
                         ::testing::Values(NumberRow{0, "00"}, NumberRow{1, "01"}, NumberRow{9, "09"},
                                           NumberRow{10, "0A"}, NumberRow{11, "0B"}, NumberRow{12, "0C"},
                                           NumberRow{13, "0D"}, NumberRow{14, "0E"}, NumberRow{15, "0F"},
                                           NumberRow{16, "016"}, NumberRow{99, "099"}));

TEST(ParseIoNumber, FirstCharacterDecides)
{
    // A leading A to F gives 10 to 15; otherwise decimal digits are read up to the first other
    // character. So "0A" is 0, and a caller has to pass the last character of a name alone. Too
    // large a number stops at INT_MAX.
    EXPECT_EQ(ParseIoNumber("0A"), 0);
    EXPECT_EQ(ParseIoNumber("A"), 10);
    EXPECT_EQ(ParseIoNumber("F"), 15);
    EXPECT_EQ(ParseIoNumber("a"), 0);
    EXPECT_EQ(ParseIoNumber("G"), 0);
    EXPECT_EQ(ParseIoNumber("9"), 9);
    EXPECT_EQ(ParseIoNumber("12x"), 12);
    EXPECT_EQ(ParseIoNumber(""), 0);
    EXPECT_EQ(ParseIoNumber("99999999999999999999"), INT_MAX);
}

TEST(DigitConversions, HexAndLcdCodes)
{
    const char *digits = "0123456789ABCDEF";
    for (int v = 0; v < 16; ++v) {
        EXPECT_EQ(CDiagram::HexDigitChar(v), digits[v]);
        EXPECT_EQ(CDiagram::HexCharValue(digits[v]), v);
        // The code is the character plus 247: '0' is 48 and gives 295, '9' gives 304, 'A' is 65
        // and gives 312. The codes between 304 and 312 belong to no digit.
        EXPECT_EQ(CDiagram::LcdCodeToDigit(digits[v] + 247), v);
    }
    // The value is not limited to 15: 16 simply gives the letter after F. In the other direction a
    // character that is no digit gives 0, which a caller can't tell from '0'.
    EXPECT_EQ(CDiagram::HexDigitChar(16), 'G');
    for (char c : {'a', 'f', ' ', 'G', '-'})
        EXPECT_EQ(CDiagram::HexCharValue(c), 0) << c;
    EXPECT_EQ(CDiagram::LcdCodeToDigit(295), 0);
    EXPECT_EQ(CDiagram::LcdCodeToDigit(304), 9);
    EXPECT_EQ(CDiagram::LcdCodeToDigit(312), 10);
}

TEST(OperandNames, PrefixesByType)
{
    // Types without a prefix yield an empty string rather than null, so the result can be put in
    // front of a number unchecked.
    const std::pair<int, const char *> rows[] = {{2, "I"},  {3, "Ai"}, {4, "HS-I"}, {5, "Q"}, {6, "X"},
                                                 {7, "Y"},  {8, "M"},  {9, "N"},    {10, "H"}, {11, "P"},
                                                 {12, "S"}, {13, "L"}, {14, ""},    {20, ""}, {36, ""}};
    for (const auto &[type, prefix] : rows)
        EXPECT_STREQ(OperandPrefix(type), prefix) << type;
}

} // namespace
