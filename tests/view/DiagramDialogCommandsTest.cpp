// The menu commands of the diagram-wide dialogs, run through the main frame as a user chooses
// them.
#include "app/MainFrame.h"
#include "dialogs/CommentTableDlg.h"
#include "dialogs/PageCountDlg.h"
#include "model/ItemFactory.h"
#include "platform/DialogRunner.h"
#include "res/resource.h"
#include "view/ViewFixture.h"

#include <QAction>

namespace {

class DiagramDialogCommandsTest : public FramedViewFixture
{
protected:
    void SetUp() override
    {
        // The base class prepares the frame and the view, so it has to run before the view is
        // activated.
        FramedViewFixture::SetUp();
        m_view->OnActivateView(true, m_view.get(), nullptr);
    }

    bool Enabled(int id)
    {
        // The tests write the view's fields directly, so the actions are refreshed here before the
        // state is read; otherwise it could be stale.
        m_frame->Commands().UpdateAll();
        return m_frame->Commands().Action(id).isEnabled();
    }
};

} // namespace

TEST_F(DiagramDialogCommandsTest, MenuEntriesFollowTheViewAndOpenTheDialogs)
{
    EXPECT_FALSE(Enabled(ID_BLOCK_LIST_ALL)) << "no blocks";
    EXPECT_FALSE(Enabled(ID_BLOCK_LIST_SELECTED));
    // These commands need no block, so they are enabled on an empty diagram.
    for (const int id : {ID_EDIT_FIND, ID_PAGE_COUNT, ID_PROJECT_INFO, ID_COMMENT_TABLE})
        EXPECT_TRUE(Enabled(id)) << id;

    std::unique_ptr<CItemBase> block = NewBlockOfType(24);
    block->m_strName = "B01";
    // The diagram takes ownership and the local pointer is empty afterwards, so the name is set
    // before this line.
    m_view->m_items.Add(std::move(block));
    m_view->SelectItem(0);
    EXPECT_TRUE(Enabled(ID_BLOCK_LIST_ALL));
    EXPECT_TRUE(Enabled(ID_BLOCK_LIST_SELECTED));

    platform::ScopedDialogScript script;
    // One answer for each of the three dialogs triggered below, which the script then lists in the
    // order they opened.
    script.Reject().Reject().Reject();
    for (const int id : {ID_BLOCK_LIST_ALL, ID_EDIT_FIND, ID_PROJECT_INFO})
        m_frame->Commands().Action(id).trigger();
    EXPECT_EQ(script.Dialogs().size(), 3) << script.Dialogs().join(", ").toStdString();
    EXPECT_TRUE(script.Dialogs()[0].startsWith("CItemListDlg"));
    EXPECT_TRUE(script.Dialogs()[1].startsWith("CFindDlg"));
    EXPECT_TRUE(script.Dialogs()[2].startsWith("CProjectInfoDlg"));

    // These two dialogs stay open beside the view instead of waiting for an answer, so they are
    // checked through the view's pointers and not through the script.
    m_frame->Commands().Action(ID_PAGE_COUNT).trigger();
    m_frame->Commands().Action(ID_COMMENT_TABLE).trigger();
    ASSERT_NE(m_view->PageCountDialog(), nullptr);
    EXPECT_TRUE(m_view->PageCountDialog()->isVisible());
    ASSERT_NE(m_view->CommentTableDialog(), nullptr);
    EXPECT_TRUE(m_view->CommentTableDialog()->isVisible());

    m_view->m_bPanelMode = 1;
    EXPECT_FALSE(Enabled(ID_EDIT_FIND));
    EXPECT_FALSE(Enabled(ID_PAGE_COUNT));
    EXPECT_FALSE(Enabled(ID_BLOCK_LIST_ALL));
    // Panel mode is switched off again so that simulation alone accounts for the disabled entry.
    m_view->m_bPanelMode = 0;
    m_view->m_bSimulate = 1;
    EXPECT_FALSE(Enabled(ID_PROJECT_INFO));
}
