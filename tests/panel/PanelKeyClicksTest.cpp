// Clicks on the painted panel's keys reach the same menus as the key handlers.
#include "PanelKeysFixture.h"

namespace paneltest {
namespace {

class PanelKeyClicks : public PanelKeys
{
protected:
    // Click reads the key polygons, so the layout has to be computed before a test's first click.
    void SetUp() override
    {
        m_panel.m_sizePanel = QSize(1020, 612);
        m_panel.ComputePanelLayout(0, false, 1024, 0);
    }
    void Click(int key)
    {
        const QPolygon &p = m_panel.m_layout.keyPolygons[static_cast<std::size_t>(key)];
        int x = 0;
        int y = 0;
        for (const QPoint &q : p) {
            x += q.x();
            y += q.y();
        }
        // The mean of the corners lies inside a convex key outline; the hit test confirms it
        // before the mouse events go out.
        const CPoint point{x / static_cast<int>(p.size()), y / static_cast<int>(p.size())};
        ASSERT_EQ(m_panel.HitTestPanelKey(point), key);
        m_panel.OnPanelLButtonDown(panel::kLeftButtonFlag, point);
        m_panel.OnPanelLButtonUp(0, point);
    }
};

TEST_F(PanelKeyClicks, ClicksWalkTheMenuToTheLanguagePage)
{
    Click(Back);
    EXPECT_EQ(m_panel.m_nLcdScreen, 2);
    for (int k = 0; k < 10; ++k)
        Click(Minus);
    // Ten steps down end at 120, which is 12 per menu line, and Ok then opens page 11, or 120 / 12
    // + 1.
    EXPECT_EQ(m_panel.m_nLcdCursor, 120);
    Click(Ok);
    EXPECT_EQ(m_panel.m_nLcdMenuPage, 11);
    Click(Minus);
    Click(Ok);
    // The host starts at language 1, so one step down and Ok store 2.
    EXPECT_EQ(m_host.m_nLanguage, 2);
    Click(Back);
    Click(Back);
    EXPECT_EQ(m_panel.m_nLcdScreen, 1);
}

} // namespace
} // namespace paneltest
