#pragma once
#include "model/Item.h"

#include <memory>

// Input count every creator stores for a type code, 0 for codes without a block class.
int DefaultInputCount(int nType);
// True for the codes that have a block class: 2 to 31 and 36.
bool IsBlockType(int nType);

// A new block of the class of the type code (2 to 31 and 36), with its construction values, its
// type code and input count; null for any other code. The project loader uses it; the editor's
// factory (CQuillPCView::CreateItem) refuses junctions.
std::unique_ptr<CItemBase> NewBlockOfType(int nType);
