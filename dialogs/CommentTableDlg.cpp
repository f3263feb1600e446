#include "dialogs/CommentTableDlg.h"

#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "app/ProjectFile.h"
#include "app/QuillPCDoc.h"
#include "dialogs/ProjectInfoDlg.h"
#include "dialogs/PropertyDlg.h"
#include "model/DrawHelpers.h"
#include "model/ItemList.h"
#include "model/ItemType.h"
#include "platform/CodePage.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace commenttable {

std::vector<CommentRow> CollectRows(const CItemList &items)
{
    std::vector<CommentRow> rows;
    for (const auto &item : items) {
        if (item->m_nType != ITEM_SPLIT)
            rows.push_back({item->m_strName, item->m_strComment, false});
    }
    return rows;
}

int WriteBack(CItemList &items, const std::vector<CommentRow> &rows)
{
    std::vector<std::string> before;
    for (const auto &item : items)
        before.push_back(item->m_strComment);
    for (const CommentRow &row : rows) {
        if (!row.edited)
            continue;
        for (auto &item : items) {
            if (item->m_nType != ITEM_SPLIT && item->m_strName == row.name)
                item->SetComment(row.comment);
        }
    }
    int changed = 0;
    int i = 0;
    for (const auto &item : items)
        changed += item->m_strComment != before[static_cast<std::size_t>(i++)] ? 1 : 0;
    return changed;
}

int CommentColumnWidth(int nGridWidth, int nNameWidth, int nRowCount)
{
    const int margin = nRowCount > kRowsShown ? 30 : 10;
    return std::max(0, nGridWidth - margin - nNameWidth);
}

} // namespace commenttable

CCommentTableDlg::CCommentTableDlg(CQuillPCView *pView, QWidget *parent) : QDialog(parent), m_pView(pView)
{
    setObjectName(QStringLiteral("CCommentTableDlg"));
    setWindowTitle(app::DialogCaption(IDD_COMMENT_TABLE));
    auto *layout = new QVBoxLayout(this);
    m_grid = new QTableWidget(this);
    m_grid->setObjectName(QString::number(IDC_COMMENT_GRID));
    m_grid->setColumnCount(2);
    // Editing goes through the editor laid over the cell, which checks every keystroke.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->verticalHeader()->hide();
    layout->addWidget(m_grid);
    m_edit = new QLineEdit(m_grid->viewport());
    m_edit->setObjectName(QString::number(IDC_COMMENT_CELL_EDIT));
    m_edit->hide();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ApplyTemplateButtons(*buttons, IDD_COMMENT_TABLE);
    // Enter in the cell editor belongs to the editor, not to the OK button.
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    buttons->button(QDialogButtonBox::Cancel)->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CCommentTableDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CCommentTableDlg::reject);
    connect(m_grid, &QTableWidget::cellDoubleClicked, this, &CCommentTableDlg::OnGridDblClick);
    connect(m_grid, &QTableWidget::currentCellChanged, this, [this] { CommitEdit(); });
    connect(m_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { OnGridScroll(); });
    connect(m_grid->horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { OnGridScroll(); });
    connect(m_edit, &QLineEdit::textChanged, this, &CCommentTableDlg::OnChangeEdit);
    // Enter and Escape in the editor end the edit and stay in the table; typing on a row starts
    // one, as in a spreadsheet.
    m_edit->installEventFilter(this);
    m_grid->installEventFilter(this);
    // Tall enough for the header and twelve blocks, so the comment column that leaves no room
    // for a scroll bar is never given to a grid that shows one.
    const int frame = 2 * m_grid->frameWidth();
    m_grid->setMinimumHeight(m_grid->horizontalHeader()->sizeHint().height() +
                             (commenttable::kRowsShown - 1) * m_grid->verticalHeader()->defaultSectionSize() +
                             frame);
    m_grid->setMinimumWidth(400);
    OnInitDialog();
}

CCommentTableDlg::~CCommentTableDlg() = default;

void CCommentTableDlg::OnInitDialog()
{
    m_bEditing = 0;
    m_grid->setHorizontalHeaderLabels(
        {platform::LoadResString(IDS_TABLE_NAMES), platform::LoadResString(IDS_TABLE_COMMENTS)});
    if (m_pView) {
        m_rows = commenttable::CollectRows(m_pView->m_items);
        m_grid->setRowCount(static_cast<int>(m_rows.size()));
        for (int r = 0; r < static_cast<int>(m_rows.size()); ++r) {
            const commenttable::CommentRow &row = m_rows[static_cast<std::size_t>(r)];
            auto *name = new QTableWidgetItem(platform::ToUnicode(row.name));
            name->setTextAlignment(Qt::AlignCenter);
            m_grid->setItem(r, 0, name);
            auto *comment = new QTableWidgetItem(platform::ToUnicode(row.comment));
            comment->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
            m_grid->setItem(r, 1, comment);
        }
        // The grid fills the dialog's width inside the layout's margins; the dialog takes its
        // size before it is first shown, when the layout has not placed the grid yet.
        adjustSize();
        const QMargins margins = layout()->contentsMargins();
        const int gridWidth = width() - margins.left() - margins.right();
        m_grid->setColumnWidth(
            1, commenttable::CommentColumnWidth(gridWidth, m_grid->columnWidth(0), m_grid->rowCount() + 1));
        m_grid->setCurrentCell(0, 1);
    }
    m_bModified = 0;
}

void CCommentTableDlg::OnGridDblClick(int row, int column)
{
    if (column != 1 || row < 0 || row >= m_grid->rowCount())
        return;
    CommitEdit();
    // Made current before the edit opens: a change of the current cell commits an open edit.
    m_grid->setCurrentCell(row, column);
    m_nEditRow = row;
    m_nEditCol = column;
    m_bEditing = 1;
    const QTableWidgetItem *cell = m_grid->item(row, column);
    m_strEditOrig = cell ? cell->text() : QString();
    m_edit->setGeometry(m_grid->visualItemRect(cell));
    m_bSettingText = true;
    m_edit->setText(m_strEditOrig);
    m_bSettingText = false;
    m_strEditLast = m_strEditOrig;
    m_edit->show();
    m_edit->setFocus();
    m_edit->selectAll();
}

bool CCommentTableDlg::StartEditOnCurrentRow()
{
    const int row = m_grid->currentRow();
    if (row < 0 || row >= m_grid->rowCount())
        return false;
    OnGridDblClick(row, 1);
    return m_bEditing != 0;
}

void CCommentTableDlg::CancelEdit()
{
    if (!m_bEditing)
        return;
    // Closed before the editor hides: the focus leaving it must not commit what it holds.
    m_bEditing = 0;
    m_edit->hide();
    m_grid->setFocus();
}

bool CCommentTableDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    if (watched == m_edit) {
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // The dialog's default button must not see this Enter: it would close the table.
            CommitEdit();
            m_grid->setFocus();
            return true;
        case Qt::Key_Escape:
            CancelEdit();
            return true;
        default:
            return QDialog::eventFilter(watched, event);
        }
    }
    if (watched == m_grid && !m_bEditing) {
        if (key->key() == Qt::Key_F2)
            return StartEditOnCurrentRow();
        const QString typed = key->text();
        const bool printable = !typed.isEmpty() && typed.at(0).isPrint() &&
                               !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        if (printable && StartEditOnCurrentRow()) {
            // The typed character replaces the comment, and goes through the editor's checks.
            m_edit->setText(typed);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void CCommentTableDlg::CommitEdit()
{
    if (!m_bEditing || m_nEditCol != 1)
        return;
    m_edit->hide();
    if (QTableWidgetItem *cell = m_grid->item(m_nEditRow, 1))
        cell->setText(m_edit->text());
    m_bEditing = 0;
}

void CCommentTableDlg::OnGridScroll()
{
    if (m_edit->isVisible())
        CommitEdit();
}

void CCommentTableDlg::OnChangeEdit(const QString &text)
{
    if (m_bSettingText)
        return;
    // A comment the project's code page cannot hold would be saved with '?' in its place.
    if (!platform::FromUnicodeExact(text)) {
        const QString refused = platform::CharactersNotInCodePage(text, platform::ProjectCodePage());
        m_bSettingText = true;
        m_edit->setText(m_strEditLast);
        m_bSettingText = false;
        ShowMessageText(platform::LoadResString(IDS_TEXT_NOT_IN_CODE_PAGE).arg(refused), {}, this);
        return;
    }
    m_strEditLast = text;
    if (text != m_strEditOrig)
        m_bModified = 1;
}

void CCommentTableDlg::OnOK()
{
    if (m_edit->isVisible())
        CommitEdit();
    if (m_pView) {
        for (int r = 0; r < static_cast<int>(m_rows.size()) && r < m_grid->rowCount(); ++r) {
            commenttable::CommentRow &row = m_rows[static_cast<std::size_t>(r)];
            const QTableWidgetItem *cell = m_grid->item(r, 1);
            const QString text = cell ? cell->text() : QString();
            if (text == platform::ToUnicode(row.comment))
                continue;
            if (const std::optional<std::string> bytes = platform::FromUnicodeExact(text)) {
                row.comment = *bytes;
                row.edited = true;
            }
        }
        // On the front panel, the panel's edits so far are a step of their own before this one.
        m_pView->SettlePanelEdits();
        const QByteArray stored = projectfile::StoredContent(*m_pView);
        std::vector<CRect> footprints;
        for (const auto &item : m_pView->m_items)
            footprints.push_back(modeldraw::Footprint(*item));
        commenttable::WriteBack(m_pView->m_items, m_rows);
        // A block whose comment grew or went stands wholly on one page with it.
        for (int i = 0; i < m_pView->m_items.GetCount(); ++i) {
            if (!(modeldraw::Footprint(*m_pView->m_items[i]) == footprints[static_cast<std::size_t>(i)]))
                m_pView->FitItemOnPage(i);
        }
        // One edit, one undo step: an undo of a later edit must not take the comments along. Rows
        // typed back to what the blocks hold change nothing.
        if (projectfile::StoredContent(*m_pView) != stored) {
            m_pView->PushUndoState();
            if (CQuillPCDoc *doc = m_pView->GetDocument())
                doc->SetModifiedFlag(true);
        }
        for (commenttable::CommentRow &row : m_rows)
            row.edited = false;
        m_pView->InvalidateView();
        m_pView->UpdateFrameCommands();
    }
    m_bModified = 0;
    m_strEditOrig.clear();
}

void CCommentTableDlg::accept()
{
    OnOK();
    QDialog::accept();
}

void CCommentTableDlg::closeEvent(QCloseEvent *event)
{
    if (m_bModified) {
        CYesNoCancelDlg question(this);
        question.m_strText = platform::LoadResString(IDS_COMMENTS_UNSAVED);
        question.DoModal();
        if (question.m_nResult == 0) {
            event->ignore();
            return;
        }
        if (question.m_nResult == 2) {
            accept();
            event->accept();
            return;
        }
    }
    m_bModified = 0;
    QDialog::closeEvent(event);
}
