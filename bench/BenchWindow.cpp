/*
 * Opens a project into a document and a view for the benchmarks. The file is read and parsed
 * before either object exists, so both failure paths return with nothing built.
 */
#include "BenchWindow.h"

#include "app/ProjectFile.h"
#include "app/QuillPCDoc.h"
#include "view/QuillPCView.h"

#include <QFile>

// Defined here because destroying the unique_ptr members needs the complete types, which the
// header only forward-declares.
CBenchWindow::CBenchWindow() = default;
CBenchWindow::~CBenchWindow() = default;

std::unique_ptr<CBenchWindow> OpenBenchWindow(const QString &path, const std::vector<CModelInfo> &catalogue,
                                              std::optional<float> zoom, std::string *why)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *why = "the project file cannot be opened";
        return nullptr;
    }
    projectfile::LoadResult result = projectfile::ReadProject(file.readAll(), catalogue);
    if (!result.project) {
        *why = projectfile::LoadErrorText(result).toStdString();
        return nullptr;
    }
    auto opened = std::make_unique<CBenchWindow>();
    opened->doc = std::make_unique<CQuillPCDoc>();
    opened->doc->m_pModels = catalogue;
    opened->doc->m_nModelCount = static_cast<int>(catalogue.size());
    opened->view = std::make_unique<CQuillPCView>();
    CQuillPCView &view = *opened->view;
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    // The viewport, not the frame, is what the benchmarks fix at 1920 x 1080.
    const QSize frame = view.size() - view.viewport()->size();
    // With a view of 640 x 480 around a viewport of 636 x 476, frame is 4 x 4 and the view becomes
    // 1924 x 1084.
    view.resize(QSize(1920, 1080) + frame);
    opened->doc->AttachView(&view, nullptr);
    opened->doc->OnOpenDocument(path, std::move(*result.project));
    if (zoom)
        view.m_fZoom = *zoom;
    // Runs after the zoom is set, so the initial update already sees the requested value.
    view.OnInitialUpdate();
    return opened;
}
