#pragma once
#include "dialogs/BlockListRows.h"

#include <QDialog>
#include <QIcon>
#include <QString>

#include <deque>
#include <string>
#include <vector>

class CItemBase;
class CModelInfo;
class COperandTable;
class CQuillPCView;
class QListWidget;
class QPlainTextEdit;

// The block list (template 518): one row per block with its type picture and label, in the
// order of kinds and numbers, and the parameters of the selected row below. A double click edits
// the block in its property dialog and refreshes the rows. The list itself changes nothing.
class CItemListDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CItemListDlg(QWidget *parent = nullptr);
    ~CItemListDlg() override;

    // The view whose blocks are listed; set by the opening command before the dialog runs.
    void SetView(CQuillPCView *pView) { m_pView = pView; }

    void BuildOrder();
    void FillList();
    void ShowDetail(int row);
    // The list's notifications: a row's selection changed; a row was double-clicked.
    void OnItemChangedList();
    void OnDblClkList(int row);

    QListWidget *List() const { return m_pList; }

    QString m_strDetail;
    int m_nMode = 0;                      // 0 every block, 1 the selected blocks
    int m_bListBuilt = 0;
    std::vector<QIcon> m_imageList;       // the type pictures
    std::deque<CItemListRecord> m_rows;   // one record per row, in row order
    const CModelInfo *m_pModel = nullptr; // the document's controller model (not owned)
    const COperandTable *m_pTable = nullptr; // its operand names (not owned)
    CQuillPCView *m_pView = nullptr;      // not owned
    std::deque<int> m_order;              // block indices in list order

protected:
    void showEvent(QShowEvent *event) override;

private:
    void OnInitDialog();
    // After an edit the blocks may have moved in the view's list (junction halves are removed
    // or added with wires): every row finds its block again, and a block that is gone loses its
    // row instead of lending it to whichever block took its index.
    void ResolveOrder(const CItemBase *pEdited);
    // Index of the block now, by identity or else by its name; -1 when it is gone.
    int Locate(const CItemBase *pBlock, const std::string &name, bool bRenamed) const;

    QListWidget *m_pList = nullptr;
    QPlainTextEdit *m_pDetail = nullptr;
    bool m_bInitialised = false;
    // Identity of the block behind each entry of m_order, and its name as a second way to find
    // it when the property dialog put a new object in its place.
    std::vector<const CItemBase *> m_orderBlocks;
    std::vector<std::string> m_orderNames;
};
