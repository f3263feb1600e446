// Blocks as a user places and pastes them near the pages' edges: each stands wholly on one page,
// its name above it and its value caption below it included, and a paste keeps the page count
// the user set.
#include "FrameSession.h"

#include "model/DrawHelpers.h"
#include "res/resource.h"
#include "support/DiagramPicture.h"
#include "support/EditProject.h"

#include <QScrollBar>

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
    EXPECT_EQ(Newest().m_nY, foot - 4 - 60) << "as near the click as the page allows";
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
    const int copied = AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 300, g_nPageHeight - 80);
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
