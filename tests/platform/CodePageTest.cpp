/*
 * Checks conversion between code page bytes and QString for Windows-1252, GBK and Big5. Samples
 * that survive both directions share one parameterised test, while lossy input has tests of its
 * own: bad bytes turn into U+FFFD, and characters a code page lacks turn into question marks or
 * make the exact conversion give no result. Calls without a code page use a shared project
 * setting, which a test must put back after changing it.
 */
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using platform::CodePage;

namespace {

struct SampleCase
{
    const char *name;
    CodePage codePage;
    std::string bytes;
    QString text;
};

// GoogleTest finds this through the argument's namespace, so it has to stay beside SampleCase.
void PrintTo(const SampleCase &c, std::ostream *os)
{
    *os << c.name;
}

class CodePageSample : public ::testing::TestWithParam<SampleCase>
{
};

// Each sample must be reversible; text or bytes that convert with a loss would fail one of the two
// directions.
TEST_P(CodePageSample, ConvertsBothWays)
{
    const SampleCase &c = GetParam();
    EXPECT_EQ(platform::ToUnicode(c.bytes, c.codePage), c.text);
    EXPECT_EQ(platform::FromUnicode(c.text, c.codePage), c.bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Samples, CodePageSample,
    ::testing::Values(
        SampleCase{"Ascii", CodePage::Windows1252, "I01 T02", QStringLiteral("I01 T02")},
        SampleCase{"Empty", CodePage::Gbk, "", QString()},
        SampleCase{"Western", CodePage::Windows1252, "Caf\xE9 \x80 \x93x\x94",
                   QString::fromUtf8("Café € “x”")},
        // Unassigned bytes survive as the C1 controls of the same value.
        SampleCase{"Unassigned1252", CodePage::Windows1252, "\x81\x8D\x8F\x90\x9D",
                   QString::fromUtf8("\u0081\u008D\u008F\u0090\u009D")},
        SampleCase{"GbkChinese", CodePage::Gbk, "\xD6\xD0\xCE\xC4 A1", QString::fromUtf8("中文 A1")},
        SampleCase{"GbkOutsideGb2312", CodePage::Gbk, "\x81\x40", QString::fromUtf8("丂")},
        SampleCase{"GbkEuro", CodePage::Gbk, "\x80", QString::fromUtf8("€")},
        SampleCase{"Big5Chinese", CodePage::Big5, "\xA4\xA4\xA4\xE5", QString::fromUtf8("中文")},
        SampleCase{"Big5Mixed", CodePage::Big5, "Q01 \xB6\x7D\xC3\xF6", QString::fromUtf8("Q01 開關")}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(CodePage, BadBytesBecomeReplacementCharacters)
{
    // A lead byte at the very end, and a lead byte followed by a byte that cannot trail.
    EXPECT_EQ(platform::ToUnicode(std::string("A\xD6"), CodePage::Gbk), QString::fromUtf8("A\uFFFD"));
    // The literal is split because \x0AB would be read as a single escape. Only the last character
    // is checked: the B after the bad pair must survive, however many replacements come before it.
    EXPECT_EQ(platform::ToUnicode(std::string("\xA4\x0A"
                                              "B"),
                                  CodePage::Big5)
                  .back(),
              QLatin1Char('B'));
    EXPECT_EQ(platform::ToUnicode(std::string("\xFF"), CodePage::Gbk), QString::fromUtf8("\uFFFD"));
}

TEST(CodePage, UnrepresentableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(platform::FromUnicode(QString::fromUtf8("a中b"), CodePage::Windows1252), "a?b");
    // The emoji takes two QChars, a surrogate pair, but must give one question mark, not two.
    EXPECT_EQ(platform::FromUnicode(QString::fromUtf8("€😀"), CodePage::Big5), "\xA3\xE1?");
}

TEST(CodePage, ExactConversionRefusesWhatTheCodePageCannotHold)
{
    struct Case
    {
        const char *utf8;
        CodePage codePage;
        // No value means the conversion was refused; an empty string is a successful result, as
        // the last case shows.
        std::optional<std::string> bytes;
    };
    // The cases with a real question mark matter: a refusal cannot be detected by looking for '?'
    // in the converted bytes. The character U+6CF5 is refused by Windows-1252 but is B1 C3 in GBK.
    const Case cases[] = {
        {"Pump?", CodePage::Windows1252, std::string("Pump?")},
        {"\u6CF5 Pump", CodePage::Windows1252, std::nullopt},
        {"\u6CF5 Pump", CodePage::Gbk, std::string("\xB1\xC3 Pump")},
        {"\u00E9t\u00E9", CodePage::Windows1252, std::string("\xE9t\xE9")},
        {"\U0001F600", CodePage::Big5, std::nullopt},
        {"\u20AC?", CodePage::Big5, std::string("\xA3\xE1?")},
        {"", CodePage::Gbk, std::string()},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.utf8);
        EXPECT_EQ(platform::FromUnicodeExact(QString::fromUtf8(c.utf8), c.codePage), c.bytes);
    }
}

TEST(CodePage, ProjectCodePageFollowsTheSetting)
{
    // The setting outlives this test, so it is saved here and restored at the end. The checks
    // between are EXPECT, which carry on after a failure, so the restore is still reached.
    const CodePage saved = platform::ProjectCodePage();
    platform::SetProjectCodePage(CodePage::Gbk);
    EXPECT_EQ(platform::ToUnicode(std::string("\xD6\xD0")), QString::fromUtf8("中"));
    EXPECT_EQ(platform::FromUnicode(QString::fromUtf8("中")), "\xD6\xD0");
    platform::SetProjectCodePage(saved);
}

TEST(CodePage, DefaultsByLibraryAndNames)
{
    EXPECT_EQ(platform::DefaultCodePageForLibrary("FBDsrc.dll"), CodePage::Windows1252);
    EXPECT_EQ(platform::DefaultCodePageForLibrary("FBDsrc_Simplified.dll"), CodePage::Gbk);
    EXPECT_EQ(platform::DefaultCodePageForLibrary("FBDsrc_Traditional.dll"), CodePage::Big5);
    // An empty library name falls back to Windows-1252, whereas an unknown code page name below
    // gives no value instead of a default.
    EXPECT_EQ(platform::DefaultCodePageForLibrary(""), CodePage::Windows1252);
    for (CodePage cp : {CodePage::Windows1252, CodePage::Gbk, CodePage::Big5})
        EXPECT_EQ(platform::CodePageFromName(platform::CodePageName(cp)), cp);
    EXPECT_EQ(platform::CodePageFromName("gbk"), CodePage::Gbk);
    EXPECT_FALSE(platform::CodePageFromName("EBCDIC").has_value());
}

} // namespace
