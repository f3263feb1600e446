// The lamps of the analog input panel: the hover button's looks, hover tracking and clicks.
#include "dialogs/HoverButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

void Enter(QWidget &w)
{
    const QPointF at(5, 5);
    QEnterEvent event(at, at, w.mapToGlobal(at));
    QApplication::sendEvent(&w, &event);
}

TEST(HoverButton, PressedLookFollowsTheDownFlag)
{
    CHoverButton button(QStringLiteral("1"));
    button.resize(40, 24);
    const QPalette pal = button.palette();
    EXPECT_EQ(button.grab().toImage().pixel(0, 0), pal.color(QPalette::Light).rgb()) << "raised";
    button.m_bDown = 1;
    EXPECT_EQ(button.grab().toImage().pixel(0, 0), pal.color(QPalette::Shadow).rgb()) << "sunken";
    EXPECT_EQ(button.m_bPressed, 1);
}

TEST(HoverButton, FlatButtonsTrackThePointerAndOthersDoNot)
{
    CHoverButton button(QStringLiteral("0"));
    button.m_bTrackInactive = 1;
    button.resize(40, 24);
    Enter(button);
    EXPECT_EQ(button.m_bMouseOver, 1);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&button, &leave);
    EXPECT_EQ(button.m_bMouseOver, 0);

    EXPECT_EQ(button.SetFlatStyle(false, true), 0);
    Enter(button);
    EXPECT_EQ(button.m_bMouseOver, 0) << "a button that is not flat never hovers";
}

// The hover look paints the hover colours, leaving paints the normal ones again.
TEST(HoverButton, HoverPaintsTheHoverColoursUntilThePointerLeaves)
{
    CHoverButton button(QStringLiteral("0"));
    button.m_bTrackInactive = 1;
    button.resize(40, 24);
    button.m_crColors[CHoverButton::kBackHover] = QColor(200, 0, 0);
    button.m_crColors[CHoverButton::kBackNormal] = QColor(0, 0, 200);
    const QPoint inside(20, 5);
    EXPECT_EQ(button.grab().toImage().pixel(inside), QColor(0, 0, 200).rgb());
    Enter(button);
    EXPECT_EQ(button.grab().toImage().pixel(inside), QColor(200, 0, 0).rgb());
    // A move out of the button ends the hover even when no leave event comes.
    const QPointF outside(60, 5);
    QMouseEvent move(QEvent::MouseMove, outside, button.mapToGlobal(outside), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&button, &move);
    EXPECT_EQ(button.m_bMouseOver, 0);
    EXPECT_EQ(button.grab().toImage().pixel(inside), QColor(0, 0, 200).rgb());
}

// A pressed caption moves one pixel down and right, except on a check box.
TEST(HoverButton, APressedCaptionShiftsUnlessTheButtonIsACheckBox)
{
    auto caption = [](bool bDown, bool bCheckBox) {
        CHoverButton button(QStringLiteral("W"));
        button.resize(40, 24);
        button.m_bDown = bDown ? 1 : 0;
        button.m_bCheckBox = bCheckBox ? 1 : 0;
        // The caption's darkest pixels, without the border.
        const QImage image = button.grab().toImage().copy(4, 4, 32, 16);
        QPoint first(-1, -1);
        for (int y = 0; y < image.height() && first.x() < 0; ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 96) {
                    first = {x, y};
                    break;
                }
        return first;
    };
    const QPoint up = caption(false, false);
    ASSERT_GE(up.x(), 0) << "the caption is drawn";
    EXPECT_EQ(caption(true, false), up + QPoint(1, 1));
    EXPECT_EQ(caption(true, true), up);
}

} // namespace
