// The parameter page: a timer's presets and time bases edited from the keys and applied.
#include "PanelKeysFixture.h"

#include "model/Blocks.h"
#include "panel/ParamFormat.h"

namespace paneltest {
namespace {

// Checks how timer presets are turned into text and how the panel keys edit them. The formatting
// cases call the formatters directly; the fixture-based cases open a page on one timer preset to
// 12.34, press keys, then compare the LCD cells with the timer's fields. An edit lives on the
// screen until Ok writes it to the timer, so the cases look at both sides. Changing the time base
// keeps the four digits and moves the point, which changes the stored value.
TEST(ParamFormat, FixedAndTimerTexts)
{
    EXPECT_EQ(panel::FormatFixed(3.14159f, 1, 2), "3.14");
    EXPECT_EQ(panel::FormatFixed(0.29f, 2, 2), "00.29");
    EXPECT_EQ(panel::FormatFixed(5.0f, 4, 0), "0005");
    EXPECT_EQ(panel::FormatFixed(7.0f, 2, 2), "07.00");
    // Extra decimals are cut, not rounded, and the width is a minimum: three integer digits still
    // appear in full.
    EXPECT_EQ(panel::FormatFixed(123.456f, 2, 2), "123.45");
    EXPECT_EQ(panel::FormatTimerValue(15.0f, 3, 0), "00.15");
    // The digits 1234 of 123.4 are kept and the point moves to the second format's place, giving
    // 12.34.
    EXPECT_EQ(panel::FormatTimerValue(123.4f, 1, 0), "12.34");
    EXPECT_EQ(panel::FormatTimerValue(2.5f, 1, 1), "002.5");
}

class TimerParams : public PanelKeys
{
protected:
    void SetUp() override
    {
        m_pTimer = static_cast<CTimer *>(&AddBlock(ITEM_TIMER, "B01"));
        // Set before the page opens, because the first screen check reads this value without a
        // redraw.
        m_pTimer->m_fPreset1 = 12.34f;
        OpenPage(1);
        ASSERT_EQ(m_panel.m_nPanelItem, m_pTimer);
    }
    CTimer *m_pTimer = nullptr;
};

TEST_F(TimerParams, TheScreenShowsThePresetInEachTimeBase)
{
    EXPECT_EQ(Cells(0, 5), (std::vector<int>{Text("B01")[0], Text("B01")[1], Text("B01")[2], lcd::kColon, Text("T")[0]}));
    EXPECT_EQ(Cells(28, 6), Text("12.34s"));
    m_panel.BuildParamScreen(m_pTimer, 33, 1);
    EXPECT_EQ(Cells(28, 6), Text("123.4s"));
    m_panel.BuildParamScreen(m_pTimer, 33, 2);
    EXPECT_EQ(Cells(28, 6), (std::vector<int>{Digit(1), Digit(2), Digit(3), Digit(4), lcd::kBlank, Text("s")[0]}));
    m_panel.BuildParamScreen(m_pTimer, 33, 3);
    EXPECT_EQ(Cells(33, 3), Text("min"));
}

TEST_F(TimerParams, APresetEditedFromTheKeysIsAppliedAndMarksTheProject)
{
    // Down to the preset, right onto its units digit (over the point), select, up twice.
    Press({Minus});
    EXPECT_EQ(m_panel.m_nLcdCursor, 28);
    Press({Right, Right});
    EXPECT_EQ(m_panel.m_nLcdCursor, 31) << "the point is skipped";
    // Cell 31 goes from 3 to 5, then cell 32 from 4 to 3, so 12.34 becomes 12.53.
    Press({Select, Plus, Plus, Right, Minus});
    EXPECT_EQ(m_panel.m_nPanelEditState, 2);
    EXPECT_EQ(m_pTimer->m_fPreset1, 12.34f) << "nothing is applied before confirm";
    Press({Ok});
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    // The value is rebuilt from digits, hence the tolerant compare; the untouched preset above
    // must match exactly.
    EXPECT_FLOAT_EQ(m_pTimer->m_fPreset1, 12.53f);
    EXPECT_EQ(m_host.m_nModified, 1);
    EXPECT_EQ(m_panel.m_bParamEdited, 1) << "leaving panel mode makes it one undo step";
    EXPECT_EQ(m_panel.m_bPanelEdited, 0) << "no block was built from the keys";
    EXPECT_EQ(Cells(28, 5), Text("12.53"));
}

TEST_F(TimerParams, BackDropsTheEditAndTheTimeBaseIsAppliedWithItsDigits)
{
    Press({Minus, Select, Plus, Back});
    EXPECT_EQ(m_pTimer->m_fPreset1, 12.34f);
    EXPECT_EQ(Cells(28, 5), Text("12.34"));
    EXPECT_EQ(m_host.m_nModified, 0);
    // Onto the unit cell, select, up: tenths; the digits keep their places.
    Press({Right, Right, Right, Right, Right});
    ASSERT_EQ(m_panel.m_nLcdCursor, 33);
    Press({Select, Plus});
    EXPECT_EQ(Cells(28, 5), Text("123.4"));
    Press({Ok});
    EXPECT_EQ(m_pTimer->m_nTimeBase1, 1);
    // Digits 1234 read in tenths give 123.4, ten times the old number.
    EXPECT_FLOAT_EQ(m_pTimer->m_fPreset1, 123.4f);
}

TEST_F(TimerParams, ParametersAreNotChangedWhileSimulating)
{
    m_host.m_bSimulate = true;
    Press({Minus, Select, Plus, Ok});
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    EXPECT_EQ(m_pTimer->m_fPreset1, 12.34f);
}

} // namespace
} // namespace paneltest
