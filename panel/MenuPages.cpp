// The emulated controller's run screen, main menu and its simple pages (run/stop, clear, language,
// option), the lock notice and the menu's program commands.
#include "panel/FrontPanel.h"

#include "model/Diagram.h"
#include "model/Item.h"
#include "model/OperandTable.h"
#include "panel/Calendar.h"
#include "platform/Numbers.h"
#include "sim/Simulator.h"
#include "sim/ViewTimers.h"

#include <algorithm>

namespace {

// Builds the cell codes of the run screen, the main menu and its plain pages, and carries out
// their commands. Builders write into m_lcd at cell = line * 12 + column, and labels start in
// column 1 on the menus so that column 0 stays free for the marker. MainMenuEntry turns a menu
// line into page number line + 1, and ReturnToMainMenu turns that number back into the cursor's
// line. m_nLcdCursor holds the cursor cell and m_nCursorGlyph the code that belongs there, so both
// have to be set again after a page is built.
constexpr LcdCode kDot = 293;
constexpr LcdCode kEquals = 308;
constexpr LcdCode kMark = 482;     // current language, chosen option
constexpr LcdCode kLockMark = 498;
constexpr int kStringNoPort = 62117;

LcdCode Digit(int d)
{
    // Same mapping as CharToLcdCode: '0' is 48, and 48 + 247 = 295, so 7 gives 302. The caller
    // must pass 0..9.
    return static_cast<LcdCode>(295 + d);
}

// Point numbering 1..9, A..F as one hexadecimal character.
LcdCode PointNumber(int n)
{
    // The mask keeps the index inside the 16 characters whatever n is.
    return lcd::CharToLcdCode("0123456789ABCDEF"[n & 15]);
}

LcdCode PointState(int value)
{
    return value != 0 ? lcd::kSolid : lcd::kBlank;
}

} // namespace

// ===== Labels =====

int CFrontPanel::Language() const
{
    // Without a host, or with a number out of range, language 1 is used, so callers can take
    // Language() - 1 as a line index.
    const int language = m_pHost ? m_pHost->LcdLanguage() : 1;
    return language >= 1 && language <= lcd::kLanguages ? language : 1;
}

int CFrontPanel::StoredPassword() const
{
    return m_pHost ? m_pHost->Password() : 0;
}

// Only the label's own cells are written. What follows a shorter label stays as it was, so the
// builders blank the buffer first.
void CFrontPanel::WriteLabel(lcd::Label label, int nCell)
{
    // A label never runs past the end of its line.
    const int lineEnd = (nCell / lcd::kColumns + 1) * lcd::kColumns;
    for (const int code : lcd::LabelCodes(label, Language())) {
        if (nCell >= lineEnd || nCell >= lcd::kBufferCells)
            break;
        m_lcd[static_cast<std::size_t>(nCell++)] = code;
    }
}

void CFrontPanel::WriteWeekdayLabel(int nWeekday, int nCell1, int nCell2)
{
    const std::vector<int> codes = lcd::WeekdayCodes(nWeekday, Language());
    // With fewer than two codes both cells keep what they held.
    if (codes.size() < 2)
        return;
    m_lcd[static_cast<std::size_t>(nCell1)] = codes[0];
    m_lcd[static_cast<std::size_t>(nCell2)] = codes[1];
}

void CFrontPanel::WriteTwoDigits(int nCell, int nValue)
{
    // Clamping keeps both Digit arguments within 0..9; 7 is written as "07" and 120 as "99".
    nValue = std::clamp(nValue, 0, 99);
    m_lcd[static_cast<std::size_t>(nCell)] = Digit(nValue / 10);
    m_lcd[static_cast<std::size_t>(nCell) + 1] = Digit(nValue % 10);
}

// ===== Cursor bookkeeping =====

void CFrontPanel::PlaceCursor(int nCell)
{
    // The cell must be set first, because StoreCursorGlyph reads the code at m_nLcdCursor.
    m_nLcdCursor = nCell;
    StoreCursorGlyph();
}

// Remembers the code under the cursor so that the key handlers can put it back before the cursor
// moves on. Call it after the page is built, or it keeps a code of the previous page.
void CFrontPanel::StoreCursorGlyph()
{
    m_nCursorGlyph = CellCode(m_nLcdCursor);
}

void CFrontPanel::Repaint()
{
    if (m_pHost)
        m_pHost->Repaint();
}

// ===== Run screen =====

void CFrontPanel::BuildRunScreen()
{
    // The screen number, the blanking and the cursor reset take effect even when HMI screens exist
    // and the function returns early.
    m_nLcdScreen = 1;
    std::fill_n(m_lcd.begin(), 120, lcd::kBlank);
    m_nLcdCursor = 0;
    if (m_nHmiCount >= 1)
        return; // the HMI screens own the LCD
    const bool live = Simulating() || Online();
    auto numbering = [this](int nFirstCell, int nFirst, int nCount) {
        for (int k = 0; k < nCount; ++k)
            m_lcd[static_cast<std::size_t>(nFirstCell + k)] = PointNumber(nFirst + k);
    };
    // Writes one cell per element of the image, starting at the given cell: solid for a nonzero
    // state, blank for zero.
    auto states = [this](int nFirstCell, const auto &image) {
        for (std::size_t k = 0; k < image.size(); ++k)
            m_lcd[static_cast<std::size_t>(nFirstCell) + k] = PointState(image[k]);
    };
    panel::ClockValues clock;
    // Online the controller's own clock is shown, otherwise the host's time or, without a host,
    // the system's.
    if (Online() && m_pHost) {
        clock = m_pHost->ControllerClock();
    } else {
        const QDateTime now = m_pHost ? m_pHost->CurrentTime() : QDateTime::currentDateTime();
        // Qt counts Monday as 1 to Sunday as 7, so the remainder makes Sunday 0. The year keeps
        // two digits: 2031 becomes 31.
        clock = {now.date().year() % 100, now.date().month(), now.date().day(), now.date().dayOfWeek() % 7,
                 now.time().hour(), now.time().minute()};
    }
    switch (m_nRunView) {
    case 0:
        if (live) {
            states(0, m_sim.m_ioI);
            states(24, m_sim.m_ioQ);
        }
        numbering(12, 1, 12);
        WriteLabel(live ? lcd::Label::Run : lcd::Label::Stop, 36);
        WriteWeekdayLabel(clock.nWeekday, 41, 42);
        WriteTwoDigits(43, clock.nHour);
        WriteTwoDigits(46, clock.nMinute);
        // Cell 45 is the gap between the hour (43, 44) and the minute (46, 47).
        m_nLcdCursor = 45;
        break;
    case 1: {
        if (live) {
            states(0, m_sim.m_ioX);
            states(24, m_sim.m_ioY);
        }
        numbering(12, 1, 12);
        // The expansion count comes from the controller; more than 3 would run past the line.
        const int dots = m_pHost ? std::clamp(m_pHost->Settings().device[5], 0, 3) : 0;
        for (int k = 0; k < dots; ++k)
            m_lcd[static_cast<std::size_t>(36 + k)] = kDot;
        WriteTwoDigits(40, clock.nYear);
        m_lcd[42] = kDot;
        WriteTwoDigits(43, clock.nMonth);
        m_lcd[45] = kDot;
        WriteTwoDigits(46, clock.nDay);
        break;
    }
    case 2:
    case 3: {
        numbering(0, 1, 12);
        numbering(24, 13, 3);
        m_lcd[35] = lcd::CharToLcdCode(m_nRunView == 2 ? 'M' : 'N');
        if (!live)
            break;
        const int type = m_nRunView == 2 ? ITEM_MARKER : ITEM_NMARKER;
        for (const auto &item : m_diagram.m_items) {
            if (!item || item->m_nType != type || item->m_strName.empty())
                continue;
            // Only the last character of the name is parsed. Point 12 goes to cell 23; point 13
            // goes to cell 36, right below its number in cell 24.
            const int n = ParseIoNumber(item->m_strName.substr(item->m_strName.size() - 1));
            const LcdCode state = PointState(item->m_nState);
            if (n >= 1 && n <= 12)
                m_lcd[static_cast<std::size_t>(11 + n)] = state;
            else if (n >= 13 && n <= 15)
                m_lcd[static_cast<std::size_t>(23 + n)] = state;
        }
        break;
    }
    case 4:
    case 5: {
        const int first = m_nRunView == 4 ? 1 : 5;
        // View 4 starts at channel 1 and shows two channels, or four when bit 0x10 of the model
        // flags is set. View 5 shows channels 5 to 8.
        const int lines = m_nRunView == 4 && !(m_nModelFlags & 0x10) ? 2 : 4;
        for (int line = 0; line < lines; ++line) {
            const int channel = first + line;
            const int cell = line * lcd::kColumns;
            m_lcd[static_cast<std::size_t>(cell)] = lcd::CharToLcdCode('A');
            m_lcd[static_cast<std::size_t>(cell) + 1] = lcd::CharToLcdCode(static_cast<char>('0' + channel));
            m_lcd[static_cast<std::size_t>(cell) + 2] = kEquals;
            const std::string text =
                platform::FixedText(static_cast<double>(m_sim.m_fAnalogIn[static_cast<std::size_t>(channel) - 1]), 2);
            // Cells 3 to 6 take at most four characters, so "12.34" appears as "12.3" and cannot
            // reach the unit in cell 7.
            for (int k = 0; k < 4 && k < static_cast<int>(text.size()); ++k)
                m_lcd[static_cast<std::size_t>(cell + 3 + k)] = lcd::CharToLcdCode(text[k]);
            m_lcd[static_cast<std::size_t>(cell) + 7] = lcd::CharToLcdCode('V');
        }
        break;
    }
    default: break;
    }
}

// ===== Main menu =====

void CFrontPanel::BuildMainMenu()
{
    m_lcd.fill(lcd::kBlank);
    using lcd::Label;
    WriteLabel(Label::Program, 1);
    WriteLabel(Label::Parameters, 13);
    if (Running()) {
        WriteLabel(Label::Stop, 25);
        WriteLabel(Label::Write, 37);
        WriteLabel(Label::Clock, 49);
        WriteLabel(Label::Password, 61);
        WriteLabel(Label::Language, 73);
    } else {
        WriteLabel(Label::Run, 25);
        WriteLabel(Label::Clear, 37);
        WriteLabel(Label::Write, 49);
        WriteLabel(Label::Read, 61);
        WriteLabel(Label::Station, 73);
        WriteLabel(Label::Clock, 85);
        WriteLabel(Label::Analog, 97);
        WriteLabel(Label::Password, 109);
        WriteLabel(Label::Language, 121);
        WriteLabel(Label::Option, 133);
    }
    Repaint();
}

void CFrontPanel::EnterMenu()
{
    m_nLcdScreen = 2;
    m_nLcdMenuPage = 0;
    m_nLcdCursor = 0;
    m_nLcdMenuTop = 0;
    m_nPanelEditState = 0;
    // Set by hand, because the menu is built with column 0 blank and StoreCursorGlyph would
    // remember that blank instead of the marker.
    m_nCursorGlyph = lcd::kMenuMarker;
    BuildMainMenu();
}

void CFrontPanel::ReturnToMainMenu()
{
    const int page = m_nLcdMenuPage;
    m_nLcdMenuPage = 0;
    // Page 4 returns to cell 36, the line it was opened from. The page number is read before it is
    // cleared, and the maximum keeps page 0 on the first line.
    m_nLcdCursor = std::max(page - 1, 0) * lcd::kColumns;
    BuildMainMenu();
    m_nCursorGlyph = lcd::kMenuMarker;
}

void CFrontPanel::ShowLockNotice(int nLine)
{
    std::fill_n(m_lcd.begin(), nLine == 0 ? 48 : 119, lcd::kBlank);
    WriteLabel(lcd::Label::Password, 0);
    m_lcd[11] = kLockMark;
    StartTimer(viewtimers::kLongPress);
    // While this flag is set, OK on the main menu opens no entry. The page goes back to 0 because
    // the notice is not a page of its own.
    m_bLongPress = 1;
    m_nLcdMenuPage = 0;
}

void CFrontPanel::MainMenuEntry(int nLine)
{
    const bool running = Running();
    // Set before the entry runs, since commands such as MenuWriteProgram finish through
    // ReturnToMainMenu, which derives the cursor line from it.
    m_nLcdMenuPage = nLine + 1;
    switch (nLine) {
    case 0:
    case 1:
        // Any nonzero password replaces the first two entries with the lock notice.
        if (StoredPassword() != 0) {
            ShowLockNotice(nLine);
        } else if (nLine == 1) {
            CollectFunctionBlocks();
        } else {
            StartPanelProgramming();
        }
        return;
    case 2:
        BuildRunStopPage();
        PlaceCursor(24);
        // PlaceCursor has just stored the blank of cell 24, so the marker has to be set after it.
        m_nCursorGlyph = lcd::kMenuMarker;
        return;
    case 3:
        if (running) {
            MenuWriteProgram();
        } else {
            BuildClearPage();
            PlaceCursor(24);
            m_nCursorGlyph = lcd::kMenuMarker;
        }
        return;
    case 4:
        if (running) {
            BuildClockPage();
            PlaceCursor(13);
        } else {
            MenuWriteProgram();
        }
        return;
    case 5:
        if (running) {
            BuildPasswordPage();
            // Cell 31 is the last of the four password digits in 28 to 31. Code 295 is the digit
            // 0, used when no password is set.
            m_nLcdCursor = 31;
            m_nCursorGlyph = StoredPassword() != 0 ? 289 : 295;
        } else {
            MenuReadProgram();
        }
        return;
    case 6:
        if (running) {
            m_nLcdListTop = 0;
            BuildLanguagePage();
            m_nLcdCursor = 0;
            m_nCursorGlyph = lcd::kMenuMarker;
        } else {
            EnterStationPage();
        }
        return;
    case 7:
        BuildClockPage();
        PlaceCursor(13);
        return;
    case 8:
        EnterAnalogPage();
        return;
    case 9:
        BuildPasswordPage();
        m_nLcdCursor = 31;
        m_nCursorGlyph = StoredPassword() != 0 ? 289 : 295;
        return;
    case 10: {
        m_nLcdListTop = 0;
        BuildLanguagePage();
        const int language = Language();
        m_nLcdCursor = (language - 1) * lcd::kColumns;
        if (language > 4)
            m_nLcdListTop = language - 4;
        m_nCursorGlyph = lcd::kMenuMarker;
        return;
    }
    case 11: EnterSettingsPage(); return;
    default: m_nLcdMenuPage = 0; return;
    }
}

// ===== Simple pages =====

void CFrontPanel::BuildRunStopPage()
{
    m_lcd.fill(lcd::kBlank);
    WriteLabel(Running() ? lcd::Label::StopTitle : lcd::Label::RunTitle, 0);
    WriteLabel(lcd::Label::Accept, 25);
    WriteLabel(lcd::Label::Decline, 37);
    SetCursorCell(m_bLcdBlink ? lcd::kSolid : lcd::kMenuMarker);
}

void CFrontPanel::BuildClearPage()
{
    m_lcd.fill(lcd::kBlank);
    WriteLabel(lcd::Label::Clear, 0);
    WriteLabel(lcd::Label::Accept, 25);
    WriteLabel(lcd::Label::Decline, 37);
}

void CFrontPanel::MenuRunStop()
{
    // Cell 24 is accept and cell 36 decline. The menu is built after the host call, so its entries
    // follow the state Running() then reports.
    if (m_nLcdCursor == 24 && m_pHost)
        m_pHost->RunProgram(!Running());
    m_nLcdCursor = 24;
    m_nLcdMenuPage = 0;
    BuildMainMenu();
    m_nCursorGlyph = lcd::kMenuMarker;
}

void CFrontPanel::MenuClearProgram()
{
    if (m_nLcdCursor == 24 && m_pHost) {
        // The clear marks the project when there was a program to clear.
        m_pHost->ClearProgram();
        TakePassword(0);
    }
    ReturnToMainMenu();
}

void CFrontPanel::MenuWriteProgram()
{
    if (m_pHost && m_pHost->IsPortOpen()) {
        // The connection timer is halted before the write begins and started again once the call
        // returns.
        StopTimer(viewtimers::kConnection);
        m_pHost->WriteProgram();
        StartTimer(viewtimers::kConnection);
    } else if (m_pHost) {
        m_pHost->ShowMessage(kStringNoPort);
    }
    ReturnToMainMenu();
}

void CFrontPanel::MenuReadProgram()
{
    if (m_pHost && m_pHost->IsPortOpen())
        m_pHost->ReadProgram();
    else if (m_pHost)
        m_pHost->ShowMessage(kStringNoPort);
    ReturnToMainMenu();
}

void CFrontPanel::BuildLanguagePage()
{
    m_lcd.fill(lcd::kBlank);
    for (int k = 1; k <= lcd::kLanguages; ++k) {
        int cell = (k - 1) * lcd::kColumns + 1;
        // A long name is cut at the end of its own line instead of running into the next language.
        const int lineEnd = k * lcd::kColumns;
        for (const int code : lcd::LanguageNameCodes(k))
            if (cell < lineEnd)
                m_lcd[static_cast<std::size_t>(cell++)] = code;
    }
    // Written after the names, so the mark wins over a name that reaches column 11.
    m_lcd[static_cast<std::size_t>((Language() - 1) * lcd::kColumns + 11)] = kMark;
}

void CFrontPanel::MenuSetLanguage()
{
    // The controller's language: the project does not store it.
    if (m_pHost)
        m_pHost->SetLcdLanguage(std::clamp(m_nLcdCursor / lcd::kColumns + 1, 1, lcd::kLanguages));
    BuildLanguagePage();
    Repaint();
}

void CFrontPanel::EnterSettingsPage()
{
    std::fill_n(m_lcd.begin(), 48, lcd::kBlank);
    WriteLabel(lcd::Label::Option, 1);
    WriteLabel(lcd::Label::OptionChoice1, 25);
    WriteLabel(lcd::Label::OptionChoice2, 37);
    // The cursor starts on the choice in force, and the mark sits in the last column of the same
    // line.
    if (m_bMenuOption) {
        m_nLcdCursor = 24;
        m_lcd[35] = kMark;
    } else {
        m_nLcdCursor = 36;
        m_lcd[47] = kMark;
    }
    m_nCursorGlyph = lcd::kMenuMarker;
}

void CFrontPanel::LeaveSettingsPage()
{
    // The choice must be read before ReturnToMainMenu moves the cursor to cell 132, the line of
    // page 12.
    m_bMenuOption = m_nLcdCursor == 24 ? 1 : 0;
    ReturnToMainMenu();
    Repaint();
}
