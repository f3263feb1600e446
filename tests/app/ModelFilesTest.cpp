/*
 * Checks the parsers for the two model text files and the choice of description file for a
 * language library. ParseTypeRecords is told how many records to read, while ParseDescriptions
 * takes its count from its own "Total=" header. Both give back an empty result on bad input
 * instead of a partial list, so the refusal tests look at nothing else. The builders at the top
 * make valid text, and many refusal cases spoil it in one place.
 */
#include "app/ModelFiles.h"

#include <gtest/gtest.h>

#include <string>

using namespace modelfiles;

namespace {

// The keys stand in the order the parser demands. The input count and the line end can be changed,
// so a test can tell two records apart and mix LF with CRLF.
std::string Record(const std::string &name, int inputs = 12, const std::string &eol = "\n")
{
    std::string r;
    r += "Mode=" + name + eol;
    r += "Input=" + std::to_string(inputs) + eol;
    r += "Analog input=2" + eol + "Output=8" + eol + "Marker=15" + eol + "N Marker=15" + eol;
    r += "X=12" + eol + "Y=12" + eol + "L=8" + eol + "H=15" + eol + "PWM=2" + eol + "Shift=1" + eol;
    r += "RTC=8" + eol + "Timer=15" + eol + "Counter=15" + eol + "Comparator Analog=8" + eol;
    r += "1KHz Input=2" + eol;
    return r;
}

std::string Description(int model)
{
    std::string d;
    for (int i = 0; i < kDescriptionPieces; ++i)
        d += "model " + std::to_string(model) + " line " + std::to_string(i) + "\n";
    return d;
}

} // namespace

TEST(ModelTypeFile, ReadsRecordsInKeyOrderWithAnyLineEnds)
{
    // Blank lines between records are skipped, and the second record ends its lines with CRLF,
    // which must not stay in the name "QX-8".
    const std::string text = Record("QX-12R") + "\n\n" + Record("QX-8", 8, "\r\n");
    const auto records = ParseTypeRecords(text, 2);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 2u);
    EXPECT_EQ((*records)[0].strName, "QX-12R");
    EXPECT_EQ((*records)[0].nInputs, 12);
    EXPECT_EQ((*records)[0].nMarkers, 15);
    EXPECT_EQ((*records)[0].nAnalogComparators, 8);
    EXPECT_EQ((*records)[0].nFastInputs, 2);
    EXPECT_EQ((*records)[1].strName, "QX-8");
    EXPECT_EQ((*records)[1].nInputs, 8);
}

TEST(ModelTypeFile, ZeroTotalReadsNothingAndMoreRecordsThanTotalAreIgnored)
{
    const auto none = ParseTypeRecords("", 0);
    ASSERT_TRUE(none);
    EXPECT_TRUE(none->empty());
    const auto one = ParseTypeRecords(Record("A") + Record("B"), 1);
    ASSERT_TRUE(one);
    ASSERT_EQ(one->size(), 1u);
    EXPECT_EQ((*one)[0].strName, "A");
}

struct BadTypeFile
{
    const char *what;
    std::string text;
    int total;
};

// gtest finds this by argument-dependent lookup, so it must stay in the same namespace as
// BadTypeFile. Without it a failure would print the raw bytes of the struct.
void PrintTo(const BadTypeFile &bad, std::ostream *os)
{
    *os << bad.what;
}

class ModelTypeFileRefused : public ::testing::TestWithParam<BadTypeFile>
{};

TEST_P(ModelTypeFileRefused, GivesNoRecords)
{
    EXPECT_FALSE(ParseTypeRecords(GetParam().text, GetParam().total)) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ModelTypeFileRefused,
    ::testing::Values(
        BadTypeFile{"name of 20 characters", Record("ABCDEFGHIJKLMNOPQRST"), 1},
        BadTypeFile{"empty name", Record(""), 1},
        BadTypeFile{"fewer records than Total", Record("A"), 2},
        BadTypeFile{"empty file", "", 1},
        BadTypeFile{"negative count", Record("A", -1), 1},
        BadTypeFile{"absurd count", Record("A", 100000), 1},
        BadTypeFile{"count that overflows", [] {
                        // Starting from 0 makes "Input=0" a text that occurs once. The new value
                        // is above 2147483647, the largest 32-bit int.
                        std::string r = Record("A", 0);
                        r.replace(r.find("Input=0"), 7, "Input=99999999999");
                        return r;
                    }(), 1},
        BadTypeFile{"keys out of order", [] {
                        std::string r = Record("A");
                        // Both lines are moved and none is lost, so the order is the one thing
                        // wrong.
                        const std::string markers = "Marker=15\nN Marker=15\n";
                        r.erase(r.find(markers), markers.size());
                        r.insert(r.find("L=8"), markers); // after X and Y instead of before
                        return r;
                    }(), 1},
        BadTypeFile{"misspelt key", [] {
                        std::string r = Record("A");
                        r.replace(r.find("Timer"), 5, "Timex");
                        return r;
                    }(), 1},
        BadTypeFile{"missing number", [] {
                        std::string r = Record("A");
                        r.replace(r.find("PWM=2"), 5, "PWM=");
                        return r;
                    }(), 1},
        BadTypeFile{"negative total", Record("A"), -1},
        BadTypeFile{"absurd total", Record("A"), 100000}),
    [](const auto &info) {
        // gtest allows letters, digits and underscores in these names, so "empty name" becomes
        // "empty_name". They must also be unique, so two descriptions must not differ in
        // punctuation alone. The cast keeps isalnum defined for negative char values.
        std::string n = info.param.what;
        for (char &c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

TEST(ModelTypeFile, NameOfNineteenCharactersIsAccepted)
{
    const auto records = ParseTypeRecords(Record("ABCDEFGHIJKLMNOPQRS"), 1);
    ASSERT_TRUE(records);
    EXPECT_EQ((*records)[0].strName, "ABCDEFGHIJKLMNOPQRS");
}

TEST(ModelDescriptionFile, ReadsElevenPiecesPerModel)
{
    const auto d = ParseDescriptions("Total=2\n" + Description(0) + Description(1));
    ASSERT_TRUE(d);
    EXPECT_EQ(d->nTotal, 2);
    ASSERT_EQ(d->texts.size(), 2u);
    EXPECT_EQ(d->texts[0], Description(0));
    EXPECT_EQ(d->texts[1], Description(1));
}

TEST(ModelDescriptionFile, ZeroTotalGivesEmptyList)
{
    const auto d = ParseDescriptions("Total=0\n");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->nTotal, 0);
    EXPECT_TRUE(d->texts.empty());
}

TEST(ModelDescriptionFile, LongLinesContinueAsTheNextPiece)
{
    const std::string exact41(41, 'a');
    // A piece ends at a newline or after 42 characters, so this line counts as two. Were it
    // counted as one, "next model text" would become the eleventh piece and end up in the result.
    const std::string long50(50, 'b');
    // Piece 1: 41 characters + newline. Pieces 2 and 3: 42 'b', then 8 'b' + newline. Eight more pieces.
    std::string text = "Total=1\n" + exact41 + "\n" + long50 + "\n";
    for (int i = 0; i < 8; ++i)
        text += "x\n";
    text += "next model text\n";
    const auto d = ParseDescriptions(text);
    ASSERT_TRUE(d);
    std::string expected = exact41 + "\n" + long50 + "\n";
    for (int i = 0; i < 8; ++i)
        expected += "x\n";
    EXPECT_EQ(d->texts[0], expected);
}

TEST(ModelDescriptionFile, LastPieceMayEndWithoutNewline)
{
    // One piece is enough when the file ends there: eleven is an upper limit, not a demand. A
    // model with no text at all is different and is refused, as the last case of the next test
    // shows.
    const auto d = ParseDescriptions("Total=1\nonly one line");
    ASSERT_TRUE(d);
    EXPECT_EQ(d->texts[0], "only one line");
}

TEST(ModelDescriptionFile, RefusesBrokenHeadersAndMissingModels)
{
    EXPECT_FALSE(ParseDescriptions(""));
    EXPECT_FALSE(ParseDescriptions("Total=\n"));
    EXPECT_FALSE(ParseDescriptions("total=1\nx\n"));
    EXPECT_FALSE(ParseDescriptions("Total=-1\n"));
    EXPECT_FALSE(ParseDescriptions("Total=99999999\n"));
    EXPECT_FALSE(ParseDescriptions("Total=2\n" + Description(0)));
}

TEST(ModelDescriptionFile, SpecFileNameFollowsTheLanguageLibrary)
{
    EXPECT_EQ(GetSpecFileName("FBDsrc.dll"), QString("Tarvik.spe"));
    EXPECT_EQ(GetSpecFileName("FBDsrc_Simplified.dll"), QString("Quill_Symplified.spe"));
    EXPECT_EQ(GetSpecFileName("FBDsrc_Traditional.dll"), QString("Quill_Traditional.spe"));
    // The library name is matched with its case, and one that does not match gives an empty
    // string.
    EXPECT_TRUE(GetSpecFileName("fbdsrc.dll").isEmpty());
    EXPECT_TRUE(GetSpecFileName("").isEmpty());
}
