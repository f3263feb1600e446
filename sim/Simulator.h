#pragma once
#include "model/Diagram.h"
#include "model/ItemList.h"
#include "model/Pin.h"
#include "model/Wire.h"
#include "sim/ToggleTable.h"

#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

class CAinput;

// Local calendar time as the clock switches read it: two-digit year, weekday 0 (Sunday) to 6.
struct CLocalTime
{
    int nYear = 0;
    int nMonth = 1;
    int nDay = 1;
    int nWeekday = 0;
    int nHour = 0;
    int nMinute = 0;
};

// Where the clock switches take the PC's local time from; tests install one they set by hand.
class CSimClock
{
public:
    virtual ~CSimClock() = default;
    virtual CLocalTime Now() const = 0;
};

// The computer's own local time.
class CSystemClock final : public CSimClock
{
public:
    CLocalTime Now() const override;
    static const CSystemClock &Instance();
};

// A local time that only changes when it is set.
class CFixedClock final : public CSimClock
{
public:
    CLocalTime Now() const override { return m_now; }
    CLocalTime m_now;
};

// The simulated controller: the I/O image, the link table and the block evaluator that steps a
// diagram against them. Time reaches it only through the tick operations (the view's timers 1, 2
// and 5 call them) and the local-time clock, so a test drives it step by step without waiting.
class CSimulator
{
public:
    explicit CSimulator(CDiagram &diagram);
    ~CSimulator();
    CSimulator(const CSimulator &) = delete;
    CSimulator &operator=(const CSimulator &) = delete;

    // --- simulation run ---
    // Entering: simulation look on every block and wire, the evaluation list, the edge presets.
    void Enter();
    // Leaving: every run-time field back to rest, except the counts the controller retains.
    void Leave();
    // One 400 ms step: preparation, link and shift copies, evaluation of the roots, wire values
    // and the I/O image of outputs and markers.
    void Step();
    // Timer 2: running timers advance by 0.4 s.
    void OnTimingTick();
    // Timer 5: the measuring windows of mode-7 counters advance by 0.5 s.
    void OnFixedTimeTick();

    // --- evaluator ---
    void BuildEvalList();
    void PrepareStep();
    // Value of the named block in this step, evaluated at most once; 0 for a name no block has.
    long double EvaluateBlock(const std::string &name);
    // Outputs and markers give the value they hold without being evaluated (feedback ends there).
    long double GetBlockValueByName(const std::string &name);
    // The value every wire carries, drawn in the simulation colours.
    void UpdateWireValues();
    // Online, where nothing is evaluated, junctions show what their source shows.
    void PropagateSplitValues();
    // Outputs and markers into the image.
    void WriteIoImage();
    // The first shift block steps Q or Y outputs, forcing them for this step.
    void UpdateShiftOutputs();
    // Integer value of the source wired to input nPin of the named block in the unit of a
    // parameter field; -1 when the pin is open or its source has no value of that kind.
    int FindPin(const std::string &name, int nPin, int nWidth);
    // Elapsed tenths of a second in the unit of a time base: whole minutes for base 3, else seconds.
    static long double ScaleTimerValue(int nTenths, int nBase);

    // --- link blocks ---
    void UpdateLinkBlocks();
    void CopyIoToLink(int nAddress, int nKind, int nStart, int nCount);
    void CopyLinkToIo(int nAddress, int nKind, int nStart, int nCount);

    // A simulated analog channel (0 for Ai01) takes a value from a panel, a value dialog or the
    // front panel: the channel's image and the run value of its analog input block, which the
    // block shows while the diagram runs. The block's own value, which the project stores, stays.
    void SetAnalogIn(int nChannel, float fValue);
    // The analog input block of a channel; null when the diagram has none.
    CAinput *AnalogInputBlock(int nChannel);
    // A high-speed input (0 for HS-I01) takes a value from its value dialog or the high-speed
    // inputs window while the diagram runs: the run's value and that of the input's blocks, which
    // they show while it runs. The blocks' own values and the settings, which the project stores,
    // stay.
    void SetHSInput(int nInput, int nValue);
    // The input whose value a high-speed input block takes: 0 for a name ending in "1", else 1.
    static int HSInputOf(const CItemBase &block);
    // The settings follow the diagram's HS-I01 and HS-I02 blocks, which hold them in the project
    // (after an undo or a redo replaced the blocks); without such a block a setting stays.
    void TakeHSInputSettings();

    // Image point n (from 1) of a kind 0..5 = I, X, Q, Y, M, N; null outside the image.
    int *ImagePoint(int nKind, int n);
    // Image of the kind of a point block (types 2, 6, 5, 7, 8, 9) at the number its name ends
    // with; null for other blocks and numbers outside the image.
    int *ImagePointOf(const CItemBase &item);

    // --- the simulated I/O image (point n at index n - 1) ---
    std::array<int, 12> m_ioI{};
    std::array<int, 12> m_ioX{};
    std::array<int, 8> m_ioQ{};
    std::array<int, 12> m_ioY{};
    std::array<int, 15> m_ioM{};
    std::array<int, 15> m_ioN{};
    // Ai01 to Ai08: a run starts from the values the analog input blocks have (which the
    // project stores, and which load and the blocks' dialogs put here) and ends with zeros.
    std::array<float, 8> m_fAnalogIn{};
    std::array<int, 2> m_nHSInputSetting{1, 1};   // values of high-speed inputs 1 and 2; saved
    // High-speed inputs 1 and 2 while the diagram runs: a run starts from the blocks' values and
    // ends on the settings again.
    std::array<int, 2> m_nHSInputValue{1, 1};
    int m_nShiftStep = 1;                         // output the shift blocks drive, 1..count
    std::deque<int> m_evalList;                   // roots evaluated at every step, in order
    std::unique_ptr<CToggleTable> m_pToggleTable; // the link area, never null

    // --- what the evaluator needs of its surroundings; the view keeps these current ---
    int m_bOnline = 0;     // receiving links leave the controller's values alone
    int m_bKeepCounts = 1; // setting word 3: counters in modes 2, 3 and 5 keep their count
    // The controller's clock while a connection is open; clock switches in modes 1 and 2 read it.
    std::optional<CLocalTime> m_controllerClock;
    const CSimClock *m_pClock = &CSystemClock::Instance();
    // Starts (true) or stops (false) the shared 500 ms window timer of mode-7 counters.
    std::function<void(bool)> m_runFixedTimeTimer;

private:
    struct CInputRead
    {
        int nValue = 0;
        int nPrev = 0;
        bool bConnected = false;
    };
    // Where a wired value really comes from: the block and output pin id at the far side of any
    // junction pairs in between.
    struct CSource
    {
        CItemBase *pItem = nullptr;
        int nPinId = 0;
    };

    void BuildIndex();
    int IndexOf(const std::string &name) const;
    // Values of high-speed inputs 1 and 2 from the diagram's HS-I01 and HS-I02 blocks; an input
    // without a block keeps its value.
    void TakeHSInputValues(std::array<int, 2> &values) const;
    CPinInfo *InputPin(int nItem, int nPin);
    CPinInfo *FirstInputPin(int nItem);
    CPinInfo *OutputPinById(const std::string &owner, int nId);
    CSource ResolveSource(const CPinInfo &input);
    CInputRead Read(CPinInfo *pPin, int nDefault, int nPrevDefault, bool bStoreLevel);
    CInputRead ReadInput(int nItem, int nPin, int nDefault, int nPrevDefault, bool bStoreLevel);
    long double EvaluateItem(int nItem);
    long double ValueOf(const std::string &name);
    int Rule(int nItem);

    // Rules of the timed and comparing blocks (sim/TimedBlocks.cpp).
    void PrepareTimedBlock(CItemBase &item);
    int TimerRule(int nItem);
    int CounterRule(int nItem);
    int ClockSwitchRule(int nItem);
    int ComparatorRule(int nItem);
    long double ComparedValue(int nItem, int nPin);

    CDiagram &m_diagram;
    // Lookups by name and owner, rebuilt at every entry point: the diagram may have changed
    // between two steps (panel programming), never during one.
    std::unordered_map<std::string, int> m_itemByName;
    std::unordered_map<std::string, std::vector<int>> m_pinsByOwner;
    int m_nIndexDepth = 0;
    friend class CIndexScope;
};
