#pragma once
// The few lookups the shell makes in the language library and the modal runner it shows dialogs
// through, gathered in one place.
#include <QImage>
#include <QString>

#include <string>
#include <vector>

class QDialog;

namespace app {

// Text of a string id of the language library in use; empty when it has none.
QString LoadString(int nId);
// Caption of a dialog template and the text of one of its controls; empty when missing.
QString DialogCaption(int nTemplate);
QString DialogControlText(int nTemplate, int nControl);
// A bitmap of the language library; null when it has none.
QImage LoadBitmap(int nId);
// Runs a dialog modally (tests script the answers).
int RunModal(QDialog &dialog);
// A text of the project (bytes in the project's code page) as shown on screen.
QString ToDisplayText(const std::string &bytes);
// The project file type of the Open and Save As windows, named after the program in the
// language in use: "QuillPC Files (*.kfb)".
QString ProjectFileFilter();

} // namespace app

#include <QStringList>

class CQuillPCDoc;

#include <deque>
#include <optional>

namespace app {

// The framework's open and save file dialogs.
struct FileDialogRequest
{
    bool bSave = false;
    QString initialName;   // file name offered first (save)
    QString filter;        // e.g. ProjectFileFilter()
    QString defaultSuffix; // "kfb"
    // Where the dialog opens; RunFileDialog fills it in (StartFolder()) when left empty.
    QString directory;
};

// The folder proposed for a file of the project pDoc (a project file, its PDF): the project's own
// folder once it has a file, else the last folder a file was chosen in, else the user's documents
// folder, or the home folder when there is no documents folder. Never the folder the program runs
// in: that is its data folder.
QString ProposedFolder(const CQuillPCDoc *pDoc);
// ProposedFolder of the active project: where a file dialog opens.
QString StartFolder();

// The chosen path, or nothing when the user cancelled.
std::optional<QString> RunFileDialog(const FileDialogRequest &request);

// Answers the file dialogs from a list while alive (tests); a missing answer is Cancel.
class ScopedFileDialogAnswers
{
public:
    explicit ScopedFileDialogAnswers(std::deque<std::optional<QString>> answers);
    ~ScopedFileDialogAnswers();
    ScopedFileDialogAnswers(const ScopedFileDialogAnswers &) = delete;
    ScopedFileDialogAnswers &operator=(const ScopedFileDialogAnswers &) = delete;

    int Asked() const { return m_nAsked; }
    const std::vector<FileDialogRequest> &Requests() const { return m_requests; }

private:
    friend std::optional<QString> RunFileDialog(const FileDialogRequest &request);
    std::optional<QString> Take(const FileDialogRequest &request);
    std::deque<std::optional<QString>> m_answers;
    std::vector<FileDialogRequest> m_requests;
    int m_nAsked = 0;
    ScopedFileDialogAnswers *m_previous = nullptr;
};

} // namespace app
