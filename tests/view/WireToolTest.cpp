#include "ViewFixture.h"

#include <QKeyEvent>
#include <QMessageBox>

#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "model/DrawHelpers.h"
#include "platform/DialogRunner.h"

#include <functional>
#include <vector>

class WireToolTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        Place(2, 100, 100);  // I01: output "0" at (160, 130)
        Place(2, 100, 300);  // I02: output at (160, 330)
        Place(24, 400, 100); // AND B01: inputs at (400, 115), (400, 130), (400, 145); output (460, 130)
        Place(5, 700, 100);  // Q01: input at (700, 130)
        m_gate = Item(2)->m_strName;
    }

    // Two presses of the wire tool, each after hovering the pin.
    void DrawWire(int x0, int y0, int x1, int y1)
    {
        m_view->OnToolWire();
        ClickPage(x0, y0);
        ClickPage(x1, y1);
    }

    int UndoSteps() const { return m_view->m_undoTexts.m_nCurrent; }

    // Runs the step with every message box answered; returns the texts the boxes showed.
    QStringList MessagesOf(const std::function<void()> &step)
    {
        QStringList texts;
        platform::ScopedDialogScript script;
        for (int i = 0; i < 4; ++i) {
            script.Then([&](QDialog &dialog) {
                if (auto *pBox = qobject_cast<CMessageBoxWindow *>(&dialog))
                    texts << pBox->Text();
                dialog.reject();
            });
        }
        step();
        return texts;
    }
    static QStringList Said(int nStringId) { return {app::LoadString(nStringId)}; }

    std::string m_gate;
};

TEST_F(WireToolTest, TwoPressesJoinAnOutputToAnInput)
{
    const int before = UndoSteps();
    DrawWire(160, 130, 400, 115);
    ASSERT_EQ(m_view->m_wires.GetCount(), 1);
    const CWire &wire = m_view->m_wires[0];
    EXPECT_EQ(wire.m_strFrom, "I01");
    EXPECT_EQ(wire.m_strTo, m_gate);
    EXPECT_EQ(wire.m_nFromPin, PinOf("I01", "0", 1));
    EXPECT_EQ(wire.m_nToPin, PinOf(m_gate, "1", 0));
    const CPinInfo *pIn = m_view->m_pins.FindById(wire.m_nToPin);
    EXPECT_EQ(pIn->m_nPeerPin, 1);
    EXPECT_EQ(pIn->m_strPeer, "I01");
    EXPECT_EQ(m_view->m_pins.FindById(wire.m_nFromPin)->m_nLinkCount, 1);
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_EQ(m_view->m_bWireIdle, 1);
}

TEST_F(WireToolTest, StartingOnTheInputMakesTheSameWire)
{
    DrawWire(400, 115, 160, 130);
    ASSERT_EQ(m_view->m_wires.GetCount(), 1);
    EXPECT_EQ(m_view->m_wires[0].m_strFrom, "I01");
}

// A refused wire changes nothing in the project: no undo step and no modified mark, only the
// reason.
TEST_F(WireToolTest, RefusedConnectionsAddNoWireNoStepAndNoMark)
{
    struct Case
    {
        const char *what;
        int x0, y0, x1, y1;
        int refusal;
    };
    const Case cases[] = {
        {"output to output", 160, 130, 160, 330, IDS_WIRE_SAME_KIND},
        {"input to input", 400, 115, 700, 130, IDS_WIRE_SAME_KIND},
        {"a block's output to its own input", 460, 130, 400, 130, IDS_WIRE_OWN_OUTPUT},
    };
    for (const Case &c : cases) {
        const int before = UndoSteps();
        m_doc.SetModifiedFlag(false);
        const QStringList said = MessagesOf([&] { DrawWire(c.x0, c.y0, c.x1, c.y1); });
        EXPECT_EQ(m_view->m_wires.GetCount(), 0) << c.what;
        EXPECT_EQ(UndoSteps(), before) << c.what;
        EXPECT_FALSE(m_doc.IsModified()) << c.what;
        EXPECT_EQ(said, Said(c.refusal)) << c.what << ": the refusal says why";
    }
}

// A wire refused at its end says why instead of vanishing: the constant Low cannot feed a
// timer's preset, which takes a value; the wire tool is ready for the next wire.
TEST_F(WireToolTest, AWireRefusedAtItsEndSaysWhy)
{
    Place(15, 100, 500);                          // Low01: output at (160, 530)
    const int timer = Place(20, 400, 500);        // mode 1: trigger (400, 520), preset (400, 540)
    const std::string name = Item(timer)->m_strName;
    const QStringList said = MessagesOf([&] { DrawWire(160, 530, 400, 540); });
    EXPECT_EQ(said, Said(IDS_WIRE_VALUE));
    EXPECT_EQ(m_view->m_wires.GetCount(), 0);
    EXPECT_EQ(m_view->m_bWireIdle, 1);
    // The same constant on the trigger input is a wire, and says nothing.
    EXPECT_TRUE(MessagesOf([&] { DrawWire(160, 530, 400, 520); }).empty());
    ASSERT_EQ(m_view->m_wires.GetCount(), 1);
    EXPECT_EQ(m_view->m_wires[0].m_nToPin, PinOf(name, "1", 0));
}

// A press on a pin, a drag and a release on another pin make the wire; a release back on the
// start pin keeps the wire started for a click on its end.
TEST_F(WireToolTest, ADragFromPinToPinMakesTheWire)
{
    m_view->OnToolWire();
    const int before = UndoSteps();
    DragPage(160, 130, 400, 115);
    ASSERT_EQ(m_view->m_wires.GetCount(), 1);
    EXPECT_EQ(m_view->m_wires[0].m_nFromPin, PinOf("I01", "0", 1));
    EXPECT_EQ(m_view->m_wires[0].m_nToPin, PinOf(m_gate, "1", 0));
    EXPECT_EQ(UndoSteps(), before + 1);
    EXPECT_EQ(m_view->m_bWireIdle, 1);

    // Released where it began: still started, and the next click ends it.
    DragPage(160, 330, 161, 331);
    EXPECT_EQ(m_view->m_bWireStarted, 1);
    ClickPage(400, 130);
    EXPECT_EQ(m_view->m_wires.GetCount(), 2);

    // A drag refused at its end says why, as a click would.
    EXPECT_EQ(MessagesOf([&] { DragPage(160, 130, 160, 330); }), Said(IDS_WIRE_SAME_KIND));
    EXPECT_EQ(m_view->m_wires.GetCount(), 2);
}

// A wire dragged from pin to pin, or a wire's end dragged to another pin, that the typed rules or
// the loop check refuse says which rule: each case with its own text, and no wire changes, no
// undo step is pushed and the project is not marked.
TEST_F(WireToolTest, ADragRefusedByARuleSaysWhichRule)
{
    Place(24, 600, 300);                                         // AND B02: inputs (600, 315)..(600, 345), output (660, 330)
    ASSERT_EQ(Item(Place(4, 100, 500))->m_nType, ITEM_HSINPUT); // HS-I01: output (160, 530)
    const std::string q02 = Item(Place(5, 700, 500))->m_strName; // input (700, 530)
    DrawWire(460, 130, 600, 315);                                // B01 into B02
    Wire(PinOf("I02", "0", 1), PinOf(q02, "1", 0));
    m_view->OnToolSplit();
    ClickPage(560, 530); // a junction on I02's wire, on its last run
    int entryWire = -1;
    for (int w = 0; w < m_view->m_wires.GetCount(); ++w) {
        if (IsJunctionName(m_view->m_wires[w].m_strTo))
            entryWire = w;
    }
    ASSERT_GE(entryWire, 0) << "the wire has its junction";
    m_view->OnToolPointer();

    const auto toolDrag = [&](CPoint from, CPoint to) {
        return [=, this] {
            m_view->OnToolWire();
            DragPage(from.x, from.y, to.x, to.y);
            EXPECT_EQ(m_view->m_bWireIdle, 1);
            m_view->OnToolPointer();
        };
    };
    const auto endDrag = [&](int nWire, CPoint from, CPoint to) {
        return [=, this] {
            m_view->ClearSelection();
            m_view->SelectWire(nWire);
            DragPage(from.x, from.y, to.x, to.y);
        };
    };
    struct Case
    {
        const char *what;
        std::function<void()> drag;
        int refusal;
    };
    const Case cases[] = {
        {"B02's output back into B01, which feeds it", toolDrag({660, 330}, {400, 145}), IDS_WIRE_LOOP},
        {"a high-speed input into a gate", toolDrag({160, 530}, {400, 145}), IDS_WIRE_HIGH_SPEED},
        {"the start of the wire into a junction onto another output", endDrag(entryWire, {160, 330}, {160, 130}),
         IDS_WIRE_REFUSED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<CWire> wires(m_view->m_wires.begin(), m_view->m_wires.end());
        const int steps = UndoSteps();
        m_doc.SetModifiedFlag(false);
        EXPECT_EQ(MessagesOf(c.drag), Said(c.refusal));
        EXPECT_EQ(UndoSteps(), steps);
        EXPECT_FALSE(m_doc.IsModified());
        ASSERT_EQ(m_view->m_wires.GetCount(), static_cast<int>(wires.size()));
        for (std::size_t w = 0; w < wires.size(); ++w) {
            EXPECT_EQ(m_view->m_wires[static_cast<int>(w)].m_nFromPin, wires[w].m_nFromPin);
            EXPECT_EQ(m_view->m_wires[static_cast<int>(w)].m_nToPin, wires[w].m_nToPin);
        }
    }
}

// Every point of a drawn stub is a target for the wire tool, at the default zoom and at twice
// the size, not only the few pixels around its tip.
TEST_F(WireToolTest, TheWholeVisibleStubIsATarget)
{
    for (const int zoomIns : {0, 4}) {
        m_view->OnZoomReset();
        for (int i = 0; i < zoomIns; ++i)
            m_view->OnZoomIn();
        SCOPED_TRACE(testing::Message() << "zoom " << m_view->m_fZoom);
        m_view->OnToolWire();
        // Output stubs run 10 units left of their pin, input stubs 10 units right of theirs.
        for (const int along : {9, 5, 1}) {
            Move(At(160 - along, 130));
            EXPECT_EQ(m_view->m_nHoverPinId, PinOf("I01", "0", 1)) << along << " units along the output stub";
            Move(At(400 + along, 145));
            EXPECT_EQ(m_view->m_nHoverPinId, PinOf(m_gate, "3", 0)) << along << " units along the input stub";
        }
        // Past the end of the stub, inside the box, is the block and not the pin.
        Move(At(400 + 12, 145));
        EXPECT_LE(m_view->m_nHoverPinId, 0);
        ClickPage(160 - 5, 130);
        ClickPage(400 + 5, 145);
        ASSERT_EQ(m_view->m_wires.GetCount(), 1);
        EXPECT_EQ(m_view->m_wires[0].m_nToPin, PinOf(m_gate, "3", 0));
        m_view->OnToolPointer();
        m_view->OnEditSelectAll();
        m_view->ClearSelection();
        m_view->SelectWire(0);
        m_view->OnEditDelete();
        ASSERT_EQ(m_view->m_wires.GetCount(), 0);
    }
}

TEST_F(WireToolTest, AConnectedInputCannotStartOrTakeASecondWire)
{
    DrawWire(160, 130, 400, 115);
    // A start on the connected input is refused, and says why.
    m_view->OnToolWire();
    EXPECT_EQ(MessagesOf([&] { ClickPage(400, 115); }), Said(IDS_WIRE_INPUT_TAKEN));
    EXPECT_EQ(m_view->m_bWireStarted, 0);
    // A second wire onto it is refused.
    EXPECT_EQ(MessagesOf([&] { DrawWire(160, 330, 400, 115); }), Said(IDS_WIRE_INPUT_TAKEN));
    EXPECT_EQ(m_view->m_wires.GetCount(), 1);
    // An output may drive any number of wires.
    DrawWire(160, 130, 400, 130);
    EXPECT_EQ(m_view->m_wires.GetCount(), 2);
}

TEST_F(WireToolTest, SecondPressAwayFromAnyPinKeepsTheWireStarted)
{
    m_view->OnToolWire();
    ClickPage(160, 130);
    ClickPage(300, 500);
    EXPECT_EQ(m_view->m_bWireStarted, 1);
    ClickPage(400, 145);
    EXPECT_EQ(m_view->m_wires.GetCount(), 1);
}

TEST_F(WireToolTest, ChoosingAnotherToolEndsAStartedWire)
{
    struct Case
    {
        const char *what;
        void (CQuillPCView::*choose)();
    };
    const Case cases[] = {
        {"a block tool", &CQuillPCView::OnToolInput},
        {"the text tool", &CQuillPCView::OnToolText},
        {"the split tool", &CQuillPCView::OnToolSplit},
        {"the high-speed input tool", &CQuillPCView::OnToolHsInput},
        {"a palette's first tool", &CQuillPCView::OnLogicPalette},
    };
    // Dark pixels around the middle of the rubber line from I01's output to the pointer.
    const CPoint start = At(160, 130);
    const CPoint pointer = At(280, 400);
    const auto lineDrawn = [&] {
        const QImage image = Render();
        const CPoint mid{(start.x + pointer.x) / 2, (start.y + pointer.y) / 2};
        int dark = 0;
        for (int y = mid.y - 2; y <= mid.y + 2; ++y)
            for (int x = mid.x - 2; x <= mid.x + 2; ++x)
                dark += qGray(image.pixel(x, y)) < 100 ? 1 : 0;
        return dark > 0;
    };
    for (const Case &c : cases) {
        m_view->OnToolWire();
        ClickPage(160, 130);
        Move(pointer);
        ASSERT_EQ(m_view->m_bWireStarted, 1) << c.what;
        ASSERT_TRUE(lineDrawn()) << c.what;
        (m_view.get()->*c.choose)();
        EXPECT_EQ(m_view->m_bWireStarted, 0) << c.what;
        EXPECT_EQ(m_view->m_bWireIdle, 1) << c.what;
        EXPECT_FALSE(lineDrawn()) << c.what << ": no rubber line is left behind";
        // Back with the wire tool, a press on a pin starts a new wire instead of ending the old.
        m_view->OnToolWire();
        ClickPage(400, 115);
        EXPECT_EQ(m_view->m_wires.GetCount(), 0) << c.what;
        EXPECT_EQ(m_view->m_bWireStarted, 1) << c.what;
        m_view->OnToolPointer();
    }
}

TEST_F(WireToolTest, AStartPinDeletedBetweenThePressesMakesNoWire)
{
    m_view->OnToolWire();
    ClickPage(160, 130);
    // The start block goes away while the wire is being drawn.
    m_view->SelectItem(0);
    m_view->DeleteSelection();
    const int before = UndoSteps();
    ClickPage(400, 115);
    EXPECT_EQ(m_view->m_wires.GetCount(), 0);
    EXPECT_EQ(UndoSteps(), before);
    EXPECT_EQ(m_view->m_bWireIdle, 1);
}

TEST_F(WireToolTest, SplitToolInsertsAJunctionPairAndRemovesItAgain)
{
    DrawWire(460, 130, 700, 130); // gate to Q01
    ASSERT_EQ(m_view->m_wires.GetCount(), 1);
    m_view->OnToolSplit();
    EXPECT_EQ(m_view->m_bToolArmed, 0);
    ClickPage(580, 130);
    ASSERT_EQ(m_view->m_items.GetCount(), 6);
    EXPECT_EQ(Item(4)->m_nType, 36);
    EXPECT_EQ(Item(4)->m_strName, "101");
    EXPECT_EQ(Item(5)->m_strName, "102");
    EXPECT_EQ(m_view->m_wires.GetCount(), 2);
    EXPECT_EQ(m_view->m_pins.FindById(PinOf("Q01", "1", 0))->m_strPeer, "102");

    // Pressing a half of the pair takes the pair out and joins source and target again.
    const CItemBase *pEntry = Item(4);
    ClickPage(pEntry->m_nX + 20, pEntry->m_nY + 10);
    EXPECT_EQ(m_view->m_items.GetCount(), 4);
    ASSERT_EQ(m_view->m_wires.GetCount(), 1);
    EXPECT_EQ(m_view->m_wires[0].m_strFrom, m_gate);
    EXPECT_EQ(m_view->m_wires[0].m_strTo, "Q01");
    EXPECT_EQ(m_view->m_pins.FindById(PinOf("Q01", "1", 0))->m_strPeer, m_gate);
    EXPECT_EQ(m_view->m_pins.FindById(PinOf(m_gate, "0", 1))->m_nLinkCount, 1);
}

TEST_F(WireToolTest, SplitToolOnAnOrdinaryBlockOnlyClearsTheSelection)
{
    m_view->SelectItem(0);
    m_view->OnToolSplit();
    ClickPage(430, 130);
    EXPECT_EQ(m_view->m_bHasSelection, 0);
    EXPECT_EQ(m_view->m_items.GetCount(), 4);
}

TEST_F(WireToolTest, DeletingTheSourceBlockTakesTheJunctionPairWithIt)
{
    DrawWire(460, 130, 700, 130);
    m_view->OnToolSplit();
    ClickPage(580, 130);
    ASSERT_EQ(m_view->m_items.GetCount(), 6);
    m_view->OnToolPointer();
    m_view->ClearSelection();
    m_view->SelectItem(2); // the gate
    m_view->OnEditDelete();
    EXPECT_EQ(m_view->m_items.GetCount(), 3);
    for (const auto &pItem : m_view->m_items)
        EXPECT_NE(pItem->m_nType, 36);
    EXPECT_EQ(m_view->m_wires.GetCount(), 0);
    EXPECT_EQ(m_view->m_pins.FindById(PinOf("Q01", "1", 0))->m_nPeerPin, 0);
}

TEST_F(WireToolTest, DraggingAWireEndToAnotherPinReconnectsIt)
{
    DrawWire(160, 130, 400, 115);
    m_view->OnToolPointer();
    m_view->ClearSelection();
    m_view->SelectWire(0);
    // Press on the end pin of the selected wire and drop it on the gate's third input.
    DragPage(400, 115, 400, 145);
    ASSERT_EQ(m_view->m_wires.GetCount(), 1);
    EXPECT_EQ(m_view->m_wires[0].m_nToPin, PinOf(m_gate, "3", 0));
    EXPECT_EQ(m_view->m_pins.FindById(PinOf(m_gate, "1", 0))->m_nPeerPin, 0);
    EXPECT_EQ(m_view->m_pins.FindById(PinOf(m_gate, "3", 0))->m_strPeer, "I01");
}

TEST_F(WireToolTest, DroppingAWireEndAwayFromPinsChangesNothing)
{
    DrawWire(160, 130, 400, 115);
    m_view->OnToolPointer();
    m_view->ClearSelection();
    m_view->SelectWire(0);
    const int before = UndoSteps();
    DragPage(400, 115, 550, 500);
    EXPECT_EQ(m_view->m_wires[0].m_nToPin, PinOf(m_gate, "1", 0));
    EXPECT_EQ(UndoSteps(), before);
}

// Escape drops a wire whose first end is picked, as the right button does, and leaves the wire
// tool chosen for the next wire.
TEST_F(WireToolTest, EscapeDropsAStartedWire)
{
    m_view->OnToolWire();
    ClickPage(160, 130);
    ASSERT_EQ(m_view->m_bWireStarted, 1);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(m_view.get(), &escape);
    EXPECT_TRUE(escape.isAccepted());
    EXPECT_EQ(m_view->m_bWireStarted, 0);
    EXPECT_EQ(m_view->m_bWireIdle, 1);
    EXPECT_EQ(m_view->m_nTool, 35);
    ClickPage(400, 115); // starts a new wire instead of ending the dropped one
    EXPECT_EQ(m_view->m_wires.GetCount(), 0);
    EXPECT_EQ(m_view->m_bWireStarted, 1);
}

// A wire drawn from a block on page 1 to one on page 2 runs clear on screen, but on paper it is
// two ends that join nothing: it is cut by a junction pair, the entry half beside the source on
// its page and the exit half beside the target on its page, as a wire with no clear route is;
// one Undo takes the wire and the pair back together. Blocks on one page keep a plain wire.
TEST_F(WireToolTest, AWireBetweenPagesIsCutByAJunctionPairBesideItsEnds)
{
    m_view->m_nPages = 2;
    m_view->UpdateScrollSizes();
    const int q2 = Place(5, 700, 60 + g_nPageHeight); // Q02: input at (700, 770), page 2
    const std::string target = Item(q2)->m_strName;
    const int before = UndoSteps();
    DrawWire(160, 130, 700, 90 + g_nPageHeight); // I01 on page 1 to Q02 on page 2
    ASSERT_EQ(m_view->m_items.GetCount(), 7) << "a junction pair";
    const CItemBase &entry = *Item(5);
    const CItemBase &exit = *Item(6);
    EXPECT_EQ(entry.m_nType, 36);
    EXPECT_EQ(exit.m_nType, 36);
    EXPECT_EQ(entry.m_strComment, target + "/1");
    EXPECT_EQ(exit.m_strComment, "I01");
    // Each half, with its comment, wholly on its block's page, beside the pin it is wired to.
    for (const CItemBase *pHalf : {&entry, &exit}) {
        const CRect footprint = modeldraw::Footprint(*pHalf);
        const int page = pHalf == &entry ? 0 : 1;
        EXPECT_EQ(footprint.top / g_nPageHeight, page) << pHalf->m_strName;
        EXPECT_EQ((footprint.bottom - 1) / g_nPageHeight, page) << pHalf->m_strName;
    }
    EXPECT_GE(entry.m_nX, 160);
    EXPECT_LE(entry.m_nX, 160 + 80);
    EXPECT_LE(exit.m_nX + 48, 700);
    EXPECT_GE(exit.m_nX + 48, 700 - 80);
    ASSERT_EQ(m_view->m_wires.GetCount(), 2);
    EXPECT_EQ(m_view->m_wires[0].m_strFrom, "I01");
    EXPECT_EQ(m_view->m_wires[0].m_strTo, entry.m_strName);
    EXPECT_EQ(m_view->m_wires[1].m_strFrom, exit.m_strName);
    EXPECT_EQ(m_view->m_wires[1].m_strTo, target);
    // Neither wire crosses a page line.
    for (const CWire &wire : m_view->m_wires) {
        const CPinInfo *pFrom = m_view->m_pins.FindById(wire.m_nFromPin);
        const CPinInfo *pTo = m_view->m_pins.FindById(wire.m_nToPin);
        ASSERT_TRUE(pFrom && pTo);
        for (const CPoint &p : wire.PathBetween(*pFrom, *pTo))
            EXPECT_EQ(p.y / g_nPageHeight, pFrom->m_nY / g_nPageHeight) << wire.m_strFrom << " to " << wire.m_strTo;
    }
    EXPECT_EQ(UndoSteps(), before + 1);
    m_view->OnEditUndo();
    EXPECT_EQ(m_view->m_items.GetCount(), 5);
    EXPECT_EQ(m_view->m_wires.GetCount(), 0);

    // A source and a target on one page: a plain wire.
    DrawWire(160, 130, 400, 115);
    EXPECT_EQ(m_view->m_items.GetCount(), 5);
    EXPECT_EQ(m_view->m_wires.GetCount(), 1);
}
