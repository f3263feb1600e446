// The request-reply transaction with its retries and recovery, the station check, the station
// search of a failed exchange, and the clock exchange.
#include "comm/Protocol.h"

#include "app/MessageDlg.h"
#include "app/QuillPCDoc.h"
#include "comm/LiveRequests.h"
#include "comm/SerialPort.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QThread>

#include <algorithm>

QPointer<CQuillPCView> g_pCommView;
int g_bAutoStationSearch = 0;
int g_nClockYear = 3;
int g_nClockMonth = 1;
int g_nClockDay = 1;
int g_nClockWeekday = 1;
int g_nClockHour = 1;
int g_nClockMinute = 1;

namespace {

CSerialPort *s_pPortOverride = nullptr;
int s_nTransactDepth = 0;
int s_nExchangeScopes = 0;

// Counts a running transaction for the one-exchange-at-a-time rule; the recovery's modal boxes
// run event loops inside it, where timers and keys would otherwise start nested exchanges.
class TransactDepth
{
public:
    TransactDepth() { ++s_nTransactDepth; }
    ~TransactDepth() { --s_nTransactDepth; }
    TransactDepth(const TransactDepth &) = delete;
    TransactDepth &operator=(const TransactDepth &) = delete;
};

bool LettersAre(const std::string &frame, std::size_t at, const char *letters)
{
    for (std::size_t i = 0; letters[i] != 0; ++i) {
        if (at + i >= frame.size() || frame[at + i] != letters[i])
            return false;
    }
    return true;
}

// Two decimal digits; -1 when either byte is not a digit.
int TwoDigits(const std::string &reply, std::size_t at)
{
    if (at + 1 >= reply.size())
        return -1;
    const char a = reply[at];
    const char b = reply[at + 1];
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return -1;
    return (a - '0') * 10 + (b - '0');
}

CQuillPCDoc *CommDocument()
{
    return g_pCommView ? g_pCommView->GetDocument() : nullptr;
}

int DocumentStation()
{
    const CQuillPCDoc *pDoc = CommDocument();
    return pDoc ? pDoc->m_nStationNo : g_nStationId;
}

void AdoptStation(int nId)
{
    if (CQuillPCDoc *pDoc = CommDocument())
        pDoc->m_nStationNo = nId;
    g_nStationId = nId;
}

void ShowText(const QString &text)
{
    ::ShowMessageText(text);
}

// Text of a refusal code as the station check shows it.
int ErrorStringOf(char code)
{
    switch (code) {
    case '1':
        return IDS_CTRL_ERROR_1;
    case '2':
        return IDS_CTRL_ERROR_2;
    case '3':
        return IDS_CTRL_ERROR_3;
    case '4':
        return IDS_CTRL_ERROR_4;
    case '5':
        return IDS_CTRL_ERROR_5;
    case '6':
        return IDS_CTRL_ERROR_6;
    case '8':
        return IDS_CTRL_ERROR_8;
    case '9':
        return IDS_CTRL_ERROR_9;
    default:
        return IDS_CTRL_ERROR_7;
    }
}

// The language library's text, or the built-in one when the library has none: an empty box
// would tell the user nothing.
void ReloadErrorText(std::size_t entry, int nStringId)
{
    const QString text = platform::LoadResString(nStringId);
    if (!text.isEmpty())
        g_astrCommError[entry] = text;
}

void ReloadErrorTexts()
{
    static constexpr int kIds[10] = {
        IDS_CTRL_ERROR_1, IDS_CTRL_ERROR_2, IDS_CTRL_ERROR_3, IDS_CTRL_ERROR_4, IDS_CTRL_ERROR_5,
        IDS_CTRL_ERROR_6, IDS_CTRL_ERROR_7, IDS_CTRL_ERROR_8, IDS_CTRL_ERROR_9, IDS_CTRL_ERROR_BRAND};
    for (std::size_t i = 0; i < 10; ++i)
        ReloadErrorText(i, kIds[i]);
}

// The request again, addressed to the current ID number (a recovery may have adopted another).
std::string Readdressed(const std::string &request, int nIndex)
{
    std::string copy = request;
    if (copy.size() > 4) {
        copy[2] = CProtocol::HexDigit(g_nStationId / 10);
        copy[3] = CProtocol::HexDigit(g_nStationId % 10);
        CProtocol::AppendChecksum(copy, g_anRequestLen.at(static_cast<std::size_t>(nIndex)));
    }
    return copy;
}

} // namespace

CSerialPort &CProtocol::Port()
{
    return s_pPortOverride ? *s_pPortOverride : g_serialPort;
}

void CProtocol::SetPort(CSerialPort *pPort)
{
    s_pPortOverride = pPort;
}

bool CProtocol::IsExchangeBusy()
{
    return s_nTransactDepth > 0 || s_nExchangeScopes > 0;
}

CExchangeScope::CExchangeScope()
{
    ++s_nExchangeScopes;
}

CExchangeScope::~CExchangeScope()
{
    --s_nExchangeScopes;
}

int CProtocol::AttemptResult(Attempt attempt)
{
    switch (attempt) {
    case Attempt::Accepted:
        return comm::kResultAccepted;
    case Attempt::EmptyBlock:
        return comm::kResultRecovered;
    case Attempt::LiveFailed:
        return comm::kResultLiveFailed;
    case Attempt::Failed:
        break;
    }
    return comm::kResultFailed;
}

CProtocol::Attempt CProtocol::RunAttempt(const std::string &request, int nIndex, std::string &reply,
                                         bool &bRefused)
{
    bRefused = false;
    const bool bBrc = LettersAre(request, 5, "BRC");
    const std::size_t nRead =
        nIndex == comm::CMD_DRB ? 41
        : bBrc                  ? 20
                                : static_cast<std::size_t>(g_anReplyLen.at(static_cast<std::size_t>(nIndex)));
    reply.assign(nRead, '\0');
    CSerialPort &port = Port();
    port.PurgeReceive();
    const int nLength =
        std::min(g_anRequestLen.at(static_cast<std::size_t>(nIndex)), static_cast<int>(request.size()));
    if (port.Write(request.data(), nLength, nullptr, CSerialPort::kDefaultWriteMs) != CSerialPort::kOk)
        return Attempt::Failed;
    int nCount = 0;
    if (port.Read(reply.data(), static_cast<int>(nRead), &nCount, CSerialPort::kInfinite) != CSerialPort::kOk)
        return Attempt::Failed;
    const auto got = static_cast<std::size_t>(std::max(nCount, 0));
    // Bytes that did not arrive stay zero, so no check below can take them for reply bytes.
    std::fill(reply.begin() + static_cast<std::ptrdiff_t>(std::min(got, nRead)), reply.end(), '\0');
    if (got < 2)
        return Attempt::Failed;
    bRefused = reply[0] == comm::kStx && reply[1] == '%';
    if (reply[0] == 0 || reply[1] != '#')
        return Attempt::Failed;

    int nCheck = nIndex;
    if (LettersAre(reply, 5, "DR") && got >= 12) {
        if (reply[10] == '0' && reply[11] == '0')
            return Attempt::EmptyBlock;
        if (reply[10] == '0') {
            nCheck = comm::CMD_DRB;
        } else if (reply[10] == '1') {
            switch (reply[11]) {
            case 'T':
                nCheck = reply[12] == '7' ? 10 : 9;
                break;
            case 'C':
                nCheck = reply[12] == '7' ? 12 : reply[12] == '8' ? 13 : 11;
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
    }
    if (bBrc && g_pCommView && g_pCommView->m_bOnline) {
        const auto etx = std::find(
            reply.begin(), reply.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(30, nRead)),
            comm::kEtx);
        const int nLong =
            etx - reply.begin() == 15 ? g_anReplyLen[comm::CMD_BRC] : g_anReplyLen[comm::CMD_BRC_LONG];
        return got >= static_cast<std::size_t>(nLong) && ChecksumMatches(reply, nLong) ? Attempt::Accepted
                                                                                       : Attempt::LiveFailed;
    }
    const int nLength2 = g_anReplyLen.at(static_cast<std::size_t>(nCheck));
    if (got >= static_cast<std::size_t>(nLength2) && ChecksumMatches(reply, nLength2))
        return Attempt::Accepted;
    return Attempt::Failed;
}

int CProtocol::Transact(const std::string &request, int nIndex, std::string &reply)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(g_anRequestLen.size())) {
        reply.clear();
        return comm::kResultFailed;
    }
    // A timer or key that fires inside this exchange's modal boxes must not start another one
    // on the same line: the frames would interleave.
    if (s_nTransactDepth > 0) {
        reply.assign(2, '\0');
        return comm::kResultFailed;
    }
    TransactDepth depth;
    ReloadErrorTexts();
    const bool bLiveRead = LettersAre(request, 5, "BR");
    const bool bParamWrite = LettersAre(request, 5, "PW");
    bool bRefused = false;
    for (int nAttempt = 0; nAttempt < 3; ++nAttempt) {
        const Attempt attempt = RunAttempt(request, nIndex, reply, bRefused);
        if (attempt != Attempt::Failed)
            return AttemptResult(attempt);
        if (bLiveRead && g_pCommView && g_pCommView->m_bOnline)
            return comm::kResultLiveFailed;
        if (bParamWrite)
            return comm::kResultFailed;
    }
    return Recover(request, nIndex, reply, bRefused);
}

void CProtocol::StopPendingTransfers()
{
    if (!g_pCommView)
        return;
    g_pCommView->m_bDownloadPending = 0;
    g_pCommView->m_bUploadPending = 0;
    g_pCommView->KillTimer(TIMER_UPLOAD);
    g_pCommView->KillTimer(TIMER_DOWNLOAD);
}

void CProtocol::LeaveOnlineQuietly()
{
    if (!g_pCommView || !g_pCommView->m_bOnline)
        return;
    g_pCommView->m_bSkipStopOnOffline = 1;
    g_pCommView->OnOnline();
    g_pCommView->m_bSkipStopOnOffline = 0;
}

int CProtocol::Recover(const std::string &request, int nIndex, std::string &reply, bool bRefused)
{
    CQuillPCView *pView = g_pCommView;
    if (bRefused) {
        // The controller answers but refuses: the link is fine, only this operation ends.
        if (pView) {
            if (pView->m_bDownloadPending) {
                pView->KillTimer(TIMER_DOWNLOAD);
                pView->m_bDownloadPending = 0;
            }
            if (pView->m_bUploadPending) {
                pView->KillTimer(TIMER_UPLOAD);
                pView->m_bUploadPending = 0;
            }
        }
        return comm::kResultFailed;
    }

    if (g_bAutoStationSearch) {
        if (!pView || !pView->m_bPortOpen)
            return comm::kResultFailed;
        pView->KillTimer(TIMER_CONNECTION);
        pView->m_bPortOpen = 0;
        StopPendingTransfers();
        const int nFound = SearchStation(pView->m_nSearchFromId, pView->m_nSearchToId);
        if (nFound >= 0) {
            AdoptStation(nFound);
            pView->m_bPortOpen = 1;
            pView->StartViewTimer(TIMER_CONNECTION);
            pView->UpdateLinkAddresses();
            return comm::kResultFailed;
        }
        if (Port().IsOpen())
            Port().Close();
        LeaveOnlineQuietly();
        pView->InvalidateView();
        ShowText(platform::LoadResString(IDS_CONTROLLER_NOT_FOUND));
        return comm::kResultFailed;
    }

    StopPendingTransfers();
    std::string idReply;
    const auto closeLink = [this, pView] {
        if (pView && pView->m_bPortOpen) {
            pView->m_bPortOpen = 0;
            pView->KillTimer(TIMER_CONNECTION);
            if (Port().IsOpen())
                Port().Close();
        }
        LeaveOnlineQuietly();
    };
    if (!ReadStationId(idReply)) {
        closeLink();
        ShowText(platform::LoadResString(IDS_CONTROLLER_NOT_FOUND));
        return comm::kResultFailed;
    }
    const int nAnswered = TwoDigits(idReply, 7);
    if (nAnswered != DocumentStation()) {
        if (pView && pView->m_bPortOpen)
            pView->KillTimer(TIMER_CONNECTION);
        if (nAnswered < 0 || nAnswered > 99) {
            closeLink();
            return comm::kResultFailed;
        }
        CConfirmDlg confirm;
        confirm.m_strText = platform::LoadResString(IDS_ADOPT_STATION);
        if (confirm.DoModal() != 1) {
            closeLink();
            return comm::kResultFailed;
        }
        AdoptStation(nAnswered);
        if (pView && pView->m_bPortOpen)
            pView->StartViewTimer(TIMER_CONNECTION);
        if (pView)
            pView->UpdateLinkAddresses();
    }
    // The controller is there again. Send the request once more and report what that brings:
    // the buffer of the failed attempts is no reply a caller may read.
    bool bAgainRefused = false;
    return AttemptResult(RunAttempt(Readdressed(request, nIndex), nIndex, reply, bAgainRefused));
}

int CProtocol::SearchStation(int nFrom, int nTo)
{
    const int nLow = std::clamp(std::min(nFrom, nTo), 0, 99);
    const int nHigh = std::clamp(std::max(nFrom, nTo), 0, 99);
    const int nSaved = g_nStationId;
    int nFound = -1;
    for (int nId = nLow; nId <= nHigh && nFound < 0; ++nId) {
        g_nStationId = nId;
        const std::string probe = BuildMR();
        g_nStationId = nSaved;
        std::string reply;
        bool bRefused = false;
        for (int nAttempt = 0; nAttempt < 3; ++nAttempt) {
            const Attempt a = RunAttempt(probe, comm::CMD_MR, reply, bRefused);
            if (a == Attempt::Accepted) {
                nFound = nId;
                break;
            }
            if (bRefused)
                break;
        }
        // A controller that refuses the probe is there but will not talk: the search ends.
        if (bRefused)
            break;
    }
    g_nStationId = nSaved;
    return nFound;
}

int CProtocol::ReadStationId(std::string &reply)
{
    reply.assign(20, '\0');
    const std::string request = BuildIR();
    CSerialPort &port = Port();
    const auto nReply = static_cast<std::size_t>(g_anReplyLen[comm::CMD_IR]);
    for (int nAttempt = 0; nAttempt < 3; ++nAttempt) {
        std::fill(reply.begin(), reply.end(), '\0');
        port.PurgeReceive();
        if (port.Write(request.data(), g_anRequestLen[comm::CMD_IR], nullptr, CSerialPort::kDefaultWriteMs) !=
            CSerialPort::kOk)
            continue;
        QThread::msleep(2);
        int nCount = 0;
        if (port.Read(reply.data(), static_cast<int>(nReply), &nCount, CSerialPort::kInfinite) !=
            CSerialPort::kOk)
            continue;
        std::fill(reply.begin() + std::clamp<std::ptrdiff_t>(nCount, 0, static_cast<std::ptrdiff_t>(nReply)),
                  reply.end(), '\0');
        if (reply[0] != 0 && reply[1] == '#') {
            if (static_cast<std::size_t>(nCount) >= nReply &&
                ChecksumMatches(reply, static_cast<int>(nReply)))
                return 1;
            continue;
        }
        if (reply[0] != 0 && reply[1] == '%') {
            const char code = nCount > 5 ? reply[5] : '7';
            if (code == 'A') {
                ShowText(g_astrCommError[9]);
                continue;
            }
            if (CQuillPCView *pView = g_pCommView) {
                if (pView->m_bDownloadPending) {
                    pView->KillTimer(TIMER_DOWNLOAD);
                    pView->m_bDownloadPending = 0;
                } else if (pView->m_bUploadPending) {
                    pView->KillTimer(TIMER_UPLOAD);
                    pView->m_bUploadPending = 0;
                } else if (pView->m_bOnline) {
                    pView->KillTimer(TIMER_CONNECTION);
                }
            }
            ShowText(platform::LoadResString(ErrorStringOf(code)));
            return 0;
        }
    }
    return 0;
}

void CProtocol::ReadClock()
{
    std::string reply;
    // Only a reply that passed its checks is read (a failed live read while online gives 11).
    if (Transact(BuildBRR(), comm::CMD_BRR, reply) != comm::kResultAccepted)
        return;
    comm::TakeClockReply(reply);
}

void CProtocol::WriteClock()
{
    std::string reply;
    if (Transact(BuildIR(), comm::CMD_IR, reply) != comm::kResultAccepted)
        return;
    const int nId = TwoDigits(reply, 7);
    if (nId < 0)
        return;
    g_nStationId = nId;
    std::string ack;
    Transact(
        BuildBWR(g_nClockWeekday, g_nClockHour, g_nClockMinute, g_nClockYear, g_nClockMonth, g_nClockDay),
        comm::CMD_BWR, ack);
}
