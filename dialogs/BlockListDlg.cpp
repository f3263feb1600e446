#include "dialogs/BlockListDlg.h"

#include "app/AppResources.h"
#include "dialogs/PropertyDlg.h"
#include "model/ItemList.h"
#include "model/ItemType.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QBitmap>
#include <algorithm>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kPictureSize = 48;

} // namespace

CItemListDlg::CItemListDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CItemListDlg"));
    setWindowTitle(app::DialogCaption(IDD_ITEM_LIST));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(app::DialogControlText(IDD_ITEM_LIST, IDC_ITEM_LIST), this));
    m_pList = new QListWidget(this);
    m_pList->setObjectName(QString::number(IDC_ITEM_LIST));
    m_pList->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pList->setIconSize(QSize(kPictureSize / 2, kPictureSize / 2));
    layout->addWidget(m_pList, 3);
    m_pDetail = new QPlainTextEdit(this);
    m_pDetail->setObjectName(QString::number(IDC_ITEM_DETAIL));
    m_pDetail->setReadOnly(true);
    // The PWM table lines its values up under their headings only in a fixed-pitch font.
    m_pDetail->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(m_pDetail, 2);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    ApplyTemplateButtons(*buttons, IDD_ITEM_LIST);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pList, &QListWidget::itemSelectionChanged, this, &CItemListDlg::OnItemChangedList);
    connect(m_pList, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem *item) { OnDblClkList(m_pList->row(item)); });
    resize(320, 440);
}

CItemListDlg::~CItemListDlg() = default;

void CItemListDlg::showEvent(QShowEvent *event)
{
    if (!m_bInitialised) {
        m_bInitialised = true;
        OnInitDialog();
    }
    QDialog::showEvent(event);
}

void CItemListDlg::OnInitDialog()
{
    if (!m_pView)
        return;
    m_order.clear();
    BuildOrder();
    const QImage strip = platform::CurrentLibrary().LoadBitmap(IDB_TYPE_STRIP);
    m_imageList.clear();
    for (int x = 0; x + kPictureSize <= strip.width(); x += kPictureSize) {
        QPixmap picture = QPixmap::fromImage(strip.copy(x, 0, kPictureSize, kPictureSize));
        picture.setMask(picture.createMaskFromColor(Qt::white));
        m_imageList.emplace_back(picture);
    }
    FillList();
    m_bListBuilt = 1;
    // No row is chosen on opening, and none may look chosen: the list would otherwise make its
    // first row current when it gets the focus, framed as if selected while no text shows.
    m_pList->setCurrentIndex(QModelIndex());
}

void CItemListDlg::BuildOrder()
{
    if (!m_pView)
        return;
    const CItemList &items = m_pView->m_items;
    std::vector<int> population;
    if (m_nMode == 1) {
        population.assign(m_pView->m_selItems.begin(), m_pView->m_selItems.end());
    } else {
        for (int i = 0; i < items.GetCount(); ++i)
            population.push_back(i);
    }
    m_orderBlocks.clear();
    m_orderNames.clear();
    for (const int index : blocklist::BuildOrder(items, population, m_pModel, m_pTable)) {
        m_order.push_back(index);
        m_orderBlocks.push_back(items.GetAt(index));
        m_orderNames.push_back(items.GetAt(index)->m_strName);
    }
}

int CItemListDlg::Locate(const CItemBase *pBlock, const std::string &name, bool bRenamed) const
{
    const CItemList &items = m_pView->m_items;
    // The same object under the same name; only the block just edited may have a new name. (A
    // new block may be made where a deleted one used to be.)
    if (const int index = items.IndexOf(pBlock);
        index >= 0 && items.GetAt(index)->m_nType != ITEM_SPLIT && (bRenamed || items.GetAt(index)->m_strName == name))
        return index;
    const int index = items.FindByName(name);
    return index >= 0 && items.GetAt(index)->m_nType != ITEM_SPLIT ? index : -1;
}

void CItemListDlg::ResolveOrder(const CItemBase *pEdited)
{
    const CItemList &items = m_pView->m_items;
    std::deque<int> order;
    std::vector<const CItemBase *> blocks;
    std::vector<std::string> names;
    for (std::size_t k = 0; k < m_orderBlocks.size(); ++k) {
        const int index = Locate(m_orderBlocks[k], m_orderNames[k], m_orderBlocks[k] == pEdited);
        if (index < 0)
            continue;
        const CItemBase *item = items.GetAt(index);
        order.push_back(index);
        blocks.push_back(item);
        names.push_back(item->m_strName);
    }
    m_order = std::move(order);
    m_orderBlocks = std::move(blocks);
    m_orderNames = std::move(names);
}

void CItemListDlg::FillList()
{
    if (m_bListBuilt)
        m_pList->clear();
    if (!m_pView)
        return;
    // Rows and records stay paired even for blocks that get no row: their order entries go too,
    // so row r, record r and order entry r always name one block.
    std::deque<int> listed;
    std::vector<const CItemBase *> blocks;
    std::vector<std::string> names;
    for (std::size_t k = 0; k < m_order.size(); ++k) {
        const int index = m_order[k];
        const CItemBase *item = m_pView->m_items.GetAt(index);
        if (!item)
            continue;
        std::optional<BlockListRow> row = blocklist::MakeRow(*item, index, m_pView);
        if (!row)
            continue;
        auto *entry = new QListWidgetItem(row->strLabel, m_pList);
        if (row->nPicture >= 0 && row->nPicture < static_cast<int>(m_imageList.size()))
            entry->setIcon(m_imageList[static_cast<std::size_t>(row->nPicture)]);
        m_rows.push_back(row->record);
        listed.push_back(index);
        blocks.push_back(item);
        names.push_back(item->m_strName);
    }
    m_order = std::move(listed);
    m_orderBlocks = std::move(blocks);
    m_orderNames = std::move(names);
}

void CItemListDlg::ShowDetail(int row)
{
    if (row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    m_strDetail = blocklist::DetailText(m_rows[static_cast<std::size_t>(row)]);
    m_pDetail->setPlainText(m_strDetail);
}

void CItemListDlg::OnItemChangedList()
{
    // Unselecting a row (a click into empty space) keeps the text of the last selected one.
    const QList<QListWidgetItem *> selected = m_pList->selectedItems();
    if (!selected.isEmpty())
        ShowDetail(m_pList->row(selected.front()));
}

void CItemListDlg::OnDblClkList(int row)
{
    if (!m_pView || row < 0 || row >= static_cast<int>(m_rows.size()))
        return;
    const QListWidgetItem *entry = m_pList->item(row);
    if (!entry || !entry->isSelected())
        return;
    // The row's block as the diagram holds it now: a row whose block is gone edits nothing and
    // leaves the list.
    const CItemBase *edited = m_orderBlocks[static_cast<std::size_t>(row)];
    const std::string name = m_orderNames[static_cast<std::size_t>(row)];
    const auto find = [this, edited, &name](bool bRenamed) { return Locate(edited, name, bRenamed); };
    const int before = find(false);
    if (before >= 0)
        m_pView->EditItemProperties(before);

    const int index = before >= 0 ? find(true) : -1;
    ResolveOrder(before >= 0 ? edited : nullptr);
    m_rows.clear();
    FillList();
    // The edited block keeps its place; if it is gone, no other block's text stands in.
    const auto it = std::find(m_order.begin(), m_order.end(), index);
    if (index >= 0 && it != m_order.end()) {
        ShowDetail(static_cast<int>(it - m_order.begin()));
    } else {
        m_strDetail.clear();
        m_pDetail->setPlainText(m_strDetail);
    }
}
