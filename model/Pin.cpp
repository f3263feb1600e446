#include "model/Pin.h"

bool CPinInfo::HitTest(int x, int y) const
{
    return x >= m_nX - 4 && x < m_nX + 4 && y >= m_nY - 4 && y < m_nY + 4;
}

int CPinList::Add(const CPinInfo &pin)
{
    m_pins.push_back(pin);
    return GetCount() - 1;
}

void CPinList::InsertAt(int i, const CPinInfo &pin)
{
    if (i < 0 || i > GetCount())
        i = GetCount();
    m_pins.insert(m_pins.begin() + i, pin);
}

void CPinList::RemoveAt(int i)
{
    if (IsValidIndex(i))
        m_pins.erase(m_pins.begin() + i);
}

int CPinList::FindPinAt(int x, int y) const
{
    for (const CPinInfo &pin : m_pins) {
        if (pin.HitTest(x, y) && !IsJunctionName(pin.m_strOwner))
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
    for (int i = 0; i < GetCount(); ++i) {
        if (m_pins[static_cast<std::size_t>(i)].m_nId == nId)
            return i;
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
