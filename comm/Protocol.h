#pragma once
#include <QPointer>
#include <QString>

#include <array>
#include <string>

class CQuillPCView;
class CSerialPort;

// ID number of the controller the next request addresses, 0..99.
extern int g_nStationId;
// Total request and reply frame lengths by command index.
extern const std::array<int, 71> g_anRequestLen;
extern const std::array<int, 71> g_anReplyLen;
// The controller's error texts: entries 0..8 for codes "1".."9", entry 9 for code "A".
extern std::array<QString, 10> g_astrCommError;

// The view whose timers, flags and document the transaction uses; set by the connect command.
// Cleared by itself when that view goes.
extern QPointer<CQuillPCView> g_pCommView;
// After three failed attempts: 1 searches the ID range, 0 runs the station check.
extern int g_bAutoStationSearch;
// The controller's clock as last read or as the clock dialog sets it.
extern int g_nClockYear;
extern int g_nClockMonth;
extern int g_nClockDay;
extern int g_nClockWeekday;
extern int g_nClockHour;
extern int g_nClockMinute;

namespace comm {

inline constexpr char kStx = 0x02;
inline constexpr char kEtx = 0x03;

// Command indices the application sends (the rows of the command table).
enum CommandIndex : int
{
    CMD_IR = 0,
    CMD_IW = 1,
    CMD_MR = 3,
    CMD_CL = 4,
    CMD_ST = 5,
    CMD_RU = 6,
    CMD_PA = 7,
    CMD_DRB = 8,
    CMD_OR_Q = 16,
    CMD_OR_Y = 17,
    CMD_OR_M = 18,
    CMD_OR_N = 19,
    CMD_OR_H = 20,
    CMD_OR_L = 21,
    CMD_OR_P = 22,
    CMD_DW_LOGIC = 23,
    CMD_DW_TIMER = 24,
    CMD_DW_TIMER2 = 25,
    CMD_DW_COUNTER = 26,
    CMD_DW_COUNTER6 = 27,
    CMD_DW_COUNTER7 = 28,
    CMD_DW_RTC = 29,
    CMD_DW_COMPARE = 30,
    CMD_OW_COIL = 31,
    CMD_OW_HMI = 35,
    CMD_OW_LINK = 36,
    CMD_OW_PWM = 37,
    CMD_BRT = 38,
    CMD_BRT2 = 39,
    CMD_BRC = 40,
    CMD_BRC_LONG = 41,
    CMD_BRR = 42,
    CMD_BRG = 43,
    CMD_BWR = 44,
    CMD_CR_B = 45,
    CMD_CR_P = 46,
    CMD_CR_MNH = 47,
    CMD_CR_QLS = 48,
    CMD_CR_IXY = 49,
    CMD_CW = 50,
    CMD_PW_TIMER = 51,
    CMD_PW_COUNTER = 53,
    CMD_PW_COUNTER7 = 55,
    CMD_PW_RTC = 56,
    CMD_PW_RTC_DATE = 57,
    CMD_PW_COMPARE = 58,
    CMD_SR = 59,
    CMD_SW = 60,
    CMD_AR = 61,
    CMD_AW = 62,
    CMD_BRP = 63,
    CMD_UR = 64,
    CMD_UW = 65,
    CMD_OR_S = 66,
    CMD_OW_SHIFT = 67,
    CMD_XR = 68,
    CMD_XW = 69,
};

} // namespace comm

// Request framing, and the port the exchanges use (comm/LineExchange.h runs them). Base class of
// the diagram view and of every dialog that talks to the controller; it holds no data of its own.
// Frames are byte strings of exactly their table length.
class CProtocol
{
public:
    CProtocol() = default;
    virtual ~CProtocol() = default;

    // '0'..'9' for 0..9, then the low byte + 55 ("A" for 10, no upper limit).
    static char HexDigit(int value);
    // Checksum of bytes 0..L-4 into L-3, L-2 (upper-case hex) and ETX into L-1.
    static void AppendChecksum(std::string &frame, int nLength);
    // True when bytes L-3, L-2 hold exactly the checksum of bytes 0..L-4 (lower case never matches).
    static bool ChecksumMatches(const std::string &frame, int nLength);
    // A request of the index's length filled with "0", with STX, "?", the ID digits of
    // g_nStationId, "1" and the command letters; the caller adds data and the checksum.
    static std::string NewRequest(int nIndex, const char *szLetters);

    static std::string BuildIR();
    static std::string BuildIW(int nId);
    static std::string BuildMR();
    static std::string BuildCL();
    static std::string BuildST();
    static std::string BuildRU();
    static std::string BuildPA(int nPassword);
    static std::string BuildDRB(int nBlock);
    static std::string BuildOR(int nIndex, int nItem);
    static std::string BuildSR();
    static std::string BuildSW(int a, int b, int c, int d, int e);
    static std::string BuildAR(int nChannel);
    // "AW" head only: the caller writes bytes 7..13 and appends the checksum.
    static std::string BuildAWHeader();
    static std::string BuildXR();
    static std::string BuildXW(int a, int b);
    static std::string BuildBRR();
    static std::string BuildBWR(int nWeekday, int nHour, int nMinute, int nYear, int nMonth, int nDay);

    // The port the exchanges use: g_serialPort unless a test installs another.
    static CSerialPort &Port();
    static void SetPort(CSerialPort *pPort);
};

