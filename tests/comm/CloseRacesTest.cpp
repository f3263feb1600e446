// A close against what else goes on meanwhile, in the started program against the controller
// emulator: another project's close, a menu or message the user has open, a desktop logout, the
// polls of online mode, a link lost under the close's own questions, and a controller that
// answers the closing stop late while the user clicks about.
#include "FrameTour.h"

#include "app/ProjectClose.h"
#include "app/SessionEnd.h"
#include "dialogs/CommentTableDlg.h"
#include "support/ViewClicks.h"

#include <QContextMenuEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStatusBar>
#include <QToolBar>

using commtest::PumpUntil;
using namespace frametour;

namespace {

// A right click as the window system sends it; the view opens its menu on the press.
void SendRightClick(QWidget &viewport, CPoint at)
{
    const QPointF local(at.x, at.y);
    const QPointF global = viewport.mapToGlobal(local);
    const QPointer<QWidget> alive(&viewport);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&viewport, &press);
    if (!alive)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&viewport, &release);
}

// A context menu at the widget's middle, as the menu key asks for it.
void SendContextMenu(QWidget &widget)
{
    const QPoint at(widget.width() / 2, widget.height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &event);
}

// Runs open, which brings up a menu, either running its loop (returning once it has closed) or
// as a popup (returning at once); inside runs while the menu is up, which is then closed as a
// click elsewhere closes it. False when no menu came up.
bool WithMenuUp(const std::function<void()> &open, const std::function<void()> &inside)
{
    bool bSeen = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        const QPointer<QWidget> popup = QApplication::activePopupWidget();
        if (!popup || bSeen)
            return;
        bSeen = true;
        watch.stop();
        inside();
        if (popup)
            popup->close();
    });
    watch.start(10);
    open();
    PumpUntil([&] { return bSeen && !QApplication::activePopupWidget(); }, 5000);
    return bSeen;
}

// The menus a user may have open when something else happens.
enum class Menu
{
    Diagram,       // the diagram's context menu: runs its own loop
    CommentEditor, // a line edit's own menu, in the comment table's cell editor: a popup
};

const char *MenuName(Menu menu)
{
    return menu == Menu::Diagram ? "DiagramMenu" : "CommentEditorMenu";
}

// The desktop's session manager as the tests play it.
class CTestSessionEnd final : public app::CSessionEnd
{
public:
    bool AllowsInteraction() override { return true; }
    void Cancel() override { m_bCancelled = true; }
    void Release() override { m_bReleased = true; }

    bool m_bCancelled = false;
    bool m_bReleased = false;
};

class CloseRaces : public FrameTour
{
protected:
    // Opens the menu over the project in front (the comment table first, for its editor's).
    bool WithMenu(Menu menu, CQuillPCView &view, const std::function<void()> &inside)
    {
        if (menu == Menu::Diagram)
            return WithMenuUp([&] { SendRightClick(*view.viewport(), ClientPointOf(view, 800, 500)); }, inside);
        if (!Click(ID_COMMENT_TABLE))
            return false;
        CCommentTableDlg *table = view.CommentTableDialog();
        if (!table || !table->isVisible())
            return false;
        table->OnGridDblClick(0, 1);
        QLineEdit *editor = table->Editor();
        if (!editor)
            return false;
        const bool bUp = WithMenuUp([editor] { SendContextMenu(*editor); }, inside);
        if (QPointer<CCommentTableDlg> alive(table); alive)
            alive->reject();
        return bUp;
    }

    // A project with the timer program connected, whose program write runs paced and whose close
    // waits for it: No at "close ends the write?".
    CQuillPCView *CloseWaitingForAWrite()
    {
        CQuillPCView *view = NewProject();
        if (!view)
            return nullptr;
        commtest::BuildTimerProgram(*view);
        if (!ConnectView(*view))
            return nullptr;
        m_emu.SetPacing(true);
        m_answers->ExpectMessage(IDS_CONFIRM_WRITE, true);
        if (!ClickWhenEnabled(ID_PROGRAM_WRITE) ||
            !PumpUntil([&] { return view->Controller().RunningWork() == CController::Work::Write; }))
            return nullptr;
        view->GetDocument()->SetModifiedFlag(false);
        AnswerQuestion(view->GetDocument()->NamedQuestion(platform::LoadResString(IDS_CLOSE_ENDS_WRITE)), 1);
        if (!CloseAs(CloseWay::ProjectWindow, *view) || !PumpUntil([&] { return m_answers->AllAnswered(); }))
            return nullptr;
        return app::IsCloseRunning() ? view : nullptr;
    }

    // Pumps until done holds, confirming meanwhile every message box that comes up over the one
    // a step holds open (the fixture's answers wait for that step); returns their texts.
    static QStringList ConfirmMessagesUntil(const QDialog &held, const std::function<bool()> &done, int nMs = 30000)
    {
        QStringList said;
        QTimer boxes;
        QObject::connect(&boxes, &QTimer::timeout, [&said, &held] {
            auto *box = qobject_cast<CMessageBoxWindow *>(QApplication::activeModalWidget());
            if (box && box != &held && box->isVisible()) {
                said << box->Text();
                box->accept();
            }
        });
        boxes.start(10);
        PumpUntil(done, nMs);
        return said;
    }

    QString UnderWayText(CQuillPCView &view, int nWaitsFor)
    {
        return view.GetDocument()->NamedQuestion(
            platform::LoadResString(IDS_CLOSE_UNDER_WAY).arg(platform::LoadResString(nWaitsFor)));
    }
};

} // namespace

// A close that waited for a write ends behind the project the user went on with, while that one's
// own close is refused with "A close is under way": the project left open keeps its tool bars and
// status bar, not the start bar of an empty program.
TEST_F(CloseRaces, TheProjectLeftOpenKeepsItsBarsWhenAWaitingCloseEndsBehindIt)
{
    CQuillPCView *writing = NewProject();
    ASSERT_TRUE(writing);
    commtest::BuildTimerProgram(*writing);
    ASSERT_TRUE(ConnectView(*writing));
    CQuillPCView *other = NewProject();
    ASSERT_TRUE(other);
    other->GetDocument()->SetModifiedFlag(false);
    writing->GetDocument()->GetFrame()->ActivateFrame();
    m_emu.SetStationId(writing->GetDocument()->m_nStationNo);
    m_emu.SetPacing(true);
    m_answers->ExpectMessage(IDS_CONFIRM_WRITE, true);
    ASSERT_TRUE(ClickWhenEnabled(ID_PROGRAM_WRITE));
    ASSERT_TRUE(PumpUntil([&] { return writing->Controller().RunningWork() == CController::Work::Write; }));
    writing->GetDocument()->SetModifiedFlag(false);
    AnswerQuestion(writing->GetDocument()->NamedQuestion(platform::LoadResString(IDS_CLOSE_ENDS_WRITE)), 1);
    ASSERT_TRUE(CloseAs(CloseWay::ProjectWindow, *writing));
    ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }));
    ExpectNothingUnexpected();

    // The user goes on in the other project and closes it too: refused, and told why; the write
    // ends while that message is still up.
    other->GetDocument()->GetFrame()->ActivateFrame();
    ASSERT_EQ(g_pDocTemplate->ActiveView(), other);
    QStringList saidUnder;
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [&](QDialog &d) {
        saidUnder = ConfirmMessagesUntil(d, [&] {
            return writing->Controller().RunningWork() == CController::Work::None &&
                   QApplication::activeModalWidget() == &d;
        });
        PumpUntil([] { return false; }, 200);
        d.accept();
    }, UnderWayText(*writing, IDS_CLOSE_WAITS_WRITE));
    ASSERT_TRUE(CloseAs(CloseWay::ProjectWindow, *other));
    ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 1; }, 30000))
        << m_answers->Messages().join(" | ").toStdString();
    PumpUntil([] { return false; }, 200);
    m_emu.SetPacing(false);
    ExpectNothingUnexpected();
    ASSERT_EQ(saidUnder.size(), 1) << saidUnder.join(" | ").toStdString();
    EXPECT_TRUE(DialogAnswers::Matches(platform::LoadResString(IDS_PROGRAM_WRITTEN), saidUnder.front()));
    ASSERT_EQ(g_pDocTemplate->GetDocuments().front(), other->GetDocument());
    EXPECT_TRUE(Frame().m_wndToolBar->isVisible());
    EXPECT_TRUE(Frame().m_wndToolBar2->isVisible());
    EXPECT_TRUE(Frame().m_wndDiagramBar->isVisible());
    EXPECT_TRUE(Frame().m_wndStatusBar->isVisible());
    EXPECT_FALSE(Frame().m_wndStartBar->isVisible()) << "the bar of an empty program";
}

namespace {

// Where the close stands when the link is lost.
enum class LostUnder
{
    SaveQuestion, // the project's save question; Cancel
    SaveAsDialog, // Yes at it, for a project never saved: the file dialog; Cancel there
};

class CloseLinkLost : public CloseRaces, public ::testing::WithParamInterface<LostUnder>
{
};

} // namespace

// Online, "Go offline?" OK stops the controller, then the save question comes. The link is lost
// while that question or its Save As dialog is up: the user is told once, as anywhere else (only
// what ends because the user closes goes unsaid), and Cancel keeps a project that knows it is no
// longer connected.
TEST_P(CloseLinkLost, IsSaidAndCancelKeepsAProjectThatKnows)
{
    const bool bSaveAs = GetParam() == LostUnder::SaveAsDialog;
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    DrawProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    ASSERT_TRUE(RunOnline(*view));
    ExpectNothingUnexpected();
    CQuillPCDoc *doc = view->GetDocument();
    doc->SetModifiedFlag(true);
    ASSERT_TRUE(doc->m_bUntitled);

    QStringList saidUnder;
    const auto loseTheLink = [this, view, &saidUnder](QDialog &d) {
        m_emu.DropEveryNth(1);
        saidUnder = ConfirmMessagesUntil(d, [&] {
            return !view->m_bPortOpen && QApplication::activeModalWidget() == &d;
        }, 30000);
        PumpUntil([] { return false; }, 200);
    };
    m_answers->ExpectMessage(IDS_LEAVE_ONLINE, true);
    if (bSaveAs) {
        AnswerQuestion(doc->SaveChangesQuestion(), 2);
        m_answers->Expect(QStringLiteral("QFileDialog"), [loseTheLink](QDialog &d) {
            loseTheLink(d);
            d.reject();
        });
    } else {
        m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [loseTheLink](QDialog &d) {
            loseTheLink(d);
            d.findChild<QPushButton *>(QString::number(IDCANCEL))->click();
        }, doc->SaveChangesQuestion());
    }
    ASSERT_TRUE(CloseAs(CloseWay::ProjectWindow, *view));
    ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered() && !app::IsCloseRunning(); }, 40000))
        << m_answers->Messages().join(" | ").toStdString();
    m_emu.DropEveryNth(0);
    PumpUntil([] { return false; }, 300);
    ExpectNothingUnexpected();
    EXPECT_EQ(saidUnder, QStringList{platform::LoadResString(IDS_CONTROLLER_NOT_FOUND)})
        << "said once, while the dialog was up: " << saidUnder.join(" | ").toStdString();
    ASSERT_EQ(g_pDocTemplate->GetCount(), 1) << "Cancel keeps the project";
    EXPECT_TRUE(doc->IsModified());
    EXPECT_FALSE(view->m_bPortOpen);
    EXPECT_FALSE(view->m_bOnline);
    EXPECT_FALSE(CProtocol::Port().IsOpen());
    EXPECT_EQ(Frame().PaneText(3).trimmed(), platform::LoadResString(IDS_NOT_CONNECTED).trimmed());
    EXPECT_TRUE(Enabled(ID_CONNECT));
}

INSTANTIATE_TEST_SUITE_P(Dialogs, CloseLinkLost, ::testing::Values(LostUnder::SaveQuestion, LostUnder::SaveAsDialog),
                         [](const ::testing::TestParamInfo<LostUnder> &info) {
                             return std::string(info.param == LostUnder::SaveQuestion ? "SaveQuestion"
                                                                                      : "SaveAsDialog");
                         });

namespace {

class CloseUnderAMenu : public CloseRaces, public ::testing::WithParamInterface<Menu>
{
};

} // namespace

// A close asked for while a menu is open (File > Close, from its shortcut) waits for the menu:
// the menu's code goes on with the project's window once it closes. Then the project goes.
TEST_P(CloseUnderAMenu, WaitsForTheMenuThenCloses)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    commtest::BuildTimerProgram(*view);
    view->GetDocument()->SetModifiedFlag(false);
    ExpectNothingUnexpected();
    int nOpenUnderMenu = -1;
    ASSERT_TRUE(WithMenu(GetParam(), *view, [&] {
        EXPECT_TRUE(Click(ID_FILE_CLOSE));
        PumpUntil([] { return false; }, 200);
        nOpenUnderMenu = g_pDocTemplate->GetCount();
    }));
    EXPECT_EQ(nOpenUnderMenu, 1) << "the project went under the open menu";
    EXPECT_TRUE(PumpUntil([] { return g_pDocTemplate->GetCount() == 0; }, 5000));
    ExpectNothingUnexpected();
}

// The desktop session ends while a menu is open: its request comes through the menu's loop, or
// while a popup waits for its choice, and nothing may close under it. The logout is cancelled and
// the user told why; nothing closes afterwards either.
TEST_P(CloseUnderAMenu, ALogoutIsCancelledAndSaid)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    commtest::BuildTimerProgram(*view);
    view->GetDocument()->SetModifiedFlag(false);
    ExpectNothingUnexpected();
    CTestSessionEnd session;
    std::optional<bool> ends;
    m_answers->ExpectMessage(IDS_SESSION_WINDOW_OPEN, true);
    ASSERT_TRUE(WithMenu(GetParam(), *view, [&] {
        ends = Frame().OnQueryEndSession(session);
        PumpUntil([&] { return m_answers->AllAnswered(); });
    }));
    PumpUntil([] { return false; }, 500);
    ExpectNothingUnexpected();
    ASSERT_TRUE(ends.has_value());
    EXPECT_FALSE(*ends);
    EXPECT_TRUE(session.m_bCancelled);
    EXPECT_TRUE(session.m_bReleased);
    EXPECT_FALSE(app::IsCloseRunning());
    EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
    EXPECT_TRUE(Frame().isVisible());
}

INSTANTIATE_TEST_SUITE_P(Menus, CloseUnderAMenu, ::testing::Values(Menu::Diagram, Menu::CommentEditor),
                         [](const ::testing::TestParamInfo<Menu> &info) { return std::string(MenuName(info.param)); });

namespace {

class CloseAskedAgain : public CloseRaces, public ::testing::WithParamInterface<CloseWay>
{
};

} // namespace

// File > Close and File > Close All while a close waits for a write are not taken: the user is
// told what the running close waits for, and it ends as it would have.
TEST_P(CloseAskedAgain, WhileACloseWaitsIsRefusedAndSaid)
{
    CQuillPCView *view = CloseWaitingForAWrite();
    ASSERT_TRUE(view);
    ExpectNothingUnexpected();
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [](QDialog &d) { d.accept(); },
                      UnderWayText(*view, IDS_CLOSE_WAITS_WRITE));
    ASSERT_TRUE(CloseAs(GetParam(), *view));
    ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }, 5000))
        << m_answers->Messages().join(" | ").toStdString();
    EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
    m_answers->ExpectMessage(IDS_PROGRAM_WRITTEN, true);
    ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 0; }, 30000))
        << m_answers->Messages().join(" | ").toStdString();
    m_emu.SetPacing(false);
    ExpectNothingUnexpected();
}

INSTANTIATE_TEST_SUITE_P(Ways, CloseAskedAgain, ::testing::Values(CloseWay::FileClose, CloseWay::CloseAll),
                         [](const ::testing::TestParamInfo<CloseWay> &info) {
                             return std::string(info.param == CloseWay::FileClose ? "FileClose" : "CloseAll");
                         });

// Going online was under way when the user closed: the run request waits for the close, so the
// controller stays stopped while "Go offline?" is up. The online polls that start meanwhile read
// it stopped, and leave online mode to the user's answer: nothing is stopped or left under the
// question, and Cancel keeps the project online and starts the controller.
TEST_F(CloseRaces, TheOnlinePollLeavesOnlineModeToTheClosesQuestion)
{
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    DrawProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    ASSERT_TRUE(Written(*view));
    ASSERT_TRUE(Idle(*view));
    ExpectNothingUnexpected();
    view->GetDocument()->SetModifiedFlag(false);
    ASSERT_FALSE(m_emu.Running());
    m_emu.InjectLateReply(std::chrono::milliseconds(450), 1, "SR");
    m_emu.ClearLog();
    ASSERT_TRUE(ClickWhenEnabled(ID_ONLINE));
    ASSERT_TRUE(PumpUntil([&] { return Sent("SR") > 0; }));
    m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, false);
    int nPolledUnder = 0;
    bool bOnlineUnder = false;
    int nStopsUnder = -1;
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [&](QDialog &d) {
        // The user reads a while: the polls of the new online mode start and read the mode.
        const int nBefore = Sent("MR");
        PumpUntil([&] { return Sent("MR") > nBefore && !view->Controller().Line().IsBusy(); }, 5000);
        PumpUntil([] { return false; }, 300);
        nPolledUnder = Sent("MR") - nBefore;
        bOnlineUnder = view->m_bOnline != 0;
        nStopsUnder = Sent("ST");
        d.reject();
    }, platform::LoadResString(IDS_LEAVE_ONLINE));
    ASSERT_TRUE(CloseAs(CloseWay::ProjectWindow, *view));
    ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered(); }, 20000));
    ASSERT_TRUE(PumpUntil([&] { return m_emu.Running(); }, 5000)) << Letters(Requests());
    ExpectNothingUnexpected();
    EXPECT_GT(nPolledUnder, 0) << "no poll read the mode under the question";
    EXPECT_TRUE(bOnlineUnder) << "online mode ended under the question";
    EXPECT_EQ(nStopsUnder, 0) << Letters(Requests());
    EXPECT_EQ(g_pDocTemplate->GetCount(), 1);
    EXPECT_TRUE(view->m_bOnline);
}

// A close that waits for a write goes on only once the write's own message has been read: the
// write's end frees the line at once, but no question of the close comes up over that message,
// and the project does not go from under it.
TEST_F(CloseRaces, ACloseWaitsForTheWritesMessageBeforeItGoesOn)
{
    CQuillPCView *view = CloseWaitingForAWrite();
    ASSERT_TRUE(view);
    view->GetDocument()->SetModifiedFlag(true);
    ExpectNothingUnexpected();
    bool bIdleUnderMessage = false;
    int nOpenUnderMessage = -1;
    int nBoxesUnderMessage = -1;
    m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [&](QDialog &d) {
        PumpUntil([] { return false; }, 400);
        bIdleUnderMessage = view->Controller().IsIdleForClosing();
        nOpenUnderMessage = g_pDocTemplate->GetCount();
        const QWidgetList windows = QApplication::topLevelWidgets();
        nBoxesUnderMessage = static_cast<int>(std::count_if(windows.begin(), windows.end(), [](QWidget *w) {
            return qobject_cast<CMessageBoxWindow *>(w) && w->isVisible();
        }));
        d.accept();
    }, platform::LoadResString(IDS_PROGRAM_WRITTEN));
    AnswerQuestion(view->GetDocument()->SaveChangesQuestion(), 1);
    ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 0; }, 30000))
        << m_answers->Messages().join(" | ").toStdString();
    m_emu.SetPacing(false);
    ExpectNothingUnexpected();
    EXPECT_TRUE(bIdleUnderMessage) << "the write still ran under its message";
    EXPECT_EQ(nOpenUnderMessage, 1);
    EXPECT_EQ(nBoxesUnderMessage, 1) << "the close asked over the write's message";
}

namespace {

// What the user does while the main window's close waits for the closing stop's answer.
enum class WhileStopping
{
    Clicks, // clicks into the diagram, again and again
    Menu,   // holds the diagram's context menu open, then leaves it with Escape
};

struct LateStopCase
{
    const char *name;
    WhileStopping user;
    int nLateMs;    // the stop's answer comes this late; 0: never
    bool bEvery;    // every attempt's answer comes that late, not only the first one's
    bool Answered() const { return nLateMs > 0; }
};

class CloseLateStop : public CloseRaces, public ::testing::WithParamInterface<LateStopCase>
{
};

} // namespace

// Online, the main window's close stops the controller, whose answer comes late (or never) while
// the user clicks into the diagram or has its menu open. The stop's outcome is taken before the
// program ends: a stop answered leaves the controller stopped and says nothing, whichever attempt
// the late answer comes to or between, or after the last one's read limit; one never answered is
// said ("may still be running") before the project goes.
TEST_P(CloseLateStop, TheStopsOutcomeIsTakenBeforeTheProgramEnds)
{
    const LateStopCase &c = GetParam();
    CQuillPCView *view = NewProject();
    ASSERT_TRUE(view);
    DrawProgram(*view);
    ASSERT_TRUE(ConnectView(*view));
    ASSERT_TRUE(RunOnline(*view));
    view->GetDocument()->SetModifiedFlag(false);
    ExpectNothingUnexpected();
    m_emu.ClearLog();
    if (c.Answered() && c.bEvery)
        m_emu.SetLateReplies(std::chrono::milliseconds(c.nLateMs), "ST");
    else if (c.Answered())
        m_emu.InjectLateReply(std::chrono::milliseconds(c.nLateMs), 1, "ST");
    else
        m_emu.InjectFault(emu::Fault::Silence, 3, '1', "ST");
    m_answers->ExpectMessage(IDS_LEAVE_ONLINE, true);
    int nOpenWhenSaid = -1;
    if (!c.Answered())
        m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [&](QDialog &d) {
            nOpenWhenSaid = g_pDocTemplate->GetCount();
            d.accept();
        }, platform::LoadResString(IDS_CLOSING_STOP_FAILED));
    // When the project went, and with it the controller's connection.
    std::optional<std::chrono::steady_clock::time_point> goneAt;
    QObject::connect(view, &QObject::destroyed, [&goneAt] { goneAt = std::chrono::steady_clock::now(); });

    ASSERT_TRUE(CloseAs(CloseWay::MainWindow, *view));
    ASSERT_TRUE(PumpUntil([&] { return Sent("ST") >= 1 && !view->m_bOnline; }, 10000));
    if (c.user == WhileStopping::Clicks) {
        for (int i = 0; i < 40 && g_pDocTemplate->GetCount() == 1; ++i) {
            ClickPage(*view, 150 + 10 * (i % 5), 400);
            PumpUntil([] { return false; }, 100);
        }
    } else {
        WithMenu(Menu::Diagram, *view, [&] {
            PumpUntil([&] { return !view->Controller().Line().IsBusy() && !view->Controller().IsBusy(); }, 15000);
            PumpUntil([] { return false; }, 300);
            EXPECT_EQ(g_pDocTemplate->GetCount(), 1) << "the project went under the open menu";
            // The failed stop's message, modal, closes the menu itself.
            if (QWidget *popup = QApplication::activePopupWidget()) {
                QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                QApplication::sendEvent(popup, &escape);
            }
        });
    }
    ASSERT_TRUE(PumpUntil([&] { return g_pDocTemplate->GetCount() == 0; }, 30000))
        << m_answers->Messages().join(" | ").toStdString();
    PumpUntil([] { return false; }, 200);
    ExpectNothingUnexpected();
    m_emu.SetLateReplies(std::chrono::milliseconds(0), "ST");
    ASSERT_TRUE(goneAt.has_value());
    if (c.Answered()) {
        const std::vector<emu::LogEntry> log = m_emu.Log();
        const auto reply = std::find_if(log.begin(), log.end(), [](const emu::LogEntry &e) {
            return !e.bFromHost && e.bytes.size() > 7 && e.bytes.compare(5, 2, "ST") == 0;
        });
        ASSERT_NE(reply, log.end()) << Letters(Requests());
        EXPECT_LT(reply->at, *goneAt) << "the project went before the stop was answered";
        EXPECT_FALSE(m_emu.Running());
        EXPECT_FALSE(m_answers->SaidString(IDS_CLOSING_STOP_FAILED));
    } else {
        EXPECT_EQ(nOpenWhenSaid, 1) << "the project went before the failed stop was said";
    }
    EXPECT_FALSE(Frame().isVisible());
}

INSTANTIATE_TEST_SUITE_P(
    Users, CloseLateStop,
    ::testing::Values(LateStopCase{"ClicksWhileTheStopIsAnsweredLate", WhileStopping::Clicks, 1500, false},
                      LateStopCase{"MenuWhileTheStopIsAnsweredLate", WhileStopping::Menu, 1500, false},
                      // The first attempt's answer comes while the line waits to send the next one.
                      LateStopCase{"ClicksWhileEveryStopIsAnsweredLate", WhileStopping::Clicks, 1500, true},
                      LateStopCase{"MenuWhileEveryStopIsAnsweredLate", WhileStopping::Menu, 1500, true},
                      // ... or after the last attempt's read limit.
                      LateStopCase{"ClicksWhileTheStopIsAnsweredPastItsReadLimit", WhileStopping::Clicks, 3000, true},
                      LateStopCase{"ClicksWhileTheStopGoesUnanswered", WhileStopping::Clicks, 0, false},
                      LateStopCase{"MenuWhileTheStopGoesUnanswered", WhileStopping::Menu, 0, false}),
    [](const ::testing::TestParamInfo<LateStopCase> &info) { return std::string(info.param.name); });
