/*
 * Holds the editing state behind an HMI screen editor: Init copies the diagram's screens and
 * function blocks into working records, the mouse and list handlers change those records, and
 * WriteBack copies edited screens into the diagram. Each screen cell has two halves, a display
 * code and a tag byte, and fields are recognised again by their tags. A click in the parameter
 * list goes through OnParamListClick to an Insert method, which first checks that the field may go
 * there, then clears what is in the way, then writes it. A click on the screen runs the other way,
 * as SelectFieldAtCursor turns tags back into a block row and a parameter row. Cursor, current
 * screen and selected rows are shared state, so Init has to run before the handlers.
 */
#include "hmi/HmiEditModel.h"

#include "app/ModelInfo.h"
#include "hmi/HmiRender.h"
#include "model/Blocks.h"
#include "model/Item.h"
#include "model/OperandTable.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace hmi {

using Rec = CHMIScreenRec;

namespace {

constexpr int kCols = kColumns;
constexpr LcdCode kBlank = kCodeBlank;
// Stands for a digit that is known only at run time; the value lines built by the Insert methods
// are filled with it.
constexpr LcdCode kPlaceholder = kCodeHash;
constexpr LcdCode kEquals = kCodeEquals;
constexpr LcdCode kDot = kCodeDot;
constexpr LcdCode kMinus = kCodeMinus;
constexpr LcdCode kColon = kCodeColon;
constexpr LcdCode kDigit0 = kCodeZero;

char NumberChar(int n)
{
    // Block numbers are one hexadecimal digit on the screen; a number outside shows as '0'.
    return n >= 0 && n <= 15 ? CDiagram::HexDigitChar(n) : '0';
}

// Two digit codes of a clock value.
std::array<LcdCode, 2> TwoDigits(int v)
{
    // Holding the value at two digits keeps both results on digit codes: 7 gives 0 and 7, 123 is
    // shown as 99 and -5 as 00.
    v = std::clamp(v, 0, 99);
    return {kDigit0 + v / 10, kDigit0 + v % 10};
}

// Day 0 is Sunday: the codes follow the letter rule of CharToCellCode, so 330 and 332 are S and U.
// A day outside 0 to 6 gives two blanks, which keeps the columns after it in place.
std::array<LcdCode, 2> WeekdayPair(int day)
{
    static constexpr std::array<std::array<LcdCode, 2>, 7> pairs{{
        {330, 332}, {324, 326}, {331, 332}, {334, 316}, {331, 319}, {317, 329}, {330, 312}}};
    if (day < 0 || day > 6)
        return {kBlank, kBlank};
    return pairs[static_cast<std::size_t>(day)];
}

// Gives the same codes as CharToCellCode for these four letters ('I' is 73 + 247 = 320), but turns
// any other letter into a blank.
LcdCode BitLetterCode(char letter)
{
    switch (letter) {
    case 'I': return 320;
    case 'M': return 324;
    case 'N': return 325;
    case 'X': return 335;
    default: return kBlank;
    }
}

} // namespace

// ===== screen record =====

void Rec::Blank()
{
    // Resets links, codes, aux entries and tags, but leaves m_nType, m_nMode and m_nSetting as
    // they were. ClearCell resets only a code and its tag, so links have to be dropped separately
    // when a field is removed cell by cell.
    m_bRowLinked.fill(0);
    m_cellAttr.fill(kBlank);
    m_anAux.fill(-1);
    m_cellChar.fill(0x20);
}

void Rec::ClearCell(int c)
{
    // Cells outside the screen are ignored, so callers may pass a computed cell without checking
    // it first.
    if (c < 0 || c >= kCells)
        return;
    m_cellAttr[static_cast<std::size_t>(c)] = kBlank;
    m_cellChar[static_cast<std::size_t>(c)] = 0x20;
}

void Rec::ClearInLine(int c, int n)
{
    if (c < 0 || c >= kCells)
        return;
    // The end is cut at the end of the row, so a field near the right edge cannot eat into the
    // next line. With twelve columns, cell 10 and a count of 5 clears cells 10 and 11 only. A
    // count of 0, which ShortFieldWidth returns for an unknown field, clears nothing.
    const int end = std::min(c + n, (c / kColumns + 1) * kColumns);
    for (int i = c; i < end; ++i)
        ClearCell(i);
}

// Writes both halves of a cell together: the code is what is drawn, the tag is what the field and
// glyph checks read. Changing one without the other would make a cell look different from how the
// editor treats it.
void Rec::Put(int c, LcdCode code, std::uint8_t tag)
{
    if (c < 0 || c >= kCells)
        return;
    m_cellAttr[static_cast<std::size_t>(c)] = code;
    m_cellChar[static_cast<std::size_t>(c)] = tag;
}

// ===== picker tables =====

const std::array<LcdCode, CHMIEditModel::kCharCells> &CHMIEditModel::PickCodes()
{
    // Built once on the first call and then shared by reference. Entry k must describe the same
    // picker cell here and in PickTags, because PutPickedCell writes the two side by side.
    static const auto table = [] {
        std::array<LcdCode, kCharCells> t{};
        for (int k = 0; k < kCharCells; ++k) {
            LcdCode code = 0;
            // The codes are not contiguous, so each range of cells has its own offset. Cell 16
            // gives 279 + 16 = 295, the code CharToCellCode gives for '0'; cell 90 gives 369 while
            // cell 91 jumps to 507.
            if (k <= 90) code = 279 + k;
            else if (k <= 95) code = 416 + k;
            else if (k <= 127) code = 279 + k;
            else if (k <= 184) code = 285 + k;
            else if (k <= 203) code = 302 + k;
            else if (k <= 205) code = k == 204 ? 263 : 264;
            else if (k <= 210) code = 594 + k;
            else code = std::array<LcdCode, 4>{471, 470, 473, 475}[static_cast<std::size_t>(k - 211)];
            t[static_cast<std::size_t>(k)] = code;
        }
        return t;
    }();
    return table;
}

const std::array<std::uint8_t, CHMIEditModel::kCharCells> &CHMIEditModel::PickTags()
{
    static const auto table = [] {
        std::array<std::uint8_t, kCharCells> t{};
        for (int k = 0; k < kCharCells; ++k) {
            int tag = 0;
            // Up to cell 196 the tag is simply 0x20 + k, so cell 16 carries 0x30, the character
            // '0'. Cell 196 gets 0xE4 and cell 197 gets 0xE8, so the tags 0xE5 to 0xE7 cannot be
            // picked.
            if (k <= 196) tag = 0x20 + k;
            else if (k <= 203) tag = 0x23 + k;
            else if (k <= 205) tag = k == 204 ? 0x10 : 0x11;
            else if (k <= 210) tag = 0xF8 + (k - 206);
            else tag = std::array<int, 4>{0xF4, 0xF5, 0xFD, 0xF6}[static_cast<std::size_t>(k - 211)];
            t[static_cast<std::size_t>(k)] = static_cast<std::uint8_t>(tag);
        }
        return t;
    }();
    return table;
}

const std::array<std::uint8_t, CHMIEditModel::kHzCells> &CHMIEditModel::HzTags()
{
    static const auto table = [] {
        std::array<std::uint8_t, kHzCells> t{};
        // Tags 2 and 3 are skipped: cells 0 and 1 keep their own number and cell 2 gets tag 4. The
        // picker position is therefore not the glyph's tag.
        for (int j = 0; j < kHzCells; ++j)
            t[static_cast<std::size_t>(j)] = static_cast<std::uint8_t>(j < 2 ? j : j + 2);
        return t;
    }();
    return table;
}

// ===== construction, binding, loading =====

CHMIEditModel::CHMIEditModel(CDiagram &diagram, const CModelInfo *pModel, const COperandTable *pTable)
    : m_diagram(diagram), m_pModel(pModel), m_pTable(pTable)
{
    // Only makes room for the records; blocks and screens are read by Init. Both pointers may be
    // null, in which case CollectBlocks falls back on a table of its own.
    m_screens.assign(kScreens, Rec{});
}

void CHMIEditModel::Init()
{
    // The order matters. CollectBlocks appends, so the list is emptied first; FillBlockList walks
    // that list and uses m_work as scratch space, so m_work is blanked only afterwards and then
    // copied into every screen slot before LoadScreens fills the used ones.
    m_blockItems.clear();
    CollectBlocks();
    FillBlockList();
    m_work.Blank();
    m_screens.assign(kScreens, m_work);
    LoadScreens();
    // The flag is the inverse of the stored setting: m_nSetting 0 means the screen is on.
    m_bScreenOn = m_screens[0].m_nSetting == 0 ? 1 : 0;
}

CItemBase *CHMIEditModel::Item(int index) const
{
    return m_diagram.m_items.GetAt(index);
}

CItemBase *CHMIEditModel::BlockOfRow(int row) const
{
    // A list row is not an item index; m_blockItems translates one into the other. Row -1, meaning
    // nothing selected, yields null here, and the Insert methods rely on that to do nothing.
    if (row < 0 || row >= static_cast<int>(m_blockItems.size()))
        return nullptr;
    return Item(m_blockItems[static_cast<std::size_t>(row)]);
}

CItemBase *CHMIEditModel::SelectedBlock() const
{
    return BlockOfRow(m_nSelBlock);
}

int CHMIEditModel::FindItemByName(const std::string &name) const
{
    // Returns the first match in item order, or -1. The result is a position in the diagram's item
    // list, so it holds only while that list is not reordered.
    for (int i = 0; i < m_diagram.m_items.GetCount(); ++i)
        if (m_diagram.m_items[i]->m_strName == name)
            return i;
    return -1;
}

void CHMIEditModel::CollectHmiBlocks()
{
    m_hmiItems.clear();
    // Screens are gathered by number, not by their order in the diagram, and gaps close up: with
    // only screens 1 and 3 present, m_hmiItems[1] and m_screens[1] both belong to screen 3. Use
    // m_hmiItems to get back to the block instead of computing its name from the slot.
    for (int n = 1; n <= kScreens; ++n) {
        const int index = FindItemByName(HmiBlockName(n));
        if (index >= 0 && Item(index)->m_nType == ITEM_HMI)
            m_hmiItems.push_back(index);
    }
}

void CHMIEditModel::LoadScreens()
{
    CollectHmiBlocks();
    m_screenNames.clear();
    // With no HMI block the name list still has one entry, while m_screens[0] stays a blank record
    // that WriteBack does not store.
    if (m_hmiItems.empty())
        m_screenNames.emplace_back("NO Hxx");
    // Each screen is shown as the LCD shows it while nothing runs: the fields as placeholders and
    // settings, damaged cells as blanks.
    const DiagramValueSource atRest(m_diagram);
    for (std::size_t i = 0; i < m_hmiItems.size(); ++i) {
        const auto *hmi = static_cast<const CHMI *>(Item(m_hmiItems[i]));
        m_screenNames.push_back(hmi->m_strName);
        Rec &rec = m_screens[i];
        rec.m_cellAttr = RenderCells(*hmi, atRest);
        // The tags are taken over as stored; only the codes are rendered afresh from them and the
        // block values.
        std::copy(hmi->m_cellChar.begin(), hmi->m_cellChar.end(), rec.m_cellChar.begin());
        rec.m_nSetting = hmi->m_nSetting;
    }
    // The snapshot is taken after rendering, so ScreenEdited compares like with like. Taken from
    // the stored cells instead, it would make a merely re-rendered screen look edited.
    m_loaded = m_screens;
    if (m_screens[0].Tag(0) == Rec::TAG_DIGIT_ROW)
        m_bDigitRow = 1;
    m_userGlyphs = m_diagram.m_userGlyphs;
    m_nUserGlyphs = kUserGlyphs;
}

void CHMIEditModel::CollectBlocks()
{
    // The operand names come from the table, never from counting: an 8-input model names its
    // last inputs I09 and I0A.
    std::unique_ptr<COperandTable> own;
    const COperandTable *table = m_pTable;
    // Without a table one is built from the model's input, X and marker counts, or from 15 of each
    // when there is no model either. The local pointer owns it, so it lives just long enough for
    // the names to be looked up.
    if (!table) {
        own = m_pModel ? std::make_unique<COperandTable>(m_pModel->m_nInputs, 0, 0, m_pModel->m_nX, 0, 0, 0, 0,
                                                         m_pModel->m_nMarkers, m_pModel->m_nNMarkers, 0, 0, 0, 0, 0, 0)
                       : std::make_unique<COperandTable>(15, 0, 0, 15, 0, 0, 0, 0, 15, 15, 0, 0, 0, 0, 0, 0);
        table = own.get();
    }
    // This order is the order of the block list: inputs, X, M, N, then the numbered function
    // blocks. Names absent from the diagram are skipped, so rows have no fixed numbers.
    for (const int kind : {KIND_I, KIND_X, KIND_M, KIND_N})
        for (const std::string &name : table->Group(kind).m_names)
            if (const int index = FindItemByName(name); index >= 0)
                m_blockItems.push_back(index);
    for (int n = 1; n <= 99; ++n) {
        const std::string name = (n < 10 ? "B0" : "B") + std::to_string(n);
        const int index = FindItemByName(name);
        if (index < 0)
            continue;
        const int type = Item(index)->m_nType;
        // Relies on timer, counter, RTC and analog compare lying in this range of the enumeration;
        // a type inserted between them would appear in the list too.
        if (type >= ITEM_TIMER && type <= ITEM_ANALOG_COMPARE)
            m_blockItems.push_back(index);
    }
}

void CHMIEditModel::FillBlockList()
{
    m_blockInfo.clear();
    m_blockRows.clear();
    for (const int index : m_blockItems) {
        const CItemBase *item = Item(index);
        CHMIBlockRow row{item->m_strName, 0, 0};
        // m_work is one scratch record reused for every row; the type and mode set on it are
        // copied into m_blockInfo at the end of the pass.
        m_work.m_nType = item->m_nType;
        // A mode outside the tables still gets its row (the name alone), so the rows, their records
        // and m_blockItems stay in step.
        const auto pick = [&row](int mode, std::initializer_list<int> labels, std::initializer_list<int> images) {
            // Only the label list is checked for length, so both lists of a call need the same
            // number of entries.
            if (mode >= 0 && mode < static_cast<int>(labels.size())) {
                row.nLabelId = labels.begin()[mode];
                row.nImage = images.begin()[mode];
            }
        };
        switch (item->m_nType) {
        case ITEM_INPUT: row.nImage = 9; break;
        case ITEM_X: row.nImage = 17; break;
        case ITEM_MARKER: row.nImage = 13; break;
        case ITEM_NMARKER: row.nImage = 14; break;
        case ITEM_TIMER: {
            const int mode = static_cast<const CTimer *>(item)->m_nMode;
            pick(mode, {61566, 61447, 61448, 61449, 61450, 61451, 61452}, {0, 1, 1, 0, 0, 1, 0});
            // The record keeps the mode counted from 1 while the block counts from 0. ParamRows
            // therefore tests for 7 where InsertTimerField tests for 6; the other block types
            // below shift in the same way.
            m_work.m_nMode = mode + 1;
            break;
        }
        case ITEM_COUNTER: {
            const int mode = static_cast<const CCounter *>(item)->m_nMode;
            pick(mode, {61453, 61454, 61455, 61456, 62100, 62101, 61553, 61552}, {2, 2, 2, 2, 2, 2, 2, 3});
            m_work.m_nMode = mode + 1;
            break;
        }
        case ITEM_RTC: {
            const int mode = static_cast<const CRTC *>(item)->m_nMode;
            pick(mode, {61999, 61458, 62001}, {4, 4, 4});
            m_work.m_nMode = mode + 1;
            break;
        }
        case ITEM_ANALOG_COMPARE: {
            const int mode = static_cast<const CAnalogCompare *>(item)->m_nMode;
            pick(mode, {61459, 61460, 61461, 61462, 61463}, {6, 6, 6, 5, 5});
            m_work.m_nMode = mode + 1;
            break;
        }
        default: break;
        }
        m_blockRows.push_back(row);
        m_blockInfo.push_back(m_work);
    }
}

// ===== geometry =====

QRect CHMIEditModel::ScreenRect() const
{
    // Both corners belong to the rectangle. At high DPI it is 211 - 20 + 1 = 192 pixels wide and
    // 108 high, which is twelve columns of 16 and four rows of 27, the steps ScreenCellRect uses.
    return m_bHighDpi ? QRect(QPoint(20, 70), QPoint(211, 177)) : QRect(QPoint(12, 60), QPoint(167, 139));
}

QRect CHMIEditModel::PickerRect() const
{
    return m_bHighDpi ? QRect(QPoint(20, 355), QPoint(595, 492)) : QRect(QPoint(10, 305), QPoint(474, 424));
}

QRect CHMIEditModel::ScreenCellRect(int c) const
{
    const int r = c / kCols;
    const int k = c % kCols;
    // The step is larger than the cell, which leaves gaps: at high DPI cell 0 covers x 20 to 33
    // and cell 1 starts at 36. A click at 34 hits no cell.
    return m_bHighDpi ? QRect(20 + 16 * k, 70 + 27 * r, 14, 23) : QRect(12 + 12 * k, 60 + 20 * r, 10, 18);
}

QRect CHMIEditModel::CharCellRect(int k) const
{
    // The character page has 36 cells to a row. Cell 40 is row 1, column 4, which at high DPI puts
    // it at x 84, y 378.
    const int r = k / 36;
    const int c = k % 36;
    return m_bHighDpi ? QRect(20 + 16 * c, 355 + 23 * r, 13, 20) : QRect(10 + 12 * c, 305 + 19 * r, 11, 16);
}

QRect CHMIEditModel::GlyphCellRect(int j) const
{
    // Glyphs are wider, so both glyph pages use 20 cells to a row; cell 45 is row 2, column 5.
    const int r = j / 20;
    const int c = j % 20;
    return m_bHighDpi ? QRect(50 + 24 * c, 355 + 24 * r, 20, 20) : QRect(15 + 22 * c, 305 + 22 * r, 20, 18);
}

QRect CHMIEditModel::CursorBarRect() const
{
    const int line = m_nCursor / kCols;
    const int col = m_nCursor % kCols;
    // The bar covers the two lowest pixel rows of the cell: 70 + 23 - 2 = 91 at high DPI and 60 +
    // 18 - 2 = 76 otherwise. Change it together with ScreenCellRect.
    return m_bHighDpi ? QRect(20 + 16 * col, 91 + 27 * line, 13, 2) : QRect(12 + 12 * col, 76 + 20 * line, 10, 2);
}

int CHMIEditModel::ScreenCellAt(QPoint point) const
{
    // Testing the drawn rectangles keeps hits and drawing in agreement, gaps included. The
    // rectangles do not overlap, so the first hit is the only one.
    for (int c = 0; c < Rec::kCells; ++c)
        if (ScreenCellRect(c).contains(point))
            return c;
    return -1;
}

int CHMIEditModel::PickerCellAt(QPoint point) const
{
    // Uses the cell count and layout of the current page, both of which follow from SetPickerPage.
    for (int j = 0; j < m_nPickerCells; ++j) {
        const QRect rect = m_nPickerPage == 0 ? CharCellRect(j) : GlyphCellRect(j);
        if (rect.contains(point))
            return j;
    }
    return -1;
}

// ===== mouse and picker =====

bool CHMIEditModel::OnLButtonDown(QPoint point)
{
    // The screen ends at y 177 at most and the picker starts at 305 at the earliest, so one limit
    // separates them at both resolutions. The return value says that a cell was hit, not that
    // anything was changed.
    if (point.y() < 200) {
        const int c = ScreenCellAt(point);
        if (c < 0)
            return false;
        ClickScreenCell(c);
        return true;
    }
    const int k = PickerCellAt(point);
    if (k < 0)
        return false;
    PickCell(k);
    return true;
}

void CHMIEditModel::ClickScreenCell(int c)
{
    if (c < 0 || c >= Rec::kCells)
        return;
    // The cursor has to move first, because the selection is worked out from it.
    m_nCursor = c;
    SelectFieldAtCursor();
}

void CHMIEditModel::SetPickerPage(int nPage)
{
    m_nPickerPage = std::clamp(nPage, 0, 2);
    // The count must change with the page: PickerCellAt and PickCell use it as the limit for cell
    // numbers.
    m_nPickerCells = m_nPickerPage == 0 ? kCharCells : m_nPickerPage == 1 ? kHzCells : kUserGlyphs;
}

void CHMIEditModel::PickCell(int k)
{
    if (k < 0 || k >= m_nPickerCells)
        return;
    // Cells the pick will cover: one for a character, two for a glyph. The clearing calls below
    // need it to find fields that the second half would hit.
    const int w = m_nPickerPage == 0 ? 1 : 2;
    // A glyph never goes on the text row: refuse before anything is cleared, or the fields and
    // glyphs there would vanish while the editor still believed nothing had changed.
    if (m_nPickerPage != 0 && m_bDigitRow && m_nCursor < kCols)
        return;
    Rec &rec = Screen();
    if (m_bDigitRow) {
        ClearLineField(w);
        ClearShortFieldsAt(w);
    } else if (Rec::IsLineTag(rec.Tag(m_nCursor / kCols * kCols))) {
        // A line field is removed whole, since its tags describe the entire line. The list
        // selection pointed at that field, so it is dropped as well.
        ClearLineField(w);
        m_nSelBlock = -1;
        m_nSelParam = -1;
    } else {
        ClearShortFieldsAt(w);
    }
    // Runs once the fields are gone and before the new cell is written; otherwise half of an old
    // glyph could stay beside the new content.
    ClearGlyphPairAtCursor();
    PutPickedCell(k);
    // For a glyph PutPickedCell has already stepped once, so the cursor moves on by two cells in
    // total. From the last cell it returns to cell 0.
    m_nCursor = m_nCursor >= Rec::kCells - 1 ? 0 : m_nCursor + 1;
    m_bModified = 1;
}

void CHMIEditModel::ClearGlyphPairAtCursor()
{
    Rec &rec = Screen();
    const int c = m_nCursor;
    const int col = c % kCols;
    // A glyph fills two cells and is known by the tag of its first one. Three pairs can be in the
    // way: one starting at the cursor, one starting just left of it, and one starting just right
    // of it.
    if (Rec::IsGlyphTag(rec.Tag(c)))
        rec.ClearInLine(c, 2);
    // The column test keeps the look to the left on the same line; at column 0 the previous cell
    // belongs to the line above.
    if (col != 0 && Rec::IsGlyphTag(rec.Tag(c - 1)))
        rec.ClearInLine(c - 1, 2);
    // Only a new glyph reaches the cell to the right, so a character leaves that pair alone.
    if (col != kCols - 1 && m_nPickerPage != 0 && Rec::IsGlyphTag(rec.Tag(c + 1)))
        rec.ClearInLine(c + 1, 2);
}

void CHMIEditModel::PutPickedCell(int k)
{
    Rec &rec = Screen();
    if (m_nPickerPage == 0) {
        if (k < 0 || k >= kCharCells)
            return;
        if (m_bDigitRow && m_nCursor < kCols) {
            // Cell 0 of a text row holds the row's marker, so typing there starts at cell 1 and
            // the marker survives.
            if (m_nCursor == 0)
                m_nCursor = 1;
            // Cells 16 to 25 have the tags 0x30 to 0x39, so picking on the text row accepts digits
            // only.
            if (k < 16 || k > 25)
                return;
        }
        rec.Put(m_nCursor, PickCodes()[static_cast<std::size_t>(k)], PickTags()[static_cast<std::size_t>(k)]);
        return;
    }
    // A glyph needs two cells on one line and so cannot start in the last column.
    if (m_nCursor % kCols == kCols - 1)
        return;
    if (m_nPickerPage == 1) {
        if (k < 0 || k >= kHzCells)
            return;
        if (!WriteFixedGlyph(rec.Cells(), m_nCursor, HzTags()[static_cast<std::size_t>(k)]))
            return;
    } else if (!WriteUserGlyph(rec.Cells(), m_nCursor, k)) {
        return;
    }
    // Steps onto the glyph's second half; PickCell then steps past it. The early returns above
    // skip this, so a glyph that was not written does not count as two cells.
    ++m_nCursor;
}

// ===== lists =====

std::vector<CHMIParamRow> CHMIEditModel::ParamRows() const
{
    // The position of a row in this result is the param that the Insert methods receive, so order
    // and count must match their cases. A row carries either a string id or, with id 0, its
    // literal text.
    if (m_nSelBlock < 0 || m_nSelBlock >= static_cast<int>(m_blockInfo.size()))
        return {};
    const Rec &info = m_blockInfo[static_cast<std::size_t>(m_nSelBlock)];
    const int mode = info.m_nMode;
    const bool whole = m_bWholeLine != 0;
    // Appends eight channel rows, matching the eight channels InsertCompareField accepts after its
    // own rows.
    const auto channels = [](std::vector<CHMIParamRow> rows) {
        for (int id : {62215, 62216, 62217, 62218})
            rows.push_back({id, ""});
        for (const char *lit : {"A5", "A6", "A7", "A8"})
            rows.push_back({0, lit});
        return rows;
    };
    switch (info.m_nType) {
    case ITEM_INPUT: return {{62227, ""}};
    case ITEM_X: return {{62228, ""}};
    case ITEM_MARKER: return {{62230, ""}};
    case ITEM_NMARKER: return {{62229, ""}};
    case ITEM_TIMER:
        if (whole) {
            // Modes count from 1 here. The four rows of mode 7 below are params 0 to 3 of
            // InsertTimerField: two settings first, then two running values.
            if (mode == 1 || mode == 2) return {{62220, ""}, {62209, ""}};
            if (mode == 3 || mode == 4) return {{62221, ""}, {0, "Current Time"}};
            if (mode == 5 || mode == 6) return {{62222, ""}, {62209, ""}};
            if (mode == 7) return {{0, "Flash On Time"}, {0, "Flash Off Time"}, {62224, ""}, {62225, ""}};
            return {};
        }
        if (mode == 7) return {{62224, ""}, {62225, ""}};
        return {{62209, ""}};
    case ITEM_COUNTER:
        if (!whole) return {{62209, ""}};
        if (mode == 8) return {{62212, ""}, {62213, ""}, {62214, ""}, {62209, ""}};
        return {{62226, ""}, {62209, ""}};
    case ITEM_RTC: return {{62226, ""}, {62209, ""}};
    case ITEM_ANALOG_COMPARE:
        if (!whole) return channels({});
        if (mode >= 1 && mode <= 3) return channels({{0, "Ax"}, {0, "Ay"}, {62219, ""}});
        return channels({{0, "Ax"}, {62219, ""}});
    default: return {};
    }
}

void CHMIEditModel::OnBlockListChanged(int nRow)
{
    if (nRow < 0 || nRow >= static_cast<int>(m_blockInfo.size()))
        return;
    m_nSelBlock = nRow;
    // The parameter rows depend on the block, so an old parameter row would mean something else
    // for the new one.
    m_nSelParam = -1;
}

void CHMIEditModel::OnParamListClick(int nRow)
{
    if (nRow < 0 || m_nSelBlock < 0 || m_nSelBlock >= static_cast<int>(m_blockInfo.size()))
        return;
    // The number of rows depends on the whole-line option, so the click is checked against the
    // list as it stands now.
    if (nRow >= static_cast<int>(ParamRows().size()))
        return;
    // The text row takes no fields; this stops the click before any Insert method can clear the
    // line.
    if (m_bDigitRow && m_nCursor < kCols)
        return;
    m_nSelParam = nRow;
    // Whole-line fields start here whatever the cursor's column; the short forms use the cursor
    // itself.
    const int lineStart = m_nCursor / kCols * kCols;
    switch (m_blockInfo[static_cast<std::size_t>(m_nSelBlock)].m_nType) {
    case ITEM_INPUT:
    case ITEM_X:
    case ITEM_MARKER:
    case ITEM_NMARKER: InsertBitField(lineStart, nRow); break;
    case ITEM_TIMER: InsertTimerField(lineStart, nRow); break;
    case ITEM_COUNTER: InsertCounterField(lineStart, nRow); break;
    case ITEM_RTC: InsertRTCField(lineStart, nRow); break;
    case ITEM_ANALOG_COMPARE: InsertCompareField(lineStart, nRow); break;
    default: break;
    }
    // Brings a cursor beyond the last cell back to the first line, keeping its column.
    if (m_nCursor >= Rec::kCells)
        m_nCursor %= kCols;
}

// ===== screen commands =====

void CHMIEditModel::OnSelChangeScreen(int nScreen)
{
    if (nScreen < 0 || nScreen >= kScreens)
        return;
    // The screen number comes first because the flags below are read from the newly current
    // record.
    m_nScreen = nScreen;
    m_nCursor = 0;
    m_bDigitRow = Screen().Tag(0) == Rec::TAG_DIGIT_ROW ? 1 : 0;
    m_bScreenOn = Screen().m_nSetting == 0 ? 1 : 0;
}

void CHMIEditModel::OnDigitRowCheck(int bChecked)
{
    m_bDigitRow = bChecked ? 1 : 0;
    Rec &rec = Screen();
    if (m_bDigitRow && rec.Tag(0) != Rec::TAG_DIGIT_ROW) {
        // A field that starts on line 0 and runs on below it goes whole, not just its first line.
        if (Rec::IsLineTag(rec.Tag(0))) {
            // A clock setting spans three lines. ClearRtcRows removes them and resets every link,
            // so the loop below then finds nothing left to do.
            if (rec.Tag(0) == Rec::TAG_SET_LINE && rec.Tag(1) == 'R')
                ClearRtcRows();
            for (int line = 1; line < Rec::kLines && rec.m_bRowLinked[static_cast<std::size_t>(line)]; ++line) {
                rec.ClearLine(line);
                rec.m_bRowLinked[static_cast<std::size_t>(line)] = 0;
            }
        }
        rec.ClearLine(0);
        rec.m_bRowLinked[0] = 0;
        rec.m_cellChar[0] = Rec::TAG_DIGIT_ROW;
    } else {
        rec.m_cellChar[0] = 0x00;
    }
}

bool CHMIEditModel::OnRowTextChange(const std::string &text)
{
    // All or nothing: a text that is too long or has one unsuitable character is refused and the
    // previous text stays.
    if (static_cast<int>(text.size()) > kRowTextChars)
        return false;
    for (const char ch : text)
        if (!IsTextRowChar(static_cast<std::uint8_t>(ch)))
            return false;
    m_strRowText = text;
    return true;
}

void CHMIEditModel::OnWriteRowText()
{
    Rec &rec = Screen();
    // The text occupies the cells from 1 on, because cell 0 is the row marker. Clearing the full
    // length first removes the tail of a longer earlier text.
    rec.ClearInLine(1, kRowTextChars);
    // Written as the LCD shows the row; any other byte would be read back as a field marker or the
    // lead of a glyph pair, so it never gets here.
    const int n = std::min(static_cast<int>(m_strRowText.size()), kRowTextChars);
    for (int i = 0; i < n; ++i) {
        const auto ch = static_cast<std::uint8_t>(m_strRowText[static_cast<std::size_t>(i)]);
        if (IsTextRowChar(ch))
            rec.Put(i + 1, TextRowCode(ch), ch);
    }
    m_bModified = 1;
}

void CHMIEditModel::OnClearScreen()
{
    m_bModified = 1;
    Rec &rec = Screen();
    for (int c = 0; c < Rec::kCells; ++c)
        rec.ClearCell(c);
    // Clearing cells does not touch the links, so they are reset here; a leftover link would make
    // an empty line count as the continuation of a field.
    rec.m_bRowLinked.fill(0);
}

void CHMIEditModel::OnScreenOnCheck()
{
    // Each call toggles the state, and the record receives the inverse value, as in Init.
    m_bScreenOn = m_bScreenOn ? 0 : 1;
    Screen().m_nSetting = m_bScreenOn ? 0 : 1;
}

void CHMIEditModel::OnWholeLineCheck()
{
    m_bWholeLine = m_bWholeLine ? 0 : 1;
}

void CHMIEditModel::TakeUserGlyphs(const std::array<Glyph16, kUserGlyphs> &glyphs, int bModified)
{
    m_userGlyphs = glyphs;
    // The message editor's own flag says nothing about the screens: it may only add a change.
    if (bModified)
        m_bModified = 1;
}

// ===== closing =====

bool CHMIEditModel::NeedsCloseQuestion() const
{
    if (!m_bModified)
        return false;
    // A change is worth asking about only if there is an HMI block in the diagram that could take
    // it.
    for (int i = 0; i < m_diagram.m_items.GetCount(); ++i)
        if (m_diagram.m_items[i]->m_nType == ITEM_HMI)
            return true;
    return false;
}

bool CHMIEditModel::ScreenEdited(std::size_t i) const
{
    // A slot without a snapshot counts as edited, so it cannot be left out of saving by mistake.
    if (i >= m_loaded.size())
        return true;
    const Rec &rec = m_screens[i];
    const Rec &opened = m_loaded[i];
    // Only what WriteBack stores is compared; row links are working data and make no difference
    // here.
    return rec.m_cellAttr != opened.m_cellAttr || rec.m_cellChar != opened.m_cellChar ||
           rec.m_nSetting != opened.m_nSetting;
}

bool CHMIEditModel::DiffersFromDiagram() const
{
    for (std::size_t i = 0; i < m_hmiItems.size() && i < m_screens.size(); ++i) {
        // An untouched screen is passed over even if its rendered codes differ from the stored
        // ones, since that difference comes from rendering and not from the user.
        if (!ScreenEdited(i))
            continue;
        const auto *hmi = static_cast<const CHMI *>(Item(m_hmiItems[i]));
        const Rec &rec = m_screens[i];
        if (!std::equal(rec.m_cellAttr.begin(), rec.m_cellAttr.end(), hmi->m_cellAttr.begin()) ||
            !std::equal(rec.m_cellChar.begin(), rec.m_cellChar.end(), hmi->m_cellChar.begin()) ||
            rec.m_nSetting != hmi->m_nSetting)
            return true;
    }
    // The glyph count is not stored: only the glyphs themselves make a change.
    return m_diagram.m_userGlyphs != m_userGlyphs;
}

bool CHMIEditModel::WriteBack()
{
    // Has to be worked out before the copying below, after which diagram and records agree and the
    // answer would be lost.
    const bool changed = DiffersFromDiagram();
    // Only the screens the user changed are written: an untouched screen keeps the bytes it was
    // stored with, whichever form an older editor gave its cells, and an OK that changes nothing
    // changes no byte of the project.
    for (std::size_t i = 0; i < m_hmiItems.size() && i < m_screens.size(); ++i) {
        if (!ScreenEdited(i))
            continue;
        auto *hmi = static_cast<CHMI *>(Item(m_hmiItems[i]));
        const Rec &rec = m_screens[i];
        std::copy(rec.m_cellAttr.begin(), rec.m_cellAttr.end(), hmi->m_cellAttr.begin());
        std::copy(rec.m_cellChar.begin(), rec.m_cellChar.end(), hmi->m_cellChar.begin());
        hmi->m_nSetting = rec.m_nSetting;
    }
    // The written state becomes the new baseline, so a second call without further edits writes no
    // screen.
    m_loaded = m_screens;
    m_diagram.m_userGlyphs = m_userGlyphs;
    m_diagram.m_nUserGlyphs = kUserGlyphs;
    return changed;
}

// ===== small routines =====

std::vector<LcdCode> CHMIEditModel::ValueToDigitCodes(int type, int kind, float value)
{
    const auto t = [](double x) {
        // A value far outside what the field can show is held at its ends instead of wrapping
        // into other characters' codes.
        return static_cast<long long>(std::clamp(std::trunc(x), -1.0e12, 1.0e12));
    };
    long long d = 0;
    int digits = 4;
    if (type == ITEM_TIMER) {
        // The 0.1 makes up for float values lying just under a decimal: 0.29 is held as
        // 0.28999999, times 100 is 28.999999, and would truncate to 28 instead of 29. Kind 1 keeps
        // two decimals, kind 2 one, kind 3 and above none.
        d = kind == 1 ? t(value * 100.0 + 0.1) : kind == 2 ? t(value * 10.0 + 0.1) : kind >= 3 ? t(value + 0.1) : 0;
    } else if (type == ITEM_COUNTER) {
        if (kind == 1) {
            d = t(value * 100.0 + 0.1);
        } else {
            d = t(static_cast<double>(value) + 0.1);
            // Counts take six digits; only the counter's time, kind 1, uses four with two
            // decimals.
            digits = 6;
        }
    } else if (type == ITEM_ANALOG_COMPARE) {
        d = t(value * 100.0 + 0.1);
    }
    const long long top = digits == 6 ? 999999 : 9999;
    // Negative values show as zero and large ones as all nines, so the number of digits is fixed
    // and the callers can place the point by index.
    d = std::clamp(d, 0LL, top);
    std::vector<LcdCode> out(static_cast<std::size_t>(digits));
    // Filled from the right, which gives leading zeros: 57 with four digits becomes 0, 0, 5, 7.
    for (int i = digits - 1; i >= 0; --i) {
        out[static_cast<std::size_t>(i)] = kDigit0 + static_cast<LcdCode>(d % 10);
        d /= 10;
    }
    return out;
}

LcdCode CHMIEditModel::CharToCellCode(char ch)
{
    if (ch == '.')
        return kDot;
    // Digits and letters share one offset: '0' is 48 + 247 = 295 and 'A' is 65 + 247 = 312.
    // Anything else except the point becomes a blank.
    if ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'))
        return ch + 247;
    return kBlank;
}

int CHMIEditModel::HexCharValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    // Characters that are not upper-case hexadecimal digits count as 1, lower-case letters among
    // them, so a caller cannot tell them from a real '1'.
    return 1;
}

std::array<int, 2> CHMIEditModel::SplitTwoDigits(const std::string &text)
{
    // Keeps the end of the text: "2024" becomes "24" and then 2 and 4. Text without a leading
    // number gives 0 and 0.
    const std::string tail = text.size() > 2 ? text.substr(text.size() - 2) : text;
    const int v = std::clamp(std::atoi(tail.c_str()), 0, 99);
    return {v / 10, v % 10};
}

// ===== field inserts =====

void CHMIEditModel::ClearRtcRows()
{
    Rec &rec = Screen();
    // Finds the setting rows by their tags anywhere on the screen, not just near the cursor. Clock
    // value lines have another marker and stay.
    for (int line = 0; line < Rec::kLines; ++line)
        if (rec.Tag(line * kCols) == Rec::TAG_SET_LINE && rec.Tag(line * kCols + 1) == 'R')
            rec.ClearLine(line);
    // Resets the links of all lines; InsertRTCField must therefore set its own links after this
    // has run.
    rec.m_bRowLinked.fill(0);
}

void CHMIEditModel::ClearLineFieldAt(int rowStart, int mode)
{
    // The inserts clear the line they write, which is the cursor's line.
    const int saved = m_nCursor;
    // ClearLineField works on the cursor's line, so the cursor is lent to it and restored. The
    // user's cursor does not move.
    m_nCursor = rowStart;
    ClearLineField(mode);
    m_nCursor = saved;
}

void CHMIEditModel::ClearLineField(int mode)
{
    Rec &rec = Screen();
    const int line = m_nCursor / kCols;
    const int r0 = line * kCols;
    if (Rec::IsLineTag(rec.Tag(r0))) {
        // One line of a clock setting makes no sense alone, so touching any of them removes the
        // whole field. Other line fields occupy just this line.
        if (rec.Tag(r0) == Rec::TAG_SET_LINE && rec.Tag(r0 + 1) == 'R') {
            ClearRtcRows();
        } else {
            rec.ClearLine(line);
            rec.m_bRowLinked[static_cast<std::size_t>(line)] = 0;
        }
    }
    // Mode 3 is used for inserting a clock setting and removes an existing one wherever it stands,
    // so a screen keeps at most the new one. Modes 1 and 2 act alike here.
    if (mode == 3)
        ClearRtcRows();
}

int CHMIEditModel::ShortFieldWidth(int start) const
{
    const Rec &rec = Screen();
    // In the last column there is no cell for the letter on the same line. Width 0 makes
    // ClearInLine do nothing.
    if (start < 0 || start % kCols == kCols - 1)
        return 0;
    switch (rec.Tag(start + 1)) {
    case 'T': return 5;
    case 'A': return 4;
    case 'I':
    case 'M':
    case 'N':
    case 'X': return 3;
    // The width is not stored in the cells; it is looked up from the counter in the diagram, 4 for
    // mode 7 and 6 for the others. If no counter has that number, the wider 6 is assumed.
    case 'C': {
        const int number = HexCharValue(static_cast<char>(rec.Tag(start + 2)));
        for (int i = 0; i < m_diagram.m_items.GetCount(); ++i) {
            const CItemBase *item = m_diagram.m_items[i];
            if (item->m_nType == ITEM_COUNTER) {
                const auto *counter = static_cast<const CCounter *>(item);
                if (counter->m_nNumber == number)
                    return counter->m_nMode == 7 ? 4 : 6;
            }
        }
        return 6;
    }
    default: return 0;
    }
}

void CHMIEditModel::ClearForShortField(int width)
{
    Rec &rec = Screen();
    const int c = m_nCursor;
    // A glyph that starts just left of the field would lose its second half to it, so the pair
    // goes completely.
    if (c % kCols != 0 && Rec::IsGlyphTag(rec.Tag(c - 1)))
        rec.ClearInLine(c - 1, 2);
    // The same at the right edge: a glyph starting in the field's last cell reaches one cell
    // beyond it. For a width of 5 at column 2 the cell tested is column 6.
    const int last = c + width - 1;
    if (last / kCols == c / kCols && last % kCols != kCols - 1 && Rec::IsGlyphTag(rec.Tag(last)))
        rec.ClearInLine(last, 2);
    ClearLineField(1);
    const int r0 = c / kCols * kCols;
    // Removes the first short field on the line, wherever it stands, so an insert replaces it
    // instead of adding another. The last two columns are not searched, as even a three-cell field
    // cannot start there.
    for (int j = r0; j < r0 + kCols - 2; ++j) {
        if (rec.Tag(j) == Rec::TAG_SHORT_FIELD) {
            rec.ClearInLine(j, ShortFieldWidth(j));
            break;
        }
    }
}

void CHMIEditModel::ClearShortFieldsAt(int count)
{
    Rec &rec = Screen();
    const int c = m_nCursor;
    const int line = c / kCols;
    // The widest field has six cells, so one that covers the cursor starts at most five cells to
    // its left. The search ends at the start of the line.
    for (int i = 0; i <= 5; ++i) {
        const int s = c - i;
        if (s < 0 || s / kCols != line)
            break;
        if (rec.Tag(s) != Rec::TAG_SHORT_FIELD)
            continue;
        const int width = ShortFieldWidth(s);
        const std::uint8_t letter = s % kCols == kCols - 1 ? 0 : rec.Tag(s + 1);
        // i is the distance from the marker to the cursor. The field is removed only if that
        // distance lies within its width: a timer field is hit at distance 4 but not at 5.
        const bool inside = (letter == 'A' && i < 4) || (letter == 'T' && i < 5) || (letter == 'C' && i < width) ||
                            ((letter == 'I' || letter == 'M' || letter == 'N' || letter == 'X') && i <= 2);
        if (inside)
            rec.ClearInLine(s, width);
        // Only the nearest marker counts, whether or not its field reached the cursor.
        break;
    }
    // Catches fields that begin under the new content: a glyph at cell 4 also covers cell 5, and a
    // field starting there is not seen by the search to the left.
    for (int d = 0; d < count; ++d) {
        const int cd = c + d;
        if (cd / kCols == line && cd < Rec::kCells && rec.Tag(cd) == Rec::TAG_SHORT_FIELD)
            rec.ClearInLine(cd, ShortFieldWidth(cd));
    }
}

bool CHMIEditModel::RefuseShort(int limit) const
{
    // The limit is the last column where the field still fits: with twelve columns a five-cell
    // field may start at column 7 and ends at column 11.
    return m_nCursor % kCols > limit;
}

void CHMIEditModel::BeginShortField(int width)
{
    m_bModified = 1;
    // A line field fills its line, so removing it is enough. Otherwise neighbouring glyphs and a
    // short field have to be looked for.
    if (Rec::IsLineTag(Screen().Tag(m_nCursor / kCols * kCols)))
        ClearLineField(1);
    else
        ClearForShortField(width);
}

void CHMIEditModel::PutShortField(char letter, char number, int width)
{
    hmi::WriteShortField(Screen().Cells(), m_nCursor, static_cast<std::uint8_t>(letter),
                         static_cast<std::uint8_t>(number), width);
}

void CHMIEditModel::PutLineField(int rowStart, std::uint8_t marker, char letter, char number, int param,
                                 const std::array<LcdCode, kColumns> &codes)
{
    hmi::WriteLineField(Screen().Cells(), rowStart / kColumns, marker, static_cast<std::uint8_t>(letter),
                        static_cast<std::uint8_t>(number), param, codes);
}

namespace {

// Codes of a whole line: blank, the block letter, its number and "=", the rest blank.
std::array<LcdCode, kCols> LineHead(LcdCode letterCode, char number)
{
    std::array<LcdCode, kCols> codes;
    codes.fill(kBlank);
    codes[1] = letterCode;
    codes[2] = CHMIEditModel::CharToCellCode(number);
    codes[3] = kEquals;
    return codes;
}

void Set(std::array<LcdCode, kCols> &codes, int column, std::initializer_list<LcdCode> values)
{
    // There is no bounds check, so the caller must see that the values fit; six digits from column
    // 4 end at column 9.
    for (const LcdCode v : values)
        codes[static_cast<std::size_t>(column++)] = v;
}

void Set(std::array<LcdCode, kCols> &codes, int column, const std::vector<LcdCode> &values)
{
    for (const LcdCode v : values)
        codes[static_cast<std::size_t>(column++)] = v;
}

// The two cells of a source name, or nothing when the pin is free: the letter and the number as
// one hexadecimal digit ("T1", "A3", "CC" for counter 12), as the LCD shows the reference and its
// keys step it, so a screen reads the same in the editor, on the LCD and on paper.
std::optional<std::array<LcdCode, 2>> SourceCodes(const std::string &source)
{
    if (source == " " || source.size() < 2)
        return std::nullopt;
    // When nothing is returned instead, callers show the block's own constant, or a default input
    // name.
    const std::string cells = ReferenceCells(source);
    return std::array<LcdCode, 2>{CHMIEditModel::CharToCellCode(cells[0]), CHMIEditModel::CharToCellCode(cells[1])};
}

} // namespace

void CHMIEditModel::InsertTimerField(int rowStart, int param)
{
    // The cast gives null for an empty selection as well as for a block of another type, so both
    // end here.
    const auto *timer = dynamic_cast<const CTimer *>(SelectedBlock());
    if (!timer || rowStart < 0 || rowStart >= Rec::kCells)
        return;
    const int mode = timer->m_nMode;
    if (!m_bWholeLine) {
        if (RefuseShort(7))
            return;
        BeginShortField(5);
        // A timer with two times has two numbers; list row 1 stands for the second.
        PutShortField('T', NumberChar(param == 1 ? timer->m_nNumber2 : timer->m_nNumber), 5);
        return;
    }
    if (mode == 6 && rowStart / kCols == 3)
        return;
    bool setting = false;
    bool second = false;
    int pin = 2;
    if (mode == 6) {
        if (param < 0 || param > 3)
            return;
        // Mode 6 has two times. Params 0 and 1 are their settings and 2 and 3 their running
        // values, so param 3 gives a value line with the second number and the second time base.
        setting = param < 2;
        second = param == 1 || param == 3;
        pin = param == 1 ? 3 : 2;
    } else {
        if (param < 0 || param > 1)
            return;
        setting = param == 0;
        pin = mode == 0 || mode == 4 ? 2 : 3;
    }
    const int timeBase = second ? timer->m_nTimeBase2 : timer->m_nTimeBase1;
    const float preset = second ? timer->m_fPreset2 : timer->m_fPreset1;
    const char number = NumberChar(second ? timer->m_nNumber2 : timer->m_nNumber);
    auto codes = LineHead(331, number);
    if (setting) {
        // A wired preset pin shows the name of its source; the constant appears only when the pin
        // is free.
        if (const auto source = SourceCodes(m_diagram.GetPinSourceName(timer, pin))) {
            Set(codes, 4, {(*source)[0], (*source)[1]});
        } else {
            // The time base counts from 0 and the kind from 1. Base 0 turns 12.34 into 1, 2, 3, 4
            // and the point goes after the second digit; base 1 has one decimal and puts it after
            // the third.
            const auto d = ValueToDigitCodes(ITEM_TIMER, timeBase + 1, preset);
            if (timeBase == 0)
                Set(codes, 4, {d[0], d[1], kDot, d[2], d[3]});
            else if (timeBase == 1)
                Set(codes, 4, {d[0], d[1], d[2], kDot, d[3]});
            else
                Set(codes, 4, {d[0], d[1], d[2], d[3]});
        }
    } else {
        const LcdCode p = kPlaceholder;
        if (timeBase == 0)
            Set(codes, 4, {p, p, kDot, p, p});
        else if (timeBase == 1)
            Set(codes, 4, {p, p, p, kDot, p});
        else
            Set(codes, 4, {p, p, p, p});
    }
    // The unit starts at column 9 because the longest value, four digits and a point from column
    // 4, ends at column 8. By the rule of CharToCellCode these codes read "Min" and "Sec".
    if (timeBase == 3)
        Set(codes, 9, {324, 352, 357});
    else
        Set(codes, 9, {330, 348, 346});
    // Reached only after every refusal, so a refused insert neither clears the line nor marks the
    // screens as changed.
    m_bModified = 1;
    ClearLineFieldAt(rowStart, 1);
    PutLineField(rowStart, setting ? Rec::TAG_SET_LINE : Rec::TAG_VALUE_LINE, 'T', number, 1, codes);
}

void CHMIEditModel::InsertCounterField(int rowStart, int param)
{
    const auto *counter = dynamic_cast<const CCounter *>(SelectedBlock());
    if (!counter || rowStart < 0 || rowStart >= Rec::kCells)
        return;
    const int mode = counter->m_nMode;
    const char number = NumberChar(counter->m_nNumber);
    if (!m_bWholeLine) {
        // The limits follow from the widths below: 8 + 4 and 6 + 6 both end at the twelfth column.
        if (RefuseShort(mode == 7 ? 8 : 6))
            return;
        const int width = mode == 7 ? 4 : 6;
        BeginShortField(width);
        PutShortField('C', number, width);
        return;
    }
    struct Row
    {
        // The marker separates settings from running values, and digit tells the three settings of
        // mode 7 apart when SelectFieldAtCursor reads the line back.
        std::uint8_t marker;
        int digit;
        int pin; // 0: a run-time value
        int kind;
        float value;
    };
    Row row{};
    if (mode == 7) {
        switch (param) {
        case 0: row = {Rec::TAG_SET_LINE, 1, 3, 1, counter->m_fFixedTime}; break;
        case 1: row = {Rec::TAG_SET_LINE, 2, 4, 2, static_cast<float>(counter->m_nUpper)}; break;
        case 2: row = {Rec::TAG_SET_LINE, 3, 5, 3, static_cast<float>(counter->m_nLower)}; break;
        case 3: row = {Rec::TAG_VALUE_LINE, 1, 0, 0, 0.0f}; break;
        default: return;
        }
    } else {
        switch (param) {
        // Any kind other than 1 gives a six-digit count, so 7 here has the same effect as 2 and 3
        // above.
        case 0: row = {Rec::TAG_SET_LINE, 1, 4, 7, static_cast<float>(counter->m_nPreset)}; break;
        case 1: row = {Rec::TAG_VALUE_LINE, 1, 0, 0, 0.0f}; break;
        default: return;
        }
    }
    auto codes = LineHead(314, number);
    const LcdCode p = kPlaceholder;
    if (row.pin == 0) {
        if (mode == 7)
            Set(codes, 4, {p, p, p});
        else
            Set(codes, 4, {p, p, p, p, p, p});
    } else if (const auto source = SourceCodes(m_diagram.GetPinSourceName(counter, row.pin))) {
        Set(codes, 4, {(*source)[0], (*source)[1]});
    } else {
        const auto d = ValueToDigitCodes(ITEM_COUNTER, row.kind, row.value);
        // Only the fixed time has decimals and a unit. The six digits of a count run through
        // column 9, where the unit would start.
        if (row.kind == 1) {
            Set(codes, 4, {d[0], d[1], kDot, d[2], d[3]});
            Set(codes, 9, {330, 348, 346});
        } else {
            Set(codes, 4, d);
        }
    }
    m_bModified = 1;
    ClearLineFieldAt(rowStart, 1);
    PutLineField(rowStart, row.marker, 'C', number, row.digit, codes);
}

void CHMIEditModel::InsertRTCField(int rowStart, int param)
{
    const auto *rtc = dynamic_cast<const CRTC *>(SelectedBlock());
    if (!rtc || rowStart < 0 || rowStart >= Rec::kCells)
        return;
    const int line = rowStart / kCols;
    const char number = NumberChar(rtc->m_nNumber);
    const bool dated = rtc->m_nMode == 2;
    if (param == 0) {
        if (line >= 2)
            return;
        auto first = LineHead(329, number);
        std::array<LcdCode, kCols> second;
        std::array<LcdCode, kCols> third;
        second.fill(kBlank);
        third.fill(kBlank);
        if (dated) {
            const auto on = SplitTwoDigits(rtc->m_strOnYear);
            const auto off = SplitTwoDigits(rtc->m_strOffYear);
            Set(first, 4, {kDigit0 + on[0], kDigit0 + on[1], kMinus, kDigit0 + off[0], kDigit0 + off[1]});
            const auto m1 = TwoDigits(rtc->m_nOnMonth), d1 = TwoDigits(rtc->m_nOnDay);
            const auto m2 = TwoDigits(rtc->m_nOffMonth), d2 = TwoDigits(rtc->m_nOffDay);
            Set(second, 4, {m1[0], m1[1], kDot, d1[0], d1[1]});
            Set(third, 4, {m2[0], m2[1], kDot, d2[0], d2[1]});
        } else {
            // The weekly form uses the same columns: the range of days first, then the on time and
            // the off time as hours and minutes.
            const auto from = WeekdayPair(rtc->m_nDayFrom);
            const auto to = WeekdayPair(rtc->m_nDayTo);
            Set(first, 4, {from[0], from[1], kMinus, to[0], to[1]});
            const auto h1 = TwoDigits(rtc->m_nOnHour), n1 = TwoDigits(rtc->m_nOnMinute);
            const auto h2 = TwoDigits(rtc->m_nOffHour), n2 = TwoDigits(rtc->m_nOffMinute);
            Set(second, 4, {h1[0], h1[1], kColon, n1[0], n1[1]});
            Set(third, 4, {h2[0], h2[1], kColon, n2[0], n2[1]});
        }
        Set(second, 9, {326, 325});
        Set(third, 9, {326, 317, 317});
        m_bModified = 1;
        // Mode 3 removes an earlier clock setting anywhere on the screen and resets the links, so
        // it has to come before the writes and before the links set below.
        ClearLineFieldAt(rowStart, 3);
        PutLineField(rowStart, Rec::TAG_SET_LINE, 'R', number, 1, first);
        PutLineField(rowStart + kCols, Rec::TAG_SET_LINE, 'R', number, 2, second);
        PutLineField(rowStart + 2 * kCols, Rec::TAG_SET_LINE, 'R', number, 3, third);
        Rec &rec = Screen();
        // Marks the two lower lines as continuations, which OnDigitRowCheck uses to remove the
        // field as a whole.
        rec.m_bRowLinked[static_cast<std::size_t>(line + 1)] = 1;
        rec.m_bRowLinked[static_cast<std::size_t>(line + 2)] = 1;
        return;
    }
    if (param != 1)
        return;
    auto codes = LineHead(329, number);
    // Columns 4 to the end become placeholders and two of them are then overwritten, giving "##
    // ##:##" for the weekly form and "##.##.##" for the dated one.
    for (int c = 4; c < kCols; ++c)
        codes[static_cast<std::size_t>(c)] = kPlaceholder;
    codes[6] = dated ? kDot : kBlank;
    codes[9] = dated ? kDot : kColon;
    m_bModified = 1;
    ClearLineFieldAt(rowStart, 1);
    PutLineField(rowStart, Rec::TAG_VALUE_LINE, 'R', number, 1, codes);
}

void CHMIEditModel::InsertCompareField(int rowStart, int param)
{
    const auto *cmp = dynamic_cast<const CAnalogCompare *>(SelectedBlock());
    if (!cmp || rowStart < 0 || rowStart >= Rec::kCells || param < 0)
        return;
    const int mode = cmp->m_nMode;
    if (!m_bWholeLine) {
        // Params 0 to 7 are the eight channels. The short field shows a channel and not the block,
        // so its number comes from the row.
        if (param > 7 || RefuseShort(8))
            return;
        BeginShortField(4);
        PutShortField('A', static_cast<char>('1' + param), 4);
        return;
    }
    const bool twoInputs = mode >= 0 && mode <= 2;
    // The channel rows follow the block's own rows: Ax, Ay and reference with two inputs, Ax and
    // reference with one. Param 5 with two inputs is 5 - 3 + 1 = channel 3.
    const int firstChannel = twoInputs ? 3 : 2;
    if (param >= firstChannel + 8)
        return;
    if (param >= firstChannel) {
        const int k = param - firstChannel + 1;
        auto codes = LineHead(312, static_cast<char>('0' + k));
        Set(codes, 4, {kPlaceholder, kPlaceholder, kDot, kPlaceholder, kPlaceholder, 333});
        m_bModified = 1;
        ClearLineFieldAt(rowStart, 1);
        // Tagged 'A' and not 'G', so a later click on this line selects no compare block.
        PutLineField(rowStart, Rec::TAG_VALUE_LINE, 'A', static_cast<char>('0' + k), 0, codes);
        return;
    }
    const char number = NumberChar(cmp->m_nNumber);
    // Rows before the channels: "Ax", then "Ay" with two inputs, then the reference.
    const bool reference = param == firstChannel - 1;
    // The reference has digit 3 even with one input, where it is the second row.
    // SelectFieldAtCursor undoes this by mapping 3 back to row 1.
    const int digit = reference ? 3 : param + 1;
    auto codes = LineHead(318, number);
    if (reference) {
        // The inputs start at pin 2, which puts the reference at pin 4 with two inputs and at pin
        // 3 with one.
        if (const auto source = SourceCodes(m_diagram.GetPinSourceName(cmp, twoInputs ? 4 : 3))) {
            Set(codes, 4, {(*source)[0], (*source)[1]});
        } else {
            const auto d = ValueToDigitCodes(ITEM_ANALOG_COMPARE, 0, cmp->m_fRef);
            Set(codes, 4, {d[0], d[1], kDot, d[2], d[3]});
        }
        codes[9] = 333;
    } else {
        const auto source = SourceCodes(m_diagram.GetPinSourceName(cmp, param == 0 ? 2 : 3));
        // A free input pin shows a default name instead, "A1" for the first and "A2" for the
        // second.
        const auto name = source.value_or(param == 0 ? std::array<LcdCode, 2>{312, 296} : std::array<LcdCode, 2>{312, 297});
        Set(codes, 4, {name[0], name[1]});
        codes[9] = 333;
        codes[11] = param == 0 ? 367 : 368;
    }
    m_bModified = 1;
    ClearLineFieldAt(rowStart, 1);
    PutLineField(rowStart, Rec::TAG_SET_LINE, 'G', number, digit, codes);
}

void CHMIEditModel::InsertBitField(int rowStart, int /*param*/)
{
    const CItemBase *item = SelectedBlock();
    // The letter is read from position 0 and the number from position 2, so shorter names cannot
    // be used.
    if (!item || item->m_strName.size() < 3 || rowStart < 0 || rowStart >= Rec::kCells)
        return;
    const char letter = item->m_strName[0];
    const char number = item->m_strName[2];
    if (!m_bWholeLine) {
        if (RefuseShort(9))
            return;
        m_bModified = 1;
        ClearForShortField(3);
        PutShortField(letter, number, 3);
        return;
    }
    const int value = std::atoi(item->m_strName.c_str() + 1);
    auto codes = LineHead(BitLetterCode(letter), number);
    // For "I05" the value is 5 and the digit code is computed; for "I0A" atoi stops at the letter
    // and gives 0, so the code comes from the character 'A'.
    codes[2] = value >= 1 && value <= 9 ? kDigit0 + value : CharToCellCode(number);
    Set(codes, 4, {kPlaceholder, kPlaceholder, kPlaceholder});
    m_bModified = 1;
    ClearLineFieldAt(rowStart, 1);
    PutLineField(rowStart, Rec::TAG_VALUE_LINE, letter, number, 0, codes);
}

// ===== field selection =====

void CHMIEditModel::SelectFieldAtCursor()
{
    m_nSelParam = -1;
    const int previous = m_nSelBlock;
    // Cleared up front so that the early returns below mean nothing is selected; the old row is
    // kept for the one case that puts it back.
    m_nSelBlock = -1;
    const Rec &rec = Screen();
    const int r0 = m_nCursor / kCols * kCols;
    const int rows = static_cast<int>(m_blockInfo.size());
    const auto select = [this](int s, int p) {
        m_nSelBlock = s;
        m_nSelParam = p;
    };
    if (Rec::IsLineTag(rec.Tag(r0))) {
        const bool value = rec.Tag(r0) == Rec::TAG_VALUE_LINE;
        // In a line field the tags are the marker in column 0, the letter in 1, the number in 2
        // and the setting's digit in 4.
        const int digit = rec.Tag(r0 + 4) - '0';
        const int number = HexCharValue(static_cast<char>(rec.Tag(r0 + 2)));
        // The option follows the field under the cursor, because ParamRows gives different rows
        // for whole lines, and the param chosen below is an index into them.
        m_bWholeLine = 1;
        int type = 0;
        switch (rec.Tag(r0 + 1)) {
        case 'T': type = ITEM_TIMER; break;
        case 'C': type = ITEM_COUNTER; break;
        case 'R': type = ITEM_RTC; break;
        case 'G': type = ITEM_ANALOG_COMPARE; break;
        case 'M': type = ITEM_MARKER; break;
        case 'N': type = ITEM_NMARKER; break;
        case 'I': type = ITEM_INPUT; break;
        case 'X': type = ITEM_X; break;
        default: return;
        }
        for (int s = 0; s < rows; ++s) {
            const CItemBase *item = BlockOfRow(s);
            if (!item || item->m_nType != type)
                continue;
            switch (type) {
            case ITEM_INPUT:
            case ITEM_X:
            case ITEM_MARKER:
            case ITEM_NMARKER: {
                // Rebuilds the item name from the two tags, the reverse of InsertBitField: 'I' and
                // 'A' give "I0A".
                const std::string name{static_cast<char>(rec.Tag(r0 + 1)), '0', static_cast<char>(rec.Tag(r0 + 2))};
                if (item->m_strName == name)
                    return select(s, 0);
                break;
            }
            case ITEM_TIMER: {
                const auto *t = static_cast<const CTimer *>(item);
                // The setting is row 0. The running value is row 2 in mode 6, which lists two
                // settings first, and row 1 in the other modes.
                if (t->m_nNumber == number)
                    return select(s, !value ? 0 : t->m_nMode == 6 ? 2 : 1);
                if (t->m_nMode == 6 && t->m_nNumber2 == number)
                    return select(s, !value ? 1 : 3);
                break;
            }
            case ITEM_COUNTER: {
                const auto *c = static_cast<const CCounter *>(item);
                if (c->m_nNumber != number)
                    break;
                if (c->m_nMode == 7)
                    return select(s, value ? 3 : std::clamp(digit - 1, 0, 2));
                return select(s, value ? 1 : 0);
            }
            case ITEM_RTC:
                if (static_cast<const CRTC *>(item)->m_nNumber == number)
                    return select(s, value ? 1 : 0);
                break;
            case ITEM_ANALOG_COMPARE: {
                const auto *g = static_cast<const CAnalogCompare *>(item);
                if (g->m_nNumber != number)
                    break;
                if (g->m_nMode >= 0 && g->m_nMode <= 2)
                    return select(s, std::clamp(digit - 1, 0, 2));
                return select(s, digit == 3 ? 1 : 0);
            }
            default: break;
            }
        }
        return;
    }
    const int line = m_nCursor / kCols;
    int start = -1;
    int i = 0;
    // The same search to the left as in ClearShortFieldsAt; i is left at the cursor's distance
    // from the marker and is checked against each field's width below.
    for (; i <= 5; ++i) {
        const int s = m_nCursor - i;
        if (s < 0 || s / kCols != line)
            break;
        if (rec.Tag(s) == Rec::TAG_SHORT_FIELD) {
            start = s;
            break;
        }
    }
    if (start < 0 || start % kCols == kCols - 1)
        return;
    m_bWholeLine = 0;
    const std::uint8_t letter = rec.Tag(start + 1);
    const std::uint8_t numberTag = start % kCols < kCols - 2 ? rec.Tag(start + 2) : 0;
    const int number = HexCharValue(static_cast<char>(numberTag));
    if (letter == 'T' && i < 5) {
        for (int s = 0; s < rows; ++s)
            if (const auto *t = dynamic_cast<const CTimer *>(BlockOfRow(s)); t && t->m_nNumber == number)
                return select(s, 0);
        // A second pass, so that a timer's main number wins over another timer's second number
        // wherever they stand in the list.
        for (int s = 0; s < rows; ++s)
            if (const auto *t = dynamic_cast<const CTimer *>(BlockOfRow(s)); t && t->m_nMode == 6 && t->m_nNumber2 == number)
                return select(s, 1);
        return;
    }
    if (letter == 'C') {
        for (int s = 0; s < rows; ++s) {
            const auto *c = dynamic_cast<const CCounter *>(BlockOfRow(s));
            if (!c || c->m_nNumber != number)
                continue;
            // The distance must be below the width ShortFieldWidth gives, so 3 is the last cell
            // for mode 7 and 5 for the others.
            if (i > (c->m_nMode == 7 ? 3 : 5))
                return;
            return select(s, 0);
        }
        return;
    }
    if ((letter == 'M' || letter == 'N' || letter == 'I' || letter == 'X') && i <= 2) {
        const std::string name{static_cast<char>(letter), '0', static_cast<char>(numberTag)};
        for (int s = 0; s < rows; ++s)
            if (const CItemBase *item = BlockOfRow(s); item && item->m_strName == name)
                return select(s, 0);
        // A bit field whose block is not in the list leaves the earlier block selected, unlike the
        // other kinds of field.
        m_nSelBlock = previous;
    }
}

} // namespace hmi
