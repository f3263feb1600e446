/*
 * Turns page points into mouse events for a view's viewport. The page helpers get their client
 * points from ClientPointOf, then give the events to sendEvent, which returns once the viewport
 * has handled them, so a test can check the view right after the call.
 */
#include "support/ViewClicks.h"

#include "view/QuillPCView.h"

#include <QApplication>
#include <QMouseEvent>

CPoint ClientPointOf(const CQuillPCView &view, int px, int py)
{
    const view::ViewMapping map = view.Mapping();
    const view::Pt c = map.PageToClient(px, py);
    // Rounding under zoom can make the mapped point lead back to a neighbouring page point, so the
    // 16 client points around it are tried and the first exact match wins. For a mapped point of
    // (100, 50) these are x 99 to 102 and y 49 to 52.
    for (int dy = -1; dy <= 2; ++dy) {
        for (int dx = -1; dx <= 2; ++dx) {
            const view::Pt back = map.ClientToPage(c.x + dx, c.y + dy);
            if (back.x == px && back.y == py)
                return {c.x + dx, c.y + dy};
        }
    }
    return {c.x, c.y};
}

void ClickClient(QWidget &viewport, CPoint at)
{
    const QPointF local(at.x, at.y);
    for (const QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        // The buttons held after the event: a release names the left button as its cause but
        // reports none held.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, local, viewport.mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&viewport, &event);
    }
}

void ClickPage(CQuillPCView &view, int px, int py)
{
    ClickClient(*view.viewport(), ClientPointOf(view, px, py));
}

void DoubleClickPage(CQuillPCView &view, int px, int py)
{
    QWidget &viewport = *view.viewport();
    const CPoint at = ClientPointOf(view, px, py);
    ClickClient(viewport, at);
    const QPointF local(at.x, at.y);
    const QPointF global = viewport.mapToGlobal(local);
    // Events sent straight to a widget skip the timing by which Qt recognises a double click, so
    // it is sent here in place of the second press.
    QMouseEvent twice(QEvent::MouseButtonDblClick, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&viewport, &twice);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&viewport, &release);
}

void DragPage(CQuillPCView &view, int x0, int y0, int x1, int y1)
{
    QWidget &viewport = *view.viewport();
    const CPoint a = ClientPointOf(view, x0, y0);
    const CPoint b = ClientPointOf(view, x1, y1);
    const auto send = [&viewport](QEvent::Type type, CPoint at, Qt::MouseButton button, Qt::MouseButtons buttons) {
        const QPointF local(at.x, at.y);
        QMouseEvent event(type, local, viewport.mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(&viewport, &event);
    };
    send(QEvent::MouseMove, a, Qt::NoButton, Qt::NoButton);
    send(QEvent::MouseButtonPress, a, Qt::LeftButton, Qt::LeftButton);
    // The moves carry the held left button but name no button, as none changes state.
    send(QEvent::MouseMove, {(a.x + b.x) / 2, (a.y + b.y) / 2}, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseMove, b, Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, b, Qt::LeftButton, Qt::NoButton);
}
