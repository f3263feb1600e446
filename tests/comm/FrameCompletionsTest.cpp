// What the controller's replies and the close's resumption free or replace waits for the dialog,
// the menu or the message the user has open: the started program against the controller emulator,
// each completion against each kind of window it can finish under. Dialogs and menus run their
// own event loops, as the user's do; a window that runs none (the Comment Table, Pages) sees the
// completion at once and must cope with it.
#include "FrameTour.h"

#include "dialogs/CommentTableDlg.h"
#include "dialogs/MaskedEdit.h"
#include "dialogs/PageCountDlg.h"
#include "sim/SimPanels.h"
#include "support/ViewClicks.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QMouseEvent>
#include <QScrollBar>

using commtest::PumpUntil;
using namespace frametour;

namespace {

enum class Completion
{
    ReadOffline,     // Read Program ends: the controller's diagram replaces the project's
    ReadOnline,      // the read that going online started ends
    CloseResumes,    // a close goes on once the controller has answered its stop: the project goes
    ReadFailsOnline, // the read going online fails: online mode ends, and its windows go
    LinkLost,        // the controller stops answering while online: the link and online mode end
    ModelTaken,      // Connect finds a controller of another model that fits: the project takes it
};

enum class Open
{
    PropertyDialog, // an input's dialog, opened by a double click (it holds the operand table)
    MaskedEditMenu, // the context menu of a masked edit in a timer's dialog
    DiagramMenu,    // the diagram's context menu, opened by a right click
    ScrollBarMenu,  // the view's scroll bar's own context menu
    HmiEditor,
    BlockList,
    Find,
    ProjectInfo,
    CommentTable,   // modeless: no loop of its own
    CommentEditorMenu, // the comment table's cell editor's own menu: a popup, no loop of its own
    PageCount,      // modeless: no loop of its own
    PanelPage,      // the front panel's parameter page, on the diagram's timers: no loop of its own
    SimulationMenu, // a masked edit's menu in the value window of another project that simulates
};

struct Row
{
    const char *name;
    Completion completion;
    Open open;
    bool bWaits; // the window runs a loop of its own, which the completion waits for
};

// A right click as the window system sends it; the view opens its menu on the press.
void SendRightClick(QWidget &viewport, CPoint at)
{
    const QPointF local(at.x, at.y);
    const QPointF global = viewport.mapToGlobal(local);
    const QPointer<QWidget> alive(&viewport);
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::RightButton, Qt::RightButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&viewport, &press);
    if (!alive)
        return;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::RightButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&viewport, &release);
}

// A context menu at the widget's middle, as the menu key or a right click asks for it.
void SendContextMenu(QWidget &widget)
{
    const QPoint at(widget.width() / 2, widget.height() / 2);
    QContextMenuEvent event(QContextMenuEvent::Mouse, at, widget.mapToGlobal(at));
    QApplication::sendEvent(&widget, &event);
}

class FrameCompletion : public FrameTour, public ::testing::WithParamInterface<Row>
{
protected:
    // Where the blocks of the program stand, so that a click finds each.
    static void Place(CQuillPCView &view)
    {
        const struct
        {
            const char *name;
            int x, y;
        } places[] = {{"I01", 100, 100}, {"High01", 100, 250}, {"B01", 300, 100}, {"B02", 300, 250},
                      {"Q01", 500, 100}, {"Q02", 500, 250},    {"M05", 700, 100}};
        for (const auto &p : places) {
            if (const int k = view.m_items.FindByName(p.name); k >= 0) {
                view.m_items[k]->m_nX = p.x;
                view.m_items[k]->m_nY = p.y;
            }
        }
    }

    // The project in front with the timer program, placed, on a connected controller.
    CQuillPCView *ConnectedProject()
    {
        CQuillPCView *view = NewProject();
        if (!view)
            return nullptr;
        commtest::BuildTimerProgram(*view);
        Place(*view);
        return ConnectView(*view) ? view : nullptr;
    }

    // The controller holds the project's program; the project has a marker of its own since, fed
    // by I01, which a read of the controller's program takes away, and three pages, where the read
    // lays its blocks out on one.
    void ProgramWrittenThenChanged(CQuillPCView &view)
    {
        ASSERT_TRUE(Written(view));
        commtest::AddViewBlock(view, std::make_unique<CMarker>(), "M05", {"0"}, 1);
        Wire(view, "I01", "M05", 1); // complete: the front panel opens on it
        Place(view);
        view.m_nPages = 3;
        view.RebuildOperandUsage();
        view.ResetUndoHistory();
        view.GetDocument()->SetModifiedFlag(false);
        ExpectNothingUnexpected();
    }

    // The controller's replies with these letters since the log was last cleared.
    int Answered(const std::string &letters) const
    {
        const std::vector<emu::LogEntry> log = m_emu.Log();
        return static_cast<int>(std::count_if(log.begin(), log.end(), [&](const emu::LogEntry &e) {
            return !e.bFromHost && e.bytes.size() > 7 && e.bytes.compare(5, letters.size(), letters) == 0;
        }));
    }

    // Sets up the project (and, for a close, starts it) up to the point where the completion's
    // cause is on its way, and says what that cause is, what the project looks like while the
    // completion waits and once it has run.
    void Start(Completion completion)
    {
        switch (completion) {
        case Completion::ReadOffline:
        case Completion::ReadOnline: {
            m_pView = ConnectedProject();
            ASSERT_TRUE(m_pView);
            ASSERT_NO_FATAL_FAILURE(ProgramWrittenThenChanged(*m_pView));
            m_pInput = m_pView->m_items[m_pView->m_items.FindByName("I01")];
            m_emu.ClearLog();
            m_emu.SetPacing(true);
            if (completion == Completion::ReadOffline) {
                ASSERT_TRUE(ClickWhenEnabled(ID_PROGRAM_READ));
                ASSERT_TRUE(PumpUntil([&] { return m_pView->m_bUploadPending && Sent("DRB") > 2; }));
            } else {
                ASSERT_TRUE(OnlineReadingTheProgram(*m_pView));
            }
            CQuillPCView *view = m_pView;
            const CItemBase *input = m_pInput;
            m_due = [view] { return !view->m_bUploadPending; };
            m_held = [view, input] {
                return view->m_items.FindByName("M05") >= 0 && view->m_items.IndexOf(input) >= 0;
            };
            m_done = [view] {
                return view->m_items.FindByName("M05") < 0 && view->m_items.FindByName("B02") >= 0 &&
                       !view->Controller().IsBusy() && view->GetDocument()->IsModified();
            };
            break;
        }
        case Completion::CloseResumes: {
            m_pView = ConnectedProject();
            ASSERT_TRUE(m_pView);
            ASSERT_TRUE(RunOnline(*m_pView));
            m_pView->GetDocument()->SetModifiedFlag(false);
            ExpectNothingUnexpected();
            // The stop waits behind a poll and is answered late: the user goes on meanwhile.
            ASSERT_TRUE(HoldLineWithAPoll(*m_pView, "BR"));
            m_emu.InjectLateReply(std::chrono::milliseconds(1200), 1, "ST");
            m_answers->ExpectMessage(IDS_LEAVE_ONLINE, true);
            ASSERT_TRUE(CloseAs(CloseWay::ProjectWindow, *m_pView));
            ASSERT_TRUE(PumpUntil([&] { return m_answers->AllAnswered() && !m_pView->m_bOnline; }));
            ASSERT_EQ(Answered("ST"), 0) << "the stop is answered late";
            m_due = [this] { return Answered("ST") >= 1; };
            m_held = [] { return g_pDocTemplate->GetCount() == 1; };
            m_done = [] { return g_pDocTemplate->GetCount() == 0; };
            break;
        }
        case Completion::ReadFailsOnline:
        case Completion::LinkLost: {
            m_pView = ConnectedProject();
            ASSERT_TRUE(m_pView);
            if (completion == Completion::ReadFailsOnline) {
                ASSERT_NO_FATAL_FAILURE(ProgramWrittenThenChanged(*m_pView));
                m_emu.ClearLog();
                m_emu.SetPacing(true);
                ASSERT_TRUE(OnlineReadingTheProgram(*m_pView));
                // Under the open window the controller refuses the next block it is asked for; the
                // failure is said over the window.
                m_cause = [this] { m_emu.InjectFault(emu::Fault::Refuse, 3, '5', "DR"); };
                m_nSaidUnder = IDS_READ_FAILED;
            } else {
                ASSERT_TRUE(RunOnline(*m_pView));
                m_cause = [this] { m_emu.DropEveryNth(1); };
                m_nSaidUnder = IDS_CONTROLLER_NOT_FOUND;
            }
            m_pIoWindow = m_pView->m_pIOSimDlg.get();
            ASSERT_TRUE(m_pIoWindow);
            CQuillPCView *view = m_pView;
            m_due = [view] { return !view->m_bOnline; };
            // Online mode has ended at once; its window is out of sight but not yet gone.
            m_held = [this, view] { return !view->m_pIOSimDlg && m_pIoWindow && !m_pIoWindow->isVisible(); };
            m_done = [this, view] {
                return !m_pIoWindow && !view->m_bOnline && !view->Controller().IsBusy();
            };
            break;
        }
        case Completion::ModelTaken: {
            m_pView = NewProject();
            ASSERT_TRUE(m_pView);
            commtest::BuildTimerProgram(*m_pView);
            Place(*m_pView);
            CQuillPCDoc *doc = m_pView->GetDocument();
            const int nModel = doc->m_nModel;
            // Another model of the family whose terminals the project's program fits.
            m_emu.SetModelCode(2);
            m_emu.SetPacing(true);
            AnswerPortDialog();
            ASSERT_TRUE(ClickWhenEnabled(ID_CONNECT));
            ASSERT_FALSE(m_pView->m_bPortOpen) << "the connect is under way";
            CQuillPCView *view = m_pView;
            m_due = [this, view] {
                return Sent("MR") >= 2 && Sent("SR") >= 1 && !view->Controller().Line().IsBusy();
            };
            m_held = [doc, nModel] { return doc->m_nModel == nModel; };
            m_done = [view, doc, nModel] {
                return view->m_bPortOpen && doc->m_nModel != nModel && !view->Controller().IsBusy();
            };
            break;
        }
        }
    }

    // Inside the open window: the cause comes and has time to do its work, then what the project
    // looks like is noted.
    void HoldOpen()
    {
        m_bOpened = true;
        // A message over the held window is read and closed (the answers of the fixture wait
        // for the window's own step to end).
        QTimer messages;
        QObject::connect(&messages, &QTimer::timeout, [this] {
            auto *box = qobject_cast<CMessageBoxWindow *>(QApplication::activeModalWidget());
            if (box && box->isVisible()) {
                m_saidUnder << box->Text();
                box->accept();
            }
        });
        messages.start(10);
        if (m_cause)
            m_cause();
        m_bDue = PumpUntil(m_due, 30000);
        PumpUntil([] { return false; }, 400);
        m_bHeld = m_held();
    }

    // Runs open, which opens a popup menu and returns once it has closed; the menu is held open
    // as HoldOpen has it, then closed as a click elsewhere closes it.
    void WithMenuHeld(const std::function<void()> &open)
    {
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            QWidget *popup = QApplication::activePopupWidget();
            if (!popup)
                return;
            watch.stop();
            HoldOpen();
            popup->close();
        });
        watch.start(10);
        open();
    }

    // A modal dialog the command or click brings up; inside runs in its loop and closes it.
    void WithDialog(const QString &className, std::function<void(QDialog &)> inside,
                    const std::function<void()> &open)
    {
        m_answers->Expect(className, std::move(inside));
        open();
    }
    // The same, held open as HoldOpen has it, then finished.
    void WithDialogHeld(const QString &className, std::function<void(QDialog &)> finish,
                        const std::function<void()> &open)
    {
        WithDialog(
            className,
            [this, finish](QDialog &d) {
                HoldOpen();
                finish(d);
            },
            open);
    }

    void OpenAndHold(Open open)
    {
        CQuillPCView &view = *m_pView;
        const auto cancel = [](QDialog &d) { d.reject(); };
        switch (open) {
        case Open::PropertyDialog:
            WithDialogHeld(
                QStringLiteral("CInputDlg"), [](QDialog &d) { ClickOk(d); },
                [&] { DoubleClickPage(view, 130, 130); });
            break;
        case Open::MaskedEditMenu:
            WithDialog(
                QStringLiteral("CTimerDlg"),
                [this](QDialog &d) {
                    CMaskedEdit *edit = nullptr;
                    for (CMaskedEdit *e : d.findChildren<CMaskedEdit *>())
                        if (!edit && e->isEnabled())
                            edit = e;
                    ASSERT_TRUE(edit);
                    WithMenuHeld([edit] { SendContextMenu(*edit); });
                    ClickOk(d);
                },
                [&] { DoubleClickPage(view, 330, 280); });
            break;
        case Open::DiagramMenu:
            WithMenuHeld([&] { SendRightClick(*view.viewport(), ClientPointOf(view, 800, 500)); });
            break;
        case Open::ScrollBarMenu:
            WithMenuHeld([&] { SendContextMenu(*view.verticalScrollBar()); });
            break;
        case Open::HmiEditor:
            WithDialogHeld(QStringLiteral("CHMIEditDlg"), cancel, [&] { ASSERT_TRUE(Click(ID_HMI_EDITOR)); });
            break;
        case Open::BlockList:
            WithDialogHeld(QStringLiteral("CItemListDlg"), cancel,
                           [&] { ASSERT_TRUE(Click(ID_BLOCK_LIST_ALL)); });
            break;
        case Open::Find:
            WithDialogHeld(QStringLiteral("CFindDlg"), cancel, [&] { ASSERT_TRUE(Click(ID_EDIT_FIND)); });
            break;
        case Open::ProjectInfo:
            WithDialogHeld(QStringLiteral("CProjectInfoDlg"), cancel,
                           [&] { ASSERT_TRUE(Click(ID_PROJECT_INFO)); });
            break;
        case Open::CommentTable: {
            ASSERT_TRUE(Click(ID_COMMENT_TABLE));
            CCommentTableDlg *table = view.m_dlgCommentTable.get();
            ASSERT_TRUE(table && table->isVisible());
            HoldOpen();
            // A comment typed after the read goes to the read's block of that name.
            table->OnGridDblClick(0, 1);
            ASSERT_TRUE(table->Editor());
            table->Editor()->setText(QStringLiteral("typed"));
            table->accept();
            break;
        }
        case Open::CommentEditorMenu: {
            ASSERT_TRUE(Click(ID_COMMENT_TABLE));
            CCommentTableDlg *table = view.m_dlgCommentTable.get();
            ASSERT_TRUE(table && table->isVisible());
            table->OnGridDblClick(0, 1);
            QLineEdit *editor = table->Editor();
            ASSERT_TRUE(editor);
            // The line edit opens its menu with popup(): the event returns with the menu up.
            SendContextMenu(*editor);
            QPointer<QWidget> popup = QApplication::activePopupWidget();
            ASSERT_TRUE(popup);
            HoldOpen();
            if (popup)
                popup->close();
            // Once the menu has gone the read's diagram comes; a comment typed then goes to the
            // read's block of that name.
            ASSERT_TRUE(PumpUntil(m_done, 30000));
            table->OnGridDblClick(0, 1);
            ASSERT_TRUE(table->Editor());
            table->Editor()->setText(QStringLiteral("typed"));
            table->accept();
            break;
        }
        case Open::PageCount: {
            ASSERT_TRUE(Click(ID_PAGE_COUNT));
            CPageCountDlg *pages = view.PageCountDialog();
            ASSERT_TRUE(pages && pages->isVisible());
            EXPECT_EQ(pages->Combo()->currentIndex(), 2);
            HoldOpen();
            const int nRead = view.m_nPages;
            EXPECT_NE(nRead, 3) << "the read lays its blocks out on fewer pages";
            EXPECT_EQ(pages->Combo()->currentIndex(), nRead - 1) << "the window counts the read's pages";
            pages->accept();
            EXPECT_EQ(view.m_nPages, nRead) << "OK keeps the read's page count";
            break;
        }
        case Open::PanelPage: {
            ASSERT_TRUE(Click(ID_VIEW_PANEL));
            ASSERT_TRUE(view.m_bPanelMode);
            CFrontPanel &panel = view.m_panel;
            PanelKeys(view, {2, 5, 3}); // the main menu, down to the parameters, confirm
            ASSERT_EQ(panel.m_nLcdMenuPage, 2);
            ASSERT_FALSE(panel.m_paramBlocks.empty());
            HoldOpen();
            // The panel holds none of the blocks the read took away: it is back on its main menu,
            // and draws and keys the read's diagram.
            view.viewport()->grab();
            EXPECT_EQ(panel.m_nLcdMenuPage, 0);
            EXPECT_EQ(panel.m_nPanelItem, nullptr);
            EXPECT_TRUE(panel.m_paramBlocks.empty());
            PanelKeys(view, {5, 3});
            EXPECT_EQ(panel.m_nLcdMenuPage, 2);
            ASSERT_NE(panel.m_nPanelItem, nullptr);
            EXPECT_GE(view.m_items.IndexOf(panel.m_nPanelItem), 0);
            PanelKeys(view, {7, 2});
            view.viewport()->grab();
            ASSERT_TRUE(Click(ID_VIEW_DIAGRAM));
            EXPECT_FALSE(view.m_bPanelMode);
            break;
        }
        case Open::SimulationMenu:
            ASSERT_TRUE(m_pValueEdit);
            WithMenuHeld([this] { SendContextMenu(*m_pValueEdit); });
            break;
        }
    }

    CQuillPCView *m_pView = nullptr;
    const CItemBase *m_pInput = nullptr;
    QPointer<CIOSimDlg> m_pIoWindow;
    QPointer<CMaskedEdit> m_pValueEdit;
    std::function<void()> m_cause;
    std::function<bool()> m_due;
    std::function<bool()> m_held;
    std::function<bool()> m_done;
    int m_nSaidUnder = 0; // the message the completion says over the open window
    QStringList m_saidUnder;
    bool m_bOpened = false;
    bool m_bDue = false;
    bool m_bHeld = false;
};

} // namespace

TEST_P(FrameCompletion, WaitsForTheDialogsAndMenusOpenWhenItComes)
{
    const Row &row = GetParam();
    if (row.open == Open::SimulationMenu) {
        // A project that simulates, its analog input's value window open, stands behind the one
        // that closes; the main window's close closes both, the simulating one after the other.
        m_pView = NewProject();
        ASSERT_TRUE(m_pView);
        commtest::BuildTimerProgram(*m_pView);
        CQuillPCView *other = NewProject();
        ASSERT_TRUE(other);
        commtest::AddViewBlock(*other, std::make_unique<CAinput>(), "Ai01", {"0"}, 0).m_nX = 100;
        other->RebuildOperandUsage();
        other->GetDocument()->SetModifiedFlag(false);
        ASSERT_TRUE(Click(ID_SIMULATION));
        ClickPage(*other, 130, 30);
        ASSERT_TRUE(other->m_pValueDlg);
        m_pValueEdit = other->m_pValueDlg->findChild<CMaskedEdit *>();
        m_pView->GetDocument()->GetFrame()->ActivateFrame();
        m_emu.SetStationId(m_pView->GetDocument()->m_nStationNo);
        ASSERT_TRUE(ConnectView(*m_pView));
        ASSERT_TRUE(RunOnline(*m_pView));
        m_pView->GetDocument()->SetModifiedFlag(false);
        ExpectNothingUnexpected();
        ASSERT_TRUE(HoldLineWithAPoll(*m_pView, "BR"));
        m_emu.InjectLateReply(std::chrono::milliseconds(1200), 1, "ST");
        m_answers->ExpectMessage(IDS_LEAVE_ONLINE, true);
        m_answers->ExpectMessage(IDS_STOP_SIMULATION, true);
        ASSERT_TRUE(CloseAs(CloseWay::MainWindow, *m_pView));
        ASSERT_TRUE(PumpUntil([&] { return !m_pView->m_bOnline; }));
        m_due = [this] { return Answered("ST") >= 1; };
        m_held = [this] { return g_pDocTemplate->GetCount() == 2 && m_pValueEdit; };
        m_done = [] { return g_pDocTemplate->GetCount() == 0; };
    } else {
        ASSERT_NO_FATAL_FAILURE(Start(row.completion));
    }

    ASSERT_NO_FATAL_FAILURE(OpenAndHold(row.open));
    EXPECT_TRUE(m_bOpened) << "the window did not come up";
    EXPECT_TRUE(m_bDue) << "what the completion waits on did not come";
    EXPECT_EQ(m_bHeld, row.bWaits) << (row.bWaits ? "the completion ran under the open window"
                                                  : "the completion waited for a window without a loop");
    EXPECT_TRUE(PumpUntil(m_done, 30000)) << "the completion did not run once the window had closed";
    if (m_nSaidUnder != 0) {
        ASSERT_EQ(m_saidUnder.size(), 1) << m_saidUnder.join(" | ").toStdString();
        EXPECT_TRUE(DialogAnswers::Matches(platform::LoadResString(m_nSaidUnder), m_saidUnder.front()))
            << "said at once, over the window: " << m_saidUnder.front().toStdString();
    } else {
        EXPECT_TRUE(m_saidUnder.isEmpty()) << m_saidUnder.join(" | ").toStdString();
    }
    m_emu.SetPacing(false);
    ExpectNothingUnexpected();

    if (row.open == Open::CommentTable || row.open == Open::CommentEditorMenu) {
        const int k = m_pView->m_items.FindByName("I01");
        ASSERT_GE(k, 0);
        EXPECT_EQ(m_pView->m_items[k]->m_strComment, "typed");
        EXPECT_LT(m_pView->m_items.FindByName("M05"), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FrameCompletion,
    ::testing::Values(
        Row{"ReadUnderPropertyDialog", Completion::ReadOffline, Open::PropertyDialog, true},
        Row{"ReadUnderMaskedEditMenu", Completion::ReadOffline, Open::MaskedEditMenu, true},
        Row{"ReadUnderDiagramMenu", Completion::ReadOffline, Open::DiagramMenu, true},
        Row{"ReadUnderScrollBarMenu", Completion::ReadOffline, Open::ScrollBarMenu, true},
        Row{"ReadUnderHmiEditor", Completion::ReadOffline, Open::HmiEditor, true},
        Row{"ReadUnderBlockList", Completion::ReadOffline, Open::BlockList, true},
        Row{"ReadUnderFind", Completion::ReadOffline, Open::Find, true},
        Row{"ReadUnderProjectInfo", Completion::ReadOffline, Open::ProjectInfo, true},
        Row{"ReadBesideCommentTable", Completion::ReadOffline, Open::CommentTable, false},
        Row{"ReadUnderCommentEditorMenu", Completion::ReadOffline, Open::CommentEditorMenu, true},
        Row{"ReadBesidePageCount", Completion::ReadOffline, Open::PageCount, false},
        Row{"ReadBesidePanelPage", Completion::ReadOffline, Open::PanelPage, false},
        Row{"OnlineReadUnderFind", Completion::ReadOnline, Open::Find, true},
        Row{"OnlineReadUnderScrollBarMenu", Completion::ReadOnline, Open::ScrollBarMenu, true},
        Row{"CloseUnderDiagramMenu", Completion::CloseResumes, Open::DiagramMenu, true},
        Row{"CloseUnderScrollBarMenu", Completion::CloseResumes, Open::ScrollBarMenu, true},
        Row{"CloseUnderPropertyDialog", Completion::CloseResumes, Open::PropertyDialog, true},
        Row{"CloseUnderSimulationWindowMenu", Completion::CloseResumes, Open::SimulationMenu, true},
        Row{"FailedOnlineReadUnderFind", Completion::ReadFailsOnline, Open::Find, true},
        Row{"LinkLostUnderFind", Completion::LinkLost, Open::Find, true},
        Row{"ModelTakenUnderPropertyDialog", Completion::ModelTaken, Open::PropertyDialog, true},
        Row{"ModelTakenUnderHmiEditor", Completion::ModelTaken, Open::HmiEditor, true}),
    [](const ::testing::TestParamInfo<Row> &info) { return std::string(info.param.name); });
