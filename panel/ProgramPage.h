#pragma once
// The programming page of the emulated controller: one block with its own operand or number, the
// block it feeds, the sources of its inputs and a small picture, in the first 48 LCD cells.
#include "model/ItemType.h"

#include <span>
#include <string>

class CDiagram;
class CItemBase;

namespace panel {

// Writes a source name from the cell: "Nop" for none, the first two characters of a longer name
// than three (Ai01 shows Ai, High01 Hi), otherwise the whole name.
void WriteSourceName(std::span<LcdCode> cells, int nCell, const std::string &name);
// The page of the block in cells 0..47. fedName is the block the current function block feeds
// (the last block walked from); hsDefault the input a high-speed counter shows while its counting
// input is open ("I01" or "I02").
void BuildBlockEditPage(std::span<LcdCode> cells, const CDiagram &diagram, const CItemBase &item,
                        const std::string &fedName, const std::string &hsDefault);

} // namespace panel
