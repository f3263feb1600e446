#include "app/AppResources.h"

#include "platform/CodePage.h"
#include "platform/DialogRunner.h"
#include "platform/ResourceLibrary.h"

#include <QDialog>

namespace app {

QString LoadString(int nId)
{
    return platform::LoadResString(nId);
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

#include <QFileDialog>

namespace app {

namespace {
ScopedFileDialogAnswers *g_pFileAnswers = nullptr;
} // namespace

ScopedFileDialogAnswers::ScopedFileDialogAnswers(std::deque<std::optional<QString>> answers)
    : m_answers(std::move(answers)), m_previous(g_pFileAnswers)
{
    g_pFileAnswers = this;
}

ScopedFileDialogAnswers::~ScopedFileDialogAnswers()
{
    g_pFileAnswers = m_previous;
}

std::optional<QString> RunFileDialog(const FileDialogRequest &request)
{
    if (g_pFileAnswers) {
        ++g_pFileAnswers->m_nAsked;
        g_pFileAnswers->m_requests.push_back(request);
        if (g_pFileAnswers->m_answers.empty())
            return std::nullopt;
        // A cancelled answer and a chosen file are taken apart: moving the optional whole makes
        // the optimiser warn about the empty case.
        const bool bChosen = g_pFileAnswers->m_answers.front().has_value();
        QString answer = bChosen ? std::move(*g_pFileAnswers->m_answers.front()) : QString();
        g_pFileAnswers->m_answers.pop_front();
        if (!bChosen)
            return std::nullopt;
        return answer;
    }
    QFileDialog dialog;
    dialog.setAcceptMode(request.bSave ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(request.bSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setNameFilter(request.filter);
    dialog.setDefaultSuffix(request.defaultSuffix);
    if (!request.initialName.isEmpty())
        dialog.selectFile(request.initialName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().front();
}

} // namespace app
