/*
 * Stores the blocks in drawing order and gives access to them by position, address or name. Add,
 * InsertAt and SetAt refuse null blocks, and the search, drawing and hit methods rely on that when
 * they dereference entries unchecked. Inserting or removing shifts the indices behind that place,
 * so an index held across such a call may name another block.
 */
#include "model/ItemList.h"

int CItemList::Add(std::unique_ptr<CItemBase> pItem)
{
    if (!pItem)
        return -1;
    m_items.push_back(std::move(pItem));
    return GetCount() - 1;
}

void CItemList::InsertAt(int i, std::unique_ptr<CItemBase> pItem)
{
    if (!pItem)
        return;
    // With three blocks, -1 or 7 becomes 3, which appends.
    if (i < 0 || i > GetCount())
        i = GetCount();
    m_items.insert(m_items.begin() + i, std::move(pItem));
}

void CItemList::RemoveAt(int i)
{
    if (IsValidIndex(i))
        m_items.erase(m_items.begin() + i);
}

std::unique_ptr<CItemBase> CItemList::Detach(int i)
{
    if (!IsValidIndex(i))
        return nullptr;
    // The move leaves a null slot, so the erase has to follow at once. The block keeps its
    // address.
    auto item = std::move(m_items[static_cast<std::size_t>(i)]);
    m_items.erase(m_items.begin() + i);
    return item;
}

void CItemList::SetAt(int i, std::unique_ptr<CItemBase> pItem)
{
    // On a bad index the list stays unchanged and the block passed in is destroyed with the
    // parameter.
    if (IsValidIndex(i) && pItem)
        m_items[static_cast<std::size_t>(i)] = std::move(pItem);
}

CItemList CItemList::DeepCopy() const
{
    CItemList copy;
    for (const auto &item : m_items) {
        // A block whose Clone gives null is skipped, which would shift later indices in the copy.
        if (auto clone = item ? item->Clone() : nullptr)
            copy.m_items.push_back(std::move(clone));
    }
    return copy;
}

int CItemList::IndexOf(const CItemBase *pItem) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_items[static_cast<std::size_t>(i)].get() == pItem)
            return i;
    }
    return -1;
}

int CItemList::FindByName(const std::string &name) const
{
    for (int i = 0; i < GetCount(); ++i) {
        if (m_items[static_cast<std::size_t>(i)]->m_strName == name)
            return i;
    }
    return -1;
}

void CItemList::DrawPage(CDC *pDC, int nPage, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    for (auto &item : m_items) {
        if (nPage == -1) {
            item->Draw(pDC, orgX, orgY, scrollX, scrollY, zoom);
        } else if (item->m_nPage == nPage || item->m_nPage2 == nPage) {
            // Draw takes no page argument, so the page is handed over here first. A block with
            // pages 2 and 3 is drawn in both calls, each time with that call's page; with -1 the
            // field keeps its last value.
            item->m_nDrawPage = nPage;
            item->Draw(pDC, orgX, orgY, scrollX, scrollY, zoom);
        }
    }
}

void CItemList::PrintPage(CDC *pDC, int nPage, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    for (auto &item : m_items) {
        if (nPage == -1) {
            item->DrawPrint(pDC, orgX, orgY, scrollX, scrollY, zoom);
        } else if (item->m_nPage == nPage || item->m_nPage2 == nPage) {
            item->m_nDrawPage = nPage;
            item->DrawPrint(pDC, orgX, orgY, scrollX, scrollY, zoom);
        }
    }
}

int CItemList::HitTest(int x, int y) const
{
    int nHit = -1;
    for (int i = 0; i < GetCount(); ++i) {
        if (m_items[static_cast<std::size_t>(i)]->HitTest(x, y))
            nHit = i;
    }
    return nHit;
}
