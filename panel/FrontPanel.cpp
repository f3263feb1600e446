/*
 * Drives the emulated controller's panel: mouse and timer events are matched to keys, terminals
 * and analog buttons, and end in changes to the LCD buffer, the simulator's inputs or the
 * diagram's blocks. Handlers that may use held blocks open with a CPanelStep, which goes back to
 * the main menu when a block kept from the previous step is gone. The blinking cursor overwrites a
 * buffer cell, so m_nCursorGlyph keeps the glyph beneath it and has to follow page rebuilds and
 * cursor moves. PrepareLcdWindow refreshes the buffer and picks the first line to show;
 * FinishLcdCursor then adds the cursor, which a later rebuild would wipe out.
 */
#include "panel/FrontPanel.h"

#include "model/Blocks.h"
#include "model/Diagram.h"
#include "model/OperandTable.h"
#include "res/resource.h"
#include "sim/Simulator.h"
#include "sim/ViewTimers.h"

#include <algorithm>
#include <cmath>

// The host may be null: calls through it are then skipped, and Simulating, Online and Running
// answer false.
CFrontPanel::CFrontPanel(CDiagram &diagram, CSimulator &sim, panel::CPanelHost *pHost)
    : m_diagram(diagram), m_sim(sim), m_pHost(pHost)
{
    m_lcd.fill(lcd::kBlank);
}

// ===== Host =====

void CFrontPanel::SetCursor(int nCursorId)
{
    if (m_pHost)
        m_pHost->SetPanelCursor(nCursorId);
}

void CFrontPanel::StartTimer(int nId, bool bAlternate)
{
    if (m_pHost)
        m_pHost->StartTimer(nId, bAlternate);
}

void CFrontPanel::StopTimer(int nId)
{
    if (m_pHost)
        m_pHost->StopTimer(nId);
}

bool CFrontPanel::Simulating() const
{
    return m_pHost && m_pHost->IsSimulating();
}

bool CFrontPanel::Online() const
{
    return m_pHost && m_pHost->IsOnline();
}

bool CFrontPanel::Running() const
{
    return m_pHost && m_pHost->IsRunning();
}

// ===== Blocks shown =====

namespace {

// The cursor of a page that waits for the controller.
constexpr LcdCode kBusyMark = 289; // "*"

// Checks the panel's blocks as a step of the panel begins and notes them as it ends.
class CPanelStep
{
public:
    explicit CPanelStep(CFrontPanel &panel) : m_panel(panel) { m_panel.CheckHeldBlocks(); }
    // Being in the destructor, the notes are taken on every early return too. Steps may nest, as
    // when OnPanelLButtonUp calls RunKey; the inner one checks and notes again, and the outer one
    // notes the final state.
    ~CPanelStep() { m_panel.NoteHeldBlocks(); }
    CPanelStep(const CPanelStep &) = delete;
    CPanelStep &operator=(const CPanelStep &) = delete;

private:
    CFrontPanel &m_panel;
};

} // namespace

CFrontPanel::CHeldBlock CFrontPanel::HoldOf(const CItemBase *pBlock) const
{
    if (pBlock == nullptr)
        return {};
    // A block outside the diagram is the panel's own, built on it; only the diagram's are read.
    if (!m_panelBlocks.IsInDiagram(pBlock))
        return {pBlock, {}, 0, true};
    return {pBlock, pBlock->m_strName, pBlock->m_nType, false};
}

bool CFrontPanel::IsStillHeld(const CItemBase *pBlock, const CHeldBlock &held) const
{
    // A block set since the last step is the setter's word; only what a step left behind can
    // have been replaced meanwhile. The address is compared before the block is read, and a new
    // block at a freed block's address shows by its name or kind.
    if (pBlock == nullptr || pBlock != held.pBlock || held.bOutside)
        return true;
    return m_diagram.m_items.IndexOf(pBlock) >= 0 && pBlock->m_strName == held.strName &&
           pBlock->m_nType == held.nType;
}

void CFrontPanel::CheckHeldBlocks()
{
    bool held = IsStillHeld(m_nPanelItem, m_heldItem);
    // Lists of different length mean that the parameter blocks were set anew since the last step,
    // so there is nothing to compare position by position. The loop ends at the first block that
    // is gone.
    if (m_paramBlocks.size() == m_heldParamBlocks.size())
        for (std::size_t i = 0; held && i < m_paramBlocks.size(); ++i)
            held = IsStillHeld(m_paramBlocks[i], m_heldParamBlocks[i]);
    if (!held)
        ResetToMainMenu();
}

// Keeps the parameter blocks in list order, since CheckHeldBlocks compares them by index.
void CFrontPanel::NoteHeldBlocks()
{
    m_heldItem = HoldOf(m_nPanelItem);
    m_heldParamBlocks.clear();
    for (const CItemBase *pBlock : m_paramBlocks)
        m_heldParamBlocks.push_back(HoldOf(pBlock));
}

void CFrontPanel::ResetToMainMenu()
{
    // The wait is dropped directly and not through EndPageWait, which would rebuild a page that is
    // about to be left.
    m_pPageWait.reset();
    m_bPageWaiting = 0;
    m_nPanelItem = nullptr;
    m_paramBlocks.clear();
    m_nParamBlockPos = 0;
    m_bParamFromProgram = 0;
    m_pPanelItemBackup.reset();
    m_panelPath.clear();
    m_strInputSource.clear();
    m_strInputPin.clear();
    // With the pointers cleared, noting now leaves no old block for the next step to compare with.
    // On a screen other than the menu that is all: the display stays as it is.
    NoteHeldBlocks();
    if (m_nLcdScreen != 2)
        return;
    // The long press ends here as well, or its next tick would act on the menu just entered.
    StopTimer(viewtimers::kLongPress);
    m_bLongPress = 0;
    m_nLongPressTicks = 0;
    EnterMenu();
    Repaint();
}

void CFrontPanel::DiagramReplaced()
{
    // Only a panel that holds something of the old diagram is sent back to the menu; otherwise the
    // page stays and the notes are renewed.
    if (m_nPanelItem || !m_paramBlocks.empty() || !m_panelPath.empty() || m_pPanelItemBackup ||
        !m_strInputSource.empty()) {
        ResetToMainMenu();
        return;
    }
    NoteHeldBlocks();
}

// ===== Waiting for the controller =====

void CFrontPanel::BeginPageWait()
{
    // The pointer is a token and its value is not read: the wait lasts as long as the token lives.
    // Beginning another wait replaces it, so functions handed out for the earlier one turn false.
    m_pPageWait = std::make_shared<const int>(0);
    m_bPageWaiting = 1;
    Repaint();
}

void CFrontPanel::EndPageWait()
{
    // The token goes first, even when no page is marked as waiting, so a late answer finds its
    // wait over.
    m_pPageWait.reset();
    if (!m_bPageWaiting)
        return;
    m_bPageWaiting = 0;
    // The page shows what the exchanges left: new values, or the edit still open.
    switch (m_nLcdMenuPage) {
    case 5:
    case 8: BuildClockPage(); break;
    case 7: BuildStationPage(); break;
    case 9: BuildAnalogSettingsPage(); break;
    default: break;
    }
    // The rebuild may have changed the cell under the cursor, so its glyph is stored again; the
    // run screen and the main menu (page 0) are left out.
    if (m_nLcdScreen == 2 && m_nLcdMenuPage != 0)
        StoreCursorGlyph();
    Repaint();
}

void CFrontPanel::CancelPageWait()
{
    EndPageWait();
}

std::function<bool()> CFrontPanel::PageWaitHolds() const
{
    // Without a wait the result is an empty function, which a caller must test before calling,
    // since calling it throws. Otherwise it holds the token weakly: it neither prolongs the wait
    // nor touches the panel, and answers false once the token is gone.
    if (!m_pPageWait)
        return {};
    return [wait = std::weak_ptr<const int>(m_pPageWait)] { return !wait.expired(); };
}

// ===== Layout and hit tests =====

int CFrontPanel::KeyRegionSlot(int nKey)
{
    // The region slots keep the controller's order of the cross keys.
    static constexpr std::array<int, panel::kKeys> kSlotOfKey{0, 1, 2, 3, 7, 6, 4, 5};
    // Keys 0 to 3 keep their number, 4 and 5 go to slots 7 and 6, and 6 and 7 to slots 4 and 5. A
    // key out of range gives -1, which must not reach an index.
    return nKey >= 0 && nKey < panel::kKeys ? kSlotOfKey[static_cast<std::size_t>(nKey)] : -1;
}

void CFrontPanel::ComputePanelLayout(int nModelFlags, bool bLive, int nScreenWidth, int nExpansionUnits)
{
    m_nModelFlags = nModelFlags;
    m_bLive = bLive;
    m_nScreenWidth = nScreenWidth;
    // A count outside 1..3 is kept as 0, and HitTestRects with flag 1 then finds no expansion
    // terminal. The count does not enter the layout itself.
    m_nExpansionUnits = nExpansionUnits >= 1 && nExpansionUnits <= 3 ? nExpansionUnits : 0;
    m_layout = panel::ComputeLayout({m_sizePanel.width(), m_sizePanel.height(), nModelFlags, bLive, nScreenWidth});
    m_rcLcdCells = m_layout.rcLcdCells;
    m_rcInputI = m_layout.rcInputI;
    m_rcOutputQ = m_layout.rcOutputQ;
    m_rcInputX = m_layout.rcInputX;
    m_rcOutputY = m_layout.rcOutputY;
    m_rcAnalogDigits = m_layout.rcAnalogDigits;
    m_rcAnalogButtons = m_layout.rcAnalogButtons;
    m_ptKeyBitmaps = m_layout.ptKeyBitmaps;
    for (int key = 0; key < panel::kKeys; ++key)
        m_rgnKeys[static_cast<std::size_t>(KeyRegionSlot(key))] =
            QRegion(m_layout.keyPolygons[static_cast<std::size_t>(key)], Qt::WindingFill);
}

// Goes through the keys in order, so the lowest key wins where regions overlap; -1 means no key.
int CFrontPanel::HitTestPanelKey(CPoint point) const
{
    for (int key = 0; key < panel::kKeys; ++key)
        if (m_rgnKeys[static_cast<std::size_t>(KeyRegionSlot(key))].contains(point.ToQPoint()))
            return key;
    return -1;
}

int CFrontPanel::HitTestRects(const std::deque<CRect> &rects, CPoint point, int nFlag) const
{
    std::size_t count = rects.size();
    // Each expansion unit brings four terminals: with 2 units only the first 8 rectangles count.
    // The minimum keeps the bound inside the list when it is shorter.
    if (nFlag == 1)
        count = std::min(count, static_cast<std::size_t>(4 * m_nExpansionUnits));
    for (std::size_t i = 0; i < count; ++i)
        if (rects[i].PtInRect(point))
            return static_cast<int>(i);
    return -1;
}

// ===== LCD =====

LcdCode CFrontPanel::CellCode(int nCell) const
{
    return nCell >= 0 && nCell < lcd::kBufferCells ? m_lcd[static_cast<std::size_t>(nCell)] : lcd::kBlank;
}

void CFrontPanel::SetCursorCell(LcdCode code)
{
    if (m_nLcdCursor >= 0 && m_nLcdCursor < lcd::kBufferCells)
        m_lcd[static_cast<std::size_t>(m_nLcdCursor)] = code;
}

void CFrontPanel::MoveLcdCursor(int nCell)
{
    // The old cell gets its glyph back before the cursor leaves; otherwise a solid block drawn by
    // the blink would stay behind.
    SetCursorCell(m_nCursorGlyph);
    m_nLcdCursor = nCell;
    m_nCursorGlyph = CellCode(nCell);
}

// Brings the buffer up to date for the current screen and blink phase and returns the first buffer
// line the window shows. Pages that fit the window return 0.
int CFrontPanel::PrepareLcdWindow()
{
    const CPanelStep step(*this);
    const bool on = m_bLcdBlink != 0;
    if (m_nLcdScreen == 1) {
        // The run screen is rebuilt only while no message is shown and key mode is off.
        if (!m_bHmiKeyMode && m_nHmiCount <= 0) {
            BuildRunScreen();
            if (m_nRunView == 0 && !m_bPasswordPage)
                m_lcd[45] = on ? lcd::kColon : lcd::kBlank;
        }
        // A field that is selected but not yet edited flashes between a solid block and its own
        // glyph; FinishLcdCursor takes over once the edit begins.
        if (m_bHmiFieldCursor && !m_bHmiFieldEdit)
            SetCursorCell(on ? lcd::kSolid : m_nCursorGlyph);
        return 0;
    }
    if (m_nLcdScreen != 2)
        return 0;
    const int page = m_nLcdMenuPage;
    const bool running = Running();
    // The limit keeps the last visible line inside the buffer, whatever the stored top line is.
    if (page == 0)
        return std::clamp(m_nLcdMenuTop, 0, lcd::kBufferLines - lcd::kVisibleLines);
    if (page == 2 && m_nPanelItem && m_nPanelEditState != 2) {
        // The current values follow the simulation; a field being edited keeps its cells. The
        // rebuilt screen has lost the cursor, so its blink phase is shown again.
        BuildParamScreen(m_nPanelItem, -1, -1);
        m_nCursorGlyph = CellCode(m_nLcdCursor);
        if (on && m_nPanelEditState == 0 && !m_bLongPress)
            SetCursorCell(lcd::kSolid);
        return 0;
    }
    if (page == 8 || (page == 5 && running)) {
        // During an edit the cells hold what the user has typed, so the page is not rebuilt and
        // the colon stands still. Otherwise each call reads the clock again and the colon blinks.
        if (m_nPanelEditState == 10) {
            m_lcd[30] = lcd::kColon;
        } else {
            BuildClockPage();
            m_nCursorGlyph = CellCode(m_nLcdCursor);
            m_lcd[30] = on ? lcd::kColon : lcd::kBlank;
        }
        return 0;
    }
    if (page == 11 || (page == 7 && running))
        return std::clamp(m_nLcdListTop, 0, lcd::kBufferLines - lcd::kVisibleLines);
    return 0;
}

// Puts the cursor's current phase into the buffer and returns the cell to underline, or -1 for
// none. A selected position flashes as a solid block, an open edit is underlined in the lit phase.
int CFrontPanel::FinishLcdCursor()
{
    const bool on = m_bLcdBlink != 0;
    int underline = -1;
    if (m_nLcdScreen == 2) {
        if (m_bLongPress)
            return -1;
        // Waiting goes before any edit state: the cursor cell alternates between the busy mark and
        // its glyph, without an underline.
        if (m_bPageWaiting) {
            SetCursorCell(on ? kBusyMark : m_nCursorGlyph);
            return -1;
        }
        if (!on) {
            SetCursorCell(m_nCursorGlyph);
        } else if (m_nPanelEditState == 0) {
            // The clock page outside an edit shows no block cursor; only its colon blinks.
            const bool clockPage = m_nLcdMenuPage == 8 || (m_nLcdMenuPage == 5 && (Simulating() || Online()));
            SetCursorCell(clockPage ? m_nCursorGlyph : lcd::kSolid);
        } else {
            underline = m_nLcdCursor;
        }
    } else if (m_nLcdScreen == 1) {
        if (m_bHmiFieldEdit) {
            if (on)
                underline = m_nLcdCursor;
            else
                SetCursorCell(m_nCursorGlyph);
        }
        if (m_bPasswordPage) {
            if (!on)
                SetCursorCell(m_nCursorGlyph);
            else if (m_nPanelEditState == 10)
                underline = m_nLcdCursor;
            else
                SetCursorCell(lcd::kSolid);
        }
    }
    // The underline is placed by the cursor taken as a window cell; a cursor beyond the cell
    // rectangles has no place to draw it.
    if (underline < 0 || underline >= static_cast<int>(m_rcLcdCells.size()))
        return -1;
    return underline;
}

// ===== Mouse =====

void CFrontPanel::MoveToFirstFieldCell()
{
    // Searches the window from its first cell and saves the glyph found there, which the blink
    // will overwrite. Without a field cell nothing changes.
    for (int i = 0; i < lcd::kWindowCells; ++i)
        if (m_hmiFieldCells[static_cast<std::size_t>(i)]) {
            m_bHmiFieldCursor = 1;
            m_nLcdCursor = i;
            m_nCursorGlyph = m_lcd[static_cast<std::size_t>(i)];
            return;
        }
}

// Records the pressed key and sets the mouse cursor. Only key 1 acts on the press itself, and only
// on the run screen outside the password page; OnPanelLButtonUp hands keys to RunKey on release.
void CFrontPanel::OnPanelLButtonDown(unsigned int nFlags, CPoint point)
{
    const CPanelStep step(*this);
    m_nPressedKey = HitTestPanelKey(point);
    if (m_nPressedKey >= 0) {
        SetCursor(IDCUR_HAND);
        m_bLButtonDown = 1;
    }
    if (Simulating()) {
        if (HitTestRects(m_rcInputI, point, 0) >= 0 || HitTestRects(m_rcInputX, point, 1) >= 0)
            SetCursor(IDCUR_HAND);
        for (int k = 0; k < static_cast<int>(m_rcAnalogButtons.size()); ++k)
            if (m_rcAnalogButtons[static_cast<std::size_t>(k)].PtInRect(point)) {
                SetCursor(IDCUR_HAND);
                m_nPressedAnalogButton = k;
                break;
            }
    }
    if (m_bPanelPick)
        SetCursor(IDCUR_PICK);

    if (m_nPressedKey != 1 || m_nLcdScreen != 1 || m_bPasswordPage)
        return;
    if (m_nHmiCount > 0) {
        // With a message shown, successive presses go one stage further: the first turns on key
        // mode and selects the first field, the second opens the edit, the third goes to
        // GetHMICellParam.
        if (!m_bHmiFieldCursor && !m_bHmiFieldEdit) {
            // A message without fields has nothing to edit: the keys keep following the messages.
            if (std::none_of(m_hmiFieldCells.begin(), m_hmiFieldCells.end(), [](int f) { return f != 0; }))
                return;
            HandleHMIFieldKey();
            m_bHmiKeyMode = 1;
            MoveToFirstFieldCell();
        } else if (m_bHmiFieldCursor && !m_bHmiFieldEdit) {
            m_bHmiFieldEdit = 1;
            EditHMICellParam();
        } else if (m_bHmiFieldEdit) {
            GetHMICellParam();
        }
        return;
    }
    // Holding the key starts a timer whose tick turns on key mode; a release before it stops the
    // timer. The flags must equal the left button alone, so a press with another flag set starts
    // nothing.
    if (nFlags == panel::kLeftButtonFlag && !m_bHmiKeyMode) {
        if (Online()) {
            StopTimer(viewtimers::kConnection);
            StartTimer(viewtimers::kHmiKey, true);
            // This value marks that the connection timer was stopped for the press, so that
            // OnPanelLButtonUp knows to start it again.
            m_nPanelEditState = 9999;
        } else {
            StartTimer(viewtimers::kHmiKey);
        }
        return;
    }
    if (!m_bHmiKeyMode && !m_bHmiFieldCursor) {
        if (m_bHmiFieldEdit)
            GetHMICellParam();
        return;
    }
    if (!m_bHmiFieldCursor) {
        MoveToFirstFieldCell();
    } else if (!m_bHmiFieldEdit) {
        if (Simulating())
            HandleHMIFieldKey();
        m_bHmiFieldEdit = 1;
        EditHMICellParam();
    } else {
        GetHMICellParam();
    }
}

void CFrontPanel::OnPanelLButtonUp(unsigned int nFlags, CPoint point)
{
    const CPanelStep step(*this);
    if (m_nLcdScreen == 1 && !m_bHmiKeyMode) {
        StopTimer(viewtimers::kHmiKey);
        if (Online() && m_nPanelEditState == 9999) {
            StartTimer(viewtimers::kConnection);
            m_nPanelEditState = 0;
        }
    }
    m_bLButtonDown = 0;
    const int key = HitTestPanelKey(point);
    if (key >= 0) {
        SetCursor(IDCUR_HAND);
        // A release during a long press opens the main menu in place of the key's own action, and
        // stops the timer so that its tick does not do so again.
        if (m_bLongPress) {
            StopTimer(viewtimers::kLongPress);
            m_nLongPressTicks = 0;
            m_bLongPress = 0;
            BuildMainMenu();
        } else {
            RunKey(key, nFlags, point);
        }
    }
    // Terminals and analog buttons answer whenever the panel is not online, with or without a
    // simulation.
    if (!Online()) {
        if (const int k = HitTestRects(m_rcInputI, point, 0); k >= 0) {
            SetCursor(IDCUR_HAND);
            ToggleInputTerminal(k, false);
        }
        if (const int k = HitTestRects(m_rcInputX, point, 1); k >= 0) {
            SetCursor(IDCUR_HAND);
            ToggleInputTerminal(k, true);
        }
        m_nPressedAnalogButton = -1;
        for (int k = 0; k < static_cast<int>(m_rcAnalogButtons.size()); ++k)
            if (m_rcAnalogButtons[static_cast<std::size_t>(k)].PtInRect(point)) {
                SetCursor(IDCUR_HAND);
                // The buttons stand in threes, one group for each channel: button 7 is 7 / 3 = 2
                // and 7 % 3 = 1, the third channel's step down.
                AdjustAnalog(k / 3, k % 3);
            }
    }
    if (m_bPanelPick)
        SetCursor(IDCUR_PICK);
    if (m_pHost)
        m_pHost->Repaint();
}

void CFrontPanel::OnPanelMouseMove(unsigned int nFlags, CPoint point)
{
    // The button counts as down only while it is held over a key, so dragging off the key releases
    // it.
    m_bLButtonDown = 0;
    if (m_bPanelPick) {
        SetCursor(IDCUR_PICK);
        return;
    }
    m_nPressedKey = HitTestPanelKey(point);
    if (m_nPressedKey >= 0) {
        SetCursor(IDCUR_HAND);
        if (nFlags == panel::kLeftButtonFlag)
            m_bLButtonDown = 1;
    }
    if (Simulating()) {
        bool onButton = false;
        for (const CRect &r : m_rcAnalogButtons)
            onButton = onButton || r.PtInRect(point);
        if (onButton || HitTestRects(m_rcInputI, point, 0) >= 0 || HitTestRects(m_rcInputX, point, 1) >= 0)
            SetCursor(IDCUR_HAND);
    }
}

void CFrontPanel::OnPanelRButtonDown(unsigned int /*nFlags*/, CPoint /*point*/)
{
    if (m_nLcdScreen == 1) {
        if (m_nHmiCount > 0)
            return;
        if (!m_bHmiKeyMode)
            m_bPanelPick = m_bPanelPick ? 0 : 1;
    } else if (!m_bHmiKeyMode && m_nLcdCursor == 0 && m_nLcdMenuPage == 2) {
        m_bPanelPick = m_bPanelPick ? 0 : 1;
    }
    if (m_bPanelPick)
        SetCursor(IDCUR_PICK);
}

void CFrontPanel::ToggleInputTerminal(int k, bool bX)
{
    auto &image = bX ? m_sim.m_ioX : m_sim.m_ioI;
    if (k < 0 || k >= static_cast<int>(image.size()))
        return;
    // The terminal's value flips even when no block of that name exists or the block is forced; a
    // forced block keeps its state. The index counts from 0 and the name from 1, so index 4 looks
    // for number 5.
    int &value = image[static_cast<std::size_t>(k)];
    value = value == 0 ? 1 : 0;
    const std::string name = (bX ? "X" : "I") + FormatIoNumber(k + 1);
    CItemBase *item = m_diagram.m_items.GetAt(m_diagram.m_items.FindByName(name));
    if (item == nullptr || item->m_bForced)
        return;
    if (auto *input = dynamic_cast<CInput *>(item))
        input->m_nRunValue = 1;
    else if (auto *x = dynamic_cast<CX *>(item))
        x->m_nRunValue = 1;
    // The old state is saved before the new one is written, so the change between the two stays
    // visible.
    item->m_nPrevState = item->m_nState;
    item->m_nState = value;
}

// Digit 0 steps the units, 2 the tenths and 3 the hundredths; any other digit returns the value as
// it was. A step past the range is refused rather than cut to the limit: 9.5 with the units
// stepped up stays 9.5.
float CFrontPanel::StepAnalogValue(float v, int nDigit, bool bUp)
{
    // The controller computes in single precision and steps the hundredths, cut toward zero.
    const auto hundredths = [v](float delta) {
        // A tenth up from 2.5 gives 250 + 10 + 0.1 = 260.1, cut to 260 and so 2.6. The 0.1 keeps a
        // product that falls just under a whole number from losing a hundredth.
        return static_cast<float>(std::trunc(v * 100.0f + delta + 0.1f)) * 0.01f;
    };
    if (!bUp) {
        if (nDigit == 0 && v >= 1.0f)
            return v - 1.0f;
        if (nDigit == 2 && v >= 0.1f)
            return hundredths(-10.0f);
        if (nDigit == 3 && v >= 0.01f)
            return hundredths(-1.0f);
        return v;
    }
    if (nDigit == 0 && v < 9.0f)
        return v + 1.0f;
    if (nDigit == 2 && v < 9.9f)
        return hundredths(10.0f);
    if (nDigit == 3 && v < 9.99f)
        return hundredths(1.0f);
    return v;
}

void CFrontPanel::AdjustAnalog(int nChannel, int nButton)
{
    if (nChannel < 0 || nChannel >= static_cast<int>(m_anAnalogDigit.size()))
        return;
    int &digit = m_anAnalogDigit[static_cast<std::size_t>(nChannel)];
    if (nButton == 0) {
        // The choice goes from 0 to 2 to 3 and back to 0, the three digits StepAnalogValue can
        // step.
        digit = digit == 0 ? 2 : digit == 2 ? 3 : 0;
        return;
    }
    const float value = StepAnalogValue(m_sim.m_fAnalogIn[static_cast<std::size_t>(nChannel)], digit, nButton == 2);
    if (Simulating()) {
        // The run's value: the block keeps its own, and the project is as it was.
        m_sim.SetAnalogIn(nChannel, value);
        return;
    }
    m_sim.m_fAnalogIn[static_cast<std::size_t>(nChannel)] = value;
    // The project stores the value in the channel's analog input block.
    if (CAinput *ai = m_sim.AnalogInputBlock(nChannel); ai && ai->m_fValue != value) {
        ai->m_fValue = value;
        if (m_pHost)
            m_pHost->MarkModified();
    }
}

// ===== Keys =====

void CFrontPanel::RunKey(int nKey, unsigned int nFlags, CPoint point)
{
    const CPanelStep step(*this);
    // While the page waits, key 2 ends the wait and the other keys are swallowed, so the edit
    // cannot change under a pending exchange.
    if (m_bPageWaiting) {
        if (nKey == 2)
            CancelPageWait();
        return;
    }
    // The parameters of a running program are only shown: say so rather than ignore the key.
    const bool editKey = nKey == 1 || nKey == 3 || nKey == 4 || nKey == 5;
    // The hint does not end the step: the key still goes to its handler below. In pick mode no
    // hint is given.
    if (editKey && m_nLcdScreen == 2 && m_nLcdMenuPage == 2 && m_nPanelItem && !m_bPanelPick &&
        (Simulating() || Online()) && m_pHost)
        m_pHost->ShowHint(IDS_PANEL_PARAMS_LIVE);
    switch (nKey) {
    case 0: OnPanelKeyNone(nFlags, point); break;
    case 1: OnPanelKeySelect(nFlags, point); break;
    case 2: OnPanelKeyBack(); break;
    case 3: OnPanelKeyOk(nFlags, point); break;
    case 4: OnPanelKeyPlus(nFlags, point); break;
    case 5: OnPanelKeyMinus(nFlags, point); break;
    case 6: OnPanelKeyLeft(nFlags, point); break;
    case 7: OnPanelKeyRight(nFlags, point); break;
    default: break;
    }
}


// ===== Timers =====

void CFrontPanel::OnLcdBlinkTick()
{
    // Only the phase flips here; the buffer changes when PrepareLcdWindow and FinishLcdCursor next
    // read it.
    m_bLcdBlink = m_bLcdBlink ? 0 : 1;
    if (m_pHost)
        m_pHost->Repaint();
}

void CFrontPanel::OnHmiKeyTick()
{
    const CPanelStep step(*this);
    // The timer serves one press only. Key mode then makes OnPanelLButtonUp skip its own restart
    // of the connection timer, so that timer is started here and the mark left by the press is
    // cleared.
    StopTimer(viewtimers::kHmiKey);
    m_bHmiKeyMode = 1;
    StepHMIMessage(1, 1);
    m_nPanelEditState = 0;
    StartTimer(viewtimers::kConnection);
    if (m_pHost)
        m_pHost->Repaint();
}

void CFrontPanel::OnLongPressTick()
{
    const CPanelStep step(*this);
    // The count starts from 0, so the first tick already reaches 1 and opens the main menu.
    // Clearing the long-press flag keeps the release from opening it a second time.
    ++m_nLongPressTicks;
    if (m_nLongPressTicks < 1)
        return;
    StopTimer(viewtimers::kLongPress);
    m_nPanelEditState = 0;
    m_bLongPress = 0;
    m_nLongPressTicks = 0;
    BuildMainMenu();
}
