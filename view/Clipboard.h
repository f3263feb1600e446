#pragma once
// The clipboard store of the diagram editor. It is the program's own, not the system clipboard,
// and one store serves every open project: a fragment copied in one project can be pasted into
// any other, and it outlives the project it came from.
#include "app/AppGlobals.h" // g_clipGlyphs: the source project's user glyphs
#include "model/ItemList.h"
#include "model/Pin.h"
#include "model/TextBox.h"
#include "model/Wire.h"
#include "view/QuillPCView.h"

#include <array>
#include <deque>

extern CItemList g_clipItems;                 // clones of the copied blocks, in selection order
extern int g_nClipItems;
extern CPinList g_clipPins;                   // their pins, unconnected (no peer, no links)
extern CTextBoxList g_clipTexts;
extern int g_nClipTexts;
extern CWireList g_clipWires;
extern int g_nClipWires;
extern std::deque<int> g_clipJunctions;       // junction blocks in g_clipItems whose pair travels
extern std::deque<int> g_clipWireRefs;        // wires in g_clipWires that travel
extern int g_bClipboardFull;                  // set by the first copy or cut that copies anything

// Back to the start-up state: empty, nothing to paste.
void ResetClipboardStore();
