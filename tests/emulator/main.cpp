// Runs the controller emulator until interrupted and prints the terminal to point the program at
// (the port mapping takes a device path for COM1..COM8, or the path itself).
//
//   quill_emulator_pty [ID [MODEL]] [--program PROJECT.kfb]
//
// ID is the station ID (1), MODEL the model code it reports (8, a model with high-speed inputs),
// both decimal. With a project, the emulator starts as the controller of that project's model
// (unless MODEL says another) holding its program, as if it had been written to it: a Read
// Program then brings that program back.
#include "emulator/ControllerEmulator.h"

#include "app/ModelCatalogue.h"
#include "app/ProjectFile.h"
#include "comm/ProgramImage.h"
#include "platform/InstallDir.h"

#include <QCoreApplication>
#include <QFile>
#include <QString>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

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
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--program") == 0 && i + 1 < argc)
            program = argv[++i];
        else if (nPositional++ == 0)
            nStation = std::atoi(argv[i]);
        else
            nModelCode = std::atoi(argv[i]);
    }
    controller.SetStationId(nStation);
    if (program != nullptr && !LoadProgram(controller, program, nStation))
        return 1;
    if (nModelCode >= 0)
        controller.SetModelCode(nModelCode);
    controller.SetPacing(true);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("%s\n", controller.SlavePath().c_str());
    std::fflush(stdout);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
