#pragma once
// The HMI screen editor without its window: fifteen screens bound to the diagram's HMI blocks, the
// cursor, the picker, the block and parameter lists, the field inserts and the screen commands.
// The dialog only shows this state and forwards the user's actions.
#include "hmi/HmiCells.h"
#include "model/Diagram.h"
#include "model/ItemType.h"

#include <QPoint>
#include <QRect>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CItemBase;
class CModelInfo;
class COperandTable;

namespace hmi {

// One screen while the editor is open, or one row of its block list (m_nType, m_nMode).
struct CHMIScreenRec
{
    static constexpr int kCells = hmi::kCells;
    static constexpr int kColumns = hmi::kColumns;
    static constexpr int kLines = hmi::kLines;

    // The editor's names for the screen format's markers.
    static constexpr std::uint8_t TAG_SET_LINE = HMI_LINE_SETTING;
    static constexpr std::uint8_t TAG_VALUE_LINE = HMI_LINE_CURRENT;
    static constexpr std::uint8_t TAG_SHORT_FIELD = HMI_FIELD;
    static constexpr std::uint8_t TAG_DIGIT_ROW = HMI_STATUS_SCREEN;
    static constexpr std::uint8_t TAG_USER_GLYPH = HMI_USER_GLYPH;
    static constexpr std::uint8_t TAG_HZ_GLYPH = HMI_FIXED_GLYPH;

    std::int32_t m_nSpare = 0;
    std::int32_t m_nType = 0;
    std::int32_t m_nMode = 0;
    std::array<std::int32_t, kLines> m_bRowLinked{};
    std::array<LcdCode, kCells> m_cellAttr{};
    std::array<std::int32_t, kCells> m_anAux{};
    std::array<std::uint8_t, kCells> m_cellChar{};
    std::int32_t m_nSetting = 0;

    CHMIScreenRec() { Blank(); }
    // Every cell blank, no linked rows, the unused aux cells -1.
    void Blank();
    // Blanks a cell; an index outside the screen is ignored.
    void ClearCell(int c);
    // Blanks n cells from c, never past the end of c's line.
    void ClearInLine(int c, int n);
    void ClearLine(int line) { ClearInLine(line * kColumns, kColumns); }
    std::uint8_t Tag(int c) const { return c >= 0 && c < kCells ? m_cellChar[static_cast<std::size_t>(c)] : 0; }
    void Put(int c, LcdCode code, std::uint8_t tag);
    CellsRef Cells() { return {m_cellAttr, m_cellChar}; }
    static bool IsGlyphTag(std::uint8_t tag) { return tag == TAG_HZ_GLYPH || tag == TAG_USER_GLYPH; }
    static bool IsLineTag(std::uint8_t tag) { return tag == TAG_SET_LINE || tag == TAG_VALUE_LINE; }
};

// A row of the block list: the label is the name, or the name, a blank and a library text.
struct CHMIBlockRow
{
    std::string name;
    int nLabelId = 0; // 0: the name alone
    int nImage = 0;   // picture of the row in bitmap 570
};

// A row of the parameter list: a library text, or a literal when nStringId is 0.
struct CHMIParamRow
{
    int nStringId = 0;
    const char *literal = "";
};

class CHMIEditModel
{
public:
    static constexpr int kScreens = 15;
    static constexpr int kCharCells = 215;
    static constexpr int kHzCells = 85;
    static constexpr int kUserGlyphs = 40;
    static constexpr int kRowTextChars = 11;

    // Codes of the two cells of a glyph pair.
    static constexpr LcdCode kHzLead = kLeadFixed;
    static constexpr LcdCode kUserLead = kLeadUser;

    // Picker tables.
    static const std::array<LcdCode, kCharCells> &PickCodes();
    static const std::array<std::uint8_t, kCharCells> &PickTags();
    static const std::array<std::uint8_t, kHzCells> &HzTags();

    // Binds the editor to a diagram. The block list offers the I, X, M and N points the operand
    // table names (the document's table; without one, a table of pModel's counts; without a model,
    // 15 of each).
    CHMIEditModel(CDiagram &diagram, const CModelInfo *pModel, const COperandTable *pTable = nullptr);

    // Builds the block list, creates the fifteen screens and loads the bound ones.
    void Init();

    // --- state (names as the dialog's members) ---
    std::vector<CHMIScreenRec> m_screens;
    std::vector<CHMIScreenRec> m_blockInfo;
    std::vector<CHMIBlockRow> m_blockRows;
    std::vector<int> m_blockItems;
    std::vector<int> m_hmiItems;
    std::vector<std::string> m_screenNames; // entries of the screen combo
    CHMIScreenRec m_work;
    int m_nCursor = 0;
    int m_nScreen = 0;
    int m_nSelBlock = -1;
    int m_nSelParam = -1;
    int m_bScreenOn = 1;
    int m_bWholeLine = 1;
    int m_bDigitRow = 0;
    int m_nPickerPage = 0;
    int m_nPickerCells = kCharCells;
    int m_bModified = 0;
    int m_bHighDpi = 0;
    int m_bFontOpen = 1;
    std::string m_strRowText;
    std::array<Glyph16, kUserGlyphs> m_userGlyphs{};
    int m_nUserGlyphs = 0;

    CHMIScreenRec &Screen() { return m_screens[static_cast<std::size_t>(m_nScreen)]; }
    const CHMIScreenRec &Screen() const { return m_screens[static_cast<std::size_t>(m_nScreen)]; }

    // --- binding and loading ---
    int FindItemByName(const std::string &name) const;
    void CollectHmiBlocks();
    void LoadScreens();
    void CollectBlocks();
    void FillBlockList();

    // --- geometry of the two layouts (client pixels) ---
    QRect ScreenRect() const;
    QRect PickerRect() const;
    QRect ScreenCellRect(int c) const;
    QRect CharCellRect(int k) const;
    QRect GlyphCellRect(int j) const;
    QRect CursorBarRect() const;
    int ScreenCellAt(QPoint point) const;
    int PickerCellAt(QPoint point) const;

    // --- mouse and picker ---
    // A press in the client area; true when something (cursor, cells) changed.
    bool OnLButtonDown(QPoint point);
    void ClickScreenCell(int c);
    // Puts picker cell k of the current page at the cursor, clearing what it would cut.
    void PickCell(int k);
    void SetPickerPage(int nPage);
    void ClearGlyphPairAtCursor();
    void PutPickedCell(int k);

    // --- lists ---
    std::vector<CHMIParamRow> ParamRows() const;
    void OnBlockListChanged(int nRow);
    void OnParamListClick(int nRow);
    CItemBase *SelectedBlock() const;

    // --- screen commands ---
    void OnSelChangeScreen(int nScreen);
    void OnDigitRowCheck(int bChecked);
    // Keeps the row text within its 11 characters of the row's set (IsTextRowChar); false (text
    // kept) for a longer one or one with a character the row cannot show.
    bool OnRowTextChange(const std::string &text);
    void OnWriteRowText();
    void OnClearScreen();
    void OnScreenOnCheck();
    void OnWholeLineCheck();
    // The user glyphs from the message editor after its OK; an edit there adds to ours.
    void TakeUserGlyphs(const std::array<Glyph16, kUserGlyphs> &glyphs, int bModified);

    // --- closing ---
    // The close box asks only when something changed and the diagram has an HMI block.
    bool NeedsCloseQuestion() const;
    // Writes the bound screens the user changed into their HMI blocks and the user glyphs into
    // the diagram; true when any stored byte changed.
    bool WriteBack();
    // True when WriteBack would change anything.
    bool DiffersFromDiagram() const;

    // --- field routines ---
    void InsertTimerField(int rowStart, int param);
    void InsertCounterField(int rowStart, int param);
    void InsertRTCField(int rowStart, int param);
    void InsertCompareField(int rowStart, int param);
    void InsertBitField(int rowStart, int param);
    void ClearLineField(int mode);
    void ClearLineFieldAt(int rowStart, int mode);
    void ClearForShortField(int width);
    void ClearShortFieldsAt(int count);
    int ShortFieldWidth(int start) const;
    void SelectFieldAtCursor();

    static std::vector<LcdCode> ValueToDigitCodes(int type, int kind, float value);
    static LcdCode CharToCellCode(char ch);
    static int HexCharValue(char ch);
    static std::array<int, 2> SplitTwoDigits(const std::string &text);

private:
    CItemBase *Item(int index) const;
    // Screen i differs from what the editor opened with (or last wrote back).
    bool ScreenEdited(std::size_t i) const;
    CItemBase *BlockOfRow(int row) const;
    void ClearRtcRows();
    bool RefuseShort(int limit) const;
    void BeginShortField(int width);
    void PutShortField(char letter, char number, int width);
    void PutLineField(int rowStart, std::uint8_t marker, char letter, char number, int param,
                      const std::array<LcdCode, kColumns> &codes);

    // The screens as they were opened (or last written back): they show a stored screen as the
    // LCD does, so they tell which screens the user changed.
    std::vector<CHMIScreenRec> m_loaded;
    CDiagram &m_diagram;
    const CModelInfo *m_pModel;
    const COperandTable *m_pTable;
};

} // namespace hmi
