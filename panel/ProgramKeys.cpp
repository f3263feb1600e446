// Programming from the keys (menu page 1): what the eight keys do on the block page, walking
// into the blocks that feed an input and back, changing operands, sources, modes and gate types,
// and committing each change into the diagram.
#include "panel/FrontPanel.h"

#include "app/ProjectFile.h"
#include "model/Blocks.h"
#include "model/Diagram.h"
#include "model/DiagramSupport.h"
#include "model/Item.h"
#include "model/OperandTable.h"
#include "panel/ProgramPage.h"
#include "sim/ViewTimers.h"

#include <algorithm>
#include <array>
#include <span>
#include <string>
#include <vector>

namespace {

// StepGateType walks this list by position and joins its ends, so the order here is the order plus
// offers the types: plus on ITEM_PULSE gives ITEM_AND, minus on ITEM_AND gives ITEM_PULSE. A type
// left out of the list cannot be changed with the keys.
constexpr std::array<int, 10> kGateRing{ITEM_AND, ITEM_AND_EDGE, ITEM_NAND, ITEM_NAND_EDGE, ITEM_OR,
                                        ITEM_NOR, ITEM_XOR,      ITEM_RS,   ITEM_NOT,       ITEM_PULSE};
// Indexed by m_nPanelInKind, so the order must match the letters "IXQYMNHL" used for parsing.
// ProgramOperandValue reads it for kinds above 5, which have no number; for kinds 0 to 5 the name
// is made from the kind and number instead.
constexpr std::array<const char *, 9> kInputDefaultNames{"I01", "X01", "Q01", "Y01", "M01",
                                                          "N01", "Hi",  "Lo",  "Nop"};
// Indexed by m_nPanelInClass, whose values StartInputChange acts on: 0 picks an operand, 1 puts in
// a new gate, 2 puts in a new timer block, 3 picks an existing block. StepInputClass writes
// exactly two characters of a label.
constexpr std::array<const char *, 4> kClassLabels{"Co", "Nr", "Fn", "Bn"};

// Steps a value inside lo..hi and joins the ends: Wrap(5, 0, 5, 1) gives 0 and Wrap(0, 0, 5, 0)
// gives 5. A value outside the range comes back in at lo when stepping up and at hi when stepping
// down.
int Wrap(int value, int lo, int hi, int up)
{
    // An empty range has nothing to step through, so the lower bound is the answer.
    if (hi < lo)
        return lo;
    if (up)
        return value >= hi || value < lo ? lo : value + 1;
    return value <= lo || value > hi ? hi : value - 1;
}

// A range test on the type numbers, so it depends on the timer, counter, RTC and analog compare
// types standing together in their enumeration. A type inserted between them would be treated as
// having a parameter page.
bool IsParamType(int nType)
{
    return nType >= ITEM_TIMER && nType <= ITEM_ANALOG_COMPARE;
}

// Operand numbers take one cell on the page, so 10 shows as A and 15 as F. Values outside 0 to 15
// are clamped rather than read past the string.
char HexDigit(int n)
{
    return "0123456789ABCDEF"[std::clamp(n, 0, 15)];
}

// The next (up) or previous number of the list after the current one; a current number the list
// does not hold gives its first (up) or last number.
int StepInList(const std::vector<int> &numbers, int current, int up)
{
    if (numbers.empty())
        return current;
    const auto it = std::find(numbers.begin(), numbers.end(), current);
    if (it == numbers.end())
        return up ? numbers.front() : numbers.back();
    const auto n = static_cast<int>(numbers.size());
    const auto k = static_cast<int>(it - numbers.begin());
    // Adding n before subtracting one keeps the remainder from going negative. With the numbers 1,
    // 2, 4, plus on 4 gives 1 and minus on 1 gives 4.
    return numbers[static_cast<std::size_t>(up ? (k + 1) % n : (k + n - 1) % n)];
}

// Reads a digit back from the display by encoding each of the sixteen digits and comparing codes.
// A glyph that is no digit gives -1, which callers test before they take the number.
int HexValue(LcdCode code)
{
    for (int n = 0; n < 16; ++n) {
        if (lcd::CharToLcdCode(HexDigit(n)) == code)
            return n;
    }
    return -1;
}

} // namespace

// The same model the panel falls back on when it has no host.
CModelInfo panel::CPanelHost::ModelCounts() const
{
    return panel::BiggestModel();
}

int panel::CPanelHost::OperandLimitOf(const CModelInfo &model, int nKind)
{
    // The order must follow the operand kinds I, X, Q, Y, M, N. Kinds without numbers, such as Hi
    // and Lo, fall outside the array and get a limit of 0.
    const int counts[] = {model.m_nInputs, model.m_nX, model.m_nOutputs, model.m_nY, model.m_nMarkers, model.m_nNMarkers};
    return nKind >= 0 && nKind < 6 ? counts[nKind] : 0;
}

// ===== Page and current block =====

int CFrontPanel::GetOperandLimit(int nSide, int nKind) const
{
    return panel::GetOperandLimit(m_pHost ? m_pHost->ModelCounts() : panel::BiggestModel(), nSide, nKind);
}

// The path holds the blocks left behind while walking down, so its last name is the block the
// shown one feeds. It is empty on the page where the walk began.
std::string CFrontPanel::FedBlockName() const
{
    return m_panelPath.empty() ? std::string() : m_panelPath.back();
}

// The cell where the cursor rests after a page is opened or a change dropped: the mode or gate
// type at 9 for function blocks, the operand letter at 28 for outputs. The split depends on the
// output types being numbered up to ITEM_LINK.
int CFrontPanel::HomeCell() const
{
    return m_nPanelItem != nullptr && m_nPanelItem->m_nType > ITEM_LINK ? 9 : 28;
}

void CFrontPanel::BuildBlockEditPage(const CItemBase &item)
{
    // A second high-speed counter counts on the second fast input.
    const std::string hsDefault = m_diagram.m_items.FindByName("HS-I01") >= 0 ? "I02" : "I01";
    panel::BuildBlockEditPage(std::span<LcdCode>(m_lcd.data(), lcd::kWindowCells), m_diagram, item, FedBlockName(),
                              hsDefault);
}

// Keeps a clone and not a pointer, because a mode change may destroy the block itself.
// ProgramKeyBack restores from this copy, and the relabelling after a mode or type step uses it as
// the block being replaced.
void CFrontPanel::TakeProgramBackup()
{
    m_pPanelItemBackup = m_nPanelItem != nullptr ? m_nPanelItem->Clone() : nullptr;
}

// Remembers what the project would store before the edit, for ConfirmProgramEdit to compare with.
// It has to run before the first commit of the edit, or the comparison would miss that change.
void CFrontPanel::BeginProgramEdit()
{
    m_programStored = projectfile::StoredContent(m_diagram);
}

void CFrontPanel::ConfirmProgramEdit()
{
    // Comparing content means that an edit which ends where it started, such as confirming the
    // same operand, does not mark the project as modified.
    if (m_pHost && projectfile::StoredContent(m_diagram) != m_programStored)
        m_pHost->MarkModified();
}

// Moves the page to a block and renews the backup with it. Steps that must stay reversible assign
// m_nPanelItem directly instead, so that the backup still holds the block from before the edit.
void CFrontPanel::SetProgramItem(CItemBase *pItem)
{
    m_nPanelItem = pItem;
    TakeProgramBackup();
}

// Redraws the page before the cursor is placed, since the glyph remembered for the cursor must
// come from the new page and not from the old one.
void CFrontPanel::ShowCurrentBlock(int nCursor)
{
    if (m_nPanelItem == nullptr)
        return;
    BuildBlockEditPage(*m_nPanelItem);
    m_nLcdCursor = nCursor;
    StoreCursorGlyph();
}

void CFrontPanel::StartPanelProgramming()
{
    // The model has to be known before the first block is looked up or made, as it sets which
    // operands and numbers there are.
    m_panelBlocks.SetModel(m_pHost ? m_pHost->ModelCounts() : panel::BiggestModel());
    m_nPanelEditState = 0;
    m_panelPath.clear();
    m_strInputSource.clear();
    m_strInputPin.clear();
    SetProgramItem(m_panelBlocks.FindOrCreateBlock(ITEM_OUTPUT, "Q01"));
    // Kind 0 with number 1 stands for Q01, the block just opened, so the next plus or minus steps
    // on from what the page shows.
    m_nPanelOutKind = 0;
    m_nPanelOperandNo = 1;
    ShowCurrentBlock(28);
}

// Confirms a new parameter block that is still waiting outside the diagram, just as if ok had been
// pressed on its mode. The conditions describe the state StartInputChange leaves after making a
// timer; in other states nothing happens.
void CFrontPanel::KeepShownBlock()
{
    if (m_nLcdScreen == 2 && m_nLcdMenuPage == 1 && m_nPanelEditState == 1 && m_nLcdCursor == 9 &&
        m_nPanelItem != nullptr && IsParamType(m_nPanelItem->m_nType) && !m_panelBlocks.IsInDiagram(m_nPanelItem))
        ProgramKeyOk();
}

void CFrontPanel::CompleteProgram()
{
    // Completing the diagram may drop the current block when it serves nothing yet, and it
    // rebuilds the pending pin records for the blocks it adds: keep both for the page.
    const bool outside = !m_panelBlocks.IsInDiagram(m_nPanelItem);
    // Name and clone are taken before CompleteDiagram, because afterwards the current pointer may
    // refer to a block that no longer exists.
    const std::string name = m_nPanelItem != nullptr ? m_nPanelItem->m_strName : std::string();
    std::unique_ptr<CItemBase> copy = m_nPanelItem != nullptr ? m_nPanelItem->Clone() : nullptr;
    const CPinList pending = m_diagram.m_panelPins;
    m_panelBlocks.CompleteDiagram();
    m_diagram.m_panelPins = pending;
    // A block that was outside the diagram before completion is not looked up again: the page goes
    // on with the same pointer.
    if (outside || m_nPanelItem == nullptr)
        return;
    // The block is found again by name, since its old pointer cannot be relied on after
    // completion. If the diagram dropped it, the clone takes its place outside the diagram and the
    // page can still show it.
    if (CItemBase *pHeld = diagram::LastItemNamed(m_diagram.m_items, name)) {
        m_nPanelItem = pHeld;
    } else {
        m_nPanelItem = m_panelBlocks.Adopt(std::move(copy));
    }
}

// An input is addressed by the first cell of its row. Callers standing on the number, two cells
// further on, must pass the row start, as ProgramKeyOk does.
bool CFrontPanel::IsProgramInputCell(int nCell) const
{
    return m_nPanelItem != nullptr && nCell % lcd::kColumns == 0 && panel::IsInputRow(*m_nPanelItem, nCell);
}

// ===== Input operands on the page =====

void CFrontPanel::ShowInputOperand(const CItemBase &item, int nCell)
{
    const std::string name = panel::GetInputSourceName(m_diagram, item, nCell);
    for (int c = nCell; c < nCell + 3 && c < lcd::kWindowCells; ++c)
        m_lcd[static_cast<std::size_t>(c)] = lcd::kBlank;
    // Class 3 chooses among block names, so the index is set to the block now feeding the input
    // and plus starts from there. A source that is not a block starts at the first name.
    if (m_nPanelInClass == 3) {
        m_nPanelInKind = panel::kBlockListKind;
        const auto it = std::find(m_panelBlockNames.begin(), m_panelBlockNames.end(), name);
        if (!name.empty() && name[0] == 'B') {
            if (it != m_panelBlockNames.end())
                m_nPanelBlockName = static_cast<int>(it - m_panelBlockNames.begin());
        } else {
            m_nPanelBlockName = 0;
        }
        // An empty list gives an empty name, and the clamp turns an index of -1 into 0 before the
        // list is read.
        const std::string shown = m_panelBlockNames.empty()
                                      ? std::string()
                                      : m_panelBlockNames[static_cast<std::size_t>(
                                            std::clamp(m_nPanelBlockName, 0, static_cast<int>(m_panelBlockNames.size()) - 1))];
        panel::WriteSourceName(std::span<LcdCode>(m_lcd.data(), lcd::kWindowCells), nCell, shown);
        return;
    }
    // These values hold when the input has no source or is fed by a block, because class 0 has no
    // operand to show for either.
    m_nPanelInKind = panel::kNoSourceKind;
    m_nPanelOperandNo = 1;
    std::string shown = name;
    if (name.empty() || name[0] == 'B') {
        shown.clear();
    } else {
        static const std::string letters = "IXQYMNHL";
        if (const auto k = letters.find(name[0]); k != std::string::npos)
            m_nPanelInKind = static_cast<int>(k);
        // The third character is read as a hex digit: M0B gives kind 4 from its letter and number
        // 11. Names of two characters keep number 1.
        if (name.size() > 2) {
            const char c = name[2];
            if (c >= '1' && c <= '9')
                m_nPanelOperandNo = c - '0';
            else if (c >= 'A' && c <= 'F')
                m_nPanelOperandNo = 10 + (c - 'A');
        }
    }
    panel::WriteSourceName(std::span<LcdCode>(m_lcd.data(), lcd::kWindowCells), nCell, shown);
}

// Brings the kind and number members back in line with what is drawn at a cell the cursor has just
// reached, so the next plus or minus steps from the shown operand. A glyph that matches nothing
// leaves them as they were.
void CFrontPanel::ParseCursorGlyph(LcdCode glyph, int nCell)
{
    const auto is = [glyph](char ch) { return glyph == lcd::CharToLcdCode(ch); };
    if (nCell == 0 || nCell == 12 || nCell == 24 || nCell == 36) {
        static const std::string letters = "IXQYMNHL";
        for (std::size_t k = 0; k < letters.size(); ++k) {
            if (is(letters[k]))
                m_nPanelInKind = static_cast<int>(k);
        }
        // N begins both an N operand and Nop, so the next cell decides: a small o there means no
        // source, anything else means kind 5.
        if (is('N'))
            m_nPanelInKind = CellCode(nCell + 1) == lcd::CharToLcdCode('o') ? panel::kNoSourceKind : 5;
    } else if (nCell == 2 || nCell == 14 || nCell == 15 || nCell == 26 || nCell == 27 || nCell == 30 || nCell == 38) {
        const int units = HexValue(glyph);
        // The cell to the left counts as tens when it holds a digit and as zero when it does not:
        // 0 and A give 10, 1 and 2 give 12.
        const int tens = HexValue(CellCode(nCell - 1));
        if (units >= 0)
            m_nPanelOperandNo = std::max(tens, 0) * 10 + units;
    } else if (nCell == 13 || nCell == 25) {
        if (const int n = HexValue(glyph); n >= 0)
            m_nPanelOperandNo = n;
    } else if (nCell == 28) {
        // The position of the letter is the output kind, a different numbering from the input
        // kinds: M is 2 here but 4 among the inputs.
        static const std::string kinds = "QYMNHLPS";
        for (std::size_t k = 0; k < kinds.size(); ++k) {
            if (is(kinds[k]))
                m_nPanelOutKind = static_cast<int>(k);
        }
    }
}

// ===== Walking the diagram =====

void CFrontPanel::DescendProgram(int nCell)
{
    if (m_nPanelItem == nullptr)
        return;
    m_strPanelSource = panel::GetInputSourceName(m_diagram, *m_nPanelItem, nCell);
    // Sources beginning with B have a page to walk into; a plain operand or an open input ends the
    // walk here.
    if (m_strPanelSource.empty() || m_strPanelSource[0] != 'B')
        return;
    CItemBase *pSource =
        m_panelBlocks.FindOrCreateBlock(m_diagram.GetTypeOfName(m_strPanelSource), m_strPanelSource);
    if (pSource == nullptr)
        return;
    // The path stores names rather than pointers, because editing further down may replace the
    // block objects while their names still lead back to them.
    m_panelPath.push_back(m_nPanelItem->m_strName);
    SetProgramItem(pSource);
    ShowCurrentBlock(9);
}

void CFrontPanel::AscendProgram()
{
    // A function block's page is reached only by walking down, so an empty path has nowhere to
    // go back to.
    if (m_panelPath.empty())
        return;
    const std::string name = m_panelPath.back();
    m_panelPath.pop_back();
    CItemBase *pItem = m_panelBlocks.FindOrCreateBlock(m_diagram.GetTypeOfName(name), name);
    if (pItem == nullptr)
        return;
    SetProgramItem(pItem);
    // HomeCell looks at the current block, so it must be asked after SetProgramItem: going back to
    // an output gives 28, to a function block 9.
    ShowCurrentBlock(HomeCell());
}

// ===== Keys =====

void CFrontPanel::ProgramKeySelect()
{
    // An edit starts from state 0 alone, so pressing select again cannot overwrite the backup or
    // the stored content of an edit in progress.
    if (m_nPanelItem == nullptr || m_nPanelEditState != 0)
        return;
    const int nType = m_nPanelItem->m_nType;
    const int cell = m_nLcdCursor;
    const int nMode = diagram::ItemMode(m_nPanelItem);
    if (cell == 9 && nType > ITEM_LINK && nType != ITEM_HIGH && nType != ITEM_LOW) {
        // The mode or gate type of the block is changed with plus and minus; the replacement
        // keeps the block's own sources, not those of an earlier input change.
        m_strInputSource.clear();
        m_strInputPin.clear();
        TakeProgramBackup();
        BeginProgramEdit();
        m_nPanelEditState = 2;
        SetCursorCell(m_nCursorGlyph);
        Repaint();
        return;
    }
    if (!IsProgramInputCell(cell))
        return;
    // The fast input of a counter in mode 6 or 7 and the lower rows of an analog compare get no
    // choice of source class. Returning here leaves the state at 0, with no edit begun.
    if ((nType == ITEM_COUNTER && nMode >= 6 && cell == 0) || (nType == ITEM_ANALOG_COMPARE && cell != 0))
        return;
    // The sources class 3 offers: the function blocks of the diagram as it is now.
    m_panelBlockNames.clear();
    for (const auto &pItem : m_diagram.m_items) {
        if (diagram::IsFunctionBlockType(pItem->m_nType) && !pItem->m_strName.empty() && pItem->m_strName[0] == 'B')
            m_panelBlockNames.push_back(pItem->m_strName);
    }
    // The index is -1 while there is no block to choose, and StepInputClass then leaves class 3
    // out.
    m_nPanelBlockName = m_panelBlockNames.empty() ? -1 : 0;
    m_nPanelInClass = 0;
    BeginProgramEdit();
    m_nPanelEditState = 1;
    SetCursorCell(m_nCursorGlyph);
    // A step of -1 draws the label of class 0 without moving on to the next class.
    StepInputClass(-1);
    Repaint();
}

// Writes the class label at the cursor; a step of up (1), down (0) or none (-1) first.
void CFrontPanel::StepInputClass(int up)
{
    // Class 3 needs at least one function block to offer. Without one, plus on class 2 goes back
    // to class 0.
    const int last = m_panelBlockNames.empty() ? 2 : 3;
    if (up >= 0)
        m_nPanelInClass = Wrap(m_nPanelInClass, 0, last, up);
    const int cell = m_nLcdCursor;
    const char *label = kClassLabels[static_cast<std::size_t>(std::clamp(m_nPanelInClass, 0, 3))];
    m_lcd[static_cast<std::size_t>(cell)] = lcd::CharToLcdCode(label[0]);
    m_lcd[static_cast<std::size_t>(cell) + 1] = lcd::CharToLcdCode(label[1]);
    m_lcd[static_cast<std::size_t>(cell) + 2] = lcd::kBlank;
    // The label has overwritten the cell under the cursor. The glyph must be remembered anew, or
    // the next write of the stored glyph would bring the old character back.
    StoreCursorGlyph();
}

// Leaves an edit without confirming it. State 2 goes back to the backup, state 1 gives up the
// class choice or the new parameter block, and state 0 has nothing to undo.
void CFrontPanel::ProgramKeyBack()
{
    if (m_nPanelItem == nullptr) {
        m_nPanelEditState = 0;
        return;
    }
    if (m_nPanelEditState == 2) {
        m_nPanelEditState = 0;
        // The change is dropped: the block as it was, from the diagram when it is there.
        if (m_pPanelItemBackup != nullptr) {
            const std::string name = m_pPanelItemBackup->m_strName;
            // The block in the diagram is preferred to the backup so that the page does not work
            // on a second copy. A block that was not in the diagram is adopted from a clone,
            // leaving the backup itself usable.
            if (CItemBase *pHeld = diagram::LastItemNamed(m_diagram.m_items, name))
                m_nPanelItem = pHeld;
            else
                m_nPanelItem = m_panelBlocks.Adopt(m_pPanelItemBackup->Clone());
            TakeProgramBackup();
        }
        // Completing the diagram lets a block that was put in just to take an operand be taken out
        // again.
        CompleteProgram();
        ShowCurrentBlock(HomeCell());
        return;
    }
    if (m_nPanelEditState == 1 || m_nPanelEditState == 10) {
        // The cursor on the mode cell means a new parameter block was being set up, so the page
        // goes back to the block it was to feed. The pending pins described the abandoned block
        // and are built again for this one.
        if (IsParamType(m_nPanelItem->m_nType) && m_nLcdCursor == 9) {
            AscendProgram();
            if (m_nPanelItem != nullptr)
                m_panelBlocks.BuildPins(*m_nPanelItem);
        }
        m_nPanelEditState = 0;
        CompleteProgram();
        ShowCurrentBlock(HomeCell());
    }
}

void CFrontPanel::ProgramCursorKey(int right)
{
    if (m_nPanelItem == nullptr)
        return;
    const int nType = m_nPanelItem->m_nType;
    const int nMode = diagram::ItemMode(m_nPanelItem);
    const int cell = m_nLcdCursor;
    const int state = m_nPanelEditState;
    // Each branch below picks a target cell, and -1 means the key moves nothing. Walking to
    // another block returns at once, because that draws a whole new page.
    int target = -1;
    bool parse = state == 2;
    // Kinds above 5, such as Hi and Lo, have no number, so the cursor is kept from moving onto a
    // number cell.
    const bool hasDigits = m_nPanelInKind <= 5;
    if (nType <= ITEM_LINK) {
        if (state == 0) {
            if (right) {
                // Right goes from an input to the operand letter at 28 and then to its number at
                // 30, where it stops. Parsing on arrival gives StepOwnOperand the kind and number
                // it steps from.
                target = IsProgramInputCell(cell) ? 28 : cell == 28 ? 30 : -1;
                parse = true;
            } else if (cell == 30) {
                target = 28;
                parse = true;
            } else if (cell == 28) {
                // Left from the letter lands on an input of the output block: cell 0 for PWM, 12
                // for SHIFT, 24 for the others.
                target = nType == ITEM_PWM ? 0 : nType == ITEM_SHIFT ? 12 : 24;
            } else if (IsProgramInputCell(cell)) {
                return DescendProgram(cell), Repaint();
            }
        } else if (state == 2) {
            if (!right && (cell == 2 || cell == 14 || cell == 26 || cell == 38))
                target = cell - 2;
            else if (!right && cell == 30)
                target = 28;
            else if (right && cell % lcd::kColumns == 0 && hasDigits)
                target = cell + 2;
            else if (right && cell == 28)
                target = 30;
        }
    } else if (IsParamType(nType)) {
        if (state == 0) {
            // Timers and RTC blocks have their first input in the second row, counters and analog
            // compares in the top row.
            if (!right && cell == 9)
                target = nType == ITEM_TIMER || nType == ITEM_RTC ? 12 : 0;
            else if (!right && IsProgramInputCell(cell))
                return DescendProgram(cell), Repaint();
            else if (right && cell == 9)
                return AscendProgram(), Repaint();
            else if (right && cell % lcd::kColumns == 0)
                target = 9;
        } else if (state == 2) {
            // In state 2 the cursor moves between the letter of an operand and its number two
            // cells on. The fast input of a counter in mode 6 or 7 stays on the number, as its
            // letter is fixed.
            if (!right && (cell == 14 || cell == 26))
                target = cell - 2;
            else if (!right && cell == 2 && !(nType == ITEM_COUNTER && nMode >= 6))
                target = 0;
            else if (right && (cell == 0 || cell == 12 || cell == 24) && hasDigits)
                target = cell + 2;
        }
    } else {
        if (state == 0) {
            if (!right && cell == 9)
                target = 12;
            else if (!right && IsProgramInputCell(cell))
                return DescendProgram(cell), Repaint();
            else if (right && (cell == 12 || cell == 24 || cell == 36))
                target = 9;
            else if (right)
                return AscendProgram(), Repaint();
        } else if (state == 2) {
            if (!right && (cell == 14 || cell == 26 || cell == 38))
                target = cell - 2;
            else if (right && (cell == 12 || cell == 24 || cell == 36) && hasDigits)
                target = cell + 2;
        }
    }
    if (target >= 0) {
        // The remembered glyph is written back before the cursor leaves. Only then can the new
        // position be set and its glyph stored and parsed.
        SetCursorCell(m_nCursorGlyph);
        m_nLcdCursor = target;
        StoreCursorGlyph();
        if (parse)
            ParseCursorGlyph(m_nCursorGlyph, target);
    }
    Repaint();
}

// Plus and minus by state: in 0 they move between rows or change the output operand, in 1 they
// step the source class or the mode of a new block, in 2 they change the operand, mode or gate
// type.
void CFrontPanel::ProgramValueKey(int up)
{
    if (m_nPanelItem == nullptr)
        return;
    switch (m_nPanelEditState) {
    case 0: ProgramStateZeroValue(up); break;
    case 1:
        if (m_nLcdCursor == 9 && IsParamType(m_nPanelItem->m_nType))
            StepFunctionMode(up);
        else if (m_nLcdCursor % lcd::kColumns == 0)
            StepInputClass(up);
        break;
    case 2: ProgramOperandValue(up); break;
    default: break;
    }
    Repaint();
}

void CFrontPanel::ProgramStateZeroValue(int up)
{
    const int nType = m_nPanelItem->m_nType;
    const int nMode = diagram::ItemMode(m_nPanelItem);
    const int cell = m_nLcdCursor;
    // The rings of cells, in the order plus walks them.
    std::vector<int> ring;
    // The rings hold just the rows a block has in its current mode. Timers in modes 0, 4 and 6 and
    // counters in mode 7 leave out cell 24, so the cursor cannot stop on an empty row.
    if (nType == ITEM_PWM && cell % lcd::kColumns == 0) {
        ring = {36, 24, 12, 0};
    } else if (nType == ITEM_SHIFT && (cell == 12 || cell == 24)) {
        ring = {24, 12};
    } else if (nType <= ITEM_LINK && (cell == 28 || cell == 30)) {
        return StepOwnOperand(up, cell == 28);
    } else if (nType == ITEM_TIMER) {
        ring = nMode == 0 || nMode == 4 || nMode == 6 ? std::vector<int>{36, 12} : std::vector<int>{36, 24, 12};
    } else if (nType == ITEM_COUNTER) {
        ring = nMode == 7 ? std::vector<int>{36, 12, 0} : std::vector<int>{36, 24, 12, 0};
    } else if (nType == ITEM_RTC) {
        ring = {36, 12};
    } else if (nType == ITEM_ANALOG_COMPARE) {
        ring = {36, 0};
    } else if (nType == ITEM_RS || nType == ITEM_XOR) {
        ring = {24, 12};
    } else if (nType >= ITEM_AND && nType <= ITEM_NOR) {
        ring = {36, 24, 12};
    }
    const auto it = std::find(ring.begin(), ring.end(), cell);
    // A cell outside the ring, such as 9, ignores the key, except on an analog compare.
    if (ring.empty() || (it == ring.end() && nType != ITEM_ANALOG_COMPARE))
        return;
    const int n = static_cast<int>(ring.size());
    // From a cell outside its ring, an analog compare starts one step before the wanted end: plus
    // gives 36 and minus gives 0.
    const int k = it == ring.end() ? (up ? n - 1 : 0) : static_cast<int>(it - ring.begin());
    // Plus walks up the page: from a cell to the one before it in the ring order below.
    const int next = up ? (k + 1) % n : (k + n - 1) % n;
    SetCursorCell(m_nCursorGlyph);
    m_nLcdCursor = ring[static_cast<std::size_t>(next)];
    StoreCursorGlyph();
}

void CFrontPanel::StepOwnOperand(int up, bool bKind)
{
    if (bKind) {
        // A kind the model does not have is not offered; L and P also need the model's flags.
        const int flags = m_pHost ? m_pHost->ModelFlags() : 0;
        // Kind 0 is accepted in every case, so the search below stops there at the latest and
        // always ends on a kind that can be shown.
        const auto offered = [&](int kind) {
            if (kind == 5 && (flags & 0x20) == 0)
                return false;
            if (kind == 6 && (flags & 0x04) == 0)
                return false;
            return kind == 0 || GetOperandLimit(1, kind) > 0;
        };
        int kind = m_nPanelOutKind;
        for (int n = 0; n < panel::kOutputKinds; ++n) {
            kind = Wrap(kind, 0, panel::kOutputKinds - 1, up);
            if (offered(kind))
                break;
        }
        m_nPanelOutKind = kind;
        // The number starts again at 1, because the old one may be higher than the new kind
        // allows.
        m_nPanelOperandNo = 1;
    } else {
        // The limit is raised to at least 1, so a kind without a count keeps number 1 and the
        // range is not empty.
        m_nPanelOperandNo = Wrap(m_nPanelOperandNo, 1, std::max(GetOperandLimit(1, m_nPanelOutKind), 1), up);
    }
    // Stepping shows a block for each operand passed, made on the spot when there is none yet; the
    // edit state does not change.
    CItemBase *pItem = m_panelBlocks.FindOrCreateBlock(panel::OutputKindToType(m_nPanelOutKind),
                                                       panel::MakeOutputName(m_nPanelOutKind, m_nPanelOperandNo));
    if (pItem == nullptr)
        return;
    SetProgramItem(pItem);
    ShowCurrentBlock(m_nLcdCursor);
}

void CFrontPanel::StepFunctionMode(int up)
{
    CItemBase *pItem = m_nPanelItem;
    const int nType = pItem->m_nType;
    const int nMode = diagram::ItemMode(pItem);
    int mode = nMode;
    switch (nType) {
    case ITEM_TIMER: {
        const int timers = (m_pHost ? m_pHost->ModelCounts() : panel::BiggestModel()).m_nTimers;
        // With a single timer in the model, mode 6 is left out of the range, as it needs two
        // numbers.
        mode = Wrap(nMode, 0, timers == 1 ? 5 : 6, up);
        // Mode 6 takes two timer numbers: without them it is not offered. The diagram's block of
        // this name (the one being changed) already holds its own.
        int held = 0;
        // Counts the numbers the block can reuse. A plain timer with a number holds one and needs
        // one more free; a timer already in mode 6 with both numbers needs none.
        if (const auto *pHeld = dynamic_cast<const CTimer *>(diagram::LastItemNamed(m_diagram.m_items, pItem->m_strName)))
            held = (pHeld->m_nNumber > 0 ? 1 : 0) + (pHeld->m_nMode == 6 && pHeld->m_nNumber2 > 0 ? 1 : 0);
        // One more step in the same direction passes over mode 6: up goes to 0, down goes to 5.
        if (mode == 6 && m_panelBlocks.FreeNumbers(ITEM_TIMER) < 2 - held)
            mode = Wrap(mode, 0, 6, up);
        break;
    }
    // Counters stay within their group, 0 to 5 or 6 to 7, so the keys cannot turn an ordinary
    // counter into a high-speed one or back.
    case ITEM_COUNTER: mode = nMode >= 6 ? Wrap(nMode, 6, 7, up) : Wrap(nMode, 0, 5, up); break;
    case ITEM_RTC: mode = Wrap(nMode, 0, 2, up); break;
    case ITEM_ANALOG_COMPARE: mode = Wrap(nMode, 0, 4, up); break;
    default: return;
    }
    if (m_pPanelItemBackup == nullptr)
        TakeProgramBackup();
    // From here on pItem must not be used; type and mode were read into locals for this reason.
    CItemBase *pNew = m_panelBlocks.ChangeBlockMode(*pItem, mode); // pItem may be gone now
    if (pNew == nullptr)
        return;
    // The source the input had before a new block was placed on it is carried over to the
    // replacement's pending pins, which would otherwise lose it at each mode step.
    if (!m_strInputSource.empty()) {
        std::string pin = "1";
        std::string source = m_strInputSource;
        // On a high-speed counter I01 becomes HS-I01 on pin 1, while a source such as M01 cannot
        // count there and goes to pin 2.
        if (nType == ITEM_COUNTER && mode >= 6) {
            if (source == "I01" || source == "I02")
                source = "HS-" + source;
            else
                pin = "2";
        }
        if (const int n = diagram::FindOwnPin(m_diagram.m_panelPins, pNew->m_strName, pin, 0); n >= 0) {
            m_diagram.m_panelPins[n].m_strPeer = source;
            m_diagram.m_panelPins[n].m_nPeerPin = 1;
        }
    }
    m_panelBlocks.RelabelBlock(*pNew, *m_pPanelItemBackup);
    // Assigned without SetProgramItem, so the backup still holds the block from before the first
    // step and back can undo several steps at once.
    m_nPanelItem = pNew;
    BuildBlockEditPage(*pNew);
    StoreCursorGlyph();
}

void CFrontPanel::StepGateType(int up)
{
    const auto it = std::find(kGateRing.begin(), kGateRing.end(), m_nPanelItem->m_nType);
    // A D or d block is not in the ring: its type stays.
    if (it == kGateRing.end())
        return;
    const int n = static_cast<int>(kGateRing.size());
    const int k = static_cast<int>(it - kGateRing.begin());
    const int nType = kGateRing[static_cast<std::size_t>(up ? (k + 1) % n : (k + n - 1) % n)];
    if (m_pPanelItemBackup == nullptr)
        TakeProgramBackup();
    // An empty name asks for a new block of the next type. Relabelling against the backup then
    // puts it in place of the old one, and the backup stays untouched for back.
    CItemBase *pNew = m_panelBlocks.FindOrCreateBlock(nType, "");
    if (pNew == nullptr)
        return;
    m_panelBlocks.RelabelBlock(*pNew, *m_pPanelItemBackup);
    m_nPanelItem = pNew;
    BuildBlockEditPage(*pNew);
    StoreCursorGlyph();
}

void CFrontPanel::ProgramOperandValue(int up)
{
    const int nType = m_nPanelItem->m_nType;
    const int nMode = diagram::ItemMode(m_nPanelItem);
    const int cell = m_nLcdCursor;
    const int column = cell % lcd::kColumns;
    if (cell == 9 && nType > ITEM_LINK) {
        if (IsParamType(nType))
            StepFunctionMode(up);
        else
            StepGateType(up);
        return;
    }
    std::string name;
    if (column == 0) {
        if (m_nPanelInClass == 3) {
            // Without names there is no valid index, so the key does nothing.
            if (m_panelBlockNames.empty())
                return;
            m_nPanelBlockName = Wrap(m_nPanelBlockName, 0, static_cast<int>(m_panelBlockNames.size()) - 1, up);
            name = m_panelBlockNames[static_cast<std::size_t>(m_nPanelBlockName)];
        } else {
            // Only the operands the model has: no X or Y without them.
            std::vector<int> numbers;
            // Tries each kind at most once and skips those for which the model has no numbers.
            // Kinds above 5 need none and are taken at once.
            for (int n = 0; n <= panel::kNoSourceKind; ++n) {
                m_nPanelInKind = Wrap(m_nPanelInKind, 0, panel::kNoSourceKind, up);
                if (m_nPanelInKind > 5)
                    break;
                numbers = m_panelBlocks.OperandNumbers(m_nPanelInKind);
                if (!numbers.empty())
                    break;
            }
            // The number list need not begin at 1, so its first entry is used and not a fixed
            // number.
            m_nPanelOperandNo = numbers.empty() ? 1 : numbers.front();
            name = m_nPanelInKind <= 5 ? panel::MakeInputName(m_nPanelInKind, m_nPanelOperandNo)
                                       : kInputDefaultNames[static_cast<std::size_t>(m_nPanelInKind)];
        }
    } else if (column == 2 && m_nPanelInKind <= 5) {
        if (IsParamType(nType)) {
            // The two fast inputs are shared by the high-speed counters. Two such counters occupy
            // both, so the number switches between 1 and 2 only while there are fewer than two.
            if (nType == ITEM_COUNTER && nMode >= 6 && cell == 2) {
                int highCounters = 0;
                for (const auto &pItem : m_diagram.m_items)
                    highCounters += pItem->m_nType == ITEM_COUNTER && diagram::ItemMode(pItem.get()) >= 6 ? 1 : 0;
                if (highCounters < 2)
                    m_nPanelOperandNo = m_nPanelOperandNo == 1 ? 2 : 1;
            } else {
                m_nPanelOperandNo =
                    StepInList(m_panelBlocks.OperandNumbers(m_nPanelInKind), m_nPanelOperandNo, up);
            }
            // On parameter blocks just the digit under the cursor is rewritten, and the rest of
            // the name stays as drawn. Number 10 appears as A.
            SetCursorCell(lcd::CharToLcdCode(HexDigit(m_nPanelOperandNo)));
            StoreCursorGlyph();
            return;
        }
        m_nPanelOperandNo = StepInList(m_panelBlocks.OperandNumbers(m_nPanelInKind), m_nPanelOperandNo, up);
        name = panel::MakeInputName(m_nPanelInKind, m_nPanelOperandNo);
    } else {
        return;
    }
    // The name is drawn from the start of the row even when the cursor is on its number. Blanking
    // three cells first keeps Hi from showing as Hi1 after I01. The diagram is not touched until
    // ApplyInputOperand.
    const int line = cell - column;
    for (int c = line; c < line + 3; ++c)
        m_lcd[static_cast<std::size_t>(c)] = lcd::kBlank;
    for (std::size_t i = 0; i < name.size() && i < 3; ++i)
        m_lcd[static_cast<std::size_t>(line) + i] = lcd::CharToLcdCode(name[i]);
    StoreCursorGlyph();
}

void CFrontPanel::StartInputChange()
{
    const int cell = m_nLcdCursor;
    CItemBase *pItem = m_nPanelItem;
    // A diagram holds at most 99 function blocks, and a timer needs a free number: without room
    // the new block is refused and the choice stays open.
    if ((m_nPanelInClass == 1 || m_nPanelInClass == 2) &&
        (!m_panelBlocks.HasRoomForFunctionBlock() ||
         (m_nPanelInClass == 2 && m_panelBlocks.FreeNumbers(ITEM_TIMER) < 1)))
        return;
    // Pin and old source are read before the block is committed. The pin later tells ProgramKeyOk
    // where to connect a new timer, and the source is what the inserted block passes on.
    m_strInputPin = panel::GetInputPinNumber(*pItem, cell);
    m_strInputSource = panel::GetInputSourceName(m_diagram, *pItem, cell);
    switch (m_nPanelInClass) {
    case 0:
    case 3:
        // The backup must come before the commit, so that back finds the block as it was before
        // the input was opened.
        TakeProgramBackup();
        // The page's block goes into the diagram to take the operand; back takes it out again,
        // so it is no change until the operand is confirmed.
        m_nPanelItem = m_panelBlocks.CommitPanelBlock(pItem, false);
        ShowInputOperand(*m_nPanelItem, cell);
        m_nPanelEditState = 2;
        StoreCursorGlyph();
        break;
    case 1: {
        m_bPanelEdited = 1;
        CItemBase *pAbove = m_panelBlocks.CommitPanelBlock(pItem, false);
        // The name is copied because later commits and completion may replace the block behind the
        // pointer.
        const std::string above = pAbove->m_strName;
        m_panelPath.push_back(above);
        CItemBase *pGate = m_panelBlocks.CommitPanelBlock(m_panelBlocks.FindOrCreateBlock(ITEM_AND, ""), false);
        if (pGate == nullptr)
            return;
        // The input's old source goes through the new gate.
        m_panelBlocks.SettoItemlabel(pGate->m_strName, "1", m_strInputSource);
        m_strInputSource.clear();
        m_diagram.m_panelPins.RemoveAll();
        // Together with the link above this puts the gate in between: if Q01 was fed by I01, the
        // gate now takes I01 on pin 1 and Q01 takes the gate. The path already holds Q01, so the
        // right key leads back to it.
        m_panelBlocks.SettoItemlabel(above, m_strInputPin, pGate->m_strName);
        ShowChangedBlock(pGate);
        break;
    }
    case 2: {
        // The page's block goes into the diagram to be fed by the new timer, which waits outside
        // it until its mode is confirmed; back takes both away.
        CItemBase *pAbove = m_panelBlocks.CommitPanelBlock(pItem, false);
        m_panelPath.push_back(pAbove->m_strName);
        CItemBase *pTimer = m_panelBlocks.FindOrCreateBlock(ITEM_TIMER, "");
        if (pTimer == nullptr)
            return;
        // The old source waits in the timer's pending pins and becomes part of the diagram with
        // the commit in ProgramKeyOk. m_strInputSource stays set so that StepFunctionMode can
        // carry it through mode changes.
        if (!m_strInputSource.empty()) {
            if (const int n = diagram::FindOwnPin(m_diagram.m_panelPins, pTimer->m_strName, "1", 0); n >= 0) {
                m_diagram.m_panelPins[n].m_strPeer = m_strInputSource;
                m_diagram.m_panelPins[n].m_nPeerPin = 1;
            }
        }
        SetProgramItem(pTimer);
        ShowCurrentBlock(9);
        // State 1 with the cursor on cell 9 makes plus and minus step the new timer's mode and ok
        // commit it.
        m_nPanelEditState = 1;
        break;
    }
    default: break;
    }
}

void CFrontPanel::ApplyInputOperand()
{
    CItemBase *pItem = m_nPanelItem;
    const int nMode = diagram::ItemMode(pItem);
    // Ok may be pressed on the letter or on the number; both lead to the row start, so cell 26
    // gives 24, which is what the pin lookup expects.
    const int line = m_nLcdCursor - m_nLcdCursor % lcd::kColumns;
    m_bPanelEdited = 1;
    SetCursorCell(m_nCursorGlyph);
    m_nLcdCursor = line;
    const std::string pin = panel::GetInputPinNumber(*pItem, line);
    std::string name;
    if (m_nPanelInClass == 3) {
        if (m_nPanelBlockName >= 0 && m_nPanelBlockName < static_cast<int>(m_panelBlockNames.size()))
            name = m_panelBlockNames[static_cast<std::size_t>(m_nPanelBlockName)];
    } else {
        name = panel::MakeInputName(m_nPanelInKind, m_nPanelOperandNo);
    }
    // These inputs need other names than the kind and number give: number 2 becomes HS-I02 on pin
    // 1 of a high-speed counter and Ai02 on pin 2 or 3 of an analog compare.
    if (pItem->m_nType == ITEM_COUNTER && nMode >= 6 && pin == "1")
        name = "HS-I0" + std::to_string(m_nPanelOperandNo);
    else if (pItem->m_nType == ITEM_ANALOG_COMPARE && (pin == "2" || pin == "3"))
        name = "Ai0" + std::to_string(m_nPanelOperandNo);
    m_panelBlocks.SettoItemlabel(pItem->m_strName, pin, name);
    m_strInputSource.clear();
    m_strInputPin.clear();
    TakeProgramBackup();
    // The diagram is completed before the comparison with the stored content, so that the check
    // sees the finished result and not a half-made link.
    CompleteProgram();
    ConfirmProgramEdit();
    m_nPanelEditState = 0;
    ShowCurrentBlock(line);
}

// A change is in the diagram: the project is marked when it stores otherwise, and the page shows
// the block it made or kept.
void CFrontPanel::ShowChangedBlock(CItemBase *pItem)
{
    SetProgramItem(pItem);
    // Completion may replace the current block, so it follows SetProgramItem and comes before the
    // page is drawn.
    CompleteProgram();
    ConfirmProgramEdit();
    m_nPanelEditState = 0;
    ShowCurrentBlock(9);
}

void CFrontPanel::ProgramKeyOk()
{
    CItemBase *pItem = m_nPanelItem;
    if (pItem == nullptr)
        return;
    const int nType = pItem->m_nType;
    const int nMode = diagram::ItemMode(pItem);
    const int cell = m_nLcdCursor;
    switch (m_nPanelEditState) {
    case 0:
        if (IsParamType(nType) && cell == 36) {
            // The block's parameter page; back returns here.
            m_nLcdMenuPage = 2;
            m_bParamFromProgram = 1;
            // The parameter page gets a list of this one block, so it has no other block to move
            // to.
            m_paramBlocks.assign(1, pItem);
            m_nParamBlockPos = 0;
            BuildParamScreen(pItem, -1, -1);
            int first = 28;
            if (nType == ITEM_COUNTER && nMode == 7)
                first = 16;
            else if (nType == ITEM_RTC)
                first = nMode >= 2 ? 28 : 29;
            else if (nType == ITEM_ANALOG_COMPARE)
                first = 40;
            // A value that begins with T, C or A has its letter in the first cell, so the cursor
            // starts one cell further: 28 becomes 29.
            if (nType != ITEM_RTC) {
                const LcdCode code = CellCode(first);
                if (code == lcd::CharToLcdCode('T') || code == lcd::CharToLcdCode('C') ||
                    code == lcd::CharToLcdCode('A'))
                    ++first;
            }
            m_nLcdCursor = first;
            StoreCursorGlyph();
            if (Simulating())
                StopTimer(viewtimers::kConnection);
        }
        if (nType >= ITEM_HMI && nType <= ITEM_LINK && (cell == 28 || cell == 30)) {
            // The special blocks' own page, opened on its first field; back returns here.
            const int first = nType == ITEM_HMI || nType == ITEM_SHIFT ? 18 : 17;
            m_nLcdMenuPage = 2;
            m_bParamFromProgram = 1;
            m_paramBlocks.assign(1, pItem);
            m_nParamBlockPos = 0;
            BuildSpecialParamScreen(pItem, first, -1);
            m_nLcdCursor = first;
            StoreCursorGlyph();
            if (Simulating())
                StopTimer(viewtimers::kConnection);
        }
        break;
    case 1:
        if (cell == 9 && IsParamType(nType)) {
            m_bPanelEdited = 1;
            // The commit comes first because the link below needs the name of the block as the
            // diagram holds it.
            CItemBase *pHeld = m_panelBlocks.CommitPanelBlock(pItem, true);
            if (pHeld == nullptr)
                break;
            // A new function block feeds the input it was placed on.
            if (!m_panelPath.empty() && !m_strInputPin.empty())
                m_panelBlocks.SettoItemlabel(m_panelPath.back(), m_strInputPin, pHeld->m_strName);
            // Pin, old source and pending pins have served their purpose once the block is
            // connected; left in place they would be applied to a later edit.
            m_strInputSource.clear();
            m_strInputPin.clear();
            m_diagram.m_panelPins.RemoveAll();
            ShowChangedBlock(pHeld);
        } else if (IsProgramInputCell(cell)) {
            StartInputChange();
        }
        break;
    case 2:
        // Cells 0 and 2 of a row both confirm the operand, and the row start decides whether the
        // row is an input at all.
        if ((cell % lcd::kColumns == 0 || cell % lcd::kColumns == 2) && IsProgramInputCell(cell - cell % lcd::kColumns)) {
            ApplyInputOperand();
        } else if (cell == 9 && nType > ITEM_LINK) {
            // Confirms a changed mode or gate type: the replacement goes into the diagram, and
            // ShowChangedBlock renews the backup, so back can no longer undo it.
            m_bPanelEdited = 1;
            CItemBase *pHeld = m_panelBlocks.CommitPanelBlock(pItem, true);
            if (pHeld == nullptr)
                break;
            ShowChangedBlock(pHeld);
        } else if (cell == 36 && IsParamType(nType)) {
            m_bPanelEdited = 1;
            TakeProgramBackup();
            CompleteProgram();
            m_nPanelEditState = 0;
            StoreCursorGlyph();
        } else if ((cell == 28 || cell == 30) && nType < ITEM_HMI) {
            // On the output's own operand ok just ends the edit and moves the cursor to the input
            // at 24; nothing is committed.
            SetCursorCell(m_nCursorGlyph);
            m_nLcdCursor = 24;
            StoreCursorGlyph();
            m_nPanelEditState = 0;
        }
        break;
    default: break;
    }
}
