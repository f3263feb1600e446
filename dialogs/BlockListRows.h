#pragma once
// What the block list shows, worked out without a window: which blocks and in which order, one
// row record per block with every parameter already in display text, and the detail text of a
// row. The dialog (dialogs/BlockListDlg.h) only puts these into its widgets.
#include <QString>

#include <array>
#include <optional>
#include <string>
#include <vector>

class CDiagram;
class CItemBase;
class CItemList;
class CModelInfo;
class COperandTable;

// Row record of the block list: the block's index and type and its parameters as display text.
// The detail text is built from the record alone.
struct CItemListRecord
{
    int m_nModeNo = 0; // mode + 1 of a timer, counter or RTC block
    int m_nType = 0;
    int m_nItem = -1;  // index in the view's m_items when the row was built
    QString m_strMode;
    QString m_strBase1;
    QString m_strBase2;
    QString m_strValue1;
    QString m_strValue2;
    QString m_strComment;
    std::array<QString, 8> m_strLow;
    std::array<QString, 8> m_strHigh;
    QString m_strTypeName;
    QString m_strLinkCount;
    QString m_strLinkFrom;
    QString m_strLinkAddress;
    QString m_strFixedTime;
    QString m_strUpper;
    QString m_strLower;
    QString m_strDays;
    QString m_strOnTime;
    QString m_strOffTime;
    QString m_strYears;
    QString m_strOnDate;
    QString m_strOffDate;
    QString m_strShiftKind;
    QString m_strShiftCount;
};

// One row of the list: its picture (index into the type picture strip), its label and its record.
struct BlockListRow
{
    int nPicture = 0;
    QString strLabel;
    CItemListRecord record;
};

namespace blocklist {

// Kind (a block type code 2 to 15) prefix followed by the number: "%d" below 10, "A".."F" for
// 10..15, nothing above 15.
std::string MakeOperandName(int nKind, int nNumber);

// Index of the first block of the population (indices into items) with exactly that name that is
// not a junction half; -1 when none.
int FindBlock(const CItemList &items, const std::vector<int> &population, const std::string &name);

// Indices of the blocks to list, in list order: operand blocks kind by kind in the model's own
// operand names (numbers need not run 1..count), High and Low constants by their number, the
// function blocks by the number their names spell, then every other block of the population in
// its order. Only junction halves are left out. Without an operand table the names are made from
// the model's counts.
std::vector<int> BuildOrder(const CItemList &items, const std::vector<int> &population, const CModelInfo *pModel,
                            const COperandTable *pTable);

// The row of a block of the diagram; nullopt for junction halves, which get no row at all. D and
// d blocks have no picture (-1). With the diagram, a setting another block feeds shows what feeds
// it in place of the block's own value.
std::optional<BlockListRow> MakeRow(const CItemBase &item, int nIndex, const CDiagram *pDiagram = nullptr);

// The detail text of a row: type name, parameters under their labels, comment; lines end in "\n".
QString DetailText(const CItemListRecord &record);

// "%f" text of v cut to its first n characters, not rounded.
QString CutFloatText(float v, int n);
// "%d" text padded with blanks to five characters.
QString PaddedValue(int v);

} // namespace blocklist
