#include "support/ProgramGenerator.h"

#include "model/Blocks.h"
#include "model/Diagram.h"
#include "model/ItemFactory.h"
#include "model/OperandTable.h"
#include "support/LargeDiagram.h"

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace generated {

namespace {

// A number from 0 to n - 1. std::uniform_int_distribution may map the engine's numbers
// differently in each standard library; the engine's own numbers are fixed by the standard, and
// the slight bias of the remainder does not matter here.
int Below(std::mt19937 &engine, int n)
{
    return n <= 1 ? 0 : static_cast<int>(engine() % static_cast<std::uint32_t>(n));
}

// True with a chance of percent in a hundred.
bool Chance(std::mt19937 &engine, int percent)
{
    return Below(engine, 100) < percent;
}

std::string Numbered(const char *prefix, int n)
{
    return prefix + std::string(n < 10 ? "0" : "") + std::to_string(n);
}

std::string OperandName(int nType, int n)
{
    return std::string(OperandPrefix(nType)) + FormatIoNumber(n);
}

// Puts blocks, their pins and their wires into a diagram as the editor leaves them: each block on
// the next free spot of a grid of eight columns and five rows to a page (where a user who places
// blocks one after another puts them), its pins around it, every wire forced and given its
// default route at its first drawing.
class CBuilder
{
public:
    explicit CBuilder(CDiagram &d) : m_d(d) {}

    // A block with output "0" (none for the types that only take inputs), value output "1" for
    // timers and counters, and nInputs inputs ("1" up), or the type's own count when -1.
    std::string Add(int nType, const std::string &name, int nInputs = -1)
    {
        auto pItem = NewBlockOfType(nType);
        const bool inputsOnly = nType >= ITEM_HMI && nType <= ITEM_LINK;
        if (nInputs < 0)
            nInputs = inputsOnly ? pItem->m_nInputCount : pItem->m_nInputCount - 1;
        else if (!inputsOnly)
            pItem->m_nInputCount = nInputs + 1; // the pitch of the inputs follows their count
        pItem->SetName(name);
        const int slot = m_nSlot++;
        pItem->m_nX = 65 + 128 * (slot % 8);
        pItem->m_nY = (slot / 40) * g_nPageHeight + 40 + 124 * (slot % 40 / 8);
        if (auto *pTimer = dynamic_cast<CTimer *>(pItem.get()))
            pTimer->m_nNumber = ++m_nTimers;
        if (auto *pCounter = dynamic_cast<CCounter *>(pItem.get()))
            pCounter->m_nNumber = ++m_nCounters;
        if (auto *pCompare = dynamic_cast<CAnalogCompare *>(pItem.get()))
            pCompare->m_nNumber = ++m_nComparators;
        const CItemBase *pPlaced = pItem.get();
        m_d.m_items.Add(std::move(pItem));
        if (!inputsOnly)
            AddPin(name, "0", 1);
        if (nType == ITEM_TIMER || nType == ITEM_COUNTER)
            AddPin(name, "1", 1);
        for (int k = 1; k <= nInputs; ++k)
            AddPin(name, std::to_string(k), 0);
        m_d.LayoutItemPins(pPlaced);
        m_d.m_nPages = std::max(m_d.m_nPages, slot / 40 + 1);
        return name;
    }

    // A forced wire from output "0" of from to input nInput of to.
    void Wire(const std::string &from, const std::string &to, int nInput)
    {
        const int out = Pin(from, "0", 1);
        const int in = Pin(to, std::to_string(nInput), 0);
        if (out >= 0 && in >= 0)
            m_d.CreateWire(m_d.m_pins[out], m_d.m_pins[in], 1);
    }

private:
    void AddPin(const std::string &owner, const std::string &number, int nDirection)
    {
        AppendPin(m_d.m_pins, owner, number, nDirection);
    }

    int Pin(const std::string &owner, const std::string &number, int nDirection) const
    {
        for (int i = m_d.m_pins.GetCount() - 1; i >= 0; --i) {
            const CPinInfo &pin = m_d.m_pins[i];
            if (pin.m_strOwner == owner && pin.m_strPin == number && pin.m_nDirection == nDirection)
                return i;
        }
        return -1;
    }

    CDiagram &m_d;
    int m_nSlot = 0;
    int m_nTimers = 0;
    int m_nCounters = 0;
    int m_nComparators = 0;
};

// The coils of the largest model in the order the generator drives them.
std::vector<std::string> CoilNames(int nCount, std::vector<int> *types = nullptr)
{
    const ModelLimits &m = kLargestModel;
    const std::pair<int, int> kinds[] = {{ITEM_OUTPUT, m.nOutputs}, {ITEM_Y, m.nY},   {ITEM_MARKER, m.nMarkers},
                                         {ITEM_NMARKER, m.nNMarkers}, {ITEM_HMI, m.nH}, {ITEM_LINK, m.nL},
                                         {ITEM_PWM, m.nPwm},        {ITEM_SHIFT, m.nShift}};
    std::vector<std::string> names;
    for (const auto &[nType, nKind] : kinds) {
        for (int n = 1; n <= nKind && static_cast<int>(names.size()) < nCount; ++n) {
            names.push_back(OperandName(nType, n));
            if (types)
                types->push_back(nType);
        }
    }
    return names;
}

// The feeding operands of the largest model: I, X, then markers M and N read as sources.
std::vector<std::pair<int, std::string>> SourceOperands(int nCount)
{
    const ModelLimits &m = kLargestModel;
    const std::pair<int, int> kinds[] = {
        {ITEM_INPUT, m.nInputs}, {ITEM_X, m.nX}, {ITEM_MARKER, m.nMarkers}, {ITEM_NMARKER, m.nNMarkers}};
    std::vector<std::pair<int, std::string>> sources;
    for (const auto &[nType, nKind] : kinds) {
        for (int n = 1; n <= nKind && static_cast<int>(sources.size()) < nCount; ++n)
            sources.emplace_back(nType, OperandName(nType, n));
    }
    return sources;
}

} // namespace

void BuildChain(CDiagram &d, int nGates)
{
    CBuilder b(d);
    std::string last = b.Add(ITEM_INPUT, "I01");
    for (int g = 1; g <= nGates; ++g) {
        const std::string gate = b.Add(ITEM_AND, Numbered("B", g));
        b.Wire(last, gate, 1);
        last = gate;
    }
    b.Add(ITEM_OUTPUT, "Q01");
    b.Wire(last, "Q01", 1);
}

void BuildFanOut(CDiagram &d, int nGates)
{
    CBuilder b(d);
    b.Add(ITEM_INPUT, "I01");
    std::vector<int> types;
    const std::vector<std::string> coils = CoilNames(nGates, &types);
    for (std::size_t g = 0; g < coils.size(); ++g) {
        const std::string gate = b.Add(ITEM_NOT, Numbered("B", static_cast<int>(g) + 1));
        b.Wire("I01", gate, 1);
        b.Add(types[g], coils[g]);
        b.Wire(gate, coils[g], 1);
    }
}

void BuildFanIn(CDiagram &d, int nChains)
{
    CBuilder b(d);
    int nBlock = 0;
    const auto next = [&nBlock] { return Numbered("B", ++nBlock); };
    std::vector<std::string> level;
    const std::vector<std::pair<int, std::string>> sources = SourceOperands(nChains);
    // Longer chains while the program stays within the model's 99 function blocks.
    const int nLongest = nChains <= 12 ? 4 : 2;
    for (int c = 0; c < static_cast<int>(sources.size()); ++c) {
        std::string last = b.Add(sources[static_cast<std::size_t>(c)].first, sources[static_cast<std::size_t>(c)].second);
        for (int k = 0; k <= c % nLongest; ++k) {
            const std::string gate = b.Add(ITEM_NOT, next());
            b.Wire(last, gate, 1);
            last = gate;
        }
        level.push_back(last);
    }
    // Three-input ORs, level by level, until one gathers everything.
    while (level.size() > 1) {
        std::vector<std::string> gathered;
        for (std::size_t i = 0; i < level.size(); i += 3) {
            const int nInputs = static_cast<int>(std::min<std::size_t>(3, level.size() - i));
            if (nInputs == 1) {
                gathered.push_back(level[i]);
                continue;
            }
            const std::string gate = b.Add(ITEM_OR, next(), nInputs);
            for (int k = 0; k < nInputs; ++k)
                b.Wire(level[i + static_cast<std::size_t>(k)], gate, k + 1);
            gathered.push_back(gate);
        }
        level = std::move(gathered);
    }
    b.Add(ITEM_OUTPUT, "Q01");
    b.Wire(level.front(), "Q01", 1);
}

void BuildCoils(CDiagram &d, int nCoils)
{
    CBuilder b(d);
    const ModelLimits &m = kLargestModel;
    for (int n = 1; n <= m.nInputs; ++n)
        b.Add(ITEM_INPUT, OperandName(ITEM_INPUT, n));
    std::vector<int> types;
    const std::vector<std::string> coils = CoilNames(nCoils, &types);
    for (std::size_t k = 0; k < coils.size(); ++k) {
        const std::string gate = b.Add(ITEM_NOT, Numbered("B", static_cast<int>(k) + 1));
        b.Wire(OperandName(ITEM_INPUT, static_cast<int>(k) % m.nInputs + 1), gate, 1);
        b.Add(types[k], coils[k]);
        b.Wire(gate, coils[k], 1);
    }
}

void BuildRandom(CDiagram &d, int nBlocks, unsigned seed)
{
    std::mt19937 engine(seed);
    CBuilder b(d);
    const ModelLimits &m = kLargestModel;

    // The operands first, as many as a program of this size uses: about a fifth inputs, a sixth coils.
    const int nInputs = std::clamp(nBlocks / 5, 3, m.nInputs);
    const int nX = nBlocks >= 60 ? std::min(m.nX, nBlocks / 10) : 0;
    const int nAnalog = nBlocks >= 40 ? std::min(m.nAnalogInputs, nBlocks / 25) : 0;
    const int nCoils = std::clamp(nBlocks / 6, 2, m.nOutputs + m.nY + m.nMarkers + m.nNMarkers);
    const int nFunctions = std::min(m.nFunctionBlocks, nBlocks - nInputs - nX - nAnalog - nCoils);

    std::vector<std::string> outputs; // every block output a later input may read, oldest first
    std::vector<std::string> analog;
    for (int n = 1; n <= nInputs; ++n)
        outputs.push_back(b.Add(ITEM_INPUT, OperandName(ITEM_INPUT, n)));
    for (int n = 1; n <= nX; ++n)
        outputs.push_back(b.Add(ITEM_X, OperandName(ITEM_X, n)));
    for (int n = 1; n <= nAnalog; ++n)
        analog.push_back(b.Add(ITEM_AINPUT, OperandName(ITEM_AINPUT, n)));

    // Kinds by weight; a kind whose numbers are used up becomes an AND gate.
    const std::pair<int, int> kinds[] = {{ITEM_AND, 5},   {ITEM_OR, 5},    {ITEM_NOT, 3},   {ITEM_NAND, 1},
                                         {ITEM_NOR, 1},   {ITEM_XOR, 1},   {ITEM_RS, 1},    {ITEM_PULSE, 1},
                                         {ITEM_TIMER, 3}, {ITEM_COUNTER, 2}, {ITEM_ANALOG_COMPARE, 1}};
    int nTotalWeight = 0;
    for (const auto &kind : kinds)
        nTotalWeight += kind.second;
    int nTimers = 0;
    int nCounters = 0;
    int nComparators = 0;
    std::vector<int> drives(static_cast<std::size_t>(nFunctions), 0);
    std::vector<std::string> functions;
    const std::size_t nFirstFunction = outputs.size();
    for (int f = 0; f < nFunctions; ++f) {
        int draw = Below(engine, nTotalWeight);
        int nType = ITEM_AND;
        for (const auto &[kind, weight] : kinds) {
            if (draw < weight) {
                nType = kind;
                break;
            }
            draw -= weight;
        }
        if ((nType == ITEM_TIMER && ++nTimers > m.nTimers) || (nType == ITEM_COUNTER && ++nCounters > m.nCounters) ||
            (nType == ITEM_ANALOG_COMPARE && (analog.empty() || ++nComparators > m.nComparators)))
            nType = ITEM_AND;
        int nIn = -1;
        if (nType == ITEM_AND || nType == ITEM_OR || nType == ITEM_NAND || nType == ITEM_NOR)
            nIn = 1 + Below(engine, 4);
        const std::string name = b.Add(nType, Numbered("B", f + 1), nIn);
        const int nPins = nIn >= 0 ? nIn : (nType == ITEM_NOT || nType == ITEM_TIMER || nType == ITEM_PULSE) ? 1
                                                                                                              : 2;
        for (int k = 1; k <= nPins; ++k) {
            std::string from;
            if (nType == ITEM_ANALOG_COMPARE) {
                from = analog[static_cast<std::size_t>(Below(engine, static_cast<int>(analog.size())))];
            } else {
                // Mostly one of the last few outputs, so that the program grows deep as well as wide.
                const int n = static_cast<int>(outputs.size());
                const int pick = Chance(engine, 60) ? n - 1 - Below(engine, std::min(n, 6)) : Below(engine, n);
                from = outputs[static_cast<std::size_t>(pick)];
                if (static_cast<std::size_t>(pick) >= nFirstFunction)
                    ++drives[static_cast<std::size_t>(pick) - nFirstFunction];
            }
            b.Wire(from, name, k);
        }
        outputs.push_back(name);
        functions.push_back(name);
    }

    // The coils: first the blocks that drive nothing, the newest first, then any block.
    std::vector<int> types;
    const std::vector<std::string> coils = CoilNames(m.nOutputs + m.nY + m.nMarkers + m.nNMarkers, &types);
    std::vector<std::string> idle;
    for (int f = nFunctions - 1; f >= 0; --f) {
        if (drives[static_cast<std::size_t>(f)] == 0)
            idle.push_back(functions[static_cast<std::size_t>(f)]);
    }
    for (int c = 0; c < nCoils && !functions.empty(); ++c) {
        const std::string coil = b.Add(types[static_cast<std::size_t>(c)], coils[static_cast<std::size_t>(c)]);
        const std::string from = static_cast<std::size_t>(c) < idle.size()
                                     ? idle[static_cast<std::size_t>(c)]
                                     : functions[static_cast<std::size_t>(Below(engine, nFunctions))];
        b.Wire(from, coil, 1);
    }
}

void BuildHandDrawn(CDiagram &d, unsigned seed)
{
    std::mt19937 engine(seed);
    // Five columns as a user draws them: inputs, three levels of gates and timers, coils; ten
    // rows of each over two pages, each placed where the user put it.
    struct Placed
    {
        int nType;
        std::string name;
        int column;
    };
    std::vector<Placed> blocks;
    const int columnCounts[] = {10, 9, 8, 6, 7};
    int nFunction = 0;
    int nCoil = 0;
    for (int c = 0; c < 5; ++c) {
        for (int r = 0; r < columnCounts[c]; ++r) {
            if (c == 0) {
                blocks.push_back({ITEM_INPUT, OperandName(ITEM_INPUT, r + 1), c});
            } else if (c == 4) {
                ++nCoil;
                blocks.push_back({nCoil <= 4 ? ITEM_OUTPUT : ITEM_MARKER,
                                  OperandName(nCoil <= 4 ? ITEM_OUTPUT : ITEM_MARKER, nCoil <= 4 ? nCoil : nCoil - 4), c});
            } else {
                const int kinds[] = {ITEM_AND, ITEM_OR, ITEM_TIMER, ITEM_AND, ITEM_NOT, ITEM_COUNTER, ITEM_OR};
                blocks.push_back({kinds[Below(engine, 7)], Numbered("B", ++nFunction), c});
            }
        }
    }
    CBuilder b(d);
    for (const Placed &p : blocks)
        b.Add(p.nType, p.name);
    // Where the user put them: column c at x 65 + 256 c, rows 124 apart from the top of page 1 on,
    // five to a page.
    std::vector<int> rows(5, 0);
    for (const Placed &p : blocks) {
        CItemBase *pItem = d.m_items.GetAt(d.m_items.FindByName(p.name));
        const int row = rows[static_cast<std::size_t>(p.column)]++;
        pItem->m_nX = 65 + 256 * p.column;
        pItem->m_nY = (row / 5) * g_nPageHeight + 40 + 124 * (row % 5);
        d.LayoutItemPins(pItem);
    }
    d.m_nPages = 2;
    // Every input of a column reads a block of the column before it, or now and then of any
    // column further left.
    std::vector<std::vector<std::string>> columns(5);
    for (const Placed &p : blocks)
        columns[static_cast<std::size_t>(p.column)].push_back(p.name);
    for (int c = 1; c < 5; ++c) {
        for (const std::string &name : columns[static_cast<std::size_t>(c)]) {
            const CItemBase *pItem = d.m_items.GetAt(d.m_items.FindByName(name));
            const int nInputs = pItem->m_nInputCount - 1;
            for (int k = 1; k <= nInputs; ++k) {
                const int from = Chance(engine, 80) ? c - 1 : Below(engine, c);
                const std::vector<std::string> &column = columns[static_cast<std::size_t>(from)];
                b.Wire(column[static_cast<std::size_t>(Below(engine, static_cast<int>(column.size())))], name, k);
            }
        }
    }
    // The user's junction pairs: every wire from one page to the other, and two within a page.
    const auto pageOf = [&d](int nPinId) { return d.m_pins.FindById(nPinId)->m_nY / g_nPageHeight; };
    std::vector<int> cut;
    int nWithin = 0;
    for (int w = 0; w < d.m_wires.GetCount(); ++w) {
        const CWire &wire = d.m_wires[w];
        const bool across = pageOf(wire.m_nFromPin) != pageOf(wire.m_nToPin);
        if (across || (nWithin < 2 && Chance(engine, 10))) {
            nWithin += across ? 0 : 1;
            cut.push_back(w);
        }
    }
    // Cutting a wire appends the new one after the others, so the earlier indices stay.
    for (const int w : cut)
        d.InsertSplitPoint(w);
}

std::vector<Program> LayoutBattery()
{
    std::vector<Program> programs;
    for (const int n : {1, 2, 6, 7, 8, 15, 30, 48, 49, 60, 80}) {
        programs.push_back({"Chain" + std::to_string(n), [n](CDiagram &d) { BuildChain(d, n); }, true});
    }
    for (const int n : {4, 7, 8, 16, 30, 50}) {
        programs.push_back({"FanOut" + std::to_string(n), [n](CDiagram &d) { BuildFanOut(d, n); }, n <= 8});
    }
    for (const int n : {4, 10, 20, 40}) {
        programs.push_back({"FanIn" + std::to_string(n), [n](CDiagram &d) { BuildFanIn(d, n); }, true});
    }
    for (const int n : {51, 60, 76}) {
        programs.push_back({"Coils" + std::to_string(n), [n](CDiagram &d) { BuildCoils(d, n); }, false});
    }
    for (const int n : {20, 30, 40, 60, 80, 100, 117}) {
        for (unsigned seed = 1; seed <= 6; ++seed) {
            programs.push_back({"Random" + std::to_string(n) + "Seed" + std::to_string(seed),
                                [n, seed](CDiagram &d) { BuildRandom(d, n, seed); }, false});
        }
    }
    programs.push_back({"LargestModelProgram", [](CDiagram &d) { BuildLargestModelProgram(d); }, false});
    programs.push_back({"HandDrawnWithJunctionPairs", [](CDiagram &d) { BuildHandDrawn(d, 1); }, false});
    return programs;
}

} // namespace generated
