#pragma once
// Small projects for the editing tests: a document on a hand-made controller model with its view,
// and helpers that place blocks with their pins and wire them the way the editor does.
#include "app/ModelInfo.h"
#include "app/QuillPCDoc.h"
#include "view/QuillPCView.h"

#include <memory>
#include <string>

struct EditProject
{
    std::unique_ptr<CQuillPCDoc> doc;
    std::unique_ptr<CQuillPCView> view;
};

// A model with every count set to nEach, timers to nTimers; the name is "Test<nEach>".
CModelInfo MakeTestModel(int nEach, int nTimers = 16);
// The operand table a document builds for the model's counts.
std::unique_ptr<COperandTable> MakeOperandTable(const CModelInfo &model);
// A document on the model (flags as given) and an offscreen view attached to it, with the
// operand usage of the (empty) diagram.
EditProject MakeEditProject(const CModelInfo &model, int nModelFlags = 0);

// Places a block of the type under that name at (x, y) with its pins laid out, marks its operand
// used and returns its index. Timers, counters, RTC and comparators get nNumber as their number.
int AddTestBlock(CQuillPCView &view, int nType, const std::string &name, int x, int y, int nNumber = 0);
// Id of the block's pin with that number text and direction (0 input, 1 output); -1 when none.
int TestPinId(const CQuillPCView &view, const std::string &owner, const std::string &pin, int nDirection);
// Adds a pin with that number text and direction to a block, as a placement dialog's mode gives
// it value pins the plain placement does not; its id.
int AddTestPin(CQuillPCView &view, const std::string &owner, const std::string &pin, int nDirection);
// A forced wire from the output pin of one block to an input pin of another; its index.
int AddTestWire(CQuillPCView &view, const std::string &from, const std::string &fromPin, const std::string &to,
                const std::string &toPin);
// Index of the first wire from one block to another, -1 when none.
int FindTestWire(const CQuillPCView &view, const std::string &from, const std::string &to);
// Selects everything, as Select All does.
void SelectAllForTest(CQuillPCView &view);
