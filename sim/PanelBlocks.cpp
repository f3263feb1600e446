// The panel programming's block factory and pin records, as far as the completion of a diagram
// programmed on the panel needs them.
#include "model/ItemFactory.h"
#include "model/Diagram.h"

int CDiagram::GetTypeOfName(const std::string &name) const
{
    if (const CItemBase *pItem = m_items.GetAt(m_items.FindByName(name)); pItem != nullptr && pItem->m_nType >= 0)
        return pItem->m_nType;
    if (name.empty())
        return 0;
    switch (name[0]) {
    case 'A':
        return ITEM_AINPUT;
    case 'H':
        return name.size() > 1 && name[1] == 'i' ? ITEM_HIGH : ITEM_HSINPUT;
    case 'I':
        return ITEM_INPUT;
    case 'L':
        return ITEM_LOW;
    case 'M':
        return ITEM_MARKER;
    case 'N':
        return ITEM_NMARKER;
    case 'Q':
        return ITEM_OUTPUT;
    case 'X':
        return ITEM_X;
    case 'Y':
        return ITEM_Y;
    default:
        return 0;
    }
}

std::unique_ptr<CItemBase> CDiagram::NewItemOfType(int nType) const
{
    if (nType < ITEM_INPUT || nType > ITEM_NOT)
        return nullptr;
    // The factory's construction values already give timers, counters, clock switches and
    // comparators mode 0.
    return NewBlockOfType(nType);
}

void CDiagram::BuildPanelPinList(const CItemBase *pItem)
{
    m_panelPins.RemoveAll();
    if (pItem == nullptr)
        return;
    const int nBase = m_pins.GetMaxId();
    const int n = pItem->m_nInputCount;
    const bool inputsOnly = pItem->m_nType >= ITEM_HMI && pItem->m_nType <= ITEM_LINK;
    for (int k = inputsOnly ? 1 : 0; k <= (inputsOnly ? n : n - 1); ++k) {
        CPinInfo pin;
        pin.m_strOwner = pItem->m_strName;
        pin.m_strPin = std::to_string(k);
        pin.m_nId = inputsOnly ? nBase + k : nBase + k + 1;
        pin.m_nDirection = !inputsOnly && k == 0 ? 1 : 0;
        m_panelPins.Add(pin);
    }
}
