// The eight keys of the emulated controller: which page operation runs for the screen, page, edit
// state and cursor cell. The pages themselves are built in MenuPages, ClockPage and SettingsPages.
#include "panel/FrontPanel.h"

#include "model/Item.h"
#include "sim/ViewTimers.h"

#include <algorithm>

namespace {

// Turns key presses into page operations by testing the screen (1 run, 2 menu), the menu page, the
// edit state and the cursor cell. Plus and minus meet in ValueKey and left and right in CursorKey,
// while Back, Select and OK decide for themselves. Select puts a page into edit state 10, value
// keys then change m_anEditCells or the clock fields, and OK hands over to the apply functions.
// Pages 4 to 7 mean different things while running, because the main menu is shorter then. After a
// rebuild or a cursor move the glyph under the cursor must be stored again.
constexpr LcdCode kMasked = 289;
// Code of the digit 0: 48 + 247.
constexpr LcdCode kZero = 295;

// The clock page's edit cells, in right-key order.
constexpr std::array<int, 6> kClockCells{13, 14, 17, 20, 29, 32};

// Steps by one and wraps at the ends: with 0..9, up from 9 gives 0 and down from 0 gives 9. A
// value beyond the limit in the direction of the step also lands on the opposite end.
int StepRing(int value, int lo, int hi, int up)
{
    if (up)
        return value >= hi ? lo : value + 1;
    return value <= lo ? hi : value - 1;
}

} // namespace

void CFrontPanel::OnPanelKeyNone(unsigned int, CPoint) {}

// ===== Back =====

void CFrontPanel::OnPanelKeyBack()
{
    if (m_bPanelPick)
        return;
    if (m_nLcdScreen == 1) {
        const bool live = Simulating() || Online();
        // Each press undoes one level: first the field edit, then the field cursor, then the key
        // mode itself.
        if (m_bHmiKeyMode) {
            if (m_bHmiFieldEdit) {
                m_bHmiFieldEdit = 0;
                // The edited cells give way to the values the screen really holds.
                SetCursorCell(m_nCursorGlyph);
                ShowHMIScreen(m_nHmiScreen);
            } else if (m_bHmiFieldCursor) {
                SetCursorCell(m_nCursorGlyph);
                m_bHmiFieldCursor = 0;
            } else {
                // Leaving the key mode leads to the run screen without HMI screens and to the menu
                // with them.
                m_bHmiKeyMode = 0;
                if (m_nHmiCount == 0)
                    BuildRunScreen();
                else
                    EnterMenu();
            }
        } else if (!live) {
            if (m_bPasswordPage) {
                // The first press ends the digit entry and keeps the password page; the next one
                // closes it.
                if (m_nPanelEditState == 10) {
                    m_nPanelEditState = 0;
                    BuildPasswordPage();
                    StoreCursorGlyph();
                } else {
                    m_bPasswordPage = 0;
                    BuildRunScreen();
                }
            } else {
                EnterMenu();
            }
        } else if (m_nHmiCount == 0) {
            EnterMenu();
        } else if (m_bPasswordPage) {
            if (m_nPanelEditState == 10) {
                m_nPanelEditState = -1;
                BuildPasswordPage();
                StoreCursorGlyph();
            } else {
                m_bPasswordPage = 0;
            }
        } else if (StoredPassword() != 0) {
            // Reached only when live with HMI screens: a stored password puts the password page in
            // front of the menu.
            m_bPasswordPage = 1;
            std::fill_n(m_lcd.begin(), lcd::kWindowCells, lcd::kBlank);
            m_anEditCells.fill(0);
            BuildPasswordPage();
            m_nLcdCursor = 31;
            // A negative stored password starts with the digit 0 under the cursor, a positive one
            // with the masking code.
            m_nCursorGlyph = StoredPassword() < 0 ? kZero : kMasked;
        } else {
            EnterMenu();
        }
        Repaint();
        return;
    }
    if (m_nLcdScreen != 2)
        return;
    const int page = m_nLcdMenuPage;
    const bool editing = m_nPanelEditState == 10;
    const bool running = Running();
    if (page == 0) {
        m_nLcdScreen = 1;
        m_nPanelEditState = -1;
        // With HMI screens only the screen number and edit state change here; no run view is
        // built.
        if (m_nHmiCount == 0)
            BuildRunScreen();
    } else if (page == 1) {
        // Programming from the keys: only leaving the page is handled until it is built.
        if (m_nPanelEditState == 0) {
            m_nLcdMenuPage = 0;
            m_nLcdCursor = 0;
            BuildMainMenu();
            m_nCursorGlyph = lcd::kMenuMarker;
        }
    } else if (page == 2) {
        // Outside an edit, or without an item, the page closes. Otherwise the parameter screen is
        // drawn again and ApplyParamEdit is not called.
        if (m_nPanelEditState == 0 || !m_nPanelItem) {
            m_nPanelEditState = 0;
            BuildMainMenu();
            m_nLcdMenuPage = 0;
            m_nLcdCursor = 12;
            // The marker is written after BuildMainMenu has blanked the buffer and before
            // StoreCursorGlyph reads it, so it becomes the stored glyph.
            m_lcd[12] = lcd::kMenuMarker;
            // Stopping and starting makes the timer's interval begin anew.
            StopTimer(viewtimers::kConnection);
            StartTimer(viewtimers::kConnection);
            StoreCursorGlyph();
        } else {
            m_nPanelEditState = 0;
            BuildParamScreen(m_nPanelItem, -1, -1);
            StoreCursorGlyph();
        }
    } else if (editing) {
        // Leaves the edit without applying it and stays on the page. The builder depends on the
        // running state, since page 7 is the station page when stopped and the language page when
        // running.
        m_nPanelEditState = 0;
        if (page == 7 && !running)
            BuildStationPage();
        else if (page == 8 || (page == 5 && running))
            BuildClockPage();
        else if (page == 9)
            BuildAnalogSettingsPage();
        else if (page == 10 || (page == 6 && running))
            BuildPasswordPage();
        else if (page == 11 || (page == 7 && running))
            BuildLanguagePage();
        else
            return Repaint();
        StoreCursorGlyph();
    } else {
        if (page == 7)
            m_nStationScreen = 1;
        ReturnToMainMenu();
    }
    Repaint();
}

// ===== Select =====

void CFrontPanel::OnPanelKeySelect(unsigned int, CPoint)
{
    bool repaint = false;
    if (m_nLcdScreen == 1 && m_bPasswordPage) {
        // The digits are cleared only when entry begins; pressing Select again during entry keeps
        // those already typed.
        if (m_nPanelEditState != 10)
            m_anEditCells.fill(0);
        m_nPanelEditState = 10;
        BuildPasswordPage();
        StoreCursorGlyph();
        repaint = true;
    }
    if (m_nLcdScreen != 2 || m_bPanelPick) {
        if (repaint)
            Repaint();
        return;
    }
    const bool running = Running();
    switch (m_nLcdMenuPage) {
    case 2:
        // Parameters can be edited from the keys only while neither simulating nor online, and not
        // with the cursor on cell 0.
        if (!m_nPanelItem || Simulating() || Online() || m_nLcdCursor == 0)
            return;
        if (m_nPanelEditState == 0) {
            // The first press starts the edit: the glyph under the cursor is put back and the
            // cell's current value is fetched. Further presses go to CycleParamSource.
            m_nPanelEditState = 2;
            SetCursorCell(m_nCursorGlyph);
            m_nParamCellValue = GetCellValue(m_nPanelItem, m_nLcdCursor);
        } else if (m_nPanelEditState == 2) {
            CycleParamSource();
        }
        break;
    case 5:
    case 8:
        // The clock can be edited only online. Page 5 is the clock page only while running.
        if ((m_nLcdMenuPage == 5 && !running) || !Online() || !m_pHost)
            return;
        {
            // One reading supplies every field, so they belong to the same moment.
            const panel::ClockValues c = m_pHost->ControllerClock();
            const int year = std::clamp(c.nYear, 0, 99);
            // The year is edited as two digits in cells 13 and 14, so 31 becomes 3 and 1. The
            // other fields are edited as whole numbers.
            m_anEditCells[13] = year / 10;
            m_anEditCells[14] = year % 10;
            m_nEditMonth = c.nMonth;
            m_nEditDay = c.nDay;
            m_nEditHour = c.nHour;
            m_nEditMinute = c.nMinute;
            m_nEditWeekday = c.nWeekday;
        }
        m_nPanelEditState = 10;
        BuildClockPage();
        StoreCursorGlyph();
        break;
    case 6:
        if (!running)
            return;
        m_anEditCells.fill(0);
        m_nPanelEditState = 10;
        BuildPasswordPage();
        StoreCursorGlyph();
        break;
    case 7:
        // Once editing, Select does nothing here, so the edit cells are not loaded again over
        // values already changed.
        if (running || m_nPanelEditState == 10)
            return;
        LoadStationEditCells();
        m_nPanelEditState = 10;
        BuildStationPage();
        StoreCursorGlyph();
        break;
    case 9:
        // The cells are loaded before the page is built, and the glyph is stored last because it
        // is read from the finished page.
        LoadAnalogEditCells();
        m_nPanelEditState = 10;
        BuildAnalogSettingsPage();
        StoreCursorGlyph();
        break;
    case 10:
        m_nPanelEditState = 10;
        BuildPasswordPage();
        StoreCursorGlyph();
        break;
    default:
        if (!repaint)
            return;
        break;
    }
    Repaint();
}

// ===== Confirm =====

void CFrontPanel::OnPanelKeyOk(unsigned int, CPoint)
{
    if (m_bPanelPick)
        return;
    if (m_nLcdScreen == 1) {
        if (m_bHmiFieldEdit) {
            ShowHMIMessage();
            return;
        }
        if (m_bPasswordPage && m_nPanelEditState == 10) {
            // Cells 4 to 7 hold the digits from thousands to units: 1, 2, 3, 4 make 1234.
            const int n = m_anEditCells[4] * 1000 + m_anEditCells[5] * 100 + m_anEditCells[6] * 10 + m_anEditCells[7];
            if (n == StoredPassword()) {
                // A match sets the same state as EnterMenu: page 0, first line, marker as cursor
                // glyph.
                m_bPasswordPage = 0;
                m_nPanelEditState = 0;
                m_nLcdMenuPage = 0;
                m_nLcdCursor = 0;
                m_nLcdMenuTop = 0;
                m_nCursorGlyph = lcd::kMenuMarker;
                m_nLcdScreen = 2;
                BuildMainMenu();
            } else {
                // A wrong number leaves the password page up but ends the entry, so Select has to
                // start a new one with cleared digits.
                m_nPanelEditState = -1;
                BuildPasswordPage();
                StoreCursorGlyph();
            }
        }
        Repaint();
        return;
    }
    if (m_nLcdScreen != 2)
        return;
    if (m_nLcdMenuPage == 0) {
        // The flag is raised by ShowLockNotice; while it is set, OK only resets the edit state
        // instead of opening the line.
        if (m_bLongPress)
            m_nPanelEditState = 0;
        else
            MainMenuEntry(m_nLcdCursor / lcd::kColumns);
    } else {
        MenuPageOk();
    }
    Repaint();
}

// A page number is the menu line plus one, and the line's entry depends on whether the controller
// runs. Page 4 therefore writes the program while running and clears it when stopped. Any change
// to the order of the main menu has to be repeated here.
void CFrontPanel::MenuPageOk()
{
    const bool running = Running();
    switch (m_nLcdMenuPage) {
    case 1: break; // programming from the keys plugs in here
    case 2:
        if (m_nPanelItem && m_nPanelEditState == 2)
            ApplyParamEdit();
        break;
    case 3: MenuRunStop(); break;
    case 4:
        if (running)
            MenuWriteProgram();
        else
            MenuClearProgram();
        break;
    case 5:
        if (running)
            ApplyClock();
        else
            MenuWriteProgram();
        break;
    case 6:
        if (running)
            CheckPassword();
        else
            MenuReadProgram();
        break;
    case 7:
        if (running)
            MenuSetLanguage();
        else
            ApplyStationPage();
        break;
    case 8: ApplyClock(); break;
    case 9: ApplyAnalogSettings(); break;
    case 10: CheckPassword(); break;
    case 11: MenuSetLanguage(); break;
    case 12: LeaveSettingsPage(); break;
    default: break;
    }
}

// ===== Plus and minus =====

void CFrontPanel::OnPanelKeyPlus(unsigned int, CPoint)
{
    // The argument means up: a higher value where one is edited, but a step towards the first line
    // where a cursor moves.
    ValueKey(1);
}

void CFrontPanel::OnPanelKeyMinus(unsigned int, CPoint)
{
    ValueKey(0);
}

void CFrontPanel::StepRunScreen(int up)
{
    // Without HMI screens the six run views turn in a ring, so plus on view 5 shows view 0. In HMI
    // key mode this happens only while m_bPanelPick is set.
    if (m_nHmiCount == 0 && (m_bPanelPick || !m_bHmiKeyMode)) {
        m_nRunView = StepRing(m_nRunView, 0, 5, up);
        BuildRunScreen();
    }
    if (m_bPasswordPage) {
        if (m_nPanelEditState == 10 && !m_bPanelPick)
            StepPasswordDigit(up);
    }
    if (!m_bPasswordPage) {
        // Plus turns to the lower screen number and minus to the higher one. An open field edit
        // takes precedence over a field cursor.
        if (m_bHmiKeyMode && !m_bHmiFieldCursor && !m_bHmiFieldEdit && m_nHmiCount == 0)
            up ? StepHMIMessage(m_nHmiScreen - 1, 0) : StepHMIMessage(m_nHmiScreen + 1, 1);
        else if (m_bHmiFieldEdit)
            WriteEditOperand(up);
        else if (m_bHmiFieldCursor)
            StepHMIFieldLine(up);
    }
    Repaint();
}

void CFrontPanel::StepMainMenuCursor(int up)
{
    // Index of the last label BuildMainMenu writes in either state: seven lines while running,
    // twelve otherwise.
    const int lastLine = Running() ? 6 : 11;
    int line = m_nLcdCursor / lcd::kColumns;
    // Rebuilding blanks column 0, which removes a marker drawn on the line the cursor leaves.
    BuildMainMenu();
    if (up) {
        line = std::max(line - 1, 0);
        if (line < m_nLcdMenuTop)
            m_nLcdMenuTop = line;
    } else {
        line = std::min(line + 1, lastLine);
        if (line > 3 && line - m_nLcdMenuTop > 3)
            m_nLcdMenuTop = line - 3;
    }
    m_nLcdCursor = line * lcd::kColumns;
    m_nCursorGlyph = lcd::kMenuMarker;
}

void CFrontPanel::StepLanguageCursor(int up)
{
    // The page is not rebuilt here, so the marker has to be wiped while m_nLcdCursor still points
    // at the old line.
    SetCursorCell(lcd::kBlank);
    int line = m_nLcdCursor / lcd::kColumns;
    if (up) {
        line = std::max(line - 1, 0);
        if (line < m_nLcdListTop)
            m_nLcdListTop = line;
    } else {
        // Languages count from 1 and lines from 0, so the last line is the number of languages
        // minus one.
        line = std::min(line + 1, lcd::kLanguages - 1);
        if (line > 3 && line - m_nLcdListTop > 3)
            m_nLcdListTop = line - 3;
    }
    m_nLcdCursor = line * lcd::kColumns;
    m_nCursorGlyph = lcd::kMenuMarker;
}

void CFrontPanel::ValueKey(int up)
{
    if (m_nLcdScreen == 1)
        return StepRunScreen(up);
    if (m_nLcdScreen != 2)
        return;
    const int page = m_nLcdMenuPage;
    const bool running = Running();
    // Tested before m_bPanelPick, so the parameter page still receives the value keys while that
    // flag is set.
    if (page == 2)
        return StepParamPage(up);
    if (m_bPanelPick)
        return;
    switch (page) {
    case 0: StepMainMenuCursor(up); break;
    case 1: return; // programming from the keys plugs in here
    case 3:
    case 4:
    case 12:
        // While running, page 4 is the write command, which has no choice to move between.
        if (page == 4 && running)
            return;
        SetCursorCell(lcd::kBlank);
        // Only cells 24 and 36 can be chosen, and the cursor does not wrap: plus on 24 and minus
        // on 36 leave it in place.
        m_nLcdCursor = up ? (m_nLcdCursor == 36 ? 24 : m_nLcdCursor) : (m_nLcdCursor == 24 ? 36 : m_nLcdCursor);
        m_nCursorGlyph = lcd::kMenuMarker;
        break;
    case 5:
    case 8:
        if (page == 5 && (!running || !Online()))
            return;
        // Outside the edit state the key changes no field; the page is only drawn again with the
        // current clock.
        if (m_nPanelEditState == 10)
            StepClockField(up);
        BuildClockPage();
        StoreCursorGlyph();
        break;
    case 6:
    case 10:
        if ((page == 6 && !running) || m_nPanelEditState != 10)
            return;
        StepPasswordDigit(up);
        break;
    case 7:
        if (running)
            StepLanguageCursor(up);
        else
            StepSettingsValue(up);
        break;
    case 11: StepLanguageCursor(up); break;
    case 9: StepSettingsValue(up); break;
    default: return;
    }
    Repaint();
}

// The station and analog pages: a value in edit state 10, the cursor otherwise.
void CFrontPanel::StepSettingsValue(int up)
{
    if (m_nPanelEditState != 10)
        return MoveSettingsCursor(up);
    const int cell = m_nLcdCursor;
    // The cell also indexes m_anEditCells, so a cursor outside the four visible lines is refused
    // before the reference is taken.
    if (cell < 0 || cell >= lcd::kWindowCells)
        return;
    int &v = m_anEditCells[static_cast<std::size_t>(cell)];
    if (m_nLcdMenuPage == 7) {
        // Cells 10 and 11 are two separate digits, cell 23 runs from 1 to 3, and cells 35 and 47
        // switch between 0 and 1.
        if (m_nStationScreen == 1) {
            if (cell == 10 || cell == 11)
                v = StepRing(v, 0, 9, up);
            else if (cell == 23)
                v = StepRing(std::clamp(v, 1, 3), 1, 3, up);
            else if (cell == 35 || cell == 47)
                v = v ? 0 : 1;
        } else {
            if (cell == 11) {
                // The value in cell 11 can change only if the model has X inputs or there is no
                // host to ask.
                if (!m_pHost || m_pHost->ModelXInputs() > 0)
                    v = StepRing(std::clamp(v, 0, 3), 0, 3, up);
            } else if (cell == 23 || cell == 35) {
                v = v ? 0 : 1;
            }
        }
        BuildStationPage();
    } else {
        const int column = cell % lcd::kColumns;
        const bool gain = column >= 9;
        // Even lines hold three gain digits in columns 9 to 11. Odd lines hold an offset as sign,
        // tens and units in the same columns, which the branches below handle.
        if (gain && (cell / lcd::kColumns) % 2 == 0) {
            v = StepRing(v, 0, 9, up);
        } else if (column == 9) {
            v = v ? 0 : 1; // sign
        } else if (column == 10) {
            // The offset stays within 50.
            const int units = m_anEditCells[static_cast<std::size_t>(cell) + 1];
            // With units above 0 the tens stop at 4: from 47, plus on the tens gives 07 and not
            // 57. With units 0 they may reach 5.
            v = StepRing(v, 0, units > 0 ? 4 : 5, up);
        } else if (column == 11) {
            const int tens = m_anEditCells[static_cast<std::size_t>(cell) - 1];
            // At 5 tens the units are held at 0, so 50 cannot become 51.
            v = tens >= 5 ? 0 : StepRing(v, 0, 9, up);
        }
        BuildAnalogSettingsPage();
    }
    StoreCursorGlyph();
}

void CFrontPanel::MoveSettingsCursor(int up)
{
    // Puts the glyph back at the old cell, so it must come before the cursor moves.
    SetCursorCell(m_nCursorGlyph);
    const int line = m_nLcdCursor / lcd::kColumns;
    if (m_nLcdMenuPage == 7) {
        if (up) {
            // Plus on the first line wraps to cell 47 on screen 1, while on screen 2 it goes back
            // to the top of screen 1.
            if (line > 0)
                m_nLcdCursor = (line - 1) * lcd::kColumns + 11;
            else if (m_nStationScreen == 1)
                m_nLcdCursor = 47;
            else {
                m_nStationScreen = 1;
                m_nLcdCursor = 11;
            }
        } else if (m_nStationScreen == 1) {
            // From the tens digit in cell 10 the cursor goes to cell 23, the same place as from
            // cell 11.
            if (m_nLcdCursor == 10)
                m_nLcdCursor = 23;
            else if (line < 3)
                m_nLcdCursor = (line + 1) * lcd::kColumns + 11;
            else {
                m_nStationScreen = 2;
                m_nLcdCursor = 11;
            }
        } else {
            // Screen 2 has three lines, so minus runs 11, 23, 35 and then back to 11.
            m_nLcdCursor = line < 2 ? (line + 1) * lcd::kColumns + 11 : 11;
        }
        BuildStationPage();
    } else {
        const int column = m_nLcdCursor % lcd::kColumns;
        if (up) {
            // Within a half the cursor keeps its column; changing halves puts it in cell 11. There
            // is no wrap at the first line of half 0.
            if (line > 0)
                m_nLcdCursor -= lcd::kColumns;
            else if (m_nAnalogHalf == 1) {
                m_nAnalogHalf = 0;
                m_nLcdCursor = 11;
            }
        } else if (line < 3) {
            // The second half is offered unless the host reports a model with exactly two analog
            // inputs.
            m_nLcdCursor += lcd::kColumns;
        } else if (m_nAnalogHalf == 0 && (!m_pHost || m_pHost->ModelAnalogInputs() != 2)) {
            m_nAnalogHalf = 1;
            m_nLcdCursor = 11;
        }
        (void)column;
        BuildAnalogSettingsPage();
    }
    StoreCursorGlyph();
}

// ===== Left and right =====

void CFrontPanel::OnPanelKeyLeft(unsigned int, CPoint)
{
    CursorKey(0);
}

void CFrontPanel::OnPanelKeyRight(unsigned int, CPoint)
{
    CursorKey(1);
}

void CFrontPanel::CursorKey(int right)
{
    if (m_bPanelPick)
        return;
    const int cell = m_nLcdCursor;
    // The order matters: the old glyph is restored at the old cell, then the cursor moves, and
    // only then is the new cell's code stored.
    auto moveTo = [this](int nCell) {
        SetCursorCell(m_nCursorGlyph);
        m_nLcdCursor = nCell;
        StoreCursorGlyph();
    };
    if (m_nLcdScreen == 1) {
        // Off the password page only the HMI field cursor moves.
        if (!m_bPasswordPage) {
            if (m_bHmiFieldCursor || m_bHmiFieldEdit)
                WriteCursorOperand(right);
            return;
        }
        // The four password digits are cells 28 to 31, and the cursor stops at either end.
        if (right && cell >= 28 && cell < 31)
            moveTo(cell + 1);
        else if (!right && cell > 28 && cell <= 31)
            moveTo(cell - 1);
        Repaint();
        return;
    }
    if (m_nLcdScreen != 2)
        return;
    const bool running = Running();
    switch (m_nLcdMenuPage) {
    case 1: break; // programming from the keys plugs in here
    case 2:
        if (!m_nPanelItem)
            return;
        if (!StepParamCursor(right))
            return;
        break;
    case 5:
    case 8: {
        if (m_nPanelEditState != 10 || (m_nLcdMenuPage == 5 && (!running || !Online())))
            break;
        const auto it = std::find(kClockCells.begin(), kClockCells.end(), cell);
        // A cursor that is on none of the edit cells counts as index 0, so right then leads to
        // cell 14 and left to cell 32.
        const auto k = it == kClockCells.end() ? 0 : static_cast<int>(it - kClockCells.begin());
        // Adding 5 modulo 6 steps back by one without going negative: from index 0 it gives 5,
        // which is cell 32.
        const int next = right ? (k + 1) % 6 : (k + 5) % 6;
        moveTo(kClockCells[static_cast<std::size_t>(next)]);
        break;
    }
    case 6:
    case 10:
        if (m_nLcdMenuPage == 6 && (right ? !running : !(Simulating() || Online())))
            break;
        if (right && cell >= 28 && cell < 31)
            moveTo(cell + 1);
        else if (!right && cell > 28 && cell <= 31)
            moveTo(cell - 1);
        break;
    case 7:
        if (running)
            break;
        // Cells 10 and 11 on the first station screen are the only neighbouring digits; the page's
        // other values take one cell each.
        if (right && cell == 10)
            moveTo(11);
        else if (!right && cell == 11 && m_nStationScreen == 1)
            moveTo(10);
        break;
    case 9: {
        const int column = cell % lcd::kColumns;
        const bool gainLine = (cell / lcd::kColumns) % 2 == 0;
        const int first = gainLine ? 9 : 9; // gain 9..11, offset sign 21 (column 9)..23
        // Both kinds of line use columns 9 to 11, so the limits are the same and the cursor never
        // leaves its line.
        if (right && column >= first && column < 11)
            moveTo(cell + 1);
        else if (!right && column > first && column <= 11)
            moveTo(cell - 1);
        break;
    }
    default: break;
    }
    Repaint();
}
