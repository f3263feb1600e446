#pragma once
#include "app/MessageDlg.h"
#include "app/ModelInfo.h"
#include "model/OperandTable.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class CChildFrame;
class CQuillPCView;
namespace projectfile {
struct CLoadedProject;
struct CProjectHeader;
}

// The record of one open project: its controller model, the catalogue it can switch to, its
// operand-name table and its controller ID number. The diagram itself lives in the view; the
// document saves and loads it, and runs new, open, save, save as and close with their questions.
class CQuillPCDoc
{
public:
    // An empty record; the document template then reads the catalogue (ReadCatalogueOrReport).
    CQuillPCDoc();
    virtual ~CQuillPCDoc();
    CQuillPCDoc(const CQuillPCDoc &) = delete;
    CQuillPCDoc &operator=(const CQuillPCDoc &) = delete;

    // --- project data ---
    std::string m_strVersion = "ZVRFBD Ver:1.1"; // header text of the project file
    int m_bUntitled = 1;                         // no file of its own yet
    int m_nStationNo = 0;                        // controller ID number 0..99
    CMessageDlg m_dlgMessage;                    // the document's own message box
    int m_nHighModeCounters = 0;                 // counters in modes 6 and 7
    std::unique_ptr<CModelInfo> m_pModel = std::make_unique<CModelInfo>();          // current model
    std::unique_ptr<COperandTable> m_pOperandTable = std::make_unique<COperandTable>(); // its operands
    std::vector<CModelInfo> m_pModels;           // the model catalogue
    std::vector<std::string> m_astrModelDesc;    // one description per model
    int m_nModelCount = 0;                       // "Total" of the description file
    int m_nModel = 0;                            // catalogue index of the current model
    int m_nModelFlags = 8;                       // feature flags byte of the current model

    // --- document state kept by the framework on other platforms ---
    const QString &GetPathName() const { return m_strPathName; }
    void SetPathName(const QString &path);
    const QString &GetTitle() const { return m_strTitle; }
    void SetTitle(const QString &title);
    bool IsModified() const { return m_bModified; }
    void SetModifiedFlag(bool bModified = true);
    // The project window's title: the project's name, marked while it has unsaved changes.
    void UpdateFrameTitle() const;

    // Reads the model catalogue of the language library in use; on failure shows 62104 and
    // returns false: a document without a catalogue cannot hold a project.
    bool ReadCatalogueOrReport();
    bool HasCatalogue() const { return m_bHasCatalogue; }

    // The project's view and its frame (one of each per document).
    CQuillPCView *GetFirstView() const { return m_pView; }
    CChildFrame *GetFrame() const { return m_pFrame; }
    void AttachView(CQuillPCView *pView, CChildFrame *pFrame);

    // --- life cycle ---
    // A new project: the model dialog (unless the connect command chose the model). False when
    // the user cancelled.
    virtual bool OnNewDocument();
    // Takes over a project read from path into the view.
    bool OnOpenDocument(const QString &path, projectfile::CLoadedProject &&project);
    // Writes the project to path, replacing an existing file only once the new one is complete.
    // False (with a message saying why) when it could not; the document then stays modified.
    virtual bool DoSaveProject(const QString &path, bool bReplace = true);
    // The bytes of the project file.
    QByteArray Serialize() const;
    // What a save writes of the project's settings (model, ID number, password, setting words,
    // analog channels, page count, user glyphs): equal before and after an action that changed
    // none of them.
    QByteArray StoredSettings() const;
    // Runs change; the project is marked modified when it changed a setting a save writes.
    void ChangeSettings(const std::function<void()> &change);

    // Commands; Save and Save As return whether the project was written.
    bool OnFileSave();
    bool OnFileSaveAs();
    void OnFileClose();
    // The close of this project with its questions (a running transfer or search, simulation
    // or online mode, the changes). bCancelled is set when the user cancelled a question or the
    // save; returns whether the document was closed (it is then destroyed). An online project
    // closes later, once its controller has stopped.
    bool CloseForCloseAll(bool &bCancelled);
    // A question about this project, naming it.
    QString NamedQuestion(const QString &text) const;
    // The save question of the close, naming this project.
    QString SaveChangesQuestion() const;
    // The close without the save question. Returns whether the document was closed (it is then
    // destroyed).
    bool OnCloseDocument();
    // Save and Save As are possible (not while the active view simulates or is online).
    bool OnUpdateFileSave() const;

    // --- model ---
    // Makes catalogue entry nModel the current model (index, flags and record) with a new operand
    // table; a model the catalogue does not have changes nothing.
    void SetModel(int nModel, int nStationNo);
    // Installs a new record and hands back a copy of the previous one.
    std::unique_ptr<CModelInfo> ReplaceModelRecord(std::unique_ptr<CModelInfo> pNew);
    // Rebuilds the operand table for the current record, keeping the usage of every operand the
    // new model also has (found by name; numbered pools by number).
    void ChangeModelKeepUsage(const CModelInfo &previous);
    // Every operand free again.
    void ClearUsage();
    // Reads the catalogue again; on failure the previous one stays. Returns success.
    bool LoadModelFiles();

private:
    bool ReadCatalogue();
    // The header of the project file, as a save writes it now.
    projectfile::CProjectHeader Header() const;
    void ShowFileName(const QString &path) const;

    QString m_strPathName;
    QString m_strTitle;
    bool m_bModified = false;
    bool m_bHasCatalogue = false;
    CQuillPCView *m_pView = nullptr;
    CChildFrame *m_pFrame = nullptr;
};
