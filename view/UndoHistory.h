#pragma once
#include "model/ItemList.h"
#include "model/Pin.h"
#include "model/TextBox.h"
#include "model/Wire.h"

#include <array>
#include <cstddef>
#include <deque>
#include <iterator>
#include <memory>
#include <utility>

// The elements of one collection at one undo step, immutable. Each snapshot shares with the one
// before it every element the step left unchanged, and every group of such elements: the history
// then grows with what the edits changed, not with the size of the diagram, and keeps its
// unlimited depth. Elements sit in a tree of kFan-way nodes, so a changed element costs a copy of
// itself and of the few nodes on its path.
template <class T>
class CSharedElements
{
public:
    using Element = std::shared_ptr<const T>;

    int GetCount() const { return m_nCount; }
    // The element at an index of 0 .. GetCount() - 1.
    const T &At(int i) const { return *ElementAt(i); }

    // nCount elements: element i is the previous snapshot's element i where same(i, element)
    // holds, otherwise make(i).
    template <class Same, class Make>
    static CSharedElements Build(int nCount, const CSharedElements *pPrevious, Same &&same, Make &&make)
    {
        CSharedElements built;
        built.m_nCount = nCount;
        built.m_nLevels = LevelsFor(nCount);
        const bool bSameShape = pPrevious && pPrevious->m_nLevels == built.m_nLevels;
        built.m_pRoot = built.BuildNode(built.m_nLevels - 1, 0, bSameShape ? pPrevious->m_pRoot : nullptr, pPrevious,
                                        same, make);
        return built;
    }

    // Gives this snapshot copies of its own of every element, which may then be changed in place
    // through MutableAt without touching any other snapshot.
    void Unshare()
    {
        *this = Build(
            m_nCount, nullptr, [](int, const T &) { return false; },
            [&](int i) { return Element(std::make_shared<T>(At(i))); });
    }
    // Only after Unshare: the elements were made as changeable objects and no other snapshot
    // holds them.
    T &MutableAt(int i) { return const_cast<T &>(At(i)); }

    // A copy in which the elements that need(element) are replaced by changed copies.
    template <class Need, class Change>
    CSharedElements With(Need &&need, Change &&change) const
    {
        return Build(
            m_nCount, this, [&](int, const T &element) { return !need(element); },
            [&](int i) {
                auto copy = std::make_shared<T>(At(i));
                change(*copy);
                return Element(std::move(copy));
            });
    }

private:
    static constexpr int kFan = 8;
    struct Node
    {
        // Child nodes, or elements on the lowest level.
        std::array<std::shared_ptr<const void>, kFan> slots;
    };
    using NodePtr = std::shared_ptr<const Node>;

    static int LevelsFor(int nCount)
    {
        int levels = 1;
        for (long long span = kFan; span < nCount; span *= kFan)
            ++levels;
        return levels;
    }

    static long long Span(int level)
    {
        long long span = 1;
        for (int k = 0; k < level; ++k)
            span *= kFan;
        return span;
    }

    Element ElementAt(int i) const
    {
        std::shared_ptr<const void> slot = m_pRoot;
        for (int level = m_nLevels - 1; level >= 0; --level) {
            const auto *node = static_cast<const Node *>(slot.get());
            slot = node->slots[static_cast<std::size_t>((i / Span(level)) % kFan)];
        }
        return std::static_pointer_cast<const T>(slot);
    }

    template <class Same, class Make>
    NodePtr BuildNode(int level, long long first, const NodePtr &previousNode, const CSharedElements *pPrevious,
                      Same &same, Make &make) const
    {
        auto node = std::make_shared<Node>();
        bool unchanged = previousNode != nullptr;
        const long long span = Span(level);
        for (int s = 0; s < kFan; ++s) {
            const long long start = first + s * span;
            std::shared_ptr<const void> &slot = node->slots[static_cast<std::size_t>(s)];
            const std::shared_ptr<const void> before =
                previousNode ? previousNode->slots[static_cast<std::size_t>(s)] : nullptr;
            if (start < m_nCount) {
                if (level == 0) {
                    const int i = static_cast<int>(start);
                    Element old = previousNode ? std::static_pointer_cast<const T>(before)
                                  : (pPrevious && i < pPrevious->m_nCount) ? pPrevious->ElementAt(i)
                                                                             : nullptr;
                    if (old && same(i, *old))
                        slot = std::move(old);
                    else
                        slot = make(i);
                } else {
                    slot = BuildNode(level - 1, start, std::static_pointer_cast<const Node>(before), pPrevious, same,
                                     make);
                }
            }
            unchanged = unchanged && slot == before;
        }
        return unchanged ? previousNode : NodePtr(std::move(node));
    }

    NodePtr m_pRoot;
    int m_nLevels = 1;
    int m_nCount = 0;
};

// Whether two elements of a snapshot are alike in every field, so that one may stand for both.
bool SameUndoElement(const CPinInfo &a, const CPinInfo &b);
bool SameUndoElement(const CWire &a, const CWire &b);
bool SameUndoElement(const CTextBox &a, const CTextBox &b);

// A snapshot of a collection held by value (pins, wires, text boxes): whole copies of its
// elements, shared with the snapshot before wherever they are alike.
template <class List, class T>
class CValueSnapshot
{
public:
    CValueSnapshot() = default;
    // A snapshot that shares nothing.
    CValueSnapshot(const List &list) : CValueSnapshot(list, nullptr) {}
    CValueSnapshot(const List &list, const CValueSnapshot *pPrevious)
        : m_elements(CSharedElements<T>::Build(
              list.GetCount(), pPrevious ? &pPrevious->m_elements : nullptr,
              [&](int i, const T &old) { return SameUndoElement(list[i], old); },
              [&](int i) { return std::make_shared<const T>(list[i]); }))
    {
    }

    int GetCount() const { return m_elements.GetCount(); }
    const T &operator[](int i) const { return m_elements.At(i); }

    // The collection as it was at this step.
    List ToList() const
    {
        List list;
        for (int i = 0; i < GetCount(); ++i)
            list.Add(m_elements.At(i));
        return list;
    }

    template <class Snapshot, class Element>
    class Iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = Element *;
        using reference = Element &;

        Iterator(Snapshot *pSnapshot, int i) : m_pSnapshot(pSnapshot), m_i(i) {}
        reference operator*() const { return m_pSnapshot->ElementRef(m_i); }
        pointer operator->() const { return &m_pSnapshot->ElementRef(m_i); }
        Iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        bool operator==(const Iterator &other) const { return m_i == other.m_i; }

    private:
        Snapshot *m_pSnapshot;
        int m_i;
    };
    using const_iterator = Iterator<const CValueSnapshot, const T>;
    using iterator = Iterator<CValueSnapshot, T>;

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, GetCount()}; }
    // Changing elements in place gives this snapshot copies of its own of all of them first.
    iterator begin()
    {
        m_elements.Unshare();
        return {this, 0};
    }
    iterator end() { return {this, GetCount()}; }

    // A copy whose elements that need(element) are changed by change(element copy); the others
    // stay shared.
    template <class Need, class Change>
    CValueSnapshot With(Need &&need, Change &&change) const
    {
        CValueSnapshot copy;
        copy.m_elements = m_elements.With(need, change);
        return copy;
    }

private:
    const T &ElementRef(int i) const { return m_elements.At(i); }
    T &ElementRef(int i) { return m_elements.MutableAt(i); }

    CSharedElements<T> m_elements;
};

// A snapshot of the blocks: clones, as a new block copies them, shared with the snapshot before
// wherever two clones are alike.
class CItemSnapshot
{
public:
    CItemSnapshot() = default;
    // Takes over the blocks of the list (a fresh copy); shares nothing.
    CItemSnapshot(CItemList &&list);
    CItemSnapshot(const CItemList &live, const CItemSnapshot *pPrevious);

    int GetCount() const { return m_elements.GetCount(); }
    const CItemBase *operator[](int i) const { return &m_elements.At(i); }

    // Fresh clones of the blocks, for the live diagram.
    CItemList DeepCopy() const;
    // The snapshot as a block list of its own, made when first asked for.
    operator const CItemList &() const;

private:
    CSharedElements<CItemBase> m_elements;
    mutable std::shared_ptr<const CItemList> m_pList;
};

template <class Collection>
struct UndoSnapshotOf
{
    using Type = Collection;
};
template <>
struct UndoSnapshotOf<CItemList>
{
    using Type = CItemSnapshot;
};
template <>
struct UndoSnapshotOf<CPinList>
{
    using Type = CValueSnapshot<CPinList, CPinInfo>;
};
template <>
struct UndoSnapshotOf<CWireList>
{
    using Type = CValueSnapshot<CWireList, CWire>;
};
template <>
struct UndoSnapshotOf<CTextBoxList>
{
    using Type = CValueSnapshot<CTextBoxList, CTextBox>;
};

// One history of snapshots of one kind of collection: m_nLast + 1 snapshots, oldest first.
template <class Collection>
class CUndoHistory
{
public:
    using Snapshot = typename UndoSnapshotOf<Collection>::Type;

    int m_nLast = 0;                    // index of the newest snapshot
    int m_nCurrent = 0;                 // snapshot the live diagram matches
    std::deque<Snapshot> m_snapshots;   // owned
};
