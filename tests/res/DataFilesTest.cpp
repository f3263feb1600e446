// The installation data staged by the build: the model family, the 16 x 16 font and the
// Big5 -> GB2312 table.
#include "app/ModelFiles.h"
#include "platform/CodePage.h"
#include "platform/InstallDir.h"

#include <QFile>

#include <gtest/gtest.h>

#include <iconv.h>

#include <fstream>
#include <string>

namespace {

QString DataPath(const char *name)
{
    return platform::DefaultInstallDir() + '/' + name;
}

std::string ReadAll(const char *name)
{
    const auto bytes = modelfiles::ReadWholeFile(DataPath(name));
    return bytes ? *bytes : std::string();
}

// True when the bytes convert from `encoding` without error.
bool Decodes(const std::string &bytes, const char *encoding)
{
    iconv_t cd = iconv_open("UTF-8", encoding);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    std::string in = bytes;
    std::string out(bytes.size() * 4 + 4, '\0');
    char *inPtr = in.data();
    char *outPtr = out.data();
    size_t inLeft = in.size(), outLeft = out.size();
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    return ok && inLeft == 0;
}

// The program's model flags by catalogue index.
constexpr int kFlags[18] = {8, 0, 64, 4, 10, 2, 6, 24, 16, 80, 20, 26, 18, 22, 48, 52, 66, 82};

} // namespace

TEST(ModelFamily, TypeFileHoldsEighteenRecordsMatchingTheFlags)
{
    const auto records = modelfiles::ParseTypeRecords(ReadAll("Tarvik.typ"), 18);
    ASSERT_TRUE(records.has_value());
    ASSERT_EQ(records->size(), 18u);
    for (int k = 0; k < 18; ++k) {
        const auto &r = (*records)[static_cast<std::size_t>(k)];
        const int flags = kFlags[k];
        SCOPED_TRACE(r.strName + " flags " + std::to_string(flags));
        if (flags & 8) {
            EXPECT_EQ(r.nAnalogInputs, 0);
            EXPECT_EQ(r.nFastInputs, 2);
        } else {
            EXPECT_EQ(r.nAnalogInputs, flags & 16 ? 4 : 2);
            EXPECT_EQ(r.nFastInputs, 0);
        }
        EXPECT_EQ(r.nInputs, flags & 16 ? 12 : 8);
        EXPECT_EQ(r.nOutputs, flags & 16 ? 8 : 4);
        EXPECT_EQ(r.nL > 0, (flags & 32) != 0);
        EXPECT_EQ(r.nPwm > 0, (flags & 4) != 0);
        EXPECT_EQ(r.nX == 0, (flags & 64) != 0);
        EXPECT_EQ(r.nX, r.nY);
        // Changing the model carries these usages unchanged, so every model has the same.
        EXPECT_EQ(r.nMarkers, (*records)[0].nMarkers);
        EXPECT_EQ(r.nNMarkers, (*records)[0].nNMarkers);
        EXPECT_EQ(r.nH, (*records)[0].nH);
        EXPECT_EQ(r.nTimers, (*records)[0].nTimers);
        EXPECT_EQ(r.nCounters, (*records)[0].nCounters);
        EXPECT_EQ(r.nRtc, (*records)[0].nRtc);
        for (int j = 0; j < k; ++j)
            EXPECT_NE(r.strName, (*records)[static_cast<std::size_t>(j)].strName);
        // An operand or block number is written as one hexadecimal digit after "0" (names, the
        // controller's records, HMI fields), and there are fifteen HMI screens: no kind may
        // offer more than 15.
        for (int count : {r.nInputs, r.nAnalogInputs, r.nOutputs, r.nMarkers, r.nNMarkers, r.nX, r.nY, r.nL,
                          r.nH, r.nPwm, r.nShift, r.nRtc, r.nTimers, r.nCounters, r.nAnalogComparators,
                          r.nFastInputs}) {
            EXPECT_GE(count, 0);
            EXPECT_LE(count, 15);
        }
    }
}

struct DescriptionCase
{
    const char *file;
    const char *encoding;
};

class DescriptionFileTest : public ::testing::TestWithParam<DescriptionCase>
{
};

TEST_P(DescriptionFileTest, EighteenModelsOfElevenShortLines)
{
    const std::string bytes = ReadAll(GetParam().file);
    ASSERT_FALSE(bytes.empty()) << GetParam().file;
    EXPECT_TRUE(Decodes(bytes, GetParam().encoding));
    const auto descriptions = modelfiles::ParseDescriptions(bytes);
    ASSERT_TRUE(descriptions.has_value());
    ASSERT_EQ(descriptions->nTotal, 18);
    ASSERT_EQ(descriptions->texts.size(), 18u);
    const auto records = modelfiles::ParseTypeRecords(ReadAll("Tarvik.typ"), 18);
    ASSERT_TRUE(records.has_value());
    for (std::size_t k = 0; k < 18; ++k) {
        const std::string &text = descriptions->texts[k];
        // Eleven whole lines: no line runs over into the next piece.
        int lines = 0;
        std::size_t start = 0;
        while (start < text.size()) {
            const std::size_t end = text.find('\n', start);
            ASSERT_NE(end, std::string::npos);
            EXPECT_LE(end - start, 41u) << text.substr(start, end - start);
            ++lines;
            start = end + 1;
        }
        EXPECT_EQ(lines, 11);
        EXPECT_EQ(text.rfind((*records)[k].strName, 0), 0u) << "description starts with the name";
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, DescriptionFileTest,
                         ::testing::Values(DescriptionCase{"Tarvik.spe", "CP1252"},
                                           DescriptionCase{"Quill_Symplified.spe", "GBK"},
                                           DescriptionCase{"Quill_Traditional.spe", "BIG5"}),
                         [](const auto &info) { return std::string(info.param.encoding); });

TEST(Chs16Font, SizeAndGlyphOfZhongMatchUnifont)
{
    const std::string font = ReadAll("CHS16.FON");
    ASSERT_EQ(font.size(), 94u * 94u * 32u);
    // 中 is GB2312 D6 D0, U+4E2D.
    const std::size_t at = ((0xD6 - 0xA1) * 94 + (0xD0 - 0xA1)) * 32;
    std::ifstream hex("/usr/share/unifont/unifont.hex");
    ASSERT_TRUE(hex.good());
    std::string line, glyph;
    while (std::getline(hex, line))
        if (line.rfind("4E2D:", 0) == 0)
            glyph = line.substr(5);
    ASSERT_EQ(glyph.size(), 64u);
    for (std::size_t i = 0; i < 32; ++i)
        EXPECT_EQ(static_cast<unsigned char>(font[at + i]), std::stoul(glyph.substr(i * 2, 2), nullptr, 16))
            << "byte " << i;
    // Row 0xAA holds no characters: its cells are blank.
    const std::size_t blank = ((0xAA - 0xA1) * 94) * 32;
    EXPECT_EQ(font.substr(blank, 94 * 32), std::string(94 * 32, '\0'));
}

class Big5Table : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_EQ(m_table.size(), 131072u); }
    // The GB2312 code the table gives the Big5 pair as one number, lead byte high.
    int Entry(int big5) const
    {
        const auto at = static_cast<std::size_t>(big5 * 2);
        return (static_cast<unsigned char>(m_table[at]) << 8) | static_cast<unsigned char>(m_table[at + 1]);
    }
    const std::string m_table = ReadAll("b2g.dat");
};

TEST_F(Big5Table, KnownCodesMapToGb2312)
{
    struct Case
    {
        int big5;
        int gb;
        const char *what;
    };
    const Case cases[] = {
        {0xA4A4, 0xD6D0, "中, in both sets"},
        {0xA440, 0xD2BB, "一, in both sets"},
        {0xA448, 0xC8CB, "人, in both sets"},
        {0xA46A, 0xB4F3, "大, in both sets"},
        // GB2312 holds these as they stand; simplifying them would turn them into other words.
        {0xB0AE, 0xC7AC, "乾 stays 乾 (not 干)"},
        {0xABE1, 0xE1E1, "後 stays 後 (not 后)"},
        {0xB0EA, 0xB9FA, "國 -> 国"},
        {0xAEC9, 0xCAB1, "時 -> 时"},
        {0xB6A1, 0xBCE4, "間 -> 间"},
        {0xB67D, 0xBFAA, "開 -> 开"},
        {0xB35D, 0xC9E8, "設 -> 设"},
        {0x4142, 0x4142, "AB is no Big5 pair: unchanged"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Entry(c.big5), c.gb) << c.what;
}

TEST_F(Big5Table, FewFrequentHanziAreLeftAsTheWhiteSquare)
{
    // Big5 holds its frequent characters at A440..C67E, the ones text on a display is written
    // with. Its rarer characters after C940 mostly have no GB2312 form, not even a simplified one.
    int hanzi = 0;
    int squares = 0;
    for (int code = 0xA440; code <= 0xC67E; ++code) {
        const std::string big5{static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)};
        const QString text = platform::ToUnicode(big5, platform::CodePage::Big5);
        if (text.size() != 1 || text[0].unicode() < 0x4E00 || text[0].unicode() > 0x9FFF)
            continue;
        ++hanzi;
        if (Entry(code) == 0xA1F5)
            ++squares;
    }
    ASSERT_EQ(hanzi, 5401);
    EXPECT_LT(squares * 100, hanzi * 5) << squares << " of " << hanzi << " show as the white square";
}

TEST(HelpFile, UserGuideIsStaged)
{
    const std::string guide = ReadAll("ZVRFBD.html");
    EXPECT_NE(guide.find("<html"), std::string::npos);
    EXPECT_NE(guide.find("</html>"), std::string::npos);
}
