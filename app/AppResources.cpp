/*
 * Looks up texts, dialog captions and bitmaps in the current language library and runs the file
 * dialogs. A file request goes through RunFileDialog, which fills in a missing folder, takes the
 * answer from a scripted list or a real QFileDialog, and remembers the folder of the chosen file.
 * ProposedFolder reads that remembered folder back for later requests.
 */
#include "app/AppResources.h"

#include "platform/CodePage.h"
#include "platform/DialogRunner.h"
#include "platform/NestedLoops.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <QDialog>

namespace app {

QString LoadString(int nId)
{
    return platform::LoadResString(nId);
}

QString ProjectFileFilter()
{
    // A library without this string would leave the dialog with no file type, so the English
    // filter stands in.
    const QString filter = LoadString(IDS_FILE_FILTER);
    return filter.isEmpty() ? QStringLiteral("QuillPC Files (*.kfb)") : filter;
}

QString DialogCaption(int nTemplate)
{
    const auto texts = platform::CurrentLibrary().LoadDialog(nTemplate);
    return texts ? texts->caption : QString();
}

QString DialogControlText(int nTemplate, int nControl)
{
    const auto texts = platform::CurrentLibrary().LoadDialog(nTemplate);
    return texts ? texts->Control(nControl) : QString();
}

QImage LoadBitmap(int nId)
{
    return platform::CurrentLibrary().LoadBitmap(nId);
}

int RunModal(QDialog &dialog)
{
    return platform::RunModal(dialog);
}

QString ToDisplayText(const std::string &bytes)
{
    return platform::ToUnicode(bytes);
}

} // namespace app

#include "app/AppGlobals.h"
#include "app/DocTemplate.h"
#include "app/QuillPCDoc.h"
#include "platform/Settings.h"
#include "view/QuillPCView.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace app {

namespace {
// The innermost live answer list; while it is null, RunFileDialog asks the user.
ScopedFileDialogAnswers *g_pFileAnswers = nullptr;
} // namespace

// Each list keeps the one it replaces and its destructor puts that one back, so lists may nest but
// must be destroyed in reverse order of creation.
ScopedFileDialogAnswers::ScopedFileDialogAnswers(std::deque<std::optional<QString>> answers)
    : m_answers(std::move(answers)), m_previous(g_pFileAnswers)
{
    g_pFileAnswers = this;
}

ScopedFileDialogAnswers::~ScopedFileDialogAnswers()
{
    g_pFileAnswers = m_previous;
}

// The request is recorded before the answer is looked up, so Asked() and Requests() include
// dialogs that ended as Cancel.
std::optional<QString> ScopedFileDialogAnswers::Take(const FileDialogRequest &request)
{
    ++m_nAsked;
    m_requests.push_back(request);
    if (m_answers.empty())
        return std::nullopt;
    // A cancelled answer and a chosen file are taken apart: moving the optional whole makes the
    // optimiser warn about the empty case.
    const bool bChosen = m_answers.front().has_value();
    QString answer = bChosen ? std::move(*m_answers.front()) : QString();
    m_answers.pop_front();
    if (!bChosen)
        return std::nullopt;
    return answer;
}

// Remembered and system folders may be gone by now, so each candidate is checked on disk; only the
// home folder is returned unchecked.
QString ProposedFolder(const CQuillPCDoc *pDoc)
{
    if (pDoc && !pDoc->m_bUntitled && !pDoc->GetPathName().isEmpty()) {
        const QString folder = QFileInfo(pDoc->GetPathName()).absolutePath();
        if (QFileInfo(folder).isDir())
            return folder;
    }
    const QString last = platform::CSettings().LastFolder();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    // The documents folder is named whether it exists or not; a file dialog given a folder that
    // does not exist opens in the current one, which is the data folder.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

QString StartFolder()
{
    // With no template or no active view the null document sends ProposedFolder straight to the
    // last folder used.
    const CQuillPCView *view = g_pDocTemplate ? g_pDocTemplate->ActiveView() : nullptr;
    return ProposedFolder(view ? view->GetDocument() : nullptr);
}

namespace {

std::optional<QString> AskForFile(const FileDialogRequest &request)
{
    QFileDialog dialog;
    dialog.setAcceptMode(request.bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    dialog.setDirectory(request.directory);
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);
    int result = QDialog::Rejected;
    {
        const platform::CNestedLoop loop;
        result = dialog.exec();
    }
    if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

} // namespace

std::optional<QString> RunFileDialog(const FileDialogRequest &request)
{
    // The folder is filled in on a copy, before the answer is taken, so a scripted list records
    // the folder a real dialog would open in.
    FileDialogRequest placed = request;
    if (placed.directory.isEmpty())
        placed.directory = StartFolder();
    std::optional<QString> chosen = g_pFileAnswers ? g_pFileAnswers->Take(placed) : AskForFile(placed);
    // A cancel leaves the remembered folder alone; choosing /work/a/x.kfb, scripted or not, stores
    // /work/a.
    if (chosen && !chosen->isEmpty())
        platform::CSettings().SetLastFolder(QFileInfo(*chosen).absolutePath());
    return chosen;
}

} // namespace app
