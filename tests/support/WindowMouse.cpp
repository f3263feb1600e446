/*
 * Feeds mouse events into Qt at the window level, stamped from the clock m_ulTime. Each event goes
 * through Send, which moves the clock on by 20 ms, while Pause moves it past the double-click
 * interval. Qt tells a double click by these stamps, not by real time, so no test has to wait.
 */
#include "WindowMouse.h"

#include <QApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

// The macros put the declaration into Qt's namespace when Qt is built with one; otherwise the name
// would not link.
QT_BEGIN_NAMESPACE
// The window system's way into Qt that Qt's own test library takes.
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
QT_END_NAMESPACE

void CWindowMouse::Send(QWidget &widget, QPoint at, int type, int button, int buttons)
{
    QWidget *top = widget.window();
    QWindow *window = top->windowHandle();
    // The failure is recorded without ending the test: the event is dropped and the clock stays
    // where it was.
    if (window == nullptr) {
        ADD_FAILURE() << "the widget's window is not shown";
        return;
    }
    // A few milliseconds between events, as a hand takes.
    m_ulTime += 20;
    const QPoint local = widget.mapTo(top, at);
    qt_handleMouseEvent(window, QPointF(local), window->mapToGlobal(QPointF(local)),
                        Qt::MouseButtons(buttons), static_cast<Qt::MouseButton>(button),
                        static_cast<QEvent::Type>(type), Qt::NoModifier, static_cast<int>(m_ulTime));
    QApplication::processEvents();
}

void CWindowMouse::Move(QWidget &widget, QPoint at)
{
    Send(widget, at, QEvent::MouseMove, Qt::NoButton, Qt::NoButton);
}

void CWindowMouse::Press(QWidget &widget, QPoint at)
{
    Send(widget, at, QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton);
}

void CWindowMouse::Release(QWidget &widget, QPoint at)
{
    Send(widget, at, QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton);
}

void CWindowMouse::Click(QWidget &widget, QPoint at)
{
    Pause();
    Move(widget, at);
    Press(widget, at);
    Release(widget, at);
}

void CWindowMouse::DoubleClick(QWidget &widget, QPoint at)
{
    Click(widget, at);
    // No Pause before this press. With an interval of 400 ms and the clock at 1000, Click pauses
    // to 1500, presses at 1540 and releases at 1560; this press comes at 1580, only 40 ms after
    // the first.
    Press(widget, at);
    Release(widget, at);
}

void CWindowMouse::Pause()
{
    m_ulTime += static_cast<unsigned long>(QGuiApplication::styleHints()->mouseDoubleClickInterval()) + 100;
}
