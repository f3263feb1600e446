// The controller model change: which models are offered for a diagram, and what a change keeps.
#include "view/QuillPCView.h"

#include "support/EditProject.h"
#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "app/ModelSelectDlg.h"
#include "model/Blocks.h"
#include "platform/DialogRunner.h"
#include "platform/InstallDir.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <QComboBox>

#include <deque>
#include <functional>

namespace {

// A catalogue of twelve models, index i with every count 4 + i ("Test4" .. "Test15"), so that a
// diagram needing n operands of a kind allows indices n - 4 and up. Feature flags come from the
// fixed table: indices 0, 4, 7 and 11 carry flag 8 (high-speed inputs, so the counters' high modes).
std::vector<CModelInfo> TestCatalogue()
{
    std::vector<CModelInfo> models;
    for (int i = 0; i < 12; ++i) {
        CModelInfo model = MakeTestModel(4 + i, 4 + i);
        model.m_nIndex = i;
        models.push_back(model);
    }
    return models;
}

// Builds the project on one catalogue entry, then hands the document the whole catalogue to choose
// from. nModel indexes the vector unchecked, so it must be 0 to 11.
EditProject ProjectOnCatalogue(int nModel)
{
    const std::vector<CModelInfo> models = TestCatalogue();
    EditProject p = MakeEditProject(models[static_cast<std::size_t>(nModel)],
                                    CQuillPCView::GetModelFlags(nModel));
    p.doc->m_pModels = models;
    // The count and the descriptions must match the catalogue's length, one description for each
    // model.
    p.doc->m_nModelCount = static_cast<int>(models.size());
    p.doc->m_astrModelDesc.assign(models.size(), "a model\\n");
    p.doc->m_nModel = nModel;
    return p;
}

// Both ends are included: Range(4, 11, {5}) gives 4, 6, 7, 8, 9, 10, 11. A first above last gives
// an empty list.
std::deque<int> Range(int first, int last, std::initializer_list<int> without = {})
{
    std::deque<int> result;
    for (int i = first; i <= last; ++i)
        if (std::find(without.begin(), without.end(), i) == without.end())
            result.push_back(i);
    return result;
}

// One diagram and the catalogue indices that must be offered for it, in ascending order.
struct AllowedCase
{
    // Becomes part of the test's name, so it must be unique and hold only letters, digits or
    // underscores.
    const char *name;
    std::function<void(CQuillPCView &)> build;
    std::deque<int> allowed;
};

class AllowedModels : public ::testing::TestWithParam<AllowedCase>
{
};

} // namespace

TEST_P(AllowedModels, OfferOnlyModelsThatCanHoldTheDiagram)
{
    // The largest model, with 15 of everything and flag 8, so the project starts on a model that
    // can hold each diagram below.
    EditProject p = ProjectOnCatalogue(11);
    GetParam().build(*p.view);
    // Emptied first, so that the comparison sees only what this call collects.
    p.view->m_allowedModels.clear();
    p.view->CollectAllowedModels();
    EXPECT_EQ(p.view->m_allowedModels, GetParam().allowed);
}

INSTANTIATE_TEST_SUITE_P(
    Diagrams, AllowedModels,
    ::testing::Values(
        AllowedCase{"Empty", [](CQuillPCView &) {}, Range(0, 11)},
        AllowedCase{"HighestAnalogInputCounts",
                    [](CQuillPCView &v) {
                        // The highest number decides, not the number of blocks: two blocks would
                        // fit four inputs, but Ai05 needs five, which index 1 is the first to
                        // have.
                        AddTestBlock(v, ITEM_AINPUT, "Ai01", 0, 0);
                        AddTestBlock(v, ITEM_AINPUT, "Ai05", 0, 100);
                    },
                    Range(1, 11)},
        AllowedCase{"InputsNineAndTenFitAnEightInputModel",
                    [](CQuillPCView &v) {
                        // The digits are hexadecimal, so I0A is the tenth input, and I0B and M0C
                        // below are the eleventh and twelfth. Index 4 has 8 inputs, index 5 has 9
                        // and index 6 has 10.
                        AddTestBlock(v, ITEM_INPUT, "I09", 0, 0);
                        AddTestBlock(v, ITEM_INPUT, "I0A", 0, 100);
                    },
                    // 8 inputs name I09 and I0A; 9 inputs have no I0A.
                    Range(4, 11, {5})},
        AllowedCase{"InputElevenNeedsElevenInputs",
                    [](CQuillPCView &v) { AddTestBlock(v, ITEM_INPUT, "I0B", 0, 0); }, Range(7, 11)},
        AllowedCase{"MarkersByHighestNumber",
                    [](CQuillPCView &v) { AddTestBlock(v, ITEM_MARKER, "M0C", 0, 0); }, Range(8, 11)},
        AllowedCase{"TimerNumbersIncludingTheSecondOfMode6",
                    [](CQuillPCView &v) {
                        // Timer 2 alone would fit every model. In mode 6 the second number counts
                        // as well, and 9 needs index 9 - 4 = 5.
                        const int n = AddTestBlock(v, ITEM_TIMER, "B01", 0, 0, 2);
                        auto &timer = static_cast<CTimer &>(*v.m_items[n]);
                        timer.m_nMode = 6;
                        timer.m_nNumber2 = 9;
                    },
                    Range(5, 11)},
        AllowedCase{"HighModeCounterNeedsAModelWithHighSpeedInputs",
                    [](CQuillPCView &v) {
                        // Counter number 1 exists in every model, so the mode alone narrows the
                        // list here.
                        const int n = AddTestBlock(v, ITEM_COUNTER, "B01", 0, 0, 1);
                        static_cast<CCounter &>(*v.m_items[n]).m_nMode = 7;
                    },
                    std::deque<int>{0, 4, 7, 11}},
        AllowedCase{"GatesAndFunctionBlocksNeverRestrict",
                    [](CQuillPCView &v) {
                        // Twenty gates are more than the 15 operands of the largest model, yet no
                        // index drops out.
                        for (int i = 0; i < 20; ++i)
                            AddTestBlock(v, ITEM_AND, v.MakeUniqueName("B"), 0, 10 * i);
                    },
                    Range(0, 11)}),
    [](const auto &info) { return std::string(info.param.name); });

namespace {

// A project on index 8 with four blocks, a wire and one undo step. Choose runs the command against
// a scripted dialog and leaves the list it showed in offered.
class SelectModel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The dialog reads the model descriptions of the installation.
        savedInstallDir = g_strInstallDir;
        savedLanguage = g_strLanguageDll;
        // These globals outlive the test, so the old values are saved above and put back in
        // TearDown.
        g_strInstallDir = platform::DefaultInstallDir();
        g_strLanguageDll = QStringLiteral("FBDsrc.dll");
        p = ProjectOnCatalogue(8); // 12 of everything
        CQuillPCView &v = *p.view;
        AddTestBlock(v, ITEM_INPUT, "I02", 100, 100);
        // The block that limits the choice: seven outputs need index 3, so the dialog offers 3 to
        // 11.
        AddTestBlock(v, ITEM_OUTPUT, "Q07", 300, 100);
        AddTestBlock(v, ITEM_MARKER, "M03", 300, 300);
        AddTestBlock(v, ITEM_TIMER, "B01", 500, 100, 3);
        AddTestWire(v, "I02", "0", "Q07", "1");
        v.ResetUndoHistory();
        // Gives the history a step to undo, which a model change must drop and a cancel must keep.
        v.PushUndoState();
        ASSERT_TRUE(v.CanUndo());
        // Any value but 0 would do, so that a kept setting can be told from a cleared one.
        v.m_deviceSettings[5] = 3;
    }

    // Runs the command and picks the model shown at that position of the filtered list.
    int Choose(int nPosition, bool bOk = true)
    {
        // Set up before the command runs, because the steps are carried out while its dialog is
        // open.
        platform::ScopedDialogScript script;
        script.Then([&](QDialog &dialog) {
                  offered.clear();
                  auto *pDlg = qobject_cast<CModelSelectDlg *>(&dialog);
                  // Another kind of dialog fails the test and is closed, so that the steps below
                  // never use a null pointer.
                  if (!pDlg) {
                      ADD_FAILURE() << "unexpected dialog " << dialog.objectName().toStdString();
                      dialog.reject();
                      return;
                  }
                  CModelSelectDlg &dlg = *pDlg;
                  for (int i = 0; i < dlg.ModelCombo()->count(); ++i)
                      offered.push_back(dlg.IndexAt(i));
                  // A position in the filtered list, not a catalogue index: with 3 to 11 offered,
                  // position 5 is index 8.
                  dlg.ModelCombo()->setCurrentIndex(nPosition);
              });
        if (bOk)
            script.Accept();
        else
            script.Reject();
        p.view->OnSelectModel();
        // How many dialogs came up: 1 after a normal run, 0 if the command was refused.
        return static_cast<int>(script.Dialogs().size());
    }

    void TearDown() override
    {
        g_strInstallDir = savedInstallDir;
        g_strLanguageDll = savedLanguage;
        // Cleared before the fixture's project goes, so that the next test cannot reach this one's
        // view through it.
        g_pNewDocView = nullptr;
    }

    QString savedInstallDir;
    QString savedLanguage;
    EditProject p;
    // Catalogue indices in the order the dialog last listed them. Unchanged if no dialog opened.
    std::deque<int> offered;
};

} // namespace

TEST_F(SelectModel, ChangeKeepsTheUsageAndStartsAFreshHistory)
{
    // Cleared so that the modified flag checked below can only come from the model change.
    p.doc->SetModifiedFlag(false);
    EXPECT_EQ(Choose(0), 1);

    EXPECT_EQ(offered, Range(3, 11)) << "Q07 needs seven outputs";
    const CQuillPCDoc &doc = *p.doc;
    EXPECT_EQ(doc.m_nModel, 3);
    EXPECT_EQ(doc.m_pModel->m_strName, "Test7");
    EXPECT_EQ(doc.m_nModelFlags, CQuillPCView::GetModelFlags(3));
    const COperandTable &table = *doc.m_pOperandTable;
    EXPECT_EQ(table.Group(KIND_I).GetCount(), 7);
    // Seven inputs less I02. The used marks of a group count from 0, so I02 is at 1, Q07 at 6 and
    // M03 at 2, while timers are asked for by their number.
    EXPECT_EQ(table.Group(KIND_I).m_nFree, 6);
    EXPECT_EQ(table.Group(KIND_I).m_used[1], 1);
    EXPECT_EQ(table.Group(KIND_Q).m_used[6], 1);
    EXPECT_EQ(table.Group(KIND_Q).m_nFree, 6);
    EXPECT_EQ(table.Group(KIND_M).m_nFree, 6);
    EXPECT_EQ(table.Group(KIND_M).m_used[2], 1);
    EXPECT_EQ(table.m_timers.GetCount(), 7);
    EXPECT_EQ(table.m_timers.m_nFree, 6);
    EXPECT_TRUE(table.m_timers.IsUsed(3));

    EXPECT_FALSE(p.view->CanUndo());
    EXPECT_FALSE(p.view->CanRedo());
    // The fresh history opens with a snapshot of the present diagram and its four blocks.
    EXPECT_EQ(p.view->m_undoItems.m_snapshots[0].GetCount(), 4);
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(p.view->m_deviceSettings[5], 3) << "the model has X inputs";
    EXPECT_EQ(p.view->m_items.GetCount(), 4) << "the diagram itself is not touched";
    EXPECT_EQ(p.view->m_wires.GetCount(), 1);
}

TEST_F(SelectModel, CancelOrTheSameModelChangesNothing)
{
    p.doc->SetModifiedFlag(false);
    // Kept only to compare addresses: the table must be the same object, not an equal one built
    // anew.
    const COperandTable *pTable = p.doc->m_pOperandTable.get();

    Choose(0, false);
    Choose(5); // position 5 of 3..11 is index 8, the current model

    EXPECT_EQ(p.doc->m_nModel, 8);
    EXPECT_EQ(p.doc->m_pOperandTable.get(), pTable);
    EXPECT_TRUE(p.view->CanUndo());
    EXPECT_FALSE(p.doc->IsModified());
}

TEST_F(SelectModel, AModelWithoutXInputsClearsSettingWord5)
{
    std::vector<CModelInfo> models = p.doc->m_pModels;
    // Takes the X inputs from index 9 alone. The diagram uses none, so the offered list still
    // starts at 3 and position 6 is index 9.
    models[9].m_nX = 0;
    p.doc->m_pModels = models;
    Choose(6); // index 9
    EXPECT_EQ(p.doc->m_nModel, 9);
    EXPECT_EQ(p.view->m_deviceSettings[5], 0);
}

TEST_F(SelectModel, UsageBeyondASmallerModelIsNeverCarried)
{
    // Usage marked beyond what the diagram holds (from an older edit) must not reach past the
    // smaller model's operands.
    COperandTable &table = *p.doc->m_pOperandTable;
    // Marks the last of the 12 markers, counted from 0, and below it the last of the 12 counters,
    // by number. Neither has a block in the diagram.
    table.Group(KIND_M).SetUsed(11, true);
    table.m_counters.SetUsed(12, true);

    Choose(0); // index 3: 7 of everything

    const COperandTable &now = *p.doc->m_pOperandTable;
    EXPECT_EQ(now.Group(KIND_M).GetCount(), 7);
    // Only M03 is still marked, so 7 - 1 = 6 are free. The diagram has no counter, so all 7 of
    // those are.
    EXPECT_EQ(now.Group(KIND_M).m_nFree, 6);
    EXPECT_EQ(now.m_counters.m_nFree, 7);
}

TEST_F(SelectModel, TheStatusBarShowsTheNewModel)
{
    CMainFrame frame;
    ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME));
    // The frame must be the main window while the command runs, and is taken out again before it
    // is destroyed at the end of the test.
    SetMainWnd(&frame);
    Choose(1); // index 4
    SetMainWnd(nullptr);
    EXPECT_TRUE(frame.PaneText(4).endsWith("Test8")) << frame.PaneText(4).toStdString();
}

TEST_F(SelectModel, IsRefusedWhileTheProjectRunsOrOnALaterPanelScreen)
{
    // The command may come from elsewhere than the frame's menu, which grays it in these states.
    CQuillPCView &v = *p.view;
    p.doc->SetModifiedFlag(false);
    struct State
    {
        const char *name;
        int simulate, online, panel, screen;
        bool allowed;
    };
    const State states[] = {{"simulating", 1, 0, 0, 1, false}, {"online", 0, 1, 0, 1, false},
                            {"panel screen 2", 0, 0, 1, 2, false}, {"panel screen 1", 0, 0, 1, 1, true},
                            {"editing", 0, 0, 0, 1, true}};
    for (const State &s : states) {
        // All four values are set on each pass, so no state carries over into the next.
        v.m_bSimulate = s.simulate;
        v.m_bOnline = s.online;
        v.m_bPanelMode = s.panel;
        v.m_panel.m_nLcdScreen = s.screen;
        EXPECT_EQ(v.OnUpdateSelectModel(), s.allowed) << s.name;
        // Asserted first, because the next line reads the optional's value.
        ASSERT_TRUE(v.CommandStateOf(ID_SELECT_MODEL).has_value());
        EXPECT_EQ(v.CommandStateOf(ID_SELECT_MODEL)->enabled, s.allowed) << s.name;
        if (!s.allowed) {
            // Choose calls the command directly, so the refusal must come from the command itself.
            // The model stays at index 8 for the whole loop, as the allowed states do not run it.
            EXPECT_EQ(Choose(0), 0) << s.name << ": no dialog";
            EXPECT_EQ(p.doc->m_nModel, 8) << s.name;
            EXPECT_FALSE(p.doc->IsModified()) << s.name;
        }
    }
}
