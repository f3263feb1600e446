#pragma once
#include <array>

// The link area that link blocks exchange I/O points through: 64 entries, 8 groups of 8, one group
// per station number modulo 8. In simulation and online mode this table stands in for the network.
class CToggleTable
{
public:
    static constexpr int kEntries = 64;

    CToggleTable() { m_anAux.fill(-1); }
    virtual ~CToggleTable() = default;

    // Entry k (1 to 64); entries outside the table read 0 and ignore writes.
    int Value(int k) const { return IsEntry(k) ? m_anValue[static_cast<std::size_t>(k - 1)] : 0; }
    void SetValue(int k, int v)
    {
        if (IsEntry(k))
            m_anValue[static_cast<std::size_t>(k - 1)] = v;
    }
    void Clear() { m_anValue.fill(0); }
    static bool IsEntry(int k) { return k >= 1 && k <= kEntries; }

    std::array<int, kEntries> m_anValue{}; // entry k at element k - 1
    std::array<int, kEntries> m_anAux{};   // kept as the controller's table has it; unused here
};
