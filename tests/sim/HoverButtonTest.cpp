// The lamps of the analog input panel: the hover button's looks, hover tracking and clicks.
#include "dialogs/HoverButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace {

void SendMouse(QWidget &w, QEvent::Type type)
{
    const QPointF at(5, 5);
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, at, w.mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(&w, &event);
}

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

TEST(HoverButton, ADoubleClickIsTwoClicks)
{
    CHoverButton button(QStringLiteral("1"));
    button.resize(40, 24);
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    SendMouse(button, QEvent::MouseButtonPress);
    SendMouse(button, QEvent::MouseButtonRelease);
    SendMouse(button, QEvent::MouseButtonDblClick);
    SendMouse(button, QEvent::MouseButtonRelease);
    EXPECT_EQ(clicks, 2);
}

TEST(HoverButton, DefaultButtonOfItsDialog)
{
    CHoverButton button(QStringLiteral("1"));
    button.SetDefaultButton(true);
    EXPECT_EQ(button.m_bIsDefault, 1);
    EXPECT_TRUE(button.isDefault());
}

} // namespace
