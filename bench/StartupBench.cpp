// The program started as a user starts it, from the executable to its main window painted for the
// first time: dynamic linking, static initialisers, the application object, the language library,
// the main frame and its first paint. The program quits itself after that paint
// (QUILLPC_QUIT_AFTER_FIRST_PAINT). It runs on the platform this benchmark runs on (offscreen
// unless QT_QPA_PLATFORM says otherwise) with settings of its own.
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

void BM_StartToFirstPaint(benchmark::State &state)
{
    QTemporaryDir config;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QUILLPC_QUIT_AFTER_FIRST_PAINT"), QStringLiteral("1"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), config.path());
    if (!env.contains(QStringLiteral("QT_QPA_PLATFORM")))
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    for (auto _ : state) {
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProgram(QStringLiteral(QUILL_PROGRAM_PATH));
        program.start();
        if (!program.waitForFinished(30000) || program.exitStatus() != QProcess::NormalExit ||
            program.exitCode() != 0) {
            state.SkipWithError("the program did not start and paint its window");
            break;
        }
    }
}
BENCHMARK(BM_StartToFirstPaint)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2.0);

} // namespace
