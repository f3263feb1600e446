// Property dialogs of the blocks, by type code. The dialogs themselves are not built yet: a
// double click selects the block and opens nothing.
#include "view/QuillPCView.h"

void CQuillPCView::EditItemProperties(int /*nIndex*/)
{
}
