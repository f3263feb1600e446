// Panel mode in a real view on the offscreen platform: entering and leaving it on a wired diagram,
// terminal clicks that drive the diagram, the panel painted at the screen's pixel ratio.
#include "PanelViewFixture.h"

#include "sim/ViewTimers.h"
#include "support/EditProject.h"

#include <QScrollBar>
#include <QSet>
#include <gtest/gtest.h>

namespace {

// Drives a real view through its commands, mouse events and clock, and checks what panel mode does
// to the view, the simulator and the painted image. A test usually builds a small AND circuit,
// enters the panel with a command, acts on rectangles taken from m_panel, and reads back block
// states or pixels. The panel's rectangles are in panel coordinates, so clicks first go through
// Client, which takes off the scroll position. Simulation has to be started before the terminals
// are used, since only the live picture has them.
class PanelModeView : public PanelViewFixture
{
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the next line already uses m_view.
        PanelViewFixture::SetUp();
        m_view->m_panelModeChanged = [this](bool bPanel) { m_panelModes.push_back(bPanel); };
    }

    // PinOf is asked with 1 for the end a wire leaves and with 0 for the end it enters. In these
    // circuits "0" names an output pin, and "1" and "2" name input pins.
    void Join(const std::string &from, const std::string &fromPin, const std::string &to, const std::string &toPin)
    {
        Wire(PinOf(from, fromPin, 1), PinOf(to, toPin, 0));
    }
    // The name must belong to a block in the diagram, as the result of the lookup is dereferenced
    // unchecked.
    CItemBase &Block(const std::string &name) { return *m_view->m_items.GetAt(m_view->m_items.FindByName(name)); }

    // I01 and I02 into an AND, the AND into Q01.
    void BuildAndCircuit()
    {
        AddTestBlock(*m_view, ITEM_INPUT, "I01", 100, 100);
        AddTestBlock(*m_view, ITEM_INPUT, "I02", 100, 220);
        AddTestBlock(*m_view, ITEM_AND, "B01", 300, 160);
        AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 500, 160);
        Join("I01", "0", "B01", "1");
        Join("I02", "0", "B01", "2");
        Join("B01", "0", "Q01", "1");
    }

    void EnterPanel()
    {
        m_view->OnCommand(ID_VIEW_PANEL);
        // A failed ASSERT returns from this helper only; the calling test carries on.
        ASSERT_TRUE(m_view->m_bPanelMode);
    }
    void LeavePanel()
    {
        platform::ScopedDialogScript script;
        // Must be queued before the command, so that an unexpected question is answered and then
        // reported by the check below instead of waiting for a user.
        script.Reject(); // no automatic layout
        m_view->OnCommand(ID_VIEW_DIAGRAM);
        EXPECT_TRUE(script.Dialogs().empty()) << "nothing was built from the keys: no layout to ask about";
    }
    // A panel point as a client point of the view.
    CPoint Client(CPoint panel) const
    {
        return {panel.x - m_view->horizontalScrollBar()->value(), panel.y - m_view->verticalScrollBar()->value()};
    }
    QImage RenderView(qreal dpr)
    {
        // The image is sized in device pixels but painted in logical ones, so at ratio 2 the
        // logical point (x, y) is read back at (2x, 2y).
        QImage image(Viewport()->size() * dpr, QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        // Magenta makes any area that OnDraw leaves unpainted stand out.
        image.fill(Qt::magenta);
        QPainter painter(&image);
        CDC dc(painter);
        m_view->OnDraw(&dc);
        return image;
    }

    // One entry per notification, in order: true for entering, false for leaving.
    std::vector<bool> m_panelModes;
};

TEST_F(PanelModeView, EnteringAndLeavingKeepTheDiagram)
{
    BuildAndCircuit();
    const int wires = m_view->m_wires.GetCount();
    EnterPanel();
    EXPECT_EQ(m_view->TimerPeriod(viewtimers::kLcdBlink), 400);
    EXPECT_TRUE(m_view->CommandStateOf(ID_VIEW_PANEL)->checked);
    EXPECT_FALSE(m_view->CommandStateOf(ID_VIEW_DIAGRAM)->checked);
    EXPECT_EQ(m_panelModes, std::vector<bool>{true});
    EXPECT_EQ(m_view->horizontalScrollBar()->maximum(), 0) << "the panel fits the 1200 x 800 window";
    ASSERT_EQ(m_view->m_panel.m_rcLcdCells.size(), 84u);
    // The same cell as in the Plain1024 layout example, so the view lays the panel out with that
    // geometry.
    EXPECT_EQ(m_view->m_panel.m_rcLcdCells.front(), CRect(396, 273, 406, 294));
    // Entering twice changes nothing.
    m_view->OnCommand(ID_VIEW_PANEL);
    EXPECT_EQ(m_panelModes.size(), 1u);

    // The blink timer turns the phase and repaints.
    const int phase = m_view->m_panel.m_bLcdBlink;
    // Exactly one blink period, so the phase turns once; two periods would bring it back.
    m_view->AdvanceClock(400);
    EXPECT_NE(m_view->m_panel.m_bLcdBlink, phase);

    // Set to values other than those expected after leaving, so that the resets to screen 1 and
    // count 0 can be seen.
    m_view->m_panel.m_nHmiCount = 2;
    m_view->m_panel.m_nLcdScreen = 2;
    LeavePanel();
    EXPECT_FALSE(m_view->m_bPanelMode);
    EXPECT_FALSE(m_view->IsTimerSet(viewtimers::kLcdBlink));
    EXPECT_EQ(m_view->TimerPeriod(viewtimers::kConnection), 400);
    EXPECT_EQ(m_view->m_panel.m_nLcdScreen, 1);
    EXPECT_EQ(m_view->m_panel.m_nHmiCount, 0);
    EXPECT_EQ(m_panelModes, (std::vector<bool>{true, false}));
    EXPECT_EQ(m_view->m_wires.GetCount(), wires);
    EXPECT_EQ(m_view->m_items.GetCount(), 4);
    EXPECT_FALSE(m_doc.IsModified()) << "a visit without an edit changes nothing";
    EXPECT_TRUE(m_view->CommandStateOf(ID_VIEW_DIAGRAM)->checked);
}

TEST_F(PanelModeView, AnInconsistentDiagramStaysInTheEditor)
{
    BuildAndCircuit();
    AddTestBlock(*m_view, ITEM_ANALOG_COMPARE, "B02", 300, 400); // its reference inputs are open
    // Confirms first that the diagram is inconsistent, so the refusal below has the cause this
    // test is about.
    ASSERT_FALSE(m_view->CheckDiagram());
    platform::ScopedDialogScript script;
    script.Accept();
    m_view->OnCommand(ID_VIEW_PANEL);
    EXPECT_FALSE(m_view->m_bPanelMode);
    EXPECT_EQ(script.Dialogs().size(), 1u) << "the check's message";
    EXPECT_FALSE(m_view->IsTimerSet(viewtimers::kLcdBlink));
    // A refused entry must not be announced either.
    EXPECT_TRUE(m_panelModes.empty());
}

TEST_F(PanelModeView, TerminalClicksDriveTheDiagram)
{
    BuildAndCircuit();
    // Comes before EnterPanel so that the panel opens with the live picture, the one with
    // terminals.
    m_view->OnCommand(ID_SIMULATION);
    ASSERT_TRUE(m_view->m_bSimulate);
    EnterPanel();
    const CFrontPanel &fp = m_view->m_panel;
    ASSERT_EQ(fp.m_rcInputI.size(), 6u) << "the live picture";
    // Taken while both inputs are still off, as the reference for the unlit lamp.
    const QImage before = RenderView(1);
    const CRect lamp = fp.m_rcOutputQ[0];
    // Panel coordinates serve directly as image pixels here, which holds at ratio 1 with the view
    // unscrolled. The offset of 9 is the middle of a lamp 19 pixels wide.
    const QRgb lampOff = before.pixel(lamp.left + 9, lamp.top + 9);

    Click(Client(fp.m_rcInputI[0].TopLeft() + CPoint(3, 3)));
    // The input and its block change with the click itself, before the clock moves on.
    EXPECT_EQ(m_view->m_sim.m_ioI[0], 1);
    EXPECT_EQ(Block("I01").m_nState, 1);
    Click(Client(fp.m_rcInputI[1].TopLeft() + CPoint(3, 3)));
    // The AND now has both inputs at 1; the clock has to advance before Q01 is checked.
    m_view->AdvanceClock(400);
    EXPECT_EQ(Block("Q01").m_nState, 1);
    EXPECT_EQ(m_view->m_sim.m_ioQ[0], 1);
    EXPECT_NE(RenderView(1).pixel(lamp.left + 9, lamp.top + 9), lampOff) << "the lamp of Q01 is lit";

    // A second click on the same terminal switches it off again, and 0 AND 1 takes Q01 back to 0.
    // The exact top left corner counts as inside.
    Click(Client(fp.m_rcInputI[0].TopLeft()));
    m_view->AdvanceClock(400);
    EXPECT_EQ(Block("Q01").m_nState, 0);

    LeavePanel();
    EXPECT_EQ(Block("B01").m_bStateAlt, 1) << "back in the diagram with the simulation look";
    m_view->OnCommand(ID_SIMULATION);
}

TEST_F(PanelModeView, KeysAreHitAtTheScreensPixelRatio)
{
    BuildAndCircuit();
    EnterPanel();
    const CFrontPanel &fp = m_view->m_panel;
    const QRegion &key = fp.m_rgnKeys[static_cast<std::size_t>(CFrontPanel::KeyRegionSlot(4))];
    const QRect box = key.boundingRect();
    // The top row of the up key's region, reached by a pointer between two logical pixels as a
    // screen of ratio 2 reports it: the pixel under the pointer counts, not its rounded neighbour.
    QPoint inside;
    // Stops at the first pixel of the top row that belongs to the region. A null point stands for
    // "not found", which the assertion after the loop catches.
    for (int x = box.left(); x <= box.right() && inside.isNull(); ++x)
        if (key.contains(QPoint(x, box.top())) && !key.contains(QPoint(x, box.top() - 1)))
            inside = QPoint(x, box.top());
    ASSERT_FALSE(inside.isNull());
    // The event is built by hand because Client and CPoint carry whole pixels only, and this test
    // needs a half.
    const QPointF local(inside.x() - m_view->horizontalScrollBar()->value() + 0.5,
                        inside.y() - m_view->verticalScrollBar()->value() + 0.5);
    QMouseEvent press(QEvent::MouseButtonPress, local, Viewport()->mapToGlobal(local), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &press);
    EXPECT_EQ(fp.m_nPressedKey, 4);
    // This is the deciding case. With the region's top row at y = 300 the press is at 300.5 and
    // this move at 299.5: the pixel under the pointer is 299, outside, while rounding would give
    // 300 and keep the key pressed.
    const QPointF above(local.x(), local.y() - 1.0);
    // A move has no button of its own, so it passes NoButton and reports the left button as held.
    QMouseEvent move(QEvent::MouseMove, above, Viewport()->mapToGlobal(above), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(Viewport(), &move);
    EXPECT_EQ(fp.m_nPressedKey, -1) << "half a pixel above the region is outside it";
}

TEST_F(PanelModeView, PanelIsPaintedAtTheDevicePixelRatio)
{
    // No circuit is built first: an empty diagram is accepted by the panel too.
    EnterPanel();
    CFrontPanel &fp = m_view->m_panel;
    fp.m_nLcdScreen = 3; // no run screen rebuilt over the test's characters
    fp.m_lcd.fill(lcd::CharToLcdCode('8'));
    const QImage one = RenderView(1);
    const QImage two = RenderView(2);
    ASSERT_EQ(two.width(), 2 * one.width());
    int differing = 0;
    int checked = 0;
    // The first and the last of the 48 visible cells, four lines of 12.
    for (const CRect &cell : {fp.m_rcLcdCells[0], fp.m_rcLcdCells[47]}) {
        // A character covers only 18 of the 21 rows of its line; the rest shows the panel picture.
        for (int y = cell.top; y < cell.top + 18; ++y)
            for (int x = cell.left; x < cell.right; ++x) {
                const QRgb c = one.pixel(x, y);
                // d walks the 2 x 2 block of device pixels, with d % 2 as the column and d / 2 as
                // the row: d = 3 is (2x + 1, 2y + 1). Each mismatch adds one.
                for (int d = 0; d < 4; ++d)
                    differing += two.pixel(2 * x + d % 2, 2 * y + d / 2) != c;
                ++checked;
            }
    }
    EXPECT_EQ(differing, 0) << "each LCD dot covers its four device pixels";
    // The character is drawn: its cells are not all one colour.
    QSet<QRgb> colours;
    for (int x = fp.m_rcLcdCells[0].left; x < fp.m_rcLcdCells[0].right; ++x)
        colours.insert(one.pixel(x, fp.m_rcLcdCells[0].top + 5));
    // Needed because an evenly coloured cell would also give no differing pixels.
    EXPECT_GT(colours.size(), 1);
    // Guards against loops that never ran; two cells of 10 x 18 make 360 pixels.
    EXPECT_GT(checked, 0);
}

} // namespace
