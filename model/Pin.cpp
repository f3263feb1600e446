/*
 * Tests which pin lies under a point and keeps a diagram's pins in list order, with a cached
 * lookup from id to position. Insertions and removals mark the cache stale, and the next
 * FindIndexById rebuilds it; both FindById versions go through that search. The pointers they
 * return lead into the list itself, so they must not be kept across InsertAt or a removal.
 */
#include "model/Pin.h"

bool CPinInfo::HitTest(int x, int y) const
{
    return x >= m_nX - 4 && x < m_nX + 4 && y >= m_nY - 4 && y < m_nY + 4;
}

bool CPinInfo::HitTestStub(int x, int y) const
{
    if (y < m_nY - 4 || y >= m_nY + 4)
        return false;
    // An output at x = 100 is hit from 90 to 103, an input there from 96 to 109.
    if (m_nDirection == 1)
        return x >= m_nX - kStubLength && x < m_nX + 4;
    return x >= m_nX - 4 && x < m_nX + kStubLength;
}

int CPinList::Add(const CPinInfo &pin)
{
    m_pins.push_back(pin);
    // Appending moves no other pin, so a current index can be extended; try_emplace leaves an id
    // already present with its first pin.
    if (m_bIndexed)
        m_indexById.try_emplace(pin.m_nId, GetCount() - 1);
    return GetCount() - 1;
}

void CPinList::InsertAt(int i, const CPinInfo &pin)
{
    // A position outside the list appends the pin instead of failing.
    if (i < 0 || i > GetCount())
        i = GetCount();
    m_pins.insert(m_pins.begin() + i, pin);
    m_bIndexed = false;
}

void CPinList::RemoveAt(int i)
{
    if (IsValidIndex(i)) {
        m_pins.erase(m_pins.begin() + i);
        m_bIndexed = false;
    }
}

void CPinList::RemoveAll()
{
    m_pins.clear();
    m_indexById.clear();
    m_bIndexed = false;
}

void CPinList::IndexIds() const
{
    m_indexById.clear();
    m_indexById.reserve(m_pins.size());
    for (int i = 0; i < GetCount(); ++i)
        m_indexById.try_emplace(m_pins[static_cast<std::size_t>(i)].m_nId, i);
    m_bIndexed = true;
}

int CPinList::FindPinAt(int x, int y) const
{
    for (const CPinInfo &pin : m_pins) {
        // The whole stub the user sees is a target, not only the square around its tip.
        if (pin.HitTestStub(x, y) && !IsJunctionName(pin.m_strOwner))
            return pin.m_nId;
    }
    return -1;
}

int CPinList::GetMaxId() const
{
    int nMax = 0;
    for (const CPinInfo &pin : m_pins)
        nMax = pin.m_nId > nMax ? pin.m_nId : nMax;
    return nMax;
}

int CPinList::FindIndexById(int nId) const
{
    if (!m_bIndexed)
        IndexIds();
    if (const auto it = m_indexById.find(nId); it != m_indexById.end()) {
        const auto i = static_cast<std::size_t>(it->second);
        // GetAt hands out writable pins, so an id may have changed since the index was made.
        if (i < m_pins.size() && m_pins[i].m_nId == nId)
            return it->second;
    }
    // An id the index does not know, or one that was changed in place: the list decides.
    for (int i = 0; i < GetCount(); ++i) {
        if (m_pins[static_cast<std::size_t>(i)].m_nId == nId) {
            // Rebuilding here lets the next search for this id succeed through the index.
            IndexIds();
            return i;
        }
    }
    return -1;
}

const CPinInfo *CPinList::FindById(int nId) const
{
    const int i = FindIndexById(nId);
    return i < 0 ? nullptr : &m_pins[static_cast<std::size_t>(i)];
}

CPinInfo *CPinList::FindById(int nId)
{
    const int i = FindIndexById(nId);
    return i < 0 ? nullptr : &m_pins[static_cast<std::size_t>(i)];
}
