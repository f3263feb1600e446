#pragma once
// The line half of an exchange with the controller: it writes a request, collects the reply as
// the port reports bytes, and ends with a structured outcome. It shows nothing and never waits on
// the calling thread: a socket notifier reports the port's readiness and single-shot timers bound
// each read, so the window keeps painting and its Cancel buttons keep working throughout.
#include <QObject>
#include <QPointer>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class CSerialPort;
class QSocketNotifier;
class QTimer;

namespace comm {

// What one exchange came to.
enum class Outcome
{
    Accepted,    // "#" and the checksum matched at the expected length
    EmptyBlock,  // a block read answered with "no block under this number"
    Refused,     // "%": the controller refused, its code in CExchangeResult::cCode
    BadChecksum, // a complete "#" frame whose checksum did not match
    Garbled,     // bytes came but no frame: too short, no start byte, wrong block or area named
    Silence,     // nothing arrived within the read limit
    PortError,   // the device failed or went away (an unplugged adapter)
    Cancelled,   // the caller cancelled it
};

const char *OutcomeName(Outcome outcome);

struct CExchangeResult
{
    Outcome outcome = Outcome::Silence;
    std::string request; // the frame as it went out (the last attempt)
    std::string reply;   // the reply frame; valid only for Accepted and EmptyBlock
    char cCode = 0;      // a refusal's code ("1".."9", "A")
    int nAttempts = 0;
    bool bSaid = false;  // the user has been told of this failure already
    bool Ok() const { return outcome == Outcome::Accepted || outcome == Outcome::EmptyBlock; }
    bool Refused() const { return outcome == Outcome::Refused; }
};

// One request. The frame is built when it is sent (each attempt again), so it carries the ID
// number in force at that moment.
struct CRequest
{
    int nIndex = 0;
    std::function<std::string()> build;
    int nAttempts = 3;
    bool bLive = false; // a live read while online: the counter read's two reply lengths
    // The last attempt's reply is awaited up to the late-reply window, not only the read limit:
    // a write tried once whose late reply says it was taken.
    bool bAwaitLate = false;
    // A probe of the station search: the probes follow one another alone on the line, each sent
    // as soon as its turn comes, without waiting for a late reply to the one before.
    bool bSearchProbe = false;
};

// Reply length the request expects: what the attempt reads at most.
std::size_t ReadLengthOf(const std::string &request, int nIndex);

// Judging a reply as bytes arrive. CompleteLength gives the length of the complete frame at the
// front of bytes, 0 while more may come. Judge gives the outcome of a frame (complete or what came
// before the line went quiet).
class CReplyJudge
{
public:
    CReplyJudge(const std::string &request, int nIndex, bool bLive);
    std::size_t CompleteLength(const std::string &bytes) const;
    Outcome Judge(const std::string &bytes, char *pCode) const;
    // Length of a complete, intact frame at the front of bytes that answers another request (a
    // late reply to an earlier one): other command letters or another subject where the reply
    // names them, or a length this request's reply never has; 0 when there is none.
    std::size_t ForeignFrameLength(const std::string &bytes) const;
    // Whether a reply to this request could be taken for one to the other request: the replies
    // have the same length and name no subject that tells them apart (command letters count
    // only when the controller is known to echo them).
    bool AlikeWith(const std::string &other, int nOtherIndex, bool bLettersEchoed) const;
    const std::string &Request() const { return m_request; }

private:
    // Length of an accepted reply by its own bytes (block replies by their kind), 0 while unknown.
    std::size_t AcceptedLength(const std::string &bytes) const;
    bool NamesOtherSubject(const std::string &bytes) const;
    bool NamesOtherLetters(const std::string &bytes) const;

    std::string m_request;
    int m_nIndex;
    bool m_bLive;
    bool m_bBlockRead;
    bool m_bCounterRead;
    std::size_t m_nRead;
};

// The exchange engine of one port. One exchange at a time; Start refuses while one runs.
class CLineExchange : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const CExchangeResult &)>;

    explicit CLineExchange(QObject *parent = nullptr);
    ~CLineExchange() override;

    // The port exchanges use; the application's by default.
    void SetPort(CSerialPort *pPort) { m_pPort = pPort; }
    CSerialPort &Port() const;

    // Runs the request; done is called once, from the event loop (never from inside Start).
    bool Start(CRequest request, Done done);
    // Ends the running exchange now with Cancelled (its done is called from the event loop).
    void Cancel();
    bool IsBusy() const { return m_bBusy; }
    // The descriptor the exchange's notifier is on (enabled or not), -1 without one.
    int WatchedDescriptor() const { return m_pNotifier ? m_nWatchedFd : -1; }

    // Read limits: the line may pause this long between bytes of a reply, and the whole reply
    // must begin within the total limit.
    std::chrono::milliseconds m_gap{60};
    std::chrono::milliseconds m_total{600};
    // After an attempt that ended with nothing or with a broken frame, a reply may still be on its
    // way. The next write waits until the line has been quiet this long, dropping what comes, so a
    // late reply is never taken for the next request's.
    std::chrono::milliseconds m_lateQuiet{150};
    // A request whose reply cannot be told apart from that of a request left unanswered waits
    // until that reply has come or this long after the unanswered attempt went out.
    std::chrono::milliseconds m_lateWindow{2500};

private:
    void BeginAttempt();
    void SendAttempt();
    void OnReadable();
    void OnDeadline();
    void EndAttempt(Outcome outcome, char code);
    void Finish(Outcome outcome, char code);
    // Reads what came while the line is drained before the next write; true when anything came
    // (or the exchange ended: a port error, or a late reply that answers its request).
    bool Drain();
    void StopWatching();
    void Watch();
    // Disables and deletes the notifier and ends the port's watch.
    void DropNotifier();
    // Drops complete frames at the front of the reply that answer another request.
    void DropForeignFrames();
    // The late-reply wait before the next write is over.
    bool LateWaitOver() const;

    CSerialPort *m_pPort = nullptr;
    std::unique_ptr<QSocketNotifier> m_pNotifier;
    int m_nWatchedFd = -1;
    CSerialPort *m_pWatchedPort = nullptr; // the port whose descriptor the notifier watches
    QTimer *m_pDeadline = nullptr;
    QTimer *m_pQuiet = nullptr;

    bool m_bBusy = false;
    bool m_bDraining = false; // waiting for the line to go quiet before writing
    bool m_bLateRisk = false; // the last attempt may have a reply still coming
    bool m_bUnansweredHere = false; // an attempt of the running exchange went unanswered
    bool m_bLateSeen = false;       // bytes came after the last unanswered attempt
    bool m_bLettersEchoed = false;  // the controller's replies carry the request's letters
    std::string m_strUnanswered;    // the last unanswered attempt's frame and command index
    int m_nUnansweredIndex = 0;
    std::chrono::steady_clock::time_point m_unansweredAt;
    CRequest m_request;
    Done m_done;
    std::unique_ptr<CReplyJudge> m_pJudge;
    std::string m_strFrame;
    std::string m_bytes;
    int m_nAttempt = 0;
    std::chrono::steady_clock::time_point m_attemptStart;
    std::chrono::steady_clock::time_point m_readUntil; // the reply must begin before this
    std::chrono::steady_clock::time_point m_lastByte;
    bool m_bGotBytes = false;
    CExchangeResult m_last;
};

} // namespace comm
