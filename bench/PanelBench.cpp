// One repaint of the front panel with a full LCD, at device pixel ratios 1 and 2: the blink timer
// repaints it every 400 ms and the simulation step after every step, so it must stay far below the
// 4 ms a repaint may take during a drag.
#include "model/Diagram.h"
#include "panel/FrontPanel.h"
#include "panel/PanelPainter.h"
#include "platform/ResourceLibrary.h"
#include "sim/Simulator.h"

#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

void BM_PanelRepaint(benchmark::State &state)
{
    const qreal dpr = static_cast<qreal>(state.range(0));
    CDiagram diagram;
    CSimulator sim(diagram);
    CFrontPanel panel(diagram, sim);
    panel.m_sizePanel = QSize(1020, 612);
    panel.ComputePanelLayout(16, true, 1024, 3);
    panel.m_nLcdScreen = 2;
    panel.m_nLcdMenuPage = 3;
    panel.m_nPanelEditState = 0;
    for (int i = 0; i < lcd::kBufferCells; ++i)
        panel.m_lcd[static_cast<std::size_t>(i)] = lcd::CharToLcdCode(static_cast<char>('A' + i % 26));
    panel.m_lcd[24] = lcd::kLeadFixed;
    panel.m_lcd[25] = 3;
    panel.m_nPressedKey = 4;
    panel.m_bLButtonDown = 1;
    sim.m_fAnalogIn = {1.5f, 2.25f, 9.99f, 0.0f};
    sim.m_ioI.fill(1);
    std::array<Glyph16, 96> fixed{};
    fixed[3].fill(0x5A);
    std::array<Glyph16, 40> user{};
    panel::CPaintSources sources;
    sources.bitmap = [](int nId) { return platform::CurrentLibrary().LoadBitmap(nId); };
    sources.pFixedGlyphs = &fixed;
    sources.pUserGlyphs = &user;
    const panel::CPaintIo io{sim.m_ioI, sim.m_ioX, sim.m_ioQ, sim.m_ioY, sim.m_fAnalogIn};

    // The window's backing store: one image of the client at the screen's ratio, painted over.
    QImage target(QSize(1021, 613) * dpr, QImage::Format_ARGB32_Premultiplied);
    target.setDevicePixelRatio(dpr);
    for (auto _ : state) {
        QPainter painter(&target);
        painter.fillRect(QRect(0, 0, 1021, 613), Qt::white);
        panel::PaintPanel(painter, panel, io, sources);
        panel.m_bLcdBlink = panel.m_bLcdBlink ? 0 : 1;
        benchmark::DoNotOptimize(target.constBits());
    }
    state.SetLabel(platform::CurrentLibrary().HasBitmap(729) ? "library pictures" : "no library");
}
BENCHMARK(BM_PanelRepaint)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

} // namespace
