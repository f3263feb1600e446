#include "app/ProjectClose.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/MessageDlg.h"
#include "app/QuillPCDoc.h"
#include "app/ViewModes.h"
#include "comm/Controller.h"
#include "platform/NestedLoops.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <memory>
#include <utility>

namespace app {

namespace {

// A close that waits for a controller looks again this often.
constexpr int kLookAgainMs = 25;

bool IsOpen(const CQuillPCDoc *doc)
{
    if (!g_pDocTemplate)
        return false;
    const std::vector<CQuillPCDoc *> docs = g_pDocTemplate->GetDocuments();
    return std::find(docs.begin(), docs.end(), doc) != docs.end();
}

// With several projects open, a question is about the one in front.
void BringForward(CQuillPCDoc &doc)
{
    CChildFrame *frame = doc.GetFrame();
    if (frame && frame->mdiArea()) {
        frame->mdiArea()->setActiveSubWindow(frame);
        frame->raise();
    }
}

int WorkQuestion(CController::Work work)
{
    switch (work) {
    case CController::Work::Write: return IDS_CLOSE_ENDS_WRITE;
    case CController::Work::Read: return IDS_CLOSE_ENDS_READ;
    default: return IDS_CLOSE_ENDS_SEARCH;
    }
}

void Resume(int nId);
void OnStopAnswered(int nId);

class CProjectClose
{
public:
    CProjectClose(CloseRequest request, int nId) : m_request(std::move(request)), m_nId(nId)
    {
        // A document that no template holds (a view's own, as the simulation keeps it without
        // the application) is asked about all the same; it is never found closed.
        for (CQuillPCDoc *doc : m_request.docs)
            if (!IsOpen(doc))
                m_outside.push_back(doc);
    }
    CProjectClose(const CProjectClose &) = delete;
    CProjectClose &operator=(const CProjectClose &) = delete;

    int Id() const { return m_nId; }
    bool IsRunning() const { return m_bRunning; }

    // Asks and closes until the close waits or ends.
    CloseOutcome Run()
    {
        m_bRunning = true;
        const CloseOutcome outcome = Go();
        m_bRunning = false;
        return outcome;
    }

    void Finish(CloseOutcome outcome)
    {
        if (m_request.done)
            m_request.done(outcome == CloseOutcome::Closed);
    }

    // The stop of the project asked about now has been answered, or has failed and been said.
    void StopAnswered()
    {
        if (m_stage == Stage::WaitStop)
            m_stage = Stage::WaitWork;
    }

    // What the close waits for, in words for a user whose other close is not taken meanwhile.
    QString UnderWayText() const
    {
        if (m_nAt >= m_request.docs.size() || !StillOpen(m_request.docs[m_nAt]))
            return {};
        CQuillPCDoc &doc = *m_request.docs[m_nAt];
        int nWaitsFor = IDS_CLOSE_WAITS_COMMAND;
        if (m_stage == Stage::WaitStop) {
            nWaitsFor = IDS_CLOSE_WAITS_STOP;
        } else if (CQuillPCView *view = ViewOf(doc)) {
            switch (view->Controller().RunningWork()) {
            case CController::Work::Write: nWaitsFor = IDS_CLOSE_WAITS_WRITE; break;
            case CController::Work::Read: nWaitsFor = IDS_CLOSE_WAITS_READ; break;
            case CController::Work::Search: nWaitsFor = IDS_CLOSE_WAITS_SEARCH; break;
            case CController::Work::None: break;
            }
        }
        return doc.NamedQuestion(app::LoadString(IDS_CLOSE_UNDER_WAY).arg(app::LoadString(nWaitsFor)));
    }

private:
    enum class Stage
    {
        Start,
        Work,     // a transfer or search runs: cancel it, or wait for its end
        WaitWork, // until nothing of a command runs and no other message is up
        Mode,     // simulation or online mode
        WaitStop, // the controller's stop is on its way
        Save,
    };
    enum class Answer
    {
        Wait,
        Cancel,
        Closable,
    };

    CloseOutcome Go()
    {
        while (m_nAt < m_request.docs.size() || AskAgainAboutAChangedOne()) {
            CQuillPCDoc *doc = m_request.docs[m_nAt];
            if (!StillOpen(doc)) {
                NextProject();
                continue;
            }
            switch (Ask(*doc)) {
            case Answer::Wait:
                return CloseOutcome::Waiting;
            case Answer::Cancel:
                Release(doc);
                if (m_request.kind != CloseKind::EachProject) {
                    for (CQuillPCDoc *asked : m_asked)
                        Release(asked);
                    return CloseOutcome::Kept;
                }
                m_bKept = true;
                break;
            case Answer::Closable:
                // The main window closes a project with unsaved changes once they are saved or
                // dropped; the others at the end, so that a Cancel on the way keeps them open.
                if (m_request.kind == CloseKind::Application && !m_bSaveAnswered)
                    m_asked.push_back(doc);
                else
                    CloseDocument(doc);
                break;
            }
            NextProject();
        }
        for (CQuillPCDoc *doc : std::exchange(m_asked, {}))
            if (StillOpen(doc))
                CloseDocument(doc);
        return m_bKept ? CloseOutcome::Kept : CloseOutcome::Closed;
    }

    // Those left open until the end stayed usable while the close asked and waited: one the user
    // has changed since it was asked about is asked about again, as it is now.
    bool AskAgainAboutAChangedOne()
    {
        const auto changed = std::find_if(m_asked.begin(), m_asked.end(), [this](CQuillPCDoc *doc) {
            return StillOpen(doc) && NeedsQuestion(*doc);
        });
        if (changed == m_asked.end())
            return false;
        m_request.docs.push_back(*changed);
        m_asked.erase(changed);
        return true;
    }

    // Whether asking about the project would come to a question or a wait.
    bool NeedsQuestion(CQuillPCDoc &doc) const
    {
        if (CQuillPCView *view = ViewOf(doc)) {
            if (view->m_bSimulate || view->m_bOnline || !view->Controller().IsIdleForClosing())
                return true;
        }
        return m_request.bAskSave && doc.IsModified();
    }

    Answer Ask(CQuillPCDoc &doc)
    {
        CQuillPCView *view = ViewOf(doc);
        for (;;) {
            switch (m_stage) {
            case Stage::Start:
                // No question comes up over another message, nor does a project go under an open
                // menu: the code that opened them goes on with this project once they are closed.
                if (MessageUp() || platform::NestedLoopOpen())
                    return LookAgainLater();
                if (view)
                    view->Controller().SetClosing(true);
                m_stage = view ? Stage::Work : Stage::Save;
                break;
            case Stage::Work: {
                m_stage = Stage::WaitWork;
                // Online, the question to go offline covers the read that going online started.
                const CController::Work work = view->m_bOnline ? CController::Work::None
                                                               : view->Controller().RunningWork();
                if (work == CController::Work::None)
                    break;
                BringForward(doc);
                CYesNoCancelDlg question;
                question.m_strText = doc.NamedQuestion(app::LoadString(WorkQuestion(work)));
                // A transfer that ends while the user reads the question leaves nothing to cancel
                // or wait for: the question goes, as No would have it.
                question.m_bSettledNo = [view = QPointer<CQuillPCView>(view)] {
                    return !view || view->Controller().RunningWork() == CController::Work::None;
                };
                question.DoModal();
                if (question.m_nResult == 0)
                    return Answer::Cancel;
                if (question.m_nResult == 2)
                    view->Controller().EndWorkForClosing();
                break;
            }
            case Stage::WaitWork:
                if (!view->m_bOnline && (!view->Controller().IsIdleForClosing() || MessageUp()))
                    return LookAgainLater();
                // What the close ended is over; it asks afresh (online, the stop still to come
                // ends what runs once more): a link lost under the questions that follow is said.
                view->Controller().SetClosing(true);
                m_stage = Stage::Mode;
                break;
            case Stage::Mode: {
                if (!view->m_bSimulate && !view->m_bOnline) {
                    m_stage = Stage::Save;
                    break;
                }
                // The question names no project: the one it is about stands in front.
                BringForward(doc);
                const int nId = m_nId;
                const LeaveMode left = ConfirmLeavingActiveMode(
                    *view, {.bPauseSimulation = m_request.bPauseSimulation, .stopped = [nId] { OnStopAnswered(nId); }});
                if (left == LeaveMode::Kept)
                    return Answer::Cancel;
                if (left == LeaveMode::Stopping) {
                    m_stage = Stage::WaitStop;
                    return Answer::Wait;
                }
                // Left: a read that going online started ends before the project goes.
                m_stage = Stage::WaitWork;
                break;
            }
            case Stage::WaitStop:
                return Answer::Wait;
            case Stage::Save:
                return AskSave(doc);
            }
        }
    }

    Answer AskSave(CQuillPCDoc &doc)
    {
        if (!m_request.bAskSave || !doc.IsModified())
            return Answer::Closable;
        BringForward(doc);
        CYesNoCancelDlg question;
        question.m_strText = doc.SaveChangesQuestion();
        question.DoModal();
        if (question.m_nResult == 0)
            return Answer::Cancel;
        if (question.m_nResult == 2) {
            // A cancelled file dialog or a failed save keeps the project open: closing would
            // throw the changes away. Saved, but the project information could not be stored:
            // it is still only here.
            const bool bSaved = doc.m_bUntitled ? doc.OnFileSaveAs() : doc.OnFileSave();
            if (!bSaved || doc.IsModified())
                return Answer::Cancel;
        }
        m_bSaveAnswered = true;
        return Answer::Closable;
    }

    CQuillPCView *ViewOf(const CQuillPCDoc &doc) const
    {
        return m_request.pView ? m_request.pView : doc.GetFirstView();
    }

    bool StillOpen(const CQuillPCDoc *doc) const
    {
        return IsOpen(doc) || std::find(m_outside.begin(), m_outside.end(), doc) != m_outside.end();
    }

    static void CloseDocument(CQuillPCDoc *doc)
    {
        if (g_pDocTemplate)
            g_pDocTemplate->CloseDocument(doc); // destroys the document
    }

    // Another code's message or question is up, or was answered since the last look: the code
    // that showed it has not gone on yet until its own loop has ended, and it goes on first.
    bool MessageUp()
    {
        if (QApplication::activeModalWidget()) {
            m_bMessageSeen = true;
            return true;
        }
        return std::exchange(m_bMessageSeen, false);
    }

    Answer LookAgainLater()
    {
        const int nId = m_nId;
        QTimer::singleShot(kLookAgainMs, qApp, [nId] { Resume(nId); });
        return Answer::Wait;
    }

    void NextProject()
    {
        ++m_nAt;
        m_stage = Stage::Start;
        m_bSaveAnswered = false;
    }

    // The close is over for a project that stays open: its controller goes on as before.
    void Release(CQuillPCDoc *doc) const
    {
        if (!StillOpen(doc))
            return;
        if (CQuillPCView *view = ViewOf(*doc))
            view->Controller().SetClosing(false);
    }

    CloseRequest m_request;
    const int m_nId;
    std::size_t m_nAt = 0;
    Stage m_stage = Stage::Start;
    bool m_bSaveAnswered = false;
    bool m_bKept = false;
    bool m_bRunning = false;
    bool m_bMessageSeen = false; // the last look found another code's message up
    std::vector<CQuillPCDoc *> m_asked;   // asked about, closed at the end of the main window's close
    std::vector<CQuillPCDoc *> m_outside; // held by no template
};

std::unique_ptr<CProjectClose> g_pClose;
int g_nCloses = 0;
bool g_bSayingUnderWay = false; // the message about the running close is on its way or up

void OnStopAnswered(int nId)
{
    if (g_pClose && g_pClose->Id() == nId)
        g_pClose->StopAnswered();
    Resume(nId);
}

void Resume(int nId)
{
    // Going on closes projects: never under a dialog or menu that is open now, whose code goes on
    // with the project's windows once it is closed.
    platform::AfterNestedLoops(qApp, [nId] {
        if (!g_pClose || g_pClose->Id() != nId || g_pClose->IsRunning())
            return;
        const CloseOutcome outcome = g_pClose->Run();
        if (outcome == CloseOutcome::Waiting)
            return;
        // Gone before its end runs: the end may start the next close.
        const std::unique_ptr<CProjectClose> close = std::move(g_pClose);
        close->Finish(outcome);
    });
}

} // namespace

CloseOutcome CloseProjects(CloseRequest request)
{
    if (g_pClose) {
        SayCloseUnderWay();
        return CloseOutcome::Kept;
    }
    g_pClose = std::make_unique<CProjectClose>(std::move(request), ++g_nCloses);
    const CloseOutcome outcome = g_pClose->Run();
    if (outcome != CloseOutcome::Waiting)
        g_pClose.reset();
    return outcome;
}

bool IsCloseRunning()
{
    return g_pClose != nullptr;
}

void SayCloseUnderWay()
{
    if (!g_pClose || g_bSayingUnderWay)
        return;
    // Said from the event loop, not from inside the close request that is not taken; one message
    // answers every request made before it is read.
    g_bSayingUnderWay = true;
    QTimer::singleShot(0, qApp, [] {
        const QString text = g_pClose ? g_pClose->UnderWayText() : QString();
        if (!text.isEmpty())
            ShowMessageText(text);
        g_bSayingUnderWay = false;
    });
}

void DropClose()
{
    if (g_pClose && !g_pClose->IsRunning())
        g_pClose.reset();
}

} // namespace app
