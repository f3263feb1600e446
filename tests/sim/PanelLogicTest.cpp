// The simulation panels' rules as tables: positions, scroll steps, the echo hysteresis, the value
// dialog's ranges and typed values, and what a click on the digital I/O panel does on a model.
#include "res/resource.h"
#include "sim/PanelLogic.h"

#include <gtest/gtest.h>

using namespace simpanels;

namespace {

// A typed analog value as the input panel reads it: its position, then the echo after it.
struct EchoCase
{
    int bEchoBefore;
    float fTyped;
    int nPosition;
    int bEchoAfter;
};

class EchoHysteresis : public ::testing::TestWithParam<EchoCase>
{
};

TEST_P(EchoHysteresis, SwitchesOnAtNineNinetyEightAndOffAtFourNinetyNine)
{
    const EchoCase &c = GetParam();
    const int nPos = PositionOf(c.fTyped, kAnalogInputMargin);
    EXPECT_EQ(nPos, c.nPosition);
    EXPECT_EQ(EchoAfter(c.bEchoBefore, nPos), c.bEchoAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, EchoHysteresis,
                         ::testing::Values(EchoCase{0, 9.98f, 998, 1}, // the float 9.98 is 997.99.. x 100
                                           EchoCase{1, 7.0f, 700, 1}, EchoCase{1, 5.0f, 500, 1},
                                           EchoCase{1, 4.99f, 499, 0}, EchoCase{0, 9.97f, 997, 0},
                                           EchoCase{0, 9.99f, 999, 1}, EchoCase{1, 0.0f, 0, 0},
                                           EchoCase{0, 0.0f, 0, 0}));

struct ScrollCase
{
    float fValue;
    int nCode;
    int nSliderPos;
    float fAfter;
};

class AnalogScroll : public ::testing::TestWithParam<ScrollCase>
{
};

TEST_P(AnalogScroll, PagesAVoltWithinTheRangeAndTracksTheThumb)
{
    const ScrollCase &c = GetParam();
    EXPECT_FLOAT_EQ(ScrollAnalogValue(c.fValue, c.nCode, c.nSliderPos), c.fAfter);
}

INSTANTIATE_TEST_SUITE_P(Cases, AnalogScroll,
                         ::testing::Values(ScrollCase{9.5f, kPageRight, 0, 9.99f}, ScrollCase{0.5f, kPageLeft, 0, 0.0f},
                                           ScrollCase{5.0f, kPageRight, 0, 6.0f}, ScrollCase{5.0f, kPageLeft, 0, 4.0f},
                                           ScrollCase{5.0f, kThumbTrack, 250, 2.5f},
                                           // Line steps and the end of a scroll leave the value:
                                           // the control snaps back to it.
                                           ScrollCase{5.0f, kLineRight, 501, 5.0f}, ScrollCase{5.0f, kLineLeft, 499, 5.0f},
                                           ScrollCase{5.0f, kEndScroll, 0, 5.0f}));

TEST(PanelPositions, MarginsAndRangeOfTheThreeDialogs)
{
    // 9.98 is 997.99995.. x 100 in single precision: each dialog's margin decides where it lands.
    EXPECT_EQ(PositionOf(9.98f, kAnalogInputMargin), 998);
    EXPECT_EQ(PositionOf(9.98f, kAnalogSimMargin), 998);
    EXPECT_EQ(PositionOf(9.98f, kValueDialogMargin), 997);
    EXPECT_EQ(ValuePosition(3, 9.98f), 998) << "the value dialog adds its margin before scaling";
    EXPECT_EQ(PositionOf(2.5f, kAnalogSimMargin), 250);
    // A value from a file or the image outside 0..9.99 never puts a control past its range.
    EXPECT_EQ(PositionOf(12.0f, kAnalogSimMargin), kAnalogMaxPosition);
    EXPECT_EQ(PositionOf(-1.0f, kAnalogSimMargin), 0);
}

TEST(ValueDialogRules, RangesPositionsAndPagesByType)
{
    EXPECT_STREQ(ValueRangeOf(3).mask, "#.##");
    EXPECT_STREQ(ValueRangeOf(3).maxText, "9.99");
    EXPECT_EQ(ValueRangeOf(3).nMaxPosition, 999);
    EXPECT_STREQ(ValueRangeOf(4).mask, "####");
    EXPECT_STREQ(ValueRangeOf(4).maxText, "1000");
    EXPECT_EQ(ValueRangeOf(4).nMaxPosition, 1000);

    EXPECT_EQ(ValuePosition(3, 1.23f), 123);
    EXPECT_EQ(ValuePosition(4, 250.9f), 250);
    EXPECT_EQ(ValuePosition(4, 5000.0f), 1000);
    EXPECT_NEAR(ValueOfPosition(3, 123), 1.231f, 1e-6f) << "a slider position keeps its thousandth";
    EXPECT_FLOAT_EQ(ValueOfPosition(4, 123), 123.0f);

    EXPECT_EQ(ScrollValuePosition(4, 950, kPageRight, 0), 1000);
    EXPECT_EQ(ScrollValuePosition(3, 950, kPageRight, 0), 999);
    EXPECT_EQ(ScrollValuePosition(4, 50, kPageLeft, 0), 0);
    EXPECT_EQ(ScrollValuePosition(4, 500, kPageLeft, 0), 400);
    EXPECT_EQ(ScrollValuePosition(4, 500, kThumbTrack, 321), 321);
    EXPECT_EQ(ScrollValuePosition(4, 500, kLineRight, 501), 500);
}

TEST(ValueDialogRules, TypedValues)
{
    const TypedValue cut = ReadTypedValue(4, "1234");
    EXPECT_TRUE(cut.bCut);
    EXPECT_EQ(cut.cutText, "123");
    EXPECT_FLOAT_EQ(cut.fValue, 123.0f);
    const TypedValue top = ReadTypedValue(4, "1000");
    EXPECT_FALSE(top.bCut);
    EXPECT_FLOAT_EQ(top.fValue, 1000.0f);
    EXPECT_FALSE(ReadTypedValue(3, "9.99").bCut);
    EXPECT_FLOAT_EQ(ReadTypedValue(3, "9.99").fValue, 9.99f);
    EXPECT_FLOAT_EQ(ReadTypedValue(4, "").fValue, 0.0f) << "no number reads 0";
    EXPECT_FLOAT_EQ(NumberOfText("abc"), 0.0f);
    // A decimal comma is read as the point, whatever the desktop's locale.
    EXPECT_FLOAT_EQ(ReadTypedValue(3, "2,5").fValue, 2.5f);
    EXPECT_FLOAT_EQ(NumberOfText("0,75"), 0.75f);
    EXPECT_FLOAT_EQ(NumberOfText("1.5,2"), 1.5f) << "after a point a comma ends the number";
}

// A click on the digital I/O panel: control, model flags, simulating, online; what happens.
struct IoCase
{
    int nId;
    int nFlags;
    bool bSimulate;
    bool bOnline;
    IoClick::Action action;
    int nChannel;
    bool bWrite;
};

class IoPanelClicks : public ::testing::TestWithParam<IoCase>
{
};

TEST_P(IoPanelClicks, ActOnlyWhereTheModelHasThePointAndTheModeAllows)
{
    const IoCase &c = GetParam();
    const IoClick click = ClassifyIoClick(c.nId, c.nFlags, c.bSimulate, c.bOnline);
    EXPECT_EQ(click.action, c.action);
    if (c.action == IoClick::Echo) {
        EXPECT_EQ(click.nChannel, c.nChannel);
    }
    EXPECT_EQ(click.bWriteDevice, c.bWrite);
}

constexpr int I(int n)
{
    return IDC_IOSIM_I_FIRST + n - 1;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IoPanelClicks,
    ::testing::Values(
        IoCase{I(1), 0, true, false, IoClick::Plain, -1, false}, IoCase{I(6), 0, true, false, IoClick::Plain, -1, false},
        // Inputs 7 and 8 only on the large unit.
        IoCase{I(7), 0, true, false, IoClick::None, -1, false}, IoCase{I(8), 16, true, false, IoClick::Plain, -1, false},
        // Small unit without high-speed inputs: 9 and 10 echo Ai01 and Ai02; 11 and 12 are missing.
        IoCase{I(9), 0, true, false, IoClick::Echo, 0, false}, IoCase{I(10), 0, true, false, IoClick::Echo, 1, false},
        IoCase{I(11), 0, true, false, IoClick::None, -1, false},
        // With high-speed inputs on the small unit there is no 9 or 10.
        IoCase{I(9), 8, true, false, IoClick::None, -1, false},
        // Large unit: 9..12 echo the four channels; with high-speed inputs they are plain.
        IoCase{I(12), 16, true, false, IoClick::Echo, 3, false}, IoCase{I(11), 24, true, false, IoClick::Plain, -1, false},
        IoCase{I(9), 24, true, false, IoClick::Plain, -1, false},
        // Inputs move only in simulation; markers in any mode, written to the controller online.
        IoCase{I(1), 0, false, true, IoClick::None, -1, false},
        IoCase{IDC_IOSIM_X_FIRST + 11, 0, true, false, IoClick::Plain, -1, false},
        IoCase{IDC_IOSIM_X_FIRST, 0, false, true, IoClick::None, -1, false},
        IoCase{IDC_IOSIM_M_FIRST + 2, 0, false, true, IoClick::Plain, -1, true},
        IoCase{IDC_IOSIM_N_FIRST + 14, 0, true, false, IoClick::Plain, -1, false},
        // Lamps and unknown ids do nothing.
        IoCase{IDC_IOSIM_Q_FIRST, 16, true, false, IoClick::None, -1, false},
        IoCase{IDC_IOSIM_N_FIRST + 15, 0, true, false, IoClick::None, -1, false}));

TEST(IoPanelControls, IdsAndPointsMapBothWays)
{
    const int counts[] = {12, 12, 8, 12, 15, 15};
    for (int nKind = 0; nKind < 6; ++nKind) {
        for (int i = 0; i < counts[nKind]; ++i) {
            const IoControl control = IoControlOf(IoControlId(nKind, i));
            EXPECT_EQ(control.nKind, nKind);
            EXPECT_EQ(control.nIndex, i);
        }
        EXPECT_EQ(IoControlId(nKind, counts[nKind]), 0) << "no control past the image";
    }
    EXPECT_EQ(IoControlOf(IDC_IOSIM_BUTTON_ON).nKind, -1);
    EXPECT_EQ(OperandName("I", 9), "I0A");
    EXPECT_EQ(OperandName("M", 14), "M0F");
    EXPECT_EQ(OperandName("Ai", 0), "Ai01");
    EXPECT_EQ(AnalogInputChannels(0), 2);
    EXPECT_EQ(AnalogInputChannels(16), 4);
}

TEST(PanelPlacement, WindowsStayOnTheAvailableScreen)
{
    const QRect screen(0, 0, 1024, 768);
    EXPECT_EQ(ClampToScreen({2, 200}, {300, 200}, screen), QPoint(2, 200));
    EXPECT_EQ(ClampToScreen({900, 700}, {300, 200}, screen), QPoint(724, 568));
    EXPECT_EQ(ClampToScreen({-50, -10}, {300, 200}, screen), QPoint(0, 0));
    EXPECT_EQ(ClampToScreen({900, 700}, {300, 200}, QRect(1024, 0, 1280, 1024)), QPoint(1024, 700))
        << "a second screen's own area";
    EXPECT_EQ(ClampToScreen({500, 500}, {2000, 2000}, screen), QPoint(0, 0)) << "the corner wins";
    EXPECT_EQ(ClampToScreen({500, 500}, {300, 200}, QRect()), QPoint(500, 500));
}

TEST(PanelPlacement, APanelOpensWhereItCoversNoOther)
{
    const QRect screen(0, 0, 1024, 768);
    const QRect io(2, 200, 400, 250); // the digital I/O panel at its corner
    struct Case
    {
        const char *what;
        QPoint wanted;
        QSize size;
        std::vector<QRect> taken;
        QPoint placed;
    };
    const Case cases[] = {
        {"nothing open", {2, 200}, {200, 100}, {}, {2, 200}},
        {"the wanted corner is clear", {600, 200}, {200, 100}, {io}, {600, 200}},
        {"over the I/O panel: just above it, the nearest clear place", {2, 200}, {200, 100}, {io}, {2, 96}},
        {"no room above: below it", {2, 60}, {200, 100}, {QRect(2, 60, 400, 250)}, {2, 314}},
        {"too tall for below: beside it", {2, 200}, {200, 400}, {io}, {406, 200}},
        {"beside two panels in a row", {2, 200}, {200, 400}, {io, QRect(406, 200, 300, 300)}, {710, 200}},
        {"kept on the screen", {900, 700}, {200, 100}, {}, {824, 668}},
        {"no clear place: the least covered", {0, 0}, {1000, 700}, {QRect(0, 0, 100, 100)}, {24, 68}},
    };
    for (const Case &c : cases) {
        const QPoint at = PlaceClear(c.wanted, c.size, c.taken, screen);
        EXPECT_EQ(at, c.placed) << c.what;
        EXPECT_TRUE(screen.contains(QRect(at, c.size))) << c.what;
    }
}

} // namespace
