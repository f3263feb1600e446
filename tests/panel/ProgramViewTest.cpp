// Programming from the keys in a real view: what the editor finds when panel mode ends.
#include "PanelViewFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class ProgramView : public PanelViewFixture
{
};

TEST_F(ProgramView, LeavingPanelModeLaysOutTheBuiltBlocksInOneUndoStep)
{
    m_view->OnCommand(ID_VIEW_PANEL);
    ASSERT_TRUE(m_view->m_bPanelMode);
    const int undoBefore = static_cast<int>(m_view->m_undoItems.m_snapshots.size());
    // Back to the menu, programming, Q01's input, an operand: I01; then a new gate on it.
    Keys({2, 3, 6, 1, 3, 4, 3});
    Keys({1, 4, 3});
    ASSERT_EQ(m_view->m_items.GetCount(), 3);

    platform::ScopedDialogScript script;
    script.Accept(); // the layout the question offers
    m_view->OnCommand(ID_VIEW_DIAGRAM);
    EXPECT_EQ(script.Dialogs().size(), 1u) << "blocks built on the panel are laid out when the user agrees";
    EXPECT_FALSE(m_view->m_bPanelMode);
    EXPECT_EQ(static_cast<int>(m_view->m_undoItems.m_snapshots.size()), undoBefore + 1);
    EXPECT_TRUE(m_doc.IsModified());

    std::set<std::pair<int, int>> places;
    for (const auto &pItem : m_view->m_items)
        places.insert({pItem->m_nX, pItem->m_nY});
    EXPECT_EQ(places.size(), 3u) << "every block has a place of its own";
    EXPECT_EQ(m_view->m_wires.GetCount(), 2);
    EXPECT_TRUE(m_view->CheckDiagram());
}

} // namespace
