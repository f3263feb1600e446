// Open and save of the largest project through the program's own commands, as a user meets them:
// File Open from the chosen path to the project window in place (file read, loader, document,
// view and frame, recent-file list, menus) and File Save of a modified project (file written and
// put in place, recent-file list, project information beside it). The settings and the project
// live in a folder on the same disk as the user's, so every write costs what it costs there.
#include "support/BenchProject.h"

#include "app/AppGlobals.h"
#include "app/DocTemplate.h"
#include "app/QuillPCApp.h"
#include "app/QuillPCDoc.h"
#include "app/SafeWrite.h"
#include "platform/DialogRunner.h"
#include "platform/Settings.h"
#include "view/QuillPCView.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

const BenchProject &Project()
{
    static const BenchProject project = BuildBenchProject();
    return project;
}

// A started program with its own settings and a folder holding the project file, and a second
// project of another name (so each open puts a new entry at the top of the recent-file list, as
// opening another project does).
struct Session
{
    QString restoreDir = QDir::currentPath();
    platform::ScopedTestSettings settings;
    platform::ScopedDialogScript unanswered; // a box nobody expects closes as Cancel
    QTemporaryDir dir{QDir::home().filePath(QStringLiteral(".quill-bench-XXXXXX"))};
    std::unique_ptr<CQuillPCApp> app = std::make_unique<CQuillPCApp>();
    QString paths[2];
    bool ok = false;

    Session()
    {
        if (Project().bytes.isEmpty() || !dir.isValid() || !app->InitInstance({}, false))
            return;
        QString why;
        paths[0] = dir.filePath(QStringLiteral("largest project.kfb"));
        paths[1] = dir.filePath(QStringLiteral("largest project copy.kfb"));
        ok = app::WriteFileAtomically(paths[0], Project().bytes, &why) &&
             app::WriteFileAtomically(paths[1], Project().bytes, &why);
    }
    ~Session()
    {
        app.reset();
        QDir::setCurrent(restoreDir);
    }
};

void BM_DocumentOpen(benchmark::State &state)
{
    Session session;
    if (!session.ok) {
        state.SkipWithError("the program or the benchmark project cannot be set up");
        return;
    }
    int n = 0;
    for (auto _ : state) {
        CQuillPCDoc *doc = session.app->OpenProject(session.paths[n++ % 2]);
        if (!doc) {
            state.SkipWithError("the project did not open");
            break;
        }
        benchmark::DoNotOptimize(doc);
        state.PauseTiming();
        g_pDocTemplate->CloseAllDocuments();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DocumentOpen)->Unit(benchmark::kMillisecond);

// Save of a project with project information, as Ctrl+S after an edit.
void BM_DocumentSave(benchmark::State &state)
{
    Session session;
    CQuillPCDoc *doc = session.ok ? session.app->OpenProject(session.paths[0]) : nullptr;
    if (!doc) {
        state.SkipWithError("the program or the benchmark project cannot be set up");
        return;
    }
    doc->GetFirstView()->m_strProjectInfo[0] = "Pump station";
    for (auto _ : state) {
        doc->SetModifiedFlag();
        if (!doc->OnFileSave()) {
            state.SkipWithError("the project was not saved");
            break;
        }
    }
}
BENCHMARK(BM_DocumentSave)->Unit(benchmark::kMillisecond);

} // namespace
