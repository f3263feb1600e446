// Edits on the front panel run through the main frame's commands as a user chooses them: which of
// them are undo steps when the panel is left, and an edit open on an HMI screen when the run stops.
#include "PanelViewFixture.h"

#include "comm/DeviceDialogs.h"
#include "dialogs/CommentTableDlg.h"
#include "dialogs/NamedFunctionDlgs.h"
#include "dialogs/PageCountDlg.h"
#include "hmi/HmiCells.h"
#include "hmi/HmiEditDlg.h"
#include "hmi/HmiEditModel.h"
#include "model/Blocks.h"
#include "support/EditProject.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

enum : int { Select = 1, Back = 2, Ok = 3, Plus = 4, Minus = 5, Left = 6, Right = 7 };

// I01 into timer B01 (number 1, preset 1 s) into Q01, I01 into marker M03 and into HMI H01, with the
// first undo step taken as the editor would have.
class PanelFrameEdits : public FramedPanelViewFixture
{
protected:
    void SetUp() override
    {
        FramedPanelViewFixture::SetUp();
        AddTestBlock(*m_view, ITEM_INPUT, "I01", 100, 300);
        AddTestBlock(*m_view, ITEM_TIMER, "B01", 400, 300, 1);
        AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 700, 300);
        AddTestBlock(*m_view, ITEM_MARKER, "M03", 700, 500);
        AddTestBlock(*m_view, ITEM_HMI, "H01", 400, 500);
        ASSERT_GE(AddTestWire(*m_view, "I01", "0", "B01", "1"), 0);
        ASSERT_GE(AddTestWire(*m_view, "B01", "0", "Q01", "1"), 0);
        ASSERT_GE(AddTestWire(*m_view, "I01", "0", "M03", "1"), 0);
        ASSERT_GE(AddTestWire(*m_view, "I01", "0", "H01", "1"), 0);
        Timer().m_fPreset1 = 1.0f;
        Hmi().m_cellChar.fill(hmi::kBlankByte);
        m_view->PushUndoState();
        m_doc.SetModifiedFlag(false);
    }
    void TearDown() override
    {
        if (m_view && m_view->m_bSimulate)
            m_view->OnCommand(ID_SIMULATION);
        FramedPanelViewFixture::TearDown();
    }
    CTimer &Timer() { return static_cast<CTimer &>(Block("B01")); }
    CHMI &Hmi() { return static_cast<CHMI &>(Block("H01")); }
    CItemBase &Block(const std::string &name) { return *m_view->m_items.GetAt(m_view->m_items.FindByName(name)); }
    void PutCells(int cell, std::initializer_list<int> bytes)
    {
        for (const int b : bytes)
            Hmi().m_cellChar[static_cast<std::size_t>(cell++)] = static_cast<std::uint8_t>(b);
    }
    // The run started from the frame, with H01 switched on and shown.
    void RunWithTheScreenOn()
    {
        Trigger(ID_SIMULATION);
        ASSERT_TRUE(m_view->m_bSimulate);
        Hmi().m_nState = 1;
        m_view->m_panel.RefreshHMIScreen();
        ASSERT_EQ(m_view->m_panel.m_nHmiScreen, 1);
    }
    // Back to the diagram; a question the panel asks is answered No.
    void LeaveThePanel()
    {
        platform::ScopedDialogScript script;
        script.Reject();
        Trigger(ID_VIEW_DIAGRAM);
        ASSERT_FALSE(m_view->m_bPanelMode);
    }
    std::size_t Steps() const { return m_view->m_undoItems.m_snapshots.size(); }
    // The diagram painted as the window paints it: captions, pages and routes are drawn anew.
    void PaintTheDiagram()
    {
        ASSERT_FALSE(m_view->m_bPanelMode);
        Render();
    }
    // The panel painted as the window paints it.
    void PaintThePanel()
    {
        ASSERT_TRUE(m_view->m_bPanelMode);
        QImage image(Viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        CDC dc(painter);
        m_view->OnDraw(&dc);
    }
    // Paints the diagram, visits the panel for the keys and leaves it: no undo step, and the
    // modified mark as given.
    void ExpectAVisitChangesNothing(const std::function<void()> &keys, bool bMarked)
    {
        const std::size_t steps = Steps();
        PaintTheDiagram();
        Trigger(ID_VIEW_PANEL);
        keys();
        ASSERT_FLOAT_EQ(Timer().m_fPreset1, 1.0f);
        EXPECT_EQ(m_doc.IsModified(), bMarked);
        LeaveThePanel();
        EXPECT_EQ(Steps(), steps);
        EXPECT_EQ(m_doc.IsModified(), bMarked);
    }
    // The HMI editor opened from the frame, a Q put into H01's first cell and OK.
    void PutAQOnTheScreenInTheHmiEditor()
    {
        platform::ScopedDialogScript script;
        script.Then([](QDialog &dialog) {
            auto &dlg = dynamic_cast<CHMIEditDlg &>(dialog);
            dlg.OnLButtonDown(dlg.Model()->CharCellRect('Q' - 0x20).center());
        });
        script.Click("1");
        Trigger(ID_HMI_EDITOR);
        EXPECT_EQ(script.Unfinished(), 0);
        ASSERT_EQ(Hmi().m_cellChar[0], 'Q');
    }
    // The timer's preset on the panel's parameter page: its tens digit up.
    void EditThePresetOnThePanel() { Keys({Back, Minus, Ok, Minus, Select, Plus, Ok}); }
    // The programming page of Q01 from the main menu, its input chosen for a change of source.
    void ChooseQ01sInputSource() { Keys({Back, Ok, Left, Select}); }
    // Where every block stands.
    std::map<std::string, CPoint> Places() const
    {
        std::map<std::string, CPoint> places;
        for (const auto &pItem : m_view->m_items)
            places[pItem->m_strName] = {pItem->m_nX, pItem->m_nY};
        return places;
    }
    // The source of an input as the diagram's pin records hold it; "-" when the pin is missing.
    std::string Source(const std::string &owner, const std::string &pin) const
    {
        for (const CPinInfo &record : m_view->m_pins) {
            if (record.IsInput() && record.m_strOwner == owner && record.m_strPin == pin)
                return record.m_strPeer;
        }
        return "-";
    }
};

// The state of a marker is a value of the run: switching it from an HMI field is no edit of the
// project and no undo step.
TEST_F(PanelFrameEdits, AMarkerSwitchedFromAnHmiFieldIsNoProjectEdit)
{
    PutCells(24, {'x', hmi::HMI_FIELD, 'M', '3', 'y'});
    const std::size_t steps = Steps();
    Trigger(ID_VIEW_PANEL);
    RunWithTheScreenOn();
    ClickKeys({Select, Select, Plus, Ok});
    ASSERT_EQ(Block("M03").m_nState, 1) << "the marker was switched";
    EXPECT_EQ(m_view->m_panel.m_bParamEdited, 0);
    EXPECT_FALSE(m_doc.IsModified());
    Trigger(ID_SIMULATION);
    LeaveThePanel();
    EXPECT_EQ(Steps(), steps) << "no empty undo step";
}

// A visit to the panel that changes nothing the project holds: leaving pushes no step, although
// the diagram was painted after its last step was taken, and the project is marked only by an
// edit that came and went.
TEST_F(PanelFrameEdits, AVisitWithoutAKeyChangesNothing)
{
    ExpectAVisitChangesNothing([this] { PaintThePanel(); }, false);
}

TEST_F(PanelFrameEdits, APresetConfirmedAsItWasChangesNothing)
{
    ExpectAVisitChangesNothing([this] { Keys({Back, Minus, Ok, Minus, Select, Ok}); }, false);
}

TEST_F(PanelFrameEdits, APresetEditedBackIsNoUndoStep)
{
    ExpectAVisitChangesNothing(
        [this] {
            EditThePresetOnThePanel();
            ASSERT_FLOAT_EQ(Timer().m_fPreset1, 11.0f);
            Keys({Select, Minus, Ok});
        },
        true);
}

// The HMI editor closed with OK without a change changes nothing.
TEST_F(PanelFrameEdits, AnHmiEditorOkWithoutAChangeIsNoEdit)
{
    const std::size_t steps = Steps();
    PaintTheDiagram();
    platform::ScopedDialogScript script;
    script.Click("1");
    Trigger(ID_HMI_EDITOR);
    EXPECT_EQ(script.Unfinished(), 0);
    EXPECT_EQ(Steps(), steps);
    EXPECT_FALSE(m_doc.IsModified());
}

// A preset edited on the panel, then a screen edited in the HMI editor opened from the frame: after
// leaving the panel each is one undo step, the editor's the later one.
TEST_F(PanelFrameEdits, AnHmiEditorOkOnThePanelIsAStepOfItsOwn)
{
    Trigger(ID_VIEW_PANEL);
    EditThePresetOnThePanel();
    ASSERT_FLOAT_EQ(Timer().m_fPreset1, 11.0f);
    PutAQOnTheScreenInTheHmiEditor();
    LeaveThePanel();

    Trigger(ID_EDIT_UNDO);
    EXPECT_EQ(Hmi().m_cellChar[0], hmi::kBlankByte) << "the first undo takes the screen edit back";
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 11.0f) << "and only that";
    Trigger(ID_EDIT_UNDO);
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 1.0f) << "the second takes the panel's preset edit back";
    Trigger(ID_EDIT_REDO);
    Trigger(ID_EDIT_REDO);
    EXPECT_EQ(Hmi().m_cellChar[0], 'Q');
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 11.0f);
}

// A gate built from the keys, then a screen edited in the HMI editor on the panel: the gate is a
// step of its own before the editor's, placed and wired as leaving places it, so the first undo
// takes back only the screen and shows the gate where it stays.
TEST_F(PanelFrameEdits, BlocksBuiltFromTheKeysAreAStepOfTheirOwnBeforeAnHmiEditorOk)
{
    const std::size_t steps = Steps();
    Trigger(ID_VIEW_PANEL);
    ChooseQ01sInputSource();
    Keys({Plus, Ok}); // a new gate between B01 and Q01
    ASSERT_EQ(Source("Q01", "1"), "B02");
    ASSERT_EQ(m_view->m_panel.m_bPanelEdited, 1);
    ASSERT_EQ(m_view->m_panel.m_bParamEdited, 0) << "only the keys' flag";
    PutAQOnTheScreenInTheHmiEditor();
    LeaveThePanel();
    EXPECT_EQ(Steps(), steps + 2) << "the gate, then the screen";
    const auto places = Places();
    const int wires = m_view->m_wires.GetCount();
    ASSERT_GE(FindTestWire(*m_view, "B02", "Q01"), 0);

    Trigger(ID_EDIT_UNDO);
    EXPECT_EQ(Hmi().m_cellChar[0], hmi::kBlankByte) << "the first undo takes the screen edit back";
    EXPECT_EQ(Places(), places) << "and shows the gate where it stays";
    EXPECT_EQ(m_view->m_wires.GetCount(), wires);
    EXPECT_GE(FindTestWire(*m_view, "B01", "B02"), 0) << "with its wires";
    EXPECT_GE(FindTestWire(*m_view, "B02", "Q01"), 0);
    Trigger(ID_EDIT_UNDO);
    EXPECT_EQ(m_view->m_items.FindByName("B02"), -1) << "the second takes the gate back";
    EXPECT_EQ(Source("Q01", "1"), "B01");
}

// A preset edited on the panel, then a comment written with the Comment Table's OK on the panel:
// two steps, the table's the later one.
TEST_F(PanelFrameEdits, ACommentTableOkOnThePanelIsAStepAfterThePanelsEdits)
{
    Trigger(ID_VIEW_PANEL);
    EditThePresetOnThePanel();
    ASSERT_FLOAT_EQ(Timer().m_fPreset1, 11.0f);
    Trigger(ID_COMMENT_TABLE);
    CCommentTableDlg *dlg = m_view->CommentTableDialog();
    ASSERT_NE(dlg, nullptr);
    QTableWidget &grid = *dlg->Grid();
    int row = -1;
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (grid.item(r, 0)->text() == "B01")
            row = r;
    }
    ASSERT_GE(row, 0);
    Q_EMIT grid.cellDoubleClicked(row, 1);
    dlg->Editor()->setText("delay");
    dlg->findChild<QPushButton *>("1")->click();
    ASSERT_EQ(Timer().m_strComment, "delay");
    LeaveThePanel();

    Trigger(ID_EDIT_UNDO);
    EXPECT_EQ(Timer().m_strComment, "") << "the first undo takes the comment back";
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 11.0f) << "and only that";
    Trigger(ID_EDIT_UNDO);
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 1.0f);
}

// The Pages dialog left open while the panel edits a preset: its OK is a step after the panel's.
TEST_F(PanelFrameEdits, APageCountOkOnThePanelIsAStepAfterThePanelsEdits)
{
    Trigger(ID_PAGE_COUNT);
    CPageCountDlg *dlg = m_view->PageCountDialog();
    ASSERT_NE(dlg, nullptr);
    Trigger(ID_VIEW_PANEL);
    EditThePresetOnThePanel();
    ASSERT_FLOAT_EQ(Timer().m_fPreset1, 11.0f);
    dlg->Combo()->setCurrentIndex(2);
    dlg->findChild<QPushButton *>("1")->click();
    ASSERT_EQ(m_view->m_nPages, 3);
    LeaveThePanel();

    Trigger(ID_EDIT_UNDO);
    EXPECT_EQ(m_view->m_nPages, 1) << "the first undo takes the page count back";
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 11.0f) << "and only that";
    Trigger(ID_EDIT_UNDO);
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 1.0f);
}

// The high-speed inputs window left open while the panel edits a preset: its Apply is a step after
// the panel's.
TEST_F(PanelFrameEdits, AHighSpeedInputsApplyOnThePanelIsAStepAfterThePanelsEdits)
{
    AddTestBlock(*m_view, ITEM_HSINPUT, "HS-I01", 100, 100);
    AddTestBlock(*m_view, ITEM_OUTPUT, "Q02", 700, 100);
    ASSERT_GE(AddTestWire(*m_view, "HS-I01", "0", "Q02", "1"), 0);
    m_view->PushUndoState();
    m_doc.m_nModelFlags = 8;
    Trigger(ID_HSINPUT_PANEL);
    ASSERT_TRUE(m_view->m_pHSInputSetDlg);
    CHSInputSetDlg &settings = *m_view->m_pHSInputSetDlg;
    Trigger(ID_VIEW_PANEL);
    EditThePresetOnThePanel();
    ASSERT_FLOAT_EQ(Timer().m_fPreset1, 11.0f);
    settings.findChild<QLineEdit *>(QString::number(IDC_HSSET_VALUE1))->setText("250");
    settings.findChild<QPushButton *>(QString::number(IDC_HSSET_APPLY))->click();
    // Found anew each time: an undo replaces the blocks.
    const auto highValue = [this] {
        const CItemBase *pItem = m_view->m_items.GetAt(m_view->m_items.FindByName("HS-I01"));
        return dynamic_cast<const CHSInput &>(*pItem).m_nValue;
    };
    ASSERT_EQ(highValue(), 250);
    LeaveThePanel();

    Trigger(ID_EDIT_UNDO);
    EXPECT_EQ(highValue(), 1) << "the first undo takes the value back";
    EXPECT_EQ(m_view->m_sim.m_nHSInputSetting[0], 1) << "the window's setting with it";
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 11.0f) << "and only that";
    Trigger(ID_EDIT_UNDO);
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 1.0f);
}

// A preset edited on the panel, then the program cleared from the panel's menu: the clear is a step
// of its own, whose undo brings the edited preset back.
TEST_F(PanelFrameEdits, ClearingTheProgramOnThePanelIsAStepAfterThePanelsEdits)
{
    Trigger(ID_VIEW_PANEL);
    EditThePresetOnThePanel();
    ASSERT_FLOAT_EQ(Timer().m_fPreset1, 11.0f);
    Keys({Back, Minus, Minus, Ok, Ok}); // the main menu's clear line, confirmed
    ASSERT_TRUE(m_view->m_items.IsEmpty());
    LeaveThePanel();
    Trigger(ID_EDIT_UNDO);
    ASSERT_GE(m_view->m_items.FindByName("B01"), 0);
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 11.0f) << "the undo of the clear keeps the panel's edit";
    Trigger(ID_EDIT_UNDO);
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 1.0f);
}

// A timer placed on Q01's input with "Fn" shows on the page wired in place after one OK: leaving
// the panel keeps it so, as one undo step. Dropped with the back key instead, it leaves nothing to
// save.
TEST_F(PanelFrameEdits, AFunctionBlockShownInPlaceIsKeptWhenThePanelIsLeft)
{
    *m_doc.m_pModel = MakeTestModel(8, 4); // timers for the keys to place
    const std::size_t steps = Steps();
    Trigger(ID_VIEW_PANEL);
    ChooseQ01sInputSource();
    Keys({Plus, Plus, Ok}); // "Fn": a new timer between B01 and Q01
    ASSERT_EQ(m_view->m_panel.m_nPanelEditState, 1);
    ASSERT_EQ(m_view->m_panel.m_nPanelItem->m_nType, ITEM_TIMER);
    EXPECT_FALSE(m_doc.IsModified()) << "nothing is in the diagram yet";
    LeaveThePanel();
    ASSERT_GE(m_view->m_items.FindByName("B02"), 0) << "the timer the page showed";
    EXPECT_EQ(Block("B02").m_nType, ITEM_TIMER);
    EXPECT_EQ(Source("Q01", "1"), "B02");
    EXPECT_EQ(Source("B02", "1"), "B01");
    EXPECT_GE(FindTestWire(*m_view, "B01", "B02"), 0);
    EXPECT_GE(FindTestWire(*m_view, "B02", "Q01"), 0);
    EXPECT_TRUE(m_view->CheckDiagram());
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(Steps(), steps + 1);

    // The kept timer's preset confirmed as it is on its parameter page changes nothing.
    m_doc.SetModifiedFlag(false);
    Trigger(ID_VIEW_PANEL);
    Keys({Back, Minus, Ok, Right});
    ASSERT_EQ(m_view->m_panel.m_nPanelItem, &Block("B02"));
    Keys({Minus, Select, Ok});
    EXPECT_FALSE(m_doc.IsModified());
    LeaveThePanel();
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(Steps(), steps + 1);
    Trigger(ID_EDIT_UNDO);
    EXPECT_EQ(m_view->m_items.FindByName("B02"), -1);
    EXPECT_EQ(Source("Q01", "1"), "B01");

    m_doc.SetModifiedFlag(false);
    const std::size_t before = Steps();
    Trigger(ID_VIEW_PANEL);
    ChooseQ01sInputSource();
    Keys({Plus, Plus, Ok, Back});
    LeaveThePanel();
    EXPECT_EQ(m_view->m_items.FindByName("B02"), -1);
    EXPECT_FALSE(m_doc.IsModified());
    EXPECT_EQ(Steps(), before);
}

// An HMI field edit open when the run stops ends with it: the stopped panel shows the run screen,
// and a confirm there must not write the run screen's digits into the timer. (The line is the last
// one, where the run screen keeps its cursor.)
TEST_F(PanelFrameEdits, AnHmiFieldEditOpenWhenTheRunStopsEndsUnwritten)
{
    PutCells(36, {hmi::HMI_LINE_SETTING, 'T', '1', ' ', '1'});
    Trigger(ID_VIEW_PANEL);
    RunWithTheScreenOn();
    ClickKeys({Select, Select, Plus});
    ASSERT_EQ(m_view->m_panel.m_bHmiFieldEdit, 1);
    Trigger(ID_SIMULATION);
    ASSERT_FALSE(m_view->m_bSimulate);
    EXPECT_EQ(m_view->m_panel.m_bHmiFieldEdit, 0);
    ASSERT_EQ(m_view->m_panel.m_nLcdCursor / lcd::kColumns, 3);
    ClickKeys({Ok});
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 1.0f);
    EXPECT_EQ(m_view->m_panel.m_bParamEdited, 0);
    EXPECT_FALSE(m_doc.IsModified());
}

} // namespace

namespace {

// Actions that may or may not change what a save writes; each is an undo step exactly when it
// changed the diagram, and marks the project exactly when it changed the saved file.
class StoredChanges : public PanelFrameEdits
{
public:
    // The saved file holds the document's settings and its view's.
    void SetUp() override
    {
        PanelFrameEdits::SetUp();
        m_doc.AttachView(m_view.get(), nullptr);
    }
    void TearDown() override
    {
        m_doc.AttachView(nullptr, nullptr);
        PanelFrameEdits::TearDown();
    }
    void ApplyHighSpeedValues()
    {
        Trigger(ID_HSINPUT_PANEL);
        ASSERT_TRUE(m_view->m_pHSInputSetDlg);
        CHSInputSetDlg &settings = *m_view->m_pHSInputSetDlg;
        settings.findChild<QLineEdit *>(QString::number(IDC_HSSET_VALUE1))->setText("250");
        settings.findChild<QLineEdit *>(QString::number(IDC_HSSET_VALUE2))->setText("40");
        settings.findChild<QPushButton *>(QString::number(IDC_HSSET_APPLY))->click();
    }
    void PlaceAHighSpeedInput()
    {
        AddTestBlock(*m_view, ITEM_HSINPUT, "HS-I01", 100, 100);
        m_view->PushUndoState();
    }
    // The main menu's line, opened from the panel's run screen.
    void OpenMenuLine(int nLine)
    {
        Trigger(ID_VIEW_PANEL);
        Keys({Back});
        for (int k = 0; k < nLine; ++k)
            Keys({Minus});
        Keys({Ok});
    }
    void ConfirmTheStation()
    {
        OpenMenuLine(6);
        Keys({Select, Ok});
        LeaveThePanel();
    }
    void ChangeTheStation()
    {
        OpenMenuLine(6);
        Keys({Select, Plus, Ok});
        LeaveThePanel();
    }
    void ConfirmTheAnalogChannels()
    {
        OpenMenuLine(8);
        Keys({Select, Ok});
        LeaveThePanel();
    }
    void ChangeAnAnalogGain()
    {
        OpenMenuLine(8);
        Keys({Select, Plus, Ok});
        LeaveThePanel();
    }
    void CheckNoPassword()
    {
        OpenMenuLine(9);
        Keys({Select, Ok});
        LeaveThePanel();
    }
    void SetAPassword()
    {
        OpenMenuLine(9);
        Keys({Select, Plus, Ok});
        LeaveThePanel();
    }
    void ChooseALanguage()
    {
        OpenMenuLine(10);
        Keys({Minus, Ok});
        LeaveThePanel();
    }
    void DeviceSetupOk()
    {
        platform::ScopedDialogScript script;
        script.Click("1");
        m_view->OnDeviceSetup();
        EXPECT_EQ(script.Unfinished(), 0);
    }
    void DeviceSetupWithANewId()
    {
        platform::ScopedDialogScript script;
        script.SetText(QString::number(IDC_SETUP_ID), QStringLiteral("11")).Click("1");
        m_view->OnDeviceSetup();
        EXPECT_EQ(script.Unfinished(), 0);
    }
    // The HMI editor's channel settings closed with OK (a gain typed first when given), then the
    // editor cancelled.
    void ChannelsFromACancelledHmiEditor(const QString &gain)
    {
        platform::ScopedDialogScript script;
        script.Then([](QDialog &dialog) { dynamic_cast<CHMIEditDlg &>(dialog).OnChannelSettings(); });
        script.Then([gain](QDialog &dialog) {
            auto &channels = dynamic_cast<CChannelSetDlg &>(dialog);
            if (!gain.isEmpty()) {
                channels.Gain(0)->setText(gain);
                channels.OnChangeGain(0);
            }
        });
        script.Click("1").Reject();
        Trigger(ID_HMI_EDITOR);
        EXPECT_EQ(script.Unfinished(), 0);
    }
    void ChannelsOkInACancelledHmiEditor() { ChannelsFromACancelledHmiEditor({}); }
    void ChannelGainInACancelledHmiEditor() { ChannelsFromACancelledHmiEditor(QStringLiteral("120")); }
    void EmptyTheDiagram()
    {
        SelectAllForTest(*m_view);
        m_view->OnEditDelete();
        ASSERT_TRUE(m_view->m_items.IsEmpty());
    }
    void ClearTheProgramOnThePanel()
    {
        OpenMenuLine(3);
        Keys({Ok});
        LeaveThePanel();
    }
    void DeleteWithNothingSelected() { m_view->OnEditDelete(); }
    // A new output's input on the programming page: "Fn", OK, then back twice to "Nop".
    void FnOkBackBackOnANewOutput()
    {
        *m_doc.m_pModel = MakeTestModel(8, 4);
        Trigger(ID_VIEW_PANEL);
        Keys({Back, Ok, Plus, Left, Select, Plus, Plus, Ok, Back, Back});
        LeaveThePanel();
    }
};

struct StoredChangeCase
{
    const char *name;
    void (StoredChanges::*prepare)();
    void (StoredChanges::*act)();
    bool bStored; // the saved file changes
    bool bStep;   // the diagram changes: an undo step
};

class StoredChangeActions : public StoredChanges, public ::testing::WithParamInterface<StoredChangeCase>
{
};

const StoredChangeCase kStoredChangeCases[] = {
    {"HighSpeedApplyWithoutBlocks", nullptr, &StoredChanges::ApplyHighSpeedValues, false, false},
    {"HighSpeedApplyToABlock", &StoredChanges::PlaceAHighSpeedInput, &StoredChanges::ApplyHighSpeedValues, true, true},
    {"StationConfirmed", nullptr, &StoredChanges::ConfirmTheStation, false, false},
    {"StationChanged", nullptr, &StoredChanges::ChangeTheStation, true, false},
    {"AnalogConfirmed", nullptr, &StoredChanges::ConfirmTheAnalogChannels, false, false},
    {"AnalogChanged", nullptr, &StoredChanges::ChangeAnAnalogGain, true, false},
    {"NoPasswordChecked", nullptr, &StoredChanges::CheckNoPassword, false, false},
    {"PasswordSet", nullptr, &StoredChanges::SetAPassword, true, false},
    {"LanguageLine", nullptr, &StoredChanges::ChooseALanguage, false, false},
    {"DeviceSetupOk", nullptr, &StoredChanges::DeviceSetupOk, false, false},
    {"DeviceSetupNewId", nullptr, &StoredChanges::DeviceSetupWithANewId, true, false},
    {"HmiChannelsOk", nullptr, &StoredChanges::ChannelsOkInACancelledHmiEditor, false, false},
    {"HmiChannelGain", nullptr, &StoredChanges::ChannelGainInACancelledHmiEditor, true, false},
    {"ClearAnEmptyProgram", &StoredChanges::EmptyTheDiagram, &StoredChanges::ClearTheProgramOnThePanel, false, false},
    {"ClearTheProgram", nullptr, &StoredChanges::ClearTheProgramOnThePanel, true, true},
    {"DeleteNothingSelected", nullptr, &StoredChanges::DeleteWithNothingSelected, false, false},
    {"FnOkBackBack", nullptr, &StoredChanges::FnOkBackBackOnANewOutput, false, false},
};

} // namespace

TEST_P(StoredChangeActions, StepAndMarkExactlyWhenTheSavedFileChanges)
{
    m_doc.m_nModelFlags = 8; // high-speed inputs
    if (GetParam().prepare)
        (this->*GetParam().prepare)();
    m_doc.SetModifiedFlag(false);
    const QByteArray before = m_doc.Serialize();
    const std::size_t steps = Steps();
    (this->*GetParam().act)();
    ASSERT_EQ(m_doc.Serialize() != before, GetParam().bStored) << "the case's action";
    EXPECT_EQ(m_doc.IsModified(), GetParam().bStored);
    EXPECT_EQ(Steps(), steps + (GetParam().bStep ? 1 : 0));
}

INSTANTIATE_TEST_SUITE_P(PanelFrameEdits, StoredChangeActions, ::testing::ValuesIn(kStoredChangeCases),
                         [](const auto &info) { return std::string(info.param.name); });
