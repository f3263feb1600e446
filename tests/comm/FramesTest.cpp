/*
 * Checks the request frames that CProtocol builds, together with the checksum and length rules
 * they share with replies. Expected frames are either spelled out byte by byte or held as text in
 * a case table and compared with the built frame less its STX and ETX. The station number is read
 * from the global g_nStationId, so the tests that compare frame contents set it through
 * StationGuard before they build anything.
 */
#include "CommTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using commtest::Frame;
using commtest::Show;
using commtest::StationGuard;

namespace {

std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (const int v : values)
        s += static_cast<char>(v);
    return s;
}

} // namespace

// The checksum is the low byte of the sum from STX up to the last data byte, as two hex
// characters. For "IR" the bytes 02 3F 30 31 31 49 52 add up to 16E hex, which gives "6E".
TEST(Frames, GoldenFramesOfTheExamplesByteForByte)
{
    StationGuard id(1);
    EXPECT_EQ(CProtocol::BuildIR(), Bytes({0x02, 0x3F, 0x30, 0x31, 0x31, 0x49, 0x52, 0x36, 0x45, 0x03}));
    // The checksum 0C keeps its leading zero.
    EXPECT_EQ(CProtocol::BuildDRB(1),
              Bytes({0x02, 0x3F, 0x30, 0x31, 0x31, 0x44, 0x52, 0x42, 0x30, 0x31, 0x30, 0x43, 0x03}));
}

struct BuiltFrame
{
    const char *name;
    // Kept as a function because the case table is made before any test body runs. The frame must
    // be built only after StationGuard has set the station number.
    std::function<std::string()> build;
    int nIndex;
    std::string expected; // as text from byte 1 to the byte before ETX
};

class BuilderFrames : public ::testing::TestWithParam<BuiltFrame>
{
};

TEST_P(BuilderFrames, HaveTheTableLengthTheIdAndTheChecksum)
{
    StationGuard id(1);
    const BuiltFrame &c = GetParam();
    const std::string frame = c.build();
    // This has to be an ASSERT: front(), back() and substr() below need a frame that is not empty.
    ASSERT_EQ(static_cast<int>(frame.size()), g_anRequestLen[static_cast<std::size_t>(c.nIndex)])
        << Show(frame);
    EXPECT_EQ(frame.front(), comm::kStx);
    EXPECT_EQ(frame.back(), comm::kEtx);
    EXPECT_EQ(frame.substr(1, frame.size() - 2), c.expected) << Show(frame);
}

// The first four rows spell out their checksums; the others take them from Frame, at the place
// just after the body. "?011IW42" fills bytes 1 to 8, so its checksum starts at byte 9. Item 12
// becomes "0C", while BuildBWR writes its numbers as two decimal digits each. GoogleTest needs
// unique alphanumeric names, hence ORItem12 and ORItem7.
INSTANTIATE_TEST_SUITE_P(
    Requests, BuilderFrames,
    ::testing::Values(BuiltFrame{"MR", [] { return CProtocol::BuildMR(); }, comm::CMD_MR, "?011MR72"},
                      BuiltFrame{"SR", [] { return CProtocol::BuildSR(); }, comm::CMD_SR, "?011SR78"},
                      BuiltFrame{"PA", [] { return CProtocol::BuildPA(1234); }, comm::CMD_PA, "?011PA12342E"},
                      BuiltFrame{"BRR", [] { return CProtocol::BuildBRR(); }, comm::CMD_BRR, "?011BRR011A"},
                      BuiltFrame{"IW", [] { return CProtocol::BuildIW(42); }, comm::CMD_IW,
                                 "?011IW42" + Frame("?011IW42").substr(9, 2)},
                      BuiltFrame{"ORItem12", [] { return CProtocol::BuildOR(comm::CMD_OR_M, 12); },
                                 comm::CMD_OR_M, "?011ORM0C" + Frame("?011ORM0C").substr(10, 2)},
                      BuiltFrame{"ORItem7", [] { return CProtocol::BuildOR(comm::CMD_OR_S, 7); },
                                 comm::CMD_OR_S, "?011ORS07" + Frame("?011ORS07").substr(10, 2)},
                      BuiltFrame{"SW", [] { return CProtocol::BuildSW(2, 1, 3, 0, 1); }, comm::CMD_SW,
                                 "?011SW211301" + Frame("?011SW211301").substr(13, 2)},
                      BuiltFrame{"XW", [] { return CProtocol::BuildXW(3, 0); }, comm::CMD_XW,
                                 "?011XW30" + Frame("?011XW30").substr(9, 2)},
                      BuiltFrame{"BWR", [] { return CProtocol::BuildBWR(5, 9, 7, 24, 12, 31); },
                                 comm::CMD_BWR,
                                 "?011BWR0105090700241231" + Frame("?011BWR0105090700241231").substr(24, 2)}),
    [](const ::testing::TestParamInfo<BuiltFrame> &info) { return std::string(info.param.name); });

TEST(Frames, IdNumberComesFromTheGlobalWhenTheFrameIsBuilt)
{
    StationGuard id(73);
    const std::string frame = CProtocol::BuildMR();
    EXPECT_EQ(frame.substr(2, 2), "73");
    // A one-digit station number is padded with a zero, so the later fields keep their places.
    g_nStationId = 5;
    EXPECT_EQ(CProtocol::BuildMR().substr(2, 2), "05");
}

// Values from 10 on continue from 'A' with no stop at 'F', so 16 gives 'G'. Numbers above 15 can
// therefore still travel as one character.
TEST(Frames, HexDigitMapsEveryValueWithoutUpperLimit)
{
    EXPECT_EQ(CProtocol::HexDigit(0), '0');
    EXPECT_EQ(CProtocol::HexDigit(9), '9');
    EXPECT_EQ(CProtocol::HexDigit(10), 'A');
    EXPECT_EQ(CProtocol::HexDigit(15), 'F');
    EXPECT_EQ(CProtocol::HexDigit(16), 'G');
    // Only the low byte counts.
    EXPECT_EQ(CProtocol::HexDigit(256 + 3), '3');
}

TEST(Frames, ChecksumComparisonIsExactCharacters)
{
    StationGuard id(1);
    const std::string frame = CProtocol::BuildIR(); // checksum "6E"
    EXPECT_TRUE(CProtocol::ChecksumMatches(frame, 10));
    std::string lowered = frame;
    // Byte 8 is the second checksum character of this ten-byte frame. "6e" has the same hex value
    // as "6E" but must still be refused.
    lowered[8] = 'e';
    EXPECT_FALSE(CProtocol::ChecksumMatches(lowered, 10));
    // A frame shorter than the length asked never matches.
    EXPECT_FALSE(CProtocol::ChecksumMatches(frame.substr(0, 8), 10));
}

TEST(Frames, ReplyVectorsOfTheProtocolPage)
{
    // Replies as a controller sends them, checked with the application's rule.
    const std::pair<std::string, std::string> vectors[] = {
        {"#011IR0100", "13"}, {"#011MR012080", "81"}, {"#011SR111101", "81"},
        {"#011PA0", "78"},    {"#011CL", "46"},       {"%0112", "EB"},
    };
    for (const auto &[body, sum] : vectors) {
        const std::string f = Frame(body);
        // The checksum sits just before ETX, so it starts three characters from the end whatever
        // the body length.
        EXPECT_EQ(f.substr(f.size() - 3, 2), sum) << body;
    }
}

TEST(Frames, LengthTablesCoverEveryIndexAndTheCommandTableRows)
{
    // Request and reply lengths by command index.
    const std::tuple<int, int, int> rows[] = {
        {0, 10, 14},  {1, 12, 10},   {3, 10, 16},  {7, 14, 11},  {8, 13, 24},  {13, 13, 41},
        {20, 13, 65}, {22, 13, 106}, {25, 35, 13}, {28, 41, 13}, {35, 65, 13}, {37, 106, 13},
        {41, 13, 20}, {43, 13, 42},  {44, 27, 13}, {45, 13, 35}, {55, 30, 13}, {57, 25, 13},
        {64, 12, 76}, {65, 76, 10},  {66, 13, 21}, {67, 21, 13}, {69, 12, 10}, {70, 10, 12},
    };
    // Each row holds the command index, the request length and the reply length. Lengths count the
    // whole frame from STX to ETX: a reply "#011IR0100" has 10 body characters and is 14 bytes
    // long.
    for (const auto &[index, req, rep] : rows) {
        EXPECT_EQ(g_anRequestLen[static_cast<std::size_t>(index)], req) << "index " << index;
        EXPECT_EQ(g_anReplyLen[static_cast<std::size_t>(index)], rep) << "index " << index;
    }
}
