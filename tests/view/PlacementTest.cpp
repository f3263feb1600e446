#include "ViewFixture.h"

#include "model/DiagramSupport.h"
#include "model/ItemFactory.h"
#include "support/TextRoom.h"

using PlacementTest = ViewFixture;

TEST_F(PlacementTest, InputTakesTheLowestFreeNameAndGetsItsOutputPin)
{
    Place(2, 100, 100);
    Place(2, 200, 100);
    ASSERT_EQ(m_view->m_items.GetCount(), 2);
    EXPECT_EQ(Item(0)->m_strName, "I01");
    EXPECT_EQ(Item(1)->m_strName, "I02");
    EXPECT_EQ(Item(0)->m_nX, 100);
    EXPECT_EQ(Item(0)->m_nY, 100);
    ASSERT_EQ(m_view->m_pins.GetCount(), 2);
    const CPinInfo &pin = m_view->m_pins[0];
    EXPECT_EQ(pin.m_strOwner, "I01");
    EXPECT_EQ(pin.m_strPin, "0");
    EXPECT_EQ(pin.m_nDirection, 1);
    EXPECT_EQ(pin.m_nX, 160);
    EXPECT_EQ(pin.m_nY, 130);
    EXPECT_EQ(pin.m_nId, 1);
    EXPECT_EQ(m_view->m_pins[1].m_nId, 2);
    EXPECT_TRUE(m_doc.IsModified());

    // Freeing I01 makes it the next one taken, whatever the order of freeing.
    m_view->SelectItem(0);
    m_view->OnEditDelete();
    Place(2, 300, 100);
    EXPECT_EQ(m_view->m_items[1]->m_strName, "I01");
}

TEST_F(PlacementTest, EightInputModelNamesItsLastInputsNineAndTen)
{
    for (int i = 0; i < 8; ++i)
        Place(2, 80 * i + 10, 100);
    ASSERT_EQ(m_view->m_items.GetCount(), 8);
    EXPECT_EQ(Item(6)->m_strName, "I09");
    EXPECT_EQ(Item(7)->m_strName, "I0A");
    // Every input used: a further click places nothing and says nothing.
    Place(2, 10, 300);
    EXPECT_EQ(m_view->m_items.GetCount(), 8);
    EXPECT_EQ(m_doc.m_pOperandTable->Group(KIND_I).m_nFree, 0);
}

TEST_F(PlacementTest, GatesGetThreeInputsAndAnOutput)
{
    Place(24, 300, 200);
    ASSERT_EQ(m_view->m_items.GetCount(), 1);
    EXPECT_EQ(Item(0)->m_strName.substr(0, 1), "B");
    std::vector<std::pair<std::string, int>> pins;
    for (const CPinInfo &pin : m_view->m_pins)
        pins.emplace_back(pin.m_strPin, pin.m_nY - 200);
    EXPECT_EQ(pins, (std::vector<std::pair<std::string, int>>{{"0", 30}, {"1", 15}, {"2", 30}, {"3", 45}}));
}

TEST_F(PlacementTest, TheHundredthFunctionBlockIsRefused)
{
    for (int i = 0; i < 98; ++i) {
        auto block = NewBlockOfType(31);
        block->m_strName = "B" + std::to_string(100 + i);
        m_view->m_items.Add(std::move(block));
    }
    Place(28, 100, 100);
    EXPECT_EQ(m_view->m_items.GetCount(), 99);
    const int pins = m_view->m_pins.GetCount();
    Place(28, 200, 100);
    EXPECT_EQ(m_view->m_items.GetCount(), 99);
    EXPECT_EQ(m_view->m_pins.GetCount(), pins);
    // Operands do not count toward the limit.
    Place(8, 300, 100);
    EXPECT_EQ(m_view->m_items.GetCount(), 100);
}

TEST_F(PlacementTest, TimerTakesTheLowestFreeTimerNumber)
{
    m_doc.m_pOperandTable->m_timers.SetUsed(1, true);
    Place(20, 100, 100);
    ASSERT_EQ(m_view->m_items.GetCount(), 1);
    const auto *timer = static_cast<const CTimer *>(Item(0));
    EXPECT_EQ(timer->m_nNumber, 2);
    EXPECT_EQ(m_view->m_pins.GetCount(), timer->m_nInputCount);
    // No timer number left: refused.
    for (int n = 1; n <= 4; ++n)
        m_doc.m_pOperandTable->m_timers.SetUsed(n, true);
    Place(20, 300, 100);
    EXPECT_EQ(m_view->m_items.GetCount(), 1);
}

TEST_F(PlacementTest, PlacementNeedsThePointerInsideThePlacementArea)
{
    m_view->OnTool(2);
    // Below the pages the mouse move clears the placement flag, so the press places nothing.
    const int bottom = m_view->Mapping().PageToClient(0, 680).y;
    Click({At(100, 100).x, bottom + 5});
    EXPECT_EQ(m_view->m_items.GetCount(), 0);
    // The tool stays chosen: the next click inside places.
    ClickPage(100, 100);
    EXPECT_EQ(m_view->m_items.GetCount(), 1);
}

TEST_F(PlacementTest, PressesAreIgnoredOnline)
{
    m_view->m_bOnline = 1;
    Place(2, 100, 100);
    EXPECT_EQ(m_view->m_items.GetCount(), 0);
}

TEST_F(PlacementTest, ToolCommandsEnableByModelCounts)
{
    m_doc.m_pOperandTable = std::make_unique<COperandTable>(6, 0, 4, 0, 0, 0, 0, 0, 15, 0, 0, 0, 4, 4, 0, 0);
    const auto state = [&](int id) { return m_view->CommandStateOf(id).value(); };
    EXPECT_FALSE(state(32879).enabled); // Ai
    EXPECT_TRUE(state(32878).enabled);  // I
    EXPECT_FALSE(state(32906).enabled); // RTC
    EXPECT_TRUE(state(32888).enabled);  // AND
    EXPECT_TRUE(state(32977).enabled);  // High
    m_view->OnCommand(32888);
    EXPECT_TRUE(state(32888).checked);
    EXPECT_EQ(m_view->m_nTool, 24);
    EXPECT_EQ(m_view->m_bToolArmed, 1);
    m_view->m_bOnline = 1;
    EXPECT_FALSE(state(32875).enabled); // text box
    EXPECT_FALSE(state(32869).enabled); // wire
    EXPECT_TRUE(state(32878).enabled);
}

TEST_F(PlacementTest, PalettesAreExclusiveAndChooseTheirDefaultTool)
{
    m_view->OnIoPalette();
    EXPECT_EQ(m_view->m_nTool, 2);
    m_view->OnFunctionPalette();
    EXPECT_EQ(m_view->m_nTool, 20);
    EXPECT_FALSE(m_view->CommandStateOf(32870)->checked);
    EXPECT_TRUE(m_view->CommandStateOf(32872)->checked);
    m_view->OnFunctionPalette();
    EXPECT_EQ(m_view->m_nTool, 0);
    EXPECT_EQ(m_view->m_bToolArmed, 0);
    EXPECT_FALSE(m_view->CommandStateOf(32872)->checked);
    EXPECT_TRUE(m_view->CommandStateOf(32868)->checked);
}

TEST_F(PlacementTest, InputsBeyondTheSimulatedValuesKeepTheirDefaults)
{
    // A model with more analog and high-speed inputs than the view keeps simulated values for.
    m_doc.m_pOperandTable = std::make_unique<COperandTable>(8, 10, 4, 4, 4, 2, 3, 2, 15, 15, 2, 1, 4, 4, 2, 2);
    m_view->m_sim.m_fAnalogIn.fill(3.5f);
    m_view->m_sim.m_nHSInputSetting = {7, 7};
    for (int i = 0; i < 10; ++i)
        Place(3, 80 * (i % 8) + 10, 100 + 120 * (i / 8));
    for (int i = 0; i < 3; ++i)
        Place(4, 80 * i + 10, 400);
    ASSERT_EQ(m_view->m_items.GetCount(), 13);
    EXPECT_EQ(static_cast<const CAinput *>(Item(7))->m_fValue, 3.5f);
    EXPECT_EQ(static_cast<const CAinput *>(Item(9))->m_fValue, 0.0f) << Item(9)->m_strName;
    EXPECT_EQ(static_cast<const CHSInput *>(Item(11))->m_nValue, 7);
    EXPECT_NE(static_cast<const CHSInput *>(Item(12))->m_nValue, 7) << Item(12)->m_strName;
}

// A gate at the top of page 1 is given a comment in its dialog: the comment's line takes it over
// the page's top, so it moves down. Down just enough, the comment would run over the name of the
// gate beside it; there is room a little lower, where it reads clear of it.
TEST_F(PlacementTest, ACommentFromTheDialogKeepsOffTheNeighboursName)
{
    const int moved = Place(24, 200, 20);
    const int beside = Place(24, 300, 30);
    ASSERT_EQ(m_view->m_items.GetCount(), 2);
    ASSERT_FALSE(RoomsMeet(*Item(moved), *Item(beside)));
    platform::ScopedDialogScript script;
    script.SetText("1093", "level switch of tank two").Accept();
    m_view->EditItemProperties(moved);
    const CItemBase &gate = *Item(moved);
    ASSERT_EQ(gate.m_strComment, "level switch of tank two");
    EXPECT_GE(modeldraw::Footprint(gate).top, diagram::PageBlockArea(0).top) << "wholly on page 1";
    EXPECT_FALSE(RoomsMeet(gate, *Item(beside))) << "the gate at y " << gate.m_nY << " meets its neighbour's name";
    EXPECT_EQ(gate.m_nX, 200);
    EXPECT_LT(gate.m_nY, 200) << "beside where it stood";
    EXPECT_EQ(Item(beside)->m_nY, 30);
}

// Every place offered to a block built from the panel's keys holds it with its name above and its
// value caption below wholly inside its page's block area: off the side edges and off the strip
// the printed title block covers.
TEST_F(PlacementTest, FreePlacesKeepABlockAndItsTextsOffThePageEdgesAndTheTitleStrip)
{
    for (const int type : {int{ITEM_TIMER}, int{ITEM_AND}, int{ITEM_INPUT}, int{ITEM_OUTPUT}}) {
        while (!m_view->m_items.IsEmpty())
            m_view->m_items.RemoveAt(0);
        Place(type, 200, 200);
        ASSERT_EQ(m_view->m_items.GetCount(), 1) << type;
        const CItemBase &block = *Item(0);
        const CRect footprint = modeldraw::Footprint(block);
        const std::vector<CPoint> places = m_view->FreePlaces(block, {}, {}, 100000);
        ASSERT_FALSE(places.empty());
        int lowest = 0;
        for (const CPoint &at : places) {
            CRect there = footprint;
            there.OffsetRect(at.x - block.m_nX, at.y - block.m_nY);
            const CRect area = diagram::PageBlockArea(there.top / g_nPageHeight);
            lowest = std::max(lowest, there.bottom - there.top / g_nPageHeight * g_nPageHeight);
            EXPECT_TRUE(there.left >= area.left && there.right <= area.right && there.top >= area.top &&
                        there.bottom <= area.bottom)
                << block.m_strName << " at (" << at.x << ", " << at.y << "): footprint " << there.left << ","
                << there.top << " to " << there.right << "," << there.bottom;
        }
        EXPECT_GT(lowest, g_nPageHeight - 80) << block.m_strName << ": the places reach down to the strip";
    }
}
