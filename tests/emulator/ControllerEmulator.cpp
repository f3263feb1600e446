/*
 * Plays a controller at the far end of a serial line, with a pseudo-terminal in place of the
 * cable. A thread in Run collects the bytes, Process cuts them into frames with FrameLength,
 * Answer applies a frame to the state and builds the reply, and Send adds faults and timing before
 * writing it. Tests set and read the same state from their own thread, so m_mutex guards it.
 * Helpers such as Answer, FrameLength, Refusal and NextFault expect the caller to hold the mutex,
 * while Send and AddLog lock it themselves and are called without it.
 */
#include "emulator/ControllerEmulator.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace emu {

namespace {

using Clock = std::chrono::steady_clock;
// The rate used for pacing: one byte takes about 0.52 ms, so a 24-byte reply takes 12.5 ms.
constexpr double kBytesPerSecond = 1920.0;
constexpr char kStx = 0x02;
constexpr char kEtx = 0x03;

// The controller's own digits and checksum, written apart from the program's: a fault in the
// program's checksum must not be mirrored here, where it would pass unnoticed.
char Hex(int v)
{
    // Meant for a single digit, 0 to 15: 10 gives 'A'. A larger number must be split by the
    // caller, as the station is with / 10 and % 10.
    v &= 0xFF;
    return static_cast<char>(v < 10 ? '0' + v : 'A' + (v - 10));
}

unsigned FrameSum(const std::string &f, std::size_t nLength)
{
    // The start byte is part of the sum; the two checksum characters and the end byte are not.
    // Writing the limit as i + 3 < nLength avoids an unsigned underflow for lengths below 3. A
    // frame of 10 sums bytes 0 to 6.
    unsigned sum = 0;
    for (std::size_t i = 0; i + 3 < nLength && i < f.size(); ++i)
        sum += static_cast<unsigned char>(f[i]);
    return sum & 0xFFu;
}

// Checksum of bytes 0..L-4 into L-3, L-2 (upper-case hex) and ETX into L-1.
void SealFrame(std::string &f, std::size_t nLength)
{
    // The string must already hold nLength characters, at least 3, as the writes go by index. A
    // total of 0x1A7 keeps 0xA7 and is written as 'A', '7'. Those places are outside the sum, so a
    // frame can be sealed again after a change.
    const unsigned sum = FrameSum(f, nLength);
    static constexpr char kDigits[] = "0123456789ABCDEF";
    f[nLength - 3] = kDigits[sum >> 4];
    f[nLength - 2] = kDigits[sum & 0x0F];
    f[nLength - 1] = kEtx;
}

// The request's two checksum characters exactly as the controller would write them.
bool FrameSealed(const std::string &f)
{
    const std::size_t n = f.size();
    // The length test comes first because the indexes below count back from the end.
    if (n < 4 || f[n - 1] != kEtx)
        return false;
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const unsigned sum = FrameSum(f, n);
    // The comparison is with upper-case digits, so a request that carries its checksum in lower
    // case counts as not sealed.
    return f[n - 3] == kDigits[sum >> 4] && f[n - 2] == kDigits[sum & 0x0F];
}

int HexValue(char c)
{
    // Lower-case letters give -1 like any other character that is not a digit here. Callers rely
    // on their range checks to turn that into a refusal.
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void PutNumber(std::string &f, std::size_t at, int width, int value)
{
    // The field keeps its width, so nothing behind it moves: 7 in two places is "07". A number
    // with more digits than the field loses its last ones, 12345 in four places becoming "1234".
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    f.replace(at, static_cast<std::size_t>(width), text, static_cast<std::size_t>(width));
}

int Digits(const std::string &f, std::size_t at, std::size_t n)
{
    // Returns -1 as soon as a character is not a digit, which the callers' range checks then
    // catch. Reading stops at the end of the string, and "07" gives 7.
    int v = 0;
    for (std::size_t i = 0; i < n && at + i < f.size(); ++i) {
        const char c = f[at + i];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// A field of the DW layout that the read-back carries in fewer digits: a value keeps its last
// digits, a reference (first character a letter) its three characters and a space.
void CopyShortened(const std::string &dw, std::size_t from, std::size_t fromWidth, std::string &rb,
                   std::size_t to, std::size_t toWidth)
{
    // From five places to four, "01234" becomes "1234" and the reference "T01  " becomes "T01 ".
    const char first = dw[from];
    if (first >= '0' && first <= '9') {
        rb.replace(to, toWidth, dw, from + fromWidth - toWidth, toWidth);
    } else {
        rb.replace(to, 3, dw, from, 3);
        for (std::size_t i = 3; i < toWidth; ++i)
            rb[to + i] = ' ';
    }
}

} // namespace

// Turns a stored write request into the reply to a read. The two layouts differ for some kinds, so
// the common part is copied first and the fields that sit elsewhere are then set one by one.
std::string BlockReadBack(const std::string &dw, int nStation)
{
    // A '1' at byte 10 marks a block with a kind letter at 11 and a mode character at 12, counted
    // from '1'. Other blocks read back with 24 bytes.
    std::size_t len = 24;
    if (dw.size() > 12 && dw[10] == '1') {
        switch (dw[11]) {
        case 'T':
            len = dw[12] == '7' ? 33 : 31;
            break;
        case 'C':
            len = dw[12] == '8' ? 41 : 33;
            break;
        case 'R':
            len = 33;
            break;
        case 'G':
            len = 31;
            break;
        default:
            break;
        }
    }
    std::string rb(len, '0');
    // The last three bytes of the shorter frame, its checksum and end byte, are left out. A
    // 30-byte timer request and its 31-byte reply share 27 copied bytes.
    const std::size_t copy = std::min(dw.size(), len) - 3;
    rb.replace(0, copy, dw, 0, copy);
    if (dw.size() > 12 && dw[10] == '1' && dw[11] == 'T') {
        if (dw[12] != '7') {
            // DW: pins at 15 and 18, base at 21, preset 22..26. Read back: pins at 17 and 20,
            // base at 23, preset 24..27.
            rb.replace(15, 2, "00");
            // The moved fields are taken from dw and not from rb, so shifting the pins by two
            // places cannot overwrite a pin that is still to be copied.
            rb.replace(17, 3, dw, 15, 3);
            rb.replace(20, 3, dw, 18, 3);
            rb[23] = dw[21];
            CopyShortened(dw, 22, 5, rb, 24, 4);
        } else {
            // DW: 16 second number, 17 pin 1, 20 base 1, 21..25 preset 1, 26 base 2, 27..31 preset 2.
            rb[20] = dw[20];
            CopyShortened(dw, 21, 5, rb, 21, 4);
            rb[25] = dw[26];
            CopyShortened(dw, 27, 5, rb, 26, 4);
        }
    } else if (dw.size() > 12 && dw[10] == '1' && dw[11] == 'C' && dw[12] == '8') {
        // The first value shrinks from five places to four, and the space at byte 25 fills the
        // gap, so the fields behind it keep their positions.
        CopyShortened(dw, 21, 5, rb, 21, 4);
        rb[25] = ' ';
    }
    // The header changes from request to reply: '#' in place of '?', the present station number
    // and the letters DR. Byte 0 keeps the start byte of the stored request.
    rb[1] = '#';
    rb[2] = Hex(nStation / 10);
    rb[3] = Hex(nStation % 10);
    rb[4] = '1';
    rb[5] = 'D';
    rb[6] = 'R';
    SealFrame(rb, len);
    return rb;
}

CControllerEmulator::CControllerEmulator()
{
    // A glyph is 64 characters, the length that UW delivers and UR returns. Filling them here
    // means that a slot nobody has written still reads back with full length.
    for (std::size_t i = 0; i < m_glyphs.size(); ++i)
        m_glyphs[i] = std::string(64, '0');
    // O_NOCTTY keeps the pseudo-terminal from becoming the process's controlling terminal.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return;
    char name[128] = {};
    // The slave side can be opened only after it has been granted and unlocked. If a step fails,
    // the master is closed and no thread starts, so the object stays silent.
    if (::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0 ||
        ::ptsname_r(m_master, name, sizeof name) != 0) {
        ::close(m_master);
        m_master = -1;
        return;
    }
    m_strSlave = name;
    // Keep one slave descriptor open in raw mode: without it the master reports a hang-up between
    // the application's sessions, and a cooked terminal would echo or edit requests.
    m_slaveKeep = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (m_slaveKeep >= 0) {
        termios tio{};
        if (::tcgetattr(m_slaveKeep, &tio) == 0) {
            ::cfmakeraw(&tio);
            ::tcsetattr(m_slaveKeep, TCSANOW, &tio);
        }
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    // Started last, because Run uses the descriptor, its non-blocking mode and the state from its
    // first pass.
    m_thread = std::thread([this] { Run(); });
}

CControllerEmulator::~CControllerEmulator()
{
    // The thread must have ended before the descriptors are closed, or it would go on polling a
    // number that may by then belong to another file. Run looks at the flag once per pass, so the
    // join can last as long as a reply in progress.
    m_bStop = true;
    if (m_thread.joinable())
        m_thread.join();
    if (m_slaveKeep >= 0)
        ::close(m_slaveKeep);
    if (m_master >= 0)
        ::close(m_master);
}

// ---- state -------------------------------------------------------------------------------------


void CControllerEmulator::SetStationId(int n)
{
    const std::lock_guard lock(m_mutex);
    m_nStation = n;
}
int CControllerEmulator::StationId() const
{
    const std::lock_guard lock(m_mutex);
    return m_nStation;
}
void CControllerEmulator::SetRunning(bool b)
{
    const std::lock_guard lock(m_mutex);
    m_bRunning = b;
}
bool CControllerEmulator::Running() const
{
    const std::lock_guard lock(m_mutex);
    return m_bRunning;
}
void CControllerEmulator::SetPassword(int n)
{
    const std::lock_guard lock(m_mutex);
    m_nPassword = n;
    // A new password also locks the controller again, until a PA request presents it. The value 0
    // means no password, and then Locked is false.
    m_bUnlocked = false;
}
int CControllerEmulator::Password() const
{
    const std::lock_guard lock(m_mutex);
    return m_nPassword;
}
bool CControllerEmulator::Locked() const
{
    const std::lock_guard lock(m_mutex);
    return m_nPassword != 0 && !m_bUnlocked;
}
void CControllerEmulator::SetModelCode(int code)
{
    const std::lock_guard lock(m_mutex);
    m_nModelCode = code;
}
void CControllerEmulator::SetFirmware(int major, int minor)
{
    const std::lock_guard lock(m_mutex);
    m_nMajor = major;
    m_nMinor = minor;
}
void CControllerEmulator::SetClock(const ClockState &clock)
{
    const std::lock_guard lock(m_mutex);
    m_clock = clock;
}
ClockState CControllerEmulator::Clock() const
{
    const std::lock_guard lock(m_mutex);
    return m_clock;
}
void CControllerEmulator::SetLanguage(int n)
{
    const std::lock_guard lock(m_mutex);
    m_nLanguage = n;
}
void CControllerEmulator::SetTransfersAllowed(bool b)
{
    const std::lock_guard lock(m_mutex);
    m_bTransfers = b;
}
void CControllerEmulator::SetSettings(const std::array<int, 6> &s)
{
    const std::lock_guard lock(m_mutex);
    m_settings = s;
}
std::array<int, 6> CControllerEmulator::Settings() const
{
    const std::lock_guard lock(m_mutex);
    return m_settings;
}
int CControllerEmulator::Language() const
{
    const std::lock_guard lock(m_mutex);
    return m_nLanguage;
}
void CControllerEmulator::SetAnalog(int c, int gain, int sign, int offset)
{
    const std::lock_guard lock(m_mutex);
    // Channels count from 0 here but from '1' on the line. at() throws for a channel outside the
    // array.
    m_analog.at(static_cast<std::size_t>(c)) = {gain, sign, offset};
}
std::array<int, 3> CControllerEmulator::Analog(int c) const
{
    const std::lock_guard lock(m_mutex);
    return m_analog.at(static_cast<std::size_t>(c));
}

void CControllerEmulator::SetIo(char area, int n, int value)
{
    const std::lock_guard lock(m_mutex);
    // The first use of an area creates its entry. A point number outside the array is ignored.
    auto &points = m_io[area];
    if (n >= 0 && n < static_cast<int>(points.size()))
        points[static_cast<std::size_t>(n)] = value;
}

int CControllerEmulator::Io(char area, int n) const
{
    const std::lock_guard lock(m_mutex);
    // A lookup by find leaves the map as it is, which a const method needs. An area that was never
    // set and a number out of range both read as 0.
    const auto it = m_io.find(area);
    if (it == m_io.end() || n < 0 || n >= static_cast<int>(it->second.size()))
        return 0;
    return it->second[static_cast<std::size_t>(n)];
}

void CControllerEmulator::SetLive(char kind, int n, int value)
{
    const std::lock_guard lock(m_mutex);
    // The kinds are the letters that Answer looks up for BR: 'T' a timer's value, 'C' a counter's,
    // 'F' the extra value of a counter in mode 7, 'A' the eight values sent together, and 'P'.
    m_live[{kind, n}] = value;
}
std::map<int, std::string> CControllerEmulator::Blocks() const
{
    const std::lock_guard lock(m_mutex);
    return m_blocks;
}
std::map<std::string, std::string> CControllerEmulator::Operands() const
{
    const std::lock_guard lock(m_mutex);
    return m_operands;
}
std::string CControllerEmulator::Glyph(int slot) const
{
    const std::lock_guard lock(m_mutex);
    // Slots count from 5, so slot 5 is the first glyph. A slot outside the range makes at() throw.
    return m_glyphs.at(static_cast<std::size_t>(slot - 5));
}
void CControllerEmulator::StoreBlock(int nNumber, const std::string &dw)
{
    const std::lock_guard lock(m_mutex);
    // dw must be a complete DW frame, since later reads take the kind, mode and number from fixed
    // bytes. It is stored unchecked, while a DW request over the line has its number tested.
    m_blocks[nNumber] = dw;
}
void CControllerEmulator::StoreOperand(const std::string &ow)
{
    const std::lock_guard lock(m_mutex);
    // The key is the three characters after the command letters, such as "Q01", the same as for an
    // OW request.
    m_operands[ow.substr(7, 3)] = ow;
}

void CControllerEmulator::InjectFault(Fault fault, int nTimes, char code, const std::string &letters)
{
    const std::lock_guard lock(m_mutex);
    // Each entry serves one reply and is then gone. Letters select requests by how the text after
    // the station begins, and empty letters match any request. The code is the one that a Refuse
    // fault sends.
    for (int i = 0; i < nTimes; ++i)
        m_faults.push_back({fault, code, letters});
}

void CControllerEmulator::InjectLateReply(std::chrono::milliseconds delay, int nTimes, const std::string &letters)
{
    const std::lock_guard lock(m_mutex);
    // The delay is counted from the end of the request. The '1' fills the refusal code, which a
    // late reply does not use.
    for (int i = 0; i < nTimes; ++i)
        m_faults.push_back({Fault::Late, '1', letters, delay});
}

void CControllerEmulator::SetLateReplies(std::chrono::milliseconds delay, const std::string &letters)
{
    const std::lock_guard lock(m_mutex);
    // A standing delay stays until it is removed, unlike an injected fault, which is used up. A
    // delay of zero or less removes it.
    if (delay.count() > 0)
        m_lateReplies[letters] = delay;
    else
        m_lateReplies.erase(letters);
}

int CControllerEmulator::PendingFaults() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<int>(m_faults.size());
}

void CControllerEmulator::DropEveryNth(int n)
{
    const std::lock_guard lock(m_mutex);
    m_nDropEvery = n;
    // Counting starts afresh, so with n = 3 the third, sixth and ninth replies from now on are
    // dropped. Zero or less turns this off.
    m_nReplyCounter = 0;
}
void CControllerEmulator::SetPacing(bool bOn, std::chrono::microseconds turnaround)
{
    const std::lock_guard lock(m_mutex);
    m_bPacing = bOn;
    m_turnaround = turnaround;
}
std::chrono::microseconds CControllerEmulator::Turnaround() const
{
    const std::lock_guard lock(m_mutex);
    return m_turnaround;
}
std::vector<LogEntry> CControllerEmulator::Log() const
{
    const std::lock_guard lock(m_mutex);
    return m_log;
}
void CControllerEmulator::ClearLog()
{
    const std::lock_guard lock(m_mutex);
    // The request and reply counters are kept; only the entries go.
    m_log.clear();
}
int CControllerEmulator::Requests() const
{
    const std::lock_guard lock(m_mutex);
    return m_nRequests;
}
int CControllerEmulator::Replies() const
{
    const std::lock_guard lock(m_mutex);
    return m_nReplies;
}

void CControllerEmulator::AddLog(bool bFromHost, const std::string &bytes)
{
    const std::lock_guard lock(m_mutex);
    // Every entry gets its time here. A request is logged once it is complete, a reply just before
    // its first byte is written.
    m_log.push_back({bFromHost, bytes, Clock::now()});
    (bFromHost ? m_nRequests : m_nReplies) += 1;
}

// ---- the line ----------------------------------------------------------------------------------

void CControllerEmulator::Run()
{
    std::string buffer;
    Clock::time_point firstByte{};
    Clock::time_point lastByte{};
    while (!m_bStop) {
        pollfd pfd{m_master, POLLIN, 0};
        // The 5 ms limit lets the loop notice the stop flag and a line that has fallen silent even
        // when no byte arrives.
        const int ready = ::poll(&pfd, 1, 5);
        if (ready > 0 && (pfd.revents & POLLIN) != 0) {
            char chunk[512];
            const ssize_t n = ::read(m_master, chunk, sizeof chunk);
            if (n > 0) {
                // The time of a frame's first byte is taken only when the buffer was empty.
                // Process works out from it when a paced request would have ended.
                if (buffer.empty())
                    firstByte = Clock::now();
                buffer.append(chunk, static_cast<std::size_t>(n));
                lastByte = Clock::now();
            }
        } else if (ready > 0) {
            // poll returns at once for as long as a hang-up or an error lasts, so without this
            // pause the loop would spin.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // Called without new bytes as well, because an incomplete frame is given up only once the
        // line has been silent long enough.
        if (!buffer.empty())
            Process(buffer, firstByte, lastByte);
    }
}

int CControllerEmulator::StoredMode(char kind, int number) const
{
    // The mode comes back counted from 0, so '8' in the record gives 7. A result of -1 says that
    // no stored block has this kind and number.
    for (const auto &[n, dw] : m_blocks) {
        if (dw.size() > 14 && dw[11] == kind && HexValue(dw[14]) == number)
            return dw[12] - '1';
    }
    return -1;
}

int CControllerEmulator::FrameLength(const std::string &b) const
{
    // A result of 0 asks for more bytes, -1 means an unknown command, and anything else is the
    // full length from start byte to end byte. The letters at bytes 5 and 6 have to be there
    // first.
    if (b.size() < 7)
        return 0;
    const std::string letters = b.substr(5, 2);
    static const std::map<std::string, int> kFixed = {
        {"IR", 10}, {"IW", 12}, {"MR", 10}, {"CL", 10}, {"ST", 10}, {"RU", 10}, {"PA", 14},
        {"DR", 13}, {"OR", 13}, {"BR", 13}, {"BW", 27}, {"CR", 13}, {"CW", 14}, {"SR", 10},
        {"SW", 16}, {"AR", 11}, {"AW", 17}, {"UR", 12}, {"UW", 76}, {"XR", 10}, {"XW", 12}};
    if (const auto it = kFixed.find(letters); it != kFixed.end())
        return it->second;
    if (letters == "DW") {
        // The kind and mode at bytes 11 and 12 decide the length, so a shorter buffer has to wait.
        if (b.size() < 13)
            return 0;
        if (b[10] == '0')
            return 24;
        switch (b[11]) {
        case 'T':
            return b[12] == '7' ? 35 : 30;
        case 'C':
            return b[12] == '8' ? 41 : 33;
        case 'R':
            return 33;
        case 'G':
            return 31;
        default:
            return -1;
        }
    }
    if (letters == "OW") {
        if (b.size() < 8)
            return 0;
        switch (b[7]) {
        case 'Q':
        case 'Y':
        case 'M':
        case 'N':
            return 16;
        case 'H':
            return 65;
        case 'L':
            return 23;
        case 'P':
            return 106;
        case 'S':
            return 21;
        default:
            return -1;
        }
    }
    if (letters == "PW") {
        if (b.size() < 10)
            return 0;
        // The parameter record's length follows the block's mode, which only the stored
        // program knows; without it, the length whose end byte is in place.
        const int number = HexValue(b[9]);
        // A counter in mode 7 has the long record of 30 bytes, any other stored mode the short one
        // of 19. With no such block stored, an end byte at index 18 settles for 19; otherwise the
        // frame waits until 30 bytes are there.
        const auto byStored = [&](char kind, int nLong, int nShort, int longMode) {
            const int mode = StoredMode(kind, number);
            if (mode >= 0)
                return mode == longMode ? nLong : nShort;
            if (b.size() >= static_cast<std::size_t>(nShort) &&
                b[static_cast<std::size_t>(nShort - 1)] == kEtx)
                return nShort;
            return b.size() >= static_cast<std::size_t>(nLong) ? nLong : 0;
        };
        switch (b[7]) {
        case 'T':
            return 18;
        case 'C':
            return byStored('C', 30, 19, 7);
        case 'R':
            return byStored('R', 25, 23, 2);
        case 'G':
            return 23;
        default:
            return -1;
        }
    }
    return -1;
}

void CControllerEmulator::Process(std::string &buffer, Clock::time_point &firstByte,
                                  Clock::time_point lastByte)
{
    // One read can bring several requests, so the loop goes on until the buffer is empty or holds
    // just the start of a frame.
    for (;;) {
        const auto stx = buffer.find(kStx);
        if (stx == std::string::npos) {
            buffer.clear();
            return;
        }
        // Bytes before the start byte are noise or the tail of something given up. Dropping them
        // puts the frame at index 0, where FrameLength expects it.
        buffer.erase(0, stx);
        int len = 0;
        {
            const std::lock_guard lock(m_mutex);
            len = FrameLength(buffer);
        }
        // 40 ms without a new byte counts as silence. Until then, a short or unknown frame may
        // simply still be arriving.
        const bool idle = Clock::now() - lastByte > std::chrono::milliseconds(40);
        if (len < 0) {
            // Unknown command: wait for the line to fall silent, then refuse what came.
            if (!idle)
                return;
            AddLog(true, buffer);
            const std::string letters = buffer.size() >= 7 ? buffer.substr(5, 2) : std::string();
            buffer.clear();
            std::string reply;
            {
                const std::lock_guard lock(m_mutex);
                reply = Refusal('1');
            }
            Send(reply, letters, Clock::now());
            return;
        }
        if (len == 0 || buffer.size() < static_cast<std::size_t>(len)) {
            if (!idle)
                return;
            // The line fell silent inside a frame: a controller that sees its own ID in it answers
            // with a frame error and waits for the next; anything else it drops.
            AddLog(true, buffer);
            const std::string letters = buffer.size() >= 7 ? buffer.substr(5, 2) : std::string();
            std::string reply;
            {
                const std::lock_guard lock(m_mutex);
                // The size test comes first, since the station stands in bytes 2 and 3. Without a
                // match the reply stays empty and nothing is sent.
                if (buffer.size() >= 4 && buffer[1] == '?' && buffer[2] == Hex(m_nStation / 10) &&
                    buffer[3] == Hex(m_nStation % 10))
                    reply = Refusal('1');
            }
            buffer.clear();
            if (!reply.empty())
                Send(reply, letters, Clock::now());
            return;
        }
        const std::string frame = buffer.substr(0, static_cast<std::size_t>(len));
        // What follows the frame stays in the buffer for the next turn of the loop.
        buffer.erase(0, static_cast<std::size_t>(len));
        bool pacing = false;
        {
            const std::lock_guard lock(m_mutex);
            pacing = m_bPacing;
        }
        // Without pacing the request counts as complete now. With it, the end is worked out from
        // the first byte and the length: 10 bytes end about 5.2 ms after the first.
        Clock::time_point done = Clock::now();
        if (pacing) {
            // The request is complete only when its bytes would have crossed the line.
            done = firstByte + std::chrono::microseconds(static_cast<long long>(len * 1e6 / kBytesPerSecond));
            std::this_thread::sleep_until(done);
        }
        AddLog(true, frame);
        bool after = false;
        std::string reply;
        {
            const std::lock_guard lock(m_mutex);
            // A refusal is what a controller sends instead of doing what was asked: the request
            // is not applied. Send takes the fault and writes the refusal.
            // A frame for another controller is left to it, faults and all.
            const bool addressed = (frame[2] == Hex(m_nStation / 10) && frame[3] == Hex(m_nStation % 10)) ||
                                   frame.compare(5, 2, "IR") == 0;
            // NextFault only looks, so Send still finds the same entry and replaces this refusal
            // with one that has the injected code. Other faults spoil just the reply: the request
            // is still applied by Answer.
            if (addressed && NextFault(frame.substr(5)) == Fault::Refuse)
                reply = Refusal('1');
            else
                reply = Answer(frame, after);
        }
        // Faults pick their requests by the letters and data that follow the ID ("BRT02").
        if (!reply.empty())
            Send(reply, frame.substr(5), done);
        // A new station number takes effect only after its reply has gone out, so the reply to IW
        // still carries the old one, which the host is waiting for.
        if (after) {
            const std::lock_guard lock(m_mutex);
            if (m_nPendingStation >= 0)
                m_nStation = m_nPendingStation;
            m_nPendingStation = -1;
        }
        if (buffer.empty())
            return;
        // The next request's bytes are already here, so their time on the line is counted from
        // now.
        firstByte = Clock::now();
    }
}

std::string CControllerEmulator::NewReply(const char *letters, int nLength) const
{
    // Filled with '0', so data places that the caller does not set read as zero digits. The last
    // three places belong to the seal, which the caller still has to add.
    std::string r(static_cast<std::size_t>(nLength), '0');
    r[0] = kStx;
    r[1] = '#';
    r[2] = Hex(m_nStation / 10);
    r[3] = Hex(m_nStation % 10);
    r[4] = '1';
    r[5] = letters[0];
    r[6] = letters[1];
    return r;
}

std::string CControllerEmulator::Refusal(char code) const
{
    // Nine bytes with '%' as the mark of a refusal. Answer gives '1' for a frame it does not
    // understand, '2' for a program command while running, '3' when a password locks the access
    // and '4' for data out of range.
    std::string r(9, '0');
    r[0] = kStx;
    r[1] = '%';
    r[2] = Hex(m_nStation / 10);
    r[3] = Hex(m_nStation % 10);
    r[4] = '1';
    r[5] = code;
    SealFrame(r, 9);
    return r;
}

std::string CControllerEmulator::Answer(const std::string &f, bool &bAfterReply)
{
    // An empty result means that no reply is sent at all, as for a frame that carries another
    // station's number.
    bAfterReply = false;
    if (!FrameSealed(f) || f[1] != '?')
        return Refusal('1');
    const std::string cmd = f.substr(5, 2);
    const bool mine = f[2] == Hex(m_nStation / 10) && f[3] == Hex(m_nStation % 10);
    // "IR" is answered whatever ID it carries: it is how the application finds the controller's.
    if (!mine && cmd != "IR")
        return {};
    const bool locked = m_nPassword != 0 && !m_bUnlocked;
    // These four commands change the stored program. The running state is tested before the
    // password, so a controller that is both running and locked answers '2'.
    const bool program = cmd == "CL" || cmd == "DW" || cmd == "OW" || cmd == "UW";
    if (program && m_bRunning)
        return Refusal('2');
    // Reading the program is barred by the password alone, so DR, OR and UR work while the
    // controller runs.
    if (locked && (program || cmd == "DR" || cmd == "OR" || cmd == "UR"))
        return Refusal('3');
    const auto finish = [](std::string r) {
        SealFrame(r, r.size());
        return r;
    };
    const auto ack = [&](int n) { return finish(NewReply(cmd.c_str(), n)); };

    if (cmd == "IR") {
        std::string r = NewReply("IR", 14);
        r[7] = Hex(m_nStation / 10);
        r[8] = Hex(m_nStation % 10);
        return finish(r);
    }
    if (cmd == "IW") {
        const int id = Digits(f, 7, 2);
        if (id < 0)
            return Refusal('4');
        // Kept aside and not applied here, because the reply built next must still carry the
        // present number. bAfterReply tells Process to make the change.
        m_nPendingStation = id;
        bAfterReply = true;
        return ack(10);
    }
    if (cmd == "MR") {
        std::string r = NewReply("MR", 16);
        r[7] = m_bRunning ? '1' : '0';
        r[8] = Hex(m_nMajor);
        r[9] = Hex(m_nMinor);
        // The model code takes two hex digits: 26 is sent as '1', 'A'. The password itself is not
        // sent, just whether there is one.
        r[10] = Hex(m_nModelCode / 16);
        r[11] = Hex(m_nModelCode % 16);
        r[12] = m_nPassword != 0 ? '1' : '0';
        return finish(r);
    }
    if (cmd == "CL") {
        // Glyphs, settings and the clock are kept; only blocks and operands are cleared.
        m_blocks.clear();
        m_operands.clear();
        return ack(10);
    }
    if (cmd == "ST" || cmd == "RU") {
        m_bRunning = cmd == "RU";
        return ack(10);
    }
    if (cmd == "PA") {
        const int value = Digits(f, 7, 4);
        std::string r = NewReply("PA", 11);
        bool ok = true;
        // With no password set, or after unlocking, the value becomes the new password, and 0
        // removes it. While locked, it has to match. A failure is an ordinary reply with '1' at
        // byte 7, not a refusal.
        if (value < 0)
            ok = false;
        else if (m_nPassword == 0 || m_bUnlocked)
            m_nPassword = value, m_bUnlocked = value != 0;
        else if (value == m_nPassword)
            m_bUnlocked = true;
        else
            ok = false;
        r[7] = ok ? '0' : '1';
        return finish(r);
    }
    if (cmd == "DR") {
        const int n = Digits(f, 8, 2);
        const auto it = m_blocks.find(n);
        if (it == m_blocks.end()) {
            // Nothing under this number: the reply names the number asked for.
            std::string r = NewReply("DR", 24);
            r[7] = 'B';
            r[8] = f[8];
            r[9] = f[9];
            return finish(r);
        }
        return BlockReadBack(it->second, m_nStation);
    }
    if (cmd == "DW") {
        const int n = Digits(f, 8, 2);
        if (f[7] != 'B' || n < 1 || n > 99)
            return Refusal('4');
        // The whole request is kept, because BlockReadBack and ApplyParamWrite both work on its
        // layout. A block already stored under the number is replaced.
        m_blocks[n] = f;
        return ack(13);
    }
    if (cmd == "OW") {
        m_operands[f.substr(7, 3)] = f;
        return ack(13);
    }
    if (cmd == "OR") {
        const std::string name = f.substr(7, 3);
        // These lengths have to match those FrameLength gives for OW, since a stored operand is
        // sent back in the layout it came in.
        int n = 16;
        switch (f[7]) {
        case 'H':
            n = 65;
            break;
        case 'L':
            n = 23;
            break;
        case 'P':
            n = 106;
            break;
        case 'S':
            n = 21;
            break;
        default:
            break;
        }
        std::string r;
        if (const auto it = m_operands.find(name); it != m_operands.end()) {
            r = it->second;
            r.resize(static_cast<std::size_t>(n), '0');
        } else {
            // An operand that was never stored reads back with its name and blanks where the
            // stored form has its first data, and '0' for the rest.
            r = std::string(static_cast<std::size_t>(n), '0');
            r.replace(7, 3, name);
            r[10] = r[11] = r[12] = ' ';
            if (f[7] == 'S')
                r[13] = ' ';
        }
        // The stored frame still has the header of a write request, so it is rewritten as a reply
        // before sealing.
        r[0] = kStx;
        r[1] = '#';
        r[2] = Hex(m_nStation / 10);
        r[3] = Hex(m_nStation % 10);
        r[4] = '1';
        r[5] = 'O';
        r[6] = 'R';
        return finish(r);
    }
    if (cmd == "UW" || cmd == "UR") {
        // Two hex digits, so "05" is the first slot and "2C", 2 * 16 + 12 = 44, the last. That
        // makes 40 glyphs, stored from index 0.
        const int slot = HexValue(f[7]) * 16 + HexValue(f[8]);
        if (slot < 5 || slot > 44)
            return Refusal('4');
        auto &glyph = m_glyphs[static_cast<std::size_t>(slot - 5)];
        if (cmd == "UW") {
            glyph = f.substr(9, 64);
            return ack(10);
        }
        std::string r = NewReply("UR", 76);
        r[7] = f[7];
        r[8] = f[8];
        r.replace(9, 64, glyph);
        return finish(r);
    }
    if (cmd == "SR") {
        std::string r = NewReply("SR", 16);
        r[7] = Hex(m_nLanguage);
        r[8] = m_bTransfers ? '1' : '0';
        // The order on the line differs from that of the array: bytes 9 to 12 carry entries 2, 0,
        // 1 and 3. SW has to read them back in the same order.
        r[9] = Hex(m_settings[2]);
        r[10] = Hex(m_settings[0]);
        r[11] = Hex(m_settings[1]);
        r[12] = Hex(m_settings[3]);
        return finish(r);
    }
    if (cmd == "SW") {
        // Byte 8 is not read, so the transfer flag keeps the value given by SetTransfersAllowed.
        m_nLanguage = HexValue(f[7]);
        m_settings[2] = HexValue(f[9]);
        m_settings[0] = HexValue(f[10]);
        m_settings[1] = HexValue(f[11]);
        m_settings[3] = HexValue(f[12]);
        return ack(10);
    }
    if (cmd == "XR") {
        std::string r = NewReply("XR", 12);
        // These two also cross over: entry 5 comes before entry 4, here and in XW.
        r[7] = Hex(m_settings[5]);
        r[8] = Hex(m_settings[4]);
        return finish(r);
    }
    if (cmd == "XW") {
        m_settings[5] = HexValue(f[7]);
        m_settings[4] = HexValue(f[8]);
        return ack(10);
    }
    if (cmd == "AR" || cmd == "AW") {
        const int c = f[7] - '1';
        if (c < 0 || c > 3)
            return Refusal('4');
        auto &channel = m_analog[static_cast<std::size_t>(c)];
        if (cmd == "AW") {
            // Three digits of gain, the sign and two digits of offset. The sign is kept as 1 for
            // '+' and 0 for anything else, and AR turns it back into a character.
            channel = {Digits(f, 8, 3), f[11] == '+' ? 1 : 0, Digits(f, 12, 2)};
            return ack(10);
        }
        std::string r = NewReply("AR", 16);
        PutNumber(r, 7, 3, channel[0]);
        r[10] = channel[1] != 0 ? '+' : '-';
        PutNumber(r, 11, 2, channel[2]);
        return finish(r);
    }
    if (cmd == "CW") {
        // Only a point the controller has: I, X, Y 1..12, Q 1..8, M, N 1..15.
        static const std::map<char, int> kPoints = {{'I', 12}, {'X', 12}, {'Y', 12},
                                                    {'Q', 8},  {'M', 15}, {'N', 15}};
        const auto area = kPoints.find(f[7]);
        // The number is one hex digit after a fixed '0', so M15 arrives as "M0F".
        const int n = HexValue(f[9]);
        if (area == kPoints.end() || f[8] != '0' || n < 1 || n > area->second || f[10] < '0' || f[10] > '1')
            return Refusal('4');
        auto &points = m_io[f[7]];
        points[static_cast<std::size_t>(n)] = f[10] - '0';
        return ack(10);
    }
    if (cmd == "PW") {
        // PW is not among the program commands above, so parameters can be changed while the
        // controller runs. Just the password stands in the way.
        if (locked)
            return Refusal('3');
        const char code = ApplyParamWrite(f);
        return code == 0 ? ack(13) : Refusal(code);
    }
    if (cmd == "BW") {
        // A clock the calendar does not have is refused and the clock keeps running as it was.
        ClockState c;
        c.weekday = Digits(f, 11, 1);
        c.hour = Digits(f, 12, 2);
        c.minute = Digits(f, 14, 2);
        c.year = Digits(f, 18, 2);
        c.month = Digits(f, 20, 2);
        c.day = Digits(f, 22, 2);
        if (c.weekday < 0 || c.weekday > 6 || c.hour < 0 || c.hour > 23 || c.minute < 0 || c.minute > 59 ||
            c.year < 0 || c.month < 1 || c.month > 12 || c.day < 1 || c.day > 31)
            return Refusal('4');
        m_clock = c;
        return ack(13);
    }
    if (cmd == "BR") {
        const std::string what = f.substr(7, 3);
        const auto live = [&](char kind, int n) {
            // A value that no test has set reads as 0, and looking it up does not add an entry.
            const auto it = m_live.find({kind, n});
            return it == m_live.end() ? 0 : it->second;
        };
        if (what == "R01") {
            std::string r = NewReply("BR", 24);
            r[8] = Hex(m_clock.weekday);
            PutNumber(r, 9, 2, m_clock.hour);
            PutNumber(r, 11, 2, m_clock.minute);
            PutNumber(r, 15, 2, m_clock.year);
            PutNumber(r, 17, 2, m_clock.month);
            PutNumber(r, 19, 2, m_clock.day);
            return finish(r);
        }
        if (what == "G01") {
            std::string r = NewReply("BR", 42);
            // Eight values of four digits each, the first at byte 7, the second at 11 and the last
            // at 35.
            for (int i = 0; i < 8; ++i)
                PutNumber(r, 7 + 4 * static_cast<std::size_t>(i), 4, live('A', i + 1));
            return finish(r);
        }
        if (what == "P01") {
            std::string r = NewReply("BR", 21);
            r[7] = Hex(live('P', 1));
            return finish(r);
        }
        const int n = HexValue(f[9]);
        if (f[7] == 'T') {
            std::string r = NewReply("BR", 15);
            PutNumber(r, 8, 4, live('T', n));
            return finish(r);
        }
        if (f[7] == 'C') {
            // The stored mode decides the form of the reply, as it does for the length of PW. In
            // mode 7 a four-digit value comes before the six-digit count.
            if (StoredMode('C', n) == 7) {
                std::string r = NewReply("BR", 20);
                PutNumber(r, 7, 4, live('F', n));
                PutNumber(r, 11, 6, live('C', n));
                return finish(r);
            }
            std::string r = NewReply("BR", 16);
            PutNumber(r, 7, 6, live('C', n));
            return finish(r);
        }
        return Refusal('1');
    }
    if (cmd == "CR") {
        const char area = f[7];
        const auto &points = m_io[area];
        if (area == 'B') {
            std::string r = NewReply("CR", 35);
            // 99 block states are packed four to a hex digit, the lowest number in the lowest bit:
            // blocks 1 and 3 on give 1 + 4 = '5'. The last digit covers 97 to 100, so number 100
            // is skipped.
            for (int i = 0; i < 25; ++i) {
                int nibble = 0;
                for (int bit = 0; bit < 4; ++bit) {
                    const int block = 4 * i + bit + 1;
                    if (block <= 99 && points[static_cast<std::size_t>(block)] != 0)
                        nibble |= 1 << bit;
                }
                r[7 + static_cast<std::size_t>(i)] = Hex(nibble);
            }
            return finish(r);
        }
        if (area == 'P') {
            std::string r = NewReply("CR", 11);
            r[7] = points[1] != 0 ? '1' : '0';
            return finish(r);
        }
        // Each length is seven header bytes, one character per point and three bytes of seal: 15
        // points give 25, 12 give 22 and 8 give 18.
        int count = 0;
        int length = 0;
        switch (area) {
        case 'M':
        case 'N':
        case 'H':
            count = 15;
            length = 25;
            break;
        case 'Q':
        case 'L':
        case 'S':
            count = 8;
            length = 18;
            break;
        case 'I':
        case 'X':
        case 'Y':
            count = 12;
            length = 22;
            break;
        default:
            return Refusal('1');
        }
        std::string r = NewReply("CR", length);
        // Points count from 1, so point 1 lands at byte 7, right behind the header.
        for (int n = 1; n <= count; ++n)
            r[6 + static_cast<std::size_t>(n)] = points[static_cast<std::size_t>(n)] != 0 ? '1' : '0';
        return finish(r);
    }
    return Refusal('1');
}

CControllerEmulator::StoredBlock CControllerEmulator::FindBlock(char kind, int number)
{
    for (auto &[n, dw] : m_blocks) {
        // The size test covers byte 16, the highest index read below. A timer whose mode character
        // is '7' has a second number there, and a match on it is reported so that the second time
        // is the one changed.
        if (dw.size() < 17 || dw[10] != '1' || dw[11] != kind)
            continue;
        if (HexValue(dw[14]) == number)
            return {&dw, false};
        if (kind == 'T' && dw[12] == '7' && HexValue(dw[16]) == number)
            return {&dw, true};
    }
    return {};
}

char CControllerEmulator::ApplyParamWrite(const std::string &f)
{
    // Returns 0 on success or the code for a refusal. The stored DW frame is changed in place, so
    // a later DR shows the new values. Each kind tests its fields before writing, so a refused
    // request leaves the record untouched.
    const char kind = f[7];
    const int number = HexValue(f[9]);
    const StoredBlock block = FindBlock(kind, number);
    if (f[8] != '0' || block.pDw == nullptr)
        return '4'; // no such block in the program
    std::string &dw = *block.pDw;
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    // A value field: all digits, or a reference (letter, "0", number character) and spaces.
    const auto fieldOk = [&](std::size_t at, std::size_t width) {
        if (isDigit(f[at]))
            return Digits(f, at, width) >= 0;
        // "T0A" followed by spaces passes and "T00" does not, as numbers start at 1. Apart from
        // the '0', the letter must be T, C or A.
        if (f[at + 1] != '0' || HexValue(f[at + 2]) < 1)
            return false;
        for (std::size_t i = 3; i < width; ++i) {
            if (f[at + i] != ' ')
                return false;
        }
        return f[at] == 'T' || f[at] == 'C' || f[at] == 'A';
    };
    const auto copy = [&](std::size_t from, std::size_t width, std::size_t to) { dw.replace(to, width, f, from, width); };
    switch (kind) {
    case 'T': {
        if (!fieldOk(10, 5))
            return '4';
        // The parameter write carries hundredths whatever the time base; the record keeps units
        // of the base.
        const bool twoTimes = dw[12] == '7';
        // A timer with two times has its bases at 20 and 26, each with the preset right behind it.
        // The others have one base at 21 and the preset at 22.
        const std::size_t baseAt = twoTimes ? (block.bSecond ? 26 : 20) : 21;
        const std::size_t presetAt = twoTimes ? (block.bSecond ? 27 : 21) : 22;
        // A reference names another block's value, so there is nothing to convert and it is copied
        // as it stands.
        if (!isDigit(f[10])) {
            copy(10, 5, presetAt);
            return 0;
        }
        const int base = dw[baseAt] - '1';
        const int hundredths = Digits(f, 10, 5);
        // 12.50 s arrives as 1250. It is stored as 01250 with base '1', as 00125 with '2' and as
        // 00012 with the bases above, where the fraction is cut off.
        PutNumber(dw, presetAt, 5, base == 0 ? hundredths : base == 1 ? hundredths / 10 : hundredths / 100);
        break;
    }
    case 'C':
        if (dw[12] != '8') {
            if (!fieldOk(10, 6))
                return '4';
            copy(10, 6, 24);
        } else {
            if (!fieldOk(10, 5) || !fieldOk(15, 6) || !fieldOk(21, 6))
                return '4';
            // Three fields go over together, 5 + 6 + 6 = 17 characters, because they stand in the
            // same order in both layouts.
            copy(10, 17, 21);
        }
        break;
    case 'R':
        if (dw[12] != '3') {
            const int from = Digits(f, 10, 1);
            const int to = Digits(f, 11, 1);
            const int onHour = Digits(f, 12, 2);
            const int onMinute = Digits(f, 14, 2);
            const int offHour = Digits(f, 16, 2);
            const int offMinute = Digits(f, 18, 2);
            if (from < 0 || from > 6 || to < 0 || to > 6 || onHour < 0 || onHour > 23 || offHour < 0 ||
                offHour > 23 || onMinute < 0 || onMinute > 59 || offMinute < 0 || offMinute > 59)
                return '4';
            // The request gives a weekday one digit and the record two, so a '0' goes in front of
            // each. The four times have the same form in both and are copied as one piece of
            // eight.
            dw[18] = '0';
            dw[19] = f[10];
            dw[20] = '0';
            dw[21] = f[11];
            copy(12, 8, 22);
        } else {
            // Six fields of two digits. The first two are years, 0 to 99; after them months and
            // days alternate, so an even i is a month up to 12 and an odd one a day up to 31.
            for (std::size_t i = 0; i < 6; ++i) {
                const int v = Digits(f, 10 + 2 * i, 2);
                const int nMin = i < 2 ? 0 : 1;
                const int nMax = i < 2 ? 99 : i % 2 == 0 ? 12 : 31;
                if (v < nMin || v > nMax)
                    return '4';
            }
            copy(10, 12, 18);
        }
        break;
    case 'G':
        if (!fieldOk(10, 3) || !fieldOk(13, 3) || !fieldOk(16, 4))
            return '4';
        // Two fields of three characters and one of four, moved together as ten.
        copy(10, 10, 18);
        break;
    default:
        return '4';
    }
    // The record has changed, so its checksum has to be written anew.
    SealFrame(dw, dw.size());
    return 0;
}

std::optional<Fault> CControllerEmulator::NextFault(const std::string &letters) const
{
    // Follows the same rule and order as the search in Send but removes nothing, so both settle on
    // the same entry. A prefix longer than the request's text does not match.
    for (const PendingFault &f : m_faults) {
        if (f.letters.empty() || letters.compare(0, f.letters.size(), f.letters) == 0)
            return f.fault;
    }
    return std::nullopt;
}

void CControllerEmulator::Send(std::string reply, const std::string &letters, Clock::time_point requestDone)
{
    std::optional<PendingFault> fault;
    bool pacing = false;
    std::chrono::microseconds turnaround{};
    bool drop = false;
    {
        const std::lock_guard lock(m_mutex);
        for (auto it = m_faults.begin(); it != m_faults.end(); ++it) {
            if (it->letters.empty() || letters.compare(0, it->letters.size(), it->letters) == 0) {
                fault = *it;
                // Used up here, so the next matching reply gets the following entry. The search
                // ends at once, because erasing makes the iterator invalid.
                m_faults.erase(it);
                break;
            }
        }
        // Standing delays apply only when no injected fault matches, so a single fault takes
        // precedence over them.
        if (!fault) {
            for (const auto &[prefix, delay] : m_lateReplies) {
                if (letters.compare(0, prefix.size(), prefix) == 0) {
                    fault = PendingFault{Fault::Late, '1', prefix, delay};
                    break;
                }
            }
        }
        pacing = m_bPacing;
        turnaround = m_turnaround;
        // The counter moves only while dropping is on. A reply silenced by a fault is counted as
        // well.
        if (m_nDropEvery > 0 && ++m_nReplyCounter % m_nDropEvery == 0)
            drop = true;
        // Written under the lock, because Refusal reads the station number.
        if (fault && fault->fault == Fault::Refuse)
            reply = Refusal(fault->code);
    }
    // Returns before AddLog, so a reply that is not sent is neither logged nor counted.
    if (drop || (fault && fault->fault == Fault::Silence))
        return;
    const std::size_t n = reply.size();
    if (fault) {
        switch (fault->fault) {
        case Fault::Garble:
            // One bit is flipped and the frame is not sealed again, so its checksum no longer
            // fits. Normally that is the first data byte; in a 9-byte refusal min(7, 5) picks the
            // code at byte 5.
            reply[std::min<std::size_t>(7, n - 4)] ^= 0x01;
            break;
        case Fault::BadChecksum:
            // Picks a digit that surely differs: '0' becomes '1', and any other becomes '0'.
            reply[n - 2] = reply[n - 2] == '0' ? '1' : '0';
            break;
        case Fault::LowerChecksum:
            // Adding 32 gives the lower-case letter in ASCII. A checksum made of decimal digits
            // alone stays as it was.
            for (std::size_t i = n - 3; i < n - 1; ++i) {
                if (reply[i] >= 'A' && reply[i] <= 'F')
                    reply[i] = static_cast<char>(reply[i] + 32);
            }
            break;
        case Fault::Truncate:
            // Cuts off the checksum and the end byte, so the host waits for a frame that does not
            // end.
            reply.resize(n - 3);
            break;
        default:
            break;
        }
    }
    // The wait runs to a fixed moment counted from the end of the request, so time spent working
    // out the answer is not added to the turnaround.
    if (pacing)
        std::this_thread::sleep_until(requestDone + turnaround);
    if (fault && fault->fault == Fault::Slow)
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    if (fault && fault->fault == Fault::Late)
        std::this_thread::sleep_until(requestDone + fault->delay);
    // Logged after the fault has been applied, so the log shows the bytes as they are sent.
    AddLog(false, reply);
    if (fault && fault->fault == Fault::Gap) {
        const std::size_t half = reply.size() / 2;
        WriteAll(reply.substr(0, half));
        // The pause counts from the host's read of the first half: a host held up on a busy
        // machine would otherwise find the whole reply waiting and never meet the gap.
        WaitUntilTheHostHasRead();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        WriteAll(reply.substr(half));
        return;
    }
    if (pacing)
        WritePaced(reply);
    else
        WriteAll(reply);
}

void CControllerEmulator::WaitUntilTheHostHasRead()
{
    // The unread bytes can be counted only through the kept slave descriptor. Without it the wait
    // is skipped.
    if (m_slaveKeep < 0)
        return;
    const auto written = Clock::now();
    // Two seconds at most, so a host that has stopped reading cannot hold up the thread for good.
    const auto limit = written + std::chrono::seconds(2);
    bool seen = false;
    while (Clock::now() < limit) {
        int waiting = 0;
        if (::ioctl(m_slaveKeep, TIOCINQ, &waiting) != 0)
            return;
        seen = seen || waiting > 0;
        // Bytes reach the host's queue a moment after they are written: an empty queue only
        // means read once they were seen there, or once that moment has surely passed.
        if (waiting == 0 && (seen || Clock::now() - written > std::chrono::milliseconds(20)))
            return;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

void CControllerEmulator::WriteAll(const std::string &bytes)
{
    std::size_t done = 0;
    const auto limit = Clock::now() + std::chrono::seconds(2);
    while (done < bytes.size() && Clock::now() < limit) {
        // The master does not block, so a write may take just part of the bytes or none at all.
        // The loop goes on from where it got to and gives up after two seconds, dropping the rest.
        const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (n > 0)
            done += static_cast<std::size_t>(n);
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

void CControllerEmulator::WritePaced(const std::string &bytes)
{
    const auto start = Clock::now();
    std::size_t sent = 0;
    while (sent < bytes.size()) {
        // Every byte whose time on the line has come goes out now.
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // The added 1 sends the first byte at once. After 2 ms, 2 / 1000 * 1920 = 3.84 gives 3 + 1
        // = 4 bytes due. Counting from the start lets a late wake-up be made good by the next
        // write.
        const auto due = std::min(bytes.size(), static_cast<std::size_t>(elapsed * kBytesPerSecond) + 1);
        if (due > sent) {
            WriteAll(bytes.substr(sent, due - sent));
            sent = due;
        }
        if (sent < bytes.size())
            std::this_thread::sleep_until(
                start + std::chrono::microseconds(static_cast<long long>(sent * 1e6 / kBytesPerSecond)));
    }
    // The last byte leaves the line one byte time after it started.
    std::this_thread::sleep_until(
        start + std::chrono::microseconds(static_cast<long long>(bytes.size() * 1e6 / kBytesPerSecond)));
}

} // namespace emu
