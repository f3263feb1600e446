/*
 * Checks the caption text and the picture number that blocks derive from their fields. Each test
 * sets fields on a lone block, without a diagram, and compares the result. Modes are stored from 0
 * but printed from 1. Producing a caption can change the block: the counter may clear its current
 * fixed time, and drawing a PWM stores the text in m_strExtra.
 */
#include "model/Blocks.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Counts line ends, so a last line without one is not counted: "Mode: 3\nT:40 t:10" would give 1.
int Lines(const std::string &text)
{
    return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

// The time base sets the decimals: two for base 0, one for base 1 and none for base 2. Values are
// padded on the left to four characters, so 7 prints as three spaces and a 7.
TEST(TimerCaption, FormatsByTimeBase)
{
    CTimer t;
    t.m_nMode = 1;
    t.m_nNumber = 3;
    t.m_nTimeBase1 = 1;
    t.m_fPreset1 = 2.5f;
    EXPECT_EQ(t.Caption(), "Mode: 2\nTimer: 3\nCur Value1:  0.0\nPre Value1:  2.5\n");
    t.m_nTimeBase1 = 2;
    t.m_fPreset1 = 7.0f;
    EXPECT_EQ(t.Caption(), "Mode: 2\nTimer: 3\nCur Value1:    0\nPre Value1:    7\n");
    t.m_nTimeBase1 = 0;
    t.m_fCurrent1 = 1.25f;
    EXPECT_EQ(t.Caption(), "Mode: 2\nTimer: 3\nCur Value1: 1.25\nPre Value1: 7.00\n");
    EXPECT_EQ(Lines(t.Caption()), 4);
}

TEST(TimerCaption, ModeSixShowsTheSecondTime)
{
    CTimer t;
    t.m_nMode = 6;
    t.m_nNumber = 1;
    t.m_nNumber2 = 2;
    t.m_nTimeBase2 = 1;
    t.m_fPreset2 = 3.0f;
    const std::string text = t.Caption();
    // One mode line and three lines for each of the two times, 1 + 3 + 3.
    EXPECT_EQ(Lines(text), 7);
    EXPECT_NE(text.find("Timer: 2\nCur Value2:  0.0\nPre Value2:  3.0\n"), std::string::npos);
}

// In mode 7 the two current lines appear only when m_bShowCurrent or m_bStateAlt is set.
TEST(CounterCaption, ModeSevenShowsCurrentValuesOnlyWhileRunning)
{
    CCounter c;
    c.m_nMode = 7;
    c.m_nNumber = 4;
    c.m_fFixedTime = 1.5f;
    c.m_nUpper = 9;
    c.m_nLower = 2;
    c.m_nCurrent = 5;
    c.m_fCurFixedTime = 0.75f;
    EXPECT_EQ(c.Caption(), "Mode: 8\nCounter: 4\nFixed Time: 1.50\nUpper: 9\nLower: 2\n");
    // Online the count shown is the controller's.
    c.m_bShowCurrent = 1;
    // Differs from the m_nCurrent of 5, so the 6 in the text can only come from the live value.
    c.m_nLiveCurrent = 6;
    EXPECT_EQ(c.Caption(),
              "Mode: 8\nCounter: 4\nFixed Time: 1.50\nUpper: 9\nLower: 2\nCur Fixed Time: 0.75\nCur Value: 6\n");
    // A current fixed time that belongs to a fixed time that is not positive is cleared.
    c.m_fFixedTime = 0.0f;
    c.m_bShowCurrent = 0;
    c.m_bStateAlt = 1;
    // The call to Caption() itself resets the stored 0.75, as the next check on the field shows.
    EXPECT_NE(c.Caption().find("Cur Fixed Time: 0.00\n"), std::string::npos);
    EXPECT_FLOAT_EQ(c.m_fCurFixedTime, 0.0f);
}

TEST(CounterCaption, OtherModesShowCurrentAndPreset)
{
    CCounter c;
    c.m_nMode = 3;
    c.m_nNumber = 1;
    c.m_nCurrent = 7;
    c.m_nPreset = 10;
    EXPECT_EQ(c.Caption(), "Mode: 4\nCounter: 1\nCur Value: 7\nPre Value: 10\n");
}

// Mode 0 prints a weekday range and times without leading zeros, so 7 hours 5 minutes reads 7:5.
// Mode 2 prints dates, here those set by the constructor.
TEST(RtcCaption, WeekdaysAndDates)
{
    CRTC r;
    r.m_nNumber = 2;
    r.m_nDayFrom = 1;
    r.m_nDayTo = 5;
    r.m_nOnHour = 7;
    r.m_nOnMinute = 5;
    r.m_nOffHour = 18;
    r.m_nOffMinute = 30;
    EXPECT_EQ(r.Caption(), "Mode: 1\nRTC: 2\nMO -> FR\nOn : 7:5\nOff: 18:30\n");
    r.m_nDayFrom = 7;
    EXPECT_EQ(r.Caption(), "Mode: 1\nRTC: 2\n -> FR\nOn : 7:5\nOff: 18:30\n");
    CRTC dated;
    dated.m_nMode = 2;
    EXPECT_EQ(dated.Caption(), "Mode: 3\nRTC: 0\nOn : 03.1.1\nOff: 03.1.1\n");
}

// Mode 0 has five lines, modes 3 and 5 have four. Mode 5 has no picture, which is reported as 0.
TEST(CompareCaption, LinesByMode)
{
    CAnalogCompare g;
    g.m_nNumber = 1;
    g.m_fRef = 2.5f;
    EXPECT_EQ(g.Caption(), "Mode: 1\nAnalog: 1\nCur Value1: 0.00\nCur Value2: 0.00\nRef Value: 2.50\n");
    g.m_nMode = 3;
    EXPECT_EQ(Lines(g.Caption()), 4);
    g.m_nMode = 5;
    EXPECT_EQ(Lines(g.Caption()), 4);
    EXPECT_EQ(g.PictureIdFor(), 0);
}

TEST(SimpleCaptions, InputsAndPwm)
{
    CAinput a;
    a.m_fValue = 3.14159f;
    EXPECT_EQ(a.Caption(), "Value:3.14");
    CHSInput h;
    h.m_nValue = 250;
    EXPECT_EQ(h.Caption(), "Value:250\n");
    CPWM p;
    p.m_nMode = 2;
    // The mode is also the index of the pair shown: mode 2 prints low[2] as T and high[2] as t.
    // Modes 9 and -1 have no pair among the eight, so only the mode line is left.
    p.m_nLow[2] = 40;
    p.m_nHigh[2] = 10;
    EXPECT_EQ(p.Caption(), "Mode: 3\nT:40 t:10");
    p.m_nMode = 9;
    EXPECT_EQ(p.Caption(), "Mode: 10\n");
    p.m_nMode = -1;
    EXPECT_EQ(p.Caption(), "Mode: 0\n");
}

// Without a device nothing can be painted, but Draw still refreshes m_strExtra once the state is
// set.
TEST(PwmDraw, CaptionKeptWhileOff)
{
    CPWM p;
    p.m_strExtra = "old";
    p.Draw(nullptr, 0, 0, 0, 0, 1.0f);
    EXPECT_EQ(p.m_strExtra, "old");
    p.m_nState = 1;
    p.Draw(nullptr, 0, 0, 0, 0, 1.0f);
    EXPECT_EQ(p.m_strExtra, "Mode: 1\nT:1 t:0");
}

struct PictureCase
{
    int nMode;
    int nState;
    int bAlt;
    int nExpected;
};

TEST(CaptionPictures, ByModeAndState)
{
    // The same mode can have several pictures: mode 6 gives 950 when idle and 951 when both flags
    // are set.
    const PictureCase timers[] = {{0, 0, 0, 200}, {4, 1, 0, 625}, {6, 1, 1, 951}, {6, 0, 0, 950},
                                  {1, 0, 0, 234}, {5, 1, 1, 551}};
    for (const auto &c : timers) {
        CTimer t;
        t.m_nMode = c.nMode;
        t.m_nState = c.nState;
        t.m_bStateAlt = c.bAlt;
        EXPECT_EQ(t.PictureIdFor(), c.nExpected) << c.nMode;
    }
    const PictureCase counters[] = {{7, 0, 0, 515}, {7, 1, 0, 607}, {0, 1, 1, 528}};
    for (const auto &c : counters) {
        CCounter k;
        k.m_nMode = c.nMode;
        k.m_nState = c.nState;
        k.m_bStateAlt = c.bAlt;
        EXPECT_EQ(k.PictureIdFor(), c.nExpected) << c.nMode;
    }
    CSplitBlock j;
    EXPECT_EQ(j.PictureIdFor(), 574);
    j.m_nValue = 1;
    j.m_nState = 1;
    EXPECT_EQ(j.PictureIdFor(), 624);
    // A value without a picture gives 0.
    j.m_nValue = 2;
    EXPECT_EQ(j.PictureIdFor(), 0);
    CLowInput low;
    low.m_nState = 1;
    low.m_bStateAlt = 1;
    EXPECT_EQ(low.PictureId(), 633);
    CInput in;
    EXPECT_EQ(in.PictureId(), 205);
    // A state other than 1 also counts as on, and the alternate flag then takes precedence over
    // it.
    in.m_nState = 5;
    EXPECT_EQ(in.PictureId(), 601);
    in.m_bStateAlt = 1;
    EXPECT_EQ(in.PictureId(), 534);
}

} // namespace
