// Runs the controller emulator until interrupted and prints the terminal to point the program at
// (the port mapping takes a device path for COM1..COM8, or the path itself).
//
//   quill_emulator_pty [ID [MODEL]] [--program PROJECT.kfb] [--late LETTERS=MS[xN]]... [--turnaround MS] [--log]
//
// ID is the station ID (1), MODEL the model code it reports (8, a model with high-speed inputs),
// both decimal. With a project, the emulator starts as the controller of that project's model
// (unless MODEL says another) holding its program, as if it had been written to it: a Read
// Program then brings that program back. --late answers every request whose letters start with
// LETTERS (e.g. ST, or BRT02 for the second timer's value) MS milliseconds after it came, and
// nothing else meanwhile (LETTERS=MSxN: only the next N of them); --turnaround makes every reply wait MS milliseconds (1 ms otherwise),
// so that a program write or read takes long enough to act while it runs. --log prints every
// request and reply on stderr as it goes, with the milliseconds since the emulator started.
#include "emulator/ControllerEmulator.h"

#include "app/ModelCatalogue.h"
#include "app/ProjectFile.h"
#include "comm/ProgramImage.h"
#include "platform/InstallDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int)
{
    g_stop = 1;
}

// Stores the program of the project at path as the controller's own; false with a message on
// stderr when the file cannot be read or its program cannot be sent.
bool LoadProgram(emu::CControllerEmulator &controller, const char *path, int nStation)
{
    QFile file(QString::fromLocal8Bit(path));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot open %s\n", path);
        return false;
    }
    const auto catalogue = ReadModelCatalogue(platform::DefaultInstallDir(), QStringLiteral("FBDsrc.dll"));
    if (!catalogue) {
        std::fprintf(stderr, "no model catalogue under %s\n", qPrintable(platform::DefaultInstallDir()));
        return false;
    }
    const projectfile::LoadResult loaded = projectfile::ReadProject(file.readAll(), catalogue->models);
    if (!loaded.project) {
        std::fprintf(stderr, "%s: %s\n", path, qPrintable(projectfile::LoadErrorText(loaded)));
        return false;
    }
    const projectfile::CLoadedProject &project = *loaded.project;
    std::array<comm::Glyph32, 40> glyphs{};
    comm::CRecordError error;
    const auto image = comm::BuildProgramImage(project.items, project.pins, glyphs,
                                               project.header.analogSettings, nStation, 0, &error);
    if (!image) {
        std::fprintf(stderr, "%s: %s\n", path, qPrintable(error.text));
        return false;
    }
    controller.SetModelCode(ModelFlagsOf(project.header.nModel));
    int nBlocks = 0;
    for (const comm::CRecord &record : *image) {
        const std::string &f = record.frame;
        if (f.size() > 10 && f.compare(5, 2, "DW") == 0) {
            controller.StoreBlock(std::atoi(f.substr(8, 2).c_str()), f);
            ++nBlocks;
        } else if (f.size() > 10 && f.compare(5, 2, "OW") == 0) {
            controller.StoreOperand(f);
        }
    }
    std::fprintf(stderr, "%s: %d block records, model code %d\n", path, nBlocks, ModelFlagsOf(project.header.nModel));
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    // The model catalogue and the language texts are read through Qt.
    QCoreApplication app(argc, argv);
    emu::CControllerEmulator controller;
    if (!controller.IsValid()) {
        std::fprintf(stderr, "no pseudo-terminal available\n");
        return 1;
    }
    int nStation = 1;
    int nModelCode = -1;
    const char *program = nullptr;
    int nPositional = 0;
    std::chrono::microseconds turnaround(1000);
    bool bLog = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc) {
            program = argv[++i];
        } else if (std::strcmp(argv[i], "--late") == 0 && i + 1 < argc) {
            const std::string rule = argv[++i];
            const std::size_t eq = rule.find('=');
            if (eq == std::string::npos || eq == 0) {
                std::fprintf(stderr, "--late wants LETTERS=MS, not %s\n", rule.c_str());
                return 2;
            }
            // LETTERS=MSxN: only the next N replies to them come late.
            const std::chrono::milliseconds delay(std::atoi(rule.c_str() + eq + 1));
            if (const std::size_t x = rule.find('x', eq); x != std::string::npos)
                controller.InjectLateReply(delay, std::max(1, std::atoi(rule.c_str() + x + 1)), rule.substr(0, eq));
            else
                controller.SetLateReplies(delay, rule.substr(0, eq));
        } else if (std::strcmp(argv[i], "--log") == 0) {
            bLog = true;
        } else if (std::strcmp(argv[i], "--turnaround") == 0 && i + 1 < argc) {
            turnaround = std::chrono::milliseconds(std::max(0, std::atoi(argv[++i])));
        } else if (nPositional++ == 0) {
            nStation = std::atoi(argv[i]);
        } else {
            nModelCode = std::atoi(argv[i]);
        }
    }
    controller.SetStationId(nStation);
    if (program != nullptr && !LoadProgram(controller, program, nStation))
        return 1;
    if (nModelCode >= 0)
        controller.SetModelCode(nModelCode);
    controller.SetPacing(true, turnaround);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("%s\n", controller.SlavePath().c_str());
    std::fflush(stdout);
    const auto start = std::chrono::steady_clock::now();
    std::size_t nLogged = 0;
    while (!g_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (!bLog)
            continue;
        const std::vector<emu::LogEntry> log = controller.Log();
        for (; nLogged < log.size(); ++nLogged) {
            const emu::LogEntry &e = log[nLogged];
            std::string shown;
            for (const char c : e.bytes)
                shown += c == 0x02 ? '<' : c == 0x03 ? '>' : c;
            const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(e.at - start).count();
            std::fprintf(stderr, "%8lld %s %s\n", static_cast<long long>(ms), e.bFromHost ? "in " : "out", shown.c_str());
        }
    }
    return 0;
}
