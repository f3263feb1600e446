#pragma once
#include <deque>
#include <string>
#include <unordered_map>

// One connection point of a block. Input pins hold the connection: the feeding block's name and
// the id of the feeding output pin; output pins count the wires that leave them.
class CPinInfo
{
public:
    virtual ~CPinInfo() = default;

    // 8 x 8 square centred on the pin point; right and bottom edges excluded.
    bool HitTest(int x, int y) const;
    // The pin's square, lengthened over the stub that the block's picture draws for it: inputs
    // stand on the block's left edge with their stub running right, outputs on its right edge with
    // their stub running left.
    bool HitTestStub(int x, int y) const;
    static constexpr int kStubLength = 10;

    bool IsInput() const { return m_nDirection == 0; }
    bool IsOutput() const { return m_nDirection == 1; }

    int m_nId = 0;           // unique within its list
    int m_nX = 0;            // pin point, diagram units
    int m_nY = 0;
    int m_nDirection = 0;    // 0 input, 1 output
    std::string m_strOwner;  // owning block's name
    int m_nPeerPin = 0;      // input: 1 while a wire ends here
    std::string m_strPeer;   // input: name of the feeding block, "" when open
    int m_nLinkCount = 0;    // output: wires leaving the pin
    std::string m_strPin;    // pin number as decimal text ("0" output, "1".. inputs)
    int m_nPeerIndex = 0;    // input: id of the feeding output pin; 0 never, -1 cleared

    // Simulation levels of this and the previous step; run time only, not stored.
    int m_nLevel = 0;
    int m_nPrevLevel = 0;
};

// Ordered pins of a diagram, held by value; searches take the first match in list order.
class CPinList
{
public:
    virtual ~CPinList() = default;
    CPinList() = default;
    CPinList(const CPinList &) = default;
    CPinList &operator=(const CPinList &) = default;
    // Moves keep a whole diagram's swap cheap.
    CPinList(CPinList &&) noexcept = default;
    CPinList &operator=(CPinList &&) noexcept = default;

    int GetCount() const { return static_cast<int>(m_pins.size()); }
    bool IsEmpty() const { return m_pins.empty(); }
    bool IsValidIndex(int i) const { return i >= 0 && i < GetCount(); }
    CPinInfo &GetAt(int i) { return m_pins.at(static_cast<std::size_t>(i)); }
    const CPinInfo &GetAt(int i) const { return m_pins.at(static_cast<std::size_t>(i)); }
    CPinInfo &operator[](int i) { return GetAt(i); }
    const CPinInfo &operator[](int i) const { return GetAt(i); }

    int Add(const CPinInfo &pin);
    void InsertAt(int i, const CPinInfo &pin);
    void RemoveAt(int i);
    void RemoveAll();

    // Id of the first pin under the point whose owner is not a junction half; -1 when none.
    int FindPinAt(int x, int y) const;
    // Largest id, 0 for an empty list or when all ids are 0 or below.
    int GetMaxId() const;
    // Index of the first pin with that id, -1 when none.
    int FindIndexById(int nId) const;
    const CPinInfo *FindById(int nId) const;
    CPinInfo *FindById(int nId);

    auto begin() { return m_pins.begin(); }
    auto end() { return m_pins.end(); }
    auto begin() const { return m_pins.begin(); }
    auto end() const { return m_pins.end(); }

private:
    void IndexIds() const;

    std::deque<CPinInfo> m_pins;
    // Index of the first pin of each id, made by the first search after pins were inserted or
    // removed: opening a project, drawing and hit-testing look up both pins of every wire. Ids are
    // given before a pin joins the list and stay unique in it; a pin found through the index is
    // checked, and an id the index does not hold is searched for in the list itself.
    mutable std::unordered_map<int, int> m_indexById;
    mutable bool m_bIndexed = false;
};

// Junction halves are the blocks whose names begin with "1".
inline bool IsJunctionName(const std::string &name)
{
    return !name.empty() && name[0] == '1';
}
