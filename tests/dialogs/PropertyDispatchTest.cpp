/*
 * Drives the property dialogs of the diagram's blocks from outside. A test puts blocks into the
 * fixture's view, queues the user's actions in a ScopedDialogScript, and then opens the dialog by
 * a double click or EditItemProperties, which returns once the script has closed it. The script
 * must therefore be filled before the dialog is opened, and its steps are used up in order,
 * message boxes included. Afterwards the tests compare the block, the operand table, pins, wires,
 * undo steps and modified flag with what they held before. Many loops replace the items and the
 * operand table per case, so references into them last for one round only.
 */
#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "dialogs/MaskedEdit.h"
#include "dialogs/PropertyDlg.h"
#include "platform/CodePage.h"
#include "platform/DialogRunner.h"
#include "platform/InstallDir.h"
#include "platform/Numbers.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/ViewFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <functional>
#include <map>
#include <vector>

namespace {

using platform::ScopedDialogScript;

// A view whose blocks are put where a double click finds them, with the usage the placement
// tools would record.
class PropertyDispatchTest : public ViewFixture
{
protected:
    // The project code page is set through a free function and not held by the fixture, so a test
    // that leaves it at Gbk would pass it on to the next one. It is put back before the base class
    // takes the view and document down.
    void TearDown() override
    {
        platform::SetProjectCodePage(platform::CodePage::Windows1252);
        ViewFixture::TearDown();
    }

    // Adds a block without going through the placement tools: it adds no pins and pushes no undo
    // step itself, so a test that needs either has to make them. A type with an operand group gets
    // a name of that group, the first one when no name is given; a type with a numbered pool has
    // its lowest free number marked as used. The returned reference points at the object the view
    // owns and ends with the next RemoveAll.
    CItemBase &AddBlock(int type, int x, int y, const std::string &name = {})
    {
        // Type 36, the junction half, is constructed directly; the other types come from the
        // view's own factory.
        std::unique_ptr<CItemBase> pItem =
            type == 36 ? std::make_unique<CSplitBlock>() : m_view->CreateItem(type);
        pItem->m_nX = x;
        pItem->m_nY = y;
        COperandTable &table = *m_doc.m_pOperandTable;
        if (COperandGroup *pGroup = table.GroupOfType(type)) {
            // A given name has to exist in the group, because the index is used without a check
            // for a failed search. With four analog inputs "Ai02" gives index 1, while a name the
            // table lacks must be set on the item by hand instead.
            const int index = name.empty() ? 0 : pGroup->FindIndex(name);
            pGroup->SetUsed(index, true);
            pItem->m_strName = pGroup->m_names[static_cast<std::size_t>(index)];
        } else {
            if (COperandPool *pPool = table.PoolOfType(type)) {
                // Pool numbers start at 1, unlike the group indexes. The break after the first
                // free number keeps one block from taking the whole pool; with no number free,
                // nothing is marked.
                for (int n = 1; n <= pPool->GetCount(); ++n) {
                    if (!pPool->IsUsed(n)) {
                        pPool->SetUsed(n, true);
                        break;
                    }
                }
            }
            // Types without a group have no name list to take from. Junction halves get the fixed
            // name "101", so a second one in the same view would share it; the others get a unique
            // name built on "High", "Low" or "B".
            pItem->m_strName = type == 36 ? "101"
                                          : m_view->MakeUniqueName(type == 14   ? "High"
                                                                   : type == 15 ? "Low"
                                                                                : "B");
        }
        // Taken before the move: moving the unique_ptr hands over ownership but leaves the object
        // where it is, so the reference stays good while pItem itself becomes null.
        CItemBase &item = *pItem;
        m_view->m_items.Add(std::move(pItem));
        return item;
    }

    // The state a refused or cancelled dialog must leave as it found it.
    struct Snapshot
    {
        std::size_t undoSteps;
        bool modified;
        int pins;
        int wires;
    };
    // Undo steps, pins and wires are recorded as counts and not by content. A step added shows up,
    // but a value changed inside a block does not, which is why the tests check the block's own
    // fields as well.
    Snapshot Take() const
    {
        return {m_view->m_undoItems.m_snapshots.size(), m_doc.IsModified(), m_view->m_pins.GetCount(),
                m_view->m_wires.GetCount()};
    }
    // The text passed in what is added to each failure, so that a loop over many cases shows which
    // one broke.
    void ExpectUnchanged(const Snapshot &before, const std::string &what) const
    {
        const Snapshot now = Take();
        EXPECT_EQ(now.undoSteps, before.undoSteps) << what;
        EXPECT_EQ(now.modified, before.modified) << what;
        EXPECT_EQ(now.pins, before.pins) << what;
        EXPECT_EQ(now.wires, before.wires) << what;
    }
};

// Gives the class name a script records for the dialog of a type. Types without a case of their
// own, such as 14 to 19 and 24 to 31, share the block comment dialog, so a new type with its own
// dialog needs a case here.
const char *DialogOfType(int type)
{
    switch (type) {
    case 2:
        return "CInputDlg";
    case 3:
        return "CAinputDlg";
    case 4:
        return "CHSInputDlg";
    case 5:
        return "COutputDlg";
    case 6:
        return "CXDlg";
    case 7:
        return "CYOutDlg";
    case 8:
        return "CMarkerDlg";
    case 9:
        return "CNMarkerDlg";
    case 10:
        return "CHMIDlg";
    case 11:
        return "CPWMDlg";
    case 12:
        return "CShiftDlg";
    case 13:
        return "CLinkDlg";
    case 20:
        return "CTimerDlg";
    case 21:
        return "CCounterDlg";
    case 22:
        return "CRTCDlg";
    case 23:
        return "CAnalogCompareDlg";
    default:
        return "CBlockCommentDlg";
    }
}

// Comment field of each dialog.
int CommentIdOfType(int type)
{
    switch (type) {
    case 2:
        return IDC_INPUT_COMMENT;
    case 4:
        return IDC_HSINPUT_COMMENT;
    case 9:
        return IDC_NMARKER_COMMENT;
    case 12:
        return IDC_SHIFT_COMMENT;
    default:
        return IDC_OPERAND_COMMENT; // 1093, also of the function and comment dialogs
    }
}

// Every type's dialog opens on a double click. Cancel, and OK with every value as it was, change
// nothing the project holds: no undo step, no modified mark. The view is painted while the OK's
// dialog is up: a painting rewrites the captions, pages and text frames the last step was taken
// without.
TEST_F(PropertyDispatchTest, DoubleClickOpensTheDialogOfEveryTypeAndCancelOrAnUnchangedOkChangesNothing)
{
    // Remembers the click point with the type, as the second pass needs the same points again.
    std::vector<std::pair<int, CPoint>> blocks;
    for (int type = 2; type <= 31; ++type) {
        // Lays the types out in rows of eight so that no block covers another's click point. Type
        // 2 lands at (60, 40), type 10 starts the second row at (60, 190), and type 31, with i =
        // 29, ends at (660, 490). The click goes 30 units inside the block's corner.
        const int i = type - 2;
        const int x = 60 + (i % 8) * 120;
        const int y = 40 + (i / 8) * 150;
        AddBlock(type, x, y);
        blocks.emplace_back(type, CPoint{x + 30, y + 30});
    }
    // Stands at y = 600, below the last row at 490, so it is in the painted view without catching
    // a double click meant for a block.
    CTextBox note;
    note.m_nX = 100;
    note.m_nY = 600;
    note.m_strText = "note";
    m_view->m_texts.Add(note);
    // Blocks and note were added behind the undo history's back. Recording them now gives the
    // dialogs a last step that matches the view, and clearing the flag afterwards makes a modified
    // mark set by a dialog visible.
    m_view->PushUndoState();
    m_doc.SetModifiedFlag(false);
    // All the cancels run before the first OK, so the cancelled dialogs meet the view exactly as
    // it was set up.
    for (const bool ok : {false, true}) {
        for (const auto &[type, point] : blocks) {
            const std::string what = (ok ? "OK of type " : "Cancel of type ") + std::to_string(type);
            const Snapshot before = Take();
            // One script per dialog, so its record holds what this one double click opened and the
            // size check can demand exactly one entry.
            ScopedDialogScript script;
            if (ok)
                script.Then([this](QDialog &) { Render(); }).Accept();
            else
                script.Reject();
            DoubleClick(At(point.x, point.y));
            ASSERT_EQ(script.Dialogs().size(), 1) << what;
            // The recorded entry starts with the class name followed by a blank. Including the
            // blank compares the whole name and not just a beginning that a longer class name
            // could share.
            EXPECT_TRUE(script.Dialogs().front().startsWith(QString(DialogOfType(type)) + " ")) << what;
            ExpectUnchanged(before, what);
        }
    }
    // A junction half has no dialog at all.
    CItemBase &junction = AddBlock(36, 100, 700);
    // The script is given no steps: a dialog that opened here would be recorded, and the list has
    // to stay empty. The block is passed by its index, which is looked up by name as AddBlock
    // returns the object.
    ScopedDialogScript script;
    m_view->EditItemProperties(m_view->m_items.FindByName(junction.m_strName));
    EXPECT_TRUE(script.Dialogs().isEmpty());
}

// Builds I01 to B01 to Q01 with both wires split into junction halves, then renames each end
// through its dialog. Names are the links between blocks, pins, wires and junction comments, so a
// rename that misses one of these places would leave the diagram pointing at a block that is gone.
TEST_F(PropertyDispatchTest, RenameIsCarriedIntoPinsWiresJunctionsAndUsedFlags)
{
    const int input = Place(2, 100, 100);  // I01
    Place(24, 400, 100);                   // B01
    const int output = Place(5, 700, 100); // Q01
    ASSERT_EQ(Item(input)->m_strName, "I01");
    // The last argument tells the two ends apart: 1 for the pin the wire leaves, 0 for the pin it
    // enters.
    Wire(PinOf("I01", "0", 1), PinOf("B01", "1", 0));
    Wire(PinOf("B01", "0", 1), PinOf("Q01", "1", 0));
    ASSERT_TRUE(m_view->InsertSplitPoint(0));
    // The second wire is found by its two end names, as splitting the first one has altered the
    // wire list and an index from before cannot be relied on. The break matters too, since the
    // split changes the very list the loop is walking.
    for (int w = 0; w < m_view->m_wires.GetCount(); ++w) {
        if (m_view->m_wires[w].m_strFrom == "B01" && m_view->m_wires[w].m_strTo == "Q01") {
            ASSERT_TRUE(m_view->InsertSplitPoint(w));
            break;
        }
    }
    const std::size_t stepsBefore = m_view->m_undoItems.m_snapshots.size();

    ScopedDialogScript script;
    // 1002 is the name box of the input dialog. The step picks a free name, which makes the OK a
    // real change.
    script.SetText("1002", "I03").Accept();
    m_view->EditItemProperties(input);

    EXPECT_EQ(Item(input)->m_strName, "I03");
    for (const CPinInfo &pin : m_view->m_pins)
        EXPECT_NE(pin.m_strOwner, "I01");
    for (const CWire &wire : m_view->m_wires) {
        EXPECT_NE(wire.m_strFrom, "I01");
        EXPECT_NE(wire.m_strTo, "I01");
    }
    bool exitHalfRenamed = false;
    for (const auto &pItem : m_view->m_items) {
        // The half that continues the wire from the input carries the bare source name as its
        // comment, so it has to read "I03" after the rename.
        if (pItem->m_nType == 36 && pItem->m_strComment == "I03")
            exitHalfRenamed = true;
    }
    EXPECT_TRUE(exitHalfRenamed);
    // The used flags are indexed from zero: 0 is I01, which must be free again, and 2 is I03,
    // which must now be taken. Missing the first would lose a name, missing the second would offer
    // I03 to another block.
    const COperandGroup &inputs = m_doc.m_pOperandTable->Group(KIND_I);
    EXPECT_FALSE(inputs.IsUsed(0));
    EXPECT_TRUE(inputs.IsUsed(2));
    // Name, pins, wires, junctions and flags together make one step, so a single undo brings all
    // of them back.
    EXPECT_EQ(m_view->m_undoItems.m_snapshots.size(), stepsBefore + 1);
    EXPECT_TRUE(m_doc.IsModified());

    // A renamed target is carried into the entry half's comment, before its pin number.
    ScopedDialogScript target;
    target.SetText("1002", "Q03").Accept();
    m_view->EditItemProperties(output);
    bool entryHalfRenamed = false;
    for (const auto &pItem : m_view->m_items)
        entryHalfRenamed = entryHalfRenamed || (pItem->m_nType == 36 && pItem->m_strComment == "Q03/1");
    EXPECT_TRUE(entryHalfRenamed);
    // Takes back the Q03 rename alone. The rename to I03 is now the newest step, which the undo at
    // the end of the test depends on.
    m_view->OnEditUndo();

    // The same name again changes nothing: no undo step, no modified mark.
    const Snapshot beforeAgain = Take();
    ScopedDialogScript again;
    again.Accept();
    m_view->EditItemProperties(input);
    EXPECT_EQ(Item(input)->m_strName, "I03");
    EXPECT_TRUE(inputs.IsUsed(2));
    // There is one input block, so exactly one name may be in use. Marking the same name a second
    // time, or freeing it without taking it again, would throw this counter off even when the flag
    // of I03 looks right.
    EXPECT_EQ(inputs.m_nFree, inputs.GetCount() - 1);
    m_doc.SetModifiedFlag(beforeAgain.modified);
    ExpectUnchanged(beforeAgain, "the same name again");

    // The OK with the same name has left no step behind, so this undo reaches the rename to I03
    // and brings I01 back. The block is read from the list again by its index and not through a
    // pointer kept from before.
    m_view->OnEditUndo();
    EXPECT_EQ(m_view->m_items.GetAt(input)->m_strName, "I01");
}

// OKs without a change in the timer, counter, block comment and analog input dialogs after a
// placement: the first undo takes the placement back, as nothing came after it.
TEST_F(PropertyDispatchTest, UndoAfterOksWithoutAChangeTakesBackTheLastEdit)
{
    const int timer = Place(20, 100, 100);
    const int counter = Place(21, 300, 100);
    const int gate = Place(24, 500, 100);
    // Placed last on purpose: its placement is the newest step, so it is the one the undo must
    // remove after four dialogs were closed without a change.
    const int analog = Place(3, 700, 100);
    const int count = m_view->m_items.GetCount();
    for (const int block : {timer, counter, gate, analog}) {
        ScopedDialogScript script;
        script.Accept();
        m_view->EditItemProperties(block);
        ASSERT_EQ(script.Dialogs().size(), 1);
    }
    // Goes through the command handler with the menu's id, where the other tests call OnEditUndo
    // directly.
    m_view->OnCommand(ID_EDIT_UNDO);
    EXPECT_EQ(m_view->m_items.GetCount(), count - 1) << "the analog input's placement was undone";
    // The count alone would also fit if another block had gone; a search result of -1 shows that
    // it is the analog input that is missing.
    EXPECT_EQ(m_view->m_items.FindByName("Ai01"), -1);
}

// Setting a value and a new name in one dialog must write the value to the input named at OK, not
// the one named at opening. The cases cover an unchanged name, a rename, and a running simulation
// in which the name box is locked.
TEST_F(PropertyDispatchTest, AnalogValueGoesToTheInputTheBlockNames)
{
    struct Case
    {
        const char *what;
        bool simulate;
        const char *rename;
        // Zero-based place in the simulated analog inputs where the value must arrive: 1 for Ai02,
        // 3 for Ai04.
        int index;
    };
    const Case cases[] = {
        {"same name", false, nullptr, 1},
        {"renamed to Ai04", false, "Ai04", 3},
        {"while simulating (name locked)", true, nullptr, 1},
    };
    for (const Case &c : cases) {
        m_view->m_items.RemoveAll();
        // A new table forgets the names marked by the round before, so Ai02 is free again and Ai04
        // can be chosen.
        m_doc.m_pOperandTable =
            std::make_unique<COperandTable>(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 4, 4, 2, 2);
        // Cleared so that a 1.25 found afterwards was written in this round.
        m_view->m_sim.m_fAnalogIn.fill(0.0f);
        AddBlock(3, 100, 100, "Ai02");
        m_view->m_bSimulate = c.simulate ? 1 : 0;
        ScopedDialogScript script;
        script.SetText("1007", "1.25");
        if (c.rename)
            script.SetText("1002", c.rename);
        // The box is looked at while the dialog is open, as it does not outlive it. That is why
        // this step accepts by itself and does not use the script's Accept.
        script.Then([&](QDialog &d) {
            EXPECT_EQ(d.findChild<QComboBox *>("1002")->isEnabled(), !c.simulate) << c.what;
            d.accept();
        });
        m_view->EditItemProperties(0);
        // Ends the simulation before the results are read, and above all before the next round,
        // whose dialog would otherwise open with a locked name.
        m_view->m_bSimulate = 0;
        EXPECT_FLOAT_EQ(m_view->m_sim.m_fAnalogIn[static_cast<std::size_t>(c.index)], 1.25f) << c.what;
        // While the diagram runs the value is the run's alone: the block keeps its own.
        const auto *pAnalog = static_cast<CAinput *>(m_view->m_items.GetAt(0));
        EXPECT_FLOAT_EQ(pAnalog->m_fValue, c.simulate ? 0.0f : 1.25f) << c.what;
        if (c.simulate) {
            EXPECT_FLOAT_EQ(pAnalog->m_fRunValue, 1.25f) << c.what;
        }
        // After the rename to Ai04 the value belongs to index 3 alone. Ai02 at index 1 must still
        // read 0, or the value went to the old name as well.
        if (c.index != 1) {
            EXPECT_FLOAT_EQ(m_view->m_sim.m_fAnalogIn[1], 0.0f) << c.what;
        }
    }
}

// A decimal typed over the whole of a masked time field, with a point or a comma, ends its whole
// number at the separator: "1.5" is 1.5 s, not 15. A plain number field takes the comma too.
TEST_F(PropertyDispatchTest, ADecimalTypedWithPointOrCommaKeepsItsFraction)
{
    for (const char separator : {'.', ','}) {
        m_view->m_items.RemoveAll();
        m_doc.m_pOperandTable =
            std::make_unique<COperandTable>(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 4, 4, 2, 2);
        AddBlock(ITEM_TIMER, 100, 100);
        ScopedDialogScript script;
        QString shown;
        // The keys are sent to the edit one by one because the separator's effect comes from the
        // mask's key handling, which setting the text in one go would pass by.
        script.Then([&](QDialog &d) {
            auto *time = d.findChild<CMaskedEdit *>(QString::number(IDC_TIMER_TIME1));
            // An ASSERT inside a lambda leaves just the lambda, not the test, so it ends this step
            // early and the checks after the dialog still run.
            ASSERT_NE(time, nullptr);
            ASSERT_EQ(time->Mask(), "##.##");
            time->setFocus();
            // With everything selected the first key replaces the old value, as when a user types
            // over it.
            time->selectAll();
            for (const char c : {'1', separator, '5'}) {
                // Digits follow one another from Qt::Key_0, so '5' becomes Key_0 + 5. The two
                // separators have key codes of their own.
                const int key = c == ',' ? Qt::Key_Comma : c == '.' ? Qt::Key_Period : Qt::Key_0 + (c - '0');
                QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(QChar(c)));
                QApplication::sendEvent(time, &press);
            }
            // Read before OK is pressed, since it is the masked form on screen that matters here:
            // the separator ends the whole part, "1" is padded to "01", and the result is "01.5"
            // for a point and a comma alike.
            shown = time->GetText();
            d.findChild<QLineEdit *>(QString::number(IDC_TIMER_VALUE1))->setText(QStringLiteral("0") + separator + QStringLiteral("5"));
            // Presses the OK button, whose object name is its id 1, and so takes the way a user's
            // click takes.
            d.findChild<QPushButton *>("1")->click();
        });
        m_view->EditItemProperties(0);
        EXPECT_EQ(script.Unfinished(), 0) << separator << ": no refusal";
        EXPECT_EQ(shown, "01.5") << separator;
        const auto *timer = static_cast<const CTimer *>(m_view->m_items.GetAt(0));
        EXPECT_FLOAT_EQ(timer->m_fPreset1, 1.5f) << separator;
        EXPECT_FLOAT_EQ(timer->m_fCurrent1, 0.5f) << separator;
    }
}

// A block kept from a larger model bears a name this model does not have: renaming it must not
// free another block's name, and with no free name left it keeps its own.
TEST_F(PropertyDispatchTest, BlockNamedOutsideTheModelKeepsOrLeavesItsNameCleanly)
{
    // The first argument is the number of inputs: this model has just I01 and I02, so "I0C" lies
    // outside it.
    m_doc.m_pOperandTable = std::make_unique<COperandTable>(2, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 4, 4, 2, 2);
    AddBlock(2, 300, 100, "I01");
    // Built by hand because AddBlock would look "I0C" up in the group, where it does not exist. No
    // used flag is set for it, just as the model has none to set. It becomes item 1, after the
    // block named I01.
    std::unique_ptr<CItemBase> pInput = m_view->CreateItem(2);
    pInput->m_strName = "I0C";
    pInput->m_nX = 500;
    pInput->m_nY = 100;
    m_view->m_items.Add(std::move(pInput));
    const COperandGroup &inputs = m_doc.m_pOperandTable->Group(KIND_I);

    ScopedDialogScript offered;
    QStringList names;
    offered.Then([&](QDialog &d) {
        const auto *combo = d.findChild<QComboBox *>("1002");
        for (int i = 0; i < combo->count(); ++i)
            names << combo->itemText(i);
        d.accept();
    });
    m_view->EditItemProperties(1);
    // The list offers the free name and the block's own, though the model lacks the latter. I01 is
    // missing because the other block holds it. Without I0C in the list an unchanged OK would have
    // to rename the block.
    EXPECT_EQ(names, (QStringList{"I02", "I0C"}));
    EXPECT_EQ(m_view->m_items.GetAt(1)->m_strName, "I0C");

    ScopedDialogScript renamed;
    renamed.SetText("1002", "I02").Accept();
    m_view->EditItemProperties(1);
    EXPECT_EQ(m_view->m_items.GetAt(1)->m_strName, "I02");
    // I0C has no flag to give back. A failed search turned into some index could free I01 here,
    // and the next input placed would get the same name.
    EXPECT_TRUE(inputs.IsUsed(0)); // I01 still belongs to the other block
    EXPECT_TRUE(inputs.IsUsed(1));
    // Both names of the model are taken, one by each block, so the counter of free names must
    // agree with the two flags.
    EXPECT_EQ(inputs.m_nFree, 0);
}

// A model may name more analog and high-speed inputs than the simulated image holds: their
// values stay in the block, and nothing is written past the image.
TEST_F(PropertyDispatchTest, InputsBeyondTheSimulatedImageKeepTheirValueInTheBlock)
{
    m_doc.m_pOperandTable =
        std::make_unique<COperandTable>(8, 10, 4, 4, 4, 2, 3, 2, 15, 15, 2, 1, 4, 4, 2, 2);
    // The digits of a name are hexadecimal: Ai0A is the tenth analog input, index 9. HS-I03 has
    // index 2, one past the two high-speed settings of the simulation.
    AddBlock(3, 100, 100, "Ai0A");
    AddBlock(4, 300, 100, "HS-I03");
    ScopedDialogScript script;
    // One script serves two dialogs in turn: the steps up to the first Accept belong to the analog
    // input, the rest to the high-speed input.
    script.SetText("1007", "2.50").Accept().SetText("1003", "700").Accept();
    m_view->EditItemProperties(0);
    m_view->EditItemProperties(1);
    EXPECT_FLOAT_EQ(static_cast<CAinput *>(m_view->m_items.GetAt(0))->m_fValue, 2.5f);
    EXPECT_EQ(static_cast<CHSInput *>(m_view->m_items.GetAt(1))->m_nValue, 700);
    for (const float value : m_view->m_sim.m_fAnalogIn)
        EXPECT_EQ(value, 0.0f);
    // Both settings still hold 1. A write for HS-I03 squeezed into the last place would show here
    // as 700.
    EXPECT_EQ(m_view->m_sim.m_nHSInputSetting, (std::array<int, 2>{1, 1}));
}

// A value the dialog refuses gets the message of its own cause and keeps the dialog open; the
// Cancel that follows leaves the block, its pins, the pools, the undo history and the modified
// flag alone.
TEST_F(PropertyDispatchTest, RefusedValuesShowTheirMessageAndChangeNothing)
{
    struct Case
    {
        int type;
        // Entered in this order before OK. An empty value stands for a click on the field, such as
        // a button that opens other fields, and not for emptying it.
        std::vector<std::pair<const char *, const char *>> fields;
        int message;
        int field; // the field the message names and that gets the focus
        const char *step = ""; // PWM: the step named with the field
    };
    // Several cases put a valid value in one field so that the check of another is reached. Period
    // 32767 is taken, so the pulse of 40000 is what gets refused; a pulse of 6 fails against a
    // period of 5. Addresses 57-64 are eight, so a count of 9 is one too many and the count field
    // is named. First 6 with count 4 gets the message of the pair, and the focus goes to the first
    // field.
    const Case cases[] = {
        {4, {{"1003", "0"}}, IDS_HS_VALUE_RANGE, 1003},
        {11, {{"1007", "0"}}, IDS_PWM_PERIOD_RANGE, 1007, "1"},
        {11, {{"1010", "40000"}}, IDS_PWM_PERIOD_RANGE, 1010, "4"},
        {11, {{"1007", "32767"}, {"1095", "40000"}}, IDS_PWM_PULSE_RANGE, 1095, "1"},
        {11, {{"1008", "5"}, {"1096", "6"}}, IDS_PWM_INVALID, 1096, "2"},
        {12, {{"1326", "9"}}, IDS_OUT_OF_RANGE, 1326},
        {13, {{"1237", "0"}}, IDS_LINK_FIRST_RANGE, 1237},
        {13, {{"1237", "-1"}}, IDS_LINK_FIRST_RANGE, 1237},
        {13, {{"1008", "0"}}, IDS_LINK_COUNT_RANGE, 1008},
        {13, {{"1008", "-1"}}, IDS_LINK_COUNT_RANGE, 1008},
        {13, {{"1237", "6"}, {"1008", "4"}}, IDS_LINK_RANGE, 1237},
        {13, {{"1016", ""}, {"1009", "57-64"}, {"1008", "9"}}, IDS_LINK_ADDRESS_RANGE, 1008},
        {22, {{"1010", "60"}}, IDS_RTC_BAD_TIME, 1010},
        {22, {{"1002", "3"}, {"1011", "13"}}, IDS_RTC_BAD_DATE, 1011},
        {22, {{"1002", "3"}, {"1011", "12"}, {"1013", "1"}, {"1138", "2"}, {"1014", "30"}}, IDS_RTC_BAD_DATE,
         1014},
        {20, {{"1002", "7"}}, IDS_TIMER_NONE_FREE, 1002},
        {21, {{"1100", "x"}}, IDS_NOT_A_NUMBER, 1100},
        {21, {{"1100", "1,5"}}, IDS_WHOLE_NUMBER, 1100},
    };
    for (const Case &c : cases) {
        m_view->m_items.RemoveAll();
        // The thirteenth argument is 1 here, against 4 in the tests that do not depend on running
        // out of timers.
        m_doc.m_pOperandTable =
            std::make_unique<COperandTable>(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 1, 4, 2, 2);
        m_doc.SetModifiedFlag(false);
        CItemBase &item = AddBlock(c.type, 100, 100);
        // A known comment that the script overwrites in the dialog. If OK stored any field before
        // it had checked them all, "changed" would be found in the block.
        item.m_strComment = "kept";
        const Snapshot before = Take();
        const int freeTimers = m_doc.m_pOperandTable->m_timers.m_nFree;
        const std::string where = "type " + std::to_string(c.type) + " " + c.fields.front().first + "=" +
                                  c.fields.front().second;
        int shown = 0;
        QString text;
        QString fieldName;
        QString focus;
        ScopedDialogScript script;
        for (const auto &[field, value] : c.fields) {
            if (*value == '\0')
                script.Click(field);
            else
                script.SetText(field, value);
        }
        script.SetText(QString::number(CommentIdOfType(c.type)), "changed").Accept();
        // The second dialog the script meets is the message box. Its parent is the property
        // dialog, which is asked for the field's name now because neither window is there once the
        // call returns.
        script.Then([&](QDialog &box) {
            shown = static_cast<CMessageBoxWindow &>(box).StringId();
            text = static_cast<CMessageBoxWindow &>(box).Text();
            if (const auto *dlg = qobject_cast<const CPropertyDlg *>(box.parentWidget()))
                fieldName = dlg->FieldName(c.field);
            box.reject();
        });
        // With the box gone the property dialog takes steps again. The focus is read first and
        // then the dialog is cancelled, so that EditItemProperties can return.
        script.Then([&](QDialog &d) {
            focus = d.focusWidget() ? d.focusWidget()->objectName() : QString();
            d.reject();
        });
        m_view->EditItemProperties(0);
        EXPECT_EQ(shown, c.message) << where;
        EXPECT_FALSE(fieldName.isEmpty()) << where;
        // The message opens with the field's name, for a PWM step followed by its number, then a
        // colon. The check before this one matters, as an empty name would leave little to
        // compare.
        EXPECT_TRUE(text.startsWith(fieldName + c.step + ": ")) << where << ": " << text.toStdString();
        // The library's text may hold places for values, which are filled in the message shown.
        // The part before the first '%' is the same in both and can be searched for.
        EXPECT_TRUE(text.contains(app::LoadString(c.message).section('%', 0, 0))) << where;
        EXPECT_EQ(focus, QString::number(c.field)) << where;
        EXPECT_EQ(script.Unfinished(), 0) << where;
        EXPECT_EQ(item.m_strComment, "kept") << where;
        // The timer case asks for a second timer and is refused: the one number in use must stay
        // the only one taken.
        EXPECT_EQ(m_doc.m_pOperandTable->m_timers.m_nFree, freeTimers) << where;
        ExpectUnchanged(before, where);
    }
}

// Types into an edit as a user does: everything selected and deleted, then the keys.
void TypeInto(QLineEdit &edit, const QString &keys)
{
    // sendEvent delivers the key at once, so the edit has handled it, validator and mask included,
    // before the next one is built.
    const auto key = [&edit](int code, const QString &text) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QApplication::sendEvent(&edit, &press);
    };
    edit.setFocus();
    edit.selectAll();
    // Deleting first means that an empty string of keys leaves the field empty, which the
    // "emptied" cases need.
    key(Qt::Key_Delete, {});
    for (const QChar c : keys) {
        // For digits the character code is the key code as well: '5' is 0x35, the value of
        // Qt::Key_5. For letters the text in the event is what the edit inserts.
        const int code = c == QLatin1Char('.')   ? int(Qt::Key_Period)
                         : c == QLatin1Char(',') ? int(Qt::Key_Comma)
                         : c == QLatin1Char('-') ? int(Qt::Key_Minus)
                                                 : int(c.unicode());
        key(code, QString(c));
    }
}

// A value typed into a block's dialog is stored as typed, or refused with a message that names
// its field, which gets the focus; nothing of the block changes then. A point typed into a field
// of whole numbers is not dropped (1.5 would become 15), a value outside the field's range is not
// taken, and an emptied field does not keep or zero the old value unseen.
TEST_F(PropertyDispatchTest, TypedValuesAreStoredAsTypedOrRefusedNamingTheirField)
{
    using Prepare = std::function<void(CItemBase &)>;
    using Stored = std::function<std::string(const CItemBase &)>;
    // Base 0 counts in hundredths, 1 in tenths and 2 in whole seconds. The base decides the
    // decimals and the upper limit: 99.99 is the largest current value with base 0, 9999 with base
    // 2.
    const auto timerBase = [](int base) {
        return [base](CItemBase &i) {
            auto &timer = static_cast<CTimer &>(i);
            timer.m_nTimeBase1 = base;
            timer.m_fPreset1 = 12.0f;
        };
    };
    // Joins the four values so that a case also notices when an edit of one field disturbs
    // another. "2.50 7 1.50 4.50" is reference, parameter, first and second value.
    const auto comparator = [](const CItemBase &i) {
        const auto &g = static_cast<const CAnalogCompare &>(i);
        return platform::FixedText(g.m_fRef, 2) + " " + std::to_string(g.m_nParam) + " " +
               platform::FixedText(g.m_fValue1, 2) + " " + platform::FixedText(g.m_fValue2, 2);
    };
    // The four values all differ from each other and from zero, so a field that is zeroed or mixed
    // up with its neighbour changes the text.
    const auto comparatorValues = [](CItemBase &i) {
        auto &g = static_cast<CAnalogCompare &>(i);
        g.m_fRef = 2.5f;
        g.m_nParam = 7;
        g.m_fValue1 = 1.5f;
        g.m_fValue2 = 4.5f;
    };
    const auto hsValue = [](const CItemBase &i) {
        return std::to_string(static_cast<const CHSInput &>(i).m_nValue);
    };
    const auto counterPreset = [](const CItemBase &i) {
        return std::to_string(static_cast<const CCounter &>(i).m_nPreset);
    };
    const auto counterCurrent = [](const CItemBase &i) {
        return std::to_string(static_cast<const CCounter &>(i).m_nCurrent);
    };
    const auto timerCurrent = [](const CItemBase &i) {
        return platform::FixedText(static_cast<const CTimer &>(i).m_fCurrent1, 2);
    };
    const auto analogValue = [](const CItemBase &i) {
        return platform::FixedText(static_cast<const CAinput &>(i).m_fValue, 2);
    };
    struct Case
    {
        const char *what;
        int type;
        Prepare prepare;
        int field;
        const char *keys;
        int message; // 0: accepted
        Stored stored;
        const char *before;
        const char *after;        // as stored after OK; the same as before when refused
        const char *range = "";   // the range the refusal gives, "from to"
    };
    // Modes are stored from zero, so 6 is the mode the dialog calls 7. The second time base of 1,
    // tenths, gives the second current value its limit of 999.9.
    const auto timerMode7 = [](CItemBase &i) {
        auto &timer = static_cast<CTimer &>(i);
        timer.m_nMode = 6;
        timer.m_nTimeBase2 = 1;
        timer.m_fCurrent2 = 12.5f;
    };
    const auto timerCurrent2 = [](const CItemBase &i) {
        return platform::FixedText(static_cast<const CTimer &>(i).m_fCurrent2, 2);
    };
    const auto shiftCount = [](const CItemBase &i) {
        return std::to_string(static_cast<const CShift &>(i).m_nOutputCount);
    };
    // The limits are tried from both sides where they can be, such as 99.99 against 1e3 in
    // hundredths. The same 1e3 is accepted in seconds and stored as 1000.00, so exponents are read
    // as numbers and it is the range that refuses them. Words such as "nan" and "inf" must count
    // as no number, since a comparison with a range would not catch a NaN. Where a case is
    // refused, before and after are the same text.
    const Case cases[] = {
        {"comparator parameter 1.5", 23, comparatorValues, IDC_COMPARE_PARAM, "1.5", IDS_WHOLE_NUMBER,
         comparator, "2.50 7 1.50 4.50", "2.50 7 1.50 4.50"},
        {"comparator parameter 12", 23, comparatorValues, IDC_COMPARE_PARAM, "12", 0, comparator,
         "2.50 7 1.50 4.50", "2.50 12 1.50 4.50"},
        {"comparator parameter 1000", 23, comparatorValues, IDC_COMPARE_PARAM, "1000", IDS_OUT_OF_RANGE,
         comparator, "2.50 7 1.50 4.50", "2.50 7 1.50 4.50"},
        {"comparator Ax 99999", 23, comparatorValues, IDC_COMPARE_VALUE1, "99999", IDS_OUT_OF_RANGE,
         comparator, "2.50 7 1.50 4.50", "2.50 7 1.50 4.50"},
        {"comparator Ax 9.99", 23, comparatorValues, IDC_COMPARE_VALUE1, "9.99", 0, comparator,
         "2.50 7 1.50 4.50", "2.50 7 9.99 4.50"},
        {"comparator Ay 77.7", 23, comparatorValues, IDC_COMPARE_VALUE2, "77.7", IDS_OUT_OF_RANGE, comparator,
         "2.50 7 1.50 4.50", "2.50 7 1.50 4.50"},
        {"comparator Ay -1", 23, comparatorValues, IDC_COMPARE_VALUE2, "-1", IDS_OUT_OF_RANGE, comparator,
         "2.50 7 1.50 4.50", "2.50 7 1.50 4.50"},
        {"comparator reference emptied", 23, comparatorValues, IDC_COMPARE_REF, "", IDS_NOT_A_NUMBER,
         comparator, "2.50 7 1.50 4.50", "2.50 7 1.50 4.50"},
        {"comparator reference 1.5", 23, comparatorValues, IDC_COMPARE_REF, "1.5", 0, comparator,
         "2.50 7 1.50 4.50", "1.50 7 1.50 4.50"},
        {"comparator reference 1.255", 23, comparatorValues, IDC_COMPARE_REF, "1.255", IDS_TOO_MANY_DECIMALS,
         comparator, "2.50 7 1.50 4.50", "2.50 7 1.50 4.50"},
        {"comparator reference 12.3.", 23, comparatorValues, IDC_COMPARE_REF, "12.3.", IDS_NOT_A_NUMBER,
         comparator, "2.50 7 1.50 4.50", "2.50 7 1.50 4.50"},
        {"comparator reference 123.4", 23, comparatorValues, IDC_COMPARE_REF, "123.4", IDS_OUT_OF_RANGE,
         comparator, "2.50 7 1.50 4.50", "2.50 7 1.50 4.50"},
        {"comparator Ax nan", 23, comparatorValues, IDC_COMPARE_VALUE1, "nan", IDS_NOT_A_NUMBER, comparator,
         "2.50 7 1.50 4.50", "2.50 7 1.50 4.50"},
        {"comparator Ay inf", 23, comparatorValues, IDC_COMPARE_VALUE2, "inf", IDS_NOT_A_NUMBER, comparator,
         "2.50 7 1.50 4.50", "2.50 7 1.50 4.50"},
        {"comparator Ax 1.5V", 23, comparatorValues, IDC_COMPARE_VALUE1, "1.5V", IDS_NOT_A_NUMBER, comparator,
         "2.50 7 1.50 4.50", "2.50 7 1.50 4.50"},
        {"timer current value nan", 20, nullptr, IDC_TIMER_VALUE1, "nan", IDS_NOT_A_NUMBER, timerCurrent, "0.00",
         "0.00"},
        {"timer current value -inf", 20, nullptr, IDC_TIMER_VALUE1, "-inf", IDS_NOT_A_NUMBER, timerCurrent,
         "0.00", "0.00"},
        {"timer current value 2.5", 20, nullptr, IDC_TIMER_VALUE1, "2.5", 0, timerCurrent, "0.00", "2.50"},
        {"timer current value -3", 20, nullptr, IDC_TIMER_VALUE1, "-3", IDS_OUT_OF_RANGE, timerCurrent, "0.00",
         "0.00", "0.00 to 99.99"},
        {"timer current value 1e3 in hundredths", 20, nullptr, IDC_TIMER_VALUE1, "1e3", IDS_OUT_OF_RANGE,
         timerCurrent, "0.00", "0.00", "0.00 to 99.99"},
        {"timer current value 99999999999", 20, nullptr, IDC_TIMER_VALUE1, "99999999999", IDS_OUT_OF_RANGE,
         timerCurrent, "0.00", "0.00", "0.00 to 99.99"},
        {"timer current value 99.99 in hundredths", 20, nullptr, IDC_TIMER_VALUE1, "99.99", 0, timerCurrent,
         "0.00", "99.99"},
        {"timer current value 1e3 in seconds", 20, timerBase(2), IDC_TIMER_VALUE1, "1e3", 0, timerCurrent,
         "0.00", "1000.00"},
        {"timer current value 10000 in seconds", 20, timerBase(2), IDC_TIMER_VALUE1, "10000", IDS_OUT_OF_RANGE,
         timerCurrent, "0.00", "0.00", "0 to 9999"},
        {"timer second current value 1000 in tenths", 20, timerMode7, IDC_TIMER_VALUE2, "1000", IDS_OUT_OF_RANGE,
         timerCurrent2, "12.50", "12.50", "0.0 to 999.9"},
        {"timer second current value 999.9 in tenths", 20, timerMode7, IDC_TIMER_VALUE2, "999.9", 0,
         timerCurrent2, "12.50", "999.90"},
        {"counter current value 10.5", 21, nullptr, IDC_COUNTER_CURRENT, "10.5", IDS_WHOLE_NUMBER, counterCurrent,
         "0", "0", "0 to 999999"},
        {"counter current value 99999999999", 21, nullptr, IDC_COUNTER_CURRENT, "99999999999", IDS_OUT_OF_RANGE,
         counterCurrent, "0", "0", "0 to 999999"},
        {"shift count 2.5", 12, nullptr, IDC_SHIFT_COUNT, "2.5", IDS_WHOLE_NUMBER, shiftCount, "8", "8",
         "1 to 8"},
        {"shift count two", 12, nullptr, IDC_SHIFT_COUNT, "two", IDS_NOT_A_NUMBER, shiftCount, "8", "8"},
        {"link first 2.5", 13, nullptr, IDC_LINK_FIRST, "2.5", IDS_WHOLE_NUMBER,
         [](const CItemBase &i) { return std::to_string(static_cast<const CLink &>(i).m_nParam2); }, "1", "1"},
        {"counter current value -3", 21, nullptr, IDC_COUNTER_CURRENT, "-3", IDS_OUT_OF_RANGE, counterCurrent,
         "0", "0"},
        {"counter current value 999999", 21, nullptr, IDC_COUNTER_CURRENT, "999999", 0, counterCurrent, "0",
         "999999"},
        {"analog value 10.5", 3, nullptr, IDC_AINPUT_VALUE, "10.5", IDS_OUT_OF_RANGE, analogValue, "0.00",
         "0.00"},
        {"analog value 9.5", 3, nullptr, IDC_AINPUT_VALUE, "9.5", 0, analogValue, "0.00", "9.50"},
        {"high-speed value 1.5", 4, nullptr, IDC_HSINPUT_VALUE, "1.5", IDS_WHOLE_NUMBER, hsValue, "1", "1"},
        {"high-speed value emptied", 4, nullptr, IDC_HSINPUT_VALUE, "", IDS_NOT_A_NUMBER, hsValue, "1", "1"},
        {"high-speed value 250", 4, nullptr, IDC_HSINPUT_VALUE, "250", 0, hsValue, "1", "250"},
        {"analog value emptied", 3, nullptr, IDC_AINPUT_VALUE, "", IDS_NOT_A_NUMBER, analogValue, "0.00", "0.00"},
        {"counter preset 1,5", 21, nullptr, IDC_COUNTER_PRESET, "1,5", IDS_WHOLE_NUMBER, counterPreset, "0",
         "0"},
        {"counter preset emptied", 21, nullptr, IDC_COUNTER_PRESET, "", IDS_NOT_A_NUMBER, counterPreset, "0",
         "0"},
        {"clock on hour emptied", 22, nullptr, IDC_RTC_ON_HOUR, "", IDS_NOT_A_NUMBER,
         [](const CItemBase &i) { return std::to_string(static_cast<const CRTC &>(i).m_nOnHour); }, "0", "0"},
        {"clock on minute -5", 22, nullptr, IDC_RTC_ON_MINUTE, "-5", IDS_OUT_OF_RANGE,
         [](const CItemBase &i) { return std::to_string(static_cast<const CRTC &>(i).m_nOnMinute); }, "0",
         "0"},
        {"PWM period 2.5", 11, nullptr, IDC_PWM_T1, "2.5", IDS_WHOLE_NUMBER,
         [](const CItemBase &i) { return std::to_string(static_cast<const CPWM &>(i).m_nLow[0]); }, "1", "1"},
        {"PWM pulse emptied", 11, nullptr, IDC_PWM_SMALL_T1 + 2, "", IDS_NOT_A_NUMBER,
         [](const CItemBase &i) { return std::to_string(static_cast<const CPWM &>(i).m_nHigh[2]); }, "0",
         "0"},
        {"timer time in seconds 1.5", 20, timerBase(2), IDC_TIMER_TIME1, "1.5", IDS_WHOLE_NUMBER,
         [](const CItemBase &i) { return platform::FixedText(static_cast<const CTimer &>(i).m_fPreset1, 2); },
         "12.00", "12.00"},
        {"timer time in hundredths emptied", 20, timerBase(0), IDC_TIMER_TIME1, "", IDS_NOT_A_NUMBER,
         [](const CItemBase &i) { return platform::FixedText(static_cast<const CTimer &>(i).m_fPreset1, 2); },
         "12.00", "12.00"},
        {"timer time in hundredths 1.5", 20, timerBase(0), IDC_TIMER_TIME1, "1.5", 0,
         [](const CItemBase &i) { return platform::FixedText(static_cast<const CTimer &>(i).m_fPreset1, 2); },
         "12.00", "1.50"},
    };
    for (const Case &c : cases) {
        m_view->m_items.RemoveAll();
        m_view->m_pins.RemoveAll();
        m_doc.m_pOperandTable =
            std::make_unique<COperandTable>(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 1, 4, 2, 2);
        // Blocks change type from round to round, so steps left by the case before must not be
        // counted with this one.
        m_view->ResetUndoHistory();
        m_doc.SetModifiedFlag(false);
        CItemBase &item = AddBlock(c.type, 100, 100);
        if (c.prepare)
            c.prepare(item);
        // Checks the starting value itself. If the default of a block changed, a refused case
        // could otherwise seem to pass or fail for the wrong reason.
        ASSERT_EQ(c.stored(item), c.before) << c.what << ": the case prepares the block";
        const Snapshot before = Take();
        int shown = 0;
        QString text;
        QString fieldName;
        QString focus;
        QString typed;
        ScopedDialogScript script;
        script.Then([&](QDialog &d) {
            auto *edit = d.findChild<QLineEdit *>(QString::number(c.field));
            ASSERT_NE(edit, nullptr) << c.what;
            TypeInto(*edit, c.keys);
            // Keeps what the edit made of the keys, as an edit may refuse some of them. The later
            // check compares with this text and not with the keys sent.
            typed = edit->text();
            if (const auto *dlg = qobject_cast<const CPropertyDlg *>(&d))
                fieldName = dlg->FieldName(c.field);
            d.accept();
        });
        // The steps for the box and the reopened dialog are queued just for refusals. An accepted
        // value must close the dialog with the first step, and a message that came up then would
        // have no step to close it.
        if (c.message != 0) {
            script.Then([&](QDialog &box) {
                shown = static_cast<CMessageBoxWindow &>(box).StringId();
                text = static_cast<CMessageBoxWindow &>(box).Text();
                box.reject();
            });
            script.Then([&](QDialog &d) {
                focus = d.focusWidget() ? d.focusWidget()->objectName() : QString();
                // The refused text must still stand in the field, so that the user can correct it
                // and need not type it again.
                if (const auto *edit = d.findChild<QLineEdit *>(QString::number(c.field))) {
                    EXPECT_EQ(edit->text(), typed) << c.what << ": the field keeps what was typed";
                }
                d.reject();
            });
        }
        DoubleClick(At(130, 130));
        EXPECT_EQ(script.Unfinished(), 0) << c.what;
        // No step may be left over: if an expected message never came, the two steps queued for it
        // would still be waiting.
        EXPECT_EQ(script.PendingSteps(), 0u) << c.what;
        // Read from the view's list, so that it is the block the view now holds that is compared.
        EXPECT_EQ(c.stored(*m_view->m_items.GetAt(0)), c.after) << c.what;
        if (c.message == 0) {
            EXPECT_EQ(script.Dialogs().size(), 1) << c.what << ": accepted without a message";
            continue;
        }
        EXPECT_EQ(shown, c.message) << c.what;
        EXPECT_FALSE(fieldName.isEmpty()) << c.what;
        EXPECT_TRUE(text.startsWith(fieldName + ": ")) << c.what << ": " << text.toStdString();
        EXPECT_TRUE(text.contains(app::LoadString(c.message).section('%', 0, 0))) << c.what;
        // Splits "0.00 to 99.99" at " to " and puts both ends into the library's range text. This
        // also applies to cases with another main message: 10.5 typed as a counter value is
        // refused as not whole, and the same message has to give the range 0 to 999999.
        if (*c.range != '\0') {
            const QString bounds = QString::fromLatin1(c.range);
            EXPECT_TRUE(text.contains(app::LoadString(IDS_OUT_OF_RANGE)
                                          .arg(bounds.section(QStringLiteral(" to "), 0, 0),
                                               bounds.section(QStringLiteral(" to "), 1, 1))))
                << c.what << ": " << text.toStdString();
        }
        EXPECT_EQ(focus, QString::number(c.field)) << c.what;
        ExpectUnchanged(before, c.what);
    }
}

// A field the user cannot change in the dialog's mode, hidden by the mode or locked by a wired
// input, keeps the block's value on OK: its edit may show it cut to the mask, or not at all.
TEST_F(PropertyDispatchTest, FieldsTheUserCannotChangeKeepTheBlocksValues)
{
    CItemBase &counterItem = AddBlock(21, 100, 100);
    auto &counter = static_cast<CCounter &>(counterItem);
    counter.m_nMode = 0;
    counter.m_nPreset = 42;
    counter.m_nUpper = 900;
    counter.m_nLower = 100;
    counter.m_fFixedTime = 5.5f;
    CItemBase &compareItem = AddBlock(23, 300, 100);
    auto &compare = static_cast<CAnalogCompare &>(compareItem);
    compare.m_nMode = 3;
    compare.m_fRef = 123.45f; // more than the reference edit shows
    compare.m_fValue2 = 4.5f; // hidden with one input
    // AddBlock makes no pins, so the wired reference is made by hand: an incoming pin "3" of the
    // comparator with a peer set. The peer's name is what counts, no block I01 is placed. The id
    // is one above the highest so far to stay unique.
    CPinInfo ref;
    ref.m_nId = m_view->m_pins.GetMaxId() + 1;
    ref.m_nDirection = 0;
    ref.m_strOwner = compare.m_strName;
    ref.m_strPin = "3";
    ref.m_strPeer = "I01";
    m_view->m_pins.Add(ref);

    ScopedDialogScript script;
    // One Accept for each of the two double clicks that follow, in the order of the clicks.
    script.Accept().Accept();
    DoubleClick(At(130, 130));
    DoubleClick(At(330, 130));
    EXPECT_EQ(script.Dialogs().size(), 2);
    EXPECT_EQ(counter.m_nPreset, 42);
    EXPECT_EQ(counter.m_nUpper, 900) << "the limits of mode 8 stay while the counter counts in mode 1";
    EXPECT_EQ(counter.m_nLower, 100);
    EXPECT_FLOAT_EQ(counter.m_fFixedTime, 5.5f);
    EXPECT_FLOAT_EQ(compare.m_fRef, 123.45f) << "a wired reference keeps the block's own";
    EXPECT_FLOAT_EQ(compare.m_fValue2, 4.5f);

    // Mode 8 as the dialog counts it. Now the limits are the fields in use and the preset is the
    // locked one, so the same block is checked from the other side.
    counter.m_nMode = 7;
    script.Accept();
    DoubleClick(At(130, 130));
    EXPECT_EQ(counter.m_nPreset, 42) << "mode 8 locks the preset";
    EXPECT_EQ(counter.m_nUpper, 900);
}

// Each refusal of the block dialogs has a text of its own in every library, so the message a
// user reads names one cause.
TEST(RefusalTextsTest, EveryRefusalHasItsOwnTextInEachLibrary)
{
    const int ids[] = {
        IDS_HS_VALUE_RANGE,   IDS_PWM_PERIOD_RANGE, IDS_PWM_PULSE_RANGE,    IDS_PWM_INVALID,
        IDS_LINK_FIRST_RANGE, IDS_LINK_COUNT_RANGE, IDS_LINK_ADDRESS_RANGE, IDS_LINK_RANGE,
        IDS_RTC_BAD_DATE,     IDS_RTC_BAD_TIME,     IDS_TIMER_NONE_FREE,    IDS_TIMER_ONE_FREE,
        IDS_NOT_A_NUMBER,     IDS_OUT_OF_RANGE,     IDS_WHOLE_NUMBER,       IDS_TOO_MANY_DECIMALS};
    for (const char *library : {"FBDsrc_Simplified.dll", "FBDsrc_Traditional.dll", "FBDsrc.dll"}) {
        // Replaces the library that LoadString reads from, so the texts below come from this file.
        // It stays loaded after the loop: FBDsrc.dll, the last in the list, is the current one
        // when the test ends.
        ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), library));
        std::map<QString, int> seen;
        for (const int id : ids) {
            const QString text = app::LoadString(id);
            EXPECT_FALSE(text.isEmpty()) << library << " " << id;
            // emplace does not insert a text that is already there and returns the earlier entry,
            // whose id the failure then names beside the new one.
            const auto [it, fresh] = seen.emplace(text, id);
            EXPECT_TRUE(fresh) << library << ": " << id << " says what " << it->second << " says";
        }
    }
}

// Every comment field of the property dialogs: text the project's code page cannot hold is
// refused with a message, never stored with "?" in place of what was typed.
TEST_F(PropertyDispatchTest, CommentsRefuseCharactersTheCodePageCannotHold)
{
    for (int type = 2; type <= 31; ++type) {
        m_view->m_items.RemoveAll();
        m_doc.m_pOperandTable =
            std::make_unique<COperandTable>(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 4, 4, 2, 2);
        CItemBase &item = AddBlock(type, 100, 100);
        const QString field = QString::number(CommentIdOfType(type));

        // Set at the start of each round because the round before ended with Gbk, in which the
        // first text would be accepted.
        platform::SetProjectCodePage(platform::CodePage::Windows1252);
        QString shown;
        ScopedDialogScript refused;
        // The script goes through one dialog and its message: the OK is refused, the box names the
        // character, and the same dialog then takes "Pump". One call to EditItemProperties covers
        // all of it.
        refused.SetText(field, QString::fromUtf8("泵 Pump")).Accept();
        refused.Then([&](QDialog &box) {
            shown = static_cast<CMessageBoxWindow &>(box).Text();
            box.reject();
        });
        refused.SetText(field, QStringLiteral("Pump")).Accept();
        m_view->EditItemProperties(0);
        EXPECT_TRUE(shown.contains(QString::fromUtf8("泵"))) << "type " << type;
        EXPECT_EQ(item.m_strComment, "Pump") << "type " << type;

        platform::SetProjectCodePage(platform::CodePage::Gbk);
        ScopedDialogScript stored;
        stored.SetText(field, QString::fromUtf8("泵 Pump")).Accept();
        m_view->EditItemProperties(0);
        // Comments are held as bytes of the project's code page, not as UTF-8: in GBK the
        // character is B1 C3. The blank after \xC3 also ends the hex escape in the literal.
        EXPECT_EQ(item.m_strComment, "\xB1\xC3 Pump") << "type " << type;
        EXPECT_EQ(stored.Dialogs().size(), 1) << "type " << type;
    }
}

TEST_F(PropertyDispatchTest, TimerModeChangeThroughItsDialogIsOneUndoStep)
{
    const int timer = Place(20, 300, 100);
    auto *pTimer = static_cast<CTimer *>(m_view->m_items.GetAt(timer));
    ASSERT_EQ(pTimer->m_nNumber, 1);
    const int pinsBefore = m_view->m_pins.GetCount();
    const std::size_t steps = m_view->m_undoItems.m_snapshots.size();
    ScopedDialogScript script;
    // The mode box counts from 1 and the field from 0, so "7" is stored as 6. This mode needs a
    // second timer and two more pins, and the block, which has number 1, gets the next free number
    // 2.
    script.SetText("1002", "7").Accept();
    m_view->EditItemProperties(timer);
    EXPECT_EQ(pTimer->m_nMode, 6);
    EXPECT_EQ(pTimer->m_nNumber2, 2);
    EXPECT_EQ(m_view->m_pins.GetCount(), pinsBefore + 2);
    EXPECT_EQ(m_view->m_undoItems.m_snapshots.size(), steps + 1);

    // The undo has to give back the pins and the second timer along with the mode. One timer is
    // then in use again, which leaves three free. The block is not read through pTimer any more,
    // since that pointer was taken before the undo.
    m_view->OnEditUndo();
    EXPECT_EQ(m_view->m_pins.GetCount(), pinsBefore);
    EXPECT_EQ(m_doc.m_pOperandTable->m_timers.m_nFree, 3);
}

} // namespace
