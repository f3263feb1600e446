// The line half of an exchange: request out, reply in as the port reports it, one outcome.
#include "comm/LineExchange.h"

#include "comm/Protocol.h"
#include "comm/SerialPort.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>

namespace comm {

namespace {

using Clock = std::chrono::steady_clock;

bool LettersAt(const std::string &frame, std::size_t at, const char *letters)
{
    for (std::size_t i = 0; letters[i] != 0; ++i) {
        if (at + i >= frame.size() || frame[at + i] != letters[i])
            return false;
    }
    return true;
}

std::size_t ReplyLen(int nIndex)
{
    return static_cast<std::size_t>(g_anReplyLen.at(static_cast<std::size_t>(nIndex)));
}

// First ETX at or after position from, npos when none.
std::size_t EtxFrom(const std::string &bytes, std::size_t from)
{
    for (std::size_t i = from; i < bytes.size(); ++i) {
        if (bytes[i] == kEtx)
            return i;
    }
    return std::string::npos;
}

} // namespace

const char *OutcomeName(Outcome outcome)
{
    switch (outcome) {
    case Outcome::Accepted:
        return "accepted";
    case Outcome::EmptyBlock:
        return "empty block";
    case Outcome::Refused:
        return "refused";
    case Outcome::BadChecksum:
        return "bad checksum";
    case Outcome::Garbled:
        return "garbled";
    case Outcome::Silence:
        return "silence";
    case Outcome::PortError:
        return "port error";
    case Outcome::Cancelled:
        return "cancelled";
    }
    return "?";
}

std::size_t ReadLengthOf(const std::string &request, int nIndex)
{
    if (nIndex == CMD_DRB)
        return 41;
    if (LettersAt(request, 5, "BRC"))
        return 20;
    return ReplyLen(nIndex);
}

CReplyJudge::CReplyJudge(const std::string &request, int nIndex, bool bLive)
    : m_request(request), m_nIndex(nIndex), m_bLive(bLive), m_bBlockRead(nIndex == CMD_DRB),
      m_bCounterRead(LettersAt(request, 5, "BRC")), m_nRead(ReadLengthOf(request, nIndex))
{
}

std::size_t CReplyJudge::AcceptedLength(const std::string &bytes) const
{
    if (m_bBlockRead) {
        if (bytes.size() < 13)
            return 0;
        // No block under this number: its record may have any length, so its end byte ends it.
        if (bytes[11] == '0') {
            const std::size_t etx = EtxFrom(bytes, 12);
            return etx == std::string::npos ? 0 : etx + 1;
        }
        int nCheck = CMD_DRB;
        if (bytes[10] == '1') {
            switch (bytes[11]) {
            case 'T':
                nCheck = bytes[12] == '7' ? 10 : 9;
                break;
            case 'C':
                nCheck = bytes[12] == '7' ? 12 : bytes[12] == '8' ? 13 : 11;
                break;
            case 'R':
                nCheck = 14;
                break;
            case 'G':
                nCheck = 15;
                break;
            default:
                break;
            }
        }
        return ReplyLen(nCheck);
    }
    return ReplyLen(m_nIndex);
}

std::size_t CReplyJudge::CompleteLength(const std::string &bytes) const
{
    if (bytes.size() < 2 || bytes[0] != kStx)
        return 0;
    if (bytes[1] == '%') {
        // A refusal's length is not fixed: its end byte after the code ends it.
        const std::size_t etx = EtxFrom(bytes, 6);
        return etx == std::string::npos ? 0 : etx + 1;
    }
    if (bytes[1] != '#')
        return 0;
    if (m_bCounterRead && m_bLive) {
        const std::size_t nShort = ReplyLen(CMD_BRC);
        const std::size_t nLong = ReplyLen(CMD_BRC_LONG);
        if (bytes.size() >= nShort && bytes[nShort - 1] == kEtx &&
            CProtocol::ChecksumMatches(bytes, static_cast<int>(nShort)))
            return nShort;
        return bytes.size() >= nLong ? nLong : 0;
    }
    const std::size_t n = AcceptedLength(bytes);
    if (n == 0 || bytes.size() < n)
        return 0;
    // The frame is complete when its end byte stands where its length puts it; a frame whose
    // end byte is elsewhere is judged as it is (a checksum fault, or garbled).
    return n;
}

bool CReplyJudge::NamesOtherSubject(const std::string &bytes) const
{
    // Replies that name what they answer must name what was asked.
    if (m_bBlockRead)
        return bytes.size() < 10 || bytes[7] != 'B' || bytes[8] != m_request[8] || bytes[9] != m_request[9];
    if (LettersAt(m_request, 5, "OR"))
        return bytes.size() < 10 || bytes.compare(7, 3, m_request, 7, 3) != 0;
    if (LettersAt(m_request, 5, "UR"))
        return bytes.size() < 9 || bytes.compare(7, 2, m_request, 7, 2) != 0;
    return false;
}

Outcome CReplyJudge::Judge(const std::string &bytes, char *pCode) const
{
    if (pCode)
        *pCode = 0;
    if (bytes.empty())
        return Outcome::Silence;
    if (bytes.size() < 2 || bytes[0] == 0)
        return Outcome::Garbled;
    if (bytes[0] == kStx && bytes[1] == '%') {
        if (pCode)
            *pCode = bytes.size() > 5 ? bytes[5] : '?';
        return Outcome::Refused;
    }
    if (bytes[1] != '#')
        return Outcome::Garbled;
    // "No block under this number" is told by byte 11 alone, before any other test, and only a
    // block read can be answered so.
    if (m_bBlockRead && bytes.size() >= 12 && bytes[11] == '0')
        return Outcome::EmptyBlock;
    std::size_t n = 0;
    if (m_bCounterRead && m_bLive) {
        const std::size_t nShort = ReplyLen(CMD_BRC);
        const std::size_t etx = EtxFrom(bytes, 0);
        n = etx != std::string::npos && etx == nShort - 1 ? nShort : ReplyLen(CMD_BRC_LONG);
    } else {
        n = AcceptedLength(bytes);
    }
    if (n == 0 || bytes.size() < n)
        return Outcome::Garbled;
    if (NamesOtherSubject(bytes))
        return Outcome::Garbled;
    return CProtocol::ChecksumMatches(bytes, static_cast<int>(n)) ? Outcome::Accepted : Outcome::BadChecksum;
}

CLineExchange::CLineExchange(QObject *parent) : QObject(parent)
{
    m_pDeadline = new QTimer(this);
    m_pDeadline->setSingleShot(true);
    m_pDeadline->setTimerType(Qt::PreciseTimer);
    connect(m_pDeadline, &QTimer::timeout, this, &CLineExchange::OnDeadline);
    m_pQuiet = new QTimer(this);
    m_pQuiet->setSingleShot(true);
    m_pQuiet->setTimerType(Qt::PreciseTimer);
    connect(m_pQuiet, &QTimer::timeout, this, [this] {
        m_bDraining = false;
        m_bLateRisk = false;
        SendAttempt();
    });
}

CLineExchange::~CLineExchange() = default;

CSerialPort &CLineExchange::Port() const
{
    return m_pPort ? *m_pPort : CProtocol::Port();
}

bool CLineExchange::Start(CRequest request, Done done)
{
    if (m_bBusy || !request.build)
        return false;
    m_bBusy = true;
    m_request = std::move(request);
    m_request.nAttempts = std::max(1, m_request.nAttempts);
    m_done = std::move(done);
    m_nAttempt = 0;
    m_last = CExchangeResult{};
    QMetaObject::invokeMethod(this, [this] { BeginAttempt(); }, Qt::QueuedConnection);
    return true;
}

void CLineExchange::Cancel()
{
    if (!m_bBusy)
        return;
    m_pDeadline->stop();
    m_pQuiet->stop();
    m_bDraining = false;
    StopWatching();
    // A reply to what was sent may still come.
    m_bLateRisk = true;
    Finish(Outcome::Cancelled, 0);
}

void CLineExchange::Watch()
{
    const int fd = Port().m_hComm;
    if (!m_pNotifier || m_nWatchedFd != fd) {
        m_pNotifier.reset();
        m_nWatchedFd = fd;
        if (fd < 0)
            return;
        m_pNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(m_pNotifier.get(), &QSocketNotifier::activated, this, &CLineExchange::OnReadable);
    }
    m_pNotifier->setEnabled(true);
}

void CLineExchange::StopWatching()
{
    if (m_pNotifier)
        m_pNotifier->setEnabled(false);
}

void CLineExchange::BeginAttempt()
{
    if (!m_bBusy)
        return;
    if (!Port().IsOpen()) {
        Finish(Outcome::PortError, 0);
        return;
    }
    if (m_bLateRisk) {
        m_bDraining = true;
        Drain();
        if (!m_bBusy)
            return;
        Watch();
        m_pQuiet->start(m_lateQuiet);
        return;
    }
    SendAttempt();
}

void CLineExchange::Drain()
{
    std::string dropped;
    if (Port().ReadAvailable(dropped) != CSerialPort::kOk) {
        m_bDraining = false;
        m_pQuiet->stop();
        StopWatching();
        Finish(Outcome::PortError, 0);
    }
}

void CLineExchange::SendAttempt()
{
    if (!m_bBusy)
        return;
    CSerialPort &port = Port();
    if (!port.IsOpen()) {
        Finish(Outcome::PortError, 0);
        return;
    }
    m_strFrame = m_request.build();
    m_pJudge = std::make_unique<CReplyJudge>(m_strFrame, m_request.nIndex, m_request.bLive);
    m_bytes.clear();
    m_bGotBytes = false;
    port.PurgeReceive();
    const int nLength = std::min(g_anRequestLen.at(static_cast<std::size_t>(m_request.nIndex)),
                                 static_cast<int>(m_strFrame.size()));
    const std::uint32_t written = port.Write(m_strFrame.data(), nLength, nullptr, CSerialPort::kDefaultWriteMs);
    if (written != CSerialPort::kOk) {
        if (written == CSerialPort::kErrTimeout) {
            EndAttempt(Outcome::Silence, 0);
            return;
        }
        Finish(Outcome::PortError, 0);
        return;
    }
    m_attemptStart = Clock::now();
    Watch();
    m_pDeadline->start(m_total);
}

void CLineExchange::OnReadable()
{
    if (!m_bBusy) {
        StopWatching();
        return;
    }
    if (m_bDraining) {
        Drain();
        if (m_bDraining)
            m_pQuiet->start(m_lateQuiet);
        return;
    }
    const std::size_t before = m_bytes.size();
    if (Port().ReadAvailable(m_bytes) != CSerialPort::kOk) {
        m_pDeadline->stop();
        StopWatching();
        Finish(Outcome::PortError, 0);
        return;
    }
    if (m_bytes.size() == before)
        return;
    m_bGotBytes = true;
    m_lastByte = Clock::now();
    if (const std::size_t n = m_pJudge->CompleteLength(m_bytes); n > 0) {
        char code = 0;
        const Outcome outcome = m_pJudge->Judge(m_bytes.substr(0, n), &code);
        m_bytes.resize(n);
        EndAttempt(outcome, code);
        return;
    }
    if (m_bytes.size() >= ReadLengthOf(m_strFrame, m_request.nIndex)) {
        char code = 0;
        EndAttempt(m_pJudge->Judge(m_bytes, &code), code);
        return;
    }
    // A reply that has begun ends at a pause in it, or at the total limit.
    const auto total = m_attemptStart + m_total;
    const auto gap = m_lastByte + m_gap;
    const auto until = std::min(total, gap);
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    m_pDeadline->start(std::max<std::chrono::milliseconds>(left, std::chrono::milliseconds(0)));
}

void CLineExchange::OnDeadline()
{
    if (!m_bBusy || m_bDraining)
        return;
    // Bytes the notifier has not reported yet still count.
    if (Port().ReadAvailable(m_bytes) != CSerialPort::kOk) {
        StopWatching();
        Finish(Outcome::PortError, 0);
        return;
    }
    char code = 0;
    Outcome outcome = Outcome::Silence;
    if (const std::size_t n = m_pJudge->CompleteLength(m_bytes); n > 0) {
        m_bytes.resize(n);
        outcome = m_pJudge->Judge(m_bytes, &code);
    } else {
        outcome = m_pJudge->Judge(m_bytes, &code);
    }
    EndAttempt(outcome, code);
}

void CLineExchange::EndAttempt(Outcome outcome, char code)
{
    m_pDeadline->stop();
    StopWatching();
    ++m_nAttempt;
    m_last.outcome = outcome;
    m_last.cCode = code;
    m_last.request = m_strFrame;
    m_last.nAttempts = m_nAttempt;
    if (outcome == Outcome::Silence || outcome == Outcome::Garbled)
        m_bLateRisk = true;
    if (outcome == Outcome::Accepted || outcome == Outcome::EmptyBlock || outcome == Outcome::PortError ||
        m_nAttempt >= m_request.nAttempts) {
        Finish(outcome, code);
        return;
    }
    BeginAttempt();
}

void CLineExchange::Finish(Outcome outcome, char code)
{
    m_pDeadline->stop();
    m_pQuiet->stop();
    m_bDraining = false;
    StopWatching();
    CExchangeResult result = m_last;
    result.outcome = outcome;
    result.cCode = code;
    result.request = m_strFrame;
    result.nAttempts = std::max(m_nAttempt, 1);
    if (outcome == Outcome::Accepted || outcome == Outcome::EmptyBlock)
        result.reply = m_bytes;
    m_bBusy = false;
    Done done = std::move(m_done);
    m_done = nullptr;
    QPointer<CLineExchange> self(this);
    QMetaObject::invokeMethod(
        this,
        [self, done = std::move(done), result = std::move(result)] {
            if (self && done)
                done(result);
        },
        Qt::QueuedConnection);
}

} // namespace comm
