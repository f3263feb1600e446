// The simulation panels in a real view on the offscreen platform: they open with the run, set
// inputs the diagram follows, and go when the run ends.
#include "view/ViewFixture.h"

#include "dialogs/HoverButton.h"
#include "dialogs/MaskedEdit.h"
#include "dialogs/NamedFunctionDlgs.h"
#include "res/resource.h"
#include "sim/PanelLogic.h"
#include "sim/SimPanels.h"
#include "support/EditProject.h"
#include "support/WindowMouse.h"

#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Drives the simulation panels through a real view and checks that a value set in one place
// reaches the others: the panel, the input and output image in m_view->m_sim, the blocks of the
// diagram and the other open windows. A typical test adds blocks, starts a run with OnSimulation
// or ID_SIMULATION, acts on a panel or on the diagram, and reads the result back. The same command
// ends the run, and what a block shows then returns to its own value. Time moves only through
// Steps, so results that need the simulator appear after that call, while clicks and typed values
// are checked at once. Tests that open a panel without a run, or set m_bSimulate or m_bOnline by
// hand, close the panels and clear the flag themselves.
class SimPanels : public ViewFixture
{
protected:
    void SetUp() override
    {
        // The base fixture comes first, because the next lines already use the view and the
        // document.
        ViewFixture::SetUp();
        m_view->UseManualClock();
        // The small unit with analog inputs unless a test says otherwise.
        m_doc.m_nModelFlags = 0;
    }

    // Returns the number of the new item, the same number that ShowValueDialog takes and the value
    // dialog keeps in m_nItem.
    int Add(int nType, const std::string &name, int x, int y) { return AddTestBlock(*m_view, nType, name, x, y); }
    // The direction tells equal pin names apart: 1 looks for an output pin of the first block, 0
    // for an input pin of the second.
    void Join(const std::string &from, const std::string &fromPin, const std::string &to, const std::string &toPin)
    {
        Wire(PinOf(from, fromPin, 1), PinOf(to, toPin, 0));
    }
    // The block must have been added before, since the item found is dereferenced directly.
    CItemBase &Block(const std::string &name) { return *m_view->m_items.GetAt(m_view->m_items.FindByName(name)); }
    void ClickBlock(const std::string &name)
    {
        const CItemBase &item = Block(name);
        // The point lies 30 units right of and below the block's position, so a block added at
        // 100, 100 is clicked at 130, 130.
        ClickPage(item.m_nX + 30, item.m_nY + 30);
    }
    // One simulator step is 400 ms of the manual clock, so Steps(2) advances it by 800 ms in a
    // single call.
    void Steps(int n = 1) { m_view->AdvanceClock(400 * n); }
    bool Checked(int nId) const { return m_view->CommandStateOf(nId)->checked; }
    bool Enabled(int nId) const { return m_view->CommandStateOf(nId)->enabled; }

    // Needs an open I/O panel. A failed ASSERT leaves only this helper, not the calling test,
    // which goes on with its next line.
    void ClickIo(int nId)
    {
        auto *button = qobject_cast<QToolButton *>(m_view->m_pIOSimDlg->Control(nId));
        ASSERT_NE(button, nullptr) << nId;
        button->click();
    }
    // setText replaces the whole text in one go and signals textChanged, not textEdited; setting
    // the text already there signals nothing. The panels therefore see one change per call, not
    // one per character.
    static void Type(QWidget *edit, const QString &text)
    {
        auto *line = qobject_cast<QLineEdit *>(edit);
        ASSERT_NE(line, nullptr);
        line->setText(text);
    }
    // The control must be a line edit, as the result of the cast is used directly.
    static QString TextOf(QWidget *edit) { return qobject_cast<QLineEdit *>(edit)->text(); }
};

TEST_F(SimPanels, EnteringOpensThePanelsAndLeavingDestroysThem)
{
    m_doc.m_nModelFlags = 0;
    EXPECT_FALSE(Enabled(ID_IO_PANEL));
    EXPECT_FALSE(Enabled(ID_ANALOG_PANEL));
    m_view->OnCommand(ID_SIMULATION);
    ASSERT_TRUE(m_view->m_pIOSimDlg);
    EXPECT_TRUE(m_view->m_pIOSimDlg->isVisible());
    ASSERT_TRUE(m_view->m_pAnalogInputDlg);
    EXPECT_TRUE(m_view->m_pAnalogInputDlg->isVisible());
    EXPECT_EQ(m_view->m_pAnalogInputDlg->ChannelCount(), 2) << "the small unit has two channels";
    // Both belong to the view's window, so a click on the diagram leaves them in front of it.
    EXPECT_EQ(m_view->m_pAnalogInputDlg->parentWidget(), m_view.get());
    EXPECT_EQ(m_view->m_pIOSimDlg->parentWidget(), m_view.get());
    // IDC_AIN_EDIT_1 + 2 is the field of a third channel, which the small unit lacks. isVisibleTo
    // asks whether the field itself was hidden, whatever the state of the panel around it.
    EXPECT_FALSE(m_view->m_pAnalogInputDlg->Control(IDC_AIN_EDIT_1 + 2)->isVisibleTo(m_view->m_pAnalogInputDlg.get()));
    EXPECT_FALSE(m_view->m_pAnalogSimDlg) << "a model without Ai05 to Ai08";
    EXPECT_FALSE(m_view->m_pHSInputSetDlg) << "a model without high-speed inputs";
    EXPECT_FALSE(m_view->m_pTogglePanelDlg);
    EXPECT_TRUE(m_view->m_analogEcho);
    for (int nId : {ID_IO_PANEL, ID_ANALOG_PANEL}) {
        EXPECT_TRUE(Enabled(nId)) << nId;
        EXPECT_TRUE(Checked(nId)) << nId;
    }
    EXPECT_FALSE(Enabled(ID_ANALOG_SIM_PANEL));
    // The command is sent although it is disabled, to show that the handler checks the model
    // itself and does not rely on the menu state.
    m_view->OnCommand(ID_ANALOG_SIM_PANEL);
    EXPECT_FALSE(m_view->m_pAnalogSimDlg) << "the command refuses it too";
    EXPECT_FALSE(Enabled(ID_TOGGLE_PANEL));
    EXPECT_FALSE(Enabled(ID_HSINPUT_PANEL));

    // The I/O panel's command: hide by destroying, create again, and show a hidden one.
    m_view->OnCommand(ID_IO_PANEL);
    // The pointer is empty, not just the window hidden: the command on a visible panel destroys
    // it.
    EXPECT_FALSE(m_view->m_pIOSimDlg);
    EXPECT_FALSE(Checked(ID_IO_PANEL));
    m_view->OnCommand(ID_IO_PANEL);
    ASSERT_TRUE(m_view->m_pIOSimDlg);
    // Hidden from outside, the panel still exists. The command has to go by visibility and not by
    // the pointer, or it would destroy the panel here instead of showing it.
    m_view->m_pIOSimDlg->hide();
    m_view->OnCommand(ID_IO_PANEL);
    EXPECT_TRUE(m_view->m_pIOSimDlg && m_view->m_pIOSimDlg->isVisible());

    m_view->OnCommand(ID_SIMULATION);
    EXPECT_FALSE(m_view->m_pIOSimDlg);
    EXPECT_FALSE(m_view->m_pAnalogInputDlg);
    EXPECT_FALSE(m_view->m_pAnalogSimDlg);
    EXPECT_FALSE(m_view->m_pValueDlg);
    EXPECT_FALSE(m_view->m_analogEcho) << "no echo without the panel";
}

TEST_F(SimPanels, HighSpeedModelsOpenNoAnalogInputPanelAndThePanelModeKeepsTheIoPanelHidden)
{
    m_doc.m_nModelFlags = 8;
    // The flag is set directly, before the run starts, so what follows comes from OnSimulation
    // alone and not from the ID_VIEW_PANEL command.
    m_view->m_bPanelMode = 1;
    m_view->OnSimulation();
    ASSERT_TRUE(m_view->m_pIOSimDlg);
    EXPECT_FALSE(m_view->m_pIOSimDlg->isVisible());
    EXPECT_FALSE(m_view->m_pAnalogInputDlg);
    ASSERT_TRUE(m_view->m_pHSInputSetDlg);
    EXPECT_TRUE(m_view->m_pHSInputSetDlg->isVisible());
    m_view->OnSimulation();
    m_view->m_bPanelMode = 0;
    EXPECT_FALSE(m_view->m_pHSInputSetDlg);
}

TEST_F(SimPanels, PanelButtonsSwitchInputsAndTheDiagramFollows)
{
    Add(ITEM_INPUT, "I01", 100, 100);
    Add(ITEM_INPUT, "I02", 100, 220);
    Add(ITEM_AND, "B01", 300, 160);
    Add(ITEM_OUTPUT, "Q01", 500, 160);
    Join("I01", "0", "B01", "1");
    Join("I02", "0", "B01", "2");
    Join("B01", "0", "Q01", "1");
    m_view->OnSimulation();
    CIOSimDlg &panel = *m_view->m_pIOSimDlg;

    ClickIo(IDC_IOSIM_I_FIRST);
    // Checked before any step: the click itself changes the block, the image and the button. Only
    // the output has to wait for the simulator.
    EXPECT_EQ(Block("I01").m_nState, 1);
    EXPECT_EQ(m_view->m_sim.m_ioI[0], 1);
    EXPECT_EQ(panel.ShownState(IDC_IOSIM_I_FIRST), 1);
    ClickIo(IDC_IOSIM_I_FIRST + 1);
    Steps();
    // I01 and I02 are both 1 by now, so the AND gives 1 and one step carries it through to Q01 and
    // its lamp.
    EXPECT_EQ(Block("Q01").m_nState, 1);
    EXPECT_EQ(panel.ShownState(IDC_IOSIM_Q_FIRST), 1) << "the lamp follows the step";

    ClickIo(IDC_IOSIM_I_FIRST);
    Steps();
    EXPECT_EQ(Block("Q01").m_nState, 0);
    EXPECT_EQ(panel.ShownState(IDC_IOSIM_Q_FIRST), 0);
    EXPECT_EQ(panel.ShownState(IDC_IOSIM_I_FIRST), 0);

    // A click on the diagram shows on the panel at once.
    ClickBlock("I02");
    // I02 has been on since its panel button was clicked, so this click on the block turns it off,
    // and the panel shows 0 without a step.
    EXPECT_EQ(panel.ShownState(IDC_IOSIM_I_FIRST + 1), 0);
    // Inputs 7 and 8 are not there on the small unit.
    ClickIo(IDC_IOSIM_I_FIRST + 6);
    EXPECT_EQ(m_view->m_sim.m_ioI[6], 0);
}

TEST_F(SimPanels, MarkersSwitchOnlineAndAreWrittenToTheController)
{
    Add(ITEM_MARKER, "M03", 100, 100);
    std::vector<std::pair<std::string, int>> writes;
    // The hook refers to the local vector, so it may be called only while this test body runs.
    m_view->m_writeBitToDevice = [&](const std::string &name, int n) { writes.emplace_back(name, n); };
    m_view->m_bOnline = 1;
    // No run is started, so the panel is opened by its own handler and has to be destroyed by hand
    // at the end.
    m_view->OnIOSimPanel();
    ClickIo(IDC_IOSIM_M_FIRST + 2);
    ClickIo(IDC_IOSIM_I_FIRST);
    EXPECT_EQ(Block("M03").m_nState, 1);
    EXPECT_EQ(m_view->m_sim.m_ioM[2], 1);
    EXPECT_EQ(m_view->m_sim.m_ioI[0], 0) << "inputs move only in simulation";
    // The list holds exactly one entry, so the click on the input wrote nothing to the controller.
    // The marker goes out by block name with its new state.
    EXPECT_EQ(writes, (std::vector<std::pair<std::string, int>>{{"M03", 1}}));
    m_view->DestroySimulationPanels();
    m_view->m_bOnline = 0;
}

TEST_F(SimPanels, AnalogChannelsEchoOnInputsNineToTwelve)
{
    Add(ITEM_INPUT, "I09", 100, 100);
    // I0A is the tenth input: its echo is m_ioI[9], and it follows analog channel 2 as I09 follows
    // channel 1.
    Add(ITEM_INPUT, "I0A", 100, 220);
    Add(ITEM_AINPUT, "Ai01", 100, 340);
    m_view->OnSimulation();
    CAnalogInputDlg &analog = *m_view->m_pAnalogInputDlg;
    QWidget *edit = analog.Control(IDC_AIN_EDIT_1);
    // Reads the image anew at each call; index 8 is input 9, the echo of channel 1.
    const auto echo = [&] { return m_view->m_sim.m_ioI[8]; };

    Type(edit, "9.98");
    // The echo has hysteresis. 9.98 switches it on, 7 leaves it on, 4.99 switches it off, and 9.97
    // is still too low to switch it on again. A single threshold would fail at 7 or at 9.97.
    EXPECT_EQ(echo(), 1);
    EXPECT_EQ(Block("I09").m_nState, 1);
    EXPECT_FLOAT_EQ(m_view->m_sim.m_fAnalogIn[0], 9.98f);
    EXPECT_FLOAT_EQ(dynamic_cast<CAinput &>(Block("Ai01")).m_fRunValue, 9.98f);
    EXPECT_FLOAT_EQ(dynamic_cast<CAinput &>(Block("Ai01")).m_fValue, 0.0f) << "the block keeps its own value";
    // The lamps come in pairs, on then off for each channel: offset 0 is channel 1 on, 1 is
    // channel 1 off, and 3 is channel 2 off.
    EXPECT_EQ(qobject_cast<CHoverButton *>(analog.Control(IDC_AIN_LAMP_FIRST))->m_bDown, 1);
    Type(edit, "7");
    EXPECT_EQ(echo(), 1);
    Type(edit, "4.99");
    EXPECT_EQ(echo(), 0);
    EXPECT_EQ(qobject_cast<CHoverButton *>(analog.Control(IDC_AIN_LAMP_FIRST + 1))->m_bDown, 1);
    Type(edit, "9.97");
    EXPECT_EQ(echo(), 0);

    // The I/O panel's input 9 moves the channel, and the analog panel shows it.
    ClickIo(IDC_IOSIM_I_FIRST + 8);
    // Switching the input writes a voltage to the channel, not just the bit: 9.98 for on and 4.99
    // for off, the values at which the echo itself changes.
    EXPECT_FLOAT_EQ(m_view->m_sim.m_fAnalogIn[0], 9.98f);
    EXPECT_EQ(analog.m_bDigital[0], 1);
    EXPECT_EQ(TextOf(edit), "9.98");
    ClickIo(IDC_IOSIM_I_FIRST + 8);
    EXPECT_FLOAT_EQ(m_view->m_sim.m_fAnalogIn[0], 4.99f);
    EXPECT_EQ(analog.m_bDigital[0], 0);

    // So does a click on I0A in the diagram, for channel 2.
    ClickBlock("I0A");
    EXPECT_EQ(analog.m_bDigital[1], 1);
    EXPECT_EQ(TextOf(analog.Control(IDC_AIN_EDIT_1 + 1)), "9.98");
    // The I/O panel follows a click on the diagram too, so the block, the channel and both panels
    // agree.
    EXPECT_EQ(m_view->m_pIOSimDlg->ShownState(IDC_IOSIM_I_FIRST + 9), 1);

    // A lamp sets its channel.
    qobject_cast<QPushButton *>(analog.Control(IDC_AIN_LAMP_FIRST + 3))->click();
    EXPECT_FLOAT_EQ(m_view->m_sim.m_fAnalogIn[1], 4.99f);
    EXPECT_EQ(m_view->m_sim.m_ioI[9], 0);
}

// A quick user's double click on an echo lamp (press, release, press, release, as the window
// system gives them to the panel) is two clicks, both of which reach the panel: the second sets the
// channel again after the value was changed in between.
TEST_F(SimPanels, ADoubleClickOnAnEchoLampIsTwoClicks)
{
    Add(ITEM_AINPUT, "Ai01", 100, 340);
    m_view->OnSimulation();
    ASSERT_TRUE(m_view->m_pAnalogInputDlg);
    CAnalogInputDlg &analog = *m_view->m_pAnalogInputDlg;
    ASSERT_TRUE(analog.isVisible());
    auto &lamp = *qobject_cast<CHoverButton *>(analog.Control(IDC_AIN_LAMP_FIRST + 1)); // channel 1 off
    int clicks = 0;
    // Qt calls directly connected slots in the order they were connected, so this one runs after
    // any the panel made when it was built. The first click sets 4.99, then this slot puts 7.0 in
    // its place. Had the second click been lost, the channel would stay at 7.0.
    QObject::connect(&lamp, &QPushButton::clicked, [&] {
        ++clicks;
        // Between the clicks something else moves the channel: only a second click sets it back.
        if (clicks == 1)
            m_view->m_sim.m_fAnalogIn[0] = 7.0f;
    });
    CWindowMouse mouse;
    mouse.DoubleClick(lamp, lamp.rect().center());
    EXPECT_EQ(clicks, 2);
    EXPECT_FLOAT_EQ(m_view->m_sim.m_fAnalogIn[0], 4.99f) << "the second click set the channel";
    m_view->DestroySimulationPanels();
}

TEST_F(SimPanels, AnAnalogInputPanelOpenedOnAnEchoThatIsOnKeepsItOn)
{
    // The flag is set by hand instead of starting a run, so the panel finds the voltage and the
    // echo bit exactly as they are set here.
    m_view->m_bSimulate = 1;
    // 7 V lies inside the hysteresis: the echo keeps the state the image gives it.
    m_view->m_sim.m_fAnalogIn[0] = 7.0f;
    m_view->m_sim.m_ioI[8] = 1;
    m_view->OnAnalogValueDialog();
    ASSERT_TRUE(m_view->m_pAnalogInputDlg);
    // 7 V alone says neither on nor off, so the panel can only have taken this state from
    // m_ioI[8].
    EXPECT_EQ(m_view->m_pAnalogInputDlg->m_bDigital[0], 1);
    EXPECT_EQ(m_view->m_sim.m_ioI[8], 1);
    EXPECT_EQ(TextOf(m_view->m_pAnalogInputDlg->Control(IDC_AIN_EDIT_1)), "7.00");
    m_view->DestroySimulationPanels();
    m_view->m_bSimulate = 0;
}

TEST_F(SimPanels, AnalogSimulationPanelSetsInputsFiveToEight)
{
    // With eight analog inputs the model has Ai05 to Ai08, and the run opens the panel for them.
    m_doc.m_pModel->m_nAnalogInputs = 8;
    Add(ITEM_AINPUT, "Ai07", 100, 100);
    m_view->OnSimulation();
    ASSERT_TRUE(m_view->m_pAnalogSimDlg);
    EXPECT_TRUE(Enabled(ID_ANALOG_SIM_PANEL));
    EXPECT_TRUE(Checked(ID_ANALOG_SIM_PANEL));
    CAnalogSimDlg &panel = *m_view->m_pAnalogSimDlg;
    // Slider positions are hundredths of a volt, so 250 gives 2.50. The third slider is Ai07,
    // index 6 of the image, because the panel's first channel is index 4.
    panel.OnHScroll(simpanels::kThumbTrack, 250, IDC_ASIM_SLIDER_1 + 2);
    EXPECT_EQ(TextOf(panel.Control(IDC_ASIM_EDIT_3)), "2.50");
    EXPECT_FLOAT_EQ(m_view->m_sim.m_fAnalogIn[6], 2.5f);
    EXPECT_FLOAT_EQ(dynamic_cast<CAinput &>(Block("Ai07")).m_fRunValue, 2.5f);
    // A page is one volt, added to the present 2.5. The position passed along, 0, plays no part in
    // the result.
    panel.OnHScroll(simpanels::kPageRight, 0, IDC_ASIM_SLIDER_1 + 2);
    EXPECT_FLOAT_EQ(m_view->m_sim.m_fAnalogIn[6], 3.5f);
    Type(panel.Control(IDC_ASIM_EDIT_1), "1.25");
    EXPECT_FLOAT_EQ(m_view->m_sim.m_fAnalogIn[4], 1.25f);
    auto *spin = qobject_cast<CSpinButton *>(panel.Control(IDC_ASIM_SPIN_1));
    ASSERT_NE(spin, nullptr);
    // The spin button follows the typed text in the same hundredths: 1.25 is position 125, and one
    // step up gives 1.26.
    EXPECT_EQ(spin->GetPos(), 125);
    spin->Step(1);
    EXPECT_FLOAT_EQ(m_view->m_sim.m_fAnalogIn[4], 1.26f);
}

// Every window that shows an analog channel shows the value last set in any of them; the block
// shows it while the diagram runs and keeps its own value.
TEST_F(SimPanels, WindowsThatShowAChannelFollowEachOther)
{
    m_doc.m_pModel->m_nAnalogInputs = 8;
    Add(ITEM_AINPUT, "Ai06", 100, 100);
    auto &input = dynamic_cast<CAinput &>(Block("Ai06"));
    // Set before the run starts, since the start copies the block's own value into the channel.
    input.m_fValue = 0.75f;
    m_view->OnSimulation();
    ASSERT_TRUE(m_view->m_pAnalogSimDlg);
    CAnalogSimDlg &upper = *m_view->m_pAnalogSimDlg;
    EXPECT_EQ(TextOf(upper.Control(IDC_ASIM_EDIT_2)), "0.75") << "the run starts from the block's own value";
    ClickBlock("Ai06");
    ASSERT_TRUE(m_view->m_pValueDlg);
    CValueDlg &dlg = *m_view->m_pValueDlg;
    EXPECT_EQ(TextOf(dlg.Control(IDC_VALUE_EDIT)), "0.75");

    Type(dlg.Control(IDC_VALUE_EDIT), "4.2");
    // The other window shows the value with two decimals, whatever was typed. The next lines go
    // the opposite way, from the panel to the dialog.
    EXPECT_EQ(TextOf(upper.Control(IDC_ASIM_EDIT_2)), "4.20");
    Type(upper.Control(IDC_ASIM_EDIT_2), "1.5");
    EXPECT_EQ(TextOf(dlg.Control(IDC_VALUE_EDIT)), "1.50");
    EXPECT_FLOAT_EQ(m_view->m_sim.m_fAnalogIn[5], 1.5f);
    // During the run ShownValue gives the run's value while m_fValue stays at 0.75; after the run
    // it gives m_fValue again.
    EXPECT_FLOAT_EQ(input.ShownValue(), 1.5f);
    EXPECT_FLOAT_EQ(input.m_fValue, 0.75f);
    m_view->OnSimulation();
    EXPECT_FLOAT_EQ(input.ShownValue(), 0.75f);
}

// The value dialog of a high-speed input sets the run's value, which the counter counts and the
// high-speed inputs window shows; the block keeps its own value, and the project is as it was.
TEST_F(SimPanels, ValueDialogSetsAHighSpeedInputsRunValueAndTheCounterFollows)
{
    m_doc.m_nModelFlags = 8;
    const int nHigh = Add(ITEM_HSINPUT, "HS-I01", 100, 100);
    Add(ITEM_INPUT, "I01", 100, 220);
    Add(ITEM_COUNTER, "B01", 300, 160);
    auto &high = dynamic_cast<CHSInput &>(Block("HS-I01"));
    high.m_nValue = 7;
    m_view->m_sim.m_nHSInputSetting = {7, 1};
    auto &counter = dynamic_cast<CCounter &>(Block("B01"));
    counter.m_nMode = 6;
    // Far above the counts reached here, so the count does not get to the preset.
    counter.m_nPreset = 9999;
    Join("HS-I01", "0", "B01", "1");
    Join("I01", "0", "B01", "2");
    // Building the diagram may itself count as editing. Clearing the history and the flag
    // afterwards makes the later checks speak for the dialog and the run alone.
    m_view->ResetUndoHistory();
    m_doc.SetModifiedFlag(false);
    m_view->OnSimulation();
    ClickBlock("I01");
    // Outside panel mode the run does not open this window, so the command does. On a visible
    // window the same command would destroy it.
    m_view->OnCommand(ID_HSINPUT_PANEL);
    ASSERT_TRUE(m_view->m_pHSInputSetDlg);
    CHSInputSetDlg &settings = *m_view->m_pHSInputSetDlg;
    EXPECT_EQ(TextOf(settings.Control(IDC_HSSET_VALUE1)), "7") << "the run starts from the block's value";

    ClickBlock("HS-I01");
    ASSERT_TRUE(m_view->m_pValueDlg);
    CValueDlg &dlg = *m_view->m_pValueDlg;
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.m_nItem, nHigh);
    EXPECT_EQ(TextOf(dlg.Control(IDC_VALUE_EDIT)), "7");

    Type(dlg.Control(IDC_VALUE_EDIT), "250");
    EXPECT_EQ(high.ShownValue(), 250);
    EXPECT_EQ(m_view->m_sim.m_nHSInputValue[0], 250);
    EXPECT_EQ(TextOf(settings.Control(IDC_HSSET_VALUE1)), "250") << "the window shows the input's value";
    EXPECT_EQ(high.m_nValue, 7) << "the block keeps its own value";
    // m_nHSInputSetting holds the project's values and m_nHSInputValue the run's; typing in the
    // dialog during a run may touch only the second.
    EXPECT_EQ(m_view->m_sim.m_nHSInputSetting, (std::array<int, 2>{7, 1}));
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_FALSE(m_view->CanUndo());
    Steps();
    // The count is compared across one whole step, so it does not matter what was counted before:
    // 250 × 0.4 = 100.
    const int nBefore = counter.m_nCurrent;
    Steps();
    EXPECT_EQ(counter.m_nCurrent - nBefore, 100) << "250 per second over a 0.4 s step";

    Type(dlg.Control(IDC_VALUE_EDIT), "1234");
    // The field keeps three digits, so 1234 becomes 123, and that is also the value the input
    // gets.
    EXPECT_EQ(TextOf(dlg.Control(IDC_VALUE_EDIT)), "123");
    EXPECT_EQ(high.ShownValue(), 123);
    // From 950 a page to the right lands on 1000. The slider thus reaches a four-digit value that
    // cannot be typed.
    dlg.m_nPos = 950;
    dlg.OnHScroll(simpanels::kPageRight, 0);
    EXPECT_EQ(high.ShownValue(), 1000);
    EXPECT_EQ(TextOf(settings.Control(IDC_HSSET_VALUE1)), "1000");

    // The window applies the run's values too, and the value dialog follows.
    Type(settings.Control(IDC_HSSET_VALUE1), "300");
    // The button is looked up by object name, which is its control number written as text.
    settings.findChild<QPushButton *>(QString::number(IDC_HSSET_APPLY))->click();
    EXPECT_EQ(high.ShownValue(), 300);
    EXPECT_EQ(TextOf(dlg.Control(IDC_VALUE_EDIT)), "300");
    EXPECT_EQ(high.m_nValue, 7);

    ClickPage(900, 600);
    EXPECT_FALSE(m_view->m_pValueDlg) << "a click on empty space closes it";
    m_view->OnSimulation();
    EXPECT_EQ(high.ShownValue(), 7) << "after the run the block shows its own value";
    EXPECT_NE(high.Caption().find('7'), std::string::npos) << high.Caption();
    EXPECT_EQ(m_view->m_sim.m_nHSInputSetting, (std::array<int, 2>{7, 1}));
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_FALSE(m_view->CanUndo());
    // The end of the run has removed the window, otherwise this command would close it. Opened
    // anew outside a run, it shows the project's 7 and not the run's 300.
    m_view->OnCommand(ID_HSINPUT_PANEL);
    ASSERT_TRUE(m_view->m_pHSInputSetDlg);
    EXPECT_EQ(TextOf(m_view->m_pHSInputSetDlg->Control(IDC_HSSET_VALUE1)), "7");
    m_view->DestroySimulationPanels();
}

// Outside a run the high-speed inputs window sets the project's values: a change is an undo step
// and marks the project modified, the same values again are neither.
TEST_F(SimPanels, HighSpeedInputsWindowChangesTheProjectOutsideARun)
{
    m_doc.m_nModelFlags = 8;
    Add(ITEM_HSINPUT, "HS-I01", 100, 100);
    Add(ITEM_HSINPUT, "HS-I02", 100, 220);
    m_view->ResetUndoHistory();
    m_doc.SetModifiedFlag(false);
    m_view->OnCommand(ID_HSINPUT_PANEL);
    ASSERT_TRUE(m_view->m_pHSInputSetDlg);
    CHSInputSetDlg &settings = *m_view->m_pHSInputSetDlg;
    auto *apply = settings.findChild<QPushButton *>(QString::number(IDC_HSSET_APPLY));
    ASSERT_NE(apply, nullptr);
    // Applied with nothing typed: the handler has to compare the values with the project's before
    // it records an undo step.
    apply->click();
    EXPECT_FALSE(m_doc.IsModified()) << "the values it opened with change nothing";
    EXPECT_FALSE(m_view->CanUndo());

    Type(settings.Control(IDC_HSSET_VALUE1), "250");
    Type(settings.Control(IDC_HSSET_VALUE2), "40");
    apply->click();
    // Apply writes each value twice, to the block and to the view's settings, and the two have to
    // stay equal.
    EXPECT_EQ(dynamic_cast<CHSInput &>(Block("HS-I01")).m_nValue, 250);
    EXPECT_EQ(dynamic_cast<CHSInput &>(Block("HS-I02")).m_nValue, 40);
    EXPECT_EQ(m_view->m_sim.m_nHSInputSetting, (std::array<int, 2>{250, 40}));
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_TRUE(m_view->CanUndo());
    m_view->OnEditUndo();
    // 1 is the value a newly added high-speed input starts with.
    EXPECT_EQ(dynamic_cast<CHSInput &>(Block("HS-I01")).m_nValue, 1);
    m_view->DestroySimulationPanels();
}

// A click on an analog input block in the simulated diagram opens its value dialog, as on a
// high-speed input; the value typed drives the channel.
TEST_F(SimPanels, ClickingAnAnalogInputOpensItsValueDialog)
{
    const int nItem = Add(ITEM_AINPUT, "Ai02", 100, 100);
    Add(ITEM_INPUT, "I01", 100, 220);
    m_view->OnSimulation();
    ClickBlock("Ai02");
    ASSERT_TRUE(m_view->m_pValueDlg);
    CValueDlg &dlg = *m_view->m_pValueDlg;
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.m_nItem, nItem);
    EXPECT_EQ(dlg.m_nType, ITEM_AINPUT);
    Type(dlg.Control(IDC_VALUE_EDIT), "2.5");
    // Ai02 is channel 2, index 1 of the image. The typed value goes to the image and to the
    // block's run value, not to the project.
    EXPECT_NEAR(m_view->m_sim.m_fAnalogIn[1], 2.5f, 1e-6f);
    EXPECT_NEAR(dynamic_cast<CAinput &>(Block("Ai02")).m_fRunValue, 2.5f, 1e-6f);
    EXPECT_FALSE(m_doc.IsModified()) << "the run's value is not the project's";
    ClickPage(900, 600);
    EXPECT_FALSE(m_view->m_pValueDlg);
    m_view->OnSimulation();
}

TEST_F(SimPanels, ValueDialogOfAnAnalogInputKeepsTheSlidersThousandth)
{
    const int nItem = Add(ITEM_AINPUT, "Ai03", 100, 100);
    m_view->m_bSimulate = 1;
    // The dialog is opened directly by item number at a given point, without a click on the block.
    m_view->ShowValueDialog(nItem, {10, 10});
    ASSERT_TRUE(m_view->m_pValueDlg);
    m_view->m_pValueDlg->OnHScroll(simpanels::kThumbTrack, 123);
    // Position 123 gives 1.231, a thousandth more than the plain hundredths. The tolerance of 1e-6
    // is tight enough to reject 1.23.
    EXPECT_NEAR(m_view->m_sim.m_fAnalogIn[2], 1.231f, 1e-6f);
    m_view->DestroySimulationPanels();
    m_view->m_bSimulate = 0;
}

TEST_F(SimPanels, ValueDialogLeavesNumbersOutsideTheImageAlone)
{
    const int nItem = Add(ITEM_HSINPUT, "HS-I05", 100, 100);
    m_view->OnSimulation();
    m_view->ShowValueDialog(nItem, {10, 10});
    ASSERT_TRUE(m_view->m_pValueDlg);
    Type(m_view->m_pValueDlg->Control(IDC_VALUE_EDIT), "77");
    const auto &high = dynamic_cast<CHSInput &>(Block("HS-I05"));
    // The image has room for two high-speed inputs only, so HS-I05 has no place in it. The value
    // reaches the block's run value, and both arrays keep their 1 and 1.
    EXPECT_EQ(high.ShownValue(), 77);
    EXPECT_EQ(high.m_nValue, 1);
    EXPECT_EQ(m_view->m_sim.m_nHSInputValue, (std::array<int, 2>{1, 1}));
    EXPECT_EQ(m_view->m_sim.m_nHSInputSetting, (std::array<int, 2>{1, 1}));
    m_view->OnSimulation();
}

// A high-speed inputs window left open when the run starts shows the run's values from then on,
// which start from the blocks' own, and sets only the run's.
TEST_F(SimPanels, HighSpeedInputsWindowOpenAsTheRunStartsShowsAndSetsTheRunsValues)
{
    m_doc.m_nModelFlags = 8;
    Add(ITEM_HSINPUT, "HS-I01", 100, 100);
    auto &high = dynamic_cast<CHSInput &>(Block("HS-I01"));
    high.m_nValue = 7; // a file may hold a block's value apart from the settings
    m_view->ResetUndoHistory();
    m_doc.SetModifiedFlag(false);
    m_view->OnCommand(ID_HSINPUT_PANEL);
    ASSERT_TRUE(m_view->m_pHSInputSetDlg);
    CHSInputSetDlg &settings = *m_view->m_pHSInputSetDlg;
    // Outside a run the window shows the view's setting, 1, and not the 7 held by the block.
    EXPECT_EQ(TextOf(settings.Control(IDC_HSSET_VALUE1)), "1");

    m_view->OnSimulation();
    // The window has to survive the start as the same object, or the reference settings would no
    // longer be valid below.
    ASSERT_EQ(m_view->m_pHSInputSetDlg.get(), &settings);
    EXPECT_EQ(TextOf(settings.Control(IDC_HSSET_VALUE1)), "7") << "the run starts from the block's value";
    Type(settings.Control(IDC_HSSET_VALUE1), "300");
    settings.findChild<QPushButton *>(QString::number(IDC_HSSET_APPLY))->click();
    EXPECT_EQ(high.ShownValue(), 300);
    EXPECT_EQ(high.m_nValue, 7);
    // The same Apply button that changes the project outside a run leaves the settings and the
    // block's own value alone during one.
    EXPECT_EQ(m_view->m_sim.m_nHSInputSetting, (std::array<int, 2>{1, 1}));
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_FALSE(m_view->CanUndo());
    m_view->OnSimulation();
    EXPECT_EQ(high.ShownValue(), 7);
}

TEST_F(SimPanels, HighSpeedSettingsOpenWithTheViewsValues)
{
    m_doc.m_nModelFlags = 0;
    m_view->OnCommand(ID_HSINPUT_PANEL);
    EXPECT_FALSE(m_view->m_pHSInputSetDlg) << "only models with high-speed inputs";
    m_doc.m_nModelFlags = 8;
    m_view->m_sim.m_nHSInputSetting = {250, 40};
    EXPECT_TRUE(Enabled(ID_HSINPUT_PANEL));
    m_view->OnCommand(ID_HSINPUT_PANEL);
    ASSERT_TRUE(m_view->m_pHSInputSetDlg);
    CHSInputSetDlg &dlg = *m_view->m_pHSInputSetDlg;
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_TRUE(Checked(ID_HSINPUT_PANEL));
    EXPECT_EQ(TextOf(dlg.Control(IDC_HSSET_VALUE1)), "250");
    EXPECT_EQ(TextOf(dlg.Control(IDC_HSSET_VALUE2)), "40");

    // Hidden, it comes back with what was typed; destroyed, it comes back with the view's values.
    Type(dlg.Control(IDC_HSSET_VALUE1), "300");
    // Hiding keeps the object and its fields, so the unapplied 300 is still there when the command
    // shows it again.
    dlg.hide();
    m_view->OnCommand(ID_HSINPUT_PANEL);
    EXPECT_EQ(TextOf(m_view->m_pHSInputSetDlg->Control(IDC_HSSET_VALUE1)), "300");
    // The window is visible now, so this command destroys it and the typed 300 goes with it. The
    // next one builds a new window from the setting, 250.
    m_view->OnCommand(ID_HSINPUT_PANEL);
    EXPECT_FALSE(m_view->m_pHSInputSetDlg);
    m_view->OnCommand(ID_HSINPUT_PANEL);
    ASSERT_TRUE(m_view->m_pHSInputSetDlg);
    EXPECT_EQ(TextOf(m_view->m_pHSInputSetDlg->Control(IDC_HSSET_VALUE1)), "250");
    m_view->DestroySimulationPanels();
}

TEST_F(SimPanels, TogglePanelShowsAndSwitchesTheLinkArea)
{
    m_doc.m_nModelFlags = 0;
    EXPECT_FALSE(Enabled(ID_TOGGLE_PANEL));
    m_doc.m_nModelFlags = 48;
    EXPECT_TRUE(Enabled(ID_TOGGLE_PANEL));
    m_view->OnSimulation();
    m_view->OnCommand(ID_TOGGLE_PANEL);
    ASSERT_TRUE(m_view->m_pTogglePanelDlg);
    CTogglePanelDlg &panel = *m_view->m_pTogglePanelDlg;
    const auto caption = [&](int k) {
        return qobject_cast<QPushButton *>(panel.Control(IDC_TOGGLE_FIRST + k))->text();
    };
    qobject_cast<QPushButton *>(panel.Control(IDC_TOGGLE_FIRST + 5))->click();
    // The table counts from 1 and the buttons from 0, so the button at offset 5 switches entry 6.
    EXPECT_EQ(m_view->m_sim.m_pToggleTable->Value(6), 1);
    EXPECT_EQ(caption(5), "1");
    // The table is changed behind the panel's back. Entry 64 is the last button, offset 63, and
    // its caption catches up with the next step.
    m_view->m_sim.m_pToggleTable->SetValue(64, 1);
    Steps();
    EXPECT_EQ(caption(63), "1") << "the step refreshes the panel";
    EXPECT_EQ(panel.m_anState[63], 1);

    m_view->m_bOnline = 1;
    // The command is given to the panel directly. Entry 1 has not been switched before, so a 0
    // afterwards shows that nothing was written.
    panel.OnCommand(IDC_TOGGLE_FIRST);
    EXPECT_EQ(m_view->m_sim.m_pToggleTable->Value(1), 0) << "ignored online";
    m_view->m_bOnline = 0;
    m_view->OnSimulation();
    EXPECT_FALSE(m_view->m_pTogglePanelDlg);
}

} // namespace

namespace {

TEST_F(SimPanels, PanelModeHidesThePanelsTheFrontPanelStandsInForAndBringsThemBack)
{
    m_view->OnCommand(ID_SIMULATION);
    ASSERT_TRUE(m_view->m_pIOSimDlg);
    ASSERT_TRUE(m_view->m_pAnalogInputDlg);
    m_view->OnCommand(ID_VIEW_PANEL);
    ASSERT_TRUE(m_view->m_bPanelMode);
    EXPECT_FALSE(m_view->m_pIOSimDlg->isVisible());
    EXPECT_FALSE(m_view->m_pAnalogInputDlg->isVisible());

    // A value set on the front panel's analog buttons meanwhile.
    m_view->m_sim.m_fAnalogIn[0] = 3.5f;
    m_view->OnCommand(ID_VIEW_DIAGRAM);
    ASSERT_FALSE(m_view->m_bPanelMode);
    EXPECT_TRUE(m_view->m_pIOSimDlg->isVisible());
    ASSERT_TRUE(m_view->m_pAnalogInputDlg->isVisible());
    EXPECT_EQ(TextOf(m_view->m_pAnalogInputDlg->Control(IDC_AIN_EDIT_1)), "3.50");
}

TEST_F(SimPanels, PanelModeOpensTheHighSpeedSettingsAndLeavingHidesThem)
{
    m_doc.m_nModelFlags = 8;
    m_view->OnCommand(ID_SIMULATION);
    // With the window gone, ID_VIEW_PANEL has to create it and not merely show one left from the
    // run.
    m_view->m_pHSInputSetDlg.reset();
    m_view->OnCommand(ID_VIEW_PANEL);
    ASSERT_TRUE(m_view->m_pHSInputSetDlg);
    EXPECT_TRUE(m_view->m_pHSInputSetDlg->isVisible());
    m_view->OnCommand(ID_VIEW_DIAGRAM);
    // Leaving panel mode hides the window but keeps the object, unlike the window's own command,
    // which destroys it.
    ASSERT_TRUE(m_view->m_pHSInputSetDlg);
    EXPECT_FALSE(m_view->m_pHSInputSetDlg->isVisible());
}

} // namespace
