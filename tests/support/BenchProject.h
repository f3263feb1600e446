#pragma once
// The largest project a user can really make and open: the catalogue's largest controller model
// with every operand it offers placed, the full 99 function blocks of mixed kinds, junction pairs,
// long comments (some in GBK), text boxes, and all eight pages in use. It is built with the
// editor's own operations and written by the project file writer, so the benchmarks and tests
// open it through the loader exactly as the program opens a saved file.
#include "app/ModelInfo.h"

#include <QByteArray>

#include <vector>

struct BenchProject
{
    std::vector<CModelInfo> catalogue; // the staged model catalogue
    int nModel = -1;                   // catalogue index of its largest model
    QByteArray bytes;                  // the project file
};

// Catalogue index of the model that offers the most operands and numbered blocks; -1 when empty.
int LargestModelIndex(const std::vector<CModelInfo> &catalogue);

// Builds the project on the staged catalogue; bytes stays empty when the catalogue cannot be read.
BenchProject BuildBenchProject();

// The length of every block comment of the project, in bytes.
inline constexpr int kBenchCommentBytes = 300;
// Junction pairs the project holds.
inline constexpr int kBenchJunctionPairs = 4;
