// Blocks as a user places and pastes them near the pages' edges: each stands wholly on one page,
// its name above it and its value caption below it included, and a paste keeps the page count
// the user set.
#include "FrameSession.h"

#include "dialogs/CommentTableDlg.h"
#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"
#include "res/resource.h"
#include "support/DiagramPicture.h"
#include "support/EditProject.h"

#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

#include <functional>

namespace {

class PageFrame : public FrameSession
{
protected:
    void Trigger(int nId)
    {
        m_frame->Commands().UpdateAll();
        QAction &action = m_frame->Commands().Action(nId);
        ASSERT_TRUE(action.isEnabled()) << "command " << nId << " is greyed";
        action.trigger();
    }
    // The pages scrolled so that the page point is in view, as a user scrolls to it.
    void ScrollTo(int py)
    {
        m_view->UpdateScrollSizes();
        QScrollBar &bar = *m_view->verticalScrollBar();
        const int height = m_view->viewport()->height();
        bar.setValue(std::clamp(static_cast<int>(py * m_view->m_fZoom) - height / 2, bar.minimum(), bar.maximum()));
        QApplication::processEvents();
    }
    // A click of a block tool at a page point.
    void PlaceAt(int nTool, int px, int py)
    {
        ScrollTo(py);
        Trigger(nTool);
        ClickPage(px, py);
        Trigger(ID_TOOL_POINTER);
    }
    const CItemBase &Newest() const { return *m_view->m_items[m_view->m_items.GetCount() - 1]; }
    // Where the block and its texts stand, by page: both ends on one page, within the pages.
    static std::string PagesOf(const CItemBase &item)
    {
        const CRect box = modeldraw::Footprint(item);
        return std::to_string(box.top / g_nPageHeight + 1) + "-" + std::to_string((box.bottom - 1) / g_nPageHeight + 1);
    }
    const CPinInfo &PinOf(const CItemBase &item, const char *number, int nDirection) const
    {
        return *m_view->m_pins.FindById(TestPinId(*m_view, item.m_strName, number, nDirection));
    }
    // The blocks that do not stand, with their texts, wholly on one page clear of its edges and
    // above the strip the printed title block covers, or whose pins are off them.
    std::vector<std::string> OffTheirPages() const
    {
        std::vector<std::string> found;
        for (const auto &pItem : m_view->m_items) {
            const CRect box = modeldraw::Footprint(*pItem);
            const int pageTop = box.top / g_nPageHeight * g_nPageHeight;
            const std::string where = pItem->m_strName + " from (" + std::to_string(box.left) + ", " +
                                      std::to_string(box.top) + ") to (" + std::to_string(box.right) + ", " +
                                      std::to_string(box.bottom) + ")";
            if (box.top < pageTop + diagram::kPageEdgeRoom ||
                box.bottom > pageTop + g_nPageHeight - diagram::kTitleStripHeight ||
                box.left < diagram::kPageEdgeRoom || box.right > g_nPageWidth - diagram::kPageEdgeRoom ||
                box.bottom > m_view->m_nPages * g_nPageHeight)
                found.push_back(where);
            for (const CPinInfo &pin : m_view->m_pins) {
                if (pin.m_strOwner == pItem->m_strName &&
                    (pin.m_nX < pItem->m_nX || pin.m_nX > pItem->m_nX + pItem->Width() || pin.m_nY < pItem->m_nY ||
                     pin.m_nY > pItem->m_nY + pItem->Height()))
                    found.push_back(where + ": pin " + pin.m_strPin + " left behind");
            }
        }
        return found;
    }
    // A fresh diagram of the given pages, nothing selected and no tool chosen.
    void Clear(int nPages)
    {
        Trigger(ID_TOOL_POINTER);
        m_view->ClearSelection();
        m_view->m_items.RemoveAll();
        m_view->m_pins.RemoveAll();
        m_view->m_wires.RemoveAll();
        m_view->RebuildOperandUsage();
        m_view->ResetUndoHistory();
        m_view->m_nPages = nPages;
    }
    // A timer placed with its dialog's settings as they come.
    void PlaceTimerAt(int px, int py)
    {
        platform::ScopedDialogScript script;
        script.Accept();
        PlaceAt(ID_TOOL_TIMER, px, py);
    }
    int Footprint(int nItem, int CRect::*side) const { return modeldraw::Footprint(*m_view->m_items[nItem]).*side; }
};

// I03 and Q06 clicked about 30 pixels above the last page's lower edge stood across it, their lower
// halves out of reach of the scroll bars; a block clicked with its top on the line between pages 2
// and 3 had its name on page 2. Each moves onto the page, with its pins, as near the click as
// that allows.
TEST_F(PageFrame, ABlockClickedAcrossAPagesEdgeGoesWhollyOntoOnePage)
{
    m_view->m_nPages = 4;
    const int foot = 4 * g_nPageHeight;
    PlaceAt(ID_TOOL_INPUT, 300, foot - 40);
    ASSERT_EQ(m_view->m_items.GetCount(), 1) << "the click is inside the placement area";
    EXPECT_EQ(PagesOf(Newest()), "4-4");
    EXPECT_EQ(Newest().m_nY, foot - diagram::kTitleStripHeight - 60)
        << "as near the click as the page above its title block allows";
    EXPECT_EQ(PinOf(Newest(), "0", 1).m_nY, Newest().m_nY + 30);

    PlaceAt(ID_TOOL_OUTPUT, 500, foot - 40);
    ASSERT_EQ(m_view->m_items.GetCount(), 2);
    EXPECT_EQ(PagesOf(Newest()), "4-4");
    EXPECT_EQ(PinOf(Newest(), "1", 0).m_nY, Newest().m_nY + 30);

    PlaceAt(ID_TOOL_INPUT, 300, 2 * g_nPageHeight + 2);
    ASSERT_EQ(m_view->m_items.GetCount(), 3);
    EXPECT_EQ(PagesOf(Newest()), "3-3") << "its name below the line too";
    EXPECT_EQ(Newest().m_nX, 300);

    // Past the right edge of the page likewise.
    PlaceAt(ID_TOOL_INPUT, g_nPageWidth - 40, 300);
    ASSERT_EQ(m_view->m_items.GetCount(), 4);
    EXPECT_LE(Newest().m_nX + Newest().Width(), g_nPageWidth - 4);
    EXPECT_EQ(m_view->m_nPages, 4);
    EXPECT_EQ(picture::OnPageBoundaries(*m_view), std::vector<std::string>{});
}

// The strip along a page's foot is where the printed title block goes: a block clicked there, on
// the page as it is, prints half hidden under it. It goes up, as near the click as it can.
TEST_F(PageFrame, ABlockClickedIntoTheTitleBlocksStripGoesAboveIt)
{
    m_view->m_nPages = 2;
    const int foot = g_nPageHeight;
    PlaceAt(ID_TOOL_INPUT, 300, foot - 70);
    ASSERT_EQ(m_view->m_items.GetCount(), 1);
    EXPECT_EQ(modeldraw::Footprint(Newest()).bottom, foot - diagram::kTitleStripHeight);
    EXPECT_EQ(PinOf(Newest(), "0", 1).m_nY, Newest().m_nY + 30);
    PlaceTimerAt(600, 2 * foot - 100);
    ASSERT_EQ(m_view->m_items.GetCount(), 2);
    EXPECT_EQ(modeldraw::Footprint(Newest()).bottom, 2 * foot - diagram::kTitleStripHeight) << "its caption too";
    EXPECT_EQ(OffTheirPages(), std::vector<std::string>{});
}

// Every change of a block's texts or place other than a click keeps it, with its pins, wholly on
// one page and off the title block's strip, as near to where it stood as that allows and onto no
// other block: a comment given in its dialog or in the comment table, a mode with a longer
// caption, an alignment, a drag.
TEST_F(PageFrame, EveryChangeOfABlocksTextsOrPlaceKeepsItWhollyOnOnePage)
{
    const int foot = g_nPageHeight;
    const int stripTop = foot - diagram::kTitleStripHeight;
    int y0 = 0;
    struct Case
    {
        const char *what;
        int pages;
        std::function<void()> build;
        std::function<void()> change;
        std::function<void()> expect;
    };
    const Case cases[] = {
        {"a comment given in its dialog under a page's top", 2,
         [&] { PlaceAt(ID_TOOL_INPUT, 300, foot + 20); },
         [&] {
             ASSERT_EQ(Footprint(0, &CRect::top), foot + diagram::kPageEdgeRoom) << "the name just fits";
             ScrollTo(foot + 40);
             platform::ScopedDialogScript script;
             script.SetText(QString::number(IDC_INPUT_COMMENT), "pump").Accept();
             DoubleClickPage(*m_view, 330, foot + 40);
             EXPECT_EQ(script.Unfinished(), 0);
         },
         [&] {
             EXPECT_EQ(m_view->m_items[0]->m_strComment, "pump");
             EXPECT_EQ(Footprint(0, &CRect::top), foot + diagram::kPageEdgeRoom) << "down as little as it must";
         }},
        {"a comment given in its dialog with a block below", 2,
         [&] {
             PlaceAt(ID_TOOL_INPUT, 300, foot + 20);
             PlaceAt(ID_TOOL_INPUT, 300, foot + 90);
         },
         [&] {
             ScrollTo(foot + 40);
             platform::ScopedDialogScript script;
             script.SetText(QString::number(IDC_INPUT_COMMENT), "pump").Accept();
             DoubleClickPage(*m_view, 330, foot + 40);
             EXPECT_EQ(script.Unfinished(), 0);
         },
         [&] {
             const CItemBase &moved = *m_view->m_items[0];
             EXPECT_EQ(moved.m_strComment, "pump");
             EXPECT_FALSE(m_view->m_items[1]->HitTestRect(
                 {moved.m_nX, moved.m_nY, moved.m_nX + moved.Width(), moved.m_nY + moved.Height()}))
                 << "not onto I02, which stands where 16 units down would take it";
         }},
        {"a comment given in the comment table", 2,
         [&] { PlaceAt(ID_TOOL_INPUT, 300, foot + 20); },
         [&] {
             Trigger(ID_COMMENT_TABLE);
             CCommentTableDlg *dlg = m_view->CommentTableDialog();
             ASSERT_NE(dlg, nullptr);
             Q_EMIT dlg->Grid()->cellDoubleClicked(0, 1);
             dlg->Editor()->setText("pump");
             dlg->findChild<QPushButton *>("1")->click();
         },
         [&] {
             EXPECT_EQ(m_view->m_items[0]->m_strComment, "pump");
             EXPECT_EQ(Footprint(0, &CRect::top), foot + diagram::kPageEdgeRoom);
         }},
        {"a timer switched to its mode with two times", 1, [&] { PlaceTimerAt(300, foot - 40); },
         [&] {
             ASSERT_EQ(Footprint(0, &CRect::bottom), stripTop) << "as low as mode 1's caption allows";
             y0 = m_view->m_items[0]->m_nY;
             ScrollTo(y0);
             platform::ScopedDialogScript script;
             script.SetText(QString::number(IDC_TIMER_MODE), "7").Accept();
             DoubleClickPage(*m_view, 330, y0 + 30);
             EXPECT_EQ(script.Unfinished(), 0);
         },
         [&] {
             EXPECT_EQ(static_cast<const CTimer &>(*m_view->m_items[0]).m_nMode, 6);
             EXPECT_LT(m_view->m_items[0]->m_nY, y0);
             EXPECT_EQ(Footprint(0, &CRect::bottom), stripTop) << "up as little as it must";
         }},
        {"Align Bottom with a timer", 1,
         [&] {
             PlaceTimerAt(300, 100);
             PlaceAt(ID_TOOL_INPUT, 600, stripTop - 80);
         },
         [&] {
             Trigger(ID_EDIT_SELECT_ALL);
             Trigger(ID_ALIGN_BOTTOM);
         },
         [&] {
             EXPECT_EQ(m_view->m_items[0]->m_nY, m_view->m_items[1]->m_nY) << "aligned";
             EXPECT_EQ(Footprint(0, &CRect::bottom), stripTop) << "as low as the timer's caption allows";
         }},
        {"Align Right with a long comment", 1,
         [&] {
             PlaceAt(ID_TOOL_INPUT, 300, 100);
             m_view->m_items[0]->m_strComment = "a comment much wider than its block";
             PlaceAt(ID_TOOL_INPUT, g_nPageWidth - 70, 300);
         },
         [&] {
             Trigger(ID_EDIT_SELECT_ALL);
             Trigger(ID_ALIGN_RIGHT);
         },
         [&] {
             EXPECT_EQ(m_view->m_items[0]->m_nX, m_view->m_items[1]->m_nX) << "aligned";
             EXPECT_EQ(Footprint(0, &CRect::right), g_nPageWidth - diagram::kPageEdgeRoom);
         }},
        {"a drag across a page's foot", 2, [&] { PlaceAt(ID_TOOL_INPUT, 300, 300); },
         [&] {
             ScrollTo(foot);
             DragPage(*m_view, 330, 330, 330, foot - 10);
         },
         [&] { EXPECT_EQ(m_view->m_items[0]->m_nY + 60, stripTop) << "up, the nearer way"; }},
        {"a drag into the strip over another block", 2,
         [&] {
             PlaceAt(ID_TOOL_INPUT, 300, 300);
             PlaceAt(ID_TOOL_OUTPUT, 300, stripTop - 60);
         },
         [&] {
             ScrollTo(foot);
             DragPage(*m_view, 330, 330, 330, foot - 40);
         },
         [&] {
             const CItemBase &moved = *m_view->m_items[0];
             const CItemBase &other = *m_view->m_items[1];
             EXPECT_FALSE(other.HitTestRect({moved.m_nX, moved.m_nY, moved.m_nX + moved.Width(),
                                             moved.m_nY + moved.Height()}))
                 << "not onto Q01 at " << other.m_nY << ": " << moved.m_nY;
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Clear(c.pages);
        c.build();
        const std::size_t steps = m_view->m_undoItems.m_snapshots.size();
        c.change();
        c.expect();
        EXPECT_EQ(OffTheirPages(), std::vector<std::string>{}) << c.what;
        EXPECT_EQ(m_view->m_undoItems.m_snapshots.size(), steps + 1) << c.what << ": one step";
        EXPECT_EQ(m_view->m_nPages, c.pages) << c.what;
    }
}

// A place the move would take onto another block is refused, as a click on a block is.
TEST_F(PageFrame, ABlockThatWouldMoveOntoAnotherIsRefused)
{
    PlaceAt(ID_TOOL_INPUT, 300, 560);
    ASSERT_EQ(m_view->m_items.GetCount(), 1);
    // Below I01, not on it; wholly on page 1 it would stand on I01's lower part.
    PlaceAt(ID_TOOL_INPUT, 310, 630);
    EXPECT_EQ(m_view->m_items.GetCount(), 1);
    EXPECT_EQ(picture::OnPageBoundaries(*m_view), std::vector<std::string>{});
}

// A project where I03 stood across the foot of its fourth and last page (as earlier versions
// placed it): pasting an unrelated block raised the page count to 5. A paste adds only the pages
// its own blocks need, and puts none of them across a page's edge.
TEST_F(PageFrame, APasteKeepsThePageCountTheUserSetAndPutsNoBlockAcrossAnEdge)
{
    m_view->m_nPages = 4;
    ASSERT_GE(AddTestBlock(*m_view, ITEM_INPUT, "I03", 300, 4 * g_nPageHeight - 40), 0);
    // Q01 as low as page 1 takes it, above the title block's strip.
    const int copied = AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 300, g_nPageHeight - 100);
    ASSERT_GE(copied, 0);
    m_view->RebuildOperandUsage();
    m_view->ClearSelection();
    m_view->SelectItem(copied);
    Trigger(ID_EDIT_COPY);
    Trigger(ID_EDIT_PASTE);
    ASSERT_EQ(m_view->m_items.GetCount(), 3);
    EXPECT_EQ(m_view->m_nPages, 4);
    // 50 below Q01 its foot would stand on page 2: the pasted block stays on page 1.
    const CItemBase &pasted = *m_view->m_items[m_view->m_selItems.front()];
    EXPECT_EQ(pasted.m_strName, "Q02");
    EXPECT_EQ(PagesOf(pasted), "1-1");
    EXPECT_EQ(PinOf(pasted, "1", 0).m_nY, pasted.m_nY + 30);
}

} // namespace
