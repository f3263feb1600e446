#pragma once
// Programs of the shapes a controller holds, built into a diagram for the layout's tests and
// benchmarks: chains, fan-outs, fan-ins, more coils than a column holds, random acyclic programs of
// every size up to the largest model's limits, and a hand-drawn diagram with junction pairs of the
// user's. Every program is the same on every machine and standard library: the random ones draw
// from std::mt19937, whose numbers the standard fixes, through draws written out here.
#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

class CDiagram;

namespace generated {

// What the largest controller model holds: the operands of each kind and the numbered blocks.
struct ModelLimits
{
    int nInputs = 12;      // I
    int nAnalogInputs = 4; // Ai
    int nX = 12;
    int nOutputs = 8; // Q
    int nY = 12;
    int nMarkers = 15;  // M
    int nNMarkers = 15; // N
    int nH = 15;
    int nL = 8;
    int nPwm = 2;
    int nShift = 1;
    int nTimers = 15;
    int nCounters = 15;
    int nComparators = 15;
    int nFunctionBlocks = 99; // B01 to B99
    // The coils a program can drive at once: Q, Y, M, N, H, L, P and S.
    int Coils() const { return nOutputs + nY + nMarkers + nNMarkers + nH + nL + nPwm + nShift; }
};
inline constexpr ModelLimits kLargestModel{};

// I01, nGates AND gates B01.. each feeding the next one's first input, and Q01.
void BuildChain(CDiagram &d, int nGates);
// I01 into nGates NOT gates, each into a coil of its own (Q, then Y, M, N).
void BuildFanOut(CDiagram &d, int nGates);
// nChains chains of one to four NOT gates from inputs of their own (I, X, M, N), gathered by a
// tree of three-input OR gates into one OR that drives Q01.
void BuildFanIn(CDiagram &d, int nChains);
// nCoils coils (Q, Y, M, N, H, L, P, S in turn) each fed by a NOT gate of its own, the NOT gates
// reading the inputs I01.. in turn: more blocks in one level than the layout's grid has rows.
void BuildCoils(CDiagram &d, int nCoils);
// A random acyclic program of nBlocks blocks (20 to 117) within the largest model's limits: inputs
// I and X (and Ai before comparators), AND/OR/NAND/NOR gates of one to four inputs, NOT, XOR, RS
// and pulse blocks, timers, counters and comparators, each input fed from an earlier block (mostly
// a recent one, so the program grows deep), and coils Q, Y, M, N fed from the blocks that drive
// nothing else. The same seed gives the same program.
void BuildRandom(CDiagram &d, int nBlocks, unsigned seed);
// A program of about 40 blocks drawn as a user draws one: in columns by level over two pages, its
// wires from one page to the other each cut by a junction pair ("101"/"102" onwards), and a few
// more pairs on wires within a page.
void BuildHandDrawn(CDiagram &d, unsigned seed);

// One program of the battery: a name a test case reads ("FanOut50", "Random117Seed3") and how to
// build it into an empty diagram. readable: every block one a controller's records name, fed from
// sources a record can name, and driving only Q coils, so that the program can be written to a
// controller and read back whole.
struct Program
{
    std::string name;
    std::function<void(CDiagram &)> build;
    bool readable = false;
};

// Every program of the battery: chains of 1 to 80 gates, fan-outs of 4 to 50 gates, fan-ins of 4 to
// 40 chains, 51 to 76 coils, random programs of 20 to 117 blocks with six seeds each, the largest
// model's biggest program and the hand-drawn one.
std::vector<Program> LayoutBattery();

// A battery program by name laid out, and how many junction halves the picture check may still
// find apart from their blocks in it.
struct HalvesCase
{
    const char *program;
    std::size_t nMostApart;
};

inline void PrintTo(const HalvesCase &c, std::ostream *os)
{
    *os << c.program;
}

} // namespace generated
