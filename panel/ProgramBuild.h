#pragma once
// Programming the controller from its own keys works on one block at a time. This unit holds the
// operand model of the programming page (kinds, names, numbers, model limits) and the blocks that
// the keys find or build: a block named on the panel is either the diagram's or a new one that
// waits outside the diagram, with its pin records in CDiagram::m_panelPins, until it is committed.
#include "app/ModelInfo.h"
#include "model/Item.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

class CDiagram;

namespace panel {

// ===== Operand model =====
// Kinds of a block's own operand, in the order of "QYMNHLPS".
inline constexpr int kOutputKinds = 8;
// Kinds of an input operand: I X Q Y M N Hi Lo, then 8 for no source ("Nop").
inline constexpr int kInputKinds = 9;
inline constexpr int kNoSourceKind = 8;
// m_nPanelInKind while a function block of the name list is being chosen.
inline constexpr int kBlockListKind = 100;

// Block type of an own-operand kind 0..7; 0 for any other kind.
int OutputKindToType(int nKind);
// Own-operand kind of an output-side block type, -1 for other types.
int TypeToOutputKind(int nType);
// "Q01", "M0C": the kind's prefix and the number as two characters; "" for a kind outside 0..7.
std::string MakeOutputName(int nKind, int nNumber);
std::string MakeInputName(int nKind, int nNumber);
// 10..15 for a last character A..F, otherwise the decimal value of the last two characters.
int GetNameNumber(const std::string &name);
// The model's count of an operand kind, side 1 own operands, side 0 inputs (kind -1 analog
// inputs); -1 for a kind without a count.
int GetOperandLimit(const CModelInfo &model, int nSide, int nKind);

// The counts of the biggest controller model.
CModelInfo BiggestModel();

// ===== Input rows of the programming page =====
// "1".."4" for the input that the page shows at the row of the cell, "" for a row the block
// does not use.
std::string GetInputPinNumber(const CItemBase &item, int nCell);
// Whether the page shows an input of the block on the row of the cell.
bool IsInputRow(const CItemBase &item, int nCell);
// Name of the block feeding that input ("" when open), looked up in the diagram's pin records,
// then in the records of the block being built; a junction pair shows the block that feeds it.
std::string GetInputSourceName(const CDiagram &diagram, const CItemBase &item, int nCell);
// Pin count (CItemBase::m_nInputCount, outputs included) of a timer, counter, clock or comparator
// in a mode, as the editor gives it; 0 for other types.
int PinCountForMode(int nType, int nMode);

// ===== Blocks found or built on the panel =====
class CPanelBlocks
{
public:
    explicit CPanelBlocks(CDiagram &diagram) : m_diagram(diagram) {}
    CPanelBlocks(const CPanelBlocks &) = delete;
    CPanelBlocks &operator=(const CPanelBlocks &) = delete;

    // The last diagram block of that name; otherwise a new block of the type, named by the name
    // or by the first free name of its prefix, with its pin records in m_panelPins. The new block
    // stays outside the diagram (owned here) until it is committed. Null for a type without a
    // block class.
    CItemBase *FindOrCreateBlock(int nType, const std::string &name);
    // A new block of the same type in another mode, named "B00", with its pin records rebuilt;
    // the old block is untouched unless it was the block waiting outside, which it replaces.
    CItemBase *ChangeBlockMode(const CItemBase &block, int nMode);
    // The replacement takes the old block's name and place, and the sources of its inputs.
    void RelabelBlock(CItemBase &newBlock, const CItemBase &oldBlock);
    // Sets the source of one input in the pending records and, when the owner is in the diagram,
    // in the diagram's records too. False when the owner is not in the diagram.
    bool SettoItemlabel(const std::string &owner, const std::string &pin, const std::string &peer);
    bool IsBlockNameUsed(const std::string &name) const;
    // Puts the block into the diagram: new blocks are appended with their pending pin records;
    // with bReplace an existing block of that name is replaced by this one. Returns the block as
    // it is now held (the diagram's own when nothing changed).
    CItemBase *CommitPanelBlock(CItemBase *pBlock, bool bReplace);
    // Rebuilds the pending pin records for the block: the editor's pins for a timer, counter,
    // clock or comparator, the panel's for every other block.
    void BuildPins(const CItemBase &block);
    // Takes a block back outside the diagram (a copy of one the diagram dropped) with its records.
    CItemBase *Adopt(std::unique_ptr<CItemBase> pBlock);
    // True when the block is one the diagram holds.
    bool IsInDiagram(const CItemBase *pBlock) const;
    // Gives every input that names a source the source's output pin and a wire, so that the
    // diagram is complete whenever the panel leaves it.
    void ConnectSources();
    // Blocks for operand names that have none yet, default sources, and no block left that serves
    // nothing; then every pin wired.
    void CompleteDiagram();

    // The model whose timer, counter, clock and comparator numbers committed blocks take.
    void SetModel(const CModelInfo &model) { m_model = model; }
    // Whether the diagram takes one more function block (it holds at most 99).
    bool HasRoomForFunctionBlock() const;
    // Numbers of the model's pool of a timer, counter, clock or comparator type that no block of
    // the diagram holds.
    int FreeNumbers(int nType) const;
    // The numbers of the input operands of a kind 0..5 (I X Q Y M N) that the model names, in
    // order; an 8-input model's inputs are 1 to 6, 9 and 10.
    std::vector<int> OperandNumbers(int nKind) const;

    CDiagram &Diagram() { return m_diagram; }
    const CDiagram &Diagram() const { return m_diagram; }

private:
    // The first free numbers of the model's pool for a block that has none (0 when it is full).
    void TakeNumbers(CItemBase &block);

    CDiagram &m_diagram;
    CModelInfo m_model = BiggestModel();
    std::unique_ptr<CItemBase> m_pOutside; // the block built on the panel, not in the diagram yet
};

} // namespace panel
