// The view among the main frame's bars and status panes, the cursors it shows, the hover hints
// and the paint buffer's pixel ratio.
#include "ViewFixture.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/MainFrame.h"
#include "res/resource.h"

#include "model/ItemFactory.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QToolBar>

using ViewCursorTest = ViewFixture;

// Each table row arms a tool, sends a hover move and compares ViewCursor with the expected
// resource id; 0 marks the spots where none of the tool cursors may show. The second half needs
// the wire joined here, so the blocks come first.
TEST_F(ViewCursorTest, CursorFollowsTheToolAndWhatLiesUnderThePointer)
{
    Place(2, 100, 100);  // I01: output at (160, 130)
    Place(5, 400, 300);  // Q01: input at (400, 330)
    // PinOf needs the direction as well as the number: 1 picks the output of I01, 0 the input of
    // Q01.
    Wire(PinOf("I01", "0", 1), PinOf("Q01", "1", 0));
    // Taken straight in client pixels: page row 680 is the lower edge of the first page, and five
    // pixels more puts the pointer past it.
    const int below = m_view->Mapping().PageToClient(0, 680).y + 5;

    // The client point is worked out when the table is built, before a tool is chosen, so it holds
    // only as long as switching tools leaves zoom and scrolling alone.
    struct Case
    {
        const char *what;
        std::function<void()> choose;
        CPoint at;
        int cursor;
    };
    // Page x 1080 in the third row is still on the 1090 wide page but inside the right margin
    // where no block may be placed. The wire tool row at (160, 130) hits the output pin of I01.
    const Case cases[] = {
        {"block tool inside the block area", [&] { m_view->OnTool(24); }, At(600, 400), IDCUR_PLACE},
        {"block tool below the pages", [&] { m_view->OnTool(24); }, {At(600, 400).x, below}, 0},
        {"block tool near the right edge", [&] { m_view->OnTool(24); }, At(1080, 300), 0},
        {"text tool inside the text area", [&] { m_view->OnToolText(); }, At(600, 400), IDCUR_TEXT},
        {"wire tool over the page", [&] { m_view->OnToolWire(); }, At(600, 400), IDCUR_WIRE},
        {"wire tool over a pin", [&] { m_view->OnToolWire(); }, At(160, 130), 0},
        {"split tool over the page", [&] { m_view->OnToolSplit(); }, At(600, 400), IDCUR_SPLIT},
        {"pointer", [&] { m_view->OnToolPointer(); }, At(600, 400), 0},
    };
    // The tool has to be chosen before the move, since the cursor is read for the state that the
    // last mouse move left behind.
    for (const Case &c : cases) {
        c.choose();
        Move(c.at);
        EXPECT_EQ(m_view->ViewCursor(), c.cursor) << c.what;
    }

    // Over the first segment of a selected wire: the cursor tells which way it moves.
    m_view->OnToolPointer();
    // The segment cursors belong to a selected wire, so the wire is selected directly instead of
    // by a click that could also start a drag.
    m_view->SelectWire(0);
    // A reference, not a copy: the bend rewritten further down is read back through it for the
    // second hover point.
    const CWire &wire = m_view->m_wires[0];
    // Both checks guard the hover point below: the segment must be vertical and have some length,
    // or its midpoint would not tell the direction of movement.
    ASSERT_EQ(wire.m_points[0].x, wire.m_points[1].x) << "the route bends through a vertical segment";
    ASSERT_NE(wire.m_points[0].y, wire.m_points[1].y);
    Move(At(wire.m_points[0].x, (wire.m_points[0].y + wire.m_points[1].y) / 2));
    EXPECT_EQ(m_view->ViewCursor(), IDCUR_VERTICAL);
    // Its horizontal first segment, once slid there, shows the other cursor.
    m_view->m_wires[0].m_points[1] = {wire.m_points[0].x + 100, wire.m_points[0].y};
    // The rewritten segment is 100 units long, so 50 to the right of its start is its middle, away
    // from both bends.
    Move(At(wire.m_points[0].x + 50, wire.m_points[0].y));
    EXPECT_EQ(m_view->ViewCursor(), IDCUR_HORIZONTAL);
}

// Hovers over the middle of each input block, 30 units in from its corner, with the simulation
// flag set directly so that no command changes the tool or the diagram first.
TEST_F(ViewCursorTest, SimulationCursorsShowWhatAClickWouldDo)
{
    Place(2, 100, 100); // I01
    Place(4, 300, 100); // HS-I01
    Place(5, 500, 100); // Q01
    m_view->m_bSimulate = 1;
    Move(At(130, 130));
    EXPECT_EQ(m_view->ViewCursor(), IDCUR_HAND);
    Move(At(330, 130));
    EXPECT_EQ(m_view->ViewCursor(), IDCUR_HSINPUT);
    // With the left button held the hover block stays what it was.
    Move(At(530, 130), Qt::LeftButton);
    // Index 1 is HS-I01, the second block placed. The pointer is now over Q01 at index 2, so a
    // hover update during the drag would have changed the value.
    EXPECT_EQ(m_view->m_nHoverItem, 1);
}

// Hovers exactly on the pins at the left edge of the block, x 300, and checks both which pin is
// marked and which text it gives.
TEST_F(ViewCursorTest, WireToolHintsNameTheInputsOfATimer)
{
    Place(20, 300, 200); // timer in mode 0: inputs "1" at y + 20, "2" at y + 40
    m_view->OnToolWire();
    // The name is read from the placed block because PinOf looks pins up by their owner's name.
    const std::string timer = Item(0)->m_strName;
    Move(At(300, 220));
    ASSERT_EQ(m_view->m_nHoverPinId, PinOf(timer, "1", 0));
    // PinHint takes a position in the pin list while the hover state holds a pin id, hence the
    // lookup in between.
    EXPECT_EQ(m_view->PinHint(m_view->m_pins.FindIndexById(m_view->m_nHoverPinId)), "En");
    Move(At(300, 240));
    ASSERT_EQ(m_view->m_nHoverPinId, PinOf(timer, "2", 0));
    EXPECT_EQ(m_view->PinHint(m_view->m_pins.FindIndexById(m_view->m_nHoverPinId)), "Pre");
    // Away from any pin nothing is marked.
    Move(At(600, 500));
    EXPECT_EQ(m_view->m_nHoverPinId, 0);
}

// Sets the simulation flag by hand before a command and then reads whether the command cleared it.
// The flag has to be set again after each command that ends the simulation, or the next check
// would pass without testing anything.
TEST_F(ViewCursorTest, ToolsLeaveASimulationOnlyWhereTheyShould)
{
    m_view->m_bSimulate = 1;
    m_view->OnTool(24);
    EXPECT_EQ(m_view->m_bSimulate, 0) << "a block tool ends the simulation first";
    EXPECT_EQ(m_view->m_nTool, 24);
    EXPECT_EQ(m_view->m_bToolArmed, 1);
    m_view->m_bSimulate = 1;
    m_view->OnToolSplit();
    EXPECT_EQ(m_view->m_bSimulate, 1) << "the split tool is disabled while simulating";
    // The refused split tool left the flag at 1, so this call starts from a running simulation
    // without setting it again.
    m_view->OnToolWire();
    EXPECT_EQ(m_view->m_bSimulate, 0);
    EXPECT_EQ(m_view->m_nTool, 35);
    m_view->m_bSimulate = 1;
    m_view->OnLogicPalette();
    EXPECT_EQ(m_view->m_bSimulate, 0) << "a palette ends the simulation first";
    // Opening the logic palette also selects a tool, here 24, in place of the wire tool 35 chosen
    // before.
    EXPECT_EQ(m_view->m_nTool, 24);
}

// The pick cursor needs two flags together, panel mode and the panel's pick flag. Each is tried
// alone first, so a check that looked at just one of them would fail.
TEST_F(ViewCursorTest, RightReleaseShowsThePickCursorOnlyInThePanelsPickMode)
{
    // Reads the cursor right after the release with no move in between, so the result comes from
    // the release handler and not from a later hover.
    const auto release = [&] {
        Send(QEvent::MouseButtonRelease, At(300, 300), Qt::RightButton, Qt::NoButton);
        return m_view->ViewCursor();
    };
    m_view->m_panel.m_bPanelPick = 1;
    EXPECT_NE(release(), IDCUR_PICK) << "diagram mode";
    m_view->m_bPanelMode = 1;
    m_view->m_panel.m_bPanelPick = 0;
    EXPECT_NE(release(), IDCUR_PICK) << "panel mode without pick";
    m_view->m_panel.m_bPanelPick = 1;
    EXPECT_EQ(release(), IDCUR_PICK);
}

// Toggles one blocking flag at a time and puts it back, so each refusal has a single cause and the
// second command starts from the same idle state as the first.
TEST_F(ViewCursorTest, OfflineCommandsAreDisabledWhileSimulatingOrOnline)
{
    // Close All is the application's command; the routing test shows it off in both modes.
    for (int id : {ID_DEVICE_SETUP, ID_PROJECT_INFO}) {
        // The state is dereferenced below, so a command the view does not know must stop the test
        // here.
        ASSERT_TRUE(m_view->CommandStateOf(id)) << id;
        EXPECT_TRUE(m_view->CommandStateOf(id)->enabled) << id;
        m_view->m_bSimulate = 1;
        EXPECT_FALSE(m_view->CommandStateOf(id)->enabled) << id;
        m_view->m_bSimulate = 0;
        m_view->m_bOnline = 1;
        EXPECT_FALSE(m_view->CommandStateOf(id)->enabled) << id;
        m_view->m_bOnline = 0;
    }
}

// Forces a ratio of 2 and inspects the view's own paint buffer rather than the image Render
// returns, since the buffer is what holds the device pixels.
TEST_F(ViewCursorTest, PaintBufferFollowsThePixelRatio)
{
    m_view->m_fPixelRatio = 2.0;
    // Render invalidates the view and draws it, which makes the buffer for the new ratio; reading
    // m_pMemBitmap before this call would not show it.
    const QImage image = Render();
    ASSERT_TRUE(m_view->m_pMemBitmap);
    const QImage &buffer = *m_view->m_pMemBitmap;
    // The buffer is one logical pixel larger than the viewport in both directions before scaling:
    // 1200 x 800 gives 2402 x 1602 device pixels.
    EXPECT_EQ(buffer.size(), QSize(2 * (Viewport()->width() + 1), 2 * (Viewport()->height() + 1)));
    EXPECT_EQ(buffer.devicePixelRatio(), 2.0);
    // Every device pixel across the page's left frame is one of the three colours drawn there:
    // no blended edge, so lines stay crisp on a high-density screen.
    const view::Centring off = m_view->Mapping().Offsets();
    // Logical positions are doubled to reach device pixels. The row lies 100 logical pixels below
    // the page's top, clear of the corner.
    const int row = 2 * (off.y + 100);
    // Covers four logical pixels on either side of the page's left edge, 16 device pixels in
    // total.
    for (int x = 2 * (off.x - 4); x < 2 * (off.x + 4); ++x) {
        const QColor c(buffer.pixel(x, row));
        EXPECT_TRUE(c == QColor(128, 128, 128) || c == QColor(Qt::black) || c == QColor(Qt::white))
            << x << ": " << c.name().toStdString();
    }
    EXPECT_EQ(QColor(buffer.pixel(2 * (off.x - 1), row)), QColor(Qt::black));
}

// The view under a real main frame with its bars and status panes.
class ViewFrameTest : public FramedViewFixture
{
protected:
    // The base class has to run first, as it creates the view and loads the frame. The model name
    // then gives the last project pane a known text.
    void SetUp() override
    {
        FramedViewFixture::SetUp();
        m_doc.m_pModel->m_strName = "TV-12";
    }

    // Gives the frame's own action for a command, so tests can trigger it as a menu or button does
    // and read its enabled and checked state.
    QAction &Action(int id) { return m_frame->Commands().Action(id); }
};

// Calls the activation handler directly and reads the panes. Comparing just the end of a text
// leaves any label in front of the value out of the test.
TEST_F(ViewFrameTest, ActivationWritesTheStatusPanesOfTheProject)
{
    m_view->OnActivateView(true, m_view.get(), nullptr);
    EXPECT_EQ(m_frame->PaneText(0), QString()) << "a new project has no path yet";
    EXPECT_TRUE(m_frame->PaneText(1).endsWith("*.*"));
    EXPECT_TRUE(m_frame->PaneText(2).endsWith(app::LoadString(IDS_MODE_STOPPED)));
    EXPECT_TRUE(m_frame->PaneText(3).endsWith(app::LoadString(IDS_NOT_CONNECTED)));
    EXPECT_TRUE(m_frame->PaneText(4).endsWith("TV-12"));

    // Writing these fields does not touch the panes; the second activation below is what carries
    // them over.
    m_view->m_bSimulate = 1;
    m_view->m_bPortOpen = 1;
    m_view->m_strDeviceVersion = "2.07";
    m_view->OnActivateView(true, m_view.get(), nullptr);
    EXPECT_TRUE(m_frame->PaneText(1).endsWith("2.07"));
    EXPECT_TRUE(m_frame->PaneText(2).endsWith(app::LoadString(IDS_MODE_RUNNING)));
    EXPECT_TRUE(m_frame->PaneText(3).endsWith(app::LoadString(IDS_CONNECTED)));
}

// Opens a palette before switching to panel mode, so that finding it hidden afterwards proves
// activation closed it. The mode flag is set directly and takes effect at the next OnActivateView.
TEST_F(ViewFrameTest, PanelModeHidesTheDiagramBarAndThePalettes)
{
    m_view->OnActivateView(true, m_view.get(), nullptr);
    m_view->OnIoPalette();
    EXPECT_EQ(m_frame->m_bIoPaletteVisible, 1);
    EXPECT_EQ(m_frame->m_bDiagramBarVisible, 1);

    m_view->m_bPanelMode = 1;
    m_view->OnActivateView(true, m_view.get(), nullptr);
    EXPECT_EQ(m_frame->m_bDiagramBarVisible, 0);
    EXPECT_EQ(m_frame->m_bIoPaletteVisible, 0);
    EXPECT_EQ(m_frame->m_bLogicPaletteVisible, 0);
    EXPECT_EQ(m_frame->m_bFunctionPaletteVisible, 0);

    // Back to a project in diagram mode: the diagram bar returns, the palettes stay hidden.
    m_view->m_bPanelMode = 0;
    m_view->OnActivateView(true, m_view.get(), nullptr);
    EXPECT_EQ(m_frame->m_bDiagramBarVisible, 1);
    EXPECT_EQ(m_frame->m_bIoPaletteVisible, 0);
}

// Follows the palettes through three places that must agree: the widget's visibility, the frame's
// flag and the checked state of the actions. Opening a palette also picks a tool, 2 for inputs and
// outputs and 20 for functions.
TEST_F(ViewFrameTest, PaletteCommandsShowOneFramePaletteAtATime)
{
    m_view->OnActivateView(true, m_view.get(), nullptr);
    // Qt reports a child widget as visible only while its window is shown, so isVisible below
    // would be false without this.
    m_frame->show();
    ASSERT_TRUE(m_frame->Commands().Execute(ID_PALETTE_IO));
    EXPECT_TRUE(m_frame->m_wndIoPalette->isVisible());
    EXPECT_EQ(m_view->m_nTool, 2);
    ASSERT_TRUE(m_frame->Commands().Execute(ID_PALETTE_FUNCTION));
    EXPECT_FALSE(m_frame->m_wndIoPalette->isVisible());
    EXPECT_TRUE(m_frame->m_wndFunctionPalette->isVisible());
    EXPECT_EQ(m_frame->m_bIoPaletteVisible, 0);
    EXPECT_EQ(m_frame->m_bFunctionPaletteVisible, 1);
    EXPECT_EQ(m_view->m_nTool, 20);
    EXPECT_TRUE(Action(ID_PALETTE_FUNCTION).isChecked());
    EXPECT_TRUE(Action(ID_TOOL_TIMER).isChecked());
    // The wire tool puts every palette away.
    ASSERT_TRUE(m_frame->Commands().Execute(ID_TOOL_WIRE));
    EXPECT_FALSE(m_frame->m_wndFunctionPalette->isVisible());
    EXPECT_EQ(m_frame->m_bFunctionPaletteVisible, 0);
    EXPECT_TRUE(Action(ID_TOOL_WIRE).isChecked());
    EXPECT_FALSE(Action(ID_TOOL_TIMER).isChecked());
}

// Drives the view through the frame's actions, from placing a block to losing the view altogether.
TEST_F(ViewFrameTest, FrameCommandsReachTheActiveViewAndFollowItsState)
{
    m_view->OnActivateView(true, m_view.get(), nullptr);
    Place(2, 100, 100);
    // Place changed the view without going through a frame command, so the actions are brought up
    // to date by hand before they are read.
    m_frame->Commands().UpdateAll();
    EXPECT_FALSE(Action(ID_EDIT_DELETE).isEnabled()) << "nothing selected";
    EXPECT_TRUE(Action(ID_EDIT_UNDO).isEnabled());

    // A click selects: the release brings the delete command up at once.
    ClickPage(130, 130);
    EXPECT_TRUE(Action(ID_EDIT_DELETE).isEnabled());
    Action(ID_EDIT_DELETE).trigger();
    EXPECT_TRUE(m_view->m_items.IsEmpty());
    Action(ID_EDIT_UNDO).trigger();
    EXPECT_EQ(m_view->m_items.GetCount(), 1);

    Action(ID_ZOOM_IN).trigger();
    // One step multiplies by 1.25, taking the starting 0.8 to 1.0.
    EXPECT_FLOAT_EQ(m_view->m_fZoom, 1.0f);

    // While online the editing commands are off, and a project window that goes away leaves no
    // view behind for the frame's commands.
    m_view->m_bOnline = 1;
    m_frame->Commands().UpdateAll();
    EXPECT_FALSE(Action(ID_TOOL_WIRE).isEnabled());
    EXPECT_FALSE(Action(ID_EDIT_UNDO).isEnabled());
    // The view is destroyed while the frame lives on. TearDown resets the pointer again, which
    // does nothing on an empty one.
    m_view.reset();
    EXPECT_EQ(CQuillPCView::ActiveDiagramView(), nullptr);
    m_frame->Commands().UpdateAll();
    EXPECT_FALSE(Action(ID_ZOOM_IN).isEnabled());
    EXPECT_FALSE(m_frame->Commands().Execute(ID_ZOOM_IN));
}

// Eight steps of 1.25 from 0.8 give 1.25 to the seventh power, a value a float holds exactly, so
// plain equality is used.
TEST_F(ViewCursorTest, ZoomCommandsStepWithinTheirLimits)
{
    for (int i = 0; i < 8; ++i)
        m_view->OnCommand(ID_ZOOM_IN);
    EXPECT_EQ(m_view->m_fZoom, 4.76837158203125f);
    EXPECT_FALSE(m_view->CommandStateOf(ID_ZOOM_IN)->enabled);
    // The command is sent although its state is disabled: OnCommand itself has to refuse at the
    // limit.
    m_view->OnCommand(ID_ZOOM_IN);
    EXPECT_EQ(m_view->m_fZoom, 4.76837158203125f);
    m_view->OnCommand(ID_ZOOM_RESET);
    EXPECT_EQ(m_view->m_fZoom, 0.8f);
    for (int i = 0; i < 6; ++i)
        m_view->OnCommand(ID_ZOOM_OUT);
    EXPECT_FALSE(m_view->CommandStateOf(ID_ZOOM_OUT)->enabled);
    // Back to 0.8, well inside both limits, so the refusals below can come only from panel mode.
    m_view->OnCommand(ID_ZOOM_RESET);
    m_view->m_bPanelMode = 1;
    EXPECT_FALSE(m_view->CommandStateOf(ID_ZOOM_IN)->enabled);
    EXPECT_FALSE(m_view->CommandStateOf(ID_ZOOM_RESET)->enabled);
    m_view->OnCommand(ID_ZOOM_IN);
    EXPECT_EQ(m_view->m_fZoom, 0.8f);
}

// Availability here depends on the contents of the diagram: splitting needs a wire, and the
// high-speed input tool needs a free operand, of which the fixture's table has two.
TEST_F(ViewCursorTest, SplitAndHighSpeedToolsFollowTheDiagramAndTheModel)
{
    EXPECT_FALSE(m_view->CommandStateOf(ID_TOOL_SPLIT)->enabled) << "no wire yet";
    Place(2, 100, 100);
    Place(5, 400, 100);
    Wire(PinOf("I01", "0", 1), PinOf("Q01", "1", 0));
    EXPECT_TRUE(m_view->CommandStateOf(ID_TOOL_SPLIT)->enabled);
    m_view->m_bSimulate = 1;
    EXPECT_FALSE(m_view->CommandStateOf(ID_TOOL_SPLIT)->enabled);
    m_view->m_bSimulate = 0;

    EXPECT_TRUE(m_view->CommandStateOf(ID_TOOL_HSINPUT)->enabled);
    m_view->OnCommand(ID_TOOL_HSINPUT);
    EXPECT_TRUE(m_view->CommandStateOf(ID_TOOL_HSINPUT)->checked);
    // The tool stays armed after the first click, so two clicks place two blocks. With I01 and Q01
    // at indexes 0 and 1, the second new block is Item(3).
    ClickPage(300, 300);
    ClickPage(300, 450);
    EXPECT_EQ(Item(3)->m_strName, "HS-I02");
    EXPECT_FALSE(m_view->CommandStateOf(ID_TOOL_HSINPUT)->enabled) << "both high-speed inputs in use";
}

// At zoom 0.5 both pages take 680 pixels in height and fit the 800 pixel viewport, so both points
// can be clicked without scrolling. Page 2 starts at page row 680, which puts row 900 on it.
TEST_F(ViewFrameTest, APressShowsThePageUnderThePointer)
{
    m_view->OnActivateView(true, m_view.get(), nullptr);
    m_view->m_nPages = 2;
    m_view->m_fZoom = 0.5f;
    // Pages and zoom were written directly, so the scroll ranges must be recomputed before page
    // points are turned into client points.
    m_view->UpdateScrollSizes();
    ClickPage(500, 900);
    EXPECT_TRUE(m_frame->PaneText(5).endsWith("2"));
    ClickPage(500, 300);
    EXPECT_TRUE(m_frame->PaneText(5).endsWith("1"));
}

// Uses a second document and view inside a real MDI window, because the first undo snapshot and
// the active view are set when that window is shown and activated.
TEST_F(ViewFrameTest, AProjectWindowShownWithItsDiagramMakesItTheBaseOfUndoAndTheActiveView)
{
    CQuillPCDoc doc;
    doc.m_pOperandTable = std::make_unique<COperandTable>(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 4, 4, 2, 2);
    auto *sub = new QMdiSubWindow;
    auto *view = new CQuillPCView(sub);
    sub->setWidget(view);
    view->SetDocument(&doc);
    // As a project file fills the view before its window first shows.
    auto block = NewBlockOfType(2);
    block->m_strName = "I01";
    view->m_items.Add(std::move(block));
    doc.m_pOperandTable->Group(KIND_I).SetUsed(0, true);

    m_frame->MdiArea()->addSubWindow(sub);
    m_frame->show();
    sub->showMaximized();
    m_frame->MdiArea()->setActiveSubWindow(sub);
    // Lets the queued show and activation events run before their effects are checked.
    QApplication::processEvents();

    EXPECT_EQ(CQuillPCView::ActiveDiagramView(), view);
    ASSERT_EQ(view->m_undoItems.m_snapshots.front().GetCount(), 1);
    view->OnTool(2);
    // No mouse move precedes the press, so the permission to place is set by hand.
    view->m_bCanPlaceBlock = 1;
    view->OnDiagramLButtonDown(CQuillPCView::MK_LBUTTON, {200, 200});
    ASSERT_EQ(view->m_items.GetCount(), 2);
    // Goes through the frame, so it also proves that the command reaches the new view and not the
    // fixture's.
    m_frame->Commands().Execute(ID_EDIT_UNDO);
    ASSERT_EQ(view->m_items.GetCount(), 1) << "undo goes back to the opened diagram, not to an empty one";
    EXPECT_EQ(view->m_items[0]->m_strName, "I01");
    EXPECT_FALSE(view->CanUndo());
    // Deletes the view along with its window while the local document it points to still exists.
    delete sub;
}

// The global pointer does not own the view. Unless the destructor clears it, later code would
// follow a dangling pointer.
TEST_F(ViewCursorTest, AViewThatGoesAwayIsNoLongerTheOneAskingForANewProject)
{
    g_pNewDocView = m_view.get();
    m_view.reset();
    EXPECT_EQ(g_pNewDocView, nullptr);
}
