// Fuzz entry point for the project file loader. Every input is read as a ".kfb" file; one that is
// accepted is opened in a view as the program opens it, drawn at the smallest, default and largest
// zoom, printed (diagram pages, parameter list and HMI screens) at a printer's resolution, and saved.
// The saved bytes must open again and save to the same bytes, and the operand usage the loader
// derived must be the one the editor rebuilds from the blocks.
//
// The same entry point replays the seed corpus and every crash file found so far in the test suite,
// so a fault once fixed stays fixed.
#include "app/ModelCatalogue.h"
#include "app/ProjectFile.h"
#include "app/QuillPCDoc.h"
#include "platform/Dc.h"
#include "platform/DialogRunner.h"
#include "platform/InstallDir.h"
#include "platform/Settings.h"
#include "view/PrintInfo.h"
#include "view/QuillPCView.h"
#include "view/ViewGeometry.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>
#include <QStandardPaths>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size);

namespace {

[[noreturn]] void Fault(const char *what)
{
    std::fprintf(stderr, "project file fuzz: %s\n", what);
    std::abort();
}

// What every input shares: the application object (unless the caller has one), settings and
// dialog answers kept away from the user's, and the model catalogue of the staged data.
struct Host
{
    std::unique_ptr<QApplication> app;
    std::unique_ptr<platform::ScopedTestSettings> settings;
    std::unique_ptr<platform::ScopedDialogScript> dialogs;
    std::vector<CModelInfo> catalogue;
};

Host &TheHost()
{
    static Host host = [] {
        Host h;
        if (!QCoreApplication::instance()) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            QStandardPaths::setTestModeEnabled(true);
            static int argc = 1;
            static char name[] = "fuzz_project_file";
            static char *argv[] = {name, nullptr};
            h.app = std::make_unique<QApplication>(argc, argv);
            h.settings = std::make_unique<platform::ScopedTestSettings>();
            // A message a file provokes (a feedback loop, say) is answered at once.
            h.dialogs = std::make_unique<platform::ScopedDialogScript>();
        }
        auto catalogue = ReadModelCatalogue(platform::DefaultInstallDir(), QStringLiteral("FBDsrc.dll"));
        if (!catalogue)
            Fault("the model catalogue of the staged data cannot be read");
        h.catalogue = std::move(catalogue->models);
        return h;
    }();
    return host;
}

void Draw(CQuillPCView &view, float zoom, bool toBottom)
{
    view.m_fZoom = zoom;
    view.UpdateScrollSizes();
    QScrollBar *bar = view.verticalScrollBar();
    bar->setValue(toBottom ? bar->maximum() : 0);
    QImage image(view.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    CDC dc(painter);
    view.InvalidateView();
    view.DrawDiagram(&dc);
}

// Prints the first and last pages of the job onto a sheet of a 1200 dpi printer, scaled down so
// that the image stays small while every coordinate the view computes is a printer's.
void Print(CQuillPCView &view)
{
    constexpr int kSheetWidth = 13600;
    constexpr int kSheetHeight = 9600;
    constexpr qreal kShrink = 0.05;
    CPrintInfo info;
    info.m_bDirect = true;
    if (!view.OnPreparePrinting(&info))
        return;
    const int last = info.GetMaxPage();
    QImage image(static_cast<int>(kSheetWidth * kShrink) + 1, static_cast<int>(kSheetHeight * kShrink) + 1,
                 QImage::Format_ARGB32_Premultiplied);
    for (int page = 1; page <= last; ++page) {
        if (page > 3 && page < last - 1)
            continue;
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.scale(kShrink, kShrink);
        CDC dc(painter);
        info.m_nCurPage = page;
        info.m_rectDraw = CRect(0, 0, kSheetWidth, kSheetHeight);
        view.OnPrint(&dc, &info);
    }
    view.OnEndPrinting(nullptr, &info);
}

bool SameUsage(const COperandTable &a, const COperandTable &b)
{
    for (int k = 0; k < KIND_COUNT; ++k) {
        if (a.Group(k).m_nFree != b.Group(k).m_nFree || a.Group(k).m_used != b.Group(k).m_used)
            return false;
    }
    const auto same = [](const COperandPool &x, const COperandPool &y) {
        return x.m_nFree == y.m_nFree && x.m_used == y.m_used;
    };
    return same(a.m_timers, b.m_timers) && same(a.m_counters, b.m_counters) && same(a.m_rtcs, b.m_rtcs) &&
           same(a.m_comparators, b.m_comparators);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int * /*argc*/, char *** /*argv*/)
{
    TheHost();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const Host &host = TheHost();
    const QByteArray bytes(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    projectfile::LoadResult loaded = projectfile::ReadProject(bytes, host.catalogue);
    if (!loaded.project) {
        if (loaded.error == projectfile::LoadError::None || projectfile::LoadErrorText(loaded).isEmpty())
            Fault("a refused file has no reason");
        return 0;
    }

    CQuillPCDoc doc;
    doc.m_pModels = host.catalogue;
    auto view = std::make_unique<CQuillPCView>();
    doc.AttachView(view.get(), nullptr);
    view->setAttribute(Qt::WA_DontShowOnScreen);
    view->resize(900, 600);
    view->show();
    if (!doc.OnOpenDocument(QStringLiteral("fuzz.kfb"), std::move(*loaded.project)))
        Fault("an accepted file does not open");

    const COperandTable loadedUsage = *doc.m_pOperandTable;
    view->RebuildOperandUsage();
    if (!SameUsage(loadedUsage, *doc.m_pOperandTable))
        Fault("the operand usage of the loaded file differs from the one rebuilt from its blocks");

    Draw(*view, static_cast<float>(view::kZoomOutLimit), false);
    Draw(*view, view::kZoomDefault, true);
    float largest = view::kZoomDefault;
    while (view::CanZoomIn(largest))
        largest = view::ZoomInStep(largest);
    Draw(*view, largest, false);
    Draw(*view, largest, true);
    Print(*view);

    const QByteArray saved = doc.Serialize();
    const projectfile::LoadResult again = projectfile::ReadProject(saved, host.catalogue);
    if (!again.project)
        Fault("a saved project does not open again");
    const projectfile::CLoadedProject &p = *again.project;
    if (projectfile::WriteProject(p.header, p.texts, p.items, p.wires, p.pins) != saved)
        Fault("a saved project saves to other bytes after opening it again");
    return 0;
}
