#include "dialogs/PageCountDlg.h"

#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "app/QuillPCDoc.h"
#include "dialogs/PropertyDlg.h"
#include "model/ItemList.h"
#include "model/ItemType.h"
#include "platform/DialogRunner.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

#include <algorithm>

namespace pagecount {

int HighestPage(const CItemList &items)
{
    int highest = 1;
    for (const auto &item : items) {
        const int page = g_nPageHeight > 0 ? item->m_nY / g_nPageHeight + 1 : item->m_nPage;
        highest = std::max({highest, page, item->m_nPage});
    }
    return highest;
}

bool NeedsConfirmation(int nSel, int nHighestPage)
{
    return nSel + 1 < nHighestPage;
}

int PositionAfterCancel(int nPagesAtOpen, int nHighestPage)
{
    return std::clamp(std::max(nPagesAtOpen, nHighestPage), 1, 8) - 1;
}

QPoint ModelessDialogPosition(QSize view, QSize dialog, const QRect &available)
{
    int x = view.width() / 2 - dialog.width() / 2;
    int y = view.height() / 2 - dialog.height() / 3;
    if (!available.isValid())
        return {x, y};
    x = std::max(available.left(), std::min(x, available.left() + available.width() - dialog.width()));
    y = std::max(available.top(), std::min(y, available.top() + available.height() - dialog.height()));
    return {x, y};
}

} // namespace pagecount

CPageCountDlg::CPageCountDlg(CQuillPCView *pView, QWidget *parent) : QDialog(parent), m_pView(pView)
{
    platform::UseDialogFrame(*this);
    setObjectName(QStringLiteral("CPageCountDlg"));
    setWindowTitle(app::DialogCaption(IDD_PAGE_COUNT));
    auto *layout = new QVBoxLayout(this);
    // The window is exactly as big as its rows: none of them can grow, so a larger window would
    // show an empty strip under them.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(app::DialogControlText(IDD_PAGE_COUNT, IDC_PAGE_COUNT), this));
    m_comboPages = new QComboBox(this);
    m_comboPages->setObjectName(QString::number(IDC_PAGE_COUNT));
    for (int n = 1; n <= 8; ++n)
        m_comboPages->addItem(QString::number(n));
    row->addWidget(m_comboPages);
    layout->addLayout(row);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ApplyTemplateButtons(*buttons, IDD_PAGE_COUNT);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPageCountDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CPageCountDlg::reject);
    adjustSize();
    OnInitDialog();
    connect(m_comboPages, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_bReverting)
            OnSelChangePages();
    });
}

CPageCountDlg::~CPageCountDlg() = default;

void CPageCountDlg::OnInitDialog()
{
    if (!m_pView)
        return;
    m_nPagesAtOpen = m_pView->m_nPages;
    m_nHighestPage = pagecount::HighestPage(m_pView->m_items);
    m_comboPages->setCurrentIndex(std::clamp(m_pView->m_nPages, 1, 8) - 1);
}

void CPageCountDlg::FollowView()
{
    const QScopedValueRollback reverting(m_bReverting, true);
    OnInitDialog();
}

void CPageCountDlg::OnSelChangePages()
{
    m_nSel = m_comboPages->currentIndex();
    if (!pagecount::NeedsConfirmation(m_nSel, m_nHighestPage))
        return;
    if (Confirm(IDS_PAGES_IN_USE, this)) {
        m_nSel = m_comboPages->currentIndex();
        return;
    }
    m_bReverting = true;
    m_comboPages->setCurrentIndex(pagecount::PositionAfterCancel(m_nPagesAtOpen, m_nHighestPage));
    m_bReverting = false;
}

void CPageCountDlg::OnOK()
{
    const int p = m_comboPages->currentIndex();
    m_nSel = p;
    // The view this dialog was opened for: another project may be active by now.
    if (m_pView && p >= 0 && p <= 7 && m_pView->m_nPages != p + 1) {
        // Left open while the user went to the front panel: the panel's edits so far are a step of
        // their own before this one.
        m_pView->SettlePanelEdits();
        m_pView->m_nPages = p + 1;
        // The project file and the undo snapshots keep the page count: a changed count is a
        // change to save, and its own undo step (else undoing the next edit would take it back).
        m_pView->PushUndoState();
        if (CQuillPCDoc *doc = m_pView->GetDocument())
            doc->SetModifiedFlag(true);
        m_pView->UpdateScrollSizes();
        m_pView->InvalidateView();
    }
}

void CPageCountDlg::accept()
{
    OnOK();
    QDialog::accept();
}
