#include "emulator/ControllerEmulator.h"

#include "comm/Protocol.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace emu {

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kBytesPerSecond = 1920.0;

char Hex(int v)
{
    return CProtocol::HexDigit(v);
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void PutNumber(std::string &f, std::size_t at, int width, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, value);
    f.replace(at, static_cast<std::size_t>(width), text, static_cast<std::size_t>(width));
}

int Digits(const std::string &f, std::size_t at, std::size_t n)
{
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

std::string BlockReadBack(const std::string &dw, int nStation)
{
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
    const std::size_t copy = std::min(dw.size(), len) - 3;
    rb.replace(0, copy, dw, 0, copy);
    if (dw.size() > 12 && dw[10] == '1' && dw[11] == 'T') {
        if (dw[12] != '7') {
            // DW: pins at 15 and 18, base at 21, preset 22..26. Read back: pins at 17 and 20,
            // base at 23, preset 24..27.
            rb.replace(15, 2, "00");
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
        CopyShortened(dw, 21, 5, rb, 21, 4);
        rb[25] = ' ';
    }
    rb[1] = '#';
    rb[2] = Hex(nStation / 10);
    rb[3] = Hex(nStation % 10);
    rb[4] = '1';
    rb[5] = 'D';
    rb[6] = 'R';
    CProtocol::AppendChecksum(rb, static_cast<int>(len));
    return rb;
}

CControllerEmulator::CControllerEmulator()
{
    for (std::size_t i = 0; i < m_glyphs.size(); ++i)
        m_glyphs[i] = std::string(64, '0');
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (m_master < 0)
        return;
    char name[128] = {};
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
    m_thread = std::thread([this] { Run(); });
}

CControllerEmulator::~CControllerEmulator()
{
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
    auto &points = m_io[area];
    if (n >= 0 && n < static_cast<int>(points.size()))
        points[static_cast<std::size_t>(n)] = value;
}

int CControllerEmulator::Io(char area, int n) const
{
    const std::lock_guard lock(m_mutex);
    const auto it = m_io.find(area);
    if (it == m_io.end() || n < 0 || n >= static_cast<int>(it->second.size()))
        return 0;
    return it->second[static_cast<std::size_t>(n)];
}

void CControllerEmulator::SetLive(char kind, int n, int value)
{
    const std::lock_guard lock(m_mutex);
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
    return m_glyphs.at(static_cast<std::size_t>(slot - 5));
}
void CControllerEmulator::StoreBlock(int nNumber, const std::string &dw)
{
    const std::lock_guard lock(m_mutex);
    m_blocks[nNumber] = dw;
}
void CControllerEmulator::StoreOperand(const std::string &ow)
{
    const std::lock_guard lock(m_mutex);
    m_operands[ow.substr(7, 3)] = ow;
}

void CControllerEmulator::InjectFault(Fault fault, int nTimes, char code, const std::string &letters)
{
    const std::lock_guard lock(m_mutex);
    for (int i = 0; i < nTimes; ++i)
        m_faults.push_back({fault, code, letters});
}

void CControllerEmulator::DropEveryNth(int n)
{
    const std::lock_guard lock(m_mutex);
    m_nDropEvery = n;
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
        const int ready = ::poll(&pfd, 1, 5);
        if (ready > 0 && (pfd.revents & POLLIN) != 0) {
            char chunk[512];
            const ssize_t n = ::read(m_master, chunk, sizeof chunk);
            if (n > 0) {
                if (buffer.empty())
                    firstByte = Clock::now();
                buffer.append(chunk, static_cast<std::size_t>(n));
                lastByte = Clock::now();
            }
        } else if (ready > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!buffer.empty())
            Process(buffer, firstByte, lastByte);
    }
}

int CControllerEmulator::StoredMode(char kind, int number) const
{
    for (const auto &[n, dw] : m_blocks) {
        if (dw.size() > 14 && dw[11] == kind && HexValue(dw[14]) == number)
            return dw[12] - '1';
    }
    return -1;
}

int CControllerEmulator::FrameLength(const std::string &b) const
{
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
        const auto byStored = [&](char kind, int nLong, int nShort, int longMode) {
            const int mode = StoredMode(kind, number);
            if (mode >= 0)
                return mode == longMode ? nLong : nShort;
            if (b.size() >= static_cast<std::size_t>(nShort) &&
                b[static_cast<std::size_t>(nShort - 1)] == comm::kEtx)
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
    for (;;) {
        const auto stx = buffer.find(comm::kStx);
        if (stx == std::string::npos) {
            buffer.clear();
            return;
        }
        buffer.erase(0, stx);
        int len = FrameLength(buffer);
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
            if (idle)
                buffer.clear(); // a torn frame: a controller drops it and waits for the next
            return;
        }
        const std::string frame = buffer.substr(0, static_cast<std::size_t>(len));
        buffer.erase(0, static_cast<std::size_t>(len));
        bool pacing = false;
        {
            const std::lock_guard lock(m_mutex);
            pacing = m_bPacing;
        }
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
            reply = Answer(frame, after);
        }
        if (!reply.empty())
            Send(reply, frame.substr(5, 2), done);
        if (after) {
            const std::lock_guard lock(m_mutex);
            if (m_nPendingStation >= 0)
                m_nStation = m_nPendingStation;
            m_nPendingStation = -1;
        }
        if (buffer.empty())
            return;
        firstByte = Clock::now();
    }
}

std::string CControllerEmulator::NewReply(const char *letters, int nLength) const
{
    std::string r(static_cast<std::size_t>(nLength), '0');
    r[0] = comm::kStx;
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
    std::string r(9, '0');
    r[0] = comm::kStx;
    r[1] = '%';
    r[2] = Hex(m_nStation / 10);
    r[3] = Hex(m_nStation % 10);
    r[4] = '1';
    r[5] = code;
    CProtocol::AppendChecksum(r, 9);
    return r;
}

std::string CControllerEmulator::Answer(const std::string &f, bool &bAfterReply)
{
    bAfterReply = false;
    const int len = static_cast<int>(f.size());
    if (f[len - 1] != comm::kEtx || !CProtocol::ChecksumMatches(f, len) || f[1] != '?')
        return Refusal('1');
    const std::string cmd = f.substr(5, 2);
    const bool mine = f[2] == Hex(m_nStation / 10) && f[3] == Hex(m_nStation % 10);
    // "IR" is answered whatever ID it carries: it is how the application finds the controller's.
    if (!mine && cmd != "IR")
        return {};
    const bool locked = m_nPassword != 0 && !m_bUnlocked;
    const bool program = cmd == "CL" || cmd == "DW" || cmd == "OW" || cmd == "UW";
    if (program && m_bRunning)
        return Refusal('2');
    if (locked && (program || cmd == "DR" || cmd == "OR" || cmd == "UR"))
        return Refusal('3');
    const auto finish = [](std::string r) {
        CProtocol::AppendChecksum(r, static_cast<int>(r.size()));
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
        m_nPendingStation = id;
        bAfterReply = true;
        return ack(10);
    }
    if (cmd == "MR") {
        std::string r = NewReply("MR", 16);
        r[7] = m_bRunning ? '1' : '0';
        r[8] = Hex(m_nMajor);
        r[9] = Hex(m_nMinor);
        r[10] = Hex(m_nModelCode / 16);
        r[11] = Hex(m_nModelCode % 16);
        r[12] = m_nPassword != 0 ? '1' : '0';
        return finish(r);
    }
    if (cmd == "CL") {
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
            std::string r = NewReply("DR", 24);
            return finish(r);
        }
        return BlockReadBack(it->second, m_nStation);
    }
    if (cmd == "DW") {
        const int n = Digits(f, 8, 2);
        if (f[7] != 'B' || n < 1 || n > 99)
            return Refusal('4');
        m_blocks[n] = f;
        return ack(13);
    }
    if (cmd == "OW") {
        m_operands[f.substr(7, 3)] = f;
        return ack(13);
    }
    if (cmd == "OR") {
        const std::string name = f.substr(7, 3);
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
            r = std::string(static_cast<std::size_t>(n), '0');
            r.replace(7, 3, name);
            r[10] = r[11] = r[12] = ' ';
            if (f[7] == 'S')
                r[13] = ' ';
        }
        r[0] = comm::kStx;
        r[1] = '#';
        r[2] = Hex(m_nStation / 10);
        r[3] = Hex(m_nStation % 10);
        r[4] = '1';
        r[5] = 'O';
        r[6] = 'R';
        return finish(r);
    }
    if (cmd == "UW" || cmd == "UR") {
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
        r[9] = Hex(m_settings[2]);
        r[10] = Hex(m_settings[0]);
        r[11] = Hex(m_settings[1]);
        r[12] = Hex(m_settings[3]);
        return finish(r);
    }
    if (cmd == "SW") {
        m_nLanguage = HexValue(f[7]);
        m_settings[2] = HexValue(f[9]);
        m_settings[0] = HexValue(f[10]);
        m_settings[1] = HexValue(f[11]);
        m_settings[3] = HexValue(f[12]);
        return ack(10);
    }
    if (cmd == "XR") {
        std::string r = NewReply("XR", 12);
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
        auto &points = m_io[f[7]];
        const int n = HexValue(f[9]);
        if (n < 1 || f[10] < '0' || f[10] > '1')
            return Refusal('4');
        points[static_cast<std::size_t>(n)] = f[10] - '0';
        return ack(10);
    }
    if (cmd == "PW")
        return ack(13);
    if (cmd == "BW") {
        m_clock.weekday = f[11] - '0';
        m_clock.hour = Digits(f, 12, 2);
        m_clock.minute = Digits(f, 14, 2);
        m_clock.year = Digits(f, 18, 2);
        m_clock.month = Digits(f, 20, 2);
        m_clock.day = Digits(f, 22, 2);
        return ack(13);
    }
    if (cmd == "BR") {
        const std::string what = f.substr(7, 3);
        const auto live = [&](char kind, int n) {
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
        for (int n = 1; n <= count; ++n)
            r[6 + static_cast<std::size_t>(n)] = points[static_cast<std::size_t>(n)] != 0 ? '1' : '0';
        return finish(r);
    }
    return Refusal('1');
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
                m_faults.erase(it);
                break;
            }
        }
        pacing = m_bPacing;
        turnaround = m_turnaround;
        if (m_nDropEvery > 0 && ++m_nReplyCounter % m_nDropEvery == 0)
            drop = true;
        if (fault && fault->fault == Fault::Refuse)
            reply = Refusal(fault->code);
    }
    if (drop || (fault && fault->fault == Fault::Silence))
        return;
    const std::size_t n = reply.size();
    if (fault) {
        switch (fault->fault) {
        case Fault::Garble:
            reply[std::min<std::size_t>(7, n - 4)] ^= 0x01;
            break;
        case Fault::BadChecksum:
            reply[n - 2] = reply[n - 2] == '0' ? '1' : '0';
            break;
        case Fault::LowerChecksum:
            for (std::size_t i = n - 3; i < n - 1; ++i) {
                if (reply[i] >= 'A' && reply[i] <= 'F')
                    reply[i] = static_cast<char>(reply[i] + 32);
            }
            break;
        case Fault::Truncate:
            reply.resize(n - 3);
            break;
        default:
            break;
        }
    }
    if (pacing)
        std::this_thread::sleep_until(requestDone + turnaround);
    if (fault && fault->fault == Fault::Slow)
        std::this_thread::sleep_for(std::chrono::milliseconds(700));
    AddLog(false, reply);
    if (fault && fault->fault == Fault::Gap) {
        const std::size_t half = reply.size() / 2;
        WriteAll(reply.substr(0, half));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        WriteAll(reply.substr(half));
        return;
    }
    if (pacing)
        WritePaced(reply);
    else
        WriteAll(reply);
}

void CControllerEmulator::WriteAll(const std::string &bytes)
{
    std::size_t done = 0;
    const auto limit = Clock::now() + std::chrono::seconds(2);
    while (done < bytes.size() && Clock::now() < limit) {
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
