#pragma once
// What a new mode or a new name of a block does to the rest of the diagram: pins added, removed or
// renumbered with their wires, numbers reserved and released, references renamed. The property
// dispatcher calls these after OK; none of them pushes an undo step or marks the project.
#include <string>

class CAnalogCompare;
class CCounter;
class CItemBase;
class COperandGroup;
class CQuillPCView;
class CTimer;

namespace dialogs {

// Stores the mode and reworks pins, wires and the second timer number. False, with nothing
// changed, when mode 6 needs a second number and the pool has none.
bool ChangeTimerMode(CQuillPCView &view, CTimer &timer, int nNewMode);
// Stores the mode and reworks pins, wires, the high-mode count and the current value.
void ChangeCounterMode(CQuillPCView &view, CCounter &counter, int nNewMode);
void ChangeComparatorMode(CQuillPCView &view, CAnalogCompare &comparator, int nNewMode);

// Gives the block the chosen operand name: pins, wires and junction comments follow, and the used
// flag moves in the group. Nothing happens when the name is the block's own, unknown to the
// group, or borne by another block. True when the block was renamed.
bool RenameOperandBlock(CQuillPCView &view, CItemBase &item, COperandGroup &group, const std::string &chosen);

} // namespace dialogs
