#pragma once

#include <QImage>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>
#include <utility>

class QPainter;

// Two widgets in one shown window, each painting with a function of its own: what each paints
// reaches the window's image through the widget repaint machinery, moved by the widget's place in
// the window and kept to the area repainted. Tests compare a drawing made one way with the same
// drawing made another.
class CTwinPanels
{
public:
    // paint draws a panel; paints counts that panel's paints from 1, so that each paint can lay
    // down new pixels and show a repaint that reaches outside its area.
    using Paint = std::function<void(QPainter &painter, unsigned paints)>;

    CTwinPanels(QSize panelSize, Paint first, Paint second);
    ~CTwinPanels();

    // Repaints area (panel coordinates) of both panels; what the window then shows of each.
    std::pair<QImage, QImage> Repaint(const QRect &area);

private:
    struct Widgets;
    std::unique_ptr<Widgets> m_widgets;
};
