#pragma once
// Helpers of the device tests: frames written as text, a serial port that plays a script, and the
// steps that put a view's connection on the controller emulator.
#include "emulator/ControllerEmulator.h"

#include "app/QuillPCDoc.h"
#include "comm/Controller.h"
#include "comm/LineExchange.h"
#include "comm/PortScan.h"
#include "comm/ProgramImage.h"
#include "comm/Protocol.h"
#include "comm/SerialPort.h"
#include "comm/UploadDiagram.h"
#include "model/Blocks.h"
#include "model/Diagram.h"
#include "model/ItemList.h"
#include "model/OperandTable.h"
#include "model/Pin.h"
#include "platform/DialogRunner.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QStringList>
#include <QtGlobal>
#include <QThreadPool>
#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace commtest {

// Runs the event loop until pred holds or the deadline passes; false on the deadline.
inline bool PumpUntil(const std::function<bool()> &pred, int nMs = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!pred()) {
        if (t.elapsed() > nMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// COM1 opens the emulator's end of the pseudo-terminal, and the project asks for the station and
// model the emulator plays; false, with nothing changed, when the emulator has no terminal.
inline bool UseEmulatorPort(const emu::CControllerEmulator &emu, CQuillPCDoc &doc)
{
    if (!emu.IsValid())
        return false;
    comm::SetPortDevice(1, QString::fromStdString(emu.SlavePath()));
    doc.m_nStationNo = 1;
    doc.m_nModel = 0;
    return true;
}

// Runs the event loop until the view has no transfer pending, queued or timed; false on the deadline.
inline bool WaitViewIdle(CQuillPCView &view, int nMs)
{
    return PumpUntil([&view] {
        return !view.m_bDownloadPending && !view.m_bUploadPending && !view.Controller().IsBusy() &&
               !view.IsTimerSet(TIMER_UPLOAD) && !view.IsTimerSet(TIMER_DOWNLOAD);
    }, nMs);
}

// A block and its pin records in the diagram (a view's or one built apart): output pins named in
// outs, input pins 1 to nInputs. One step for the online, the controller workflow and the upload
// tests, so all build programs the same way.
inline CItemBase &AddViewBlock(CDiagram &view, std::unique_ptr<CItemBase> p, const std::string &name,
                               const std::vector<std::string> &outs, int nInputs)
{
    p->m_strName = name;
    CItemBase &ref = *p;
    view.m_items.Add(std::move(p));
    for (const std::string &o : outs) {
        CPinInfo pin;
        pin.m_nId = view.m_pins.GetMaxId() + 1;
        pin.m_strOwner = name;
        pin.m_strPin = o;
        pin.m_nDirection = 1;
        view.m_pins.Add(pin);
    }
    for (int i = 1; i <= nInputs; ++i) {
        CPinInfo pin;
        pin.m_nId = view.m_pins.GetMaxId() + 1;
        pin.m_strOwner = name;
        pin.m_strPin = std::to_string(i);
        view.m_pins.Add(pin);
    }
    return ref;
}

// Wires output 0 of block from to input nPin of block to, through the view as a drawn wire.
inline void WireViewBlocks(CDiagram &view, const std::string &from, const std::string &to, int nPin,
                           const std::string &fromPin = "0")
{
    int out = -1;
    int in = -1;
    for (int i = 0; i < view.m_pins.GetCount(); ++i) {
        const CPinInfo &p = view.m_pins[i];
        if (p.m_strOwner == from && p.m_strPin == fromPin && p.IsOutput())
            out = i;
        if (p.m_strOwner == to && p.m_strPin == std::to_string(nPin) && p.IsInput())
            in = i;
    }
    view.CreateWire(view.m_pins[out], view.m_pins[in], 1);
}

// I01 and High feed an AND that drives Q01; I01 starts timer B02 (time base 1, 3.5 s), which
// drives Q02. The online and the controller workflow tests transfer this one program, so it is
// built in one place.
inline CTimer &BuildTimerProgram(CQuillPCView &view)
{
    const auto add = [&view](std::unique_ptr<CItemBase> p, const std::string &name,
                             const std::vector<std::string> &outs, int nInputs) -> CItemBase & {
        return AddViewBlock(view, std::move(p), name, outs, nInputs);
    };
    const auto wire = [&view](const std::string &from, const std::string &to, int nPin) {
        WireViewBlocks(view, from, to, nPin);
    };
    add(std::make_unique<CInput>(), "I01", {"0"}, 0);
    add(std::make_unique<CHighInput>(), "High01", {"0"}, 0);
    add(std::make_unique<CAnd>(), "B01", {"0"}, 3);
    auto &timer = dynamic_cast<CTimer &>(add(std::make_unique<CTimer>(), "B02", {"0", "1"}, 1));
    timer.m_nNumber = 2;
    timer.m_nTimeBase1 = 1;
    timer.m_fPreset1 = 3.5f;
    add(std::make_unique<COutput>(), "Q01", {"0"}, 1);
    add(std::make_unique<COutput>(), "Q02", {"0"}, 1);
    wire("I01", "B01", 1);
    wire("High01", "B01", 2);
    wire("I01", "B01", 3);
    wire("I01", "B02", 1);
    wire("B01", "Q01", 1);
    wire("B02", "Q02", 1);
    view.RebuildOperandUsage();
    view.ResetUndoHistory();
    return timer;
}

// The frame again, with the ID number in force now (an exchange builds each attempt anew).
inline std::string Readdressed(std::string frame, int nIndex)
{
    if (frame.size() > 4) {
        frame[2] = CProtocol::HexDigit(g_nStationId / 10);
        frame[3] = CProtocol::HexDigit(g_nStationId % 10);
        CProtocol::AppendChecksum(frame, g_anRequestLen.at(static_cast<std::size_t>(nIndex)));
    }
    return frame;
}

// One exchange through the program's exchange engine on the application's port, the event loop
// pumped until it ends, without the connection's recovery: 3 accepted, 1 empty block, 0 anything
// else; reply gets the reply. A parameter write gets one attempt, as the program sends it.
inline int LineExchange(const std::string &frame, int nIndex, std::string &reply)
{
    comm::CLineExchange line;
    comm::CRequest request;
    request.nIndex = nIndex;
    request.build = [frame, nIndex] { return Readdressed(frame, nIndex); };
    request.nAttempts = nIndex >= comm::CMD_PW_TIMER && nIndex <= comm::CMD_PW_COMPARE ? 1 : 3;
    std::optional<comm::CExchangeResult> result;
    if (!line.Start(request, [&result](const comm::CExchangeResult &r) { result = r; }))
        return 0;
    if (!PumpUntil([&result] { return result.has_value(); }, 20000))
        return 0;
    reply = result->reply;
    if (result->outcome == comm::Outcome::Accepted)
        return 3;
    return result->outcome == comm::Outcome::EmptyBlock ? 1 : 0;
}

// "<STX>" + body + checksum + "<ETX>": body is the frame from byte 1 to the byte before the
// checksum, e.g. "#011IR0100" for an "IR" reply of ID 01.
inline std::string Frame(const std::string &body)
{
    std::string f = std::string(1, comm::kStx) + body + "00" + std::string(1, comm::kEtx);
    CProtocol::AppendChecksum(f, static_cast<int>(f.size()));
    return f;
}

// Sets the station ID frames carry for one test and gives the previous one back after it.
class StationGuard
{
public:
    explicit StationGuard(int nId) : m_nSaved(g_nStationId) { g_nStationId = nId; }
    ~StationGuard() { g_nStationId = m_nSaved; }
    StationGuard(const StationGuard &) = delete;
    StationGuard &operator=(const StationGuard &) = delete;

private:
    int m_nSaved;
};

// A frame shown with its control bytes named, for readable failure messages.
inline std::string Show(const std::string &bytes)
{
    std::string out;
    for (const char c : bytes) {
        if (c == comm::kStx)
            out += "<STX>";
        else if (c == comm::kEtx)
            out += "<ETX>";
        else if (c < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
            out += "<" + std::to_string(static_cast<unsigned char>(c)) + ">";
        else
            out += c;
    }
    return out;
}

// A port that answers every read with the next scripted reply (nothing: silence) and records
// what was written. It never touches a device.
class CScriptedPort : public CSerialPort
{
public:
    CScriptedPort() { m_hComm = 1 << 20; }
    ~CScriptedPort() override { m_hComm = -1; }

    std::uint32_t Close() override
    {
        m_nCloses += 1;
        m_hComm = -1;
        return kOk;
    }
    std::uint32_t PurgeReceive() override { return IsOpen() ? kOk : kErrNotOpen; }
    std::uint32_t Write(const void *pData, int nLength, int *pCount, int) override
    {
        if (pCount)
            *pCount = 0;
        if (!IsOpen())
            return kErrNotOpen;
        m_writes.emplace_back(static_cast<const char *>(pData), static_cast<std::size_t>(nLength));
        if (m_nFailWrites > 0) {
            m_nFailWrites -= 1;
            return kErrTimeout;
        }
        if (pCount)
            *pCount = nLength;
        return kOk;
    }
    std::uint32_t Read(void *pBuffer, int nLength, int *pCount, int) override
    {
        int n = 0;
        if (!m_replies.empty()) {
            const std::optional<std::string> next = m_replies.front();
            m_replies.pop_front();
            if (next) {
                n = std::min(nLength, static_cast<int>(next->size()));
                std::copy_n(next->data(), n, static_cast<char *>(pBuffer));
            }
        }
        if (pCount)
            *pCount = n;
        return kOk;
    }

    std::deque<std::optional<std::string>> m_replies;
    std::vector<std::string> m_writes;
    int m_nFailWrites = 0;
    int m_nCloses = 0;
};

// A controller emulator on the application's port, spoken to as station 1, with settings of the
// test's own, for as long as this lives. Check IsOpen() first.
class ControllerOnTheLine
{
public:
    ControllerOnTheLine()
        : m_bOpen(m_controller.IsValid() &&
                  m_port.Open(m_controller.SlavePath().c_str(), 2048, 2048) == CSerialPort::kOk)
    {
        CProtocol::SetPort(&m_port);
    }
    ~ControllerOnTheLine() { CProtocol::SetPort(nullptr); }
    ControllerOnTheLine(const ControllerOnTheLine &) = delete;
    ControllerOnTheLine &operator=(const ControllerOnTheLine &) = delete;
    bool IsOpen() const { return m_bOpen; }

private:
    platform::ScopedTestSettings m_settings;
    emu::CControllerEmulator m_controller;
    CSerialPort m_port;
    bool m_bOpen;
    StationGuard m_station{1};
};

// The program of source written to the controller on the application's port, then its first
// nBlocks block records and nOutputs "Q" records read back into upload, which lays them out.
// Call it under ASSERT_NO_FATAL_FAILURE.
inline void WriteAndReadBack(const CDiagram &source, int nBlocks, int nOutputs, CUploadedDiagram &upload)
{
    const std::array<comm::Glyph32, 40> glyphs{};
    const std::array<int, 12> analog{10, 10, 10, 10};
    comm::CRecordError error;
    const auto image = comm::BuildProgramImage(source.m_items, source.m_pins, glyphs, analog, 1, 0, &error);
    ASSERT_TRUE(image) << error.text.toStdString();
    std::string reply;
    for (const comm::CRecord &r : *image)
        ASSERT_NE(LineExchange(r.frame, r.nIndex, reply), 0) << Show(r.frame);
    for (int n = 1; n <= nBlocks; ++n) {
        ASSERT_NE(LineExchange(CProtocol::BuildDRB(n), comm::CMD_DRB, reply), 0);
        ASSERT_TRUE(upload.AddBlockRecord(reply, &error)) << error.text.toStdString();
    }
    for (int n = 1; n <= nOutputs; ++n) {
        ASSERT_NE(LineExchange(CProtocol::BuildOR(comm::CMD_OR_Q, n), comm::CMD_OR_Q, reply), 0);
        ASSERT_TRUE(upload.AddOperandRecord(reply, comm::CMD_OR_Q, &error)) << error.text.toStdString();
    }
    upload.Complete();
}

// Names the two cases of a test run with false and with true.
inline auto NamedCases(const char *whenFalse, const char *whenTrue)
{
    return [whenFalse, whenTrue](const ::testing::TestParamInfo<bool> &info) {
        return std::string(info.param ? whenTrue : whenFalse);
    };
}

// The port dialog answered with a search of the ID numbers from nFrom to nTo (typed as given).
inline platform::ScopedDialogScript &SearchRange(platform::ScopedDialogScript &script, int nFrom, int nTo)
{
    return script.Click(QStringLiteral("1333"))
        .SetText(QStringLiteral("1003"), QString::number(nFrom))
        .SetText(QStringLiteral("1007"), QString::number(nTo));
}

// While alive, every device a serial port opens is refused by the system with err, as a device
// the user may not open (EACCES) or one in another program's exclusive use (EBUSY) is, whoever
// runs the test.
class ScopedRefusingDevices
{
public:
    explicit ScopedRefusingDevices(int err)
    {
        CSerialPort::s_openDevice = [err](const char *, int) {
            errno = err;
            return -1;
        };
    }
    ~ScopedRefusingDevices() { CSerialPort::s_openDevice = nullptr; }
    ScopedRefusingDevices(const ScopedRefusingDevices &) = delete;
    ScopedRefusingDevices &operator=(const ScopedRefusingDevices &) = delete;
};

// While alive, collects what Qt says about socket notifiers (one left on a closed descriptor says
// "QSocketNotifier: Invalid socket ..."); every other message goes where it went before.
class ScopedNotifierWarnings
{
public:
    ScopedNotifierWarnings() : m_previous(qInstallMessageHandler(&Collect)) { s_pActive = this; }
    ~ScopedNotifierWarnings()
    {
        qInstallMessageHandler(m_previous);
        s_pActive = nullptr;
    }
    ScopedNotifierWarnings(const ScopedNotifierWarnings &) = delete;
    ScopedNotifierWarnings &operator=(const ScopedNotifierWarnings &) = delete;

    // What was said since the last call, joined; empty when nothing was.
    std::string Take() { return std::exchange(m_warnings, {}).join(QStringLiteral(" | ")).toStdString(); }

private:
    static void Collect(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (!s_pActive)
            return;
        if (text.contains(QStringLiteral("QSocketNotifier")))
            s_pActive->m_warnings << text;
        else if (s_pActive->m_previous)
            s_pActive->m_previous(type, context, text);
    }

    inline static ScopedNotifierWarnings *s_pActive = nullptr;
    QtMessageHandler m_previous;
    QStringList m_warnings;
};

// Installs a port for the protocol while alive.
class ScopedPort
{
public:
    explicit ScopedPort(CSerialPort &port) { CProtocol::SetPort(&port); }
    ~ScopedPort() { CProtocol::SetPort(nullptr); }
    ScopedPort(const ScopedPort &) = delete;
    ScopedPort &operator=(const ScopedPort &) = delete;
};

// The system's serial devices, as every scan finds them while this object lives (the machines
// the tests run on have none of their own). Held, a scan waits until Release(), so a test decides
// when it comes back. The last scan is forgotten as this begins and ends; ending releases the
// scans and waits for them.
class ScriptedPortScan
{
public:
    explicit ScriptedPortScan(comm::DeviceList devices, bool bHeld = false) : m_pState(std::make_shared<State>())
    {
        m_pState->devices = std::move(devices);
        m_pState->bHeld = bHeld;
        comm::CPortScan::SetScanner([state = m_pState] {
            std::unique_lock lock(state->mutex);
            state->released.wait(lock, [&] { return !state->bHeld; });
            ++state->nScans;
            return state->devices;
        });
    }
    ~ScriptedPortScan()
    {
        Release();
        comm::CPortScan::Workers().waitForDone();
        comm::CPortScan::SetScanner(nullptr);
    }
    ScriptedPortScan(const ScriptedPortScan &) = delete;
    ScriptedPortScan &operator=(const ScriptedPortScan &) = delete;

    void Release()
    {
        {
            const std::lock_guard lock(m_pState->mutex);
            m_pState->bHeld = false;
        }
        m_pState->released.notify_all();
    }
    // Scans that have come back so far.
    int Scans() const
    {
        const std::lock_guard lock(m_pState->mutex);
        return m_pState->nScans;
    }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable released;
        comm::DeviceList devices;
        bool bHeld = false;
        int nScans = 0;
    };
    std::shared_ptr<State> m_pState;
};

// A diagram built by hand: blocks with their pins ("0" output, "1".. inputs, value outputs "1",
// "2" where asked) and wires as the pins record them.
struct HandDiagram
{
    CItemList items;
    CPinList pins;

    template <class T> T &Add(const std::string &name, int nInputs, std::vector<std::string> outputs = {"0"})
    {
        auto p = std::make_unique<T>();
        p->m_strName = name;
        T &ref = *p;
        items.Add(std::move(p));
        for (const std::string &o : outputs)
            AddPin(name, o, 1);
        for (int i = 1; i <= nInputs; ++i)
            AddPin(name, std::to_string(i), 0);
        return ref;
    }
    void AddPin(const std::string &owner, const std::string &number, int nDirection)
    {
        CPinInfo pin;
        pin.m_nId = pins.GetMaxId() + 1;
        pin.m_strOwner = owner;
        pin.m_strPin = number;
        pin.m_nDirection = nDirection;
        pins.Add(pin);
    }
    CPinInfo &Pin(const std::string &owner, const std::string &number, int nDirection)
    {
        for (CPinInfo &pin : pins) {
            if (pin.m_strOwner == owner && pin.m_strPin == number && pin.m_nDirection == nDirection)
                return pin;
        }
        throw std::runtime_error("no pin " + owner + "/" + number);
    }
    void Wire(const std::string &from, const std::string &fromPin, const std::string &to, int nToPin)
    {
        CPinInfo &out = Pin(from, fromPin, 1);
        CPinInfo &in = Pin(to, std::to_string(nToPin), 0);
        in.m_strPeer = from;
        in.m_nPeerIndex = out.m_nId;
        in.m_nPeerPin = 1;
        out.m_nLinkCount += 1;
    }
};

// A clock switch on at 6:45 and off at 22:05, from 31 March 2024 to 2 November 2025.
inline void SetClockTimesAndDates(CRTC &r)
{
    r.m_nOnHour = 6;
    r.m_nOnMinute = 45;
    r.m_nOffHour = 22;
    r.m_nOffMinute = 5;
    r.m_strOnYear = "24";
    r.m_strOffYear = "25";
    r.m_nOnMonth = 3;
    r.m_nOnDay = 31;
    r.m_nOffMonth = 11;
    r.m_nOffDay = 2;
}

// The device tests' project on the controller emulator: COM1 on the emulator's terminal, a small
// model's operands (the catalogue is not installed for the tests), read limits short enough for a
// controller that answers within milliseconds, and what the connection would show recorded
// instead: its messages and their string ids, its questions answered by Confirm, its workflows'
// ends. A fixture calls SetUpView first in its SetUp (under ASSERT_NO_FATAL_FAILURE), after it
// has given the document what else it needs.
class EmulatorViewTest : public ::testing::Test
{
public: // case tables outside the fixtures reach it too
    // The document takes table, or the small model's operands without one.
    void SetUpView(std::unique_ptr<COperandTable> table = nullptr)
    {
        ASSERT_TRUE(UseEmulatorPort(m_emu, m_doc));
        m_doc.m_pOperandTable =
            table ? std::move(table)
                  : std::make_unique<COperandTable>(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 4, 4, 2, 2);
        m_view = std::make_unique<CQuillPCView>();
        m_view->SetDocument(&m_doc);
        Hook(*m_view);
        g_nStationId = 1;
        m_emu.SetStationId(1);
    }
    // The test's hooks on a view's connection.
    virtual void Hook(CQuillPCView &view)
    {
        CController &c = view.Controller();
        c.Line().m_total = std::chrono::milliseconds(150);
        c.Line().m_lateQuiet = std::chrono::milliseconds(20);
        c.m_showMessage = [this](const QString &text) { m_messages.push_back(text); };
        c.m_messageSaid = [this](int nId) { m_ids.push_back(nId); };
        c.m_confirm = [this](const QString &text) { return Confirm(text); };
        c.m_workflowEnded = [this](bool ok) {
            m_nEnded += 1;
            m_bLastOk = ok;
        };
    }
    // The user's answer to the connection's yes-or-no questions.
    virtual bool Confirm(const QString & /*text*/) { return m_bConfirm; }
    void TearDown() override
    {
        if (m_view)
            m_view->KillAllTimers();
        if (CProtocol::Port().IsOpen())
            CProtocol::Port().Close();
        m_view.reset();
        g_nStationId = 0;
    }
    // Connect with the port dialog's defaults (COM1, no search), or the given script steps.
    bool Connect(const std::function<void(platform::ScopedDialogScript &)> &steps = {})
    {
        platform::ScopedDialogScript script;
        if (steps)
            steps(script);
        else
            script.Accept();
        const int before = m_nEnded;
        m_view->OnConnect();
        return PumpUntil([&] { return m_nEnded > before; }) && m_bLastOk;
    }
    // Connected, with no poll running or to come: the line is the test's.
    bool ConnectQuiet()
    {
        if (!Connect())
            return false;
        m_view->KillAllTimers();
        return PumpUntil([this] { return !m_view->Controller().IsBusy(); });
    }
    bool WaitIdle(int nMs = 15000) { return WaitViewIdle(*m_view, nMs); }

    platform::ScopedTestSettings m_settings;
    // Held by pointer: a test may take the controller away.
    std::unique_ptr<emu::CControllerEmulator> m_pEmu = std::make_unique<emu::CControllerEmulator>();
    emu::CControllerEmulator &m_emu = *m_pEmu;
    CQuillPCDoc m_doc;
    std::unique_ptr<CQuillPCView> m_view;
    std::vector<QString> m_messages;
    std::vector<int> m_ids; // the string ids of the messages, in order
    bool m_bConfirm = false;
    int m_nEnded = 0;
    bool m_bLastOk = false;
};

} // namespace commtest
