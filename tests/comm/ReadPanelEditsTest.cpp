// A program read that ends while the front panel shows, against the controller emulator: what
// the panel's keys built while the read ran is an undo step of its own, brought back by the read's
// undo, and nothing of it is left to lay out when the panel is left.
#include "CommTestSupport.h"
#include "emulator/ControllerEmulator.h"

#include "app/QuillPCDoc.h"
#include "comm/Controller.h"
#include "model/Blocks.h"
#include "platform/DialogRunner.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "support/EditProject.h"
#include "view/QuillPCView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

namespace {

using commtest::PumpUntil;

enum : int { Select = 1, Back = 2, Ok = 3, Plus = 4, Minus = 5, Left = 6, Right = 7 };

class ReadPanelEdits : public commtest::EmulatorViewTest
{
protected:
    void SetUp() override
    {
        m_doc.m_pModel = std::make_unique<CModelInfo>(MakeTestModel(8, 4));
        ASSERT_NO_FATAL_FAILURE(SetUpView(MakeOperandTable(*m_doc.m_pModel)));
        m_view->m_panel.m_sizePanel = QSize(1020, 612);
        m_view->m_nScreenWidth = 1024;
        m_bConfirm = true;
        ASSERT_TRUE(Connect());
        // The controller holds the timer program.
        commtest::BuildTimerProgram(*m_view);
        const int nEnded = m_nEnded;
        m_view->OnWriteProgram();
        ASSERT_TRUE(PumpUntil([&] { return m_nEnded > nEnded; }, 20000));
        ASSERT_TRUE(commtest::WaitViewIdle(*m_view, 20000));
        ASSERT_TRUE(m_bLastOk) << (m_messages.empty() ? "" : m_messages.back().toStdString());

        // The project: I01 into Q01, as the user drew it.
        m_view->m_items.RemoveAll();
        m_view->m_pins.RemoveAll();
        m_view->m_wires.RemoveAll();
        ASSERT_GE(AddTestBlock(*m_view, ITEM_INPUT, "I01", 65, 40), 0);
        ASSERT_GE(AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 577, 40), 0);
        ASSERT_GE(AddTestWire(*m_view, "I01", "0", "Q01", "1"), 0);
        m_view->RebuildOperandUsage();
        m_view->ResetUndoHistory();
        m_messages.clear();
    }
    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto &pItem : m_view->m_items)
            names.insert(pItem->m_strName);
        return names;
    }
    int TypeOf(const std::string &name) const
    {
        const int i = m_view->m_items.FindByName(name);
        return i >= 0 ? m_view->m_items[i]->m_nType : -1;
    }
};

TEST_F(ReadPanelEdits, AReadsUndoBringsBackWhatTheKeysBuiltWhileItRan)
{
    m_view->OnPanelView();
    ASSERT_TRUE(m_view->m_bPanelMode);
    const int nEnded = m_nEnded;
    m_view->OnReadProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_view->m_bUploadPending != 0 || m_nEnded > nEnded; }));
    ASSERT_EQ(m_nEnded, nEnded) << "the read runs";

    // A timer on Q01's input, fed by I01, from the keys while the records come in.
    for (const int key : {Back, Ok, Left, Select, Plus, Plus, Ok, Plus, Ok})
        m_view->m_panel.RunKey(key, 0, {});
    ASSERT_EQ(m_view->m_panel.m_bPanelEdited, 1);
    ASSERT_EQ(TypeOf("B01"), ITEM_TIMER);

    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > nEnded && !m_view->m_bUploadPending; }, 20000));
    ASSERT_TRUE(commtest::WaitViewIdle(*m_view, 20000));
    ASSERT_TRUE(m_bLastOk) << (m_messages.empty() ? "" : m_messages.back().toStdString());
    EXPECT_EQ(Names(), (std::set<std::string>{"B01", "B02", "High01", "I01", "Q01", "Q02"}));
    EXPECT_EQ(TypeOf("B01"), ITEM_AND) << "the controller's";

    // Nothing of the keys' edits is left in the diagram: leaving asks nothing and adds no step.
    const int nStep = m_view->m_undoItems.m_nCurrent;
    {
        platform::ScopedDialogScript script;
        script.Reject();
        m_view->OnDiagramView();
        EXPECT_TRUE(script.Dialogs().empty()) << "a question about laying out blocks that are gone";
    }
    ASSERT_FALSE(m_view->m_bPanelMode);
    EXPECT_EQ(m_view->m_undoItems.m_nCurrent, nStep);
    EXPECT_EQ(Names(), (std::set<std::string>{"B01", "B02", "High01", "I01", "Q01", "Q02"}));

    // Undo gives the project as it was when the read ended: the timer built from the keys, wired.
    ASSERT_TRUE(m_view->CanUndo());
    m_view->OnEditUndo();
    EXPECT_EQ(Names(), (std::set<std::string>{"B01", "I01", "Q01"}));
    EXPECT_EQ(TypeOf("B01"), ITEM_TIMER);
    EXPECT_GE(FindTestWire(*m_view, "I01", "B01"), 0);
    EXPECT_GE(FindTestWire(*m_view, "B01", "Q01"), 0);
    // And once more, the project before the keys.
    ASSERT_TRUE(m_view->CanUndo());
    m_view->OnEditUndo();
    EXPECT_EQ(Names(), (std::set<std::string>{"I01", "Q01"}));
}

} // namespace
