// Runs the controller emulator until interrupted and prints the terminal to point the program at
// (the port mapping takes a device path for COM1..COM8, or the path itself). Arguments: the
// station ID (1) and the model code it reports (8, a model with high-speed inputs), both decimal.
#include "emulator/ControllerEmulator.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {
volatile std::sig_atomic_t g_stop = 0;
void OnSignal(int)
{
    g_stop = 1;
}
} // namespace

int main(int argc, char **argv)
{
    emu::CControllerEmulator controller;
    if (!controller.IsValid()) {
        std::fprintf(stderr, "no pseudo-terminal available\n");
        return 1;
    }
    if (argc > 1)
        controller.SetStationId(std::atoi(argv[1]));
    if (argc > 2)
        controller.SetModelCode(std::atoi(argv[2]));
    controller.SetPacing(true);
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    std::printf("%s\n", controller.SlavePath().c_str());
    std::fflush(stdout);
    while (!g_stop)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return 0;
}
