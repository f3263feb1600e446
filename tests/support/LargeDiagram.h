#pragma once
#include "model/ItemList.h"
#include "model/Pin.h"
#include "model/TextBox.h"
#include "model/Wire.h"

#include <string>

class CDiagram;

// The largest diagram the limits allow: every operand of every kind (15 each), 99 function
// blocks and a junction pair, spread over 8 pages, every function block input wired, with
// default-routed wires and a text box per page. Tests and benchmarks share it.
struct LargeDiagram
{
    CItemList items;
    CPinList pins;
    CWireList wires;
    CTextBoxList texts;
    int nPages = 8;
};

LargeDiagram BuildLargeDiagram();

// Appends a block's pin to the list at (x, y), its id nId or, when that is 0, one past the highest
// the list holds; gives the pin's index in the list.
int AppendPin(CPinList &pins, const std::string &owner, const std::string &number, int nDirection, int x = 0,
              int y = 0, int nId = 0);

// Moves a freshly built large diagram into a diagram's collections (a view's live one).
void InstallLargeDiagram(CDiagram &diagram);

// Makes the large diagram a program a controller can hold and give back: its function blocks
// numbered, and the on/off inputs no block record can name (analog and high-speed inputs, HMI,
// PWM, shift and link outputs feed some) fed from I01 instead. The records keep their size.
void MakeLargeDiagramWritable(CItemList &items, CPinList &pins);

// The largest program that the biggest controller model allows: every operand of that model (12 I,
// 4 Ai, 2 HS-I, 12 X, 15 M, 15 N feeding; 8 Q, 12 Y, 15 H, 2 P, 1 S, 8 L fed), 99 function blocks
// in nine layers, every block input wired, two wires through junction pairs; eleven levels deep,
// more than the layout's eight columns. Built into an empty diagram.
void BuildLargestModelProgram(CDiagram &diagram);
