#pragma once
// The single document template: creates a project (document, child frame and diagram view), finds
// and walks the open projects in order, and closes them.
#include <QString>

#include <memory>
#include <vector>

class QMdiArea;
class CChildFrame;
class CQuillPCDoc;
class CQuillPCView;

class CDocTemplate
{
public:
    // Frames go into the MDI area when there is one (tests may run without).
    explicit CDocTemplate(QMdiArea *pArea = nullptr);
    ~CDocTemplate();
    CDocTemplate(const CDocTemplate &) = delete;
    CDocTemplate &operator=(const CDocTemplate &) = delete;

    void SetMdiArea(QMdiArea *pArea) { m_pArea = pArea; }

    // An empty path makes a new project (model dialog); otherwise the file is read and checked
    // first, and a refused file creates nothing. Returns the new document or null.
    CQuillPCDoc *OpenDocumentFile(const QString &path, bool bMakeVisible = true);

    // The open documents, oldest first.
    std::vector<CQuillPCDoc *> GetDocuments() const;
    int GetCount() const { return static_cast<int>(m_docs.size()); }
    // The open document of that file, comparing canonical paths (the same file reached by another
    // spelling or a link is the same project); null when none.
    CQuillPCDoc *FindDocument(const QString &path) const;

    // Destroys the document with its frame and view, without any question.
    void CloseDocument(CQuillPCDoc *pDoc);
    void CloseAllDocuments();

    // The active project window and its view; null when none is active.
    CChildFrame *ActiveFrame() const;
    CQuillPCView *ActiveView() const;

private:
    QString NextUntitledTitle();

    QMdiArea *m_pArea;
    std::vector<std::unique_ptr<CQuillPCDoc>> m_docs;
    int m_nUntitled = 0;
};
