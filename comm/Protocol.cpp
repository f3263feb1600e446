/*
 * Builds the request frames sent to the controller and computes and checks their checksums. A
 * Build method takes a frame of its command's table length from NewRequest, which fills it with
 * "0" and writes the head, then puts its data characters at fixed places and passes it to Finish
 * for the checksum and the end byte. The checksum covers the data, so the data has to be in place
 * first. The ID digits come from the shared g_nStationId at the moment of building, so a frame
 * built earlier keeps the old ID.
 */
#include "comm/Protocol.h"

#include "comm/SerialPort.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

int g_nStationId = 0;

// clang-format off
const std::array<int, 71> g_anRequestLen = {
    10, 12, 9, 10, 10, 10, 10, 14, 13, 13,   // 0..9
    13, 13, 13, 13, 13, 13, 13, 13, 13, 13,  // 10..19
    13, 13, 13, 24, 30, 35, 33, 33, 41, 33,  // 20..29
    31, 16, 16, 16, 16, 65, 23, 106, 13, 13, // 30..39
    13, 13, 13, 13, 27, 13, 13, 13, 13, 13,  // 40..49
    14, 18, 18, 19, 19, 30, 23, 25, 23, 10,  // 50..59
    16, 11, 17, 13, 12, 76, 13, 21, 10, 12,  // 60..69
    10,                                      // 70
};
// Uses the same command index as the request table: index 0 sends 10 bytes and expects 14. Keep
// both tables in step; with the size fixed at 71, a dropped entry would still compile, shift the
// later lengths and leave a 0 at the end.
const std::array<int, 71> g_anReplyLen = {
    14, 10, 15, 16, 10, 10, 10, 11, 24, 31,  // 0..9
    33, 33, 33, 41, 33, 31, 16, 16, 16, 16,  // 10..19
    65, 23, 106, 13, 13, 13, 13, 13, 13, 13, // 20..29
    13, 13, 13, 13, 13, 13, 13, 13, 15, 15,  // 30..39
    16, 20, 24, 42, 13, 35, 11, 25, 18, 22,  // 40..49
    10, 13, 13, 13, 13, 13, 13, 13, 13, 16,  // 50..59
    10, 16, 10, 21, 76, 10, 21, 13, 12, 10,  // 60..69
    12,                                      // 70
};
// clang-format on

std::array<QString, 10> g_astrCommError = {
    QStringLiteral("Frame error ( no STX, EXT, CSM error, CMD error)"),
    QStringLiteral("Run mode and command disable"),
    QStringLiteral("Secret mode and command disable"),
    QStringLiteral("Data value over range"),
    QStringLiteral("Tarvik system ROM error"),
    QStringLiteral("Tarvik RTC not exist, can't operate RTC"),
    QStringLiteral("Tarvik the other error "),
    QStringLiteral("Commands do not match Tarvik edit mode"),
    QStringLiteral("ID Number error"),
    QStringLiteral("Brand ID error"),
};

// The offset 55 maps 10 to 65, which is "A", and 15 to "F". Callers split numbers into single
// digits first, because a larger value gives a character that is no digit.
char CProtocol::HexDigit(int value)
{
    const auto b = static_cast<unsigned char>(value & 0xFF);
    return static_cast<char>(b < 10 ? '0' + b : b + 55);
}

// Sums everything before the last three bytes, which are the two checksum characters and the end
// byte, and keeps the low 8 bits. The "IR" request for ID 0 has 10 bytes: bytes 0..6 add up to
// 365, which leaves 109, sent as "6" and "D".
static unsigned char SumOf(const std::string &frame, int nLength)
{
    unsigned int sum = 0;
    for (int i = 0; i <= nLength - 4; ++i)
        sum += static_cast<unsigned char>(frame[static_cast<std::size_t>(i)]);
    return static_cast<unsigned char>(sum & 0xFF);
}

void CProtocol::AppendChecksum(std::string &frame, int nLength)
{
    if (nLength < 4)
        return;
    // A frame that is too short is filled with "0" before summing, so the padding counts in the
    // checksum. A longer frame keeps its extra bytes behind the end byte.
    if (frame.size() < static_cast<std::size_t>(nLength))
        frame.resize(static_cast<std::size_t>(nLength), '0');
    const unsigned char sum = SumOf(frame, nLength);
    frame[static_cast<std::size_t>(nLength - 3)] = HexDigit(sum / 16);
    frame[static_cast<std::size_t>(nLength - 2)] = HexDigit(sum % 16);
    frame[static_cast<std::size_t>(nLength - 1)] = comm::kEtx;
}

bool CProtocol::ChecksumMatches(const std::string &frame, int nLength)
{
    // Too few bytes count as a mismatch, so an incomplete reply is refused before its missing
    // bytes are indexed.
    if (nLength < 4 || frame.size() < static_cast<std::size_t>(nLength))
        return false;
    const unsigned char sum = SumOf(frame, nLength);
    return frame[static_cast<std::size_t>(nLength - 3)] == HexDigit(sum / 16) &&
           frame[static_cast<std::size_t>(nLength - 2)] == HexDigit(sum % 16);
}

std::string CProtocol::NewRequest(int nIndex, const char *szLetters)
{
    // The at() call throws for an index outside 0..70. Data places that the caller leaves alone
    // stay "0".
    std::string frame(static_cast<std::size_t>(g_anRequestLen.at(static_cast<std::size_t>(nIndex))), '0');
    frame[0] = comm::kStx;
    frame[1] = '?';
    frame[2] = HexDigit(g_nStationId / 10);
    frame[3] = HexDigit(g_nStationId % 10);
    frame[4] = '1';
    for (std::size_t i = 0; szLetters[i] != 0 && 5 + i < frame.size(); ++i)
        frame[5 + i] = szLetters[i];
    return frame;
}

namespace {

// Takes the length from the frame itself, so a frame from NewRequest must not change size before
// it gets here.
std::string Finish(std::string frame)
{
    CProtocol::AppendChecksum(frame, static_cast<int>(frame.size()));
    return frame;
}

} // namespace

std::string CProtocol::BuildIR()
{
    return Finish(NewRequest(comm::CMD_IR, "IR"));
}

std::string CProtocol::BuildIW(int nId)
{
    std::string f = NewRequest(comm::CMD_IW, "IW");
    f[7] = HexDigit(nId / 10);
    f[8] = HexDigit(nId % 10);
    return Finish(std::move(f));
}

std::string CProtocol::BuildMR()
{
    return Finish(NewRequest(comm::CMD_MR, "MR"));
}

std::string CProtocol::BuildCL()
{
    return Finish(NewRequest(comm::CMD_CL, "CL"));
}

std::string CProtocol::BuildST()
{
    return Finish(NewRequest(comm::CMD_ST, "ST"));
}

std::string CProtocol::BuildRU()
{
    return Finish(NewRequest(comm::CMD_RU, "RU"));
}

// Splits the number into four decimal digits with leading zeros: 42 gives "0042". The range is
// 0..9999, as the thousands have just one character.
std::string CProtocol::BuildPA(int nPassword)
{
    std::string f = NewRequest(comm::CMD_PA, "PA");
    f[7] = HexDigit(nPassword / 1000);
    f[8] = HexDigit((nPassword % 1000) / 100);
    f[9] = HexDigit((nPassword % 100) / 10);
    f[10] = HexDigit(nPassword % 10);
    return Finish(std::move(f));
}

std::string CProtocol::BuildDRB(int nBlock)
{
    std::string f = NewRequest(comm::CMD_DRB, "DRB");
    f[8] = HexDigit(nBlock / 10);
    f[9] = HexDigit(nBlock % 10);
    return Finish(std::move(f));
}

// The index selects both the frame length and the operand letter.
std::string CProtocol::BuildOR(int nIndex, int nItem)
{
    char kind = 'Q';
    switch (nIndex) {
    case comm::CMD_OR_Q:
        kind = 'Q';
        break;
    case comm::CMD_OR_Y:
        kind = 'Y';
        break;
    case comm::CMD_OR_M:
        kind = 'M';
        break;
    case comm::CMD_OR_N:
        kind = 'N';
        break;
    case comm::CMD_OR_H:
        kind = 'H';
        break;
    case comm::CMD_OR_L:
        kind = 'L';
        break;
    case comm::CMD_OR_P:
        kind = 'P';
        break;
    case comm::CMD_OR_S:
        kind = 'S';
        break;
    default:
        break;
    }
    std::string f = NewRequest(nIndex, "OR");
    f[7] = kind;
    f[8] = '0';
    // Operand numbers take one character: 9 gives "9" and 12 gives "C".
    f[9] = nItem >= 10 && nItem <= 15 ? static_cast<char>('A' + nItem - 10) : HexDigit(nItem % 10);
    return Finish(std::move(f));
}

std::string CProtocol::BuildSR()
{
    return Finish(NewRequest(comm::CMD_SR, "SR"));
}

std::string CProtocol::BuildSW(int a, int b, int c, int d, int e)
{
    std::string f = NewRequest(comm::CMD_SW, "SW");
    f[7] = HexDigit(a);
    f[8] = '1';
    f[9] = HexDigit(b);
    f[10] = HexDigit(c);
    f[11] = HexDigit(d);
    f[12] = HexDigit(e);
    return Finish(std::move(f));
}

std::string CProtocol::BuildAR(int nChannel)
{
    std::string f = NewRequest(comm::CMD_AR, "AR");
    f[7] = HexDigit(nChannel);
    return Finish(std::move(f));
}

std::string CProtocol::BuildAWHeader()
{
    return NewRequest(comm::CMD_AW, "AW");
}

std::string CProtocol::BuildXR()
{
    return Finish(NewRequest(comm::CMD_XR, "XR"));
}

std::string CProtocol::BuildXW(int a, int b)
{
    std::string f = NewRequest(comm::CMD_XW, "XW");
    f[7] = HexDigit(a);
    f[8] = HexDigit(b);
    return Finish(std::move(f));
}

std::string CProtocol::BuildBRR()
{
    return Finish(NewRequest(comm::CMD_BRR, "BRR01"));
}

// Each two-digit value must be 0..99, so the year goes in without its century: 24 gives "24".
std::string CProtocol::BuildBWR(int nWeekday, int nHour, int nMinute, int nYear, int nMonth, int nDay)
{
    std::string f = NewRequest(comm::CMD_BWR, "BWR010");
    f[11] = HexDigit(nWeekday);
    const auto two = [&f](std::size_t at, int v) {
        f[at] = HexDigit(v / 10);
        f[at + 1] = HexDigit(v % 10);
    };
    two(12, nHour);
    two(14, nMinute);
    f[16] = '0';
    f[17] = '0';
    two(18, nYear);
    two(20, nMonth);
    two(22, nDay);
    return Finish(std::move(f));
}
