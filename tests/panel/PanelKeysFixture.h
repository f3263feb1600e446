/*
 * Drives a real front panel and simulator against an in-memory host, so tests can press keys and
 * then read the LCD cells, the host's settings and its request log. Controller exchanges pass
 * through one function that logs the request, decides success or failure and calls the completion
 * callback, either immediately or when the test releases it. Helpers fill the shared diagram with
 * bare blocks or with blocks that have pin records; blocks need those records before they can be
 * wired. Failures and deferral must be set up before the key press that triggers the request.
 */
#pragma once
// A front panel over an empty diagram with a host that keeps the project settings and records the
// controller exchanges, for key-sequence tests of the menus and pages.
#include "model/Blocks.h"
#include "model/Diagram.h"
#include "model/DiagramSupport.h"
#include "model/ItemFactory.h"
#include "panel/FrontPanel.h"
#include "sim/Simulator.h"
#include "sim/ViewTimers.h"
#include "view/ViewGeometry.h"

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace paneltest {

// Its state is public so a test can set what the panel will read and check what it wrote. The
// settings calls change plain fields, while the link calls report back through callbacks.
class FakeHost final : public panel::CPanelHost
{
public:
    bool IsSimulating() const override { return m_bSimulate; }
    bool IsOnline() const override { return m_bOnline; }
    bool IsRunning() const override { return m_bRunning; }
    // The map holds the running timers with their periods: starting one again replaces its period,
    // and stopping one that isn't running does nothing.
    void StartTimer(int nId, bool bAlternate) override { m_timers[nId] = viewtimers::PeriodOf(nId, bAlternate); }
    void StopTimer(int nId) override { m_timers.erase(nId); }
    void SetPanelCursor(int) override {}
    void MarkModified() override { ++m_nModified; }
    void Repaint() override { ++m_nRepaints; }

    CModelInfo ModelCounts() const override { return m_model; }
    int LcdLanguage() const override { return m_nLanguage; }
    void SetLcdLanguage(int n) override { m_nLanguage = n; }
    int Password() const override { return m_nPassword; }
    void SetPassword(int n) override { m_nPassword = n; }
    panel::ControllerSettings Settings() const override { return m_settings; }
    void SetSettings(const panel::ControllerSettings &s) override { m_settings = s; }
    int ModelXInputs() const override { return m_nXInputs; }
    int ModelAnalogInputs() const override { return m_nAnalogInputs; }
    QDateTime CurrentTime() const override { return m_now; }

    void RunProgram(bool bRun) override { m_requests.push_back(bRun ? "run" : "stop"); }
    void ClearProgram() override { m_requests.push_back("clear"); }
    void WriteProgram() override { m_requests.push_back("write"); }
    void ReadProgram() override { m_requests.push_back("read"); }
    void ShowMessage(int nId) override { m_messages.push_back(nId); }
    void ShowHint(int nId) override { m_hints.push_back(nId); }

    bool IsPortOpen() const override { return m_bPortOpen; }
    std::string DeviceVersion() const override { return m_strVersion; }
    panel::ClockValues ControllerClock() const override { return m_clock; }
    void WriteClock(const panel::ClockValues &c, panel::LinkDone<> done) override
    {
        // The new clock is stored only when the request succeeds, and before done runs, so the
        // callback already sees it. Both c and done are captured by copy because a deferred answer
        // runs after this call has returned.
        Answer<panel::Nothing>("clock", {}, [this, c, done](const panel::LinkResult &r, const panel::Nothing &v) {
            if (r)
                m_clock = c;
            done(r, v);
        });
    }
    void ReadStationNo(panel::LinkDone<int> done) override { Answer("IR", m_nDeviceStation, done); }
    // The number is part of the request, so station 7 is logged as IW7 and a test can fail that
    // one write or all IW writes.
    void WriteStationNo(int n, panel::LinkDone<> done) override { Answer<panel::Nothing>("IW" + std::to_string(n), {}, done); }
    void ReadSettingDigits(panel::LinkDone<std::array<int, 6>> done) override { Answer("SR", m_sr, done); }
    void WriteSettingDigits(const std::array<int, 6> &d, panel::LinkDone<> done) override
    {
        Answer<panel::Nothing>("SW" + Digits(d), {}, done);
    }
    void ReadExtraDigits(panel::LinkDone<std::array<int, 2>> done) override { Answer("XR", m_xr, done); }
    void WriteExtraDigits(const std::array<int, 2> &d, panel::LinkDone<> done) override
    {
        Answer<panel::Nothing>("XW" + Digits(d), {}, done);
    }
    void ReadAnalogChannel(int n, panel::LinkDone<panel::AnalogChannel> done) override
    {
        // The values are derived from the channel number so that channels can be told apart:
        // channel 3 answers {103, 1, 3}.
        Answer("AR" + std::to_string(n), panel::AnalogChannel{100 + n, n % 2, n}, done);
    }
    void WriteAnalogChannel(int n, const panel::AnalogChannel &c, panel::LinkDone<> done) override
    {
        // A nonzero sign is logged as plus: channel 1 with gain 100, sign 1 and magnitude 5
        // becomes AW1:100+5.
        Answer<panel::Nothing>("AW" + std::to_string(n) + ":" + std::to_string(c.nGain) + (c.nSign ? "+" : "-") +
                                   std::to_string(c.nMagnitude),
                               {}, done);
    }
    void ShowFailure(int nStringId, const std::string &why) override
    {
        // The id joins those from ShowMessage in one list, but the text goes to a list of its own,
        // so the two lists need not line up by index.
        m_messages.push_back(nStringId);
        m_failureTexts.push_back(why);
    }

    // One character per element, so {5, 1, 0, 2, 1, 0} gives 510210. Values must be 0 to 9; others
    // would not come out as digits.
    template <std::size_t N> static std::string Digits(const std::array<int, N> &d)
    {
        std::string s;
        for (const int v : d)
            s += static_cast<char>('0' + v);
        return s;
    }
    // Records the request and answers it, at once or when the test releases it: it fails when
    // it or its two letters are listed in m_failing.
    template <class T>
    void Answer(const std::string &request, const T &value, panel::LinkDone<T> done)
    {
        m_requests.push_back(request);
        // Being a key in the map is enough to fail; the mapped number is not read. The prefix rule
        // covers longer names too, so cl fails the clock request as well.
        const bool failed = m_failing.count(request.substr(0, 2)) != 0 || m_failing.count(request) != 0;
        const panel::LinkResult result{!failed, failed ? request + " failed" : std::string()};
        // Result and value are copied here, so a held reply delivers what was true at the time of
        // the request, even if the test changes the fields before releasing it.
        auto answer = [result, value, done] { done(result, value); };
        if (m_bDeferReplies)
            m_pending.push_back(answer);
        else
            answer();
    }
    // Answers the oldest request held back; false when none waits.
    bool ReleaseReply()
    {
        if (m_pending.empty())
            return false;
        // The reply is copied and removed before it runs, because its callback may issue another
        // request, which then queues behind those still waiting.
        auto answer = m_pending.front();
        m_pending.pop_front();
        answer();
        return true;
    }

    // Clearing this does not flush replies already held; they still need ReleaseReply.
    bool m_bDeferReplies = false;
    std::deque<std::function<void()>> m_pending;
    std::vector<std::string> m_failureTexts;
    std::vector<int> m_hints;
    bool m_bSimulate = false, m_bOnline = false, m_bRunning = false, m_bPortOpen = false;
    std::map<int, int> m_timers;
    int m_nModified = 0, m_nRepaints = 0;
    int m_nLanguage = 1, m_nPassword = 0, m_nXInputs = 12, m_nAnalogInputs = 4;
    panel::ControllerSettings m_settings;
    // A fixed time keeps results independent of the machine's clock.
    QDateTime m_now{QDate(2024, 3, 15), QTime(9, 41)};
    std::vector<std::string> m_requests;
    std::vector<int> m_messages;
    std::string m_strVersion = "2.3";
    panel::ClockValues m_clock{24, 2, 28, 3, 23, 59};
    int m_nDeviceStation = 7;
    std::array<int, 6> m_sr{5, 1, 0, 2, 1, 0};
    std::array<int, 2> m_xr{2, 1};
    std::map<std::string, int> m_failing; // requests (or their two letters) that fail
    CModelInfo m_model = panel::BiggestModel();
};

// Unscoped with int as its base, so the names pass directly as the int keys that Press takes.
enum Key : int
{
    None = 0,
    Select = 1,
    Back = 2,
    Ok = 3,
    Plus = 4,
    Minus = 5,
    Left = 6,
    Right = 7,
};

class PanelKeys : public ::testing::Test
{
protected:
    void Press(std::initializer_list<int> keys)
    {
        for (const int key : keys)
            m_panel.RunKey(key, 0, {});
    }
    // The main menu, then the page of line L.
    void OpenPage(int nLine)
    {
        Press({Back});
        for (int k = 0; k < nLine; ++k)
            Press({Minus});
        Press({Ok});
    }
    // Adds the item without pin records, so Connect cannot wire it. The reference is taken before
    // ownership moves to the diagram, since item is empty afterwards.
    CItemBase &AddBlock(int nType, const std::string &name)
    {
        auto item = NewBlockOfType(nType);
        item->SetName(name);
        CItemBase &ref = *item;
        m_diagram.m_items.Add(std::move(item));
        return ref;
    }
    // A block as the editor places it and a project file holds it: the pins of its type and mode
    // (value outputs and value inputs included) in the diagram's pin records.
    CItemBase &AddEditorBlock(int nType, const std::string &name, int nMode = 0, int nNumber = 0)
    {
        auto item = NewBlockOfType(nType);
        item->SetName(name);
        int count = item->m_nInputCount;
        if (auto *p = dynamic_cast<CTimer *>(item.get())) {
            p->m_nMode = nMode;
            p->m_nNumber = nNumber;
            // The mode decides the input count: a timer has 4 in modes 0 and 4, 6 in mode 6 and 5
            // otherwise. Types not handled in this chain keep the count they were created with.
            count = nMode == 0 || nMode == 4 ? 4 : nMode == 6 ? 6 : 5;
        } else if (auto *p = dynamic_cast<CCounter *>(item.get())) {
            p->m_nMode = nMode;
            p->m_nNumber = nNumber;
            count = nMode == 7 ? 7 : 6;
        } else if (auto *p = dynamic_cast<CRTC *>(item.get())) {
            p->m_nMode = nMode;
            p->m_nNumber = nNumber;
        } else if (auto *p = dynamic_cast<CAnalogCompare *>(item.get())) {
            p->m_nMode = nMode;
            p->m_nNumber = nNumber;
            count = nMode <= 2 ? 5 : 4;
        }
        item->m_nInputCount = count;
        // Numbering continues from the highest id in the diagram, so new pins never reuse one:
        // after 8 come 9 and 10.
        int id = m_diagram.m_pins.GetMaxId();
        for (const view::NewPin &np : view::PlacementPins(nType, nMode, count, 0, 0)) {
            CPinInfo pin;
            pin.m_nId = ++id;
            pin.m_strOwner = name;
            pin.m_strPin = np.number;
            pin.m_nDirection = np.direction;
            m_diagram.m_pins.Add(pin);
        }
        CItemBase &ref = *item;
        m_diagram.m_items.Add(std::move(item));
        // Runs last because both the item and its pin records must be in the diagram by then.
        m_diagram.LayoutItemPins(&ref);
        return ref;
    }
    // Wires output pin `from` of one block to input pin `to` of another, as a drawn wire is held.
    void Connect(const std::string &source, const std::string &from, const std::string &owner, const std::string &to)
    {
        const int nOut = diagram::FindOwnPin(m_diagram.m_pins, source, from, 1);
        const int nIn = diagram::FindOwnPin(m_diagram.m_pins, owner, to, 0);
        // A failed lookup leaves Connect before the negative index is used, but the calling test
        // carries on.
        ASSERT_GE(nOut, 0) << source << "/" << from;
        ASSERT_GE(nIn, 0) << owner << "/" << to;
        CPinInfo &in = m_diagram.m_pins[nIn];
        // The wire is recorded on the input pin, as the source block's name and the output pin's
        // id, not its position in the list. An input holds one peer, so connecting it again
        // replaces the earlier wire.
        in.m_strPeer = source;
        in.m_nPeerIndex = m_diagram.m_pins[nOut].m_nId;
        in.m_nPeerPin = 1;
        m_diagram.ResolveWireEnds();
    }
    LcdCode Cell(int n) const { return m_panel.m_lcd[static_cast<std::size_t>(n)]; }
    std::vector<int> Cells(int nFirst, int nCount) const
    {
        // Copies the codes as ints so they compare directly with the result of Text. The range
        // must lie within the display buffer.
        return {m_panel.m_lcd.begin() + nFirst, m_panel.m_lcd.begin() + nFirst + nCount};
    }
    static std::vector<int> Text(const char *text)
    {
        std::vector<int> codes;
        for (; *text; ++text)
            codes.push_back(lcd::CharToLcdCode(*text));
        return codes;
    }
    // Digit codes are consecutive from 295, so 7 is 302.
    static int Digit(int d) { return 295 + d; }

    // The order matters: the simulator and panel are built on the members above them, and
    // destruction runs in reverse, so the panel goes first.
    CDiagram m_diagram;
    CSimulator m_sim{m_diagram};
    FakeHost m_host;
    CFrontPanel m_panel{m_diagram, m_sim, &m_host};
};

} // namespace paneltest
