#include "app/QuillPCDoc.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/ChildFrame.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/ModelCatalogue.h"
#include "app/ModelSelectDlg.h"
#include "app/MessageDlg.h"
#include "app/ProjectFile.h"
#include "app/ProjectInfoFile.h"
#include "app/SafeWrite.h"
#include "app/ProjectClose.h"
#include "platform/CodePage.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "sim/ViewTimers.h"
#include "view/QuillPCView.h"

#include <algorithm>
#include <QDir>
#include <QFileInfo>
#include <QMdiArea>

namespace {

constexpr int kStringFileMissing = 62104;
constexpr int kStringSaveChanges = 62148;

// Model pane of the status bar.
void ShowModelName(const CModelInfo *pModel)
{
    if (CMainFrame *frame = AfxGetMainWnd(); frame && pModel)
        frame->SetStatusText(4, app::ToDisplayText(pModel->m_strName));
}

// The save dialog of Save and Save As: a project name, ".kfb" added when the user leaves it out.
std::optional<QString> AskSavePath(const QString &title)
{
    app::FileDialogRequest request;
    request.bSave = true;
    request.initialName = title;
    request.filter = app::ProjectFileFilter();
    request.defaultSuffix = QStringLiteral("kfb");
    return app::RunFileDialog(request);
}

} // namespace

CQuillPCDoc::CQuillPCDoc() = default;

bool CQuillPCDoc::ReadCatalogueOrReport()
{
    if (ReadCatalogue())
        return true;
    m_dlgMessage.m_strText = app::LoadString(kStringFileMissing);
    m_dlgMessage.DoModal();
    return false;
}

CQuillPCDoc::~CQuillPCDoc() = default;

void CQuillPCDoc::SetPathName(const QString &path)
{
    m_strPathName = path;
    SetTitle(QFileInfo(path).fileName());
}

void CQuillPCDoc::SetTitle(const QString &title)
{
    m_strTitle = title;
    UpdateFrameTitle();
}

void CQuillPCDoc::SetModifiedFlag(bool bModified)
{
    if (m_bModified == bModified)
        return;
    m_bModified = bModified;
    UpdateFrameTitle();
}

void CQuillPCDoc::UpdateFrameTitle() const
{
    if (!m_pFrame)
        return;
    // "[*]" is where the window system puts its mark of unsaved changes.
    m_pFrame->setWindowTitle(m_strTitle + QStringLiteral("[*]"));
    m_pFrame->setWindowModified(m_bModified);
}

void CQuillPCDoc::AttachView(CQuillPCView *pView, CChildFrame *pFrame)
{
    m_pView = pView;
    m_pFrame = pFrame;
    if (pView)
        pView->SetDocument(this);
}

bool CQuillPCDoc::ReadCatalogue()
{
    auto catalogue = ReadModelCatalogue(g_strInstallDir, g_strLanguageDll);
    if (!catalogue)
        return false;
    m_pModels = std::move(catalogue->models);
    m_astrModelDesc = std::move(catalogue->descriptions);
    m_nModelCount = catalogue->nTotal;
    m_bHasCatalogue = true;
    return true;
}

bool CQuillPCDoc::LoadModelFiles()
{
    if (!ReadCatalogue()) {
        m_dlgMessage.m_strText = app::LoadString(kStringFileMissing);
        m_dlgMessage.DoModal();
        return false;
    }
    return true;
}

void CQuillPCDoc::ShowFileName(const QString &path) const
{
    if (CMainFrame *frame = AfxGetMainWnd())
        frame->SetPaneText(0, QFileInfo(path).fileName());
}

// New, open and save ---------------------------------------------------------------------------

bool CQuillPCDoc::OnNewDocument()
{
    if (CMainFrame *frame = AfxGetMainWnd())
        frame->m_bDiagramBarVisible = 1;
    CQuillPCView *requester = g_pNewDocView;
    const bool bOnline = requester && requester->m_bOnline;
    const bool bSimulate = requester && requester->m_bSimulate;

    if (g_bSkipModelDialog) {
        g_pNewDocView = m_pView;
        g_bSkipModelDialog = 0;
        auto model = projectfile::CopyCatalogueEntry(m_pModels, m_nModel);
        if (!model)
            return false;
        m_pModel = std::move(model);
        m_pOperandTable = projectfile::BuildOperandTable(*m_pModel);
        return true;
    }

    if (bOnline) {
        requester->KillTimer(viewtimers::kConnection);
        requester->KillTimer(viewtimers::kBlockPoll);
        requester->KillTimer(viewtimers::kStatusPoll);
    }
    if (bSimulate) {
        requester->KillTimer(viewtimers::kSimulationStep);
        requester->KillTimer(viewtimers::kTiming);
    }

    CModelSelectDlg dlg;
    const bool bChosen = dlg.DoModal() == QDialog::Accepted;

    // Every timer stopped for the question runs again, whatever the answer (the dialog's own
    // Cancel restarts the simulation timers and timer 6).
    if (bOnline && g_pNewDocView == requester) {
        if (bChosen)
            requester->StartViewTimer(viewtimers::kConnection);
        requester->StartViewTimer(viewtimers::kBlockPoll);
        requester->StartViewTimer(viewtimers::kStatusPoll, true);
    }
    if (bSimulate && bChosen && g_pNewDocView == requester) {
        requester->StartViewTimer(viewtimers::kSimulationStep);
        requester->StartViewTimer(viewtimers::kTiming);
    }
    if (!bChosen)
        return false;

    auto model = projectfile::CopyCatalogueEntry(m_pModels, dlg.m_nModel);
    if (!model)
        return false;
    m_nModel = dlg.m_nModel;
    m_nModelFlags = ModelFlagsOf(m_nModel) & 0xFF;
    m_pModel = std::move(model);
    m_pOperandTable = projectfile::BuildOperandTable(*m_pModel);
    ShowModelName(m_pModel.get());
    return true;
}

bool CQuillPCDoc::OnOpenDocument(const QString &path, projectfile::CLoadedProject &&project)
{
    CQuillPCView *view = m_pView;
    if (!view)
        return false;
    const projectfile::CProjectHeader &h = project.header;
    m_strVersion = h.strVersion;
    m_nModel = h.nModel;
    m_nStationNo = h.nStationNo;
    m_pModel = std::move(project.pModel);
    m_pOperandTable = std::move(project.pOperandTable);
    // The counter dialog limits the high-speed modes by this count: it must hold for the loaded
    // diagram from the start.
    m_nHighModeCounters = project.nHighModeCounters;

    view->m_nPassword = h.nPassword;
    for (std::size_t i : {0u, 2u, 3u, 4u, 5u})
        view->m_deviceSettings[i] = h.deviceSettings[i];
    view->m_analogSettings = h.analogSettings;
    // The whole diagram in one step; the view keeps its links to this document.
    view->Swap(project.diagram);
    for (std::size_t n = 0; n < project.analogIn.size(); ++n)
        if (project.analogIn[n])
            view->m_sim.m_fAnalogIn[n] = *project.analogIn[n];
    for (std::size_t n = 0; n < project.hsInputSetting.size(); ++n)
        if (project.hsInputSetting[n])
            view->m_sim.m_nHSInputSetting[n] = *project.hsInputSetting[n];

    m_nModelFlags = ModelFlagsOf(m_nModel) & 0xFF;
    const app::CProjectInfo info = app::LoadProjectInfo(path);
    view->m_strProjectInfo = info.texts;
    view->m_bPrintDiagram = info.bPrintDiagram;
    view->m_bPrintParamList = info.bPrintParamList;
    view->m_bPrintHmi = info.bPrintHmi;
    view->viewport()->update();
    m_bUntitled = 0;
    SetPathName(path);
    SetModifiedFlag(false);
    ShowFileName(path);
    ShowModelName(m_pModel.get());
    platform::CSettings().AddRecentFile(path);
    // The editor never closes a loop among function blocks, but a file written elsewhere can hold
    // one; the simulator would cut it at an arbitrary block, so name a block on it to be rewired.
    if (const std::string loop = view->FindFeedbackLoop(); !loop.empty())
        ShowMessageText(app::LoadString(IDS_LOAD_FEEDBACK_LOOP).arg(platform::ToUnicode(loop)));
    return true;
}

projectfile::CProjectHeader CQuillPCDoc::Header() const
{
    projectfile::CProjectHeader h;
    h.strVersion = projectfile::kVersionText;
    h.nModel = m_nModel;
    h.nStationNo = m_nStationNo;
    if (const CQuillPCView *view = m_pView) {
        h.nPassword = view->m_nPassword;
        h.nPages = view->m_nPages;
        h.deviceSettings = view->m_deviceSettings;
        h.analogSettings = view->m_analogSettings;
        h.userGlyphs = view->m_userGlyphs;
    }
    return h;
}

QByteArray CQuillPCDoc::Serialize() const
{
    if (!m_pView)
        return projectfile::WriteProject(Header(), {}, {}, {}, {});
    return projectfile::WriteProject(Header(), *m_pView);
}

QByteArray CQuillPCDoc::StoredSettings() const
{
    return projectfile::WriteProject(Header(), {}, {}, {}, {});
}

void CQuillPCDoc::ChangeSettings(const std::function<void()> &change)
{
    const QByteArray before = StoredSettings();
    change();
    if (StoredSettings() != before)
        SetModifiedFlag(true);
}

bool CQuillPCDoc::DoSaveProject(const QString &path, bool)
{
    m_strVersion = projectfile::kVersionText;
    const QByteArray bytes = Serialize();
    // The old file is replaced only by a complete new one: a failed or interrupted save leaves
    // it as it was.
    QString why;
    if (!app::WriteFileAtomically(path, bytes, &why)) {
        m_dlgMessage.m_strText = app::LoadString(IDS_SAVE_FAILED).arg(QDir::toNativeSeparators(path), why);
        m_dlgMessage.DoModal();
        return false;
    }
    platform::CSettings().AddRecentFile(path);
    // The project file is whole by now; information that cannot be stored beside it is reported
    // without undoing the save. It then lives only in this window: the project stays modified,
    // so that closing asks before it is lost.
    bool bInfoStored = true;
    if (m_pView) {
        app::CProjectInfo info;
        info.texts = m_pView->m_strProjectInfo;
        info.bPrintDiagram = m_pView->m_bPrintDiagram;
        info.bPrintParamList = m_pView->m_bPrintParamList;
        info.bPrintHmi = m_pView->m_bPrintHmi;
        if (!app::StoreProjectInfo(path, info, &why)) {
            m_dlgMessage.m_strText = app::LoadString(IDS_SAVE_FAILED)
                                         .arg(QDir::toNativeSeparators(app::ProjectInfoPath(path)), why);
            m_dlgMessage.DoModal();
            bInfoStored = false;
        }
    }
    SetModifiedFlag(!bInfoStored);
    return true;
}

bool CQuillPCDoc::OnFileSave()
{
    if (m_pView && m_pView->m_bPanelMode)
        m_pView->ResolveWireEnds();
    if (!m_bUntitled)
        return DoSaveProject(m_strPathName);

    const std::optional<QString> chosen = AskSavePath(m_strTitle);
    if (!chosen)
        return false;
    if (!DoSaveProject(*chosen))
        return false;
    SetPathName(*chosen);
    ShowFileName(*chosen);
    m_bUntitled = 0;
    return true;
}

bool CQuillPCDoc::OnFileSaveAs()
{
    const std::optional<QString> chosen = AskSavePath(m_strTitle);
    if (!chosen)
        return false;
    if (m_pView && m_pView->m_bPanelMode)
        m_pView->ResolveWireEnds();
    // The document names a file only once that file holds the project.
    if (!DoSaveProject(*chosen))
        return false;
    m_bUntitled = 0;
    SetPathName(*chosen);
    ShowFileName(*chosen);
    return true;
}

// Closing ----------------------------------------------------------------------------------------

void CQuillPCDoc::OnFileClose()
{
    bool bCancelled = false;
    CloseForCloseAll(bCancelled);
}

bool CQuillPCDoc::CloseForCloseAll(bool &bCancelled)
{
    const app::CloseOutcome outcome = app::CloseProjects(app::CloseRequest({this}, app::CloseKind::Project));
    if (outcome == app::CloseOutcome::Kept)
        bCancelled = true;
    return outcome == app::CloseOutcome::Closed;
}

QString CQuillPCDoc::NamedQuestion(const QString &text) const
{
    // With several projects open, a question names the project it is about: by its file or,
    // never saved, by its title.
    const QString name = m_strPathName.isEmpty() ? m_strTitle : QDir::toNativeSeparators(m_strPathName);
    return name.isEmpty() ? text : name + QLatin1Char('\n') + text;
}

QString CQuillPCDoc::SaveChangesQuestion() const
{
    return NamedQuestion(app::LoadString(kStringSaveChanges));
}

bool CQuillPCDoc::OnCloseDocument()
{
    app::CloseRequest request({this}, app::CloseKind::Project);
    request.bAskSave = false;
    return app::CloseProjects(std::move(request)) == app::CloseOutcome::Closed;
}

bool CQuillPCDoc::OnUpdateFileSave() const
{
    const CQuillPCView *view = g_pDocTemplate ? g_pDocTemplate->ActiveView() : m_pView;
    return !(view && (view->m_bSimulate || view->m_bOnline));
}

// Model ------------------------------------------------------------------------------------------

void CQuillPCDoc::SetModel(int nModel, int nStationNo)
{
    auto model = projectfile::CopyCatalogueEntry(m_pModels, nModel);
    if (!model)
        return;
    // Every field that names the model: the index is what a saved project reopens as, and the
    // flags decide which areas the polls read.
    m_nModel = nModel;
    m_nModelFlags = ModelFlagsOf(nModel) & 0xFF;
    m_pModel = std::move(model);
    m_pOperandTable = projectfile::BuildOperandTable(*m_pModel);
    m_nStationNo = nStationNo;
    ShowModelName(m_pModel.get());
}

std::unique_ptr<CModelInfo> CQuillPCDoc::ReplaceModelRecord(std::unique_ptr<CModelInfo> pNew)
{
    std::unique_ptr<CModelInfo> previous = m_pModel ? m_pModel->Clone() : std::make_unique<CModelInfo>();
    if (m_pModel)
        previous->m_nIndex = m_pModel->m_nIndex;
    m_pModel = pNew ? std::move(pNew) : std::make_unique<CModelInfo>();
    return previous;
}

void CQuillPCDoc::ChangeModelKeepUsage(const CModelInfo &)
{
    auto table = projectfile::BuildOperandTable(*m_pModel);
    const COperandTable &old = *m_pOperandTable;
    // Operands are carried by name: an 8-input model's I09 is not a 12-input model's 9th entry.
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        const COperandGroup &from = old.Group(kind);
        COperandGroup &to = table->Group(kind);
        for (int k = 0; k < from.GetCount(); ++k)
            if (from.IsUsed(k))
                to.SetUsed(to.FindIndex(from.m_names[static_cast<std::size_t>(k)]), true);
    }
    const auto carryPool = [](const COperandPool &from, COperandPool &to) {
        for (int n = 1; n <= from.GetCount(); ++n)
            if (from.IsUsed(n))
                to.SetUsed(n, true);
    };
    carryPool(old.m_timers, table->m_timers);
    carryPool(old.m_counters, table->m_counters);
    carryPool(old.m_rtcs, table->m_rtcs);
    carryPool(old.m_comparators, table->m_comparators);
    m_pOperandTable = std::move(table);
}

void CQuillPCDoc::ClearUsage()
{
    if (m_pModel)
        m_pOperandTable = projectfile::BuildOperandTable(*m_pModel);
}
