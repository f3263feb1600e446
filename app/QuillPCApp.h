#pragma once
// The application object: start-up (settings, language library, document template, main frame,
// command line, font file, hand-over file) and the application-wide commands.
#include "app/MessageDlg.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <string>

class QDialog;
class QFile;
class QIcon;
class QTranslator;
class CDocTemplate;
class CMainFrame;
class CQuillPCDoc;

class CQuillPCApp : public QObject
{
    Q_OBJECT
public:
    CQuillPCApp();
    ~CQuillPCApp() override;

    // Start-up; false when the program cannot run (the reason has been shown). arguments are the
    // command line without the program name: one optional project path.
    bool InitInstance(const QStringList &arguments, bool bShowMainWindow = true);
    // Releases what start-up took; safe to call more than once.
    int ExitInstance();

    CMainFrame *MainFrame() const { return m_pMainFrame.get(); }
    CDocTemplate *DocTemplate() const { return m_pDocTemplate.get(); }

    // --- commands ---
    void OnAppAbout();
    void OnFileNewModel();
    void OnFileOpen();
    void OnFileCloseAll();
    void OnLanguage(int nID);
    bool OnUpdateLanguage(int nID) const;

    // Opens a project file the user named (File Open, a dropped file, the command line, a second
    // start): the extension check, an already open project brought to the top, else the file
    // opened. Returns the document, or null when nothing was opened.
    CQuillPCDoc *OpenProject(const QString &path);
    // "curfile.ini" in the install folder, then in the user's application data folder: line 1
    // "1" and line 2 a path opens that project; the file is deleted whenever it could be read.
    void ProcessHandOverFile();
    // Candidate places of the hand-over file, in the order they are tried.
    static QStringList HandOverFilePaths();

    CMessageDlg m_dlgMessage;
    CConfirmDlg m_dlgConfirm;
    CYesNoCancelDlg m_dlgYesNoCancel;

private:
    void ConnectCommands();
    void OnActiveFrameChanged();
    // The recent files, most recent first, after the File menu's entries and before Exit.
    void AddRecentFilesToMenu();

    std::unique_ptr<CDocTemplate> m_pDocTemplate;
    std::unique_ptr<CMainFrame> m_pMainFrame;
    std::unique_ptr<QFile> m_pFontFile;
    std::unique_ptr<QTranslator> m_pQtTranslator; // Qt's own texts in the library's language
    QPointer<QDialog> m_pAbout;
    bool m_bLibraryLoaded = false;
    std::string m_strNumericLocale; // the C library's number locale before start-up, given back at exit
};

// The one application object while it exists; null before and after.
CQuillPCApp *AfxGetApp();

// The program's own icon, which start-up gives every window.
QIcon ProgramIcon();
