// The line half of an exchange: request out, reply in as the port reports it, one outcome.
#include "comm/LineExchange.h"

#include "comm/Protocol.h"
#include "comm/SerialPort.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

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

bool CReplyJudge::NamesOtherLetters(const std::string &bytes) const
{
    // A controller that echoes the command letters names the request it answers.
    if (bytes.size() < 7 || m_request.size() < 7)
        return false;
    const auto letter = [](char c) { return c >= 'A' && c <= 'Z'; };
    return letter(bytes[5]) && letter(bytes[6]) && (bytes[5] != m_request[5] || bytes[6] != m_request[6]);
}

std::size_t CReplyJudge::ForeignFrameLength(const std::string &bytes) const
{
    if (bytes.size() < 10 || bytes[0] != kStx || bytes[1] != '#')
        return 0;
    for (std::size_t p = 9; p < bytes.size(); ++p) {
        if (bytes[p] != kEtx)
            continue;
        const std::size_t n = p + 1;
        if (!CProtocol::ChecksumMatches(bytes, static_cast<int>(n)))
            continue;
        const std::string frame = bytes.substr(0, n);
        if (NamesOtherLetters(frame))
            return n;
        if (m_bBlockRead) {
            if (frame.size() >= 12 && frame[11] == '0')
                return frame[7] == 'B' && (frame[8] != m_request[8] || frame[9] != m_request[9]) ? n : 0;
            return NamesOtherSubject(frame) || n != AcceptedLength(frame) ? n : 0;
        }
        if (NamesOtherSubject(frame))
            return n;
        if (m_bCounterRead && m_bLive)
            return n == ReplyLen(CMD_BRC) || n == ReplyLen(CMD_BRC_LONG) ? 0 : n;
        return n == ReplyLen(m_nIndex) ? 0 : n;
    }
    return 0;
}

bool CReplyJudge::AlikeWith(const std::string &other, int nOtherIndex, bool bLettersEchoed) const
{
    // A reply to the same frame answers this one as well.
    if (other == m_request || other.size() < 10 || m_request.size() < 10)
        return false;
    const CReplyJudge them(other, nOtherIndex, false);
    if (bLettersEchoed && (other[5] != m_request[5] || other[6] != m_request[6]))
        return false;
    if (m_bBlockRead && them.m_bBlockRead)
        return other.compare(8, 2, m_request, 8, 2) == 0;
    if (LettersAt(m_request, 5, "OR") && LettersAt(other, 5, "OR"))
        return other.compare(7, 3, m_request, 7, 3) == 0;
    if (LettersAt(m_request, 5, "UR") && LettersAt(other, 5, "UR"))
        return other.compare(7, 2, m_request, 7, 2) == 0;
    const auto lengths = [](const CReplyJudge &j) -> std::vector<std::size_t> {
        if (j.m_bBlockRead)
            return {ReplyLen(CMD_DRB), ReplyLen(9), ReplyLen(10), ReplyLen(11), ReplyLen(12), ReplyLen(13),
                    ReplyLen(14), ReplyLen(15)};
        if (j.m_bCounterRead)
            return {ReplyLen(CMD_BRC), ReplyLen(CMD_BRC_LONG)};
        return {ReplyLen(j.m_nIndex)};
    };
    for (const std::size_t a : lengths(*this)) {
        for (const std::size_t b : lengths(them)) {
            if (a == b)
                return true;
        }
    }
    return false;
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
    if (m_bBlockRead && bytes.size() >= 12 && bytes[11] == '0') {
        // A controller that names the block it has nothing under must name the one asked for.
        if (bytes[7] == 'B' && (bytes[8] != m_request[8] || bytes[9] != m_request[9]))
            return Outcome::Garbled;
        return Outcome::EmptyBlock;
    }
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
    if (!CProtocol::ChecksumMatches(bytes, static_cast<int>(n)))
        return Outcome::BadChecksum;
    // An intact frame that echoes another request's letters answers that one.
    return NamesOtherLetters(bytes) ? Outcome::Garbled : Outcome::Accepted;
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
        // What came since the notifier last reported is looked at before the next write purges
        // it: a late reply to this very request ends the exchange, other bytes mean the line
        // is not quiet yet.
        if (Drain()) {
            if (m_bDraining)
                m_pQuiet->start(m_lateQuiet);
            return;
        }
        if (!m_bBusy || !m_bDraining)
            return;
        if (!LateWaitOver()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_unansweredAt + m_lateWindow -
                                                                                     Clock::now());
            m_pQuiet->start(std::max(left, std::chrono::milliseconds(1)));
            return;
        }
        m_bDraining = false;
        m_bLateRisk = false;
        SendAttempt();
    });
}

CLineExchange::~CLineExchange()
{
    DropNotifier();
}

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
    m_bUnansweredHere = false;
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
    CSerialPort &port = Port();
    const int fd = port.m_hComm;
    if (!m_pNotifier || m_pWatchedPort != &port || m_nWatchedFd != fd) {
        DropNotifier();
        if (fd < 0)
            return;
        m_pNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
        connect(m_pNotifier.get(), &QSocketNotifier::activated, this, &CLineExchange::OnReadable);
        m_nWatchedFd = fd;
        m_pWatchedPort = &port;
        // Whoever closes the port, the notifier goes first: the exchange notices the closed port
        // at its next step (its deadline, or the next attempt) and ends with a port error.
        port.WatchDescriptor(this, [this] {
            m_pWatchedPort = nullptr;
            DropNotifier();
        });
    }
    m_pNotifier->setEnabled(true);
}

void CLineExchange::DropNotifier()
{
    if (m_pNotifier)
        m_pNotifier->setEnabled(false);
    m_pNotifier.reset();
    m_nWatchedFd = -1;
    if (CSerialPort *pPort = std::exchange(m_pWatchedPort, nullptr))
        pPort->UnwatchDescriptor(this);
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
    // Only the station search is on the line, one probe after another: a silent one has had its
    // read limit, and what may still come for it is dropped by the purge before the next write.
    if (m_request.bSearchProbe) {
        m_bLateRisk = false;
        SendAttempt();
        return;
    }
    if (m_bLateRisk || !LateWaitOver()) {
        m_bDraining = true;
        // What an attempt of this request left unjudged is no part of a late reply to it.
        m_bytes.clear();
        Drain();
        if (!m_bBusy)
            return;
        Watch();
        m_pQuiet->start(m_lateQuiet);
        return;
    }
    SendAttempt();
}

bool CLineExchange::LateWaitOver() const
{
    if (m_strUnanswered.empty() || m_bLateSeen || Clock::now() >= m_unansweredAt + m_lateWindow)
        return true;
    const CReplyJudge next(m_request.build(), m_request.nIndex, m_request.bLive);
    return !next.AlikeWith(m_strUnanswered, m_nUnansweredIndex, m_bLettersEchoed);
}

void CLineExchange::DropForeignFrames()
{
    while (const std::size_t n = m_pJudge->ForeignFrameLength(m_bytes)) {
        m_bytes.erase(0, n);
        m_bLateSeen = true;
    }
}

bool CLineExchange::Drain()
{
    std::string late;
    const std::uint32_t read = Port().ReadAvailable(late);
    if (!late.empty())
        m_bLateSeen = true;
    if (read != CSerialPort::kOk) {
        m_bDraining = false;
        m_pQuiet->stop();
        StopWatching();
        Finish(Outcome::PortError, 0);
        return true;
    }
    if (late.empty())
        return false;
    // Between two attempts of one request, a late reply to an earlier attempt answers the
    // request itself: the controller did what was asked (a stop it took is a stop taken), and
    // dropping that reply would report a failure, or send the request once more, for nothing.
    // Before a request's first attempt, what comes answers another request and is dropped.
    if (m_nAttempt > 0 && m_pJudge) {
        m_bytes += late;
        DropForeignFrames();
        if (const std::size_t n = m_pJudge->CompleteLength(m_bytes); n > 0 && m_bytes[n - 1] == kEtx) {
            char code = 0;
            const Outcome outcome = m_pJudge->Judge(m_bytes.substr(0, n), &code);
            if (outcome == Outcome::Accepted || outcome == Outcome::EmptyBlock) {
                m_bytes.resize(n);
                m_bDraining = false;
                m_pQuiet->stop();
                m_last.outcome = outcome;
                m_last.cCode = code;
                if (outcome == Outcome::Accepted && m_bytes.size() > 6 && m_strFrame.size() > 6 &&
                    m_bytes.compare(5, 2, m_strFrame, 5, 2) == 0)
                    m_bLettersEchoed = true;
                Finish(outcome, code);
                return true;
            }
            // A broken or refused late frame answers nothing: dropped, as the line's noise is.
            m_bytes.erase(0, n);
        }
    }
    return true;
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
    m_readUntil = m_attemptStart + m_total;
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
    // A late reply to an earlier request is no answer to this one.
    DropForeignFrames();
    const std::size_t n = m_pJudge->CompleteLength(m_bytes);
    // A frame whose end byte is not where this reply's length puts it may be a longer reply to
    // another request still coming: the pause after it ends the read.
    if (n > 0 && m_bytes[n - 1] == kEtx) {
        char code = 0;
        const Outcome outcome = m_pJudge->Judge(m_bytes.substr(0, n), &code);
        m_bytes.resize(n);
        EndAttempt(outcome, code);
        return;
    }
    // A reply that has begun ends at a pause in it, or at the total limit; with only another
    // request's reply dropped, this one's has not begun.
    const auto total = m_readUntil;
    const auto gap = m_lastByte + m_gap;
    const auto until = m_bytes.empty() ? total : std::min(total, gap);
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
    DropForeignFrames();
    // The last attempt of a request whose late reply counts listens on for it.
    if (m_bytes.empty() && m_request.bAwaitLate && m_nAttempt + 1 >= m_request.nAttempts &&
        m_readUntil < m_attemptStart + m_lateWindow)
        m_readUntil = m_attemptStart + m_lateWindow;
    if (m_bytes.empty() && Clock::now() < m_readUntil) {
        // Only another request's reply came: this one's may still begin in time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(m_readUntil - Clock::now());
        m_pDeadline->start(std::max(left, std::chrono::milliseconds(1)));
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
    if (outcome == Outcome::Silence || outcome == Outcome::Garbled) {
        m_bLateRisk = true;
        m_bUnansweredHere = true;
        m_bLateSeen = false;
        m_strUnanswered = m_strFrame;
        m_nUnansweredIndex = m_request.nIndex;
        m_unansweredAt = m_attemptStart;
    }
    if (outcome == Outcome::Accepted && m_bytes.size() > 6 && m_strFrame.size() > 6 &&
        m_bytes.compare(5, 2, m_strFrame, 5, 2) == 0)
        m_bLettersEchoed = true;
    // The controller answers in order: once another request has its reply, a reply to the one
    // left unanswered is no longer on its way.
    if ((outcome == Outcome::Accepted || outcome == Outcome::EmptyBlock || outcome == Outcome::Refused) &&
        m_strFrame != m_strUnanswered)
        m_bLateSeen = true;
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
    // An attempt that went unanswered may still be answered after a later one was: the next
    // write waits for the line to go quiet first.
    if (m_bUnansweredHere)
        m_bLateRisk = true;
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
