// Simulation in a real view on the offscreen platform: entering and leaving, clicks on the
// diagram, the view's timers driven by a clock advanced by hand.
#include "view/ViewFixture.h"

#include "app/AppResources.h"
#include "app/ChildFrame.h"
#include "app/ModelInfo.h"
#include "app/ProjectFile.h"
#include "platform/CodePage.h"
#include "platform/DialogRunner.h"
#include "res/resource.h"
#include "sim/ViewTimers.h"
#include "support/EditProject.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QLineEdit>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// Runs the view on a clock that moves only when a test advances it, so timer ticks fall at exact
// milliseconds. The helpers find blocks by name, which spares the tests from tracking item
// indices.
class SimulationView : public ViewFixture
{
protected:
    // The base SetUp() has to run first, since the lines after it already use m_view. The clock is
    // switched before a test enters simulation, so no timer starts on real time.
    void SetUp() override
    {
        ViewFixture::SetUp();
        m_view->UseManualClock();
        m_view->m_statusText = [this](int nCode, const std::string &text) {
            m_status.emplace_back(nCode, text);
        };
    }

    int Add(int nType, const std::string &name, int x, int y)
    {
        return AddTestBlock(*m_view, nType, name, x, y);
    }
    // The last argument of PinOf() tells the two ends apart: 1 for the pin a value leaves, 0 for
    // the pin that takes it. From and to therefore cannot be swapped.
    void Join(const std::string &from, const std::string &fromPin, const std::string &to,
              const std::string &toPin)
    {
        Wire(PinOf(from, fromPin, 1), PinOf(to, toPin, 0));
    }
    // Looks the name up on each call instead of keeping a reference, so it still finds the right
    // object after undo or a loaded diagram has replaced the items. The name has to exist, because
    // the result is dereferenced without a check.
    CItemBase &Block(const std::string &name)
    {
        return *m_view->m_items.GetAt(m_view->m_items.FindByName(name));
    }
    // A click in the middle of a block's picture.
    void ClickBlock(const std::string &name)
    {
        const CItemBase &item = Block(name);
        ClickPage(item.m_nX + 30, item.m_nY + 30);
    }
    // The time of one simulation step passes.
    void Steps(int n = 1) { m_view->AdvanceClock(400 * n); }

    // Counts exact matches, so blended edge pixels are left out; the tests ask for none or for
    // more than none, not for a certain number. 250 is 0xFA, the green of the pen colour 0x00FA00.
    static int SimulationGreen(const QImage &image)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == qRgb(0, 250, 0);
        }
        return n;
    }

    // I01 and I02 into an AND, the AND into Q01.
    void BuildAndCircuit()
    {
        Add(ITEM_INPUT, "I01", 100, 100);
        Add(ITEM_INPUT, "I02", 100, 220);
        Add(ITEM_AND, "B01", 300, 160);
        Add(ITEM_OUTPUT, "Q01", 500, 160);
        Join("I01", "0", "B01", "1");
        Join("I02", "0", "B01", "2");
        Join("B01", "0", "Q01", "1");
    }

    // Texts in the order the view sent them, each with its pane code; code 2 is the pane that
    // shows the mode. Tests clear the list before leaving, so a text sent on entering cannot
    // satisfy a later check.
    std::vector<std::pair<int, std::string>> m_status;
};

TEST_F(SimulationView, ClicksOnInputsDriveTheOutputThroughTheWires)
{
    BuildAndCircuit();
    m_view->OnCommand(ID_SIMULATION);
    ASSERT_TRUE(m_view->m_bSimulate);
    EXPECT_EQ(m_view->TimerPeriod(1), 400);
    EXPECT_EQ(m_view->TimerPeriod(2), 400);
    EXPECT_TRUE(m_view->CommandStateOf(ID_SIMULATION)->checked);

    // The click changes the input and its image entry at once; I01 is entry 0, one below its
    // number. The blocks behind it follow when a step runs, so Steps() comes before each check of
    // Q01.
    ClickBlock("I01");
    EXPECT_EQ(Block("I01").m_nState, 1);
    EXPECT_EQ(m_view->m_sim.m_ioI[0], 1);
    Steps();
    EXPECT_EQ(Block("Q01").m_nState, 0);
    EXPECT_EQ(SimulationGreen(Render()) > 0, true) << "the wire from I01 carries its value";

    ClickBlock("I02");
    Steps();
    EXPECT_EQ(Block("Q01").m_nState, 1);
    EXPECT_EQ(m_view->m_sim.m_ioQ[0], 1);
    const int nWire = FindTestWire(*m_view, "B01", "Q01");
    EXPECT_EQ(m_view->m_wires[nWire].PenColor(), 0x00FA00u);

    ClickBlock("I01");
    Steps();
    EXPECT_EQ(Block("Q01").m_nState, 0);
    EXPECT_EQ(m_view->m_wires[nWire].m_bHighlight, 0);

    m_status.clear();
    m_view->OnCommand(ID_SIMULATION);
    EXPECT_FALSE(m_view->m_bSimulate);
    EXPECT_TRUE(m_view->ActiveTimers().empty());
    // Searches from the back, because the mode pane may get more than one text and the last one is
    // what stays on display.
    const auto modeText =
        std::find_if(m_status.rbegin(), m_status.rend(), [](const auto &s) { return s.first == 2; });
    ASSERT_NE(modeText, m_status.rend());
    EXPECT_EQ(modeText->second, platform::FromUnicode(app::LoadString(IDS_MODE_STOPPED)))
        << "the mode pane says stopped once simulation is off";
    EXPECT_EQ(SimulationGreen(Render()), 0);
}

TEST_F(SimulationView, LeavingRestoresTheEditorState)
{
    BuildAndCircuit();
    m_view->PushUndoState();
    m_view->SelectItem(2);
    // Cleared after the undo step and the selection, and before the snapshot is taken, so a
    // difference found after the run can come only from the run.
    m_doc.SetModifiedFlag(false);
    const QByteArray before = m_doc.Serialize();
    const int nLast = m_view->m_undoItems.m_nLast;
    const int nCurrent = m_view->m_undoItems.m_nCurrent;

    m_view->OnSimulation();
    // Entering drops the selection made above and sets the tool to -1. Undo is disabled although
    // the history holds a step, so it cannot swap the diagram during the run.
    EXPECT_EQ(m_view->m_nTool, -1);
    EXPECT_EQ(m_view->m_nSelItems, 0);
    EXPECT_FALSE(m_view->CommandStateOf(ID_EDIT_UNDO)->enabled);
    ClickBlock("I01");
    ClickBlock("I02");
    Steps(5);
    ASSERT_EQ(Block("Q01").m_nState, 1);
    m_view->OnSimulation();

    // The tool is the pointer again, but the selection stays empty instead of coming back. Equal
    // history indices show that the run neither added a step nor moved the position.
    EXPECT_EQ(m_view->m_nTool, 0);
    EXPECT_EQ(m_view->m_nSelItems, 0);
    EXPECT_EQ(m_view->m_undoItems.m_nLast, nLast);
    EXPECT_EQ(m_view->m_undoItems.m_nCurrent, nCurrent);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(m_doc.Serialize(), before);
    for (const auto &pItem : m_view->m_items) {
        EXPECT_EQ(pItem->m_nState, 0) << pItem->m_strName;
        EXPECT_EQ(pItem->m_bStateAlt, 0) << pItem->m_strName;
    }
    for (const CWire &wire : m_view->m_wires)
        EXPECT_EQ(wire.m_bHighlight, 0);
    EXPECT_TRUE(m_view->CommandStateOf(ID_EDIT_UNDO)->enabled);
}

// The number in a name is hexadecimal: M0F is marker 15 and lands in m_ioM[14], while I0D would be
// input 13. A click on a point that cannot be switched leaves its state at 0.
TEST_F(SimulationView, ClicksSwitchOnlyPointsTheModelAndImageHave)
{
    Add(ITEM_INPUT, "I07", 100, 100);
    Add(ITEM_INPUT, "I0D", 100, 220); // a number only a damaged file can hold
    Add(ITEM_X, "X0F", 100, 340);
    Add(ITEM_MARKER, "M0F", 300, 100);
    Add(ITEM_NMARKER, "N02", 300, 220);
    m_view->OnSimulation();

    ClickBlock("I07");
    EXPECT_EQ(Block("I07").m_nState, 0) << "an analog channel on this model";
    ClickBlock("I0D");
    EXPECT_EQ(Block("I0D").m_nState, 0);
    ClickBlock("X0F");
    EXPECT_EQ(Block("X0F").m_nState, 0);
    ClickBlock("M0F");
    EXPECT_EQ(Block("M0F").m_nState, 1);
    EXPECT_EQ(m_view->m_sim.m_ioM[14], 1);
    ClickBlock("N02");
    ClickBlock("N02");
    EXPECT_EQ(Block("N02").m_nState, 0);
    EXPECT_EQ(Block("N02").m_nPrevState, 1);

    // The flags change in the middle of the run and the next click already goes by them: the I07
    // refused above now switches, and it sets entry 6, which is 7 - 1.
    m_doc.m_nModelFlags = 0x10;
    ClickBlock("I07");
    EXPECT_EQ(Block("I07").m_nState, 1) << "a digital input on the large unit";
    EXPECT_EQ(m_view->m_sim.m_ioI[6], 1);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(SimulationView, InputsNineToTwelveEchoTheAnalogChannelsWhileThePanelIsOpen)
{
    // I0A is input 10, the second of inputs 9 to 12. Its value sits at index 1 of m_fAnalogIn,
    // while the callback counts channels from 1 and reports 2. Switched off, the channel reads
    // 4.99, half of the 9.98 it has when on, and not zero.
    Add(ITEM_INPUT, "I0A", 100, 100);
    std::vector<std::pair<int, int>> echoes;
    m_view->m_analogEcho = [&](int nChannel, int nState) { echoes.emplace_back(nChannel, nState); };
    m_view->OnSimulation();
    ClickBlock("I0A");
    EXPECT_FLOAT_EQ(m_view->m_sim.m_fAnalogIn[1], 9.98f);
    ClickBlock("I0A");
    EXPECT_FLOAT_EQ(m_view->m_sim.m_fAnalogIn[1], 4.99f);
    EXPECT_EQ(echoes, (std::vector<std::pair<int, int>>{{2, 1}, {2, 0}}));
}

TEST_F(SimulationView, HighSpeedInputClickOpensItsValueDialogAtThePointer)
{
    // A dialog request names the block by this index; -1 in its place asks to close the dialog.
    const int nItem = Add(ITEM_HSINPUT, "HS-I01", 100, 100);
    std::vector<std::pair<int, CPoint>> requests;
    m_view->m_valueDialog = [&](int n, CPoint client) { requests.emplace_back(n, client); };
    m_view->OnSimulation();
    // Requests carry client coordinates, so the page point that ClickBlock() will hit, 100 + 30 in
    // both directions, is converted first.
    const CPoint at = At(130, 130);
    ClickBlock("HS-I01");
    EXPECT_FALSE(m_doc.IsModified()) << "only a value the dialog changes modifies the project";
    EXPECT_EQ(m_view->ViewCursor(), IDCUR_HSINPUT);
    ASSERT_EQ(requests.size(), 2u) << "an open dialog closes, a new one opens";
    EXPECT_EQ(requests[0].first, -1);
    EXPECT_EQ(requests[1].first, nItem);
    EXPECT_EQ(requests[1].second, at);
    ClickPage(600, 500);
    EXPECT_EQ(requests.back().first, -1) << "a click on empty space closes it";
}

TEST_F(SimulationView, RunEntersAndStopLeavesWithTheirStatusTexts)
{
    m_view->OnCommand(ID_RUN);
    EXPECT_TRUE(m_view->m_bSimulate);
    m_view->OnCommand(ID_RUN);
    EXPECT_TRUE(m_view->m_bSimulate) << "run while simulating only repaints";
    // Cleared so that the size check counts only what ID_STOP sends: the stopped text twice, the
    // first time for the mode pane.
    m_status.clear();
    m_view->OnCommand(ID_STOP);
    EXPECT_FALSE(m_view->m_bSimulate);
    ASSERT_EQ(m_status.size(), 2u);
    EXPECT_EQ(m_status[0].first, 2);
    EXPECT_EQ(m_status[1].second, platform::FromUnicode(app::LoadString(IDS_MODE_STOPPED)));
    EXPECT_EQ(m_status[0].second, platform::FromUnicode(app::LoadString(IDS_MODE_STOPPED)))
        << "leaving simulation no longer says it runs";

    // Being online disables simulation, run and setting the clock. The flag goes back to 0 so the
    // view is offline again when the fixture ends.
    m_view->m_bOnline = 1;
    EXPECT_FALSE(m_view->CommandStateOf(ID_SIMULATION)->enabled);
    EXPECT_FALSE(m_view->CommandStateOf(ID_RUN)->enabled);
    EXPECT_FALSE(m_view->CommandStateOf(ID_SET_CLOCK)->enabled);
    m_view->m_bOnline = 0;
}

TEST_F(SimulationView, TenMinuteTimerRunsOnTheViewsClock)
{
    Add(ITEM_INPUT, "I01", 100, 100);
    const int nTimer = Add(ITEM_TIMER, "B01", 300, 100);
    auto &timer = dynamic_cast<CTimer &>(*m_view->m_items.GetAt(nTimer));
    // Base 3 counts in minutes, so the preset of 10 is 600000 ms, or 1500 periods of 400 ms after
    // the step that starts the timer.
    timer.m_nTimeBase1 = 3;
    timer.m_fPreset1 = 10.0f;
    Join("I01", "0", "B01", "1");
    m_view->OnSimulation();
    ClickBlock("I01");
    Steps(); // the timer starts here
    // Stops 1 ms before the 1500th period, with 599.6 s timed. The last millisecond brings the
    // final timing tick and a step at the same moment; if the step ran first, the output would
    // come 400 ms late.
    m_view->AdvanceClock(10 * 60 * 1000 - 1);
    EXPECT_EQ(timer.m_nState, 0);
    m_view->AdvanceClock(1);
    EXPECT_EQ(timer.m_nState, 1) << "timing runs before the step that falls due with it";
    m_view->OnSimulation();
}

TEST_F(SimulationView, CaptionsShowTheCurrentTimerAndCounterValues)
{
    Add(ITEM_INPUT, "I01", 100, 100);
    auto &timer = dynamic_cast<CTimer &>(*m_view->m_items.GetAt(Add(ITEM_TIMER, "B01", 300, 100)));
    timer.m_nTimeBase1 = 1;
    timer.m_fPreset1 = 5.0f;
    auto &counter = dynamic_cast<CCounter &>(*m_view->m_items.GetAt(Add(ITEM_COUNTER, "B02", 300, 300)));
    counter.m_nPreset = 9;
    Join("I01", "0", "B01", "1");
    Join("I01", "0", "B02", "1");
    m_view->OnSimulation();
    Steps(); // counting starts from an input that is off
    ClickBlock("I01");
    // The first of the three steps sees the rising edge and starts the timer, and the other two
    // add 0.4 s each, hence 0.8. The counter sees that edge once and stays at 1 while the input
    // remains on.
    Steps(3);
    Render();
    EXPECT_NE(timer.m_strExtra.find("Cur Value1:  0.8"), std::string::npos) << timer.m_strExtra;
    EXPECT_NE(counter.m_strExtra.find("Cur Value: 1"), std::string::npos) << counter.m_strExtra;
    m_view->OnSimulation();
    Render();
    EXPECT_NE(timer.m_strExtra.find("Cur Value1:  0.0"), std::string::npos) << timer.m_strExtra;
}

// A comparator shows the values its run compares while the diagram runs, in its caption and, not
// to be edited, in its dialog; after the run both show its own values again, and the project is as
// it was.
TEST_F(SimulationView, AComparatorShowsItsOwnValuesAgainAfterTheRun)
{
    Add(ITEM_INPUT, "I01", 100, 100);
    Add(ITEM_AINPUT, "Ai01", 100, 220);
    Add(ITEM_AINPUT, "Ai02", 100, 340);
    auto &compare =
        dynamic_cast<CAnalogCompare &>(*m_view->m_items.GetAt(Add(ITEM_ANALOG_COMPARE, "B01", 300, 200)));
    // In mode 1 the block is on while value 1 is at most value 2. Its own 1.5 and 4.5 differ from
    // the wired 3 and 6.25, so each check can tell which pair is shown.
    compare.m_nMode = 1;
    compare.m_fValue1 = 1.5f;
    compare.m_fValue2 = 4.5f;
    dynamic_cast<CAinput &>(Block("Ai01")).m_fValue = 3.0f;
    dynamic_cast<CAinput &>(Block("Ai02")).m_fValue = 6.25f;
    Join("I01", "0", "B01", "1");
    Join("Ai01", "0", "B01", "2");
    Join("Ai02", "0", "B01", "3");
    // With the history emptied and the flag cleared, the later CanUndo() and IsModified() checks
    // catch a change made by the run or by closing the dialog with OK.
    m_view->ResetUndoHistory();
    m_doc.SetModifiedFlag(false);

    // The dialog's two value fields as shown, and whether they can be edited; closed with OK.
    struct Shown
    {
        QString value1;
        QString value2;
        bool bEditable = false;
    };
    const auto openDialog = [&] {
        Shown shown;
        platform::ScopedDialogScript script;
        // Queued before the double click, because the modal dialog runs inside DoubleClick() and
        // accept() is what lets that call return. The fields are found by object name, which is
        // the resource id written as a decimal number.
        script.Then([&](QDialog &d) {
            const auto *edit1 = d.findChild<QLineEdit *>(QString::number(IDC_COMPARE_VALUE1));
            const auto *edit2 = d.findChild<QLineEdit *>(QString::number(IDC_COMPARE_VALUE2));
            if (edit1 != nullptr && edit2 != nullptr)
                shown = {edit1->text(), edit2->text(), edit1->isEnabled() && edit2->isEnabled()};
            d.accept();
        });
        DoubleClick(At(compare.m_nX + 30, compare.m_nY + 30));
        EXPECT_EQ(script.Dialogs().size(), 1);
        return shown;
    };

    m_view->OnCommand(ID_RUN);
    ClickBlock("I01");
    Steps(2);
    Render();
    EXPECT_NE(compare.m_strExtra.find("Cur Value1: 3.00"), std::string::npos) << compare.m_strExtra;
    EXPECT_NE(compare.m_strExtra.find("Cur Value2: 6.25"), std::string::npos) << compare.m_strExtra;
    EXPECT_EQ(compare.m_nState, 1);
    const Shown running = openDialog();
    EXPECT_EQ(running.value1, "3");
    EXPECT_EQ(running.value2, "6.25");
    EXPECT_FALSE(running.bEditable) << "the run's values are not the block's to edit";

    m_view->OnCommand(ID_STOP);
    Render();
    EXPECT_NE(compare.m_strExtra.find("Cur Value1: 1.50"), std::string::npos) << compare.m_strExtra;
    EXPECT_NE(compare.m_strExtra.find("Cur Value2: 4.50"), std::string::npos) << compare.m_strExtra;
    EXPECT_FLOAT_EQ(compare.m_fValue1, 1.5f);
    EXPECT_FLOAT_EQ(compare.m_fValue2, 4.5f);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_FALSE(m_view->CanUndo());

    const Shown stopped = openDialog();
    EXPECT_EQ(stopped.value1, "1.5");
    EXPECT_EQ(stopped.value2, "4.5");
    EXPECT_TRUE(stopped.bEditable);
    EXPECT_FALSE(m_doc.IsModified());
}

// All mode-7 counters share timer 5: enabling one restarts the window of all, disabling one stops
// it for all.
TEST_F(SimulationView, RateCountersShareTheWindowTimer)
{
    Add(ITEM_INPUT, "I01", 100, 100);
    Add(ITEM_INPUT, "I02", 100, 220);
    Add(ITEM_COUNTER, "B01", 300, 100);
    Add(ITEM_COUNTER, "B02", 300, 220);
    // The test lasts 1.7 s, far less than the 10 s window, so no window ends and m_fCurFixedTime
    // only grows with the ticks of timer 5.
    for (const char *name : {"B01", "B02"}) {
        dynamic_cast<CCounter &>(Block(name)).m_nMode = 7;
        dynamic_cast<CCounter &>(Block(name)).m_fFixedTime = 10.0f;
    }
    Join("I01", "0", "B01", "2");
    Join("I02", "0", "B02", "2");
    const auto windowTime = [&] { return dynamic_cast<CCounter &>(Block("B01")).m_fCurFixedTime; };
    m_view->OnSimulation();
    ClickBlock("I01");
    Steps(); // 400 ms: B01's window starts
    EXPECT_EQ(m_view->TimerPeriod(5), 500);
    m_view->AdvanceClock(300);
    ClickBlock("I02");
    m_view->AdvanceClock(100); // 800 ms: B02's window starts, and B01's first tick moves to 1300 ms
    // The clock now stands at 1299 ms. Had B02 not restarted the timer, a tick would have come at
    // 400 + 500 = 900 ms and the window time would already read 0.5.
    m_view->AdvanceClock(499);
    EXPECT_FLOAT_EQ(windowTime(), 0.0f);
    m_view->AdvanceClock(1);
    EXPECT_FLOAT_EQ(windowTime(), 0.5f);
    ClickBlock("I02");
    Steps();
    EXPECT_FALSE(m_view->IsTimerSet(5)) << "B02 switched off stops B01's window too";
    m_view->OnSimulation();
}

// A loop among function blocks reaches the simulator only from a file or an upload.
TEST_F(SimulationView, FeedbackLoopFromAProjectFileDoesNotStopTheStep)
{
    const CModelInfo model = MakeTestModel(12);
    EditProject source = MakeEditProject(model);
    CQuillPCView &v = *source.view;
    source.doc->AttachView(&v, nullptr);
    AddTestBlock(v, ITEM_INPUT, "I01", 100, 100);
    AddTestBlock(v, ITEM_OR, "B01", 300, 100);
    AddTestBlock(v, ITEM_AND, "B02", 500, 100);
    AddTestBlock(v, ITEM_OUTPUT, "Q01", 700, 100);
    AddTestWire(v, "I01", "0", "B01", "1");
    // The OR feeds the AND, and the AND feeds the second input of the OR, so once on the pair
    // keeps itself on. The unwired inputs of the AND do not hold it off.
    AddTestWire(v, "B01", "0", "B02", "1");
    AddTestWire(v, "B02", "0", "B01", "2");
    AddTestWire(v, "B02", "0", "Q01", "1");
    projectfile::LoadResult loaded = projectfile::ReadProject(source.doc->Serialize(), {model});
    ASSERT_TRUE(loaded.project);

    // The three lists move together, because pins and wires belong to the blocks they were loaded
    // with; one left behind would not match the others.
    m_view->m_items = std::move(loaded.project->items);
    m_view->m_pins = std::move(loaded.project->pins);
    m_view->m_wires = std::move(loaded.project->wires);
    ASSERT_EQ(m_view->FindFeedbackLoop(), "B01");
    m_view->OnSimulation();
    ClickBlock("I01");
    Steps(3);
    EXPECT_EQ(Block("Q01").m_nState, 1);
    ClickBlock("I01");
    Steps();
    EXPECT_EQ(Block("Q01").m_nState, 1) << "the loop holds itself";
    m_view->OnSimulation();
}

// A dialog used during the run (page count, comment table, a block's properties) takes an undo
// step; the step holds the diagram as leaving the run leaves it, so undo and redo after leaving
// bring back no run values and no run colours.
TEST_F(SimulationView, StepsTakenWhileSimulatingHoldTheDiagramAtRest)
{
    Add(ITEM_INPUT, "I01", 100, 100);
    Add(ITEM_COUNTER, "B01", 300, 100);
    Add(ITEM_COUNTER, "B02", 300, 300);
    dynamic_cast<CCounter &>(Block("B01")).m_nPreset = 9;
    dynamic_cast<CCounter &>(Block("B02")).m_nPreset = 9;
    dynamic_cast<CCounter &>(Block("B02")).m_nMode = 3; // its count is kept over a stop
    Join("I01", "0", "B01", "1");
    Join("I01", "0", "B02", "1");
    m_view->ResetUndoHistory();

    m_view->OnSimulation();
    Steps(); // counting starts from an input that is off
    // Five clicks set I01 to on, off, on, off, on. Three rising edges bring both counters to 3,
    // and the odd number ends with the input on and its wire highlighted, so there are run values
    // and colours that could leak into the step.
    for (int n = 0; n < 5; ++n) {
        ClickBlock("I01");
        Steps();
    }
    ASSERT_EQ(dynamic_cast<CCounter &>(Block("B01")).m_nCurrent, 3);
    ASSERT_NE(m_view->m_wires[0].m_bHighlight, 0);
    // Taken while the run is on, so this is the step redo brings back; undo goes to the state
    // recorded by ResetUndoHistory().
    m_view->PushUndoState();
    m_view->OnSimulation();
    const int nKept = dynamic_cast<CCounter &>(Block("B02")).m_nCurrent;
    ASSERT_EQ(nKept, 3);

    // Undo has to come first, or there would be nothing to redo. It shows the diagram before the
    // run with both counts 0; redo shows it after leaving, where the mode 3 counter keeps its 3
    // and the other is back at 0.
    for (const bool bRedo : {false, true}) {
        SCOPED_TRACE(bRedo ? "redo" : "undo");
        if (bRedo)
            m_view->OnEditRedo();
        else
            m_view->OnEditUndo();
        EXPECT_EQ(dynamic_cast<CCounter &>(Block("B01")).m_nCurrent, 0);
        EXPECT_EQ(dynamic_cast<CCounter &>(Block("B02")).m_nCurrent, bRedo ? nKept : 0) << "as leaving kept it";
        for (const CWire &wire : m_view->m_wires) {
            EXPECT_EQ(wire.m_bHighlight, 0);
            EXPECT_EQ(wire.m_bSimulation, 0);
        }
        for (const CPinInfo &pin : m_view->m_pins)
            EXPECT_EQ(pin.m_nLevel, 0) << pin.m_strOwner;
        EXPECT_EQ(SimulationGreen(Render()), 0);
        EXPECT_NE(Block("B01").m_strExtra.find("Cur Value: 0"), std::string::npos) << Block("B01").m_strExtra;
    }
}

// Every tool command ends the simulation first and then arms its tool; leaving disarms any tool
// the run was left with.
TEST_F(SimulationView, ToolCommandsLeaveTheSimulationAndLeavingDisarms)
{
    struct Case
    {
        // The tool number and armed flag are what the view must hold after the command. The logic
        // palette arms the same tool 24 as the AND tool, and the pointer is the one case that
        // leaves nothing armed.
        const char *what;
        int nCommand;
        int nTool;
        int bArmed;
    };
    const Case cases[] = {
        {"a block tool", ID_TOOL_AND, 24, 1},
        {"the high-speed input tool", ID_TOOL_HSINPUT, 4, 1},
        {"a palette", ID_PALETTE_LOGIC, 24, 1},
        {"the text tool", ID_TOOL_TEXT, 1, 1},
        {"the wire tool", ID_TOOL_WIRE, 35, 1},
        {"the pointer", ID_TOOL_POINTER, 0, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        m_view->OnCommand(ID_SIMULATION);
        ASSERT_TRUE(m_view->m_bSimulate);
        m_view->OnCommand(c.nCommand);
        EXPECT_FALSE(m_view->m_bSimulate);
        EXPECT_EQ(m_view->m_nTool, c.nTool);
        EXPECT_EQ(m_view->m_bToolArmed, c.bArmed);
        m_view->OnToolPointer();
    }

    // The split tool is disabled while simulating and changes nothing.
    Add(ITEM_INPUT, "I01", 100, 100);
    Add(ITEM_OUTPUT, "Q01", 300, 100);
    Join("I01", "0", "Q01", "1");
    m_view->OnCommand(ID_SIMULATION);
    m_view->OnCommand(ID_TOOL_SPLIT);
    EXPECT_TRUE(m_view->m_bSimulate);
    EXPECT_EQ(m_view->m_nTool, -1);

    // A tool armed during the run is dropped by leaving: clicks select again.
    m_view->m_nTool = 24;
    // Both fields are set by hand, because a tool command would end the simulation before arming
    // its tool.
    m_view->m_bToolArmed = 1;
    m_view->OnCommand(ID_SIMULATION);
    EXPECT_EQ(m_view->m_nTool, 0);
    EXPECT_EQ(m_view->m_bToolArmed, 0);
    EXPECT_TRUE(m_view->CommandStateOf(ID_TOOL_POINTER)->checked);
    // A tool still armed would place a block on the next click; an unchanged count with Q01 as the
    // single selected item shows that the click selects.
    const int nBlocks = m_view->m_items.GetCount();
    ClickBlock("Q01");
    EXPECT_EQ(m_view->m_items.GetCount(), nBlocks);
    ASSERT_EQ(m_view->m_nSelItems, 1);
    EXPECT_EQ(m_view->m_selItems.front(), m_view->m_items.FindByName("Q01"));
}

// The close question of a project window pauses every simulation timer while it is up, the
// windows of mode-7 counters (timer 5) included, and a declined question resumes them.
TEST_F(SimulationView, CloseQuestionPausesEverySimulationTimer)
{
    CChildFrame frame;
    auto *pView = new CQuillPCView;
    frame.setWidget(pView); // the frame owns it
    pView->SetDocument(&m_doc);
    pView->UseManualClock();
    for (const bool bWindow : {true, false}) {
        SCOPED_TRACE(bWindow ? "a counter window runs" : "no counter window");
        pView->OnSimulation();
        if (bWindow)
            pView->StartViewTimer(viewtimers::kFixedTime);
        // Filled while the question is up and read after it is gone: the script runs inside
        // OnClose(), and reject() declines the question, so OnClose() returns false.
        std::vector<int> whileAsked;
        {
            platform::ScopedDialogScript script;
            script.Then([&](QDialog &dialog) {
                whileAsked = pView->ActiveTimers();
                dialog.reject();
            });
            EXPECT_FALSE(frame.OnClose());
        }
        EXPECT_TRUE(whileAsked.empty()) << "timer " << (whileAsked.empty() ? 0 : whileAsked.front());
        EXPECT_TRUE(pView->m_bSimulate);
        EXPECT_EQ(pView->TimerPeriod(1), 400);
        EXPECT_EQ(pView->TimerPeriod(2), 400);
        // Resuming brings back just the timers that ran before. Without a counter window timer 5
        // stays off, which reads as period 0.
        EXPECT_EQ(pView->TimerPeriod(5), bWindow ? 500 : 0);
        pView->OnSimulation();
    }
}

} // namespace
