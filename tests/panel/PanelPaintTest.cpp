// The painted panel, checked on rendered images at device pixel ratios 1 and 2: LCD characters at
// their cells, 16 x 16 glyphs, blanks for broken glyph pairs, the pressed key's highlight.
#include "panel/FrontPanel.h"
#include "panel/PanelPainter.h"

#include "model/Diagram.h"
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "sim/Simulator.h"

#include <QImage>
#include <gtest/gtest.h>

namespace {

// Every picture a solid colour of its own, at its real size; LCD characters 10 x 18.
QRgb ColourOf(int nId)
{
    return qRgb(nId & 0xFF, 40 + (nId >> 8) * 50, 90);
}

const QRgb kPictureGrey = qRgb(128, 128, 128);

QImage Picture(int nId)
{
    QSize size(10, 18);
    bool controller = false;
    for (const int flags : {0, 2, 16})
        for (const bool live : {false, true})
            if (panel::ControllerPictureId(flags, live) == nId) {
                const CSize picture = panel::ControllerPictureSize(flags, live);
                size = QSize(picture.cx, picture.cy);
                controller = true;
            }
    for (int key = 0; key < panel::kKeys; ++key)
        if (panel::KeyHighlightId(key) == nId)
            size = QSize(panel::KeyHighlightSize(key).cx, panel::KeyHighlightSize(key).cy);
    if (nId == lcd::kUnderlineBitmap)
        size = QSize(13, 2);
    QImage image(size, QImage::Format_RGB32);
    image.fill(controller ? kPictureGrey : ColourOf(nId));
    return image;
}

class PanelPaint : public ::testing::TestWithParam<qreal>
{
protected:
    void SetUp() override
    {
        m_panel.m_sizePanel = QSize(1020, 612);
        m_panel.ComputePanelLayout(0, false, 1024, 0);
        m_sources.bitmap = [](int nId) { return Picture(nId); };
        m_sources.pFixedGlyphs = &m_fixed;
        m_sources.pUserGlyphs = &m_user;
        // Not the run screen: its builder would rebuild the buffer.
        m_panel.m_nLcdScreen = 3;
    }

    QImage Render() { return panel::RenderPanel(m_panel, m_io, m_sources, GetParam()); }

    // Colour of the device pixel that shows panel pixel (x, y); at ratio 2 each of the four
    // device pixels of it must agree, or the picture is not crisp.
    QRgb At(const QImage &image, int x, int y)
    {
        const int dpr = static_cast<int>(GetParam());
        const QRgb first = image.pixel(x * dpr, y * dpr);
        for (int dy = 0; dy < dpr; ++dy)
            for (int dx = 0; dx < dpr; ++dx)
                EXPECT_EQ(image.pixel(x * dpr + dx, y * dpr + dy), first) << "blurred at " << x << "," << y;
        return first;
    }

    CDiagram m_diagram;
    CSimulator m_sim{m_diagram};
    CFrontPanel m_panel{m_diagram, m_sim};
    panel::CPaintIo m_io{m_sim.m_ioI, m_sim.m_ioX, m_sim.m_ioQ, m_sim.m_ioY, m_sim.m_fAnalogIn};
    panel::CPaintSources m_sources;
    std::array<Glyph16, 96> m_fixed{};
    std::array<Glyph16, 40> m_user{};
};

TEST_P(PanelPaint, LcdCharactersStandAtTheirCells)
{
    for (int i = 0; i < lcd::kBufferCells; ++i)
        m_panel.m_lcd[static_cast<std::size_t>(i)] = 295 + i % 40;
    const QImage image = Render();
    ASSERT_EQ(image.width(), static_cast<int>(1021 * GetParam()));
    for (int i = 0; i < lcd::kWindowCells; ++i) {
        const CRect &cell = m_panel.m_rcLcdCells[static_cast<std::size_t>(i)];
        const QRgb code = ColourOf(295 + i % 40);
        EXPECT_EQ(At(image, cell.left, cell.top), code) << "cell " << i;
        EXPECT_EQ(At(image, cell.right - 1, cell.top + 17), code) << "cell " << i;
        // Rows 18 to 20 of each line keep the panel picture.
        EXPECT_EQ(At(image, cell.left + 4, cell.top + 18), kPictureGrey) << "cell " << i;
    }
    // Lines below the fourth are not shown.
    const CRect &fifth = m_panel.m_rcLcdCells[48];
    EXPECT_EQ(At(image, fifth.left, fifth.top), kPictureGrey);
    EXPECT_EQ(At(image, 395, 263), kPictureGrey) << "left of and above the first cell";
}

TEST_P(PanelPaint, GlyphPairsCoverTwoCells)
{
    m_panel.m_lcd.fill(lcd::kBlank);
    Glyph16 &glyph = m_fixed[5];
    glyph[0] = 0x80;  // row 0, column 0
    glyph[31] = 0x01; // row 15, column 15
    m_panel.m_lcd[12] = lcd::kLeadFixed;
    m_panel.m_lcd[13] = 5;
    m_user[39][2] = 0x40; // row 1, column 1
    m_panel.m_lcd[24] = lcd::kLeadUser;
    m_panel.m_lcd[25] = 39;
    const QImage image = Render();
    const CRect &lead = m_panel.m_rcLcdCells[12];
    EXPECT_EQ(At(image, lead.left + 2, lead.top + 2), qRgb(0, 0, 0));
    EXPECT_EQ(At(image, lead.left + 17, lead.top + 17), qRgb(0, 0, 0));
    EXPECT_EQ(At(image, lead.left + 3, lead.top + 2), qRgb(255, 255, 255));
    EXPECT_EQ(At(image, lead.left + 12, lead.top + 10), qRgb(255, 255, 255)) << "the index cell is no character";
    const CRect &user = m_panel.m_rcLcdCells[24];
    EXPECT_EQ(At(image, user.left + 3, user.top + 3), qRgb(0, 0, 0));

    // Without the font file no glyph is drawn: both cells keep the picture.
    m_sources.pFixedGlyphs = nullptr;
    const QImage noFont = Render();
    EXPECT_EQ(At(noFont, lead.left + 2, lead.top + 2), kPictureGrey);
    EXPECT_EQ(At(noFont, lead.left + 12, lead.top + 10), kPictureGrey);
}

TEST_P(PanelPaint, BrokenGlyphPairsShowBlanks)
{
    m_panel.m_lcd.fill(300);
    m_fixed.fill(Glyph16{});
    m_fixed[2].fill(0xFF);
    m_user.fill(Glyph16{});
    m_user[2].fill(0xFF);
    // A user glyph index past its table, a fixed one far past it.
    m_panel.m_lcd[0] = lcd::kLeadUser;
    m_panel.m_lcd[1] = 40;
    m_panel.m_lcd[2] = lcd::kLeadFixed;
    m_panel.m_lcd[3] = 1216;
    // A lead code in the very last cell of the buffer has no index cell at all.
    m_panel.m_nLcdScreen = 2;
    m_panel.m_nLcdMenuPage = 0;
    m_panel.m_nLcdMenuTop = 8;
    m_panel.m_lcd[143] = lcd::kLeadFixed;
    m_panel.m_nCursorGlyph = lcd::kLeadUser; // the code of the cursor cell 0
    const QImage image = Render();
    const CRect &last = m_panel.m_rcLcdCells[47];
    EXPECT_EQ(At(image, last.left + 3, last.top + 3), ColourOf(lcd::kBlank));
    EXPECT_EQ(At(image, m_panel.m_rcLcdCells[46].left, m_panel.m_rcLcdCells[46].top), ColourOf(300));

    m_panel.m_nLcdMenuTop = 0;
    const QImage top = Render();
    for (int i = 0; i < 4; ++i) {
        const CRect &cell = m_panel.m_rcLcdCells[static_cast<std::size_t>(i)];
        EXPECT_EQ(At(top, cell.left + 3, cell.top + 3), ColourOf(lcd::kBlank)) << "cell " << i;
    }
    EXPECT_EQ(At(top, m_panel.m_rcLcdCells[4].left, m_panel.m_rcLcdCells[4].top), ColourOf(300));
}

TEST_P(PanelPaint, AGlyphPairCutByTheLineEndShowsBlanks)
{
    m_panel.m_lcd.fill(300);
    m_fixed.fill(Glyph16{});
    m_fixed[2].fill(0xFF);
    // A lead code in the last column: its index cell starts the next line.
    m_panel.m_lcd[11] = lcd::kLeadFixed;
    m_panel.m_lcd[12] = 2;
    m_panel.m_lcd[22] = lcd::kLeadFixed; // a whole pair at the end of line 1 still shows
    m_panel.m_lcd[23] = 2;
    const QImage image = Render();
    const CRect &lead = m_panel.m_rcLcdCells[11];
    const CRect &next = m_panel.m_rcLcdCells[12];
    EXPECT_EQ(At(image, lead.left + 3, lead.top + 3), ColourOf(lcd::kBlank));
    EXPECT_EQ(At(image, next.left + 3, next.top + 3), ColourOf(lcd::kBlank));
    EXPECT_EQ(At(image, m_panel.m_rcLcdCells[13].left, m_panel.m_rcLcdCells[13].top), ColourOf(300));
    const CRect &whole = m_panel.m_rcLcdCells[22];
    EXPECT_EQ(At(image, whole.left + 3, whole.top + 3), qRgb(0, 0, 0));
}

TEST_P(PanelPaint, PressedKeyShowsItsHighlight)
{
    m_panel.m_lcd.fill(lcd::kBlank);
    const CPoint corner = m_panel.m_ptKeyBitmaps[1];
    const CSize size = panel::KeyHighlightSize(1);
    m_panel.m_nPressedKey = 1;
    m_panel.m_bLButtonDown = 0;
    EXPECT_EQ(At(Render(), corner.x + 3, corner.y + 3), kPictureGrey) << "hovering highlights nothing";
    m_panel.m_bLButtonDown = 1;
    const QImage image = Render();
    EXPECT_EQ(At(image, corner.x, corner.y), ColourOf(IDB_PANEL_KEY_1));
    EXPECT_EQ(At(image, corner.x + size.cx - 1, corner.y + size.cy - 1), ColourOf(IDB_PANEL_KEY_1));
    EXPECT_EQ(At(image, corner.x + size.cx, corner.y), kPictureGrey);
    EXPECT_EQ(At(image, m_panel.m_ptKeyBitmaps[0].x + 3, m_panel.m_ptKeyBitmaps[0].y + 3), kPictureGrey);
}

TEST_P(PanelPaint, MenuCursorBlinksInTheBuffer)
{
    m_panel.m_lcd.fill(lcd::kBlank);
    m_panel.m_lcd[13] = 312;
    m_panel.MoveLcdCursor(13);
    m_panel.m_nLcdScreen = 2;
    m_panel.m_nLcdMenuPage = 3;
    m_panel.m_nPanelEditState = 0;
    m_panel.m_bLcdBlink = 1;
    const CRect &cell = m_panel.m_rcLcdCells[13];
    Render();
    EXPECT_EQ(m_panel.m_lcd[13], lcd::kSolid);
    EXPECT_EQ(At(Render(), cell.left, cell.top), ColourOf(lcd::kSolid)) << "the next paint shows the block";
    m_panel.m_bLcdBlink = 0;
    Render();
    EXPECT_EQ(At(Render(), cell.left, cell.top), ColourOf(312));
    // An edit state underlines the cell instead.
    m_panel.m_nPanelEditState = 4;
    m_panel.m_bLcdBlink = 1;
    const QImage underline = Render();
    EXPECT_EQ(At(underline, cell.left, cell.bottom - 3), ColourOf(lcd::kUnderlineBitmap));
    EXPECT_EQ(At(underline, cell.left, cell.top), ColourOf(312));
}

INSTANTIATE_TEST_SUITE_P(Ratios, PanelPaint, ::testing::Values(1.0, 2.0),
                         [](const auto &info) { return "Ratio" + std::to_string(static_cast<int>(info.param)); });

TEST(PanelPaintLive, AnalogDisplaysShowTheValueAndTheSelectedDigit)
{
    CDiagram diagram;
    CSimulator sim(diagram);
    CFrontPanel fp(diagram, sim);
    fp.m_sizePanel = QSize(1020, 612);
    fp.ComputePanelLayout(0, true, 1024, 0);
    fp.m_nLcdScreen = 3;
    sim.m_fAnalogIn[0] = 1.5f;
    fp.m_anAnalogDigit[0] = 3;
    panel::CPaintSources sources;
    sources.bitmap = [](int nId) { return Picture(nId); };
    const QImage image =
        panel::RenderPanel(fp, {sim.m_ioI, sim.m_ioX, sim.m_ioQ, sim.m_ioY, sim.m_fAnalogIn}, sources, 1.0);
    const char expected[] = {'1', '.', '5', '0'};
    for (int i = 0; i < 4; ++i) {
        const CRect &digit = fp.m_rcAnalogDigits[static_cast<std::size_t>(i)];
        EXPECT_EQ(image.pixel(digit.left, digit.top), ColourOf(lcd::CharToLcdCode(expected[i]))) << "digit " << i;
        EXPECT_EQ(image.pixel(digit.right - 1, digit.bottom - 1), ColourOf(lcd::CharToLcdCode(expected[i])));
    }
    EXPECT_EQ(image.pixel(fp.m_rcAnalogDigits[3].left, fp.m_rcAnalogDigits[3].bottom + 1),
              ColourOf(lcd::kUnderlineBitmap));
    EXPECT_NE(image.pixel(fp.m_rcAnalogDigits[0].left, fp.m_rcAnalogDigits[0].bottom + 1),
              ColourOf(lcd::kUnderlineBitmap));
    EXPECT_EQ(panel::FormatAnalogValue(9.99f), "9.99");
    EXPECT_EQ(panel::FormatAnalogValue(0.0f), "0.00");
}

// In run mode every input terminal keeps its name on the picture, clear of the terminal drawn
// over the bed.
TEST(PanelPaintLive, EveryInputTerminalKeepsItsName)
{
    platform::CResourceLibrary lib;
    ASSERT_TRUE(lib.Load(platform::DefaultInstallDir(), "FBDsrc.dll"));
    for (const int flags : {0, 8, 16, 24}) {
        SCOPED_TRACE("flags " + std::to_string(flags));
        CDiagram diagram;
        CSimulator sim(diagram);
        CFrontPanel fp(diagram, sim);
        fp.m_sizePanel = QSize(1020, 612);
        fp.ComputePanelLayout(flags, true, 1024, 0);
        fp.m_nLcdScreen = 3;
        panel::CPaintSources sources;
        sources.bitmap = [&lib](int nId) { return lib.LoadBitmap(nId); };
        const QImage image =
            panel::RenderPanel(fp, {sim.m_ioI, sim.m_ioX, sim.m_ioQ, sim.m_ioY, sim.m_fAnalogIn}, sources, 1.0);
        ASSERT_FALSE(fp.m_rcInputI.empty());
        for (std::size_t k = 0; k < fp.m_rcInputI.size(); ++k) {
            const CRect &r = fp.m_rcInputI[k];
            int ink = 0;
            // Between the bed's lower edge (44 pixels down the picture) and the cover's (50).
            const int top = fp.m_layout.ptOrigin.y + 45;
            for (int y = top; y < top + 5; ++y)
                for (int x = r.left - 2; x < r.right + 2; ++x)
                    ink += qGray(image.pixel(x, y)) < 120 ? 1 : 0;
            EXPECT_GT(ink, 3) << "no name under terminal " << k;
        }
    }
}

} // namespace
