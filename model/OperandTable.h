#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

// Operand kinds in the order of COperandTable::m_groups.
enum OperandKind : int {
    KIND_I = 0,
    KIND_AI,
    KIND_Q,
    KIND_X,
    KIND_Y,
    KIND_H,
    KIND_L,
    KIND_M,
    KIND_N,
    KIND_P,
    KIND_S,
    KIND_HSI,
    KIND_COUNT
};

// Kind of a block type code (2 to 13), -1 for types that are not operands.
int OperandKindOfType(int nType);
// Name prefix of a block type code 2 to 13 ("I", "Ai", "HS-I", ...), "" for any other code.
const char *OperandPrefix(int nType);
// Name prefix of an operand kind.
const char *OperandKindPrefix(int nKind);

// The operands of one kind that the controller model offers.
class COperandGroup
{
public:
    std::vector<std::uint8_t> m_used;   // 0 free, 1 used, per operand
    std::vector<std::string> m_names;   // operand name per operand
    int m_nFree = 0;                    // operands still free

    int GetCount() const { return static_cast<int>(m_names.size()); }
    // Entry of the operand of that name, -1 when the model has no such operand. Operand numbers
    // do not map to entries one to one (an 8-input model names its inputs I01-I06, I09, I0A).
    int FindIndex(const std::string &name) const;
    bool IsUsed(int nIndex) const;
    // Marks an entry used or free and keeps the free count; false for an entry outside the group.
    bool SetUsed(int nIndex, bool bUsed);
};

// Numbered blocks without names (timers, counters, clock switches, comparators): flag n - 1
// belongs to number n.
class COperandPool
{
public:
    std::vector<std::uint8_t> m_used;
    int m_nFree = 0;

    int GetCount() const { return static_cast<int>(m_used.size()); }
    bool IsValidNumber(int nNumber) const { return nNumber >= 1 && nNumber <= GetCount(); }
    bool IsUsed(int nNumber) const;
    bool SetUsed(int nNumber, bool bUsed);
};

// Operand names and used flags of the current controller model.
class COperandTable
{
public:
    // All counts 0: the table before a model is chosen.
    COperandTable();
    // Counts in this order: I, Ai, Q, X, Y, H, HS-I, L, M, N, P, S, timers, counters, RTC,
    // comparators. Negative counts are taken as 0.
    COperandTable(int nI, int nAi, int nQ, int nX, int nY, int nH, int nHsi, int nL, int nM, int nN, int nP,
                  int nS, int nTimers, int nCounters, int nRtcs, int nComparators);
    virtual ~COperandTable() = default;

    COperandGroup &Group(int nKind) { return m_groups.at(static_cast<std::size_t>(nKind)); }
    const COperandGroup &Group(int nKind) const { return m_groups.at(static_cast<std::size_t>(nKind)); }
    // Group of a block type code 2 to 13, null for any other code.
    COperandGroup *GroupOfType(int nType);
    const COperandGroup *GroupOfType(int nType) const;
    // Pool of a block type code 20 to 23, null for any other code.
    COperandPool *PoolOfType(int nType);
    const COperandPool *PoolOfType(int nType) const;

    std::array<COperandGroup, KIND_COUNT> m_groups;
    COperandPool m_timers;
    COperandPool m_counters;
    COperandPool m_rtcs;
    COperandPool m_comparators;
};

// Two-character number text of an operand name: "01".."09", "0A".."0F"; "0" + decimal otherwise.
std::string FormatIoNumber(int n);
// "A".."F" first give 10..15; otherwise the leading decimal number (0 when none).
int ParseIoNumber(const std::string &text);
