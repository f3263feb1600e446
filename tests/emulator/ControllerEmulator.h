#pragma once
// A controller for the device tests: it owns the master side of a pseudo-terminal and answers the
// application's requests on the slave side as a controller would, on a thread of its own (the
// application blocks its thread in the serial reads). Its state can be set and read by the test,
// and faults can be injected into its replies.
//
// What it refuses, as a controller would: a damaged or torn frame (code "1", a torn frame only
// when its ID is this controller's), program changes while running ("2"), program reads and
// changes and parameter writes while locked ("3"), and with "4" a value it cannot hold: a clock
// the calendar does not have, a bit write to a point it does not have, a parameter write to a
// block it does not hold or with a field that is not a value or a reference. Parameter writes
// change the stored block record, so the next "DRB" reads them back. Its checksum code is its
// own, not the program's.
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace emu {

enum class Fault
{
    Silence,       // no reply at all
    Garble,        // one data byte of the reply changed
    BadChecksum,   // checksum digits wrong
    LowerChecksum, // checksum in lower-case hex
    Refuse,        // a refusal with the given code instead of the reply; the request is not applied
    Slow,          // the first byte later than the read limit (700 ms)
    Gap,           // a pause of 100 ms in the middle of the reply
    Truncate,      // the last three bytes missing
    Late,          // the reply after the delay InjectLateReply gives (nothing else is answered meanwhile)
};

struct LogEntry
{
    bool bFromHost = true; // request (true) or reply (false)
    std::string bytes;
    std::chrono::steady_clock::time_point at;
};

struct ClockState
{
    int weekday = 3;
    int hour = 12;
    int minute = 34;
    int year = 24;
    int month = 5;
    int day = 17;
};

// The read-back form of a stored block record ("DW" layout in, "DRB" reply out; ID and checksum
// set for nStation). Timers and mode-8 counters come back in the shorter layouts.
std::string BlockReadBack(const std::string &dw, int nStation);

class CControllerEmulator
{
public:
    CControllerEmulator();
    ~CControllerEmulator();
    CControllerEmulator(const CControllerEmulator &) = delete;
    CControllerEmulator &operator=(const CControllerEmulator &) = delete;

    // Path of the terminal the application opens (/dev/pts/N).
    std::string SlavePath() const { return m_strSlave; }
    bool IsValid() const { return m_master >= 0; }

    // --- state ---
    void SetStationId(int n);
    int StationId() const;
    void SetRunning(bool b);
    bool Running() const;
    void SetPassword(int n);
    int Password() const;
    bool Locked() const;
    void SetModelCode(int code);
    void SetFirmware(int major, int minor);
    void SetClock(const ClockState &clock);
    ClockState Clock() const;
    void SetLanguage(int n);
    void SetTransfersAllowed(bool b);
    // settings[0..5] as the application numbers them.
    void SetSettings(const std::array<int, 6> &settings);
    std::array<int, 6> Settings() const;
    int Language() const;
    // Analog channel c (0..3): gain, sign flag (1 "+"), offset magnitude.
    void SetAnalog(int c, int gain, int sign, int offset);
    std::array<int, 3> Analog(int c) const;

    // I/O image: area letter I, X, Y, Q, M, N, L, S, H, B (blocks 1..99), P (PWM state), point n.
    void SetIo(char area, int n, int value);
    int Io(char area, int n) const;
    // Live values: timer numbers ("T", n), counters ("C", n), fixed time of a counter ("F", n),
    // analog inputs ("A", 1..8), the running PWM step ("P", 1).
    void SetLive(char kind, int n, int value);

    // --- the stored program image ---
    std::map<int, std::string> Blocks() const;           // block number -> "DW" frame
    std::map<std::string, std::string> Operands() const; // name -> "OW" frame
    std::string Glyph(int slot) const;                   // 64 hex characters, slot 5..44
    void StoreBlock(int nNumber, const std::string &dw);
    void StoreOperand(const std::string &ow);

    // --- line behaviour ---
    // The next nTimes replies to frames whose command letters and data start with letters ("" any;
    // "BRT02" the second timer's value only).
    void InjectFault(Fault fault, int nTimes = 1, char code = '1', const std::string &letters = "");
    // The next nTimes replies to frames whose letters start with szLetters come delay late.
    void InjectLateReply(std::chrono::milliseconds delay, int nTimes = 1, const std::string &letters = "");
    // From now on every reply to frames whose letters start with letters comes delay late, as a
    // controller busy with its program answers (0 ms: no longer). Injected faults go first.
    void SetLateReplies(std::chrono::milliseconds delay, const std::string &letters);
    // Faults injected and not used up yet.
    int PendingFaults() const;
    // Every nth reply is not sent (0: off).
    void DropEveryNth(int n);
    // Bytes go out at 1920 per second, a request is taken only when its bytes would have arrived
    // at that rate, and every reply waits the turnaround first.
    void SetPacing(bool bOn, std::chrono::microseconds turnaround = std::chrono::microseconds(1000));
    std::chrono::microseconds Turnaround() const;

    std::vector<LogEntry> Log() const;
    void ClearLog();
    // Requests received and replies sent (complete frames).
    int Requests() const;
    int Replies() const;

private:
    struct PendingFault
    {
        Fault fault;
        char code;
        std::string letters;
        std::chrono::milliseconds delay{0};
    };

    void Run();
    void Process(std::string &buffer, std::chrono::steady_clock::time_point &firstByte,
                 std::chrono::steady_clock::time_point lastByte);
    int FrameLength(const std::string &buffer) const; // 0: more bytes needed, -1 unknown command
    // Builds the reply to one complete frame; empty for no reply.
    std::string Answer(const std::string &frame, bool &bAfterReply);
    std::string Refusal(char code) const;
    // The fault the reply to a request with these letters will get (m_mutex held).
    std::optional<Fault> NextFault(const std::string &letters) const;
    // A stored block record by kind letter and number (a two-time timer also by its second).
    struct StoredBlock
    {
        std::string *pDw = nullptr;
        bool bSecond = false;
    };
    StoredBlock FindBlock(char kind, int number);
    // A "PW" applied to the stored record; 0, or the refusal code.
    char ApplyParamWrite(const std::string &frame);
    std::string NewReply(const char *letters, int nLength) const;
    void Send(std::string reply, const std::string &letters,
              std::chrono::steady_clock::time_point requestDone);
    void WritePaced(const std::string &bytes);
    void WriteAll(const std::string &bytes);
    // Waits (up to two seconds) until the host has taken every byte written to it.
    void WaitUntilTheHostHasRead();
    void AddLog(bool bFromHost, const std::string &bytes);
    int StoredMode(char kind, int number) const;

    int m_master = -1;
    int m_slaveKeep = -1;
    std::string m_strSlave;
    std::atomic<bool> m_bStop{false};
    std::thread m_thread;

    mutable std::mutex m_mutex;
    int m_nStation = 1;
    int m_nPendingStation = -1;
    bool m_bRunning = false;
    int m_nPassword = 0;
    bool m_bUnlocked = false;
    int m_nModelCode = 8;
    int m_nMajor = 1;
    int m_nMinor = 2;
    ClockState m_clock;
    int m_nLanguage = 1;
    bool m_bTransfers = true;
    std::array<int, 6> m_settings{1, 0, 1, 1, 1, 0};
    std::array<std::array<int, 3>, 4> m_analog{{{10, 1, 0}, {10, 1, 0}, {10, 1, 0}, {10, 1, 0}}};
    std::map<char, std::array<int, 100>> m_io;
    std::map<std::pair<char, int>, int> m_live;
    std::map<int, std::string> m_blocks;
    std::map<std::string, std::string> m_operands;
    std::array<std::string, 40> m_glyphs;
    std::deque<PendingFault> m_faults;
    std::map<std::string, std::chrono::milliseconds> m_lateReplies; // letters -> delay, standing
    int m_nDropEvery = 0;
    int m_nReplyCounter = 0;
    bool m_bPacing = false;
    std::chrono::microseconds m_turnaround{1000};
    std::vector<LogEntry> m_log;
    int m_nRequests = 0;
    int m_nReplies = 0;
};

} // namespace emu
