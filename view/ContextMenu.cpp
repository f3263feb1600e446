// The right button in the diagram: it drops an armed placement tool, or makes sure what lies
// under the pointer is selected and opens the context menu of the selection (185) or of the
// empty page (183). The click point is kept for Paste Here.
#include "view/QuillPCView.h"

#include "platform/NestedLoops.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/Clipboard.h"

#include <QAction>
#include <QCursor>
#include <QMenu>

#include <algorithm>

// Turns a right click into a menu command. The click is tested against the pages, then against the
// selection, which is replaced when the click misses it; the outcome picks the menu resource. That
// resource is copied, its entries are enabled to suit the editor's state, and it is rebuilt as a
// QMenu whose actions carry the command ids. The chosen id comes back as the menu's result and
// goes to the view first, then to the frame. The function held here, when set, runs the menu in
// place of ExecMenu.
std::function<int(QMenu &, const QPoint &)> CQuillPCView::s_runContextMenu;

namespace {

// Searches submenus too and does not stop at the first match, so every entry with this id changes.
// An id that is absent changes nothing.
void SetEntryEnabled(std::vector<platform::CMenuItem> &items, int nId, bool bEnabled)
{
    for (platform::CMenuItem &item : items) {
        if (item.IsPopup())
            SetEntryEnabled(item.children, nId, bEnabled);
        else if (item.id == nId)
            item.grayed = !bEnabled;
    }
}

void FillMenu(QMenu &menu, const std::vector<platform::CMenuItem> &items)
{
    for (const platform::CMenuItem &item : items) {
        if (item.separator) {
            menu.addSeparator();
        } else if (item.IsPopup()) {
            FillMenu(*menu.addMenu(item.text), item.children);
        } else {
            QAction *pAction = menu.addAction(item.text);
            // ExecMenu reads the id back from here to tell which entry was chosen.
            pAction->setData(item.id);
            pAction->setEnabled(!item.grayed);
            pAction->setCheckable(item.checked);
            pAction->setChecked(item.checked);
        }
    }
}

int ExecMenu(QMenu &menu, const QPoint &screen)
{
    const QAction *pChosen = menu.exec(screen);
    // A menu closed without a choice gives 0, which the caller takes as no command.
    return pChosen ? pChosen->data().toInt() : 0;
}

} // namespace

bool CQuillPCView::HitsSelection(CPoint page) const
{
    // Of blocks lying on each other only the one drawn on top is under the pointer.
    if (const int top = m_items.HitTest(page.x, page.y);
        top >= 0 && std::find(m_selItems.begin(), m_selItems.end(), top) != m_selItems.end())
        return true;
    // Unlike a block, a selected text or wire counts even when something else lies over it. Stale
    // indices are skipped.
    for (int index : m_selTexts)
        if (m_texts.IsValidIndex(index) && m_texts[index].HitTest(page.x, page.y))
            return true;
    for (int index : m_selWires)
        if (m_wires.IsValidIndex(index) && m_wires[index].HitTest(page.x, page.y, m_pins))
            return true;
    return false;
}

std::optional<platform::CMenuItem> CQuillPCView::ContextMenuOf(bool bHit) const
{
    const auto menu = platform::CurrentLibrary().LoadMenu(bHit ? IDR_CONTEXT_SELECTION : IDR_CONTEXT_EMPTY);
    if (!menu)
        return std::nullopt;
    // The first submenu is the one shown.
    for (const platform::CMenuItem &item : menu->items) {
        if (!item.IsPopup())
            continue;
        // The loaded menu is const, so the graying is done on a copy.
        platform::CMenuItem popup = item;
        if (!bHit) {
            SetEntryEnabled(popup.children, ID_EDIT_PASTE_HERE, g_bClipboardFull != 0);
            SetEntryEnabled(popup.children, ID_EDIT_UNDO, CanUndo());
            SetEntryEnabled(popup.children, ID_EDIT_REDO, CanRedo());
            SetEntryEnabled(popup.children, ID_BLOCK_LIST_SELECTED, m_nSelItems > 0);
        }
        return popup;
    }
    return std::nullopt;
}

void CQuillPCView::OnRButtonDown(unsigned int nFlags, CPoint point)
{
    // The front panel handles its own right button.
    if (m_bPanelMode) {
        OnPanelRButtonDown(nFlags, point);
        return;
    }
    OnDiagramRButtonDown(nFlags, point);
}

void CQuillPCView::OnDiagramRButtonDown(unsigned int nFlags, CPoint point)
{
    // The flags must equal the right button alone: with Ctrl or Shift held, the click is ignored.
    if (nFlags != MK_RBUTTON || m_bOnline || m_bSimulate)
        return;

    const view::ViewMapping mapping = Mapping();
    const view::Centring off = mapping.Offsets();
    const view::Pt logical = mapping.ClientToLogical(point.x, point.y);
    const view::Pt page = mapping.ClientToPage(point.x, point.y);
    // With a page width of 800, a zoom of 1.5 and an offset of 20, the right edge is 800 * 1.5 +
    // 20 = 1220.
    const CRect pages{off.x, off.y, static_cast<int>(g_nPageWidth * m_fZoom + off.x),
                      static_cast<int>(g_nPageHeight * m_nPages * m_fZoom + off.y)};
    if (!pages.PtInRect(CPoint{logical.x, logical.y}))
        return;

    m_nHoverItem = -1;
    if (m_nTool == 36 || m_bToolArmed) {
        OnToolPointer();
        return;
    }

    m_ptContextMenu = CPoint{page.x, page.y};
    bool bHit = HitsSelection(m_ptContextMenu);
    // A click inside the selection keeps all of it, so a command can act on several elements.
    // Otherwise at most one element ends up selected, a block before a text.
    if (!bHit) {
        ClearSelection();
        // Wires are never selected by the right button.
        if (const int n = m_items.HitTest(page.x, page.y); n >= 0) {
            SelectItem(n);
            bHit = true;
        } else if (const int t = m_texts.HitTest(page.x, page.y); t >= 0) {
            SelectText(t);
            bHit = true;
        }
    }
    InvalidateView();

    const auto popup = ContextMenuOf(bHit);
    if (!popup)
        return;
    QMenu menu(this);
    FillMenu(menu, popup->children);
    const QPoint screen = QCursor::pos();
    int nCommand = 0;
    {
        const platform::CNestedLoop loop;
        nCommand = s_runContextMenu ? s_runContextMenu(menu, screen) : ExecMenu(menu, screen);
    }
    // The frame gets the command only when OnCommand returns false.
    if (nCommand != 0 && !OnCommand(nCommand) && m_frameCommand)
        m_frameCommand(nCommand);
}
