/*
 * Loads the bench project's bytes through the project reader, moves the parsed diagram into a new
 * view and draws it once off screen.
 */
#include "support/BenchView.h"

#include "app/ProjectFile.h"
#include "platform/Dc.h"
#include "view/QuillPCView.h"

#include <QImage>
#include <QPainter>

std::unique_ptr<CQuillPCView> OpenBenchProjectView(const BenchProject &project)
{
    projectfile::LoadResult result = projectfile::ReadProject(project.bytes, project.catalogue);
    if (!result.project)
        return nullptr;
    auto view = std::make_unique<CQuillPCView>();
    view->resize(1400, 900);
    view->m_items = std::move(result.project->items);
    view->m_pins = std::move(result.project->pins);
    view->m_wires = std::move(result.project->wires);
    view->m_texts = std::move(result.project->texts);
    view->m_nPages = result.project->header.nPages;
    // The image is discarded; the drawing runs for the routes it leaves in the wires, so it must
    // follow the moves above. Declared before the painter, the image outlives it, as QPainter
    // requires.
    QImage target(1400, 900, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&target);
    CDC dc(painter);
    view->DrawDiagram(&dc);
    return view;
}
