// The window's longest stall while the controller commands run as a user meets them: the program's
// own application and main frame started off screen, the commands triggered through the frame's
// actions, every question answered from a timer while its dialog runs its own event loop, and the
// controller emulator on a pseudo-terminal paced like a controller at 19200 baud. The project holds
// the largest diagram a controller can take, so the write and the read move the most records.
//
// Counters, each the widest gap between ticks of a 1 ms precise timer, in milliseconds: connect_ms
// from Controller > Connect to the project connected, write_ms from Controller > Write Program to
// the end of the write (its confirmation and closing message included), read_ms from Controller >
// Read Program to the diagram read back, online_ms over 30 s of online monitoring with every poll
// at its own period; each *_work_ms is the same phase's widest gap in the window thread's own
// processor time, which the load of the machine widens far less. write_s and read_s are the phases'
// times on the wall, the line's share of them included. The modal loops of the dialogs turn the
// timer too: a dialog waiting for its answer is not a stall, only work that keeps the loop away is.
#include "bench/StallMeter.h"
#include "emulator/ControllerEmulator.h"
#include "support/LargeDiagram.h"

#include "app/AppGlobals.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "app/ModelSelectDlg.h"
#include "app/QuillPCApp.h"
#include "app/QuillPCDoc.h"
#include "comm/CommDialogs.h"
#include "comm/Controller.h"
#include "comm/Protocol.h"
#include "comm/SerialPort.h"
#include "model/ItemType.h"
#include "model/OperandTable.h"
#include "platform/DialogRunner.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "sim/ViewTimers.h"
#include "view/QuillPCView.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace {

using bench::CStallMeter;

// Runs the event loop as the program's own runs it (blocking in the loop, not spinning around
// it, which would add the spinning to the stalls) until done or nMs have passed.
bool WaitUntil(const std::function<bool()> &done, int nMs)
{
    if (done())
        return true;
    QEventLoop loop;
    QTimer check;
    // What the check saw counts: the loop's last turn after quit() still runs what falls due in
    // it (a poll of the connection makes the controller busy again), and the condition may no
    // longer hold once exec() returns.
    bool bDone = false;
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (!bDone && done()) {
            bDone = true;
            loop.quit();
        }
    });
    check.start(5);
    QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
    loop.exec();
    return bDone || done();
}

// Answers the modal dialog in front, from a timer while the dialog runs its own event loop: the
// new project's model and the port dialog as the README has them, "read the program first?" with
// No (the diagram stays), any other question or message with OK, any other dialog with Cancel.
class CDialogAnswers : public QObject
{
public:
    explicit CDialogAnswers(QString devicePath) : m_strDevicePath(std::move(devicePath))
    {
        m_strReadFirst = platform::LoadResString(IDS_ONLINE_READ_FIRST);
        m_strWritten = platform::LoadResString(IDS_PROGRAM_WRITTEN);
        connect(&m_timer, &QTimer::timeout, this, [this] { Poll(); });
        m_timer.start(10);
    }
    int Written() const { return m_nWritten; }
    const QStringList &Messages() const { return m_messages; }

private:
    // A message box's text against a library string whose "%1" fields match anything.
    static bool Matches(const QString &pattern, const QString &text)
    {
        if (pattern == text)
            return true;
        const QString head = pattern.section(QLatin1Char('%'), 0, 0);
        return head.size() < pattern.size() && !head.isEmpty() && text.startsWith(head);
    }
    static void ClickOk(QDialog &d)
    {
        auto *buttons = d.findChild<QDialogButtonBox *>();
        if (buttons && buttons->button(QDialogButtonBox::Ok)) {
            buttons->button(QDialogButtonBox::Ok)->click();
            return;
        }
        if (auto *ok = d.findChild<QPushButton *>(QStringLiteral("1")))
            ok->click();
        else
            d.accept();
    }
    // The port dialog as a user fills it, one click or entry a tick: each is work of its own.
    bool AnswerPortDialog(QDialog &dlg)
    {
        switch (m_nPortStep++) {
        case 0: dlg.findChild<QRadioButton *>(QStringLiteral("1011_0"))->click(); return false;
        case 1: dlg.findChild<QLineEdit *>(QStringLiteral("devicePath"))->setText(m_strDevicePath); return false;
        case 2: dlg.findChild<QPushButton *>(QStringLiteral("mapPort"))->click(); return false;
        default: ClickOk(dlg); return true;
        }
    }
    void Poll()
    {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // The transfer window is modeless and its Cancel would stop the transfer: left alone.
        if (!dlg || dlg == m_last || !dlg->isVisible() || qobject_cast<CProgressDlg *>(dlg))
            return;
        if (qstrcmp(dlg->metaObject()->className(), "CCommPortDlg") == 0) {
            if (m_portDlg != dlg) {
                m_portDlg = dlg;
                m_nPortStep = 0;
            }
            if (AnswerPortDialog(*dlg))
                m_last = dlg;
            return;
        }
        m_last = dlg;
        if (auto *box = qobject_cast<CMessageBoxWindow *>(dlg)) {
            const QString text = box->Text();
            m_messages << text;
            if (Matches(m_strWritten, text))
                ++m_nWritten;
            if (Matches(m_strReadFirst, text))
                dlg->reject();
            else
                dlg->accept();
            return;
        }
        if (auto *model = qobject_cast<CModelSelectDlg *>(dlg)) {
            model->ModelCombo()->setCurrentIndex(1);
            ClickOk(*dlg);
            return;
        }
        dlg->reject();
    }

    QString m_strDevicePath;
    QString m_strReadFirst;
    QString m_strWritten;
    QTimer m_timer;
    QPointer<QDialog> m_last;
    QPointer<QDialog> m_portDlg; // the port dialog being filled, m_nPortStep its next step
    int m_nPortStep = 0;
    QStringList m_messages;
    int m_nWritten = 0;
};

// The program as it starts, its main frame off screen, and a paced emulator at the line's end.
struct CFrameProgram
{
    platform::ScopedTestSettings settings;
    QString directory = QDir::currentPath(); // the start moves into the install directory
    emu::CControllerEmulator controller;
    std::unique_ptr<CQuillPCApp> app;
    std::unique_ptr<CDialogAnswers> answers;
    bool bStarted = false;

    CFrameProgram()
    {
        if (!controller.IsValid())
            return;
        controller.SetModelCode(0); // the small unit with analog inputs, list position 1
        controller.SetStationId(1);
        controller.SetFirmware(2, 5);
        controller.SetPacing(true);
        app = std::make_unique<CQuillPCApp>();
        {
            platform::ScopedDialogScript start; // whatever the start asks closes as Cancel
            bStarted = app->InitInstance({}, false) && app->MainFrame();
        }
        if (!bStarted)
            return;
        CMainFrame &frame = Frame();
        frame.setAttribute(Qt::WA_DontShowOnScreen);
        frame.resize(1920, 1200);
        frame.show();
        QCoreApplication::processEvents();
        answers = std::make_unique<CDialogAnswers>(QString::fromStdString(controller.SlavePath()));
    }
    ~CFrameProgram()
    {
        answers.reset();
        if (g_pDocTemplate) {
            for (CQuillPCDoc *doc : g_pDocTemplate->GetDocuments()) {
                doc->SetModifiedFlag(false);
                if (CQuillPCView *view = doc->GetFirstView())
                    view->KillAllTimers();
            }
        }
        if (CProtocol::Port().IsOpen())
            CProtocol::Port().Close();
        if (app) {
            platform::ScopedDialogScript closing; // unanswered questions close as Cancel
            app->ExitInstance();
            app.reset();
        }
        g_nStationId = 0;
        g_bAutoStationSearch = 0;
        QDir::setCurrent(directory);
    }

    CMainFrame &Frame() { return *app->MainFrame(); }
    bool Enabled(int nId)
    {
        Frame().Commands().UpdateAll();
        return Frame().Commands().Action(nId).isEnabled();
    }
    // A click on the command's menu entry once it is on: while the controller is polled the
    // connection's commands are greyed whenever a poll is on the line, and the user tries again.
    bool Click(int nId)
    {
        if (!WaitUntil([&] { return Enabled(nId); }, 5000))
            return false;
        Frame().Commands().Action(nId).trigger();
        return true;
    }
    static bool Idle(CQuillPCView &view)
    {
        return !view.m_bDownloadPending && !view.m_bUploadPending && !view.Controller().IsBusy() &&
               !view.IsTimerSet(TIMER_UPLOAD) && !view.IsTimerSet(TIMER_DOWNLOAD) &&
               !QApplication::activeModalWidget();
    }
    std::string LastMessage() const
    {
        return answers->Messages().isEmpty() ? std::string("no message") : answers->Messages().back().toStdString();
    }
};

// A new project holding the largest writable diagram, connected to the emulator through the
// frame's commands, the connect's longest stall in *pConnectMs; null, with why, when that fails.
CQuillPCView *ConnectedLargeProject(CFrameProgram &p, CStallMeter &stall, double *pConnectMs, std::string *why)
{
    const int before = g_pDocTemplate->GetCount();
    if (!p.Click(ID_FILE_NEW_MODEL) || !WaitUntil([&] { return g_pDocTemplate->GetCount() == before + 1; }, 5000)) {
        *why = "no new project";
        return nullptr;
    }
    CQuillPCView *view = g_pDocTemplate->GetDocuments().back()->GetFirstView();
    CQuillPCDoc &doc = *view->GetDocument();
    // The large diagram numbers fifteen function blocks of each kind; a write refuses numbers the
    // project's table does not have.
    doc.m_pOperandTable = std::make_unique<COperandTable>(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 15, 15, 15, 15);
    InstallLargeDiagram(*view);
    MakeLargeDiagramWritable(view->m_items, view->m_pins);
    view->RebuildOperandUsage();
    view->ResetUndoHistory();
    p.controller.SetStationId(doc.m_nStationNo);
    // A user sees the project before choosing Connect: the first painting of the diagram, with
    // the caches it fills, and the layout it leaves to the event loop (the scroll bars fitted to
    // the diagram, the window laid out again) belong to the project's opening, not to the
    // connection.
    view->viewport()->repaint();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    stall.Start();
    const bool bConnected =
        p.Click(ID_CONNECT) && WaitUntil([&] { return view->m_bPortOpen != 0 && CFrameProgram::Idle(*view); }, 20000);
    *pConnectMs = stall.StopMs();
    if (!bConnected) {
        *why = "cannot connect to the emulator: " + p.LastMessage();
        return nullptr;
    }
    return view;
}

void BM_FrameStallWriteReadMonitor(benchmark::State &state)
{
    CFrameProgram p;
    if (!p.bStarted) {
        state.SkipWithError("the program does not start (is its data staged?) or there is no pseudo-terminal");
        return;
    }
    std::string why;
    CStallMeter connectStall;
    double connectMs = 0;
    CQuillPCView *view = ConnectedLargeProject(p, connectStall, &connectMs, &why);
    if (!view) {
        state.SkipWithError(why.c_str());
        return;
    }
    const int nItems = view->m_items.GetCount();
    // What a read can bring back: every function block with a record of its own. The D and d
    // blocks have none, the operand reads ask only for the numbers the model holds (this diagram
    // has fifteen of every kind) and input blocks return only where a record names them, so the
    // item counts differ by design; the function blocks must all return.
    std::set<std::string> functionBlocks;
    for (int i = 0; i < view->m_items.GetCount(); ++i) {
        const CItemBase &item = *view->m_items[i];
        if (item.m_nType >= ITEM_PULSE && item.m_nType <= ITEM_NOT && item.m_nType != ITEM_DIF &&
            item.m_nType != ITEM_DDIF)
            functionBlocks.insert(item.m_strName);
    }
    for (auto _ : state) {
        state.counters["connect_ms"] = connectMs;
        state.counters["connect_work_ms"] = connectStall.WorkMs();
        CStallMeter stall;

        // Write: its confirmation, the records behind the progress window, the closing message.
        const int written = p.answers->Written();
        QElapsedTimer phase;
        const auto seconds = [&phase] { return static_cast<double>(phase.elapsed()) / 1e3; };
        phase.start();
        stall.Start();
        if (!p.Click(ID_PROGRAM_WRITE) ||
            !WaitUntil([&] { return p.answers->Written() > written && CFrameProgram::Idle(*view); }, 600000)) {
            state.SkipWithError(("write failed: " + p.LastMessage()).c_str());
            return;
        }
        state.counters["write_ms"] = stall.StopMs();
        state.counters["write_work_ms"] = stall.WorkMs();
        state.counters["write_s"] = seconds();

        // Read, into the emptied diagram: what comes back is the controller's.
        view->OnEditSelectAll();
        view->OnEditDelete();
        view->GetDocument()->SetModifiedFlag(false);
        WaitUntil([] { return false; }, 200);
        phase.start();
        stall.Start();
        if (!p.Click(ID_PROGRAM_READ) ||
            !WaitUntil([&] { return view->m_items.GetCount() > 0 && CFrameProgram::Idle(*view); }, 600000)) {
            state.SkipWithError(("read failed: " + p.LastMessage()).c_str());
            return;
        }
        state.counters["read_ms"] = stall.StopMs();
        state.counters["read_work_ms"] = stall.WorkMs();
        state.counters["read_s"] = seconds();
        state.counters["items_read"] = view->m_items.GetCount();
        state.counters["items_written"] = nItems;
        std::size_t nFunctionBlocksRead = 0;
        for (int i = 0; i < view->m_items.GetCount(); ++i)
            nFunctionBlocksRead += functionBlocks.count(view->m_items[i]->m_strName);
        if (nFunctionBlocksRead != functionBlocks.size()) {
            state.SkipWithError("the read lost function blocks");
            return;
        }
        state.counters["function_blocks"] = static_cast<double>(nFunctionBlocksRead);

        // Online, keeping the diagram; 30 s of monitoring; Online again stops it.
        if (!p.Click(ID_ONLINE) || !WaitUntil([&] { return view->m_bOnline != 0; }, 20000)) {
            state.SkipWithError(("online failed: " + p.LastMessage()).c_str());
            return;
        }
        stall.Start();
        WaitUntil([] { return false; }, 30000);
        state.counters["online_ms"] = stall.StopMs();
        state.counters["online_work_ms"] = stall.WorkMs();
        if (!p.Click(ID_ONLINE) || !WaitUntil([&] { return !view->m_bOnline && CFrameProgram::Idle(*view); }, 20000)) {
            state.SkipWithError(("leaving online failed (online " + std::to_string(view->m_bOnline) + ", busy " +
                                 std::to_string(view->Controller().IsBusy()) + ", line busy " +
                                 std::to_string(view->Controller().Line().IsBusy()) + "): " + p.LastMessage())
                                    .c_str());
            return;
        }
    }
}

} // namespace

BENCHMARK(BM_FrameStallWriteReadMonitor)->Iterations(1)->Unit(benchmark::kMillisecond);
