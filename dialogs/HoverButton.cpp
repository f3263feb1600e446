/*
 * Draws a push button by hand and tracks whether it should look lit. Pointer, focus, activation
 * and enable events change m_bMouseOver and request a repaint; paintEvent then works out the
 * pressed and focused flags afresh, has DrawBackground choose a fill from them, and lays border,
 * caption and focus rectangle on top. Here only enterEvent turns the hover look on, while several
 * handlers end it through CancelHover. Presses and clicks stay with QPushButton.
 */
#include "dialogs/HoverButton.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QStyle>
#include <QPainter>
#include <QPalette>
#include <QStyleOption>

CHoverButton::CHoverButton(const QString &text, QWidget *parent) : QPushButton(text, parent)
{
    // Without tracking, Qt sends move events only while a mouse button is held.
    setMouseTracking(true);
    SetDefaultColors(false);
}

int CHoverButton::SetFlatStyle(bool bFlat, bool bRepaint)
{
    m_bFlat = bFlat ? 1 : 0;
    // Cleared here because CancelHover does nothing once flat mode is off, so the hover fill would
    // otherwise stick.
    if (!m_bFlat)
        m_bMouseOver = 0;
    if (bRepaint)
        update();
    return 0;
}

void CHoverButton::SetDefaultColors(bool bRepaint)
{
    const QPalette pal = QApplication::palette();
    const QColor face = pal.color(QPalette::Button);
    const QColor text = pal.color(QPalette::ButtonText);
    // The order must follow enum Color: background then text, for hover, normal and focus. All
    // three looks start out the same, so they differ only once other colours are put in
    // m_crColors.
    m_crColors = {face, text, face, text, face, text};
    if (bRepaint)
        update();
}

void CHoverButton::SetDefaultButton(bool bDefault)
{
    m_bIsDefault = bDefault ? 1 : 0;
    setDefault(bDefault);
}

void CHoverButton::CancelHover()
{
    if (m_bFlat && m_bMouseOver) {
        m_bMouseOver = 0;
        update();
    }
}

void CHoverButton::enterEvent(QEnterEvent *event)
{
    QPushButton::enterEvent(event);
    // A press that started elsewhere does not light the button up on its way across.
    if (!m_bFlat || ((QApplication::mouseButtons() & Qt::LeftButton) && !m_bMouseOver))
        return;
    if (!m_bTrackInactive && !isActiveWindow())
        return;
    if (!m_bMouseOver) {
        m_bMouseOver = 1;
        update();
    }
}

void CHoverButton::mouseMoveEvent(QMouseEvent *event)
{
    QPushButton::mouseMoveEvent(event);
    // While a mouse button is held the widget keeps the mouse and gets moves from outside its
    // area, so the hover look ends here without waiting for a leave event.
    if (m_bFlat && !rect().contains(event->position().toPoint()))
        CancelHover();
}

void CHoverButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    // The second press of a double click presses the button again, so its release is a second
    // click: the owner counts both.
    mousePressEvent(event);
}

void CHoverButton::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    CancelHover();
}

void CHoverButton::focusOutEvent(QFocusEvent *event)
{
    QPushButton::focusOutEvent(event);
    CancelHover();
}

void CHoverButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        // A disabled button gives its focus on to the next control of its dialog.
        if (QWidget *parent = parentWidget(); parent && hasFocus()) {
            QWidget *next = nextInFocusChain();
            // The focus chain is a ring: coming back to this button means no other control can
            // take the focus, and the parent gets it instead.
            while (next && next != this && (!next->isEnabled() || next->focusPolicy() == Qt::NoFocus))
                next = next->nextInFocusChain();
            if (next && next != this)
                next->setFocus(Qt::TabFocusReason);
            else
                parent->setFocus();
        }
        CancelHover();
    }
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        CancelHover();
}

void CHoverButton::DrawBackground(QPainter &painter, const QRect &rect)
{
    QColor back = m_crColors[kBackNormal];
    // Hover and pressed outrank focus, so a focused button under the pointer shows the hover fill.
    if (m_bMouseOver || m_bPressed)
        back = m_crColors[kBackHover];
    else if (m_bFocused)
        back = m_crColors[kBackFocus];
    painter.fillRect(rect, back);
}

void CHoverButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect r = rect();
    // Both flags must be set before DrawBackground, which reads them.
    m_bPressed = (isDown() || m_bDown) ? 1 : 0;
    m_bFocused = hasFocus() ? 1 : 0;
    DrawBackground(painter, r);

    const QPalette pal = palette();
    const QColor highlight = pal.color(QPalette::Light);
    const QColor light = pal.color(QPalette::Midlight);
    const QColor shadow = pal.color(QPalette::Mid);
    const QColor dark = pal.color(QPalette::Shadow);
    // Edges as the rectangle's left L, top T and its exclusive right R and bottom B.
    const int L = r.left();
    const int T = r.top();
    // For a button 80 wide and 24 high, R is 80 and B is 24, so the last pixels are R - 1 = 79 and
    // B - 1 = 23.
    const int R = r.left() + r.width();
    const int B = r.top() + r.height();
    const auto run = [&painter](const QColor &c, QPoint a, QPoint b, QPoint d) {
        painter.setPen(c);
        painter.drawLine(a, b);
        painter.drawLine(b, d);
    };
    if (!m_bPressed) {
        run(highlight, {L, B - 1}, {L, T}, {R - 1, T});
        run(light, {L + 1, B - 2}, {L + 1, T + 1}, {R - 2, T + 1});
        // Drawn after the light lines on purpose: both runs touch the bottom-left and top-right
        // corners, and the later one keeps those pixels.
        run(dark, {L, B - 1}, {R - 1, B - 1}, {R - 1, T});
        run(shadow, {L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T + 1});
    } else {
        painter.setPen(shadow);
        // A one-pixel pen outlines one pixel beyond the rectangle's size, so 80 by 24 is cut to 79
        // by 23 to stay inside the widget.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        run(dark, {L, B - 1}, {L, T}, {R - 1, T});
        run(shadow, {L + 1, B - 2}, {L + 1, T + 1}, {R - 2, T + 1});
        run(highlight, {L, B - 1}, {R - 1, B - 1}, {R - 1, T});
        run(light, {L + 1, B - 2}, {R - 2, B - 2}, {R - 2, T + 1});
    }

    if (!text().isEmpty()) {
        QRect caption = r;
        if (m_bPressed && !m_bCheckBox)
            caption.translate(1, 1);
        const bool bHot = m_bMouseOver || m_bPressed;
        painter.setPen(bHot ? m_crColors[kTextHover] : m_crColors[kTextNormal]);
        painter.drawText(caption, Qt::AlignCenter | Qt::TextWordWrap, text());
    }

    if ((!m_bFlat || m_bAlwaysFocusRect) && m_bFocused) {
        QStyleOptionFocusRect option;
        option.initFrom(this);
        // Set after initFrom, which fills in the whole widget's rectangle. The inset of 3 clears
        // the two border lines and leaves one pixel of background.
        option.rect = r.adjusted(3, 3, -3, -3);
        style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
}
