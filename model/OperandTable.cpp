/*
 * Turns the operand counts of a controller model into named groups and numbered pools, and records
 * which entries are taken. The COperandTable constructor fills them through two file-local
 * builders; after that a block type code leads to its group or pool, and SetUsed flips a flag and
 * adjusts the free count with it. Flags and free count are separate data, so changing m_used
 * directly would put them out of step. The remaining functions convert number texts, hex digits
 * and LCD codes.
 */
#include "model/OperandTable.h"
#include "model/ItemType.h"
#include "model/Diagram.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace {

// Indexed by OperandKind, so the strings must stand in enum order. A kind added without a prefix
// here would leave a null pointer, from which BuildGroup would construct a std::string.
constexpr const char *kKindPrefixes[KIND_COUNT] = {"I", "Ai", "Q", "X", "Y", "H", "L", "M", "N", "P", "S", "HS-I"};

// Flags and names are built with equal length, so that index k means the same operand in both. A
// rebuild frees every entry.
void BuildGroup(COperandGroup &group, int nKind, int nCount)
{
    // A negative count cast to size_t would ask for an enormous vector.
    nCount = std::max(nCount, 0);
    group.m_used.assign(static_cast<std::size_t>(nCount), 0);
    group.m_names.clear();
    group.m_names.reserve(static_cast<std::size_t>(nCount));
    for (int k = 0; k < nCount; ++k) {
        int nNumber = k + 1;
        // An 8-input model has no inputs 7 and 8: its last two inputs are 9 and 10.
        if (nKind == KIND_I && nCount == 8 && k >= 6)
            nNumber = k + 3;
        // With 8 inputs, k = 7 gives number 10 and the name "I0A"; with 12 inputs the same k gives
        // "I08".
        group.m_names.push_back(std::string(kKindPrefixes[nKind]) + FormatIoNumber(nNumber));
    }
    group.m_nFree = nCount;
}

void BuildPool(COperandPool &pool, int nCount)
{
    nCount = std::max(nCount, 0);
    pool.m_used.assign(static_cast<std::size_t>(nCount), 0);
    pool.m_nFree = nCount;
}

} // namespace

// The result is an array index only when it is not -1, so callers test it first, as GroupOfType
// does.
int OperandKindOfType(int nType)
{
    switch (nType) {
    case ITEM_INPUT: return KIND_I;
    case ITEM_AINPUT: return KIND_AI;
    case ITEM_HSINPUT: return KIND_HSI;
    case ITEM_OUTPUT: return KIND_Q;
    case ITEM_X: return KIND_X;
    case ITEM_Y: return KIND_Y;
    case ITEM_MARKER: return KIND_M;
    case ITEM_NMARKER: return KIND_N;
    case ITEM_HMI: return KIND_H;
    case ITEM_PWM: return KIND_P;
    case ITEM_SHIFT: return KIND_S;
    case ITEM_LINK: return KIND_L;
    default: return -1;
    }
}

const char *OperandKindPrefix(int nKind)
{
    return nKind >= 0 && nKind < KIND_COUNT ? kKindPrefixes[nKind] : "";
}

const char *OperandPrefix(int nType)
{
    // A type without a kind passes -1 on, which the range check in OperandKindPrefix turns into
    // "".
    return OperandKindPrefix(OperandKindOfType(nType));
}

int COperandGroup::FindIndex(const std::string &name) const
{
    const auto it = std::find(m_names.begin(), m_names.end(), name);
    return it == m_names.end() ? -1 : static_cast<int>(it - m_names.begin());
}

bool COperandGroup::IsUsed(int nIndex) const
{
    return nIndex >= 0 && nIndex < static_cast<int>(m_used.size()) && m_used[static_cast<std::size_t>(nIndex)] != 0;
}

// Returns true for any entry inside the group, even when the flag already had the wanted value.
bool COperandGroup::SetUsed(int nIndex, bool bUsed)
{
    if (nIndex < 0 || nIndex >= static_cast<int>(m_used.size()))
        return false;
    auto &flag = m_used[static_cast<std::size_t>(nIndex)];
    // The free count moves only on a real change, so marking an entry used twice takes one off it,
    // not two.
    if ((flag != 0) != bUsed) {
        flag = bUsed ? 1 : 0;
        m_nFree += bUsed ? -1 : 1;
    }
    return true;
}

bool COperandPool::IsUsed(int nNumber) const
{
    return IsValidNumber(nNumber) && m_used[static_cast<std::size_t>(nNumber - 1)] != 0;
}

// Numbers start at 1: number 1 is flag 0, and number 0 is refused. The free count follows the same
// rule as in COperandGroup.
bool COperandPool::SetUsed(int nNumber, bool bUsed)
{
    if (!IsValidNumber(nNumber))
        return false;
    auto &flag = m_used[static_cast<std::size_t>(nNumber - 1)];
    if ((flag != 0) != bUsed) {
        flag = bUsed ? 1 : 0;
        m_nFree += bUsed ? -1 : 1;
    }
    return true;
}

COperandTable::COperandTable() : COperandTable(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0) {}

// nHsi stands between nH and nL here, although KIND_HSI is the last kind; sixteen plain ints in a
// row let a swapped argument compile unnoticed.
COperandTable::COperandTable(int nI, int nAi, int nQ, int nX, int nY, int nH, int nHsi, int nL, int nM, int nN,
                             int nP, int nS, int nTimers, int nCounters, int nRtcs, int nComparators)
{
    BuildGroup(m_groups[KIND_I], KIND_I, nI);
    BuildGroup(m_groups[KIND_AI], KIND_AI, nAi);
    BuildGroup(m_groups[KIND_Q], KIND_Q, nQ);
    BuildGroup(m_groups[KIND_X], KIND_X, nX);
    BuildGroup(m_groups[KIND_Y], KIND_Y, nY);
    BuildGroup(m_groups[KIND_H], KIND_H, nH);
    BuildGroup(m_groups[KIND_L], KIND_L, nL);
    BuildGroup(m_groups[KIND_M], KIND_M, nM);
    BuildGroup(m_groups[KIND_N], KIND_N, nN);
    BuildGroup(m_groups[KIND_P], KIND_P, nP);
    BuildGroup(m_groups[KIND_S], KIND_S, nS);
    BuildGroup(m_groups[KIND_HSI], KIND_HSI, nHsi);
    BuildPool(m_timers, nTimers);
    BuildPool(m_counters, nCounters);
    BuildPool(m_rtcs, nRtcs);
    BuildPool(m_comparators, nComparators);
}

COperandGroup *COperandTable::GroupOfType(int nType)
{
    const int nKind = OperandKindOfType(nType);
    return nKind < 0 ? nullptr : &m_groups[static_cast<std::size_t>(nKind)];
}

const COperandGroup *COperandTable::GroupOfType(int nType) const
{
    const int nKind = OperandKindOfType(nType);
    return nKind < 0 ? nullptr : &m_groups[static_cast<std::size_t>(nKind)];
}

COperandPool *COperandTable::PoolOfType(int nType)
{
    switch (nType) {
    case ITEM_TIMER: return &m_timers;
    case ITEM_COUNTER: return &m_counters;
    case ITEM_RTC: return &m_rtcs;
    case ITEM_ANALOG_COMPARE: return &m_comparators;
    default: return nullptr;
    }
}

const COperandPool *COperandTable::PoolOfType(int nType) const
{
    // The cast only reuses the switch above, which takes an address and changes nothing; the
    // result is const again.
    return const_cast<COperandTable *>(this)->PoolOfType(nType);
}

std::string FormatIoNumber(int n)
{
    // 10 becomes "0A" and 15 becomes "0F", while 16 falls through to "016".
    if (n >= 10 && n <= 15)
        return std::string("0") + static_cast<char>('A' + (n - 10));
    return "0" + std::to_string(n);
}

int ParseIoNumber(const std::string &text)
{
    // Only the first character is tested for a letter, so "A" gives 10 but "0A" gives 0, because
    // the decimal reading stops at the letter.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'F')
        return 10 + (text[0] - 'A');
    // Leading decimal number as the C conversion reads it, kept within int.
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX));
}

char CDiagram::HexDigitChar(int v)
{
    if (v < 10)
        return static_cast<char>('0' + v);
    return static_cast<char>('A' + (v - 10));
}

// '0' has no case of its own: it shares the final 0 with characters that are no hex digit,
// lower-case letters included.
int CDiagram::HexCharValue(char c)
{
    if (c >= '1' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return 10 + (c - 'A');
    return 0;
}

int CDiagram::LcdCodeToDigit(int code)
{
    // LCD codes of digits and letters are their character + 247.
    constexpr int kCode0 = '0' + 247;
    constexpr int kCode9 = '9' + 247;
    constexpr int kCodeA = 'A' + 247;
    // '5' has code 300, and 300 - 295 = 5; 'A' has code 312, which the last line turns into 10.
    // Codes are not checked for range.
    if (code >= kCode0 && code <= kCode9)
        return code - kCode0;
    return code - kCodeA + 10;
}
