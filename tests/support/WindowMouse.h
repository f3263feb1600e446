#pragma once

#include <QPoint>

class QWidget;

// A user's hand on the mouse: every event enters Qt where the window system's events enter it, at
// the window of a shown widget, with a clock of its own. Qt then does what it does for the
// desktop's events: it finds the widget under the pointer, gives it the mouse while a button is
// held, and takes a second press soon after the first, close by, for a double click (the widget
// sees press, release, double click, release).
class CWindowMouse
{
public:
    // Points are in the widget's own coordinates; the widget's window must be shown.
    void Move(QWidget &widget, QPoint at);
    void Press(QWidget &widget, QPoint at);
    void Release(QWidget &widget, QPoint at);
    // Move, press and release, well after any earlier press: a click of its own.
    void Click(QWidget &widget, QPoint at);
    // Two clicks within the double-click time: press, release, press, release.
    void DoubleClick(QWidget &widget, QPoint at);
    // Lets more than the double-click time pass on the mouse's clock.
    void Pause();

private:
    void Send(QWidget &widget, QPoint at, int type, int button, int buttons);

    unsigned long m_ulTime = 1000; // ms on the events' clock
};
