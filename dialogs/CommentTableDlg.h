#pragma once
#include <QDialog>
#include <QPointer>
#include <QString>

#include <string>
#include <vector>

class CItemList;
class CQuillPCView;
class QLineEdit;
class QTableWidget;

namespace commenttable {

// One row of the table: the block's name and comment as the table was filled, and whether the
// user changed the comment since.
struct CommentRow
{
    std::string name;
    std::string comment;
    bool edited = false;
};

// Every block but the junction halves, in the order of the view's list.
std::vector<CommentRow> CollectRows(const CItemList &items);

// Gives every block the comment of each edited row that carries its current name (the last such
// row wins); junction halves are left alone. Rows the user did not change write nothing: the
// diagram may have changed while the table was open, and a stale copy must not overwrite it.
// Returns how many block comments changed.
int WriteBack(CItemList &items, const std::vector<CommentRow> &rows);

// The grid shows this many rows, the header included, before it needs a vertical scroll bar.
constexpr int kRowsShown = 13;

// Width of the comment column in pixels: the grid's outer width less the name column and a
// margin, which grows by the room of the vertical scroll bar once the grid holds more rows (the
// header included) than it shows.
int CommentColumnWidth(int nGridWidth, int nNameWidth, int nRowCount);

} // namespace commenttable

// Comment table (template 259): a modeless dialog of its view listing every block's name and
// comment on a grid. A double click on a comment, F2, or typing on a row opens an editor over the
// comment cell; Enter, selecting another cell, scrolling and OK commit it, Escape drops it; OK
// writes the comments back into the blocks by name.
class CCommentTableDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CCommentTableDlg(CQuillPCView *pView, QWidget *parent = nullptr);
    ~CCommentTableDlg() override;

    void OnGridDblClick(int row, int column);
    void CommitEdit();
    void OnGridScroll();
    void OnChangeEdit(const QString &text);
    void OnOK();

    QTableWidget *Grid() const { return m_grid; }
    QLineEdit *Editor() const { return m_edit; }

    int m_nEditRow = -1;
    int m_nEditCol = -1;
    int m_bModified = 0;
    int m_bEditing = 0;
    QString m_strEditOrig;

public Q_SLOTS:
    void accept() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void OnInitDialog();
    // Opens the editor on the comment of the current row, as a double click on it would.
    bool StartEditOnCurrentRow();
    // Closes the editor without writing, back to the text the cell had.
    void CancelEdit();

    QPointer<CQuillPCView> m_pView;
    QLineEdit *m_edit = nullptr;
    QTableWidget *m_grid = nullptr;
    std::vector<commenttable::CommentRow> m_rows; // names and comments as filled, by grid row
    QString m_strEditLast;                        // editor text before the last change
    bool m_bSettingText = false;
};
