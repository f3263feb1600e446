/*
 * Sets up a document and view without the application and edits them directly. MakeEditProject
 * joins the two around one model; the other helpers work on the view's collections. Blocks and
 * their pins must be in place before a wire is asked for, because wires are made from pins found
 * by owner, pin text and direction.
 */
#include "support/EditProject.h"

#include "model/Blocks.h"
#include "model/ItemFactory.h"

CModelInfo MakeTestModel(int nEach, int nTimers)
{
    CModelInfo model;
    model.m_strName = "Test" + std::to_string(nEach);
    // Timers are left out of this list because their count comes from its own parameter.
    for (int *count : {&model.m_nInputs, &model.m_nAnalogInputs, &model.m_nOutputs, &model.m_nX, &model.m_nY,
                       &model.m_nL, &model.m_nH, &model.m_nMarkers, &model.m_nNMarkers, &model.m_nPwm,
                       &model.m_nShift, &model.m_nRtc, &model.m_nCounters, &model.m_nAnalogComparators,
                       &model.m_nFastInputs})
        *count = nEach;
    model.m_nTimers = nTimers;
    return model;
}

std::unique_ptr<COperandTable> MakeOperandTable(const CModelInfo &m)
{
    return std::make_unique<COperandTable>(m.m_nInputs, m.m_nAnalogInputs, m.m_nOutputs, m.m_nX, m.m_nY, m.m_nH,
                                           m.m_nFastInputs, m.m_nL, m.m_nMarkers, m.m_nNMarkers, m.m_nPwm,
                                           m.m_nShift, m.m_nTimers, m.m_nCounters, m.m_nRtc,
                                           m.m_nAnalogComparators);
}

EditProject MakeEditProject(const CModelInfo &model, int nModelFlags)
{
    EditProject project;
    project.doc = std::make_unique<CQuillPCDoc>();
    project.doc->m_pModel = std::make_unique<CModelInfo>(model);
    project.doc->m_pOperandTable = MakeOperandTable(model);
    // The list holds a copy of the model apart from the one m_pModel owns, and m_nModelCount must
    // match its length.
    project.doc->m_pModels = {model};
    project.doc->m_nModelCount = 1;
    project.doc->m_nModelFlags = nModelFlags;
    project.view = std::make_unique<CQuillPCView>();
    // The view gets a plain pointer to the document. Returning the project moves only the
    // unique_ptrs, so the address stays good, and doc is declared before view in EditProject, so
    // the view is destroyed first.
    project.view->SetDocument(project.doc.get());
    project.view->resize(800, 600);
    return project;
}

int AddTestBlock(CQuillPCView &view, int nType, const std::string &name, int x, int y, int nNumber)
{
    auto pItem = NewBlockOfType(nType);
    if (!pItem)
        return -1;
    pItem->m_strName = name;
    pItem->m_nX = x;
    pItem->m_nY = y;
    switch (nType) {
    case ITEM_TIMER: static_cast<CTimer &>(*pItem).m_nNumber = nNumber; break;
    case ITEM_COUNTER: static_cast<CCounter &>(*pItem).m_nNumber = nNumber; break;
    case ITEM_RTC: static_cast<CRTC &>(*pItem).m_nNumber = nNumber; break;
    case ITEM_ANALOG_COMPARE: static_cast<CAnalogCompare &>(*pItem).m_nNumber = nNumber; break;
    default: break;
    }
    // The pins arrive in m_panelPins and are copied into the diagram's list, so that the layout
    // call below finds them there.
    view.BuildPanelPinList(pItem.get());
    for (const CPinInfo &pin : view.m_panelPins)
        view.m_pins.Add(pin);
    // Taken before the move, which leaves pItem null; the item list owns the block from then on.
    const CItemBase *pPlaced = pItem.get();
    const int index = view.m_items.Add(std::move(pItem));
    view.LayoutItemPins(pPlaced);
    view.RebuildOperandUsage();
    return index;
}

int TestPinId(const CQuillPCView &view, const std::string &owner, const std::string &pin, int nDirection)
{
    // Direction is part of the key because a block can have an output and an input with the same
    // text, as a timer has with "1".
    for (const CPinInfo &p : view.m_pins)
        if (p.m_strOwner == owner && p.m_strPin == pin && p.m_nDirection == nDirection)
            return p.m_nId;
    return -1;
}

int AddTestPin(CQuillPCView &view, const std::string &owner, const std::string &pin, int nDirection)
{
    CPinInfo added;
    // One past the highest id in use, so it cannot clash with a pin already there. No layout
    // follows, so the pin keeps its default position.
    added.m_nId = view.m_pins.GetMaxId() + 1;
    added.m_strOwner = owner;
    added.m_strPin = pin;
    added.m_nDirection = nDirection;
    view.m_pins.Add(added);
    return added.m_nId;
}

int AddTestWire(CQuillPCView &view, const std::string &from, const std::string &fromPin, const std::string &to,
                const std::string &toPin)
{
    const CPinInfo *pFrom = view.m_pins.FindById(TestPinId(view, from, fromPin, 1));
    const CPinInfo *pTo = view.m_pins.FindById(TestPinId(view, to, toPin, 0));
    if (!pFrom || !pTo)
        return -1;
    if (!view.CreateWire(*pFrom, *pTo, 1))
        return -1;
    // Relies on CreateWire having put the new wire at the end of the list.
    return view.m_wires.GetCount() - 1;
}

int FindTestWire(const CQuillPCView &view, const std::string &from, const std::string &to)
{
    for (int i = 0; i < view.m_wires.GetCount(); ++i)
        if (view.m_wires[i].m_strFrom == from && view.m_wires[i].m_strTo == to)
            return i;
    return -1;
}

void SelectAllForTest(CQuillPCView &view)
{
    // The index lists start empty, so a second call does not enter anything twice.
    view.m_selItems.clear();
    view.m_selTexts.clear();
    view.m_selWires.clear();
    for (int i = 0; i < view.m_items.GetCount(); ++i) {
        // A selection is held both as a flag on the element and as its index in a list; the two
        // have to agree, here and in the loops below.
        view.m_items[i]->m_bSelected = 1;
        view.m_selItems.push_back(i);
    }
    for (int i = 0; i < view.m_texts.GetCount(); ++i) {
        view.m_texts[i].m_bSelected = 1;
        view.m_selTexts.push_back(i);
    }
    for (int i = 0; i < view.m_wires.GetCount(); ++i) {
        view.m_wires[i].m_bSelected = 1;
        view.m_selWires.push_back(i);
    }
    view.m_nSelItems = static_cast<int>(view.m_selItems.size());
    view.m_nSelTexts = static_cast<int>(view.m_selTexts.size());
    view.m_nSelWires = static_cast<int>(view.m_selWires.size());
    // Stays false on an empty diagram, where all three counts are 0.
    view.m_bHasSelection = view.m_nSelItems + view.m_nSelTexts + view.m_nSelWires > 0;
}
