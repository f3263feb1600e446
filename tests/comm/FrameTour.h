#pragma once
// The started program as a user meets it: the real application and main frame, the menus' actions
// triggered, every dialog running its own event loop and answered as it comes up, and the
// controller emulator on a pseudo-terminal at the other end of the serial port.
#include "comm/CommTestSupport.h"
#include "emulator/ControllerEmulator.h"

#include "app/AppGlobals.h"
#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "app/ModelSelectDlg.h"
#include "app/QuillPCApp.h"
#include "app/QuillPCDoc.h"
#include "comm/Controller.h"
#include "model/Blocks.h"
#include "platform/DialogRunner.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace frametour {

using commtest::PumpUntil;

// Answers the modal dialog in front as a user would, from a timer while the dialog runs its own
// event loop. Each expected dialog is answered by the next step whose class (and, for a message
// box, text) matches; a message box nobody expected is confirmed and noted, any other dialog
// nobody expected is cancelled and noted, so nothing can hang.
class DialogAnswers : public QObject
{
public:
    struct Step
    {
        QString className;
        QString text; // a message box's text; empty: any
        std::function<void(QDialog &)> answer;
    };

    DialogAnswers()
    {
        // The test main's script stands in for every dialog: here each one runs its event loop.
        for (int i = 0; i < 500; ++i) {
            m_script.Then([](QDialog &d) {
                d.hide();
                d.exec();
            });
        }
        connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start(10);
    }

    void Expect(const QString &className, std::function<void(QDialog &)> answer, const QString &text = {})
    {
        m_steps.push_back({className, text, std::move(answer)});
    }
    void ExpectMessage(int nStringId, bool bYes)
    {
        Expect(QStringLiteral("CMessageBoxWindow"),
               [bYes](QDialog &d) { bYes ? d.accept() : d.reject(); },
               platform::LoadResString(nStringId));
    }
    // A message box with this text that nobody expects stays up until gone holds (at most a few
    // seconds), as a box the user leaves open while the program goes on; it is then confirmed
    // and noted as unexpected.
    void HoldMessage(int nStringId, std::function<bool()> gone)
    {
        m_holdText = platform::LoadResString(nStringId);
        m_holdUntil = std::move(gone);
    }
    bool AllAnswered() const { return m_steps.empty(); }
    QStringList TakeUnexpected() { return std::exchange(m_unexpected, {}); }
    const QStringList &Messages() const { return m_messages; }
    void ClearMessages() { m_messages.clear(); }
    bool SaidString(int nStringId) const
    {
        const QString text = platform::LoadResString(nStringId);
        return std::any_of(m_messages.begin(), m_messages.end(), [&](const QString &m) { return Matches(text, m); });
    }
    // A message box's text against a library string; the string's "%1" fields match anything.
    static bool Matches(const QString &pattern, const QString &text)
    {
        if (pattern.isEmpty() || pattern == text)
            return true;
        const QString head = pattern.section(QLatin1Char('%'), 0, 0);
        return head.size() < pattern.size() && !head.isEmpty() && text.startsWith(head);
    }

private:
    void Poll()
    {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dlg || dlg == m_last || !dlg->isVisible())
            return;
        m_last = dlg;
        const QString cls = QString::fromLatin1(dlg->metaObject()->className());
        const auto *box = qobject_cast<CMessageBoxWindow *>(dlg);
        const QString text = box ? box->Text() : QString();
        if (box)
            m_messages << text;
        if (!m_steps.empty() && m_steps.front().className == cls && Matches(m_steps.front().text, text)) {
            const Step step = std::move(m_steps.front());
            m_steps.pop_front();
            step.answer(*dlg);
            return;
        }
        m_unexpected << cls + QLatin1Char(' ') + text;
        if (box && m_holdUntil && Matches(m_holdText, text)) {
            const QPointer<QDialog> held(dlg);
            commtest::PumpUntil(m_holdUntil, 5000);
            if (held)
                held->accept();
            return;
        }
        if (box)
            dlg->accept();
        else
            dlg->reject();
    }

    platform::ScopedDialogScript m_script;
    QTimer m_timer;
    std::deque<Step> m_steps;
    QPointer<QDialog> m_last;
    QStringList m_unexpected;
    QStringList m_messages;
    QString m_holdText;
    std::function<bool()> m_holdUntil;
};

inline void ClickOk(QDialog &d)
{
    auto *buttons = d.findChild<QDialogButtonBox *>();
    if (buttons && buttons->button(QDialogButtonBox::Ok)) {
        buttons->button(QDialogButtonBox::Ok)->click();
        return;
    }
    auto *ok = d.findChild<QPushButton *>(QStringLiteral("1"));
    ASSERT_NE(ok, nullptr) << d.metaObject()->className();
    ok->click();
}

// The ways a user closes the project in front (and, from the main window, every project).
enum class CloseWay
{
    ProjectWindow,
    MainWindow,
    FileClose,
    CloseAll,
    Exit,
};

class FrameTour : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_strApplicationName = QCoreApplication::applicationName();
        QCoreApplication::setApplicationName(
            QStringLiteral("%1-tour-%2").arg(m_strApplicationName).arg(QCoreApplication::applicationPid()));
        ASSERT_TRUE(m_emu.IsValid());
        m_emu.SetModelCode(0); // the small unit with analog inputs, list position 1
        m_emu.SetStationId(1);
        m_emu.SetFirmware(2, 5);
        m_app = std::make_unique<CQuillPCApp>();
        {
            platform::ScopedDialogScript start;
            ASSERT_TRUE(m_app->InitInstance({}, false));
        }
        m_app->MainFrame()->show();
        m_answers = std::make_unique<DialogAnswers>();
    }
    void TearDown() override
    {
        m_answers.reset();
        for (CQuillPCDoc *doc : g_pDocTemplate ? g_pDocTemplate->GetDocuments() : std::vector<CQuillPCDoc *>{})
            if (CQuillPCView *view = doc->GetFirstView())
                view->KillAllTimers();
        if (CProtocol::Port().IsOpen())
            CProtocol::Port().Close();
        {
            platform::ScopedDialogScript closing; // unanswered questions close as Cancel
            m_app.reset();
        }
        // A notifier left on the port's descriptor shows at the loop's next turn.
        PumpUntil([] { return false; }, 20);
        EXPECT_EQ(m_notifierWarnings.Take(), "") << "a notifier outlived the port's descriptor";
        g_nStationId = 0;
        g_bAutoStationSearch = 0;
        QCoreApplication::setApplicationName(m_strApplicationName);
    }

    CMainFrame &Frame() { return *m_app->MainFrame(); }
    // What a click on the command's menu entry or tool bar button does: nothing while greyed.
    bool Click(int nId)
    {
        Frame().Commands().UpdateAll();
        QAction &action = Frame().Commands().Action(nId);
        if (!action.isEnabled())
            return false;
        action.trigger();
        return true;
    }
    // A command is greyed while another workflow runs; the user opens the menu again once it ends.
    bool ClickWhenEnabled(int nId)
    {
        return PumpUntil([&] { return Enabled(nId); }, 5000) && Click(nId);
    }
    bool Enabled(int nId)
    {
        Frame().Commands().UpdateAll();
        return Frame().Commands().Action(nId).isEnabled();
    }
    // A command as the menus show it, "Controller > Connect": the menu's title and the entry,
    // without their mnemonics, dots and shortcuts.
    QString MenuPath(int nId)
    {
        const auto plain = [](QString text) {
            return text.remove(QRegularExpression(QStringLiteral("\\(&.\\)|&|\\t.*$|\\.\\.\\.$")));
        };
        QAction &command = Frame().Commands().Action(nId);
        for (QAction *top : Frame().menuBar()->actions()) {
            if (QMenu *menu = top->menu(); menu && menu->actions().contains(&command))
                return plain(top->text()) + QStringLiteral(" > ") + plain(command.text());
        }
        ADD_FAILURE() << "no menu holds command " << nId;
        return QStringLiteral("?");
    }
    CQuillPCView *NewProject()
    {
        m_answers->Expect(QStringLiteral("CModelSelectDlg"), [](QDialog &d) {
            static_cast<CModelSelectDlg &>(d).ModelCombo()->setCurrentIndex(1);
            ClickOk(d);
        });
        const int before = g_pDocTemplate->GetCount();
        if (!Click(ID_FILE_NEW_MODEL) || g_pDocTemplate->GetCount() != before + 1)
            return nullptr;
        CQuillPCView *view = g_pDocTemplate->GetDocuments().back()->GetFirstView();
        // The controller answers to the project's ID number, as one set up for it does.
        m_emu.SetStationId(view->GetDocument()->m_nStationNo);
        return view == CQuillPCView::ActiveDiagramView() ? view : nullptr;
    }
    // The port dialog as the README has it: the terminal's path in the device field, Map, COM1, OK.
    void AnswerPortDialog()
    {
        const QString path = QString::fromStdString(m_emu.SlavePath());
        m_answers->Expect(QStringLiteral("CCommPortDlg"), [path](QDialog &d) {
            d.findChild<QRadioButton *>(QStringLiteral("1011_0"))->click();
            d.findChild<QLineEdit *>(QStringLiteral("devicePath"))->setText(path);
            d.findChild<QPushButton *>(QStringLiteral("mapPort"))->click();
            ClickOk(d);
        });
    }
    // The same with "Search station IDs" over a range.
    void AnswerPortDialogSearching(int nFrom, int nTo)
    {
        const QString path = QString::fromStdString(m_emu.SlavePath());
        m_answers->Expect(QStringLiteral("CCommPortDlg"), [path, nFrom, nTo](QDialog &d) {
            d.findChild<QRadioButton *>(QStringLiteral("1011_0"))->click();
            d.findChild<QLineEdit *>(QStringLiteral("devicePath"))->setText(path);
            d.findChild<QPushButton *>(QStringLiteral("mapPort"))->click();
            d.findChild<QRadioButton *>(QStringLiteral("1333"))->click();
            d.findChild<QLineEdit *>(QStringLiteral("1003"))->setText(QString::number(nFrom));
            d.findChild<QLineEdit *>(QStringLiteral("1007"))->setText(QString::number(nTo));
            ClickOk(d);
        });
    }
    // A new project connected from the menu on COMn (1..8) to a second controller, whose terminal
    // that port is mapped to.
    CQuillPCView *ConnectedOnAnotherPort(emu::CControllerEmulator &other, int nPort)
    {
        CQuillPCView *view = other.IsValid() ? NewProject() : nullptr;
        if (!view)
            return nullptr;
        other.SetModelCode(0);
        other.SetStationId(view->GetDocument()->m_nStationNo);
        comm::SetPortDevice(nPort, QString::fromStdString(other.SlavePath()));
        m_answers->Expect(QStringLiteral("CCommPortDlg"), [nPort](QDialog &d) {
            d.findChild<QRadioButton *>(QStringLiteral("1011_%1").arg(nPort - 1))->click();
            ClickOk(d);
        });
        const bool bUp = ClickWhenEnabled(ID_CONNECT) && PumpUntil([&] { return view->m_bPortOpen != 0; }) &&
                         Idle(*view);
        return bUp ? view : nullptr;
    }
    // Connect from the menu with the README's port dialog, until the link is up and quiet.
    bool ConnectView(CQuillPCView &view)
    {
        AnswerPortDialog();
        return ClickWhenEnabled(ID_CONNECT) && PumpUntil([&] { return view.m_bPortOpen != 0; }) && Idle(view);
    }
    // The controller's requests with these letters since the log was last cleared.
    int Sent(const std::string &letters) const
    {
        int n = 0;
        for (const emu::LogEntry &e : m_emu.Log())
            n += e.bFromHost && e.bytes.size() > 7 && e.bytes.compare(5, letters.size(), letters) == 0 ? 1 : 0;
        return n;
    }
    // Holds the line with the next poll whose request starts with letters (the clock read while
    // connected, any read while online), whose reply comes late, until the poll is on it.
    bool HoldLineWithAPoll(CQuillPCView &view, const std::string &letters = "BRR")
    {
        m_emu.InjectLateReply(std::chrono::milliseconds(450), 1, letters);
        // The fault is taken when the poll's request has come: its reply is on its way, late.
        return PumpUntil([&] { return m_emu.PendingFaults() == 0 && view.Controller().Line().IsBusy(); });
    }
    // The line is free now, and nothing else takes it before the next step in this turn.
    bool FreeLine(CQuillPCView &view)
    {
        return PumpUntil([&] { return !view.Controller().Line().IsBusy() && !view.Controller().IsBusy(); });
    }
    bool Idle(CQuillPCView &view, int nMs = 20000)
    {
        return PumpUntil([&] {
            return !view.m_bDownloadPending && !view.m_bUploadPending && !view.Controller().IsBusy() &&
                   !view.IsTimerSet(TIMER_UPLOAD) && !view.IsTimerSet(TIMER_DOWNLOAD) &&
                   !QApplication::activeModalWidget();
        }, nMs);
    }
    CItemBase &Add(CQuillPCView &view, std::unique_ptr<CItemBase> p, const std::string &name, bool bOutput,
                   int nInputs)
    {
        return commtest::AddViewBlock(view, std::move(p), name,
                                      bOutput ? std::vector<std::string>{"0"} : std::vector<std::string>{}, nInputs);
    }
    void Wire(CQuillPCView &view, const std::string &from, const std::string &to, int nPin)
    {
        commtest::WireViewBlocks(view, from, to, nPin);
    }
    // I01 and High feed an AND that drives Q01; I01 sets the marker M01, which drives Q02.
    void DrawProgram(CQuillPCView &view)
    {
        Add(view, std::make_unique<CInput>(), "I01", true, 0);
        Add(view, std::make_unique<CHighInput>(), "High01", true, 0);
        Add(view, std::make_unique<CAnd>(), "B01", true, 3);
        Add(view, std::make_unique<CMarker>(), "M01", true, 1);
        Add(view, std::make_unique<COutput>(), "Q01", true, 1);
        Add(view, std::make_unique<COutput>(), "Q02", true, 1);
        Wire(view, "I01", "B01", 1);
        Wire(view, "High01", "B01", 2);
        Wire(view, "I01", "B01", 3);
        Wire(view, "B01", "Q01", 1);
        Wire(view, "I01", "M01", 1);
        Wire(view, "M01", "Q02", 1);
        view.RebuildOperandUsage();
        view.ResetUndoHistory();
    }
    std::vector<std::string> Names(const CQuillPCView &view) const
    {
        std::vector<std::string> names;
        for (int i = 0; i < view.m_items.GetCount(); ++i)
            names.push_back(view.m_items[i]->m_strName);
        std::sort(names.begin(), names.end());
        return names;
    }
    // Run from the menu, No at "Read the program first?", until the project is online, the
    // controller runs and the link is quiet.
    bool RunOnline(CQuillPCView &view)
    {
        m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, false);
        return ClickWhenEnabled(ID_RUN) && PumpUntil([&] { return view.m_bOnline && m_emu.Running(); }) &&
               Idle(view);
    }
    // Writes the project's program into the controller from the menu.
    bool Written(CQuillPCView &view)
    {
        m_answers->ExpectMessage(IDS_CONFIRM_WRITE, true);
        m_answers->ExpectMessage(IDS_PROGRAM_WRITTEN, true);
        return ClickWhenEnabled(ID_PROGRAM_WRITE) &&
               PumpUntil([&] { return m_answers->SaidString(IDS_PROGRAM_WRITTEN); }) && Idle(view);
    }
    // The front panel's main menu, then the entry on line nLine.
    static void PanelMenuEntry(CQuillPCView &view, int nLine)
    {
        for (int k = 0; k < 4 && view.m_panel.m_nLcdScreen != 1; ++k)
            view.m_panel.RunKey(2, 0, {}); // back to the run screen
        view.m_panel.RunKey(2, 0, {});     // back: the main menu, first line
        for (int k = 0; k < nLine; ++k)
            view.m_panel.RunKey(5, 0, {}); // minus: down one line
        view.m_panel.RunKey(3, 0, {});     // confirm
    }
    static void PanelKeys(CQuillPCView &view, std::initializer_list<int> keys)
    {
        for (const int key : keys)
            view.m_panel.RunKey(key, 0, {});
    }
    // The requests the controller received from entry nFrom of its log on: each from its command
    // letters on.
    std::vector<std::string> Requests(std::size_t nFrom = 0) const
    {
        std::vector<std::string> out;
        const std::vector<emu::LogEntry> log = m_emu.Log();
        for (std::size_t i = nFrom; i < log.size(); ++i) {
            if (log[i].bFromHost && log[i].bytes.size() > 7)
                out.push_back(log[i].bytes.substr(5));
        }
        return out;
    }
    static bool Is(const std::string &request, const char *letters)
    {
        return request.compare(0, std::char_traits<char>::length(letters), letters) == 0;
    }
    // Online from the menu, reading the program first, the project saved: true once the read is
    // under way (its first block records asked for), the controller's log cleared before.
    bool OnlineReadingTheProgram(CQuillPCView &view)
    {
        view.GetDocument()->SetModifiedFlag(false);
        m_emu.ClearLog();
        m_answers->ExpectMessage(IDS_ONLINE_READ_FIRST, true);
        return ClickWhenEnabled(ID_ONLINE) && PumpUntil([&] {
                   const std::vector<std::string> sent = Requests();
                   return view.m_bOnline && std::count_if(sent.begin(), sent.end(), [](const std::string &r) {
                                                return Is(r, "DRB");
                                            }) > 2;
               });
    }
    static std::string Letters(const std::vector<std::string> &requests)
    {
        std::string out;
        for (const std::string &r : requests)
            out += r.substr(0, 2) + " ";
        return out;
    }
    static bool ClosesTheMainWindow(CloseWay way) { return way == CloseWay::MainWindow || way == CloseWay::Exit; }
    // Asks for the close that way, through the window or the main frame's action; false when the
    // command is greyed.
    bool CloseAs(CloseWay way, CQuillPCView &view)
    {
        switch (way) {
        case CloseWay::ProjectWindow:
            view.GetDocument()->GetFrame()->close();
            return true;
        case CloseWay::MainWindow:
            Frame().close();
            return true;
        case CloseWay::FileClose:
            return Click(ID_FILE_CLOSE);
        case CloseWay::CloseAll:
            return Click(ID_FILE_CLOSE_ALL);
        case CloseWay::Exit:
            return Click(ID_APP_EXIT);
        }
        return false;
    }
    // Answers the next three-way question with this text by its button (2 first, 1 second, 0 Cancel).
    void AnswerQuestion(const QString &text, int nButton, std::function<void()> seen = {})
    {
        m_answers->Expect(QStringLiteral("CMessageBoxWindow"), [nButton, seen](QDialog &d) {
            if (seen)
                seen();
            const int id = nButton == 2 ? IDOK : nButton == 1 ? IDC_NO : IDCANCEL;
            d.findChild<QPushButton *>(QString::number(id))->click();
        }, text);
    }
    void ExpectNothingUnexpected()
    {
        const QStringList unexpected = m_answers->TakeUnexpected();
        EXPECT_TRUE(unexpected.isEmpty()) << unexpected.join(" | ").toStdString();
        EXPECT_TRUE(m_answers->AllAnswered());
        EXPECT_EQ(m_notifierWarnings.Take(), "") << "a notifier outlived the port's descriptor";
    }

    commtest::ScopedNotifierWarnings m_notifierWarnings;
    QString m_strApplicationName;
    platform::ScopedTestSettings m_settings;
    emu::CControllerEmulator m_emu;
    std::unique_ptr<CQuillPCApp> m_app;
    std::unique_ptr<DialogAnswers> m_answers;
};

} // namespace frametour
