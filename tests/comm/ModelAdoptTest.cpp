// Connecting a project to a controller of another model: the project takes that model only when
// the model has every block the project holds, now and in its undo steps, and keeps those steps;
// otherwise a new project for the controller opens and the user's project stays as it was, its
// undo history included.
#include "CommTestSupport.h"
#include "emulator/ControllerEmulator.h"

#include "app/QuillPCDoc.h"
#include "comm/Controller.h"
#include "model/Blocks.h"
#include "platform/DialogRunner.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "support/EditProject.h"
#include "view/QuillPCView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using commtest::PumpUntil;

// The controller reports model code 0: catalogue index 1, a model without high-speed inputs, whose
// code fits the project's model (index 0, code 8, with them).
constexpr int kControllerCode = 0;
constexpr int kControllerModel = 1;
constexpr int kProjectModel = 0;

struct AdoptCase
{
    const char *name;
    int nModeBefore; // the counter's mode in the step before (6 and 7 count a high-speed input)
    int nModeNow;    // and now
    bool bTaken;     // the project takes the controller's model
};

class ModelFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(commtest::UseEmulatorPort(m_emu, m_doc));
        for (int i = 0; i < 18; ++i) {
            CModelInfo model = MakeTestModel(8);
            model.m_nIndex = i;
            model.m_strName = "TK-" + std::to_string(i);
            m_doc.m_pModels.push_back(model);
        }
        m_doc.m_nModelCount = 18;
        m_doc.SetModel(kProjectModel, 1);
        m_doc.SetTitle(QStringLiteral("Pump.kfb"));
        ASSERT_EQ(m_doc.m_nModel, kProjectModel);
        m_emu.SetStationId(1);
        m_emu.SetModelCode(kControllerCode);
        g_nStationId = 1;
        m_view = std::make_unique<CQuillPCView>();
        m_view->SetDocument(&m_doc);
        Hook(*m_view, 1);
        m_saved = CController::s_openProjectForModel;
        CController::s_openProjectForModel = [this](int nModel, int nStation) -> CQuillPCView * {
            m_newDoc.m_nModel = nModel;
            m_newDoc.m_nStationNo = nStation;
            m_newView = std::make_unique<CQuillPCView>();
            m_newView->SetDocument(&m_newDoc);
            Hook(*m_newView, 10);
            return m_newView.get();
        };
    }
    void TearDown() override
    {
        CController::s_openProjectForModel = m_saved;
        for (CQuillPCView *view : {m_view.get(), m_newView.get()})
            if (view)
                view->KillAllTimers();
        if (CProtocol::Port().IsOpen())
            CProtocol::Port().Close();
        m_newView.reset();
        m_view.reset();
        g_nStationId = 0;
    }
    // Messages and workflow ends of a view's connection; the new project's ends count by ten.
    void Hook(CQuillPCView &view, int nStep)
    {
        CController &c = view.Controller();
        c.Line().m_total = std::chrono::milliseconds(150);
        c.Line().m_lateQuiet = std::chrono::milliseconds(20);
        c.m_showMessage = [this](const QString &text) { m_messages.push_back(text); };
        c.m_messageSaid = [this](int nId) { m_ids.push_back(nId); };
        // A program write is confirmed when the test says; saving before a read never is.
        c.m_confirm = [this](const QString &text) {
            return m_bConfirm && text != platform::LoadResString(IDS_SAVE_CHANGES);
        };
        c.m_workflowEnded = [this, nStep](bool ok) {
            m_nEnded += nStep;
            m_bLastOk = ok;
        };
    }

    platform::ScopedTestSettings m_settings;
    emu::CControllerEmulator m_emu;
    CQuillPCDoc m_doc;
    std::unique_ptr<CQuillPCView> m_view;
    CQuillPCDoc m_newDoc;
    std::unique_ptr<CQuillPCView> m_newView;
    std::function<CQuillPCView *(int, int)> m_saved;
    std::vector<QString> m_messages;
    std::vector<int> m_ids;
    int m_nEnded = 0;
    bool m_bLastOk = false;
    bool m_bConfirm = false;
};

class ModelAdopt : public ModelFixture, public ::testing::WithParamInterface<AdoptCase>
{
};

TEST_P(ModelAdopt, TakesOnlyAModelThatHoldsTheBlocksAndKeepsTheUndoSteps)
{
    const AdoptCase &c = GetParam();
    // I01 counts with counter C1 into Q01; then the counter's mode changes and Q02 comes, one step.
    commtest::AddViewBlock(*m_view, std::make_unique<CInput>(), "I01", {"0"}, 0);
    auto &counter = dynamic_cast<CCounter &>(
        commtest::AddViewBlock(*m_view, std::make_unique<CCounter>(), "B01", {"0"}, 3));
    counter.m_nNumber = 1;
    counter.m_nMode = c.nModeBefore;
    commtest::AddViewBlock(*m_view, std::make_unique<COutput>(), "Q01", {"0"}, 1);
    commtest::WireViewBlocks(*m_view, "I01", "B01", 1);
    commtest::WireViewBlocks(*m_view, "B01", "Q01", 1);
    m_view->RebuildOperandUsage();
    m_view->ResetUndoHistory();
    counter.m_nMode = c.nModeNow;
    commtest::AddViewBlock(*m_view, std::make_unique<COutput>(), "Q02", {"0"}, 1);
    m_view->RebuildOperandUsage();
    m_view->PushUndoState();
    ASSERT_TRUE(m_view->CanUndo());
    const int nStep = m_view->m_undoItems.m_nCurrent;
    m_doc.SetModifiedFlag(false);

    platform::ScopedDialogScript script;
    script.Accept();
    m_view->OnConnect();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded >= (c.bTaken ? 1 : 10); }));
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));
    EXPECT_TRUE(m_bLastOk);

    if (c.bTaken) {
        EXPECT_TRUE(m_messages.empty()) << m_messages.front().toStdString();
        EXPECT_EQ(m_doc.m_nModel, kControllerModel);
        EXPECT_TRUE(m_view->m_bPortOpen);
        EXPECT_EQ(m_newView, nullptr);
        // The step before connecting is still there to undo.
        EXPECT_EQ(m_view->m_undoItems.m_nCurrent, nStep);
        m_view->KillAllTimers();
        ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));
        ASSERT_TRUE(m_view->CanUndo());
        m_view->OnEditUndo();
        EXPECT_LT(m_view->m_items.FindByName("Q02"), 0);
        EXPECT_GE(m_view->m_items.FindByName("Q01"), 0);
        return;
    }
    // Said, naming the project; the user's project is as it was: its model, its blocks, its
    // history, not connected.
    EXPECT_EQ(std::count(m_ids.begin(), m_ids.end(), IDS_MODEL_NEW_PROJECT), 1)
        << (m_messages.empty() ? "nothing said" : m_messages.back().toStdString());
    EXPECT_TRUE(std::any_of(m_messages.begin(), m_messages.end(),
                            [](const QString &m) { return m.contains(QStringLiteral("Pump.kfb")); }));
    EXPECT_EQ(m_doc.m_nModel, kProjectModel);
    EXPECT_EQ(m_doc.m_nModelFlags & 8, 8);
    EXPECT_EQ(counter.m_nMode, c.nModeNow);
    EXPECT_EQ(m_view->m_undoItems.m_nCurrent, nStep);
    EXPECT_TRUE(m_view->CanUndo());
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_FALSE(m_view->m_bPortOpen);
    // The controller's project is connected instead.
    ASSERT_NE(m_newView, nullptr);
    EXPECT_EQ(m_newDoc.m_nModel, kControllerModel);
    EXPECT_TRUE(m_newView->m_bPortOpen);
}

INSTANTIATE_TEST_SUITE_P(
    Projects, ModelAdopt,
    ::testing::Values(AdoptCase{"HighSpeedCounterOpensANewProject", 6, 6, false},
                      AdoptCase{"FrequencyCounterOpensANewProject", 7, 7, false},
                      AdoptCase{"HighSpeedCounterInAnUndoStepOpensANewProject", 6, 0, false},
                      AdoptCase{"PlainCounterTakesTheModelAndKeepsTheUndoSteps", 0, 0, true}),
    [](const ::testing::TestParamInfo<AdoptCase> &info) { return std::string(info.param.name); });

struct ReadCase
{
    const char *name;
    int nModeInAStep; // the counter's mode in a step before the read (6 and 7 count a high-speed input)
    bool bKept;       // the undo steps stay
};

class ReadFromAnotherModel : public ModelFixture, public ::testing::WithParamInterface<ReadCase>
{
};

// The controller was swapped for one of another model after the project connected: the read makes
// the project that model. Its undo steps stay where every diagram they hold fits that model; one
// holding a high-speed counter the model has no input for goes, and the user is told so first,
// with both models named.
TEST_P(ReadFromAnotherModel, KeepsTheUndoStepsThatFitAndSaysWhenTheyGo)
{
    const ReadCase &c = GetParam();
    m_emu.SetModelCode(8); // the project's model: connecting adopts nothing
    platform::ScopedDialogScript script;
    script.Accept();
    m_view->OnConnect();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded >= 1; }) && m_bLastOk);
    ASSERT_EQ(m_doc.m_nModel, kProjectModel);
    m_view->KillAllTimers();
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));

    // The controller holds I01 into Q01.
    commtest::AddViewBlock(*m_view, std::make_unique<CInput>(), "I01", {"0"}, 0);
    commtest::AddViewBlock(*m_view, std::make_unique<COutput>(), "Q01", {"0"}, 1);
    commtest::WireViewBlocks(*m_view, "I01", "Q01", 1);
    m_view->RebuildOperandUsage();
    m_bConfirm = true;
    int nEnded = m_nEnded;
    m_view->OnWriteProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > nEnded; }, 20000) && m_bLastOk);
    ASSERT_TRUE(commtest::WaitViewIdle(*m_view, 20000));
    m_bConfirm = false;

    // The project goes on: a counter comes, in a mode the step keeps, then in mode 0.
    m_view->ResetUndoHistory();
    auto &counter = dynamic_cast<CCounter &>(
        commtest::AddViewBlock(*m_view, std::make_unique<CCounter>(), "B01", {"0"}, 3));
    counter.m_nNumber = 1;
    counter.m_nMode = c.nModeInAStep;
    m_view->RebuildOperandUsage();
    m_view->PushUndoState();
    counter.m_nMode = 0;
    m_view->RebuildOperandUsage();
    m_view->PushUndoState();
    ASSERT_TRUE(m_view->CanUndo());
    m_doc.SetModifiedFlag(false);
    m_messages.clear();
    m_ids.clear();

    // Another controller on the line: model code 0, a model without high-speed inputs.
    m_emu.SetModelCode(kControllerCode);
    nEnded = m_nEnded;
    m_view->OnReadProgram();
    ASSERT_TRUE(PumpUntil([&] { return m_nEnded > nEnded; }, 20000));
    ASSERT_TRUE(commtest::WaitViewIdle(*m_view, 20000));
    EXPECT_TRUE(m_bLastOk);
    EXPECT_EQ(m_doc.m_nModel, kControllerModel);
    EXPECT_LT(m_view->m_items.FindByName("B01"), 0) << "the read's diagram is in place";
    m_view->KillAllTimers();
    ASSERT_TRUE(PumpUntil([&] { return !m_view->Controller().IsBusy(); }));

    const auto said = std::count(m_ids.begin(), m_ids.end(), IDS_READ_DROPS_UNDO);
    if (c.bKept) {
        EXPECT_EQ(said, 0);
        ASSERT_TRUE(m_view->CanUndo()) << "the history was dropped";
        m_view->OnEditUndo();
        EXPECT_GE(m_view->m_items.FindByName("B01"), 0) << "Undo brings back the diagram before the read";
        return;
    }
    EXPECT_EQ(said, 1);
    ASSERT_FALSE(m_messages.empty());
    const QString &text = m_messages.back();
    EXPECT_TRUE(text.contains(QStringLiteral("TK-1")) && text.contains(QStringLiteral("TK-0")) &&
                text.contains(QStringLiteral("Pump.kfb")))
        << text.toStdString();
    EXPECT_FALSE(m_view->CanUndo()) << "Undo could bring back a high-speed counter the model cannot hold";
}

INSTANTIATE_TEST_SUITE_P(Projects, ReadFromAnotherModel,
                         ::testing::Values(ReadCase{"PlainCounterKeepsTheUndoSteps", 0, true},
                                           ReadCase{"HighSpeedCounterInAStepDropsThemWithAWord", 6, false}),
                         [](const ::testing::TestParamInfo<ReadCase> &info) { return std::string(info.param.name); });

} // namespace
