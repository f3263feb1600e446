/*
 * Paints two panels stacked in one shown window and returns the pixels that the screen then holds
 * for each. The constructor lays the panels out and shows the window before Repaint can be called.
 * Repaint paints both, grabs the window once and cuts that grab at the panels' places.
 */
#include "support/TwinPanels.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWidget>

namespace {

class Panel : public QWidget
{
public:
    Panel(QWidget *parent, CTwinPanels::Paint paint) : QWidget(parent), m_paint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        m_paint(painter, ++m_paints);
    }

private:
    CTwinPanels::Paint m_paint;
    unsigned m_paints = 0;
};

} // namespace

struct CTwinPanels::Widgets
{
    // Declared before the panels, which take it as parent, and so destroyed after them: each panel
    // leaves its parent before the window would delete its children.
    QWidget window;
    Panel first;
    Panel second;
    Widgets(Paint a, Paint b) : first(&window, std::move(a)), second(&window, std::move(b)) {}
};

CTwinPanels::CTwinPanels(QSize panelSize, Paint first, Paint second)
    : m_widgets(std::make_unique<Widgets>(std::move(first), std::move(second)))
{
    // Odd places, so that a drawing that forgets the widget's offset in the window shows.
    m_widgets->first.setGeometry(QRect(QPoint(7, 11), panelSize));
    m_widgets->second.setGeometry(QRect(QPoint(7, 11 + panelSize.height() + 9), panelSize));
    m_widgets->window.resize(panelSize.width() + 20, 2 * panelSize.height() + 30);
    m_widgets->window.show();
    QCoreApplication::processEvents();
}

CTwinPanels::~CTwinPanels() = default;

std::pair<QImage, QImage> CTwinPanels::Repaint(const QRect &area)
{
    // repaint() paints at once where update() would only queue, so both paint functions have run
    // before the grab.
    m_widgets->first.repaint(area);
    m_widgets->second.repaint(area);
    const QImage grabbed = QGuiApplication::primaryScreen()->grabWindow(m_widgets->window.winId()).toImage();
    return {grabbed.copy(m_widgets->first.geometry()), grabbed.copy(m_widgets->second.geometry())};
}
