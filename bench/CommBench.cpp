// Writing the largest program to a controller that paces its line at 19200 baud: the time the
// application needs against the line's own time (every request and reply byte at 1920 bytes per
// second plus the controller's turnaround per exchange).
#include "comm/LineExchange.h"
#include "comm/ProgramImage.h"
#include "comm/Protocol.h"
#include "comm/SerialPort.h"
#include "emulator/ControllerEmulator.h"
#include "support/LargeDiagram.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <chrono>
#include <optional>

namespace {

// One record through the program's exchange engine, the event loop turned until it ends, as the
// download sends it.
bool SendRecord(comm::CLineExchange &line, const comm::CRecord &record)
{
    comm::CRequest request;
    request.nIndex = record.nIndex;
    request.build = [frame = record.frame] { return frame; };
    std::optional<comm::CExchangeResult> result;
    if (!line.Start(request, [&result](const comm::CExchangeResult &r) { result = r; }))
        return false;
    while (!result)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    return result->Ok();
}

} // namespace

static void BM_WriteLargestProgramAt19200Baud(benchmark::State &state)
{
    LargeDiagram diagram = BuildLargeDiagram();
    MakeLargeDiagramWritable(diagram.items, diagram.pins);
    std::array<comm::Glyph32, 40> glyphs{};
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        glyphs[i][i % 32] = static_cast<std::uint8_t>(0x81);
    const std::array<int, 12> analog{10, 20, 30, 40, 1, -2, 3, -4, 1, 0, 1, 0};
    // Frames carry the ID number current when they are built.
    const int savedStation = g_nStationId;
    g_nStationId = 1;
    comm::CRecordError error;
    const auto image = comm::BuildProgramImage(diagram.items, diagram.pins, glyphs, analog, 1, 1234, &error);
    if (!image) {
        g_nStationId = savedStation;
        state.SkipWithError(error.text.toStdString().c_str());
        return;
    }

    emu::CControllerEmulator controller;
    controller.SetStationId(1);
    const auto turnaround = std::chrono::microseconds(1000);
    controller.SetPacing(true, turnaround);
    CSerialPort port;
    if (port.Open(controller.SlavePath().c_str(), 2048, 2048) != CSerialPort::kOk ||
        port.Setup(19200, 8, 0, 0) != CSerialPort::kOk) {
        g_nStationId = savedStation;
        state.SkipWithError("cannot open the pseudo-terminal");
        return;
    }
    CProtocol::SetPort(&port);

    comm::CLineExchange exchange;
    exchange.SetPort(&port);
    double measured = 0;
    double line = 0;
    int failures = 0;
    for (auto _ : state) {
        controller.ClearLog();
        const auto start = std::chrono::steady_clock::now();
        for (const comm::CRecord &record : *image) {
            if (!SendRecord(exchange, record))
                ++failures;
        }
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        std::size_t bytes = 0;
        std::size_t exchanges = 0;
        for (const emu::LogEntry &entry : controller.Log()) {
            bytes += entry.bytes.size();
            exchanges += entry.bFromHost ? 1 : 0;
        }
        measured += seconds;
        line += static_cast<double>(bytes) / 1920.0 +
                static_cast<double>(exchanges) * 1e-6 * static_cast<double>(turnaround.count());
    }
    CProtocol::SetPort(nullptr);
    g_nStationId = savedStation;
    port.Close();
    state.counters["records"] = static_cast<double>(image->size());
    state.counters["failures"] = failures;
    state.counters["line_s"] = line / static_cast<double>(state.iterations());
    // Must stay below 1.25.
    state.counters["ratio"] = line > 0 ? measured / line : 0;
}
BENCHMARK(BM_WriteLargestProgramAt19200Baud)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
