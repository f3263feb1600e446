/*
 * Searches the blocks of a view for an exact name or comment and brings each match into sight. The
 * first show takes a list of block indices sorted by height on the page, and later presses of Find
 * Next walk that list from the last position, up or down. m_nPos is a position in the list, not a
 * block index, and picking a direction sets it just outside the matching end. A match replaces the
 * view's selection, scrolls the view and may push the dialog aside; a miss leaves the position
 * alone and shows a small box. The view has to be set before the first show, because the list is
 * built then.
 */
#include "dialogs/FindDlg.h"

#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "model/DrawHelpers.h"
#include "model/ItemList.h"
#include "platform/CodePage.h"
#include "platform/DialogRunner.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>

#include <algorithm>
#include <utility>

namespace finding {

// Sorts indices by exchanging, and the exchanges can reverse blocks of equal height: tops 5, 5, 3
// give the order 2, 1, 0, where a stable sort would give 2, 0, 1. Another sort would change the
// sequence in which such blocks are found.
std::vector<int> SearchOrder(const CItemList &items)
{
    const int n = items.GetCount();
    std::vector<int> order;
    order.reserve(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i)
        order.push_back(i);
    for (int j = 0; j < n; ++j) {
        for (int k = j + 1; k < n; ++k) {
            auto &a = order[static_cast<std::size_t>(j)];
            auto &b = order[static_cast<std::size_t>(k)];
            if (items.GetAt(b)->m_nY < items.GetAt(a)->m_nY)
                std::swap(a, b);
        }
    }
    return order;
}

std::optional<int> FindNext(const CItemList &items, const std::vector<int> &order, int nPos, bool bForward,
                            SearchBy by, const std::string &text)
{
    const int count = static_cast<int>(order.size());
    const int step = bForward ? 1 : -1;
    // The step is taken before the first comparison, so the block at nPos itself is not found
    // again. Position -1 going down starts at 0, and a position at or past the count going up
    // starts at the last entry.
    for (int p = std::min(nPos, count) + step; p >= 0 && p < count; p += step) {
        // The order was taken when the search began; a block gone since is passed over.
        const CItemBase *item = items.GetAt(order[static_cast<std::size_t>(p)]);
        if (!item)
            continue;
        if ((by == SearchBy::Name ? item->m_strName : item->m_strComment) == text)
            return p;
    }
    return std::nullopt;
}

} // namespace finding

namespace {

QString ControlText(int nControl)
{
    return app::DialogControlText(IDD_FIND, nControl);
}

} // namespace

CFindDlg::CFindDlg(QWidget *parent) : QDialog(parent)
{
    platform::UseDialogFrame(*this);
    setObjectName(QStringLiteral("CFindDlg"));
    setWindowTitle(app::DialogCaption(IDD_FIND));
    auto *grid = new QGridLayout(this);
    // The window is exactly as big as its rows: none of them can grow, so a larger window would
    // show an empty strip under them.
    grid->setSizeConstraint(QLayout::SetFixedSize);
    m_pName = new QLineEdit(this);
    m_pName->setObjectName(QString::number(IDC_FIND_WHAT));
    m_pComment = new QLineEdit(this);
    m_pComment->setObjectName(QString::number(IDC_FIND_WHAT2));
    grid->addWidget(new QLabel(ControlText(IDC_FIND_WHAT), this), 0, 0);
    grid->addWidget(m_pName, 0, 1);
    grid->addWidget(new QLabel(ControlText(IDC_FIND_WHAT2), this), 1, 0);
    grid->addWidget(m_pComment, 1, 1);

    const auto radio = [this](int nId) {
        auto *button = new QRadioButton(ControlText(nId), this);
        button->setObjectName(QString::number(nId));
        return button;
    };
    m_pByName = radio(IDC_FIND_RADIO_1);
    m_pByComment = radio(IDC_FIND_RADIO_2);
    m_pDown = radio(IDC_FIND_DOWN);
    m_pUp = radio(IDC_FIND_UP);
    // Radio buttons with the same parent exclude one another, so without two groups choosing a
    // direction would clear the choice between name and comment.
    auto *searchBy = new QButtonGroup(this);
    searchBy->addButton(m_pByName);
    searchBy->addButton(m_pByComment);
    auto *direction = new QButtonGroup(this);
    direction->addButton(m_pDown);
    direction->addButton(m_pUp);
    grid->addWidget(m_pByName, 2, 0);
    grid->addWidget(m_pByComment, 2, 1);
    grid->addWidget(m_pDown, 3, 0);
    grid->addWidget(m_pUp, 3, 1);

    auto *findNext = new QPushButton(ControlText(IDC_FIND_NEXT), this);
    findNext->setObjectName(QString::number(IDC_FIND_NEXT));
    findNext->setDefault(true);
    auto *close = new QPushButton(ControlText(IDCANCEL), this);
    close->setObjectName(QString::number(IDCANCEL));
    // A button with auto-default would become the default when focused; without it Enter keeps
    // meaning Find Next.
    close->setAutoDefault(false);
    grid->addWidget(findNext, 0, 2);
    grid->addWidget(close, 1, 2);

    // clicked comes from the user and not from setChecked, so OnInitDialog has to set the matching
    // fields itself. It also comes when the chosen button is pressed again, which for a direction
    // restarts the search.
    connect(m_pByName, &QRadioButton::clicked, this, &CFindDlg::OnSearchByName);
    connect(m_pByComment, &QRadioButton::clicked, this, &CFindDlg::OnSearchByComment);
    connect(m_pDown, &QRadioButton::clicked, this, &CFindDlg::OnDirectionDown);
    connect(m_pUp, &QRadioButton::clicked, this, &CFindDlg::OnDirectionUp);
    connect(findNext, &QPushButton::clicked, this, &CFindDlg::OnFindNext);
    connect(close, &QPushButton::clicked, this, &CFindDlg::OnCancelButton);
}

// Defined here because the header only declares CMessageBoxWindow, and deleting the box needs the
// complete type.
CFindDlg::~CFindDlg() = default;

// A later show keeps the list, the position and the typed text of the earlier one.
void CFindDlg::showEvent(QShowEvent *event)
{
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

// Starts with a search by name, downwards from before the first entry. Without a view the list
// stays empty.
void CFindDlg::OnInitDialog()
{
    m_pComment->setEnabled(false);
    m_pByName->setChecked(true);
    m_pDown->setChecked(true);
    m_nPos = -1;
    m_nSearchBy = 0;
    m_bForward = 1;
    m_order = m_pView ? finding::SearchOrder(m_pView->m_items) : std::vector<int>{};
}

// The position is kept, so a search by the other field goes on from the last match.
void CFindDlg::OnSearchByName()
{
    m_nSearchBy = 0;
    m_pComment->setEnabled(false);
    m_pName->setEnabled(true);
}

void CFindDlg::OnSearchByComment()
{
    m_nSearchBy = 1;
    m_pName->setEnabled(false);
    m_pComment->setEnabled(true);
}

void CFindDlg::OnDirectionDown()
{
    m_bForward = 1;
    m_nPos = -1;
}

// One past the last entry, so that the first step up lands on it.
void CFindDlg::OnDirectionUp()
{
    m_bForward = 0;
    m_nPos = static_cast<int>(m_order.size());
}

void CFindDlg::OnFindNext()
{
    m_strName = m_pName->text();
    m_strComment = m_pComment->text();
    if (!m_pView) {
        ShowNotFound();
        return;
    }
    // Text the project's code page cannot hold is in no block's name or comment.
    const std::optional<std::string> text = platform::FromUnicodeExact(m_nSearchBy == 0 ? m_strName : m_strComment);
    const std::optional<int> match =
        text ? finding::FindNext(m_pView->m_items, m_order, m_nPos, m_bForward != 0,
                                 m_nSearchBy == 0 ? finding::SearchBy::Name : finding::SearchBy::Comment, *text)
             : std::nullopt;
    // m_nPos still names the last match, so pressing again misses again until another text, field
    // or direction is chosen.
    if (!match) {
        ShowNotFound();
        return;
    }
    m_nPos = *match;
    CQuillPCView &view = *m_pView;
    const int index = m_order[static_cast<std::size_t>(m_nPos)];
    CItemBase *item = view.m_items.GetAt(index);
    // The flag on the block, the index list, the has-selection flag and the count describe one
    // selection and must change together; clearing first leaves the match as the only selected
    // block.
    view.ClearSelection();
    item->m_bSelected = 1;
    view.m_selItems.push_back(index);
    view.m_bHasSelection = 1;
    ++view.m_nSelItems;
    // Puts the block's top at half the height of the viewport: top 1000 at zoom 0.5 in a viewport
    // 600 high gives 500 - 300 = 200. The scroll bar limits values outside its range, as for
    // blocks near the top of the page.
    const int y = static_cast<int>(static_cast<float>(item->m_nY) * view.m_fZoom - static_cast<float>(view.viewport()->height() / 2));
    view.verticalScrollBar()->setValue(y);
    view.InvalidateView();
    view.UpdateFrameCommands();
    // The match is what the user looks for: the window steps aside where it would cover it.
    MoveClearOf(FoundBlockArea(view, *item));
}

// The mapping reads the view's state, so the area is right only after the view has been scrolled
// to the match.
QRect CFindDlg::FoundBlockArea(const CQuillPCView &view, const CItemBase &item)
{
    // The block with its name above it and its parameter caption below it, on the screen.
    const CRect caption = modeldraw::CaptionBox(item);
    const int left = std::min(item.m_nX, caption.left);
    const int right = std::max(item.m_nX + item.Width(), caption.right);
    const int top = item.m_nY - kNameHeight;
    const int bottom = std::max(item.m_nY + item.Height(), caption.bottom);
    const view::ViewMapping mapping = view.Mapping();
    const view::Pt topLeft = mapping.PageToClient(left, top);
    const view::Pt bottomRight = mapping.PageToClient(right, bottom);
    const QRect client(QPoint(topLeft.x, topLeft.y), QPoint(bottomRight.x, bottomRight.y));
    return QRect(view.viewport()->mapToGlobal(client.topLeft()), client.size());
}

void CFindDlg::MoveClearOf(const QRect &area)
{
    // The frame with its title bar is measured, as move() places the frame too.
    const QRect frame = frameGeometry();
    if (!frame.intersects(area))
        return;
    const QRect screen = this->screen() ? this->screen()->availableGeometry() : QRect();
    const int gap = 8;
    // Under the block, over it, right of it, left of it: the first place that lies on the screen,
    // moved along the block's side as far as the screen needs.
    const auto along = [&screen](int pos, int size, int low, int high) {
        // high is the last pixel inside, hence the + 1: on a screen from 0 to 999 a window 300
        // wide starts at 700 at most. A window larger than the screen is held at low, which also
        // keeps the bounds of clamp in order.
        return screen.isEmpty() ? pos : std::clamp(pos, low, std::max(low, high - size + 1));
    };
    const QPoint places[] = {
        {along(frame.x(), frame.width(), screen.left(), screen.right()), area.bottom() + gap},
        {along(frame.x(), frame.width(), screen.left(), screen.right()), area.top() - gap - frame.height()},
        {area.right() + gap, along(frame.y(), frame.height(), screen.top(), screen.bottom())},
        {area.left() - gap - frame.width(), along(frame.y(), frame.height(), screen.top(), screen.bottom())},
    };
    // The overlap is tested again because holding a place on the screen does not by itself keep it
    // off the block.
    for (const QPoint &place : places) {
        const QRect moved(place, frame.size());
        if (!moved.intersects(area) && (screen.isEmpty() || screen.contains(moved))) {
            move(place);
            return;
        }
    }
    // No side has room on the screen: under the block still shows it.
    move(places[0]);
}

void CFindDlg::ShowNotFound()
{
    // The box is made once and shown again by every later miss.
    if (!m_pNotFoundDlg) {
        m_pNotFoundDlg = std::make_unique<CMessageBoxWindow>(
            IDD_MESSAGE, platform::LoadResString(IDS_FIND_NOT_FOUND),
            std::vector<CMessageBoxWindow::ButtonSpec>{{IDCANCEL, app::DialogControlText(IDD_MESSAGE, IDCANCEL)}},
            this);
        m_pNotFoundDlg->setWindowTitle(platform::LoadResString(IDS_FILE_ERROR_CAPTION));
        m_pNotFoundDlg->setModal(false);
        m_pNotFoundDlg->FitToText(true);
    }
    // raise() brings forward a box that is still open behind another window.
    m_pNotFoundDlg->show();
    m_pNotFoundDlg->raise();
}

// Calls the base class's reject on purpose: the override below leads back here and would recurse
// without end.
void CFindDlg::OnCancelButton()
{
    m_pNotFoundDlg.reset();
    QDialog::reject();
}

// Escape and the window's close button arrive here, so they drop the not-found box just as the
// Close button does.
void CFindDlg::reject()
{
    OnCancelButton();
}
