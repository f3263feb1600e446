// Programming from the keys in a real view: what the editor finds when panel mode ends.
#include "PanelViewFixture.h"

#include <gtest/gtest.h>

#include <set>

namespace {

class ProgramView : public PanelViewFixture, public ::testing::WithParamInterface<bool>
{
};

// Q01, I01 and a gate between them built from the keys on an empty diagram; leaving the panel
// asks whether to lay the diagram out. Either way every block has a place of its own on the page
// and the whole edit is one undo step.
TEST_P(ProgramView, LeavingPanelModeGivesTheBuiltBlocksPlacesOfTheirOwnInOneUndoStep)
{
    const bool agree = GetParam();
    m_view->OnCommand(ID_VIEW_PANEL);
    ASSERT_TRUE(m_view->m_bPanelMode);
    const int undoBefore = static_cast<int>(m_view->m_undoItems.m_snapshots.size());
    // Back to the menu, programming, Q01's input, an operand: I01; then a new gate on it.
    Keys({2, 3, 6, 1, 3, 4, 3});
    Keys({1, 4, 3});
    ASSERT_EQ(m_view->m_items.GetCount(), 3);

    platform::ScopedDialogScript script;
    if (agree)
        script.Accept(); // the layout the question offers
    else
        script.Reject();
    m_view->OnCommand(ID_VIEW_DIAGRAM);
    EXPECT_EQ(script.Dialogs().size(), 1u) << "the layout is the user's choice";
    EXPECT_FALSE(m_view->m_bPanelMode);
    EXPECT_EQ(static_cast<int>(m_view->m_undoItems.m_snapshots.size()), undoBefore + 1);
    EXPECT_TRUE(m_doc.IsModified());

    for (const auto &pItem : m_view->m_items) {
        EXPECT_GE(pItem->m_nX, 20) << pItem->m_strName << " keeps clear of the page frame";
        EXPECT_GE(pItem->m_nY, 20) << pItem->m_strName;
        EXPECT_LE(pItem->m_nX + pItem->Width(), g_nPageWidth - 20) << pItem->m_strName;
        EXPECT_LE(pItem->m_nY + pItem->Height(), m_view->m_nPages * g_nPageHeight - 20) << pItem->m_strName;
        for (const auto &pOther : m_view->m_items) {
            if (pItem == pOther)
                continue;
            EXPECT_FALSE(pItem->HitTestRect(
                {pOther->m_nX, pOther->m_nY, pOther->m_nX + pOther->Width(), pOther->m_nY + pOther->Height()}))
                << pItem->m_strName << " stands on " << pOther->m_strName;
        }
    }
    EXPECT_EQ(m_view->m_wires.GetCount(), 2);
    for (const CWire &wire : m_view->m_wires)
        EXPECT_EQ(wire.m_points.size(), 2u) << "the wire from " << wire.m_strFrom << " is routed";
    EXPECT_TRUE(m_view->CheckDiagram());
}

INSTANTIATE_TEST_SUITE_P(LayoutQuestion, ProgramView, ::testing::Values(true, false),
                         [](const ::testing::TestParamInfo<bool> &info) {
                             return info.param ? "Agreed" : "Declined";
                         });

} // namespace
