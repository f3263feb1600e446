#pragma once

// The block parameter list of a print job, shared by the view's print preparation and page
// printing.

#include "view/PrintLayout.h"
#include "view/PrintRender.h"

#include <vector>

class CDiagram;
class CItemBase;

// Indices in the view's block list of the listed blocks, in list order.
extern std::vector<int> g_printOrder;
// Per page of the list: the print-order position of the last block (partly) printed on it.
extern std::vector<int> g_paramPageEnds;
// Per page of the list: the rows it holds.
extern std::vector<printing::ParamListPage> g_paramListPages;

namespace printing {

// The texts and rows one block of the diagram takes in the list.
ParamEntry MakeParamEntry(const CItemBase &item, const CDiagram &diagram);
// The three column headers.
ParamHeaders LoadParamHeaders();

} // namespace printing
