#pragma once
// The connection to one controller as the diagram view holds it: what is known of the controller,
// the exchange engine of the port, the recovery policy that runs when the controller stops
// answering or refuses, and the workflows (connect, online, program read and write, polls). Every
// exchange runs from the port's readiness and timers: nothing here waits on the window's thread.
#include "comm/LineExchange.h"
#include "comm/ProgramImage.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CItemBase;
class CQuillPCView;
class CQuillPCDoc;
class CStationSearchDlg;
class CProgressDlg;
class CUploadedDiagram;
class CUploadLayout;
class CExchangeChain;

namespace comm {

// A request built when it is sent, from one of the CProtocol builders or a lambda.
CRequest Req(int nIndex, std::function<std::string()> build, int nAttempts = 3);

// Model matching of the connect command: the catalogue index of a controller's model code (nothing
// for a code the table does not have) and whether a code fits a project's model flags.
std::optional<int> ModelIndexOfCode(int nCode);
bool ModelCodeFits(int nCode, int nProjectFlags);
// The port dialog's range edits: a typed value above 99 goes back to what it was, a value below 0
// becomes nLowValue (0 for the first edit, 99 for the second).
int ClampSearchId(int nTyped, int nBefore, int nLowValue);
// The two top-level menus that are off while online (File and Diagram: no project is opened or
// redrawn under a live controller), by their place on a menu bar of nMenus menus.
std::array<int, 2> OnlineMenuPositions(int nMenus);

// How the connection treats an exchange, and when it may go out.
struct CExchangeOptions
{
    bool bRecover = true;       // after the last failed attempt, look for the controller again
    bool bReportRefusal = true; // show the controller's text for a refusal
    bool bSayFailure = true;    // a chain ended by this exchange says its failure
    // A request of the program transfer that is pending or running. Nothing else goes out from
    // the transfer's first request to its last: any other request waits for the transfer.
    bool bTransfer = false;
    // A station check that finds the controller under another ID number asks whether the project
    // takes it. Without: the controller is addressed under that number and the project is left
    // alone, for a caller that asks once it knows whether the project will be connected at all.
    bool bAskStation = true;
    // Asked when the request's turn on the line comes: false drops it unsent (its done gets
    // Cancelled). A request that belongs to a mode (a poll of online mode) or to a dialog or page
    // the user may leave meanwhile ends with it.
    std::function<bool()> wanted;
};

// Options of a request whose failure its caller says in its own words, or not at all: no refusal
// text of its own, no message when its chain ends on it.
inline CExchangeOptions QuietOptions(bool bTransfer = false)
{
    CExchangeOptions options;
    options.bReportRefusal = false;
    options.bSayFailure = false;
    options.bTransfer = bTransfer;
    return options;
}

} // namespace comm

class CController : public QObject
{
    Q_OBJECT

public:
    using Done = std::function<void(const comm::CExchangeResult &)>;

    explicit CController(CQuillPCView &view);
    ~CController() override;
    CController(const CController &) = delete;
    CController &operator=(const CController &) = delete;

    // ===== What is known of the controller =====
    QString m_strPortName;          // the port the dialog opened ("COM1".. or a device path)
    QString m_strPortLabel;         // that port as messages name it, with its device then
    bool m_bSearchChosen = false;   // when the controller stops answering: search the ID range
    int m_nModelCode = -1;          // model code of the last "MR" reply, -1 before any
    int m_nFirmwareMajor = 0;       // firmware version digits of the last "MR"
    int m_nFirmwareMinor = 0;
    bool m_bPasswordSet = false;    // "MR" byte 12: the controller holds a password
    bool m_bControllerRuns = false; // "MR" byte 7: the controller is in run mode
    std::string m_strLastMR;        // the last accepted "MR" and "SR" replies
    std::string m_strLastSR;
    // The controller's mode as its replies and the run and stop requests it answered tell it.
    // Before any link the editor's "stopped"; once a link has ended nothing tells it (the
    // controller may be started or stopped at its own keys).
    enum class RunMode
    {
        Stopped,
        Running,
        Unknown,
    };
    RunMode KnownRunMode() const { return m_runMode; }
    // The view keeps the flags every subsystem reads (m_bPortOpen, m_bOnline, m_bUploadPending,
    // m_bDownloadPending, m_bRunning, m_nDeviceModel, m_strDeviceVersion, m_nSearchFromId/ToId,
    // m_nPassword, m_deviceSettings, m_analogSettings, m_nLcdLanguage); this object writes them.

    // ===== Running exchanges =====
    using Options = comm::CExchangeOptions;
    // One exchange with the recovery policy; done gets the final result (from the event loop).
    // False when another exchange is running, or a program transfer is pending or running and
    // the request is not one of its own (the caller skips its turn).
    bool Exchange(comm::CRequest request, Done done, Options options = {});
    // The same, started as soon as the line is free (a poll may be on it, a transfer may hold
    // it), unless options.wanted says by then that it is no longer wanted.
    void Enqueue(comm::CRequest request, Done done, Options options = {});
    bool TransferPending() const;
    // Also counts a running sequence, search or transfer.
    bool IsBusy() const;
    // Busy with a command's own exchanges: a poll on the line does not count, a command chosen
    // meanwhile waits for the line.
    bool IsWorkflowBusy() const;
    comm::CLineExchange &Line() { return *m_pLine; }

    // Holds the busy state for a multi-exchange operation (a dialog's sequence); nested allowed.
    class CBusyScope
    {
    public:
        explicit CBusyScope(CController &c);
        ~CBusyScope();
        CBusyScope(const CBusyScope &) = delete;
        CBusyScope &operator=(const CBusyScope &) = delete;

    private:
        QPointer<CController> m_c; // a scope may outlive the connection (a queued step)
    };

    // ===== Messages (tests replace them) =====
    std::function<void(const QString &)> m_showMessage;
    std::function<bool(const QString &)> m_confirm;
    // Told the string id of every message shown (tests follow the messages by it).
    std::function<void(int nStringId)> m_messageSaid;
    void ShowText(const QString &text);
    void ShowString(int nStringId);
    // A message whose text was made from the string nStringId.
    void Say(int nStringId, const QString &text);
    bool ConfirmString(int nStringId);
    bool ConfirmText(const QString &text);
    // The text of a refusal code, as the controller's error table gives it, and its string id.
    static QString RefusalText(char code);
    static int RefusalId(char code);
    // A failed exchange in words: what was asked and what came of it (a failed port named), and
    // the id of the string that says it.
    static QString FailureText(const comm::CExchangeResult &result);
    static int FailureId(const comm::CExchangeResult &result);
    void SayFailure(const comm::CExchangeResult &result);
    // Says a failure the user has not been told of yet (a refusal, a lost port and a controller
    // that could not be found again are said where they happen).
    void SayUnsaidFailure(const comm::CExchangeResult &result);

    // ===== Workflows (the view's handlers forward here) =====
    void Connect();
    void Reconnect();
    void SwitchOnline();
    // Off: with "ST" unless the view's skip flag is set; bStopController false leaves it running.
    // stopped runs once the stop has been answered or has failed (at once when none goes out); a
    // failed stop is said, since the controller then runs on under a view that shows it offline.
    void SwitchOffline(bool bStopController, std::function<void()> stopped = {});
    // The project closes while online: what runs on the link ends as EndWorkForClosing has it,
    // and the controller is stopped. True when nothing had to go out; otherwise the stop runs
    // from the event loop and then, once it has been answered or has failed (said as a stop that
    // leaves the controller maybe running), stopped runs from the event loop. The stop gets its
    // own attempts but no search for the controller: the port closes right after.
    bool StopForClosing(std::function<void()> stopped);

    // ===== Closing the project =====
    // What runs on the link that a close asks about before it goes on.
    enum class Work
    {
        None,
        Read,
        Write,
        Search,
    };
    Work RunningWork() const;
    // No command of the connection runs (a poll may): a close may ask its next question.
    bool IsIdleForClosing() const;
    // A close asks about this project or waits for it (true), or has ended with the project
    // still open (false). Meanwhile no run request goes out: one held back goes out when the
    // close ends with the project still online.
    void SetClosing(bool bClosing);
    // The user closes the project over what runs on the link: a transfer ends at its next
    // record, a station search at once, and what ends before the close ends is not said (the
    // user asked for it).
    void EndWorkForClosing();
    void ReadProgram();
    void WriteProgram();
    void Run();
    void Stop();
    // Closes the port and puts menus, timers and flags in their offline state.
    void Disconnect();
    // The view goes away: the exchange on the line ends and the port opened for this view is
    // closed, so that another project can connect.
    void ReleasePort();
    // The view's timer ticks of the connection; false for ids that are not the connection's.
    bool OnTimer(int nId);

    // Modeless windows while they exist (tests drive them), else null.
    CStationSearchDlg *SearchDialog() const;
    CProgressDlg *ProgressDialog();
    // Ends a running transfer at the user's request.
    void CancelTransfer();
    // Outcome of the last finished workflow (for tests and the status bar).
    bool m_bLastWorkflowOk = false;
    QString m_strLastFailure;
    // Called whenever a workflow ends, with its outcome.
    std::function<void(bool)> m_workflowEnded;
    // Called when a read has all its records and its diagram is being laid out off the window's
    // thread; the read ends once the layout is back (tests cancel it or end the link here).
    std::function<void()> m_uploadLayoutStarted;
    // Turns the menus that must not be used while online on or off; without it, those of the
    // main frame's menu bar. Tests install their own.
    std::function<void(bool)> m_enableOnlineMenus;

    // A new project for the controller's model (connect with a model that does not fit); returns
    // its view, or null. The application installs it; tests install their own.
    static std::function<CQuillPCView *(int nModel, int nStationNo)> s_openProjectForModel;

    CQuillPCView &View() { return m_view; }

    // The station search: timer-paced probes over the range, then the project's own ID. done
    // gets the ID found or -1 (cancelled or nothing answered).
    void RunStationSearch(int nFrom, int nTo, bool bForTransaction, std::function<void(int)> done);

private:
    friend class CExchangeChain;
    void Recover(const comm::CRequest &request, const comm::CExchangeResult &failed, Done done, bool bAskStation);
    // After a recovery found the controller: the request once more, and its real result.
    void SendAgain(const comm::CRequest &request, const comm::CExchangeResult &failed, Done done);
    void StationCheck(int nAttempt, std::function<void(int nAnswered, bool bRefusedStop)> done);
    void StopPendingTransfers();
    void LeaveOnlineQuietly();
    // Closes the port; true when it said that the controller was not found (bMessage, and no
    // transfer to say it in its own message).
    bool CloseLink(bool bMessage);
    // A port that failed under an exchange: the link ends; the result comes back marked said
    // when the user has been told.
    comm::CExchangeResult PortLost(comm::CExchangeResult result);
    void HideProgress();
    int DocumentStation() const;
    // The program and the project use the ID number nId from now on (the controller answers to
    // it, or took it); a project whose number changes is marked changed.
    void AdoptStation(int nId);
    void EndWorkflow(bool bOk, const QString &failure = {});
    // A message shown whatever ends meanwhile (Say and ShowText keep quiet while the project
    // closes over what runs).
    void Tell(int nStringId, const QString &text);
    void Show(const QString &text);
    void SetStatus(int nCode, const QString &text);
    // The status panes of the link (firmware, mode, connection) as the link stands now.
    void ShowLinkState();
    void NoteRunMode(RunMode mode);
    // An "MR" reply: the controller's mode and password flag.
    void TakeModeReply(const std::string &mr);
    // A run or stop request's end: taken, the controller is in mode taken; refused or dropped,
    // it is as it was; unanswered, it may be either.
    void NoteRunRequest(const comm::CExchangeResult &result, RunMode taken);

    // Connect steps.
    // The exchanges of a connect before the model check.
    static Options ConnectOptions();
    // The port is open already: says which port, for which project.
    void SayPortHeld();
    void ConnectAfterFirstMR(const comm::CExchangeResult &mr);
    void ConnectIdentify();
    void ConnectAdopt();
    // Online and program commands.
    void OnlineAfterChecks(bool bReadFirst);
    void PasswordStep(bool bVerifyOnly, std::function<void(bool)> done);
    void RestoreConnectedState();
    void EnableOnlineMenus(bool bEnable);
    // The front panel's part of going online and of leaving it.
    void PanelBeforeOnline();
    void PanelEnterOnline();
    void PanelLeaveOnline();
    // Going online and reading the program both need the controller's leave ("SR") and its
    // program state and password flag ("MR") first.
    void AddOnlineChecks(CExchangeChain &chain);
    void FinishOffline(bool bSent);
    // Transfers.
    // Every record of the download from the diagram as it stands; nothing, with the reason, when
    // one cannot be written or could not be read back.
    std::optional<std::vector<comm::CRecord>> ProgramImage(comm::CRecordError *pError) const;
    void StartDownload();
    void StartUpload();
    // The read's end: its flags and its failure at once; a complete read's diagram, and what
    // takeSettings takes besides (glyphs, channels, settings), once no dialog or menu is open.
    void FinishUpload(bool bOk, const QString &failure, std::function<void()> takeSettings = {});
    void PutUploadInPlace();
    // Polls. A poll that falls due while the line is taken waits its turn: the polls run in the
    // order they fell due, each as soon as the line is free, so none starves behind another.
    enum class Poll
    {
        Connection,
        BlockValues,
        Status,
    };
    void PollDue(Poll poll);
    // Starts the poll that has waited longest, when the line is free; fresh is the one falling
    // due now.
    void RunDuePolls(std::optional<Poll> fresh = std::nullopt);
    // False when the poll has nothing to do now (the line taken, the mode it needs left).
    bool StartPoll(Poll poll);
    // Runs a poll's exchanges; the chain ends at its next step once the mode it was started in
    // has ended (online mode left or entered, the link closed), and nothing it reads afterwards
    // reaches the project.
    void RunPollChain(const std::shared_ptr<CExchangeChain> &chain, std::function<void(bool)> finished);
    // A new mode of the connection: every poll of the one before ends at its next step.
    void NewPollSession() { ++m_nPollSession; }
    // Holds while the connection stays in the mode it is in now.
    std::function<bool()> PollSessionHolds();
    bool ConnectionTick();
    bool BlockPollTick();
    bool StatusPollTick();
    // What follows the controller on every I/O poll while online: junctions, wires, links, the
    // panels.
    void FollowControllerStates();
    // The status poll's parameter reads ("DRB"); none while a password closes the records.
    void ReadBlockParameters(bool bLocked);
    // The block a "DRB" reply holds, when the program read would take it and it is the project's
    // block (kind, mode); else nothing, and the reason said once for the block.
    std::unique_ptr<CItemBase> TakeStatusRecord(const CItemBase &block, const std::string &reply);
    void ApplyArea(char area, const std::string &reply);
    void ApplyBlockStates(const std::string &reply);
    // A failed poll is said once, not on every tick; a poll that went through clears it.
    void NotePollFailure(const comm::CExchangeResult &result);
    void NotePollThrough() { m_strPollFailure.clear(); }
    static Options PollOptions() { return comm::QuietOptions(); }

    CQuillPCView &m_view;
    std::unique_ptr<comm::CLineExchange> m_pLine;
    int m_nBusyScopes = 0;
    bool m_bRecovering = false;
    bool m_bClosingStop = false; // the stop being queued is the closing project's
    RunMode m_runMode = RunMode::Stopped;
    int m_nStationAnswered = -1; // the ID a station check found while connecting, not yet asked about
    bool m_bClosing = false;          // a close asks about this project or waits for it
    bool m_bEndingForClose = false;   // what runs ends because the project closes: not said
    bool m_bRunRequestHeld = false;   // going online's run request waits for the close's end
    QPointer<CStationSearchDlg> m_pSearch;
    std::unique_ptr<CUploadedDiagram> m_pUpload;
    std::unique_ptr<CUploadLayout> m_pUploadLayout; // the read's diagram while it is laid out
    std::shared_ptr<bool> m_pTransferCancelled; // set by the user's Cancel only
    bool m_bTransferRunning = false;            // a download or upload is sending its records
    std::shared_ptr<void> m_pTransferStep; // keeps the running transfer's step alive
    QString m_strPollFailure;              // the failure of the polls said last
    std::vector<Poll> m_duePolls;          // polls waiting for the line, oldest first
    int m_nPollChains = 0;                 // poll sequences running (each holds a busy scope)
    bool m_bDuePollsQueued = false;
    int m_nPollSession = 0;                // changes with every change of online mode and link
    std::vector<std::string> m_paramMismatches; // blocks whose record the status poll refused
};
Q_DECLARE_METATYPE(comm::CExchangeResult)

// Runs exchanges one after another without blocking: each step's request is built when its turn
// comes. A step's check decides whether the chain goes on; without one a failure ends it. The
// chain keeps itself alive until it finishes.
class CExchangeChain : public std::enable_shared_from_this<CExchangeChain>
{
public:
    using Check = std::function<bool(const comm::CExchangeResult &)>;

    static std::shared_ptr<CExchangeChain> Create(CController &controller);
    CExchangeChain &Then(comm::CRequest request, Check check = {}, CController::Options options = {});
    // A step without an exchange; false ends the chain as failed.
    CExchangeChain &Do(std::function<bool()> step);
    // While alive holds the chain goes on; once it does not, the chain ends at its next step
    // (finished(false)), and a reply that comes after is not looked at.
    CExchangeChain &While(std::function<bool()> alive);
    // Starts it; finished(true) after the last step, finished(false) when a step ended it.
    void Run(std::function<void(bool)> finished);
    // Ends it after the running exchange (finished(false)).
    void Cancel() { m_bCancelled = true; }
    bool Alive() const { return !m_bCancelled && (!m_alive || m_alive()); }

private:
    explicit CExchangeChain(CController &controller) : m_controller(&controller) {}
    void Next();
    void End(bool ok);
    struct Step
    {
        std::optional<comm::CRequest> request;
        Check check;
        CController::Options options;
        std::function<bool()> action;
    };
    QPointer<CController> m_controller;
    std::vector<Step> m_steps;
    std::size_t m_nNext = 0;
    bool m_bCancelled = false;
    std::function<bool()> m_alive;
    std::function<void(bool)> m_finished;
    std::unique_ptr<CController::CBusyScope> m_busy;
};
