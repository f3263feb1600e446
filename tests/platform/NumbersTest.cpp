// Numbers read and written with a point on every desktop: the same as the C library in the "C"
// locale, and still the same once the process's number locale writes a comma.
#include "platform/Numbers.h"

#include "support/CommaLocale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace {

struct ReadCase
{
    const char *text;
    double value;
};

const std::vector<ReadCase> kReadCases = {
    {"9.98", 9.98},   {"  1.25V", 1.25}, {"+3.5", 3.5},  {"-0.75", -0.75}, {"05.50", 5.5},
    {".5", 0.5},      {"12.", 12.0},     {"1e3", 1000.0}, {"2.5E-1", 0.25}, {"1e", 1.0},
    {"7,25", 7.0},    {"", 0.0},         {"abc", 0.0},   {".", 0.0},       {"+-1", 0.0},
    {"- 1", 0.0},     {"\t\n42", 42.0},  {"0.29", 0.29}, {"9999", 9999.0},
};

void ExpectReadsAll()
{
    for (const ReadCase &c : kReadCases)
        EXPECT_EQ(platform::ReadNumber(c.text), c.value) << '"' << c.text << '"';
    EXPECT_EQ(platform::ReadNumber("1e999"), std::numeric_limits<double>::infinity());
    EXPECT_EQ(platform::ReadNumber("-1e999"), -std::numeric_limits<double>::infinity());
    EXPECT_EQ(platform::ReadNumber("1e-999"), 0.0);
    EXPECT_TRUE(std::isnan(platform::ReadNumber("nan")));
}

struct FixedCase
{
    double value;
    int decimals;
    int width;
    const char *text;
};

const std::vector<FixedCase> kFixedCases = {
    {1.5, 2, 0, "1.50"},      {9.996, 2, 0, "10.00"},   {0.125, 2, 0, "0.12"}, // ties to even as printf
    {-0.5, 2, 4, "-0.50"},    {1.5, 1, 4, " 1.5"},      {5.0, 0, 4, "   5"},
    {12.34, 6, 0, "12.340000"}, {0.0, 6, 0, "0.000000"}, {123456.0, 2, 4, "123456.00"},
    {-0.0, 2, 0, "-0.00"},    {2.675, 2, 0, "2.67"},    {1e20, 0, 0, "100000000000000000000"},
};

void ExpectWritesAll()
{
    for (const FixedCase &c : kFixedCases)
        EXPECT_EQ(platform::FixedText(c.value, c.decimals, c.width), c.text)
            << c.value << " with " << c.decimals << " decimals, width " << c.width;
}

} // namespace

TEST(Numbers, ReadsTheLeadingNumberAsTheCLibraryDoes)
{
    ExpectReadsAll();
}

// What a user types for a number is one whole number or none: no text after it, and no "nan" or
// "inf", which would pass a range check or stand as a value.
TEST(Numbers, ParsesATypedNumberWholeOrNotAtAll)
{
    struct Case
    {
        const char *text;
        std::optional<double> value;
    };
    const Case cases[] = {
        {"9.98", 9.98},       {" 1.25 ", 1.25},     {"+3.5", 3.5},         {"-0.75", -0.75},  {".5", 0.5},
        {"12.", 12.0},        {"1e3", 1000.0},      {"2.5E-1", 0.25},      {"0", 0.0},        {"", std::nullopt},
        {" ", std::nullopt},  {"1.25V", std::nullopt}, {"1e", std::nullopt}, {"7,25", std::nullopt},
        {"1.2.3", std::nullopt}, {".", std::nullopt}, {"-", std::nullopt},  {"+-1", std::nullopt},
        {"- 1", std::nullopt}, {"nan", std::nullopt}, {"NaN", std::nullopt}, {"-nan", std::nullopt},
        {"inf", std::nullopt}, {"-inf", std::nullopt}, {"infinity", std::nullopt}, {"1e999", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(platform::ParseNumber(c.text), c.value) << '"' << c.text << '"';
}

TEST(Numbers, WritesFixedDecimalsAsPrintfDoes)
{
    ExpectWritesAll();
    // The same text as the C library's in the "C" locale, for the values the program shows.
    const ScopedNumericLocale c("C");
    ASSERT_TRUE(c.IsSet());
    for (const double v : {0.0, 0.004, 0.005, 0.015, 1.005, 9.995, 99.999, 1234.5678, -3.14159, 65535.0}) {
        for (const int decimals : {0, 1, 2, 6}) {
            char expected[64];
            std::snprintf(expected, sizeof expected, "%4.*f", decimals, v);
            EXPECT_EQ(platform::FixedText(v, decimals, 4), expected) << v << " " << decimals;
        }
    }
}

TEST(Numbers, AreTheSameOnADesktopThatWritesADecimalComma)
{
    QUILL_USE_COMMA_LOCALE(comma);
    char cLibrary[32];
    std::snprintf(cLibrary, sizeof cLibrary, "%.2f", 1.5);
    ASSERT_STREQ(cLibrary, "1,50") << "the C library follows the comma locale";
    ExpectReadsAll();
    ExpectWritesAll();
}
