#pragma once
// The owner-drawn push button of the simulation panels: a 3D border, raised when released and
// sunken when pressed (or while m_bDown holds it down), a centred caption and a focus rectangle.
// In flat mode it follows the pointer and repaints as the pointer enters and leaves, with no
// focus rectangle. Clicks reach the owner as the button's ordinary clicked signal; a double click
// is two clicks, as a quick user means it on a panel's lamp.
#include <QColor>
#include <QPushButton>

#include <array>

class CHoverButton : public QPushButton
{
    Q_OBJECT
public:
    explicit CHoverButton(const QString &text = {}, QWidget *parent = nullptr);

    // Flat mode on or off; returns 0 as the framework's setter does.
    int SetFlatStyle(bool bFlat, bool bRepaint);
    // Every background the system's button face, every text the system's button text.
    void SetDefaultColors(bool bRepaint);
    // Default push button of its dialog (its template's style said so).
    void SetDefaultButton(bool bDefault);
    // Leaves the hover look (flat mode only).
    void CancelHover();

    int m_bDown = 0;             // drawn pressed whatever the mouse does (a lamp that is on)
    int m_bFlat = 1;             // flat mode
    int m_bMouseOver = 0;        // the pointer is over the button (flat mode)
    int m_bPressed = 0;          // pressed look of the last drawing
    int m_bFocused = 0;          // focus of the last drawing
    int m_bIsDefault = 0;        // the dialog's default push button
    int m_bCheckBox = 0;         // the caption does not shift when pressed
    int m_bAlwaysFocusRect = 0;  // the focus rectangle in flat mode too
    int m_bTrackInactive = 0;    // hover also while the window is not active
    // Background and text of the hover-or-pressed, the normal and the focused look.
    enum Color
    {
        kBackHover,
        kTextHover,
        kBackNormal,
        kTextNormal,
        kBackFocus,
        kTextFocus,
    };
    std::array<QColor, 6> m_crColors;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void changeEvent(QEvent *event) override;
    void DrawBackground(QPainter &painter, const QRect &rect);
};
