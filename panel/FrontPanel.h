#pragma once
// The emulated front panel of the controller: its LCD buffer and cursor, the screen and menu page
// shown, the edit and key state, and the geometry of the panel picture with its hit regions. The
// view holds one and forwards its panel handlers to it; the state needs no window, so a test builds
// one over a diagram and a simulator and drives it directly.
#include "hmi/HmiRender.h"
#include "model/Geometry.h"
#include "model/ItemType.h"
#include "panel/LcdCodes.h"
#include "panel/PanelLayout.h"
#include "panel/ProgramBuild.h"
#include "res/LcdGlyphs.h"

#include <QByteArray>
#include <QDateTime>
#include <QImage>
#include <QRegion>
#include <QSize>

#include <algorithm>
#include <array>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>

class CDiagram;
class CItemBase;
class CSimulator;

namespace panel {

// The controller clock: two-digit year, weekday 0 (Sunday)..6.
struct ClockValues
{
    int nYear = 0, nMonth = 1, nDay = 1, nWeekday = 6, nHour = 0, nMinute = 0;
};

// The controller settings kept with the project: ID number, setting words, analog channel
// gains (0..3), signed offsets (4..7) and sign flags (8..11).
struct ControllerSettings
{
    int nStationNo = 0;
    std::array<int, 6> device{1, 0, 1, 1, 1, 0};
    std::array<int, 12> analog{10, 10, 10, 10};

    // Whether other holds these settings as far as the project stores them: setting word 1 is the
    // controller's alone.
    bool SameInProject(const ControllerSettings &other) const
    {
        return nStationNo == other.nStationNo && analog == other.analog && device[0] == other.device[0] &&
               std::equal(device.begin() + 2, device.end(), other.device.begin() + 2);
    }
};

// What came of one exchange with the controller: the failure in words when it failed.
struct LinkResult
{
    bool bOk = false;
    std::string strWhy;
    explicit operator bool() const { return bOk; }
};
inline LinkResult NoLink()
{
    return {false, "no connection"};
}
// An exchange's end: its result and, when it succeeded, what it read.
struct Nothing
{
};
template <class T = Nothing>
using LinkDone = std::function<void(const LinkResult &, const T &)>;
// One analog channel: gain 0..999, sign flag (1 '+'), offset magnitude 0..99.
struct AnalogChannel
{
    int nGain = 0, nSign = 1, nMagnitude = 0;
};

// What the panel needs of its view: the modes, the view's timers and the window. The view
// implements it; tests give their own (or none: every call is then a no-op).
class CPanelHost
{
public:
    virtual ~CPanelHost() = default;
    virtual bool IsSimulating() const = 0;
    virtual bool IsOnline() const = 0;
    virtual bool IsRunning() const = 0;
    // A timer of the view's timer table, at its period or at its alternate period.
    virtual void StartTimer(int nId, bool bAlternatePeriod) = 0;
    virtual void StopTimer(int nId) = 0;
    virtual void SetPanelCursor(int nCursorId) = 0;
    virtual void MarkModified() = 0;
    virtual void Repaint() = 0;

    // ===== Project settings the menus show and edit (defaults: a host without a project) =====
    virtual int LcdLanguage() const { return 1; }
    virtual void SetLcdLanguage(int) {}
    virtual int Password() const { return 0; }
    virtual void SetPassword(int) {}
    virtual ControllerSettings Settings() const { return {}; }
    virtual void SetSettings(const ControllerSettings &) {}
    virtual int ModelFlags() const { return 0; }
    virtual int ModelXInputs() const { return 12; }
    virtual int ModelAnalogInputs() const { return 4; }
    // Counts of the project's controller model, for the operand numbers of programming from the
    // keys; a host without a project offers those of the biggest model.
    virtual CModelInfo ModelCounts() const;
    // The PC's local time, for the clock of the run screen and the offline clock page.
    virtual QDateTime CurrentTime() const { return QDateTime::currentDateTime(); }

    // ===== Program commands of the main menu =====
    virtual void RunProgram(bool) {}       // run (true) or stop the program
    virtual void ClearProgram() {}         // select everything and delete it, as an undo step
    virtual void WriteProgram() {}
    virtual void ReadProgram() {}
    virtual void ShowMessage(int) {}       // a modal message box with a string id
    virtual void ShowHint(int) {}          // a passing notice (string id) why a key did nothing

    // ===== The controller link =====
    // Each exchange runs from the event loop: the call returns at once, and done follows with
    // what came of it (a host may also answer within the call). Without a link every exchange
    // fails.
    virtual bool IsPortOpen() const { return false; }
    virtual std::string DeviceVersion() const { return {}; }
    // The clock last read from or written to the controller.
    virtual ClockValues ControllerClock() const { return {}; }
    virtual void WriteClock(const ClockValues &, LinkDone<> done) { done(NoLink(), {}); }
    virtual void ReadStationNo(LinkDone<int> done) { done(NoLink(), 0); }                  // "IR"
    virtual void WriteStationNo(int, LinkDone<> done) { done(NoLink(), {}); }              // "IW"
    virtual void ReadSettingDigits(LinkDone<std::array<int, 6>> done) { done(NoLink(), {}); } // "SR", data characters 0..5
    virtual void WriteSettingDigits(const std::array<int, 6> &, LinkDone<> done) { done(NoLink(), {}); } // "SW"
    virtual void ReadExtraDigits(LinkDone<std::array<int, 2>> done) { done(NoLink(), {}); }  // "XR"
    virtual void WriteExtraDigits(const std::array<int, 2> &, LinkDone<> done) { done(NoLink(), {}); } // "XW"
    // "AR" / "AW" of channel 1..4.
    virtual void ReadAnalogChannel(int, LinkDone<AnalogChannel> done) { done(NoLink(), {}); }
    virtual void WriteAnalogChannel(int, const AnalogChannel &, LinkDone<> done) { done(NoLink(), {}); }
    // Says that an exchange failed: a text of the language library with the failure in words.
    virtual void ShowFailure(int, const std::string &) {}

    // ===== Parameter pages =====
    // Highest point number of an operand kind 0..5 (I, X, Q, Y, M, N) of the project's model.
    int OperandLimit(int nKind) const { return OperandLimitOf(ModelCounts(), nKind); }
    static int OperandLimitOf(const CModelInfo &model, int nKind);
};

// Mouse key-state bits as the panel handlers receive them.
inline constexpr unsigned int kLeftButtonFlag = 0x0001;

} // namespace panel

class CFrontPanel
{
public:
    CFrontPanel(CDiagram &diagram, CSimulator &sim, panel::CPanelHost *pHost = nullptr);
    CFrontPanel(const CFrontPanel &) = delete;
    CFrontPanel &operator=(const CFrontPanel &) = delete;

    void SetHost(panel::CPanelHost *pHost) { m_pHost = pHost; }

    // ===== LCD buffer and screens =====
    std::array<LcdCode, lcd::kBufferCells> m_lcd{}; // 12 lines of 12 cells, index = line * 12 + column
    int m_nLcdScreen = 1;         // 1 run screen (home, HMI messages, password page), 2 menu screens
    int m_nRunView = 0;           // run-screen view 0..5; 0 shows the clock
    int m_nLcdMenuPage = 0;       // menu page while m_nLcdScreen is 2: 0 main menu, 1..12 sub-pages
    int m_bLcdBlink = 0;          // blink phase, inverted by the view's blink timer
    int m_nLcdCursor = 0;         // buffer cell of the cursor
    LcdCode m_nCursorGlyph = lcd::kBlank; // code that belongs in the cursor cell while the cursor shows there
    int m_nLcdMenuTop = 0;        // first visible line of the main menu
    int m_nLcdListTop = 0;        // first visible line of the language list

    // ===== Run screen and HMI messages =====
    int m_nHmiScreen = 1;
    int m_nHmiCount = 0;          // HMI messages shown on the run screen
    int m_bPasswordPage = 0;
    int m_bHmiKeyMode = 0;        // the keys browse the HMI messages
    int m_bHmiFieldCursor = 0;
    int m_bHmiFieldEdit = 0;
    std::array<int, lcd::kWindowCells> m_hmiFieldCells{}; // cells of editable HMI fields

    // ===== Keys and editing =====
    int m_nPanelEditState = -1;   // edit state of the menus and pages
    CItemBase *m_nPanelItem = nullptr; // block whose parameter page is shown (not owned)
    int m_nParamCellValue = 0;
    int m_bPanelPick = 0;         // pick mode of the right button
    int m_bPanelEdited = 0;       // the diagram was programmed from the keys
    int m_bParamEdited = 0;       // a parameter or HMI field edit reached a block
    int m_bLongPress = 0;         // the lock notice of the menu is shown
    int m_nLongPressTicks = 0;
    int m_nPressedKey = -1;       // key under the mouse, -1 none
    int m_bLButtonDown = 0;       // the left button is held on a key
    int m_nPressedAnalogButton = -1; // adjust button under the pressed button, -1 none
    std::array<int, 4> m_anAnalogDigit{}; // selected digit per analog display: 0, 2 or 3

    // ===== Menu pages =====
    std::array<int, lcd::kWindowCells> m_anEditCells{}; // edit copy of a settings page, by cell
    int m_nEditWeekday = 0, m_nEditHour = 0, m_nEditMinute = 0, m_nEditMonth = 1, m_nEditDay = 1;
    int m_bMenuOption = 0;        // the two-way option of the menu's last line
    int m_nStationScreen = 1;     // station page: 1 first screen, else the second
    int m_nAnalogHalf = 0;        // analog page: 0 channels 1 and 2, 1 channels 3 and 4
    std::deque<CItemBase *> m_paramBlocks; // timers, counters, clocks, comparators of the parameter page
    int m_nParamBlockPos = 0;
    int m_bParamFromProgram = 0;  // the parameter page was opened from programming

    // ===== Picture geometry and hit regions (written by ComputePanelLayout) =====
    QSize m_sizePanel;            // panel-mode scroll size
    int m_nModelFlags = 0;        // flags the layout was computed for
    bool m_bLive = false;         // the live picture was laid out
    int m_nScreenWidth = 0;       // horizontal screen resolution
    panel::CPanelLayout m_layout; // origins, picture, polygons
    std::deque<CRect> m_rcLcdCells;
    std::array<QRegion, panel::kKeys> m_rgnKeys; // slots 0..3 keys 0..3, 4 key 6, 5 key 7, 6 key 5, 7 key 4
    std::array<CPoint, panel::kKeys> m_ptKeyBitmaps{};
    std::deque<CRect> m_rcInputI;
    std::deque<CRect> m_rcOutputQ;
    std::deque<CRect> m_rcInputX;
    std::deque<CRect> m_rcOutputY;
    std::array<CRect, 16> m_rcAnalogDigits{};
    std::array<CRect, 12> m_rcAnalogButtons{};
    int m_nExpansionUnits = 0;    // 1..3 present, 0 none (device setting word 5)

    // Lays out the picture for the panel size, model flags, mode and screen; empties what the
    // picture does not have.
    void ComputePanelLayout(int nModelFlags, bool bLive, int nScreenWidth, int nExpansionUnits);
    // Key 0..7 whose region holds the panel point, tested in key order; -1 for none.
    int HitTestPanelKey(CPoint point) const;
    // First rectangle holding the point, -1 none; flag 1 (X terminals) tests only those of the
    // present expansion units.
    int HitTestRects(const std::deque<CRect> &rects, CPoint point, int nFlag) const;
    static int KeyRegionSlot(int nKey);

    // ===== LCD cursor and painting steps =====
    // Moves the cursor: the saved code goes back into the old cell, the new cell's code is saved.
    void MoveLcdCursor(int nCell);
    // Buffer changes before painting (clock colon, blinking cells, rebuilt screens); returns the
    // first visible line.
    int PrepareLcdWindow();
    // Cursor after painting; returns the window cell under which the underline is drawn, -1 none.
    int FinishLcdCursor();
    // Writes a code into the cursor cell when the cursor cell lies in the buffer.
    void SetCursorCell(LcdCode code);
    LcdCode CellCode(int nCell) const;

    // ===== Mouse on the panel (panel points) =====
    void OnPanelLButtonDown(unsigned int nFlags, CPoint point);
    void OnPanelLButtonUp(unsigned int nFlags, CPoint point);
    void OnPanelMouseMove(unsigned int nFlags, CPoint point);
    void OnPanelRButtonDown(unsigned int nFlags, CPoint point);
    // One step of an analog adjust button: button j (0 select, 1 down, 2 up) of channel c.
    void AdjustAnalog(int nChannel, int nButton);
    // One step of the value v with digit selection d; the thresholds are those of the controller.
    static float StepAnalogValue(float v, int nDigit, bool bUp);
    // Toggles input k of the I (bX false) or X terminals, and the input block of that point.
    void ToggleInputTerminal(int k, bool bX);

    // ===== Key handlers, one per key; the menus and pages fill them =====
    void OnPanelKeyNone(unsigned int nFlags, CPoint point);   // key 0
    void OnPanelKeySelect(unsigned int nFlags, CPoint point); // key 1
    void OnPanelKeyBack();                                    // key 2
    void OnPanelKeyOk(unsigned int nFlags, CPoint point);     // key 3
    void OnPanelKeyPlus(unsigned int nFlags, CPoint point);   // key 4 (up)
    void OnPanelKeyMinus(unsigned int nFlags, CPoint point);  // key 5 (down)
    void OnPanelKeyLeft(unsigned int nFlags, CPoint point);   // key 6
    void OnPanelKeyRight(unsigned int nFlags, CPoint point);  // key 7
    // Runs the handler of key 0..7.
    void RunKey(int nKey, unsigned int nFlags, CPoint point);

    // ===== Screen builders the menus fill; the painter calls them =====
    void BuildRunScreen();
    void BuildMainMenu();
    void BuildClockPage();
    void BuildRunStopPage();
    void BuildClearPage();
    void BuildLanguagePage();
    void BuildPasswordPage();
    void BuildStationPage();
    void BuildAnalogSettingsPage();
    void EnterSettingsPage();
    // Parameter page of a timer, counter, clock or comparator; nEditCell/nValue -1 for no edit mark.
    void BuildParamScreen(CItemBase *pItem, int nEditCell, int nValue);
    int GetCellValue(CItemBase *pItem, int nCell) const;
    void CycleParamSource();
    void ApplyParamEdit();

    // ===== Menu actions =====
    void EnterMenu();              // main menu from the run screen, cursor on line 0
    void ReturnToMainMenu();       // main menu on the line that opened the page
    void ShowLockNotice(int nLine);
    void MenuRunStop();
    void MenuClearProgram();
    void MenuWriteProgram();
    void MenuReadProgram();
    void MenuSetLanguage();
    void LeaveSettingsPage();
    int CollectFunctionBlocks();
    void EnterStationPage();
    void EnterAnalogPage();
    void ApplyStationPage();
    void ApplyAnalogSettings();
    void LoadStationEditCells();
    void LoadAnalogEditCells();

    // ===== A page waiting for the controller =====
    // While a page's exchanges run, its cursor shows the busy mark and the keys do nothing but
    // back, which drops the wait: what the controller answers later changes nothing.
    int m_bPageWaiting = 0;
    void CancelPageWait();
    // Holds while the wait running now goes on (empty outside a wait): a request made for the
    // page and still waiting for the line is not sent once back has dropped the wait.
    std::function<bool()> PageWaitHolds() const;
    // Clock and password pages.
    int StepClockField(int up);
    void ApplyClock();
    void CheckPassword();
    void StepPasswordDigit(int up);
    // The menu language 1..7 and the stored password, through the host.
    int Language() const;
    int StoredPassword() const;
    // The label writers; each writes from cell (line * 12 + column).
    void WriteLabel(lcd::Label label, int nCell);
    void WriteWeekdayLabel(int nWeekday, int nCell1, int nCell2);
    void WriteTwoDigits(int nCell, int nValue);
    // Cursor bookkeeping: the saved code back, the cursor moved, the new cell's code saved.
    void PlaceCursor(int nCell);
    void StoreCursorGlyph();
    void Repaint();
    // ===== HMI message screens and their field edits (defined in hmi/HmiPanel.cpp) =====
    int m_nHmiEditBit = 0; // on/off value of the M or N point whose field is edited
    int m_nEditWeekdayTo = 0, m_nEditOffHour = 0, m_nEditOffMinute = 0; // RTC edit copies
    int m_nEditYear = 0, m_nEditOffYear = 0, m_nEditOffMonth = 1, m_nEditOffDay = 1;
    // The view's live writes; they send only while the port is open. Unset, edits stay in the
    // diagram.
    std::function<void(const std::string &, int)> m_fnWriteBitToDevice;
    std::function<void(const CItemBase &, int, int, int, int)> m_fnWriteParamToDevice;
    void ShowHMIScreen(int n);
    void UpdateActiveHMI();
    void StepHMIMessage(int n, int direction);
    // The home screen's refresh on each simulation step: the highest switched-on screen, the
    // screen browsed with the keys, or the run screen.
    void RefreshHMIScreen();
    void HandleHMIFieldKey();
    void EditHMICellParam();
    void GetHMICellParam();
    void ShowHMIMessage();
    void WriteCursorOperand(int right);
    void WriteEditOperand(int up);
    // Moves the field cursor to the first field of the nearest line above (up) or below.
    void StepHMIFieldLine(int up);
    // The values an HMI screen shows, as the panel sees them now.
    hmi::DiagramValueSource HmiValueSource() const;

    // ===== Ticks of the panel's timers =====
    void OnLcdBlinkTick();   // the blink phase turns
    void OnHmiKeyTick();     // the select key was held on the run screen
    void OnLongPressTick();  // the lock notice ends

    // ===== Parameter pages of the block kinds (panel/Param*.cpp) =====
    // Screen of an HMI, PWM, shift or link block; nValue overrides the setting at nEditCell.
    void BuildSpecialParamScreen(CItemBase *pItem, int nEditCell, int nValue);
    bool ShowsLiveValues() const { return Simulating() || Online(); }
    CDiagram &Diagram() const { return m_diagram; }
    panel::CPanelHost *Host() const { return m_pHost; }
    // Characters one per cell from nCell, clipped to the visible window.
    void WriteCells(int nCell, const std::string &text);
    // An edit reached the block: the project must be saved, and leaving panel mode makes it one
    // undo step (without laying the diagram out: the blocks keep their places).
    void MarkParamEdited();

    // ===== The blocks the panel shows =====
    // They are the diagram's own, and a program read, an undo or redo or a model change replaces
    // the diagram's blocks while the panel shows one. Every step of the panel (a key, a click, a
    // tick, a paint) first checks that what it holds is still there, and leaves for the main menu
    // when it is not; at its end it notes what it holds for the next check.
    void CheckHeldBlocks();
    void NoteHeldBlocks();
    // The diagram was replaced: the panel lets go of its blocks and, when it shows a menu page,
    // shows the main menu from its top.
    void ResetToMainMenu();
    // The diagram was replaced by one read from the controller. A page that shows no block (the
    // clock and the controller's settings) stays, and a write confirmed on it still goes out: the
    // user asked for it of the controller, not of the diagram. Any other page lets go of its blocks.
    void DiagramReplaced();

private:
    void MainMenuEntry(int nLine);
    void MenuPageOk();
    void StepSettingsValue(int up);
    void MoveSettingsCursor(int up);
    void StepMainMenuCursor(int up);
    void StepLanguageCursor(int up);
    void StepRunScreen(int up);
    void ValueKey(int up);
    void StepParamPage(int up);
    bool StepParamCursor(int right);
    void ShowParamBlock(int nPos);
    void CursorKey(int right);
    void SetCursor(int nCursorId);
    void StartTimer(int nId, bool bAlternate = false);
    void StopTimer(int nId);
    bool Simulating() const;
    bool Online() const;
    bool Running() const;
    void MoveToFirstFieldCell();

    CDiagram &m_diagram;
    CSimulator &m_sim;
    panel::CPanelHost *m_pHost = nullptr;

    // The wait a page's exchanges belong to; a step of a wait that ended or was dropped does not
    // run.
    void BeginPageWait();
    void EndPageWait();
    template <class T = panel::Nothing>
    panel::LinkDone<T> WhilePageWaits(panel::LinkDone<std::type_identity_t<T>> step) const
    {
        return [wait = std::weak_ptr<const int>(m_pPageWait), step = std::move(step)](const panel::LinkResult &r,
                                                                                       const T &value) {
            if (!wait.expired())
                step(r, value);
        };
    }
    void ReadAnalogChannels(int nChannel, std::shared_ptr<std::string> failure);
    void WriteAnalogChannels(int nChannel);
    panel::ControllerSettings EditedAnalogSettings() const;
    // The project takes settings edited on a page; it is marked modified when it stores them
    // otherwise.
    void TakeSettings(const panel::ControllerSettings &settings);
    // The project takes a password; it is marked modified when it held another.
    void TakePassword(int nPassword);
    std::shared_ptr<const int> m_pPageWait;

    // A block as the last step of the panel left it: where it was and what it was.
    struct CHeldBlock
    {
        const CItemBase *pBlock = nullptr;
        std::string strName;
        int nType = 0;
        bool bOutside = false; // built on the panel and not in the diagram yet
    };
    bool IsStillHeld(const CItemBase *pBlock, const CHeldBlock &held) const;
    CHeldBlock HoldOf(const CItemBase *pBlock) const;
    CHeldBlock m_heldItem;
    std::deque<CHeldBlock> m_heldParamBlocks;

    // While the confirm key applies a parameter: the edits it marks, held until it is known
    // whether the project changed at all (a value confirmed as it was changes nothing).
    int *m_pHeldParamMarks = nullptr;

    // ===== Programming from the keys (page 1) =====
public:
    std::unique_ptr<CItemBase> m_pPanelItemBackup; // copy of the current block, restored by back
    QByteArray m_programStored; // what the project stored when the edit open on the page began
    std::deque<std::string> m_panelPath; // names of the blocks walked down from; the last is fed
    std::string m_strPanelSource;        // source block of the input the left key walked into
    int m_nPanelOutKind = 0;             // own operand kind, "QYMNHLPS"
    int m_nPanelInKind = 0;              // input operand kind, 8 "Nop", 100 a listed function block
    int m_nPanelOperandNo = 1;
    int m_nPanelInClass = 0;             // source class: 0 operand, 1 new gate, 2 new function, 3 listed
    std::deque<std::string> m_panelBlockNames; // function blocks class 3 offers
    int m_nPanelBlockName = -1;
    std::string m_strInputSource;        // source of the input whose change started
    std::string m_strInputPin;           // pin number of that input

    void StartPanelProgramming();
    // A new function block placed on an input with "Fn" shows on the page wired in place before
    // its mode is confirmed: leaving the panel puts it into the diagram as shown, as the confirm
    // key would. Nothing for any other state of the page.
    void KeepShownBlock();
    void BuildBlockEditPage(const CItemBase &item);
    void ShowInputOperand(const CItemBase &item, int nCell);
    void ParseCursorGlyph(LcdCode glyph, int nCell);
    int GetOperandLimit(int nSide, int nKind) const;
    panel::CPanelBlocks &PanelBlocks() { return m_panelBlocks; }

private:
    void ProgramKeyBack();
    void ProgramKeySelect();
    void ProgramKeyOk();
    void ProgramValueKey(int up);
    void ProgramCursorKey(int right);
    void ProgramStateZeroValue(int up);
    void ProgramOperandValue(int up);
    void StepOwnOperand(int up, bool bKind);
    void StepFunctionMode(int up);
    void StepGateType(int up);
    void StepInputClass(int up);
    void ApplyInputOperand();
    void StartInputChange();
    void ShowCurrentBlock(int nCursor);
    void SetProgramItem(CItemBase *pItem);
    void TakeProgramBackup();
    // The edit open on the programming page begins, or ends confirmed: the project is marked
    // modified when it stores otherwise than when the edit began.
    void BeginProgramEdit();
    void ConfirmProgramEdit();
    void AscendProgram();
    void DescendProgram(int nCell);
    void CompleteProgram();
    void ShowChangedBlock(CItemBase *pItem);
    int HomeCell() const;
    bool IsProgramInputCell(int nCell) const;
    std::string FedBlockName() const;

    panel::CPanelBlocks m_panelBlocks{m_diagram};
};
