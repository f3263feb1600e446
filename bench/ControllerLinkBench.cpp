// The controller workflows through the view at 19200 baud against an emulator that paces its line
// like a real one. Two figures per workflow: its time against the line time of the bytes it moved
// (each byte at 1920 bytes per second plus the controller's turnaround per exchange), and the
// longest stretch in which the window's event loop did not run (a 1 ms precise timer records the
// widest gap between its ticks).
#include "bench/StallMeter.h"
#include "app/QuillPCDoc.h"
#include "comm/CommDialogs.h"
#include "comm/Controller.h"
#include "comm/LineExchange.h"
#include "comm/Protocol.h"
#include "comm/SerialPort.h"
#include "emulator/ControllerEmulator.h"
#include "model/Blocks.h"
#include "model/OperandTable.h"
#include "platform/DialogRunner.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "sim/ViewTimers.h"
#include "support/LargeDiagram.h"
#include "view/QuillPCView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

namespace {

constexpr auto kTurnaround = std::chrono::microseconds(1000);

using bench::CStallMeter;

bool PumpUntil(const std::function<bool()> &done, int nMs)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > nMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A view connected to a paced emulator on COM1, holding the largest diagram.
struct CLinkBench
{
    platform::ScopedTestSettings settings;
    emu::CControllerEmulator controller;
    CQuillPCDoc doc;
    std::unique_ptr<CQuillPCView> view;
    std::vector<QString> messages;
    int nEnded = 0;
    bool bLastOk = false;
    bool bConfirm = true;

    bool Open(bool bLargeDiagram)
    {
        if (!controller.IsValid())
            return false;
        comm::SetPortDevice(1, QString::fromStdString(controller.SlavePath()));
        controller.SetPacing(true, kTurnaround);
        doc.m_nStationNo = 1;
        doc.m_nModel = 0;
        // Fifteen function blocks of each kind: the large diagram numbers that many, and a download
        // refuses numbers the model does not have.
        doc.m_pOperandTable = std::make_unique<COperandTable>(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 15, 15, 15, 15);
        view = std::make_unique<CQuillPCView>();
        view->SetDocument(&doc);
        CController &c = view->Controller();
        c.m_showMessage = [this](const QString &text) { messages.push_back(text); };
        c.m_confirm = [this](const QString &) { return bConfirm; };
        c.m_workflowEnded = [this](bool ok) {
            ++nEnded;
            bLastOk = ok;
        };
        g_nStationId = 1;
        if (bLargeDiagram) {
            InstallLargeDiagram(*view);
            MakeLargeDiagramWritable(view->m_items, view->m_pins);
            view->RebuildOperandUsage();
            view->ResetUndoHistory();
        }
        platform::ScopedDialogScript script;
        script.Accept();
        const int before = nEnded;
        view->OnConnect();
        return PumpUntil([&] { return nEnded > before; }, 20000) && bLastOk;
    }
    bool Idle() const
    {
        return !view->m_bDownloadPending && !view->m_bUploadPending && !view->Controller().IsBusy() &&
               !view->IsTimerSet(TIMER_UPLOAD) && !view->IsTimerSet(TIMER_DOWNLOAD);
    }
    // Line time of what the emulator saw since its log was cleared.
    double LineSeconds() const
    {
        std::size_t bytes = 0;
        int replies = 0;
        for (const emu::LogEntry &e : controller.Log()) {
            bytes += e.bytes.size();
            replies += e.bFromHost ? 0 : 1;
        }
        return static_cast<double>(bytes) / 1920.0 +
               replies * std::chrono::duration<double>(kTurnaround).count();
    }
    std::string LastMessage() const { return messages.empty() ? std::string() : messages.back().toStdString(); }
    ~CLinkBench()
    {
        if (view)
            view->KillAllTimers();
        if (CProtocol::Port().IsOpen())
            CProtocol::Port().Close();
        view.reset();
        g_nStationId = 0;
    }
};

void Report(benchmark::State &state, double seconds, double line, const CStallMeter &stall, double stallMs)
{
    state.SetIterationTime(seconds);
    state.counters["line_s"] = line;
    state.counters["ratio"] = line > 0 ? seconds / line : 0;
    state.counters["stall_ms"] = stallMs;
    state.counters["work_ms"] = stall.WorkMs();
}

} // namespace

namespace {

// Runs one program command to its end: whether it succeeded.
bool RunToEnd(CLinkBench &b, void (CQuillPCView::*command)())
{
    const int before = b.nEnded;
    (b.view.get()->*command)();
    PumpUntil([&] { return b.nEnded > before && b.Idle(); }, 600000);
    return b.bLastOk;
}

// One timed run of a program command against the line time of its bytes; the benchmark is skipped
// when the command fails.
void TimeCommand(benchmark::State &state, CLinkBench &b, void (CQuillPCView::*command)(), const char *what)
{
    b.controller.ClearLog();
    CStallMeter stall;
    stall.Start();
    const auto start = std::chrono::steady_clock::now();
    const bool ok = RunToEnd(b, command);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double stallMs = stall.StopMs();
    if (!ok) {
        state.SkipWithError((std::string(what) + " failed: " + b.LastMessage()).c_str());
        return;
    }
    Report(state, seconds, b.LineSeconds(), stall, stallMs);
}

} // namespace

static void BM_DownloadLargestProgramThroughTheView(benchmark::State &state)
{
    CLinkBench b;
    if (!b.Open(true)) {
        state.SkipWithError("cannot connect to the emulator");
        return;
    }
    for (auto _ : state)
        TimeCommand(state, b, &CQuillPCView::OnWriteProgram, "download");
}
BENCHMARK(BM_DownloadLargestProgramThroughTheView)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

static void BM_UploadLargestProgramThroughTheView(benchmark::State &state)
{
    CLinkBench b;
    if (!b.Open(true)) {
        state.SkipWithError("cannot connect to the emulator");
        return;
    }
    if (!RunToEnd(b, &CQuillPCView::OnWriteProgram)) {
        state.SkipWithError(("download failed: " + b.LastMessage()).c_str());
        return;
    }
    for (auto _ : state)
        TimeCommand(state, b, &CQuillPCView::OnReadProgram, "upload");
}
BENCHMARK(BM_UploadLargestProgramThroughTheView)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// Online monitoring of the largest diagram with the polls at their own periods. Ten seconds stand
// for the minute: every poll runs many times in them (the status poll, every 4 s, twice).
static void BM_MonitoringStall(benchmark::State &state)
{
    CLinkBench b;
    if (!b.Open(true)) {
        state.SkipWithError("cannot connect to the emulator");
        return;
    }
    for (auto _ : state) {
        b.bConfirm = false; // keep the diagram, no program read
        b.view->OnOnline();
        if (!PumpUntil([&] { return b.view->m_bOnline != 0; }, 20000)) {
            state.SkipWithError(("online failed: " + b.LastMessage()).c_str());
            return;
        }
        CStallMeter stall;
        stall.Start();
        PumpUntil([] { return false; }, 10000);
        const double stallMs = stall.StopMs();
        b.view->OnOnline();
        Report(state, 10.0, 0, stall, stallMs);
    }
}
BENCHMARK(BM_MonitoringStall)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

// The station search over 0 to 99 when nothing answers. The attempt time-out is shortened to
// 30 ms (a silent line's figure does not depend on it: the loop is what is measured).
static void BM_SilentStationSearchStall(benchmark::State &state)
{
    CLinkBench b;
    if (!b.controller.IsValid()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    comm::SetPortDevice(1, QString::fromStdString(b.controller.SlavePath()));
    b.controller.InjectFault(emu::Fault::Silence, 100000);
    b.doc.m_nStationNo = 1;
    b.doc.m_pOperandTable = std::make_unique<COperandTable>(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 4, 4, 2, 2);
    b.view = std::make_unique<CQuillPCView>();
    b.view->SetDocument(&b.doc);
    CController &c = b.view->Controller();
    c.Line().m_total = std::chrono::milliseconds(30);
    c.Line().m_lateQuiet = std::chrono::milliseconds(5);
    c.m_showMessage = [&b](const QString &text) { b.messages.push_back(text); };
    c.m_confirm = [](const QString &) { return true; };
    c.m_workflowEnded = [&b](bool ok) {
        ++b.nEnded;
        b.bLastOk = ok;
    };
    for (auto _ : state) {
        CStallMeter stall;
        const auto start = std::chrono::steady_clock::now();
        {
            // The stretch measured starts when the user confirms the port dialog: the search is
            // what runs from there.
            platform::ScopedDialogScript script;
            script.Click(QStringLiteral("1333"))
                .SetText(QStringLiteral("1003"), QStringLiteral("99"))
                .SetText(QStringLiteral("1007"), QStringLiteral("0"))
                .Then([&stall](QDialog &) { stall.Start(); })
                .Accept();
            b.view->OnConnect();
            PumpUntil([&] { return b.nEnded > 0; }, 600000);
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double stallMs = stall.StopMs();
        Report(state, seconds, 0, stall, stallMs);
    }
}
BENCHMARK(BM_SilentStationSearchStall)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
