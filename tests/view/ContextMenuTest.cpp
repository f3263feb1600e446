// The right button in the diagram: selection under the pointer, menus 185 and 183 with their
// entries enabled by state, and the point Paste Here uses.
#include "view/QuillPCView.h"

#include "support/EditProject.h"
#include "res/resource.h"
#include "view/Clipboard.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

#include <map>

namespace {

// Entries of a shown menu: command id to enabled state, submenus included.
void CollectEntries(const QMenu &menu, std::map<int, bool> &entries)
{
    // An entry that opens a submenu adds only the entries inside it, not itself, and separators
    // are skipped. The map is keyed by command id, so an id found twice keeps the state read last.
    for (QAction *pAction : menu.actions()) {
        if (pAction->menu())
            CollectEntries(*pAction->menu(), entries);
        else if (!pAction->isSeparator())
            entries[pAction->data().toInt()] = pAction->isEnabled();
    }
}

class ContextMenuTest : public ::testing::Test
{
protected:
    // Builds I01 wired to Q01, plus a text box covering page points 600 to 680 across and 400 to
    // 420 down, so (610, 405) hits it while (800, 500) hits nothing.
    void SetUp() override
    {
        // The clipboard store outlives the project, so a copy left by an earlier test would enable
        // Paste Here where a test expects it disabled.
        ResetClipboardStore();
        project = MakeEditProject(MakeTestModel(4, 4));
        CQuillPCView &v = *project.view;
        AddTestBlock(v, ITEM_INPUT, "I01", 100, 100);
        AddTestBlock(v, ITEM_OUTPUT, "Q01", 400, 100);
        AddTestWire(v, "I01", "0", "Q01", "1");
        CTextBox box;
        box.m_strText = "note";
        box.m_nX = 600;
        box.m_nY = 400;
        box.m_rect = CRect{0, 0, 80, 20};
        box.m_fZoom = 1.0f;
        v.m_texts.Add(box);
        // Stands in for showing the menu: it records the entries as they are at that moment and
        // returns the command to run.
        CQuillPCView::s_runContextMenu = [this](QMenu &menu, const QPoint &) {
            ++shown;
            entries.clear();
            CollectEntries(menu, entries);
            return chosen;
        };
    }
    void TearDown() override
    {
        // The hook is static and captures this fixture, so it must be dropped before the fixture
        // is destroyed.
        CQuillPCView::s_runContextMenu = nullptr;
        ResetClipboardStore();
    }

    // Right click at a page point, mapped to the client point the painter draws it at.
    void RightClick(int px, int py, unsigned int nFlags = CQuillPCView::MK_RBUTTON)
    {
        // The mapping uses the view's current zoom and scroll, so a test that changes the zoom
        // must do so before the call.
        const view::Pt client = project.view->Mapping().PageToClient(px, py);
        project.view->OnDiagramRButtonDown(nFlags, CPoint{client.x, client.y});
    }

    EditProject project;
    int shown = 0;
    int chosen = 0;
    std::map<int, bool> entries;
};

} // namespace

TEST_F(ContextMenuTest, ClickOnAnUnselectedBlockSelectsItAloneAndOpensTheSelectionMenu)
{
    CQuillPCView &v = *project.view;
    // A text is selected first so that the click has a selection of another kind to drop.
    v.SelectText(0);
    RightClick(130, 130); // inside I01

    EXPECT_EQ(shown, 1);
    // Cut tells the two menus apart, as the page menu has no such entry.
    EXPECT_TRUE(entries.count(ID_EDIT_CUT)) << "menu 185";
    EXPECT_EQ(v.m_nSelItems, 1);
    EXPECT_EQ(v.m_nSelTexts, 0);
    EXPECT_EQ(v.m_items[v.m_selItems.front()]->m_strName, "I01");
    EXPECT_EQ(v.m_ptContextMenu, (CPoint{130, 130}));
}

TEST_F(ContextMenuTest, ClickOnPartOfASelectionKeepsTheWholeSelection)
{
    CQuillPCView &v = *project.view;
    v.SelectItem(0);
    v.SelectItem(1);
    v.SelectWire(0);
    RightClick(430, 130); // inside Q01

    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(entries.count(ID_EDIT_CUT));
    EXPECT_EQ(v.m_nSelItems, 2);
    EXPECT_EQ(v.m_nSelWires, 1);
}

TEST_F(ContextMenuTest, ClickOnATextBoxSelectsIt)
{
    CQuillPCView &v = *project.view;
    RightClick(610, 405);
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(entries.count(ID_EDIT_CUT));
    EXPECT_EQ(v.m_nSelTexts, 1);
    EXPECT_EQ(v.m_nSelItems, 0);
}

TEST_F(ContextMenuTest, ClickOnAnEmptyPlaceOpensThePageMenuEnabledByState)
{
    CQuillPCView &v = *project.view;
    v.SelectItem(0);
    RightClick(800, 500);

    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(v.m_bHasSelection) << "the selection is cleared";
    // Comparing the whole map also fails on an entry too many or too few.
    const std::map<int, bool> nothingYet{
        {ID_EDIT_PASTE_HERE, false}, {ID_EDIT_UNDO, false}, {ID_EDIT_REDO, false}, {ID_BLOCK_LIST_SELECTED, false}};
    EXPECT_EQ(entries, nothingYet);

    // After a copy and two edits, one of them undone.
    v.SelectItem(0);
    v.OnEditCopy();
    // Two pushes and one undo leave a step on each side, so both Undo and Redo are enabled.
    v.PushUndoState();
    v.PushUndoState();
    v.OnEditUndo();
    RightClick(800, 500);
    const std::map<int, bool> afterEdits{
        {ID_EDIT_PASTE_HERE, true}, {ID_EDIT_UNDO, true}, {ID_EDIT_REDO, true}, {ID_BLOCK_LIST_SELECTED, false}};
    EXPECT_EQ(entries, afterEdits);
}

TEST_F(ContextMenuTest, PasteHereFromTheMenuPastesAtTheClickPoint)
{
    CQuillPCView &v = *project.view;
    v.SelectItem(1); // Q01 at (400, 100)
    v.OnEditCopy();
    // Set before the click, because the menu hook runs inside the button handler.
    chosen = ID_EDIT_PASTE_HERE;
    RightClick(700, 300);

    ASSERT_EQ(v.m_items.GetCount(), 3);
    // The copy takes the next name, and its position is the click point itself: (400, 100) becomes
    // (700, 300).
    EXPECT_EQ(v.m_items[2]->m_strName, "Q02");
    EXPECT_EQ(v.m_items[2]->m_nX, 700);
    EXPECT_EQ(v.m_items[2]->m_nY, 300);
    EXPECT_TRUE(v.CanUndo());
}

TEST_F(ContextMenuTest, IgnoredClicks)
{
    CQuillPCView &v = *project.view;
    v.SelectItem(0);

    // Outside the pages (the grey margin under the last page).
    v.m_fZoom = 0.5f;
    RightClick(100, 700);
    v.m_fZoom = 0.8f;
    // Other buttons held, online, simulating.
    RightClick(800, 500, CQuillPCView::MK_RBUTTON | CQuillPCView::MK_SHIFT);
    // Each mode is set alone and reset before the next click. The point is an empty place that
    // would otherwise open the page menu and clear the selection.
    v.m_bOnline = 1;
    RightClick(800, 500);
    v.m_bOnline = 0;
    v.m_bSimulate = 1;
    RightClick(800, 500);
    v.m_bSimulate = 0;

    EXPECT_EQ(shown, 0);
    EXPECT_EQ(v.m_nSelItems, 1) << "nothing changed";
}

TEST_F(ContextMenuTest, ArmedToolIsDroppedWithoutAMenu)
{
    CQuillPCView &v = *project.view;
    v.OnToolInput();
    ASSERT_TRUE(v.m_bToolArmed);
    RightClick(800, 500);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(v.m_nTool, 0);
    EXPECT_FALSE(v.m_bToolArmed);

    v.OnToolSplit();
    ASSERT_EQ(v.m_nTool, 36);
    RightClick(800, 500);
    // The count runs over both clicks, so neither tool opened a menu.
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(v.m_nTool, 0);
}
