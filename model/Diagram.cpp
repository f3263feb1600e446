/*
 * Copies, moves and swaps whole diagrams, and reads the linked run image and message sink for the
 * operations. Both assignments build a temporary and Swap with it, so a new data member must be
 * added to Swap and to the copy constructor's initializer list, or copies silently lose it.
 */
#include "model/Diagram.h"

#include <utility>

CDiagram::CDiagram(const CDiagram &other)
    : m_items(other.m_items.DeepCopy()), m_pins(other.m_pins), m_wires(other.m_wires), m_texts(other.m_texts),
      m_pasteItems(other.m_pasteItems.DeepCopy()), m_pasteWires(other.m_pasteWires), m_nPages(other.m_nPages),
      m_nFunctionBlocks(other.m_nFunctionBlocks), m_userGlyphs(other.m_userGlyphs),
      m_nUserGlyphs(other.m_nUserGlyphs), m_ptLayoutGrid(other.m_ptLayoutGrid), m_panelPins(other.m_panelPins)
{
    // The working pointer follows to the clone of its block; a block not yet in a list stays
    // with the original alone.
    if (const int nIndex = other.m_items.IndexOf(other.m_pNewItem); nIndex >= 0)
        m_pNewItem = m_items.GetAt(nIndex);
    else if (const int nPaste = other.m_pasteItems.IndexOf(other.m_pNewItem); nPaste >= 0)
        m_pNewItem = m_pasteItems.GetAt(nPaste);
}

CDiagram &CDiagram::operator=(const CDiagram &other)
{
    if (this != &other) {
        // Cloning finishes before this diagram changes, so an exception while copying leaves it as
        // it was.
        CDiagram copy(other);
        Swap(copy);
    }
    return *this;
}

CDiagram::CDiagram(CDiagram &&other) noexcept
{
    // Members start at their defaults, so other is left empty with one page.
    Swap(other);
}

CDiagram &CDiagram::operator=(CDiagram &&other) noexcept
{
    if (this != &other) {
        // Passing through old leaves other empty instead of handing it this diagram's former
        // contents, which end with old.
        CDiagram old(std::move(other));
        Swap(old);
    }
    return *this;
}

void CDiagram::Swap(CDiagram &other) noexcept
{
    using std::swap;
    swap(m_items, other.m_items);
    swap(m_pins, other.m_pins);
    swap(m_wires, other.m_wires);
    swap(m_texts, other.m_texts);
    swap(m_pasteItems, other.m_pasteItems);
    swap(m_pasteWires, other.m_pasteWires);
    swap(m_nPages, other.m_nPages);
    swap(m_nFunctionBlocks, other.m_nFunctionBlocks);
    // May point into m_items or m_pasteItems, so it changes sides with them.
    swap(m_pNewItem, other.m_pNewItem);
    swap(m_userGlyphs, other.m_userGlyphs);
    swap(m_nUserGlyphs, other.m_nUserGlyphs);
    swap(m_ptLayoutGrid, other.m_ptLayoutGrid);
    swap(m_panelPins, other.m_panelPins);
}

std::optional<float> CDiagram::AnalogInputValue(int nChannel) const
{
    if (nChannel < 1 || nChannel > kAnalogInputs)
        return std::nullopt;
    const std::span<const float> values = LinkedRunImage().analogIn;
    // With four values in the image, channel 4 reads index 3, channel 5 gives 0 and channel 9 was
    // refused above.
    return nChannel <= static_cast<int>(values.size()) ? values[static_cast<std::size_t>(nChannel - 1)] : 0.0f;
}

void CDiagram::ReportModelMessage(int nStringId) const
{
    if (m_pMessageSink != nullptr)
        m_pMessageSink->OnModelMessage(nStringId);
}
