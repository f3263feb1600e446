#pragma once
#include "model/Diagram.h"
#include "model/ItemList.h"
#include "model/Pin.h"
#include "model/TextBox.h"
#include "model/Wire.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

// How far an element of a snapshot stands from the element it shares, in diagram units.
struct CUndoOffset
{
    int dx = 0;
    int dy = 0;
    bool IsZero() const { return dx == 0 && dy == 0; }
    bool operator==(const CUndoOffset &) const = default;
    CUndoOffset operator+(CUndoOffset other) const { return {dx + other.dx, dy + other.dy}; }
};

// Moving an element of a snapshot as a drag moves it: its position and the points it carries.
void MoveUndoElement(CPinInfo &pin, CUndoOffset offset);
void MoveUndoElement(CWire &wire, CUndoOffset offset);
void MoveUndoElement(CTextBox &box, CUndoOffset offset);
void MoveUndoElement(CItemBase &item, CUndoOffset offset);

// The elements of one collection at one undo step, immutable. Each snapshot shares with the one
// before it every element the step left unchanged, and every group of such elements: the history
// then grows with what the edits changed, not with the size of the diagram, and keeps its
// unlimited depth. Elements sit in a tree of kFan-way nodes, so a changed element costs a copy of
// itself and of the few nodes on its path.
//
// An element or a group that a step only moved is shared too: the link to it carries the offset,
// so a drag of a selection, or of the whole diagram, stores the offset and not the moved
// elements with their comments and parameters.
template <class T>
class CSharedElements
{
public:
    using Element = std::shared_ptr<const T>;
    // An element as this snapshot holds it: the shared element moved by the offset.
    struct Ref
    {
        Element pElement;
        CUndoOffset offset;
    };

    int GetCount() const { return m_nCount; }
    Ref RefAt(int i) const
    {
        std::shared_ptr<const void> slot = m_root.p;
        CUndoOffset offset = m_root.offset;
        for (int level = m_nLevels - 1; level >= 0; --level) {
            const auto *node = static_cast<const Node *>(slot.get());
            const Slot &child = node->slots[static_cast<std::size_t>((i / Span(level)) % kFan)];
            offset = offset + child.offset;
            slot = child.p;
        }
        return {std::static_pointer_cast<const T>(slot), offset};
    }
    // A copy of its own of the element at an index of 0 .. GetCount() - 1, standing where this
    // snapshot holds it.
    std::shared_ptr<T> CopyAt(int i) const
    {
        const Ref ref = RefAt(i);
        std::shared_ptr<T> copy = CopyOf(*ref.pElement);
        if (copy && !ref.offset.IsZero())
            MoveUndoElement(*copy, ref.offset);
        return copy;
    }
    // The element at an index: the shared element itself where it stands, otherwise a moved copy
    // kept with this snapshot from the first time it is asked for.
    const T &At(int i) const
    {
        Ref ref = RefAt(i);
        if (ref.offset.IsZero())
            return *ref.pElement;
        if (!m_pMoved)
            m_pMoved = std::make_shared<std::unordered_map<int, Element>>();
        Element &moved = (*m_pMoved)[i];
        if (!moved)
            moved = CopyAt(i);
        return *moved;
    }

    // nCount elements. moved(i, previous element) tells how the element to hold at i relates to
    // the previous snapshot's element i: the offset it was moved by (zero when alike), or nullopt
    // when it differs otherwise; make(i) then gives the new element.
    template <class Moved, class Make>
    static CSharedElements Build(int nCount, const CSharedElements *pPrevious, Moved &&moved, Make &&make)
    {
        CSharedElements built;
        built.m_nCount = nCount;
        built.m_nLevels = LevelsFor(nCount);
        std::vector<std::optional<CUndoOffset>> relation(static_cast<std::size_t>(std::max(nCount, 0)));
        const int nShared = pPrevious ? std::min(nCount, pPrevious->m_nCount) : 0;
        for (int i = 0; i < nShared; ++i)
            relation[static_cast<std::size_t>(i)] = moved(i, pPrevious->RefAt(i));
        const bool bSameShape = pPrevious && pPrevious->m_nLevels == built.m_nLevels;
        const Builder<Make> builder{built, pPrevious, relation, make};
        built.m_root = builder.BuildSlot(built.m_nLevels, 0, bSameShape ? &pPrevious->m_root : nullptr,
                                         bSameShape ? pPrevious->m_root.offset : CUndoOffset{});
        return built;
    }

    // Whether this snapshot holds what another holds, every element shared and standing where the
    // other holds it: what Build makes of a collection that did not change since the other.
    bool SameAs(const CSharedElements &other) const
    {
        return m_nCount == other.m_nCount && m_nLevels == other.m_nLevels && m_root.p == other.m_root.p &&
               m_root.offset == other.m_root.offset;
    }

    // Gives this snapshot copies of its own of every element, which may then be changed in place
    // through MutableAt without touching any other snapshot.
    void Unshare()
    {
        *this = Build(
            m_nCount, nullptr, [](int, const Ref &) { return std::optional<CUndoOffset>(); },
            [&](int i) { return Element(CopyAt(i)); });
    }
    // Only after Unshare: the elements were made as changeable objects, stand where they are held
    // and no other snapshot holds them.
    T &MutableAt(int i) { return const_cast<T &>(*RefAt(i).pElement); }

    // A copy in which the elements that need(element) are replaced by changed copies; need looks
    // at fields a move leaves alone.
    template <class Need, class Change>
    CSharedElements With(Need &&need, Change &&change) const
    {
        return Build(
            m_nCount, this,
            [&](int i, const Ref &ref) {
                (void)i;
                return need(*ref.pElement) ? std::optional<CUndoOffset>() : std::optional<CUndoOffset>(CUndoOffset{});
            },
            [&](int i) {
                std::shared_ptr<T> copy = CopyAt(i);
                change(*copy);
                return Element(std::move(copy));
            });
    }

private:
    static constexpr int kFan = 8;
    // A link to a node, or to an element on the lowest level, with the offset of all it holds.
    struct Slot
    {
        std::shared_ptr<const void> p;
        CUndoOffset offset;
    };
    struct Node
    {
        std::array<Slot, kFan> slots;
    };

    static std::shared_ptr<T> CopyOf(const T &element)
    {
        if constexpr (std::is_copy_constructible_v<T>)
            return std::make_shared<T>(element);
        else
            return std::shared_ptr<T>(element.Clone());
    }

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

    template <class Make>
    struct Builder
    {
        const CSharedElements &built;
        const CSharedElements *pPrevious;
        const std::vector<std::optional<CUndoOffset>> &relation;
        Make &make;

        // The slot of the elements first .. first + Span(level) - 1: the previous snapshot's
        // slot, moved, when every one of them was only moved by the same offset; otherwise a new
        // node (or a new element). previousOffset is the previous slot's offset from the root.
        Slot BuildSlot(int level, long long first, const Slot *pPreviousSlot, CUndoOffset previousOffset) const
        {
            const long long nCount = built.m_nCount;
            if (first >= nCount)
                return {};
            const long long end = std::min(first + Span(level), nCount);
            if (pPreviousSlot && pPreviousSlot->p &&
                std::min(first + Span(level), static_cast<long long>(pPrevious->m_nCount)) == end) {
                const std::optional<CUndoOffset> &d = relation[static_cast<std::size_t>(first)];
                bool uniform = d.has_value();
                for (long long i = first + 1; uniform && i < end; ++i)
                    uniform = relation[static_cast<std::size_t>(i)] == d;
                if (uniform)
                    return {pPreviousSlot->p, previousOffset + *d};
            }
            if (level == 0) {
                const int i = static_cast<int>(first);
                if (const std::optional<CUndoOffset> &d = relation[static_cast<std::size_t>(i)]) {
                    // Shared although the trees differ in shape.
                    const Ref old = pPrevious->RefAt(i);
                    return {old.pElement, old.offset + *d};
                }
                return {Element(make(i)), {}};
            }
            auto node = std::make_shared<Node>();
            const Node *pPreviousNode =
                pPreviousSlot && pPreviousSlot->p ? static_cast<const Node *>(pPreviousSlot->p.get()) : nullptr;
            for (int s = 0; s < kFan; ++s) {
                const Slot *pChild = pPreviousNode ? &pPreviousNode->slots[static_cast<std::size_t>(s)] : nullptr;
                node->slots[static_cast<std::size_t>(s)] =
                    BuildSlot(level - 1, first + s * Span(level - 1), pChild,
                              pChild ? previousOffset + pChild->offset : CUndoOffset{});
            }
            return {std::move(node), {}};
        }
    };

    Slot m_root;
    int m_nLevels = 1;
    int m_nCount = 0;
    // Moved copies handed out by At, by index.
    mutable std::shared_ptr<std::unordered_map<int, Element>> m_pMoved;
};

// Whether a live element is alike in every field a snapshot keeps to the element a snapshot
// holds, moved by an offset; and the offset a live element stands at from one a snapshot holds.
// Run-time fields (levels, wire values and colours) are not kept: snapshots hold them at rest.
bool SameUndoElement(const CPinInfo &live, const CPinInfo &held, CUndoOffset offset = {});
bool SameUndoElement(const CWire &live, const CWire &held, CUndoOffset offset = {});
bool SameUndoElement(const CTextBox &live, const CTextBox &held, CUndoOffset offset = {});
CUndoOffset UndoDisplacement(const CPinInfo &live, const CPinInfo &held);
CUndoOffset UndoDisplacement(const CWire &live, const CWire &held);
CUndoOffset UndoDisplacement(const CTextBox &live, const CTextBox &held);
// A copy of an element as a snapshot keeps it: its run-time fields at rest.
CPinInfo AtRest(const CPinInfo &pin);
CWire AtRest(const CWire &wire);
CTextBox AtRest(const CTextBox &box);

// A snapshot of a collection held by value (pins, wires, text boxes): whole copies of its
// elements at rest, shared with the snapshot before wherever they are alike or only moved.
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
              [&](int i, const typename CSharedElements<T>::Ref &old) -> std::optional<CUndoOffset> {
                  // From the shared element itself, then from where the previous snapshot holds it.
                  const CUndoOffset moved = UndoDisplacement(list[i], *old.pElement);
                  if (!SameUndoElement(list[i], *old.pElement, moved))
                      return std::nullopt;
                  return CUndoOffset{moved.dx - old.offset.dx, moved.dy - old.offset.dy};
              },
              [&](int i) { return std::make_shared<const T>(AtRest(list[i])); }))
    {
    }

    int GetCount() const { return m_elements.GetCount(); }
    const T &operator[](int i) const { return m_elements.At(i); }
    // Built from a collection that did not change since the other snapshot was taken.
    bool SameAs(const CValueSnapshot &other) const { return m_elements.SameAs(other.m_elements); }
    // The element the snapshot shares at an index, wherever it holds it: equal for two snapshots
    // that share it.
    const void *SharedElement(int i) const { return m_elements.RefAt(i).pElement.get(); }

    // The collection as it was at this step.
    List ToList() const
    {
        List list;
        for (int i = 0; i < GetCount(); ++i)
            list.Add(*m_elements.CopyAt(i));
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
// wherever two clones are alike or one is the other moved.
class CItemSnapshot
{
public:
    CItemSnapshot() = default;
    // Takes over the blocks of the list (a fresh copy); shares nothing.
    CItemSnapshot(CItemList &&list);
    // atRest, when given, brings each clone to rest first (the values of a run it must not keep).
    CItemSnapshot(const CItemList &live, const CItemSnapshot *pPrevious,
                  const std::function<void(CItemBase &)> &atRest = {});

    int GetCount() const { return m_elements.GetCount(); }
    const CItemBase *operator[](int i) const { return &m_elements.At(i); }
    // Built from blocks that did not change since the other snapshot was taken.
    bool SameAs(const CItemSnapshot &other) const { return m_elements.SameAs(other.m_elements); }
    const void *SharedElement(int i) const { return m_elements.RefAt(i).pElement.get(); }

    // Fresh clones of the blocks, for the live diagram.
    CItemList DeepCopy() const;
    // The snapshot as a block list of its own, made when first asked for.
    operator const CItemList &() const;

private:
    CSharedElements<CItemBase> m_elements;
    mutable std::shared_ptr<const CItemList> m_pList;
};

// The HMI screens' user glyphs as one snapshot: the project file stores them with the diagram.
struct CUserGlyphSnapshot
{
    std::array<Glyph16, 40> glyphs{};
    int nCount = 0;
    bool operator==(const CUserGlyphSnapshot &) const = default;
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
