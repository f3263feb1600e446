#include "ViewFixture.h"

#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "dialogs/OperandDlgs.h"
#include "model/DiagramSupport.h"
#include "platform/DialogRunner.h"
#include "res/resource.h"
#include "sim/ViewTimers.h"
#include "support/DialogsSeen.h"

#include <QDialog>
#include <QGuiApplication>
#include <QStringList>
#include <QStyleHints>

#include <cmath>
#include <string>
#include <vector>

class SelectionTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        ViewFixture::SetUp();
        Place(2, 100, 100); // I01
        Place(5, 400, 100); // Q01
        Place(8, 400, 400); // M01
    }
};

TEST_F(SelectionTest, RubberBandSelectsWhatItTouches)
{
    DragPage(50, 50, 500, 200);
    EXPECT_EQ(m_view->m_nSelItems, 2);
    EXPECT_EQ(Item(0)->m_bSelected, 1);
    EXPECT_EQ(Item(1)->m_bSelected, 1);
    EXPECT_EQ(Item(2)->m_bSelected, 0);
    EXPECT_EQ(m_view->m_bHasSelection, 1);
}

TEST_F(SelectionTest, RubberBandDrawnUpwardsSelectsToo)
{
    DragPage(500, 500, 350, 350);
    ASSERT_EQ(m_view->m_nSelItems, 1);
    EXPECT_EQ(m_view->m_selItems.front(), 2);
}

TEST_F(SelectionTest, ClickOnABlockReplacesTheSelectionAndEmptySpaceClearsIt)
{
    DragPage(50, 50, 500, 200);
    ClickPage(430, 430);
    EXPECT_EQ(m_view->m_nSelItems, 1);
    EXPECT_EQ(m_view->m_selItems.front(), 2);
    ClickPage(800, 600);
    EXPECT_EQ(m_view->m_bHasSelection, 0);
    EXPECT_EQ(m_view->m_nSelItems, 0);
}

TEST_F(SelectionTest, ClickWithoutMovingOnASelectionAddsNoBandFromAnEarlierPress)
{
    ClickPage(800, 600);   // an empty-space press: a band could start here
    ClickPage(130, 130);   // select I01
    ClickPage(130, 130);   // click it again without moving
    EXPECT_EQ(m_view->m_nSelItems, 1);
    EXPECT_EQ(Item(1)->m_bSelected, 0);
    EXPECT_EQ(Item(2)->m_bSelected, 0);
}

TEST_F(SelectionTest, DragFromASelectedWireAwayFromItsEndsAndFirstSegmentDoesNothing)
{
    Wire(PinOf("I01", "0", 1), PinOf("M01", "1", 0)); // (160, 130) to (400, 430), bent at x 280
    struct Case
    {
        const char *what;
        int x, y;
    };
    const Case cases[] = {
        {"on the segment leaving the output", 220, 130},
        {"on the segment into the input", 340, 430},
    };
    for (const Case &c : cases) {
        ClickPage(600, 500); // an empty-space press whose band would reach M01
        m_view->SelectWire(0);
        const std::vector<CPoint> route = m_view->m_wires[0].m_points;
        const int before = m_view->m_undoTexts.m_nCurrent;
        DragPage(c.x, c.y, c.x - 30, c.y + 40);
        EXPECT_EQ(m_view->m_nSelWires, 1) << c.what;
        EXPECT_EQ(m_view->m_nSelItems, 0) << c.what;
        EXPECT_EQ(m_view->m_nSelTexts, 0) << c.what;
        EXPECT_EQ(m_view->m_wires[0].m_points, route) << c.what;
        EXPECT_EQ(m_view->m_undoTexts.m_nCurrent, before) << c.what;
    }
}

// A click on a wire's run selects the wire and readies a move of the run: moving nothing, it is
// no undo step and leaves the project unmodified, however often it comes. A drag of the run is one.
TEST_F(SelectionTest, AClickOnAWiresRunChangesNothingAndADragOfItIsOneStep)
{
    Wire(PinOf("I01", "0", 1), PinOf("M01", "1", 0)); // run at x 280 from y 130 to y 430
    m_view->PushUndoState();
    m_doc.SetModifiedFlag(false);
    const int before = m_view->m_undoTexts.m_nCurrent;
    for (const char *what : {"first click selects it", "second click on the selected wire"}) {
        ClickPage(280, 280);
        EXPECT_EQ(m_view->m_nSelWires, 1) << what;
        EXPECT_EQ(m_view->m_undoTexts.m_nCurrent, before) << what;
        EXPECT_FALSE(m_doc.IsModified()) << what;
    }
    // A route only drawn so far, never stored, is what the click readies the move with.
    m_view->m_wires[0].m_points.clear();
    ClickPage(600, 600);
    ClickPage(280, 280);
    EXPECT_EQ(m_view->m_undoTexts.m_nCurrent, before);
    EXPECT_FALSE(m_doc.IsModified());

    DragPage(280, 280, 320, 280);
    EXPECT_EQ(m_view->m_wires[0].m_points[0].x, 320);
    EXPECT_EQ(m_view->m_undoTexts.m_nCurrent, before + 1);
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(SelectionTest, DraggingABlockMovesItsPinsAndKeepsItsWireAttached)
{
    const int out = PinOf("I01", "0", 1);
    const int in = PinOf("Q01", "1", 0);
    Wire(out, in);
    DragPage(130, 130, 180, 150);
    EXPECT_EQ(Item(0)->m_nX, 150);
    EXPECT_EQ(Item(0)->m_nY, 120);
    const CPinInfo *pOut = m_view->m_pins.FindById(out);
    EXPECT_EQ(pOut->m_nX, 210);
    EXPECT_EQ(pOut->m_nY, 150);
    const CWire &wire = m_view->m_wires[0];
    EXPECT_EQ(wire.m_nFromPin, out);
    EXPECT_EQ(wire.m_nToPin, in);
    // The first bend follows the pin's height; the route still runs to the end pin's height.
    ASSERT_GE(wire.m_points.size(), 2u);
    EXPECT_EQ(wire.m_points[0].y, 150);
    EXPECT_EQ(wire.m_points[1].y, 130);
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(SelectionTest, DraggingASelectionMovesEveryBlockByTheSameStep)
{
    DragPage(50, 50, 500, 200); // I01 and Q01
    DragPage(130, 130, 130, 230);
    EXPECT_EQ(Item(0)->m_nY, 200);
    EXPECT_EQ(Item(1)->m_nY, 200);
    EXPECT_EQ(Item(2)->m_nY, 400);
}

// A drag finds its blocks, pins and wires once and moves them over many steps; an undo taken in the
// middle of it puts other lists in place, which the next steps find anew.
TEST_F(SelectionTest, ManyStepsAndAnUndoInTheMiddleOfADragKeepPinsAndWiresWithTheirBlocks)
{
    const int out = PinOf("I01", "0", 1);
    const int in = PinOf("Q01", "1", 0);
    Wire(out, in);
    DragPage(50, 50, 500, 200); // I01 and Q01, a step of its own on the undo history
    const auto pinOffset = [&](int nPin, int nItem) {
        const CPinInfo *pPin = m_view->m_pins.FindById(nPin);
        return pPin ? CPoint{pPin->m_nX - Item(nItem)->m_nX, pPin->m_nY - Item(nItem)->m_nY} : CPoint{-9999, -9999};
    };
    const CPoint outOffset = pinOffset(out, 0);
    const CPoint inOffset = pinOffset(in, 1);
    Move(At(130, 130));
    Press(At(130, 130));
    for (int k = 1; k <= 6; ++k) {
        Move(At(130 + 10 * k, 130 + 5 * k), Qt::LeftButton);
        if (k == 3)
            m_view->OnEditUndo(); // takes the wire back
        EXPECT_TRUE(pinOffset(out, 0) == outOffset) << "step " << k;
        EXPECT_TRUE(pinOffset(in, 1) == inOffset) << "step " << k;
        ASSERT_EQ(m_view->m_wires.GetCount(), k < 3 ? 1 : 0) << "step " << k;
    }
    Release(At(190, 160));
}

TEST_F(SelectionTest, DragStopsAtThePageEdge)
{
    ClickPage(130, 130);
    DragPage(130, 130, 130, 900); // far below the only page
    // Stopped at the page's foot, then let go above the strip the printed title block covers.
    EXPECT_EQ(Item(0)->m_nY + 60, g_nPageHeight - diagram::kTitleStripHeight);
}

TEST_F(SelectionTest, DeletingABlockRemovesItsPinsWiresAndFreesItsName)
{
    const int out = PinOf("I01", "0", 1);
    const int in = PinOf("Q01", "1", 0);
    Wire(out, in);
    ClickPage(130, 130);
    m_view->OnEditDelete();
    EXPECT_EQ(m_view->m_items.GetCount(), 2);
    EXPECT_EQ(m_view->m_wires.GetCount(), 0);
    EXPECT_EQ(m_view->m_pins.FindById(out), nullptr);
    const CPinInfo *pIn = m_view->m_pins.FindById(in);
    ASSERT_NE(pIn, nullptr);
    EXPECT_EQ(pIn->m_nPeerPin, 0);
    EXPECT_EQ(pIn->m_strPeer, "");
    EXPECT_EQ(m_doc.m_pOperandTable->Group(KIND_I).m_used[0], 0);
    EXPECT_EQ(m_view->m_bHasSelection, 0);
}

TEST_F(SelectionTest, DeletingAWireUnhooksBothPins)
{
    const int out = PinOf("I01", "0", 1);
    const int in = PinOf("Q01", "1", 0);
    Wire(out, in);
    m_view->SelectWire(0);
    m_view->OnEditDelete();
    EXPECT_EQ(m_view->m_wires.GetCount(), 0);
    EXPECT_EQ(m_view->m_pins.FindById(out)->m_nLinkCount, 0);
    EXPECT_EQ(m_view->m_pins.FindById(in)->m_nPeerPin, 0);
}

TEST_F(SelectionTest, SelectAllAndEraseTextBoxesKeepsBlocksSelected)
{
    CTextBox box;
    box.m_strText = "note";
    m_view->m_texts.Add(box);
    m_view->OnEditSelectAll();
    EXPECT_EQ(m_view->m_nSelItems, 3);
    EXPECT_EQ(m_view->m_nSelTexts, 1);
    m_view->OnEraseTextBoxes();
    EXPECT_EQ(m_view->m_texts.GetCount(), 0);
    EXPECT_EQ(m_view->m_nSelTexts, 0);
    EXPECT_EQ(m_view->m_bHasSelection, 1);
}

TEST_F(SelectionTest, DoubleClickHitsTheBlockDrawnUnderThePointerAtEveryZoom)
{
    for (int steps = 0; steps < 3; ++steps) {
        m_view->OnZoomIn();
        m_view->UpdateScrollSizes();
        m_view->ClearSelection();
        DoubleClick(At(430, 430));
        ASSERT_EQ(m_view->m_nSelItems, 1) << m_view->m_fZoom;
        EXPECT_EQ(m_view->m_selItems.front(), 2) << m_view->m_fZoom;
    }
}

TEST_F(SelectionTest, ZoomStepsKeepThePressMappedToTheDrawnBlock)
{
    for (float zoom : {0.8f, 1.0f, 1.5625f, 0.512f}) {
        m_view->m_fZoom = zoom;
        m_view->UpdateScrollSizes();
        ClickPage(430, 430);
        ASSERT_EQ(m_view->m_nSelItems, 1) << zoom;
        EXPECT_EQ(m_view->m_selItems.front(), 2) << zoom;
        ClickPage(900, 650);
    }
}

// Not to 680 - 52 = 628, where a block 60 high stands across the page's foot: every block ends
// above the strip the printed title block covers.
TEST_F(SelectionTest, AlignBottomClampsToThePage)
{
    Item(0); // I01 at y 100, M01 at y 400
    m_view->m_items[2]->m_nY = 650;
    m_view->SelectItem(0);
    m_view->SelectItem(2);
    m_view->OnAlignBottom();
    const int y = g_nPageHeight - diagram::kTitleStripHeight - 60;
    EXPECT_EQ(Item(0)->m_nY, y);
    EXPECT_EQ(Item(2)->m_nY, y);
    EXPECT_EQ(m_view->m_pins.FindById(PinOf("I01", "0", 1))->m_nY, y + 30);
}

TEST_F(SelectionTest, AlignmentNeedsTwoElements)
{
    m_view->SelectItem(0);
    EXPECT_FALSE(m_view->CommandStateOf(32808)->enabled);
    m_view->SelectItem(1);
    EXPECT_TRUE(m_view->CommandStateOf(32808)->enabled);
}

TEST_F(SelectionTest, DeleteWithNothingSelectedIsNoStepAndNoMark)
{
    // The commands are disabled without a selection; a direct caller (select all on an empty
    // diagram, then delete) changes nothing the project stores: no step, no modified mark.
    m_view->OnEditSelectAll();
    m_view->OnEditDelete();
    ASSERT_TRUE(m_view->m_items.IsEmpty());
    m_doc.SetModifiedFlag(false);
    const int before = m_view->m_undoTexts.m_nCurrent;
    m_view->OnEditSelectAll();
    EXPECT_EQ(m_view->m_bHasSelection, 0);
    m_view->OnEditDelete();
    EXPECT_EQ(m_view->m_undoTexts.m_nCurrent, before);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(SelectionTest, DragStopsAtThePageEdgesAtEveryZoom)
{
    // Wide enough to show the page's right edge at the largest of these zooms.
    SetViewportSize(2800, 900);
    for (float zoom : {0.512f, 1.25f, 2.44140625f}) {
        m_view->m_fZoom = zoom;
        m_view->UpdateScrollSizes();
        m_view->ClearSelection();
        CItemBase *pItem = m_view->m_items[0];
        pItem->m_nX = 100;
        pItem->m_nY = 100;
        ClickPage(130, 130);
        ASSERT_EQ(m_view->m_nSelItems, 1) << zoom;
        // Far to the right and below the page: the block stops at the corner, whatever the zoom.
        const CPoint a = At(130, 130);
        Press(a);
        const CPoint far{Viewport()->width() - 1, Viewport()->height() - 1};
        Move({a.x + 5, a.y}, Qt::LeftButton);
        Move({far.x, a.y}, Qt::LeftButton);
        Release({far.x, a.y});
        const int right = pItem->m_nX + pItem->Width();
        ASSERT_LT(m_view->Mapping().PageToClient(1090, 0).x, far.x) << zoom;
        // Stopped at the page's edge, then let go a few units clear of it, whatever the zoom: up
        // to what one pixel is in page units at this zoom.
        const int pixel = static_cast<int>(std::ceil(1.0 / zoom));
        EXPECT_LE(right, 1090 - diagram::kPageEdgeRoom) << zoom;
        EXPECT_GE(right, 1090 - diagram::kPageEdgeRoom - 2 * pixel) << zoom;
        EXPECT_EQ(pItem->m_nY, 100) << zoom;
    }
}

TEST_F(SelectionTest, RenamingABlockWiredToItselfRenamesOwnerAndPeer)
{
    Place(31, 600, 300); // NOT: output "0", input "1"
    const std::string name = Item(3)->m_strName;
    const int out = PinOf(name, "0", 1);
    const int in = PinOf(name, "1", 0);
    Wire(out, in);
    m_view->RenameItemReferences(name, "B42");
    EXPECT_EQ(m_view->m_pins.FindById(out)->m_strOwner, "B42");
    EXPECT_EQ(m_view->m_pins.FindById(in)->m_strOwner, "B42");
    EXPECT_EQ(m_view->m_pins.FindById(in)->m_strPeer, "B42");
    const CWire &wire = m_view->m_wires[0];
    EXPECT_EQ(wire.m_strFrom, "B42");
    EXPECT_EQ(wire.m_strTo, "B42");
    // Other blocks' pins keep their names.
    EXPECT_EQ(m_view->m_pins.FindById(PinOf("I01", "0", 1))->m_strOwner, "I01");
}

TEST_F(SelectionTest, AWireWithoutItsEndPinIsSkippedByPaintingAndDrags)
{
    const int out = PinOf("I01", "0", 1);
    Wire(out, PinOf("Q01", "1", 0));
    CWire dangling = m_view->m_wires[0];
    dangling.m_nToPin = 999;
    dangling.m_points.clear();
    m_view->m_wires.Add(dangling);
    m_view->m_pins.FindById(out)->m_nLinkCount = 2;
    Render();
    EXPECT_TRUE(m_view->m_junctionDots[0].empty());
    DragPage(130, 130, 130, 180);
    EXPECT_EQ(Item(0)->m_nY, 150);
    EXPECT_TRUE(m_view->m_wires[1].m_points.empty()) << "no route is made up for a wire without its end pin";
    Render();
}

TEST_F(SelectionTest, DraggingAWiresFirstSegmentSlidesItBetweenItsPins)
{
    const int out = PinOf("I01", "0", 1);
    const int in = PinOf("M01", "1", 0); // M01's input at (400, 430): the route bends at x 280
    Wire(out, in);
    const CWire &wire = m_view->m_wires[0];
    ASSERT_EQ(wire.m_points[0].x, wire.m_points[1].x);
    const int x0 = wire.m_points[0].x;
    const int before = m_view->m_undoTexts.m_nCurrent;

    // A press on the first segment of the unselected wire selects it and the drag slides it.
    DragPage(x0, 300, x0 + 40, 320);
    EXPECT_EQ(m_view->m_nSelWires, 1);
    EXPECT_EQ(wire.m_points[0].x, x0 + 40);
    EXPECT_EQ(wire.m_points[1].x, x0 + 40);
    EXPECT_EQ(wire.m_points[0].y, 130) << "a vertical segment keeps its height";
    EXPECT_EQ(m_view->m_undoTexts.m_nCurrent, before + 1);

    // Not past the end pin: the segment stays where it was.
    Move(At(x0 + 40, 300));
    Press(At(x0 + 40, 300));
    Move(At(450, 300), Qt::LeftButton);
    Release(At(450, 300));
    EXPECT_EQ(wire.m_points[0].x, x0 + 40);
}

TEST_F(SelectionTest, AlignmentTakesTheExtremeCoordinateAndClampsToThePage)
{
    constexpr int kRight = 1090 - diagram::kPageEdgeRoom - 60;
    struct Case
    {
        const char *what;
        void (CQuillPCView::*command)();
        int x0, y0, x1, y1; // I01 and Q01 before
        int ex0, ey0, ex1, ey1;
    };
    const Case cases[] = {
        {"top", &CQuillPCView::OnAlignTop, 100, 300, 400, 200, 100, 200, 400, 200},
        {"left", &CQuillPCView::OnAlignLeft, 300, 100, 200, 300, 200, 100, 200, 300},
        // Not to 1090 - 52 = 1038, where a block 60 wide stands across the page's right edge.
        {"right past the page", &CQuillPCView::OnAlignRight, 300, 100, 1060, 300, kRight, 100, kRight, 300},
    };
    for (const Case &c : cases) {
        m_view->ClearSelection();
        m_view->m_items[0]->m_nX = c.x0;
        m_view->m_items[0]->m_nY = c.y0;
        m_view->m_items[1]->m_nX = c.x1;
        m_view->m_items[1]->m_nY = c.y1;
        m_view->SelectItem(0);
        m_view->SelectItem(1);
        const int before = m_view->m_undoTexts.m_nCurrent;
        (m_view.get()->*c.command)();
        EXPECT_EQ((CPoint{Item(0)->m_nX, Item(0)->m_nY}), (CPoint{c.ex0, c.ey0})) << c.what;
        EXPECT_EQ((CPoint{Item(1)->m_nX, Item(1)->m_nY}), (CPoint{c.ex1, c.ey1})) << c.what;
        EXPECT_EQ(m_view->m_undoTexts.m_nCurrent, before + 1) << c.what;
        // Aligned already: nothing changes and no step is recorded.
        (m_view.get()->*c.command)();
        EXPECT_EQ(m_view->m_undoTexts.m_nCurrent, before + 1) << c.what;
    }
}

TEST_F(SelectionTest, DoubleClickOnATextBoxOverABlockEditsTheText)
{
    CTextBox box;
    box.m_strText = "old";
    box.m_nX = 100;
    box.m_nY = 120;
    m_view->m_texts.Add(box);
    Render(); // measures the box
    platform::ScopedDialogScript script;
    script.SetText(QString::number(IDC_TEXT_ENTRY), "new").Accept();
    const int before = m_view->m_undoTexts.m_nCurrent;
    DoubleClick(At(110, 125));
    EXPECT_EQ(m_view->m_texts[0].m_strText, "new");
    EXPECT_EQ(m_view->m_nSelItems, 1) << "the block under the box is selected too";
    EXPECT_EQ(m_view->m_nSelTexts, 1);
    EXPECT_EQ(m_view->m_undoTexts.m_nCurrent, before + 1);

    // The same text again changes nothing and records nothing.
    script.SetText(QString::number(IDC_TEXT_ENTRY), "new").Accept();
    DoubleClick(At(110, 125));
    EXPECT_EQ(m_view->m_undoTexts.m_nCurrent, before + 1);
}

TEST_F(SelectionTest, DoubleClickWithTheSplitToolDoesNothing)
{
    m_view->OnToolSplit();
    m_view->OnLButtonDblClk(0, At(130, 130));
    EXPECT_EQ(m_view->m_bHasSelection, 0);
}

using DeleteTest = ViewFixture;

TEST_F(DeleteTest, DeletingKeepsTheOrderOfTheRestAndReleasesEveryNumberHeld)
{
    for (int i = 0; i < 6; ++i)
        Place(2, 80 * i + 10, 100); // I01 .. I06
    Place(20, 100, 300);            // a timer holding number 1 ...
    auto *timer = static_cast<CTimer *>(m_view->m_items[6]);
    timer->m_nMode = 6;             // ... and, in its two-time mode, number 3 too
    timer->m_nNumber2 = 3;
    m_doc.m_pOperandTable->m_timers.SetUsed(3, true);
    Place(21, 300, 300);            // a counter in a high mode
    auto *counter = static_cast<CCounter *>(m_view->m_items[7]);
    counter->m_nMode = 7;
    m_doc.m_nHighModeCounters = 1;

    for (int i : {2, 5, 6, 7})
        m_view->SelectItem(i);
    m_view->OnEditDelete();

    std::vector<std::string> names;
    for (const auto &pItem : m_view->m_items)
        names.push_back(pItem->m_strName);
    EXPECT_EQ(names, (std::vector<std::string>{"I01", "I02", "I04", "I05"}));
    const COperandTable &table = *m_doc.m_pOperandTable;
    EXPECT_FALSE(table.m_timers.IsUsed(1));
    EXPECT_FALSE(table.m_timers.IsUsed(3));
    EXPECT_EQ(table.m_timers.m_nFree, table.m_timers.GetCount());
    EXPECT_FALSE(table.m_counters.IsUsed(1));
    EXPECT_EQ(m_doc.m_nHighModeCounters, 0);
    EXPECT_EQ(table.Group(KIND_I).m_used[2], 0);
    EXPECT_EQ(table.Group(KIND_I).m_used[3], 1);
    EXPECT_EQ(m_view->m_nSelItems, 0);
    for (const CPinInfo &pin : m_view->m_pins)
        EXPECT_TRUE(pin.m_strOwner != "I03" && pin.m_strOwner != "I06" && pin.m_strOwner.rfind("B", 0) != 0);
}

TEST_F(DeleteTest, AutomaticLayoutIsOneStepAndNeedsABlock)
{
    EXPECT_FALSE(m_view->CommandStateOf(ID_LAYOUT_AUTO)->enabled);
    Place(2, 500, 500);
    Place(5, 100, 100);
    const int out = PinOf("I01", "0", 1);
    Wire(out, PinOf("Q01", "1", 0));
    m_view->SelectItem(0);
    ASSERT_TRUE(m_view->CommandStateOf(ID_LAYOUT_AUTO)->enabled);
    const int before = m_view->m_undoTexts.m_nCurrent;
    m_view->OnCommand(ID_LAYOUT_AUTO);
    EXPECT_EQ(m_view->m_undoTexts.m_nCurrent, before + 1);
    EXPECT_EQ(m_view->m_bHasSelection, 0);
    EXPECT_LT(Item(0)->m_nX, Item(1)->m_nX) << "the input stands left of the output it drives";
    EXPECT_TRUE(m_doc.IsModified());

    // Laid out again, painted between, the diagram stays as it is: no step, no modified mark.
    Render();
    m_doc.SetModifiedFlag(false);
    m_view->OnCommand(ID_LAYOUT_AUTO);
    EXPECT_EQ(m_view->m_undoTexts.m_nCurrent, before + 1);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(SelectionTest, AligningATextBoxRightKeepsItOnThePageAtAnyZoom)
{
    CTextBox box;
    box.m_strText = "a long note on the right";
    box.m_nX = 1000;
    box.m_nY = 300;
    m_view->m_texts.Add(box);
    m_view->m_fZoom = 2.44140625f;
    m_view->UpdateScrollSizes();
    Render(); // measures the box at this zoom
    const CTextBox &placed = m_view->m_texts[0];
    const int width = placed.Area().Width();
    ASSERT_GT(width, 90) << "wide enough to pass the page edge from x 1000";
    ASSERT_LT(width, 400);
    m_view->SelectItem(0);
    m_view->SelectText(0);
    m_view->OnAlignRight();
    EXPECT_EQ(placed.m_nX, 1090 - width) << "clamped by its width in page units, not in pixels";
    EXPECT_EQ(Item(0)->m_nX, 1000);
}

// Of blocks lying on each other, the press, the right button and Delete act on the one drawn on
// top, even while the one under it is selected.
TEST_F(SelectionTest, ClicksActOnTheBlockDrawnOnTop)
{
    ClickPage(430, 130); // selects Q01
    ASSERT_EQ(m_view->m_nSelItems, 1);
    m_view->OnTool(24);
    ClickPage(800, 500); // an AND, placed while Q01 stays selected
    m_view->OnToolPointer();
    ASSERT_EQ(m_view->m_items.GetCount(), 4);
    const int nTop = 3;
    // Blocks come to lie on each other when moved or read from a file, never when placed.
    m_view->m_items[nTop]->m_nX = 410;
    m_view->m_items[nTop]->m_nY = 110;
    m_view->LayoutItemPins(m_view->m_items[nTop]);
    const std::string top = Item(nTop)->m_strName;
    ASSERT_EQ(m_view->m_selItems.front(), 1) << "Q01 is still selected";

    // The right button on the overlap selects the top block before its menu opens.
    const auto runMenu = CQuillPCView::s_runContextMenu;
    CQuillPCView::s_runContextMenu = [](QMenu &, const QPoint &) { return 0; };
    m_view->OnDiagramRButtonDown(CQuillPCView::MK_RBUTTON, At(440, 140));
    CQuillPCView::s_runContextMenu = runMenu;
    ASSERT_EQ(m_view->m_nSelItems, 1);
    EXPECT_EQ(m_view->m_selItems.front(), nTop);

    ClickPage(430, 105); // Q01 alone
    ASSERT_EQ(m_view->m_selItems.front(), 1);
    ClickPage(440, 140); // both: the top block is the one pressed
    ASSERT_EQ(m_view->m_nSelItems, 1);
    EXPECT_EQ(m_view->m_selItems.front(), nTop);
    m_view->OnEditDelete();
    EXPECT_EQ(m_view->m_items.FindByName(top), -1);
    EXPECT_GE(m_view->m_items.FindByName("Q01"), 0) << "the block under it stays";
}

// A block is never dropped over another, not even partly: the press is refused with its message
// once the double-click time has passed, and nothing is added, numbered or recorded; right beside
// it, edge to edge, is a place of its own.
TEST_F(SelectionTest, PlacementOverABlockIsRefusedWithItsMessage)
{
    m_view->UseManualClock();
    const int doubleClickTime = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    for (const int nType : {2, 24}) {
        SCOPED_TRACE(nType);
        m_view->OnTool(nType);
        ClickPage(600, 300);
        const int nBlocks = m_view->m_items.GetCount();
        const int nPins = m_view->m_pins.GetCount();
        const int nSteps = m_view->m_undoTexts.m_nCurrent;
        const int nFreeInputs = m_doc.m_pOperandTable->GroupOfType(2)->m_nFree;
        // Exactly over it, inside it, and partly over it from each side.
        for (const CPoint at : {CPoint{600, 300}, CPoint{620, 320}, CPoint{545, 250}, CPoint{659, 359}}) {
            SCOPED_TRACE(testing::Message() << at.x << ", " << at.y);
            QStringList messages;
            {
                platform::ScopedDialogScript script;
                script.Then([&](QDialog &dialog) {
                    if (auto *pBox = qobject_cast<CMessageBoxWindow *>(&dialog))
                        messages << pBox->Text();
                    dialog.reject();
                });
                ClickPage(at.x, at.y);
                EXPECT_TRUE(messages.isEmpty()) << "not while the press may begin a double click";
                m_view->AdvanceClock(doubleClickTime);
            }
            EXPECT_EQ(messages, QStringList{app::LoadString(IDS_PLACE_ON_BLOCK)});
            EXPECT_EQ(m_view->m_items.GetCount(), nBlocks);
            EXPECT_EQ(m_view->m_pins.GetCount(), nPins);
            EXPECT_EQ(m_view->m_undoTexts.m_nCurrent, nSteps);
            EXPECT_EQ(m_doc.m_pOperandTable->GroupOfType(2)->m_nFree, nFreeInputs);
            EXPECT_FALSE(m_view->IsTimerSet(viewtimers::kPlaceRefusal)) << "said once";
        }
        ClickPage(660, 300);
        EXPECT_EQ(m_view->m_items.GetCount(), nBlocks + 1);
        m_view->OnToolPointer();
        m_view->OnEditSelectAll();
        m_view->OnEditDelete();
    }
}

// With a block tool still chosen after a placement, a double click on a block drops no block on
// it and says nothing of the place: it opens the dialog of the block that is there, and only that.
TEST_F(SelectionTest, DoubleClickOnABlockWithAToolChosenDropsNoBlock)
{
    m_view->UseManualClock();
    m_view->OnTool(2);
    ClickPage(600, 300);
    ClickPage(800, 300);
    const int nBlocks = m_view->m_items.GetCount();
    const int nFreeInputs = m_doc.m_pOperandTable->GroupOfType(2)->m_nFree;
    const std::string under = Item(nBlocks - 1)->m_strName;
    const std::vector<std::string> seen = DialogsSeenDuring([&] {
        const CPoint on = At(820, 320);
        Move(on);
        DoubleClick(on);
        m_view->AdvanceClock(2 * QGuiApplication::styleHints()->mouseDoubleClickInterval());
    });
    EXPECT_EQ(m_view->m_items.GetCount(), nBlocks) << "no block over " << under;
    EXPECT_EQ(m_doc.m_pOperandTable->GroupOfType(2)->m_nFree, nFreeInputs);
    EXPECT_EQ(seen, std::vector<std::string>{"input " + under});
}
