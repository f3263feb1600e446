/*
 * Checks how message boxes size themselves and what their answers turn into. The layout tests
 * build a CMessageBoxWindow directly, note its geometry, call FitToText and compare the result
 * with MeasureText, so they hold for whatever font is in use. The answer tests go through the
 * dialog classes instead: a ScopedDialogScript is filled with steps first, then DoModal runs and
 * consumes them, and the return value or m_nResult is read.
 */
#include "app/MessageDlg.h"

#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using Spec = CMessageBoxWindow::ButtonSpec;

// The one-button form, which these tests fit with FitToText(true): text at (20, 10) and a centred
// button.
std::unique_ptr<CMessageBoxWindow> MessageWindow(const QString &text)
{
    return std::make_unique<CMessageBoxWindow>(776, text, std::vector<Spec>{{2, "OK"}});
}

// The three-button form, fitted with FitToText(false): text at (10, 10), with the buttons moved
// together as a row.
std::unique_ptr<CMessageBoxWindow> QuestionWindow(const QString &text)
{
    return std::make_unique<CMessageBoxWindow>(778, text, std::vector<Spec>{{1, "Yes"}, {1323, "No"}, {2, "Cancel"}});
}

} // namespace

TEST(MessageBoxLayout, ShortTextKeepsTheSizeAndCentresTheOnlyButton)
{
    auto box = MessageWindow("Saved.");
    const QSize before = box->size();
    box->FitToText(true);
    EXPECT_EQ(box->size(), before);
    const QRect button = box->Button(2)->geometry();
    // Both halves are rounded down separately: a box 200 wide and a button 75 wide give 100 - 37 =
    // 63, where (200 - 75) / 2 would give 62.
    EXPECT_EQ(button.x(), box->width() / 2 - button.width() / 2);
    EXPECT_EQ(box->TextRect().topLeft(), QPoint(20, 10));
}

TEST(MessageBoxLayout, LongLineWidensToTextPlusFortyAndCentresTheButton)
{
    const QString text(50, QChar('W'));
    // Guards the premise: if 50 letters wrapped in this font, the width expected below would no
    // longer be that of a single line.
    ASSERT_EQ(CMessageBoxWindow::MeasureText(text).height(), CMessageBoxWindow::MeasureText("W").height())
        << "a line within the readable width stays one line";
    auto box = MessageWindow(text);
    const int w = CMessageBoxWindow::MeasureText(text).width();
    box->FitToText(true);
    // The 40 is the text's left offset of 20, kept on both sides.
    EXPECT_EQ(box->width(), w + 40);
    const QRect button = box->Button(2)->geometry();
    EXPECT_EQ(button.x(), box->width() / 2 - button.width() / 2);
}

TEST(MessageBoxLayout, QuestionBoxWidensToTextPlusTwentyAndShiftsButtonsByHalf)
{
    const QString text(50, QChar('W'));
    auto box = QuestionWindow(text);
    const int oldWidth = box->width();
    // Positions are taken before the fit, because the expected shift is relative to them.
    const int yesX = box->Button(1)->x();
    const int noX = box->Button(1323)->x();
    const int w = CMessageBoxWindow::MeasureText(text).width();
    box->FitToText(false);
    // For example, a box 300 wide with a text of 400 widens by 420 - 300 = 120, and each button
    // moves right by 60.
    const int widening = w + 20 - oldWidth;
    ASSERT_GT(widening, 0);
    EXPECT_EQ(box->width(), w + 20);
    EXPECT_EQ(box->Button(1)->x(), yesX + widening / 2);
    EXPECT_EQ(box->Button(1323)->x(), noX + widening / 2);
    EXPECT_EQ(box->TextRect().topLeft(), QPoint(10, 10));
}

// A refusal of one long sentence, a Chinese text without blanks and a long path all wrap at the
// readable width, every character kept, and the box grows in height instead of running off the
// screen.
TEST(MessageBoxLayout, LongLinesWrapToAReadableWidth)
{
    const QString sentence = QStringLiteral(
        "Preset and reference inputs take values, and value outputs feed only those inputs: wire them "
        "from an analog input or from the value output of a timer or counter.");
    // The cases break differently: at blanks, between characters of a text without blanks, inside
    // a long path, and after a line break already present.
    const QString texts[] = {sentence, QString(90, QChar(0x63A5)),
                             QStringLiteral("/home/user/") + QString(150, QChar('a')) + QStringLiteral(".kfb"),
                             QStringLiteral("Short first line\n") + sentence};
    for (const QString &text : texts) {
        auto box = MessageWindow(text);
        const QSize oneLine = CMessageBoxWindow::MeasureText(QStringLiteral("W"));
        box->FitToText(true);
        EXPECT_LE(box->width(), CMessageBoxWindow::ReadableWidth() + 40) << text.toStdString();
        // The lower bound catches a wrap that breaks far too early and leaves a narrow, tall box.
        EXPECT_GT(box->width(), CMessageBoxWindow::ReadableWidth() / 2) << text.toStdString();
        const QStringList lines = box->ShownText().split('\n');
        EXPECT_GE(lines.size(), 2) << text.toStdString();
        // MeasureText is given the unwrapped text, so it has to apply the same wrapping as the
        // box.
        EXPECT_EQ(box->TextRect().height(), CMessageBoxWindow::MeasureText(text).height());
        EXPECT_GE(box->TextRect().height(), lines.size() * oneLine.height());
        QString joined = box->ShownText();
        // Blanks and line breaks are removed from both sides, since a break may replace a blank or
        // be inserted where there was none.
        joined.remove('\n').remove(' ');
        QString original = text;
        original.remove('\n').remove(' ');
        EXPECT_EQ(joined, original) << "nothing is lost but blanks at the breaks";
        EXPECT_EQ(box->Text(), text) << "the box keeps the text it was given";
    }
}

TEST(MessageBoxLayout, ManyLinesGrowOnlyByWhatExceedsTheRoomAboveTheButtons)
{
    QString text;
    for (int i = 0; i < 12; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    auto box = QuestionWindow(text);
    const int oldHeight = box->height();
    // QRect::bottom() is top + height - 1, hence the extra 1: in a box 150 high, a button from 110
    // with height 25 has bottom 134 and a gap of 15.
    const int gapBelow = oldHeight - box->Button(1)->geometry().bottom() - 1;
    // With buttons at y 110 the room is 90, so a text 180 high makes the box grow by 90, not by
    // 180.
    const int room = box->Button(2)->y() - 20;
    const int h = CMessageBoxWindow::MeasureText(text).height();
    ASSERT_GT(h, room);
    box->FitToText(false);
    EXPECT_EQ(box->height(), oldHeight + h - room);
    // The buttons keep their distance from the bottom edge.
    EXPECT_EQ(box->height() - box->Button(1)->geometry().bottom() - 1, gapBelow);
    EXPECT_EQ(box->Button(2)->y(), box->Button(1)->y());
}

#include "platform/DialogRunner.h"

TEST(MessageBoxAnswers, ConfirmGivesOkOnlyForTheFirstButton)
{
    struct Case
    {
        std::function<void(platform::ScopedDialogScript &)> answer;
        int expected;
    };
    const std::vector<Case> cases{
        {[](auto &s) { s.Click("1"); }, 1},
        {[](auto &s) { s.Click("2"); }, 2},
        {[](auto &s) { s.Reject(); }, 2},
        {[](auto &) {}, 2}, // closed without an answer
    };
    for (const Case &c : cases) {
        platform::ScopedDialogScript script;
        // The answer is queued before DoModal, which returns only after the box has closed. Each
        // case gets its own script, so no step carries over.
        c.answer(script);
        CConfirmDlg box;
        box.m_strText = "Stop?";
        EXPECT_EQ(box.DoModal(), c.expected);
    }
}

// The results run against the button order: Yes (1) gives 2, No (1323) gives 1, and Cancel (2) or
// a rejected box gives 0.
TEST(MessageBoxAnswers, ThreeWayQuestionResults)
{
    struct Case
    {
        std::function<void(platform::ScopedDialogScript &)> answer;
        int expected;
    };
    const std::vector<Case> cases{
        {[](auto &s) { s.Click("1"); }, 2},
        {[](auto &s) { s.Click("1323"); }, 1},
        {[](auto &s) { s.Click("2"); }, 0},
        {[](auto &s) { s.Reject(); }, 0},
    };
    CYesNoCancelDlg box; // one box asked several times keeps no stale answer
    box.m_strText = "Save?";
    for (const Case &c : cases) {
        platform::ScopedDialogScript script;
        c.answer(script);
        box.DoModal();
        EXPECT_EQ(box.m_nResult, c.expected);
    }
    // The last case left 0 here, so a box that never wrote its result would pass unnoticed without
    // this preset.
    box.m_nResult = 2;
    platform::ScopedDialogScript silent; // a box that is closed without any answer reads as Cancel
    box.DoModal();
    EXPECT_EQ(box.m_nResult, 0);
}

TEST(MessageBoxAnswers, MessageShowsTheLibraryTextAndCaption)
{
    QString shownText;
    QString shownTitle;
    platform::ScopedDialogScript script;
    // This step must come before the click: it reads text and title while the box is open, and the
    // click then closes it.
    script.Then([&](QDialog &d) {
        shownText = static_cast<CMessageBoxWindow &>(d).Text();
        shownTitle = d.windowTitle();
    });
    script.Click("2");
    CMessageDlg box;
    box.m_strText = "A file is missing.";
    box.m_strCaption = "Caption";
    box.DoModal();
    EXPECT_EQ(shownText, "A file is missing.");
    EXPECT_EQ(shownTitle, "Caption");
    // Nothing left over proves that the click was used and the box did not close by other means.
    EXPECT_EQ(script.PendingSteps(), 0u);
}
