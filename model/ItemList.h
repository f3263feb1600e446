#pragma once
#include "model/Item.h"

#include <deque>
#include <memory>
#include <string>

class CDC;

// An ordered list of blocks. The list owns its blocks: the view's live list, every undo snapshot
// and the clipboard copies each own theirs, so a copy is always explicit (DeepCopy).
class CItemList
{
public:
    CItemList() = default;
    virtual ~CItemList() = default;
    CItemList(CItemList &&) noexcept = default;
    CItemList &operator=(CItemList &&) noexcept = default;
    CItemList(const CItemList &) = delete;
    CItemList &operator=(const CItemList &) = delete;

    int GetCount() const { return static_cast<int>(m_items.size()); }
    bool IsEmpty() const { return m_items.empty(); }
    bool IsValidIndex(int i) const { return i >= 0 && i < GetCount(); }
    // The block at an index; null for an index outside the list.
    CItemBase *GetAt(int i) const { return IsValidIndex(i) ? m_items[static_cast<std::size_t>(i)].get() : nullptr; }
    CItemBase *operator[](int i) const { return GetAt(i); }

    // Appends and returns the new index (-1 for a null block, which no list holds).
    int Add(std::unique_ptr<CItemBase> pItem);
    void InsertAt(int i, std::unique_ptr<CItemBase> pItem);
    // Destroys the block at the index.
    void RemoveAt(int i);
    // Takes the block at the index out of the list, handing it to the caller.
    std::unique_ptr<CItemBase> Detach(int i);
    // Replaces the block at the index, destroying the old one.
    void SetAt(int i, std::unique_ptr<CItemBase> pItem);
    void RemoveAll() { m_items.clear(); }

    // A list of clones of every block, in order (undo snapshots, clipboard).
    CItemList DeepCopy() const;

    // Index of the block, -1 when it is not in the list.
    int IndexOf(const CItemBase *pItem) const;
    // Index of the first block of that name, -1 when none.
    int FindByName(const std::string &name) const;

    // Page -1 draws every block; otherwise those whose last computed pages include nPage.
    void DrawPage(CDC *pDC, int nPage, int orgX, int orgY, int scrollX, int scrollY, float zoom);
    void PrintPage(CDC *pDC, int nPage, int orgX, int orgY, int scrollX, int scrollY, float zoom);
    // Last block hit in list order (the one drawn on top), -1 when none.
    int HitTest(int x, int y) const;

    auto begin() { return m_items.begin(); }
    auto end() { return m_items.end(); }
    auto begin() const { return m_items.begin(); }
    auto end() const { return m_items.end(); }

private:
    std::deque<std::unique_ptr<CItemBase>> m_items;
};
