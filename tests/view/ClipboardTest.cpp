// Cut, copy and paste through the process-wide clipboard store, within one project and between
// two, with junction pairs, fresh names and pin ids, and refusals that change nothing.
#include "view/Clipboard.h"

#include "support/EditProject.h"
#include "app/MessageDlg.h"
#include "model/Blocks.h"
#include "model/DiagramSupport.h"
#include "model/ItemFactory.h"
#include "platform/DialogRunner.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Gives null for an unknown name, which tests use to check that a block is gone. The pointer
// refers to an item the view owns, so look it up again after a cut, an undo or a redo.
const CItemBase *Named(const CQuillPCView &view, const std::string &name)
{
    const int index = view.m_items.FindByName(name);
    return index >= 0 ? view.m_items[index] : nullptr;
}

// A set drops duplicates: two blocks with the same name would show up here as one. Tests that must
// rule that out also count the items.
std::set<std::string> Names(const CQuillPCView &view)
{
    std::set<std::string> names;
    for (const auto &pItem : view.m_items)
        names.insert(pItem->m_strName);
    return names;
}

// m_selItems holds indexes into m_items, not names, so the result is right only while the
// selection matches the current item list.
std::set<std::string> SelectedNames(const CQuillPCView &view)
{
    std::set<std::string> names;
    for (int index : view.m_selItems)
        names.insert(view.m_items[index]->m_strName);
    return names;
}

// Looks the pin up by id through its owner's name and its pin name. Callers dereference the result
// directly, so both names must exist in the view.
const CPinInfo *InputPin(const CQuillPCView &view, const std::string &owner, const std::string &pin)
{
    return view.m_pins.FindById(TestPinId(view, owner, pin, 0));
}

// Checks the invariants of every wire: both pins exist, the input names the wire's source and the
// source pin, and every output pin counts the wires that leave it.
void ExpectWiresConsistent(const CQuillPCView &view)
{
    for (const CWire &wire : view.m_wires) {
        const CPinInfo *pFrom = view.m_pins.FindById(wire.m_nFromPin);
        const CPinInfo *pTo = view.m_pins.FindById(wire.m_nToPin);
        // ASSERT_NE returns from this helper alone, before the null pin is used; the calling test
        // carries on after it.
        ASSERT_NE(pFrom, nullptr) << wire.m_strFrom << " -> " << wire.m_strTo;
        ASSERT_NE(pTo, nullptr) << wire.m_strFrom << " -> " << wire.m_strTo;
        EXPECT_EQ(pFrom->m_strOwner, wire.m_strFrom);
        EXPECT_EQ(pTo->m_strOwner, wire.m_strTo);
        // An input takes one source, so its record can name the peer itself. m_nPeerIndex holds
        // the id of the source pin, the same number as the wire's m_nFromPin, and not a position
        // in a list.
        EXPECT_EQ(pTo->m_nPeerPin, 1);
        EXPECT_EQ(pTo->m_strPeer, wire.m_strFrom);
        EXPECT_EQ(pTo->m_nPeerIndex, wire.m_nFromPin);
    }
    for (const CPinInfo &pin : view.m_pins) {
        if (!pin.IsOutput())
            continue;
        // An output may drive several inputs. One that feeds two wires must have a link count of
        // 2, and one without wires a count of 0, so unconnected outputs are checked too.
        const auto leaving = std::count_if(view.m_wires.begin(), view.m_wires.end(),
                                           [&](const CWire &w) { return w.m_nFromPin == pin.m_nId; });
        EXPECT_EQ(pin.m_nLinkCount, leaving) << pin.m_strOwner;
    }
    // insert() reports false in second for an id already seen. Wires refer to pins by id, so a
    // pasted pin that reused an id would make FindById ambiguous.
    std::set<int> ids;
    for (const CPinInfo &pin : view.m_pins)
        EXPECT_TRUE(ids.insert(pin.m_nId).second) << "pin id " << pin.m_nId << " used twice";
}

// Replaces the selection instead of adding to it, so text boxes or extra wires must be selected
// after this call. Each name must be in the view, because the index found goes straight to
// SelectItem.
void SelectNamed(CQuillPCView &view, std::initializer_list<const char *> names, bool bWiresBetween)
{
    view.ClearSelection();
    for (const char *name : names)
        view.SelectItem(view.m_items.FindByName(name));
    if (!bWiresBetween)
        return;
    // Built as std::string so that the lookups below compare text and not the addresses of the
    // literals. A wire is selected only if both of its ends were named.
    const std::set<std::string> chosen(names.begin(), names.end());
    for (int i = 0; i < view.m_wires.GetCount(); ++i)
        if (chosen.count(view.m_wires[i].m_strFrom) && chosen.count(view.m_wires[i].m_strTo))
            view.SelectWire(i);
}

// The store is shared by the whole process, so it is reset both before and after each test;
// otherwise a fragment copied by one test could be pasted by the next. Each test starts from the
// same small diagram in src, with an empty undo history.
class ClipboardTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ResetClipboardStore();
        // Any message box closes at once instead of waiting for a user.
        script = std::make_unique<platform::ScopedDialogScript>();
        // Four inputs and four outputs. The diagram uses I01, I02 and Q01, which leaves two inputs
        // and three outputs free; the operand counts in the tests start from these numbers.
        src = MakeEditProject(MakeTestModel(4, 4));
        CQuillPCView &v = *src.view;
        // I01 -> [junction] -> B01.1, I02 -> B01.2, B01 -> Q01
        AddTestBlock(v, ITEM_INPUT, "I01", 100, 100);
        AddTestBlock(v, ITEM_INPUT, "I02", 100, 200);
        AddTestBlock(v, ITEM_AND, "B01", 300, 100);
        AddTestBlock(v, ITEM_OUTPUT, "Q01", 500, 100);
        AddTestWire(v, "I01", "0", "B01", "1");
        AddTestWire(v, "I02", "0", "B01", "2");
        AddTestWire(v, "B01", "0", "Q01", "1");
        // Splits the wire into a junction pair: the entry 101 takes the signal from I01 and the
        // exit 102 hands it on to B01.
        ASSERT_TRUE(v.InsertSplitPoint(FindTestWire(v, "I01", "B01")));
        ASSERT_NE(Named(v, "101"), nullptr);
        ASSERT_NE(Named(v, "102"), nullptr);
        // The comments tie the pair to its neighbours: the entry names the block and pin it leads
        // to, the exit names the source block. Paste has to rewrite both when those blocks get new
        // names.
        ASSERT_EQ(Named(v, "101")->m_strComment, "B01/1");
        ASSERT_EQ(Named(v, "102")->m_strComment, "I01");
        // The blocks were placed by helpers, so the usage counts are rebuilt from the diagram. The
        // history is cleared afterwards so that CanUndo() reports just what a test did.
        v.RebuildOperandUsage();
        v.ResetUndoHistory();
    }
    void TearDown() override
    {
        // Fails the test if a message box appeared that it did not expect. A test that does expect
        // one opens its own script inside its body, and the box is recorded there.
        EXPECT_TRUE(script->Dialogs().isEmpty()) << script->Dialogs().join("; ").toStdString();
        script.reset();
        ResetClipboardStore();
    }

    std::unique_ptr<platform::ScopedDialogScript> script;
    EditProject src;
};

} // namespace

TEST_F(ClipboardTest, CopyTakesCompleteJunctionPairsAndTheWiresBetweenCopiedBlocks)
{
    CQuillPCView &v = *src.view;
    SelectAllForTest(v);
    v.OnEditCopy();

    EXPECT_EQ(g_bClipboardFull, 1);
    EXPECT_EQ(g_nClipItems, v.m_items.GetCount());
    // g_nClipWires counts the stored wires, while g_clipWireRefs lists the indexes of those that a
    // paste will recreate. With everything selected the two agree.
    EXPECT_EQ(g_nClipWires, v.m_wires.GetCount());
    EXPECT_EQ(g_clipJunctions.size(), 2u);
    EXPECT_EQ(static_cast<int>(g_clipWireRefs.size()), v.m_wires.GetCount());
    // Stored pins carry no connections. Paste must link them afresh from the wires, because a peer
    // name kept from the source could match an unrelated block in the target.
    for (const CPinInfo &pin : g_clipPins) {
        EXPECT_EQ(pin.m_nPeerPin, 0);
        EXPECT_EQ(pin.m_strPeer, "");
        EXPECT_EQ(pin.m_nLinkCount, 0);
    }
    // Copy leaves the diagram and the history alone.
    EXPECT_FALSE(v.CanUndo());
    EXPECT_FALSE(src.doc->IsModified());
    EXPECT_EQ(v.m_nSelItems, v.m_items.GetCount());
}

TEST_F(ClipboardTest, IncompleteFragmentsLeaveOutPairsAndWires)
{
    CQuillPCView &v = *src.view;
    // The junction's source I01 stays behind: the pair and both wires through it stay too.
    SelectNamed(v, {"B01", "Q01", "101", "102", "I02"}, true);
    v.OnEditCopy();
    EXPECT_TRUE(g_clipJunctions.empty());
    // Collects the wires by the names of their ends, so the check does not depend on the order in
    // which they were stored.
    std::set<std::pair<std::string, std::string>> kept;
    for (int k : g_clipWireRefs)
        kept.insert({g_clipWires[k].m_strFrom, g_clipWires[k].m_strTo});
    EXPECT_EQ(kept, (std::set<std::pair<std::string, std::string>>{{"I02", "B01"}, {"B01", "Q01"}}));

    // A block and a wire whose other end was not copied: the wire does not travel.
    SelectNamed(v, {"Q01"}, false);
    v.SelectWire(FindTestWire(v, "B01", "Q01"));
    v.OnEditCopy();
    // The selected wire is stored, but no reference points to it since B01 was not copied, so a
    // paste will not recreate it.
    EXPECT_EQ(g_nClipWires, 1);
    EXPECT_TRUE(g_clipWireRefs.empty());
}

TEST_F(ClipboardTest, PasteInTheSameProjectRenumbersAndReconnects)
{
    CQuillPCView &v = *src.view;
    const int itemsBefore = v.m_items.GetCount();
    const int wiresBefore = v.m_wires.GetCount();
    // Taken before the paste: new pins must get ids above this one, so that they cannot collide
    // with pins already in the view.
    const int maxIdBefore = v.m_pins.GetMaxId();
    SelectAllForTest(v);
    v.OnEditCopy();

    v.OnEditPaste();

    EXPECT_EQ(v.m_items.GetCount(), 2 * itemsBefore);
    EXPECT_EQ(v.m_wires.GetCount(), 2 * wiresBefore);
    // Each block takes the lowest free name of its kind: I01 and I02 are in use, so the inputs
    // become I03 and I04, B01 becomes B02, and the pair 101/102 becomes 103/104.
    EXPECT_EQ(SelectedNames(v), (std::set<std::string>{"I03", "I04", "B02", "Q02", "103", "104"}));
    // The selection moves from the originals to the pasted wires. These are appended to the list,
    // so each selected index must be at or beyond the old count.
    EXPECT_EQ(v.m_nSelWires, wiresBefore);
    for (int index : v.m_selWires)
        EXPECT_GE(index, wiresBefore);

    // Names of the pasted junction pair follow the pasted blocks.
    EXPECT_EQ(Named(v, "103")->m_strComment, "B02/1");
    EXPECT_EQ(Named(v, "104")->m_strComment, "I03");
    // The first paste shifts the fragment by 50 in both directions: 100 + 50 = 150.
    EXPECT_EQ(Named(v, "I03")->m_nX, 150);
    EXPECT_EQ(Named(v, "I03")->m_nY, 150);
    EXPECT_EQ(InputPin(v, "B02", "1")->m_strPeer, "104");
    EXPECT_EQ(InputPin(v, "B02", "2")->m_strPeer, "I04");
    EXPECT_EQ(InputPin(v, "Q02", "1")->m_strPeer, "B02");
    EXPECT_GE(FindTestWire(v, "I03", "103"), wiresBefore);
    // Samples an ordinary block and a junction half, as both must get fresh pin ids.
    for (const CPinInfo &pin : v.m_pins) {
        if (pin.m_strOwner == "I03" || pin.m_strOwner == "104") {
            EXPECT_GT(pin.m_nId, maxIdBefore);
        }
    }
    ExpectWiresConsistent(v);

    // The originals are untouched.
    EXPECT_EQ(InputPin(v, "B01", "1")->m_strPeer, "102");
    EXPECT_EQ(Named(v, "101")->m_strComment, "B01/1");

    // Operand usage follows: two more inputs, one more output.
    const COperandTable &table = *src.doc->m_pOperandTable;
    // All four inputs are now taken (I01 to I04), and two of the four outputs (Q01 and Q02).
    EXPECT_EQ(table.Group(KIND_I).m_nFree, 0);
    EXPECT_EQ(table.Group(KIND_Q).m_nFree, 2);
    // Just B01 and B02 count as function blocks; inputs, outputs and junction halves do not.
    EXPECT_EQ(v.m_nFunctionBlocks, 2);
    EXPECT_TRUE(v.CanUndo());
    EXPECT_TRUE(src.doc->IsModified());
}

TEST_F(ClipboardTest, PasteIntoAnotherProjectTakesItsFreeNames)
{
    SelectAllForTest(*src.view);
    src.view->OnEditCopy();
    // Eight inputs are needed: the target holds one and each of the two pastes adds two, five in
    // all.
    EditProject dst = MakeEditProject(MakeTestModel(8, 4));
    CQuillPCView &d = *dst.view;
    AddTestBlock(d, ITEM_INPUT, "I01", 600, 400);
    AddTestBlock(d, ITEM_AND, "B01", 700, 400);

    d.OnEditPaste();

    // The target's own I01 and B01 keep their names, so the pasted inputs start at I02 and the
    // pasted block is B02. Q01, 101 and 102 are free here and stay as they were.
    EXPECT_EQ(Names(d), (std::set<std::string>{"I01", "B01", "I02", "I03", "B02", "Q01", "101", "102"}));
    EXPECT_EQ(Named(d, "101")->m_strComment, "B02/1");
    EXPECT_EQ(Named(d, "102")->m_strComment, "I02");
    EXPECT_EQ(InputPin(d, "B02", "1")->m_strPeer, "102");
    EXPECT_EQ(InputPin(d, "B02", "2")->m_strPeer, "I03");
    EXPECT_EQ(d.m_wires.GetCount(), src.view->m_wires.GetCount());
    ExpectWiresConsistent(d);
    EXPECT_TRUE(dst.doc->IsModified());
    EXPECT_FALSE(src.doc->IsModified());

    // The source project is closed: its fragment can still be pasted.
    src = {};
    d.OnEditPaste();
    // Two blocks of the target's own plus two pastes of six. The store must therefore hold copies
    // and not pointers into the closed project.
    EXPECT_EQ(d.m_items.GetCount(), 14);
    ExpectWiresConsistent(d);
}

// The source name has four characters here, not three like "I01", so a rename that cuts the
// comment at a fixed length would not pass.
TEST_F(ClipboardTest, JunctionCommentsFollowSourceNamesOfAnyLength)
{
    EditProject from = MakeEditProject(MakeTestModel(4, 4));
    CQuillPCView &f = *from.view;
    AddTestBlock(f, ITEM_AINPUT, "Ai01", 100, 100);
    AddTestBlock(f, ITEM_AND, "B01", 300, 100);
    AddTestWire(f, "Ai01", "0", "B01", "1");
    ASSERT_TRUE(f.InsertSplitPoint(FindTestWire(f, "Ai01", "B01")));
    ASSERT_EQ(Named(f, "102")->m_strComment, "Ai01");
    SelectAllForTest(f);
    f.OnEditCopy();
    ASSERT_EQ(g_clipJunctions.size(), 2u);

    f.OnEditPaste();

    EXPECT_EQ(Named(f, "104")->m_strComment, "Ai02");
    EXPECT_EQ(Named(f, "103")->m_strComment, "B02/1");
    ExpectWiresConsistent(f);
}

TEST_F(ClipboardTest, EachJunctionCommentIsRenamedOnce)
{
    // B03 drives B01 through a junction; in the target B01 and B02 are taken, so B01 becomes B03 and
    // B03 becomes B04. The entry comment naming B01 must end as B03, not be renamed again to B04.
    EditProject from = MakeEditProject(MakeTestModel(4, 4));
    // Blocks are added in the order B01, B03, and the new names are handed out in that order: B01
    // takes the first free name, B03, and then B03 takes B04.
    CQuillPCView &f = *from.view;
    AddTestBlock(f, ITEM_AND, "B01", 400, 100);
    AddTestBlock(f, ITEM_AND, "B03", 100, 100);
    AddTestWire(f, "B03", "0", "B01", "1");
    ASSERT_TRUE(f.InsertSplitPoint(0));
    SelectNamed(f, {"B01", "B03", "101", "102"}, true);
    f.OnEditCopy();
    ASSERT_EQ(g_clipJunctions.size(), 2u);
    EditProject dst = MakeEditProject(MakeTestModel(4, 4));
    AddTestBlock(*dst.view, ITEM_AND, "B01", 600, 400);
    AddTestBlock(*dst.view, ITEM_AND, "B02", 700, 400);

    dst.view->OnEditPaste();

    // "B01/1" becomes "B03/1", and the exit's comment "B03" becomes "B04". Applying the renames
    // one after another to the same text would turn the first into "B04/1".
    EXPECT_EQ(Named(*dst.view, "101")->m_strComment, "B03/1");
    EXPECT_EQ(Named(*dst.view, "102")->m_strComment, "B04");
    EXPECT_EQ(InputPin(*dst.view, "B03", "1")->m_strPeer, "102");
    ExpectWiresConsistent(*dst.view);
}

namespace {

// One row describes a target that cannot take the fragment built in the test. Apart from the limit
// it is meant to hit, the row should leave enough room, or another message may come up.
struct RefusalCase
{
    // Becomes the last part of the test's name, so it must be unique in the list and made of
    // letters and digits.
    const char *name;
    int nOutputs;          // the target model's outputs (Q)
    int nFunctionBlocks;   // function blocks already in the target
    int nHighCounters;     // counters in modes 6 and 7 already in the target
    int nFlags;            // the target model's feature flags
    int nMessage;          // why the paste is refused
};

// The test body builds its own source and target, so this fixture just keeps the shared store from
// leaking between cases.
class PasteRefusal : public ::testing::TestWithParam<RefusalCase>
{
protected:
    void SetUp() override { ResetClipboardStore(); }
    void TearDown() override { ResetClipboardStore(); }
};

} // namespace

TEST_P(PasteRefusal, ChangesNothingAndSaysWhy)
{
    const RefusalCase &c = GetParam();
    // The fragment: three outputs, two function blocks, a counter in mode 6 and a text box.
    EditProject from = MakeEditProject(MakeTestModel(4, 4));
    CQuillPCView &f = *from.view;
    AddTestBlock(f, ITEM_OUTPUT, "Q01", 100, 100);
    AddTestBlock(f, ITEM_OUTPUT, "Q02", 100, 200);
    AddTestBlock(f, ITEM_OUTPUT, "Q03", 100, 300);
    AddTestBlock(f, ITEM_AND, "B01", 300, 100);
    const int counter = AddTestBlock(f, ITEM_COUNTER, "B02", 300, 300, 1);
    static_cast<CCounter &>(*f.m_items[counter]).m_nMode = 6;
    CTextBox box;
    box.m_strText = "note";
    box.m_nX = 50;
    box.m_nY = 50;
    f.m_texts.Add(box);
    SelectAllForTest(f);
    f.OnEditCopy();

    CModelInfo model = MakeTestModel(4, 4);
    // The fragment needs three outputs, so a target with two must refuse it even though its names
    // Q01 and Q02 are free.
    model.m_nOutputs = c.nOutputs;
    EditProject dst = MakeEditProject(model, c.nFlags);
    CQuillPCView &d = *dst.view;
    AddTestBlock(d, ITEM_INPUT, "I01", 0, 500);
    // MakeUniqueName sees the blocks added so far, so each pass gets a new name. The modulo keeps
    // x between 0 and 890.
    for (int i = 0; i < c.nFunctionBlocks; ++i)
        AddTestBlock(d, ITEM_OR, d.MakeUniqueName("B"), 10 * (i % 90), 600 + i);
    // Sets the document's count directly instead of placing counters; the check that the count is
    // unchanged later compares with this value.
    dst.doc->m_nHighModeCounters = c.nHighCounters;
    // Gives the target a known selection, then clears the history and the modified flag that the
    // setup may have set, so any change seen below comes from the paste.
    d.SelectItem(0);
    d.ResetUndoHistory();
    dst.doc->SetModifiedFlag(false);
    const int itemsBefore = d.m_items.GetCount();
    const int pinsBefore = d.m_pins.GetCount();
    const int freeBefore = dst.doc->m_pOperandTable->Group(KIND_Q).m_nFree;
    // An accepted paste moves the stored fragment so that the next one lands further on. A refused
    // paste must leave it in place, which this value shows.
    const int clipX = g_clipItems[0]->m_nX;

    // Both commands run against the same target. That works because a refusal changes nothing, so
    // the second pass starts from the same state as the first.
    for (bool bHere : {false, true}) {
        SCOPED_TRACE(bHere ? "paste here" : "paste");
        platform::ScopedDialogScript script;
        int shown = 0;
        // Reads the message's string id while the box is still open. For another kind of dialog
        // shown stays 0, and the comparison with the expected message fails.
        script.Then([&](QDialog &box) {
            if (const auto *message = qobject_cast<const CMessageBoxWindow *>(&box))
                shown = message->StringId();
            // Closes the box; without this the paste would not return.
            box.accept();
        });
        d.m_ptContextMenu = CPoint{400, 400};
        if (bHere)
            d.OnEditPasteHere();
        else
            d.OnEditPaste();

        EXPECT_EQ(script.Dialogs().size(), 1);
        EXPECT_EQ(shown, c.nMessage);
        EXPECT_EQ(d.m_items.GetCount(), itemsBefore);
        EXPECT_EQ(d.m_pins.GetCount(), pinsBefore);
        // The fragment holds a text box, which needs no operand. It must still stay out, so the
        // limits have to be checked before anything is added.
        EXPECT_EQ(d.m_texts.GetCount(), 0) << "not even the text boxes";
        EXPECT_EQ(dst.doc->m_pOperandTable->Group(KIND_Q).m_nFree, freeBefore);
        EXPECT_EQ(dst.doc->m_nHighModeCounters, c.nHighCounters);
        EXPECT_EQ(d.m_nSelItems, 1) << "the selection stays";
        EXPECT_EQ(g_clipItems[0]->m_nX, clipX) << "the store stays where it was";
        EXPECT_FALSE(d.CanUndo());
        EXPECT_FALSE(dst.doc->IsModified());
    }
}

// The fragment brings three outputs, two function blocks and one counter in mode 6. The first
// three rows each go one over: 3 outputs against 2, 98 + 2 = 100 blocks where 99 still fit, and 2
// + 1 = 3 counters. The rows with flags 0 must give the message about missing high-speed inputs.
INSTANTIATE_TEST_SUITE_P(Limits, PasteRefusal,
                         ::testing::Values(RefusalCase{"TooFewOutputs", 2, 0, 0, 8, IDS_PASTE_REFUSED},
                                           RefusalCase{"HundredFunctionBlocks", 4, 98, 0, 8, IDS_PASTE_REFUSED},
                                           RefusalCase{"ThreeHighModeCounters", 4, 0, 2, 8, IDS_PASTE_HIGH_SPEED_USED},
                                           RefusalCase{"ModelWithoutHighSpeedInputs", 4, 0, 0, 0,
                                                       IDS_PASTE_NO_HIGH_SPEED},
                                           // The missing inputs are named even where operands lack too.
                                           RefusalCase{"TooFewOutputsAndNoHighSpeedInputs", 2, 0, 0, 0,
                                                       IDS_PASTE_NO_HIGH_SPEED}),
                         [](const auto &info) { return std::string(info.param.name); });

// The counterpart of the refusals: a fragment that uses up the last room must still be accepted.
TEST_F(ClipboardTest, PasteFitsExactlyAtTheLimits)
{
    EditProject from = MakeEditProject(MakeTestModel(4, 4));
    CQuillPCView &f = *from.view;
    AddTestBlock(f, ITEM_AND, "B01", 100, 100);
    const int timer = AddTestBlock(f, ITEM_TIMER, "B02", 300, 100, 1);
    auto &t = static_cast<CTimer &>(*f.m_items[timer]);
    // In this mode the timer block occupies two timers, m_nNumber and m_nNumber2, so paste has to
    // find two free numbers for one block.
    t.m_nMode = 6;
    t.m_nNumber2 = 2;
    AddTestBlock(f, ITEM_HIGH, "High01", 100, 300);
    AddTestBlock(f, ITEM_LOW, "Low01", 300, 300);
    SelectAllForTest(f);
    f.OnEditCopy();

    // 97 function blocks: the two pasted make 99. Timers 1 and 3 are taken, so mode 6 gets 2 and 4.
    EditProject dst = MakeEditProject(MakeTestModel(4, 4));
    CQuillPCView &d = *dst.view;
    // 95 blocks here and the two timers below take the names B01 to B97, so the pasted AND becomes
    // B98 and the pasted timer B99.
    for (int i = 0; i < 95; ++i)
        AddTestBlock(d, ITEM_OR, d.MakeUniqueName("B"), 10 * (i % 90), 600 + i);
    AddTestBlock(d, ITEM_TIMER, d.MakeUniqueName("B"), 0, 800, 1);
    AddTestBlock(d, ITEM_TIMER, d.MakeUniqueName("B"), 0, 900, 3);
    AddTestBlock(d, ITEM_HIGH, "High01", 0, 1000);

    d.OnEditPaste();

    // The target holds 97 function blocks and High01, 98 items; the paste adds four. A failure
    // ends the test here, before B99 is dereferenced.
    ASSERT_EQ(d.m_items.GetCount(), 98 + 4);
    EXPECT_EQ(d.m_nFunctionBlocks, 99);
    const auto &pasted = static_cast<const CTimer &>(*Named(d, "B99"));
    EXPECT_EQ(pasted.m_nNumber, 2);
    EXPECT_EQ(pasted.m_nNumber2, 4);
    // Timers 1 and 3 were taken and 2 and 4 have just been handed out, so none is left.
    EXPECT_EQ(dst.doc->m_pOperandTable->m_timers.m_nFree, 0);
    // High01 is taken in the target, so the pasted one becomes High02, while Low01 is free and
    // keeps its name. Neither counts towards the 99 function blocks.
    EXPECT_NE(Named(d, "High02"), nullptr);
    EXPECT_NE(Named(d, "Low01"), nullptr);
}

// The stored fragment itself moves with each paste, so the positions run 350/150, 400/200,
// 450/250. Writing to g_clipItems then puts it near an edge without pasting dozens of times.
TEST_F(ClipboardTest, RepeatedPastesStepDownAndStopAtThePageEdges)
{
    CQuillPCView &v = *src.view;
    v.ClearSelection();
    v.SelectItem(v.m_items.FindByName("B01")); // at (300, 100)
    v.OnEditCopy();
    for (int n = 1; n <= 3; ++n) {
        v.OnEditPaste();
        const CItemBase *pPasted = v.m_items[v.m_selItems.front()];
        EXPECT_EQ(pPasted->m_nX, 300 + 50 * n);
        EXPECT_EQ(pPasted->m_nY, 100 + 50 * n);
    }

    // Near the right edge the offset is clamped so that the block stays on the page.
    g_clipItems[0]->m_nX = 1000;
    v.OnEditPaste();
    // The block is 64 wide and the page ends at 1090. The full step would give 1050 + 64 = 1114,
    // so the offset shrinks from 50 to 26 and x becomes 1026.
    EXPECT_EQ(v.m_items[v.m_selItems.front()]->m_nX, 1090 - 64);
    // Below the eighth page likewise, above its title block's strip, and the page count never
    // passes 8.
    g_clipItems[0]->m_nY = 5400;
    v.OnEditPaste();
    // The start at 5400 already lies below the last allowed y, so the offset turns negative and
    // the block moves up.
    EXPECT_EQ(v.m_items[v.m_selItems.front()]->m_nY, 8 * 680 - diagram::kTitleStripHeight - 60);
    EXPECT_EQ(v.m_nPages, 8);
}

TEST_F(ClipboardTest, PasteKeepsThePagesALayoutStackedPastTheEighth)
{
    CQuillPCView &v = *src.view;
    // Page 11 starts at 10 * 680 = 6800, so Q01 at 6900 lies on it. The page count is set by hand
    // below because the position is written directly.
    v.m_items[v.m_items.FindByName("Q01")]->m_nY = 10 * 680 + 100;
    v.m_nPages = 11;
    v.ClearSelection();
    v.SelectItem(v.m_items.FindByName("B01"));
    v.OnEditCopy();
    v.OnEditPaste();
    EXPECT_EQ(v.m_nPages, 11) << "Q01 stays on a page";
}

TEST_F(ClipboardTest, ABlockAtTheFootOfTheEighthPageGivesNoNinthPage)
{
    CQuillPCView &v = *src.view;
    // The lowest point a block can be placed at on page 8 (5380 + 60 = 5440 is its foot).
    v.m_items[v.m_items.FindByName("Q01")]->m_nY = 5380;
    v.m_nPages = 8;
    v.ClearSelection();
    v.SelectItem(v.m_items.FindByName("B01"));
    v.OnEditCopy();
    v.OnEditPaste();
    EXPECT_EQ(v.m_nPages, 8);

    // The pages of a stacked layout are a ceiling too, not a reason to add one.
    v.m_items[v.m_items.FindByName("Q01")]->m_nY = 10 * 680 + 620;
    v.m_nPages = 11;
    v.OnEditPaste();
    EXPECT_EQ(v.m_nPages, 11);
}

// The corner is the smallest x and the smallest y over blocks and text boxes together, and they
// may come from different objects: x = 100 from I01, y = 90 from the text box.
TEST_F(ClipboardTest, PasteHerePutsTheTopLeftCornerAtTheMenuPoint)
{
    CQuillPCView &v = *src.view;
    SelectNamed(v, {"I01", "B01"}, false);
    CTextBox box;
    box.m_strText = "text";
    box.m_nX = 200;
    box.m_nY = 90;
    v.SelectText(v.m_texts.Add(box));
    v.OnEditCopy(); // corner (100, 90)
    v.m_ptContextMenu = CPoint{500, 300};

    v.OnEditPasteHere();

    EXPECT_EQ(v.m_nSelItems, 2);
    EXPECT_EQ(v.m_nSelTexts, 1);
    // The corner (100, 90) moves to (500, 300), an offset of (400, 210). The text box goes from
    // 200 to 600 and from 90 to 300.
    EXPECT_EQ(v.m_texts[v.m_selTexts.front()].m_nX, 600);
    EXPECT_EQ(v.m_texts[v.m_selTexts.front()].m_nY, 300);
    // Both blocks started at y = 100, so they land at 310 and keep their distance of 10 to the
    // text box.
    for (int index : v.m_selItems)
        EXPECT_EQ(v.m_items[index]->m_nY, 310);
    EXPECT_TRUE(v.CanUndo());
}

// Glyphs are merged byte by byte, not glyph by glyph: byte 0 is in use in the target and keeps
// 0x99, while byte 1 is zero and takes 0x22 from the source.
TEST_F(ClipboardTest, PasteMergesGlyphsIntoEmptyBytesOnly)
{
    CQuillPCView &v = *src.view;
    v.m_userGlyphs[0][0] = 0x11;
    v.m_userGlyphs[0][1] = 0x22;
    SelectNamed(v, {"Q01"}, false);
    v.OnEditCopy();
    EditProject dst = MakeEditProject(MakeTestModel(4, 4));
    dst.view->m_userGlyphs[0][0] = 0x99;

    dst.view->OnEditPaste();

    EXPECT_EQ(dst.view->m_userGlyphs[0][0], 0x99);
    EXPECT_EQ(dst.view->m_userGlyphs[0][1], 0x22);
}

// Only Q01 is selected, not its wire from B01. That wire must go as well, or the consistency check
// below would find one whose pin no longer exists.
TEST_F(ClipboardTest, CutRemovesTheSelectionAsOneUndoStep)
{
    CQuillPCView &v = *src.view;
    const int itemsBefore = v.m_items.GetCount();
    SelectNamed(v, {"Q01"}, false);
    v.OnEditCut();

    EXPECT_EQ(Named(v, "Q01"), nullptr);
    EXPECT_EQ(v.m_items.GetCount(), itemsBefore - 1);
    EXPECT_EQ(v.m_undoTexts.m_nLast, 1);
    EXPECT_TRUE(src.doc->IsModified());

    v.OnEditPaste();
    EXPECT_NE(Named(v, "Q01"), nullptr) << "the freed name is taken again";
    ExpectWiresConsistent(v);

    // The first undo takes back the paste, the second the cut, which brings the original Q01 back.
    v.OnEditUndo();
    v.OnEditUndo();
    EXPECT_EQ(v.m_items.GetCount(), itemsBefore);
    // One of four outputs is in use again, so undo has to restore the operand counts along with
    // the diagram.
    EXPECT_EQ(src.doc->m_pOperandTable->Group(KIND_Q).m_nFree, 3);
}

TEST_F(ClipboardTest, UndoAndRedoOfAPaste)
{
    CQuillPCView &v = *src.view;
    const int itemsBefore = v.m_items.GetCount();
    const int pinsBefore = v.m_pins.GetCount();
    SelectAllForTest(v);
    v.OnEditCopy();
    v.OnEditPaste();
    const int itemsAfter = v.m_items.GetCount();

    v.OnEditUndo();
    EXPECT_EQ(v.m_items.GetCount(), itemsBefore);
    EXPECT_EQ(v.m_pins.GetCount(), pinsBefore);
    EXPECT_EQ(src.doc->m_pOperandTable->Group(KIND_I).m_nFree, 2);
    // The paste had selected the new blocks by index. After the undo those indexes lie past the
    // end of the list, so the selection must be dropped.
    EXPECT_FALSE(v.m_bHasSelection);

    v.OnEditRedo();
    EXPECT_EQ(v.m_items.GetCount(), itemsAfter);
    // Redo takes I03 and I04 again, so all four inputs are in use.
    EXPECT_EQ(src.doc->m_pOperandTable->Group(KIND_I).m_nFree, 0);
    ExpectWiresConsistent(v);
}

TEST_F(ClipboardTest, CommandsAreEnabledByStateAndMode)
{
    CQuillPCView &v = *src.view;
    // Cut and copy depend on the selection, paste on the store, so both start out disabled here
    // for different reasons.
    EXPECT_FALSE(v.OnUpdateEditCutCopy()) << "nothing selected";
    EXPECT_FALSE(v.OnUpdateEditPaste()) << "nothing copied yet";
    EXPECT_FALSE(v.OnUpdateEditPasteHere());
    SelectNamed(v, {"Q01"}, false);
    EXPECT_TRUE(v.OnUpdateEditCutCopy());
    v.OnEditCopy();
    EXPECT_TRUE(v.OnUpdateEditPaste());
    EXPECT_TRUE(v.OnUpdateEditPasteHere());

    v.m_bPanelMode = 1;
    EXPECT_FALSE(v.OnUpdateEditCutCopy());
    EXPECT_FALSE(v.OnUpdateEditPaste());
    EXPECT_TRUE(v.OnUpdateEditPasteHere()) << "paste here does not look at panel mode";
    v.m_bPanelMode = 0;
    // Each mode is set alone and put back to 0 afterwards, so that one mode cannot hide a missing
    // check for the other.
    for (int *mode : {&v.m_bSimulate, &v.m_bOnline}) {
        *mode = 1;
        EXPECT_FALSE(v.OnUpdateEditCutCopy());
        EXPECT_FALSE(v.OnUpdateEditPaste());
        EXPECT_FALSE(v.OnUpdateEditPasteHere());
        *mode = 0;
    }
}

namespace {

// Puts a junction half under that name into the view, without pins or wires: only its name
// matters to the naming of pasted pairs.
void AddJunctionName(CQuillPCView &view, int nNumber)
{
    auto pJunction = NewBlockOfType(ITEM_SPLIT);
    pJunction->m_strName = std::to_string(nNumber);
    // Pairs start at an odd number: 101 is an entry and 102 its exit. The value follows from that,
    // 0 for odd numbers and 1 for even ones.
    static_cast<CSplitBlock &>(*pJunction).m_nValue = nNumber % 2 == 0 ? 1 : 0;
    pJunction->m_nX = 1000;
    pJunction->m_nY = 600;
    view.m_items.Add(std::move(pJunction));
}

} // namespace

TEST_F(ClipboardTest, PastedJunctionPairTakesTwoFreeConsecutiveNames)
{
    SelectAllForTest(*src.view);
    src.view->OnEditCopy();
    struct Case
    {
        const char *what;
        std::vector<int> taken;
        std::string entry;
        std::string exit;
        std::string skipped; // a name the pair must not take
    };
    std::vector<int> threeDigits;
    // These are the 49 pairs 101/102 to 197/198, the whole three-digit series.
    for (int n = 101; n <= 198; ++n)
        threeDigits.push_back(n);
    const Case cases[] = {
        // 103 is free but 104 is not: the pair must not end up with two blocks named 104.
        {"exit name taken", {101, 102, 104}, "105", "106", "103"},
        // "199" and "200" would leave the series that names junctions.
        {"three-digit names taken", threeDigits, "1101", "1102", "199"},
    };
    // The same stored fragment is pasted into a new target each time, so names taken in one case
    // do not carry over to the next.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EditProject dst = MakeEditProject(MakeTestModel(4, 4));
        CQuillPCView &d = *dst.view;
        for (int n : c.taken)
            AddJunctionName(d, n);

        d.OnEditPaste();

        ASSERT_NE(Named(d, c.entry), nullptr);
        ASSERT_NE(Named(d, c.exit), nullptr);
        EXPECT_EQ(Named(d, c.entry)->m_strComment, "B01/1");
        EXPECT_EQ(Named(d, c.exit)->m_strComment, "I01");
        // The target has no I01 or B01, so those blocks keep their names; the input must still
        // follow the exit to its new name.
        EXPECT_EQ(InputPin(d, "B01", "1")->m_strPeer, c.exit);
        for (const auto &pItem : d.m_items)
            EXPECT_NE(pItem->m_strName, c.skipped);
        // Both cases put a 104 into the target beforehand, so a second one could only come from
        // the paste.
        EXPECT_EQ(std::count_if(d.m_items.begin(), d.m_items.end(),
                                [](const auto &pItem) { return pItem->m_strName == "104"; }),
                  1);
        ExpectWiresConsistent(d);
    }
}

TEST_F(ClipboardTest, PasteIsRefusedWhenNoJunctionPairNameIsLeft)
{
    SelectAllForTest(*src.view);
    src.view->OnEditCopy();
    // Every name of both junction series is taken.
    EditProject dst = MakeEditProject(MakeTestModel(4, 4));
    CQuillPCView &d = *dst.view;
    for (int n = 101; n <= 198; ++n)
        AddJunctionName(d, n);
    // The 449 pairs of the four-digit series. With the 49 above taken too, the search for a pair
    // must give up.
    for (int n = 1101; n <= 1998; ++n)
        AddJunctionName(d, n);
    const int itemsBefore = d.m_items.GetCount();

    platform::ScopedDialogScript box;
    box.Accept();
    d.OnEditPaste();

    EXPECT_EQ(box.Dialogs().size(), 1) << "message 61564";
    EXPECT_EQ(d.m_items.GetCount(), itemsBefore);
    // The junctions added above have no pins, so any pin found here would be a remnant of the
    // refused paste.
    EXPECT_TRUE(d.m_pins.IsEmpty());
    EXPECT_TRUE(d.m_wires.IsEmpty());
    // All four inputs are still free: the refusal must not keep the inputs that the fragment would
    // have used.
    EXPECT_EQ(dst.doc->m_pOperandTable->Group(KIND_I).m_nFree, 4);
    EXPECT_FALSE(d.CanUndo());
    EXPECT_FALSE(dst.doc->IsModified());

    // A fragment without a junction pair still fits.
    SelectNamed(*src.view, {"I02", "B01"}, true);
    src.view->OnEditCopy();
    d.OnEditPaste();
    EXPECT_EQ(d.m_items.GetCount(), itemsBefore + 2);
}

TEST_F(ClipboardTest, ClampMeasuresTextBoxesInDiagramUnits)
{
    CQuillPCView &v = *src.view;
    v.ClearSelection();
    CTextBox box;
    box.m_strText = "wide note";
    box.m_nX = 850;
    box.m_nY = 100;
    // Measured at zoom 2: 400 device units are 200 diagram units, so the box ends at 1050.
    box.m_rect = CRect{0, 0, 400, 40};
    // Read as diagram units, the 400 would put the right end at 1250, beyond the page, and the
    // paste would move the box left.
    box.m_fZoom = 2.0f;
    v.SelectText(v.m_texts.Add(box));
    v.OnEditCopy();

    v.OnEditPaste();

    // 1050 + 50 would pass the right edge: the offset shrinks to 40.
    EXPECT_EQ(v.m_texts[v.m_selTexts.front()].m_nX, 890);
    // The two directions are clamped separately: there is room below, so y still moves by the full
    // 50.
    EXPECT_EQ(v.m_texts[v.m_selTexts.front()].m_nY, 150);
}

TEST_F(ClipboardTest, ChainedJunctionCommentsNameThePastedJunctions)
{
    // Splitting I01 -> 101 again gives the entry 103 "101/"; splitting 102 -> B01 again gives the
    // exit 106 "102": both comments name a junction, which the paste renames like any block.
    CQuillPCView &v = *src.view;
    // The two splits create the pairs 103/104 and 105/106. The signal then runs from I01 through
    // 103/104, 101/102 and 105/106 to B01.
    ASSERT_TRUE(v.InsertSplitPoint(FindTestWire(v, "I01", "101")));
    ASSERT_TRUE(v.InsertSplitPoint(FindTestWire(v, "102", "B01")));
    // Nothing follows the slash because the input of a junction has no pin name. The rename has to
    // keep the slash all the same.
    ASSERT_EQ(Named(v, "103")->m_strComment, "101/");
    ASSERT_EQ(Named(v, "106")->m_strComment, "102");
    v.RebuildOperandUsage();
    SelectAllForTest(v);
    v.OnEditCopy();
    ASSERT_EQ(g_clipJunctions.size(), 6u);

    using Comments = std::map<std::string, std::string>;
    {
        SCOPED_TRACE("same project");
        v.OnEditPaste();
        // 101, 103 and 105 become 107, 109 and 111.
        const Comments expected = {{"107", "B02/1"}, {"108", "I03"}, {"109", "107/"},
                                   {"110", "I03"},   {"111", "B02/1"}, {"112", "108"}};
        for (const auto &[name, comment] : expected) {
            // Stops before the next line dereferences a missing block.
            ASSERT_NE(Named(v, name), nullptr) << name;
            EXPECT_EQ(Named(v, name)->m_strComment, comment) << name;
        }
        EXPECT_EQ(Named(v, "103")->m_strComment, "101/") << "the originals keep theirs";
        ExpectWiresConsistent(v);
    }
    {
        SCOPED_TRACE("another project");
        // The target's own pair 101/102 pushes the pasted pairs to 103, 105 and 107; each comment is
        // renamed once from the old names, so 103's "101/" ends as "103/", not "105/".
        EditProject dst = MakeEditProject(MakeTestModel(8, 4));
        CQuillPCView &d = *dst.view;
        AddTestBlock(d, ITEM_INPUT, "I01", 600, 400);
        AddTestBlock(d, ITEM_AND, "B01", 700, 400);
        AddJunctionName(d, 101);
        AddJunctionName(d, 102);
        d.OnEditPaste();
        // Each pasted number is the old one plus 2, so new names overlap old ones. The comment
        // "102" on the old 106 becomes "104"; renaming it again would give "106".
        const Comments expected = {{"103", "B02/1"}, {"104", "I02"}, {"105", "103/"},
                                   {"106", "I02"},   {"107", "B02/1"}, {"108", "104"}};
        for (const auto &[name, comment] : expected) {
            ASSERT_NE(Named(d, name), nullptr) << name;
            EXPECT_EQ(Named(d, name)->m_strComment, comment) << name;
        }
        ExpectWiresConsistent(d);
    }
}
