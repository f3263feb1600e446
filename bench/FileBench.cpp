/*
 * Times saving and loading one maximal project, first in memory and then through a file in a
 * temporary folder. Each benchmark builds its own LargeProject before its timed loop, so that
 * construction stays out of the figures. The save loops serialise the project afresh on each pass,
 * while the load loops parse bytes that were written once beforehand. A failed load or file write
 * marks the run as skipped with the error text and leaves the loop.
 */
#include "app/ProjectFile.h"
#include "app/SafeWrite.h"
#include "support/LargeDiagram.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

// The largest project the limits allow: every operand of every kind, 99 function blocks, 8 pages,
// a comment of 300 characters on every block and all 40 user glyphs in use.
struct LargeProject
{
    LargeDiagram diagram = BuildLargeDiagram();
    projectfile::CProjectHeader header;
    std::vector<CModelInfo> catalogue;

    // The diagram member is already built when this body runs, so the page count can be taken from
    // it and its blocks can be changed in place.
    LargeProject()
    {
        header.nPages = diagram.nPages;
        for (auto &glyph : header.userGlyphs)
            glyph.fill(0x5A);
        // Only the loop variable is const: it points at the block, so the comment is stored in the
        // diagram that Write() later serialises.
        for (const auto &item : diagram.items)
            item->m_strComment = std::string(300, 'c');
        CModelInfo model;
        model.m_strName = "BENCH-15";
        // One model with 15 of each listed resource forms the whole catalogue. Writing does not
        // use it; ReadProject takes it beside the bytes.
        for (int *count : {&model.m_nInputs, &model.m_nAnalogInputs, &model.m_nOutputs, &model.m_nX, &model.m_nY,
                           &model.m_nL, &model.m_nH, &model.m_nMarkers, &model.m_nNMarkers, &model.m_nPwm,
                           &model.m_nShift, &model.m_nRtc, &model.m_nTimers, &model.m_nCounters,
                           &model.m_nAnalogComparators, &model.m_nFastInputs})
            *count = 15;
        catalogue.push_back(model);
    }

    QByteArray Write() const
    {
        return projectfile::WriteProject(header, diagram.texts, diagram.items, diagram.wires, diagram.pins);
    }
};

void BM_SaveLargestProject(benchmark::State &state)
{
    const LargeProject project;
    std::size_t bytes = 0;
    for (auto _ : state) {
        const QByteArray data = project.Write();
        bytes = static_cast<std::size_t>(data.size());
        benchmark::DoNotOptimize(data.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["blocks"] = project.diagram.items.GetCount();
}
BENCHMARK(BM_SaveLargestProject)->Unit(benchmark::kMicrosecond);

void BM_LoadLargestProject(benchmark::State &state)
{
    const LargeProject project;
    // Serialised once, ahead of the loop, so that only reading is timed.
    const QByteArray data = project.Write();
    for (auto _ : state) {
        projectfile::LoadResult result = projectfile::ReadProject(data, project.catalogue);
        if (!result.project) {
            state.SkipWithError(projectfile::LoadErrorText(result).toStdString().c_str());
            break;
        }
        // The result goes out of scope at the end of each pass, so freeing the loaded project is
        // part of the measured time.
        benchmark::DoNotOptimize(result.project.get());
    }
    state.counters["bytes"] = static_cast<double>(data.size());
}
BENCHMARK(BM_LoadLargestProject)->Unit(benchmark::kMicrosecond);

// The whole save as the user meets it: the bytes written to a new file that then replaces the
// project file.
void BM_SaveLargestProjectToFile(benchmark::State &state)
{
    const LargeProject project;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/largest.kfb");
    for (auto _ : state) {
        QString why;
        // Serialising and writing are timed together. The first pass creates the file and later
        // passes replace it.
        if (!app::WriteFileAtomically(path, project.Write(), &why)) {
            state.SkipWithError(why.toStdString().c_str());
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(QFile(path).size());
}
BENCHMARK(BM_SaveLargestProjectToFile)->Unit(benchmark::kMicrosecond);

// The whole open: the file read and the project built and checked from it.
void BM_LoadLargestProjectFromFile(benchmark::State &state)
{
    const LargeProject project;
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/largest.kfb");
    QString why;
    if (!app::WriteFileAtomically(path, project.Write(), &why)) {
        state.SkipWithError(why.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        // A new QFile on each pass puts opening, reading and closing the file inside the
        // measurement.
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            state.SkipWithError("the project file cannot be opened");
            break;
        }
        projectfile::LoadResult result = projectfile::ReadProject(file.readAll(), project.catalogue);
        if (!result.project) {
            state.SkipWithError(projectfile::LoadErrorText(result).toStdString().c_str());
            break;
        }
        benchmark::DoNotOptimize(result.project.get());
    }
}
BENCHMARK(BM_LoadLargestProjectFromFile)->Unit(benchmark::kMicrosecond);

} // namespace
