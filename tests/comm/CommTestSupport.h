#pragma once
// Helpers of the device tests: frames written as text, and a serial port that plays a script.
#include "comm/Protocol.h"
#include "comm/SerialPort.h"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace commtest {

// "<STX>" + body + checksum + "<ETX>": body is the frame from byte 1 to the byte before the
// checksum, e.g. "#011IR0100" for an "IR" reply of ID 01.
inline std::string Frame(const std::string &body)
{
    std::string f = std::string(1, comm::kStx) + body + "00" + std::string(1, comm::kEtx);
    CProtocol::AppendChecksum(f, static_cast<int>(f.size()));
    return f;
}

// Sets the station ID frames carry for one test and gives the previous one back after it.
class StationGuard
{
public:
    explicit StationGuard(int nId) : m_nSaved(g_nStationId) { g_nStationId = nId; }
    ~StationGuard() { g_nStationId = m_nSaved; }
    StationGuard(const StationGuard &) = delete;
    StationGuard &operator=(const StationGuard &) = delete;

private:
    int m_nSaved;
};

// A frame shown with its control bytes named, for readable failure messages.
inline std::string Show(const std::string &bytes)
{
    std::string out;
    for (const char c : bytes) {
        if (c == comm::kStx)
            out += "<STX>";
        else if (c == comm::kEtx)
            out += "<ETX>";
        else if (c < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            out += "<" + std::to_string(static_cast<unsigned char>(c)) + ">";
        else
            out += c;
    }
    return out;
}

// A port that answers every read with the next scripted reply (nothing: silence) and records
// what was written. It never touches a device.
class CScriptedPort : public CSerialPort
{
public:
    CScriptedPort() { m_hComm = 1 << 20; }
    ~CScriptedPort() override { m_hComm = -1; }

    std::uint32_t Close() override
    {
        m_nCloses += 1;
        m_hComm = -1;
        return kOk;
    }
    std::uint32_t PurgeReceive() override { return IsOpen() ? kOk : kErrNotOpen; }
    std::uint32_t Write(const void *pData, int nLength, int *pCount, int) override
    {
        if (pCount)
            *pCount = 0;
        if (!IsOpen())
            return kErrNotOpen;
        m_writes.emplace_back(static_cast<const char *>(pData), static_cast<std::size_t>(nLength));
        if (m_nFailWrites > 0) {
            m_nFailWrites -= 1;
            return kErrTimeout;
        }
        if (pCount)
            *pCount = nLength;
        return kOk;
    }
    std::uint32_t Read(void *pBuffer, int nLength, int *pCount, int) override
    {
        int n = 0;
        if (!m_replies.empty()) {
            const std::optional<std::string> next = m_replies.front();
            m_replies.pop_front();
            if (next) {
                n = std::min(nLength, static_cast<int>(next->size()));
                std::copy_n(next->data(), n, static_cast<char *>(pBuffer));
            }
        }
        if (pCount)
            *pCount = n;
        return kOk;
    }

    std::deque<std::optional<std::string>> m_replies;
    std::vector<std::string> m_writes;
    int m_nFailWrites = 0;
    int m_nCloses = 0;
};

// Installs a port for the protocol while alive.
class ScopedPort
{
public:
    explicit ScopedPort(CSerialPort &port) { CProtocol::SetPort(&port); }
    ~ScopedPort() { CProtocol::SetPort(nullptr); }
    ScopedPort(const ScopedPort &) = delete;
    ScopedPort &operator=(const ScopedPort &) = delete;
};

} // namespace commtest
