/*
 * Owns the open projects and takes each from opening to destruction. Opening reads and checks a
 * file before any window exists, then builds the frame and view, fills the document, and only then
 * gives the frame to the MDI area and the document to m_docs. Closing takes the document out of
 * the list, deletes its frame with the view, and lets the document go last. The active project is
 * not stored but worked out from the MDI area on demand.
 */
#include "app/DocTemplate.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/ChildFrame.h"
#include "app/MessageDlg.h"
#include "app/ProjectClose.h"
#include "app/ProjectFile.h"
#include "app/QuillPCDoc.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace {

// canonicalFilePath() is empty for a file that does not exist, so such a path is only made
// absolute and tidied: /a/../b.kfb becomes /b.kfb.
QString CanonicalPath(const QString &path)
{
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(path).absoluteFilePath()) : canonical;
}

void ReportRefusedFile(const QString &path, const QString &why)
{
    // Both texts go into one arg() call, so a "%2" within the path is not taken for a place
    // marker.
    ShowMessageText(QStringLiteral("%1\n\n%2").arg(QDir::toNativeSeparators(path), why),
                    app::LoadString(IDS_FILE_ERROR_CAPTION));
}

} // namespace

CDocTemplate::CDocTemplate(QMdiArea *pArea) : m_pArea(pArea) {}

CDocTemplate::~CDocTemplate()
{
    // A close request holds pointers to documents, so it is dropped before they are destroyed.
    app::DropClose();
    CloseAllDocuments();
}

QString CDocTemplate::NextUntitledTitle()
{
    // The second field of the template string names new documents ("Project1", "Project2", ...).
    QString base = app::LoadString(IDR_PROJECTTYPE).section(QLatin1Char('\n'), 1, 1);
    if (base.isEmpty())
        base = QStringLiteral("Project");
    // The counter only goes up: a number is used up even when OnNewDocument then fails.
    return base + QString::number(++m_nUntitled);
}

CQuillPCDoc *CDocTemplate::OpenDocumentFile(const QString &path, bool bMakeVisible)
{
    auto doc = std::make_unique<CQuillPCDoc>();
    if (!doc->ReadCatalogueOrReport())
        return nullptr;

    std::unique_ptr<projectfile::CLoadedProject> project;
    if (!path.isEmpty()) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            ReportRefusedFile(path, file.errorString());
            return nullptr;
        }
        const QByteArray bytes = file.readAll();
        // readAll() returns whatever it got before an error, so the error state is checked before
        // the bytes are parsed.
        if (file.error() != QFileDevice::NoError) {
            ReportRefusedFile(path, file.errorString());
            return nullptr;
        }
        projectfile::LoadResult result = projectfile::ReadProject(bytes, doc->m_pModels);
        if (!result.project) {
            ReportRefusedFile(path, projectfile::LoadErrorText(result));
            return nullptr;
        }
        project = std::move(result.project);
    }

    // The frame owns the view; both go when the frame is deleted.
    auto frame = std::make_unique<CChildFrame>();
    auto *view = new CQuillPCView(frame.get());
    frame->setWidget(view);
    doc->AttachView(view, frame.get());

    if (project) {
        doc->OnOpenDocument(path, std::move(*project));
    } else {
        doc->SetTitle(NextUntitledTitle());
        if (!doc->OnNewDocument()) {
            // The return deletes the view, so the global must not keep pointing at it. Locals go
            // in reverse order, frame before document, as in CloseDocument.
            if (g_pNewDocView == view)
                g_pNewDocView = nullptr;
            return nullptr;
        }
    }
    doc->UpdateFrameTitle();

    CChildFrame *pFrame = frame.release();
    if (m_pArea)
        m_pArea->addSubWindow(pFrame);
    // The document is not in m_docs yet, so OnSetFocus, called from here, finds only the older
    // projects when it hides panels.
    if (bMakeVisible)
        pFrame->ActivateFrame();
    m_docs.push_back(std::move(doc));
    return m_docs.back().get();
}

std::vector<CQuillPCDoc *> CDocTemplate::GetDocuments() const
{
    // The list is a snapshot: closing a document does not disturb a walk over it, but the pointer
    // to the closed one dangles.
    std::vector<CQuillPCDoc *> docs;
    docs.reserve(m_docs.size());
    for (const auto &doc : m_docs)
        docs.push_back(doc.get());
    return docs;
}

CQuillPCDoc *CDocTemplate::FindDocument(const QString &path) const
{
    const QString wanted = CanonicalPath(path);
    for (const auto &doc : m_docs)
        if (!doc->m_bUntitled && !doc->GetPathName().isEmpty() && CanonicalPath(doc->GetPathName()) == wanted)
            return doc.get();
    return nullptr;
}

void CDocTemplate::CloseDocument(CQuillPCDoc *pDoc)
{
    // The pointer is only compared here, so null or a document not in the list does nothing.
    const auto it = std::find_if(m_docs.begin(), m_docs.end(), [pDoc](const auto &d) { return d.get() == pDoc; });
    if (it == m_docs.end())
        return;
    // Once out of the list, the document is no longer found by code that runs while the frame is
    // destroyed, yet this local keeps it alive until the function returns.
    std::unique_ptr<CQuillPCDoc> doc = std::move(*it);
    m_docs.erase(it);
    if (g_pNewDocView && g_pNewDocView == doc->GetFirstView())
        g_pNewDocView = nullptr;
    // The frame goes first (with its view), while the document is still there for it.
    CChildFrame *frame = doc->GetFrame();
    // Read now, because the frame is gone when the answer is needed.
    const bool bMaximized = frame && frame->isMaximized();
    delete frame;
    // The project windows stand maximised one behind the other: the window that comes forward
    // when a maximised one closes stays maximised too, rather than falling back to the small
    // size it never had.
    if (bMaximized && m_pArea) {
        QMdiSubWindow *next = m_pArea->activeSubWindow();
        // The activation history ends with the window used last, so back() picks that one when the
        // area has no active window.
        if (!next && !m_pArea->subWindowList(QMdiArea::ActivationHistoryOrder).isEmpty())
            next = m_pArea->subWindowList(QMdiArea::ActivationHistoryOrder).back();
        if (next)
            next->showMaximized();
    }
}

void CDocTemplate::CloseAllDocuments()
{
    // CloseDocument erases the entry it is given, which is what ends this loop; the newest project
    // goes first.
    while (!m_docs.empty())
        CloseDocument(m_docs.back().get());
}

CChildFrame *CDocTemplate::ActiveFrame() const
{
    if (m_pArea) {
        if (auto *frame = qobject_cast<CChildFrame *>(m_pArea->activeSubWindow()))
            return frame;
        // While the main window itself is not active the area keeps its current window.
        if (auto *frame = qobject_cast<CChildFrame *>(m_pArea->currentSubWindow()))
            return frame;
    }
    // Otherwise the newest project counts as the active one.
    return m_docs.empty() ? nullptr : m_docs.back()->GetFrame();
}

CQuillPCView *CDocTemplate::ActiveView() const
{
    CChildFrame *frame = ActiveFrame();
    return frame ? frame->GetActiveView() : nullptr;
}
