// The LCD's Chinese vocabulary, read by the started program from its 16 x 16 font file: the glyph
// table itself, the front panel's labels in menu language 7 and an HMI screen's vocabulary word
// show the font's glyphs; a missing or short font file is reported.
#include "AppFixture.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/DocTemplate.h"
#include "app/MessageDlg.h"
#include "app/ModelSelectDlg.h"
#include "app/QuillPCDoc.h"
#include "hmi/HmiCells.h"
#include "hmi/HmiEditDlg.h"
#include "hmi/HmiEditModel.h"
#include "model/Blocks.h"
#include "model/ItemFactory.h"
#include "panel/LcdCodes.h"
#include "platform/Dc.h"
#include "platform/InstallDir.h"
#include "platform/Settings.h"
#include "res/LcdGlyphs.h"
#include "res/resource.h"
#include "view/PrintLayout.h"
#include "view/QuillPCView.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

namespace {

QString FontPath()
{
    return QDir(platform::DefaultInstallDir()).filePath("CHS16.FON");
}

// The glyph of a GB2312 code as the font file holds it, read here on its own: 32 bytes at
// ((lead - 0xA1) x 94 + (trail - 0xA1)) x 32.
Glyph16 FontGlyph(std::uint16_t code)
{
    QFile font(FontPath());
    Glyph16 glyph{};
    if (!font.open(QIODevice::ReadOnly))
        return glyph;
    const qint64 offset = ((code >> 8) - 0xA1) * 94LL + ((code & 0xFF) - 0xA1);
    font.seek(offset * 32);
    font.read(reinterpret_cast<char *>(glyph.data()), 32);
    return glyph;
}

Glyph16 VocabularyGlyph(int index)
{
    return FontGlyph(lcd::HzVocabulary()[static_cast<std::size_t>(index)].gb2312);
}

// Whether the 16 x 16 pixels from `at` show the glyph: black for a set bit, white for a clear one.
testing::AssertionResult ShowsGlyph(const QImage &image, QPoint at, const Glyph16 &glyph)
{
    int set = 0;
    for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 16; ++c) {
            const bool bit = (glyph[static_cast<std::size_t>(2 * r + c / 8)] & (0x80 >> (c % 8))) != 0;
            set += bit ? 1 : 0;
            const QRgb want = bit ? qRgb(0, 0, 0) : qRgb(255, 255, 255);
            const QRgb got = image.pixel(at.x() + c, at.y() + r) | 0xFF000000u;
            if (got != want)
                return testing::AssertionFailure() << "pixel row " << r << " column " << c << " is "
                                                   << std::hex << got << ", the font has " << bit;
        }
    if (set == 0)
        return testing::AssertionFailure() << "the font's glyph is empty: nothing to compare";
    return testing::AssertionSuccess();
}

class VocabularyGlyphsTest : public AppTest
{
protected:
    void SetUp() override
    {
        AppTest::SetUp();
        // A table left filled by an earlier test must not pass for one this start-up read.
        g_hzGlyphs.fill(Glyph16{});
    }

    CQuillPCView *NewProjectView()
    {
        Script().Then([](QDialog &d) { static_cast<CModelSelectDlg &>(d).ModelCombo()->setCurrentIndex(0); }).Accept();
        m_app->OnFileNewModel();
        if (g_pDocTemplate->GetCount() != 1)
            return nullptr;
        return g_pDocTemplate->GetDocuments().back()->GetFirstView();
    }

    // An install folder of the staged data with the font file replaced (or left out when null).
    void InstallWithFont(const QString &folder, const QByteArray *font)
    {
        const QString install = TempPath(folder);
        ASSERT_TRUE(QDir().mkpath(install));
        for (const QString &name : QDir(platform::DefaultInstallDir()).entryList(QDir::Files)) {
            if (name != "CHS16.FON") {
                ASSERT_TRUE(QFile::link(platform::DefaultInstallDir() + "/" + name, install + "/" + name));
            }
        }
        if (font) {
            QFile file(install + "/CHS16.FON");
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(*font);
        }
        platform::CSettings().SetInstallPath(install);
    }
};

} // namespace

TEST_F(VocabularyGlyphsTest, StartUpReadsEveryVocabularyGlyphFromTheFontFile)
{
    ASSERT_TRUE(Start());
    ASSERT_NE(g_pFontFile, nullptr);
    EXPECT_TRUE(m_script->Dialogs().isEmpty()) << m_script->Dialogs().join(", ").toStdString();
    for (int i = 0; i < lcd::kHzGlyphCount; ++i) {
        EXPECT_EQ(g_hzGlyphs[static_cast<std::size_t>(i)], VocabularyGlyph(i)) << "glyph " << i;
        EXPECT_NE(g_hzGlyphs[static_cast<std::size_t>(i)], Glyph16{}) << "glyph " << i;
    }
    for (int i = lcd::kHzGlyphCount; i < lcd::kHzSlots; ++i)
        EXPECT_EQ(g_hzGlyphs[static_cast<std::size_t>(i)], Glyph16{}) << "empty slot " << i;
}

TEST_F(VocabularyGlyphsTest, TheFrontPanelInMenuLanguageSevenShowsTheFontsGlyphs)
{
    ASSERT_TRUE(Start());
    CQuillPCView *view = NewProjectView();
    ASSERT_NE(view, nullptr);
    view->m_nLcdLanguage = 7;
    view->OnCommand(ID_VIEW_PANEL);
    ASSERT_TRUE(view->m_bPanelMode);
    view->m_panel.OnPanelKeyBack(); // the main menu: its lines are Chinese labels
    ASSERT_EQ(view->m_panel.m_nLcdScreen, 2);

    // The whole panel, whatever the size of the view's window.
    QImage image(1200, 800, QImage::Format_RGB32);
    image.fill(Qt::magenta);
    {
        QPainter painter(&image);
        CDC dc(painter);
        view->OnDraw(&dc);
    }
    // Every glyph pair of the four lines shown (the menu's window starts at its first line).
    ASSERT_EQ(view->m_panel.m_nLcdMenuTop, 0);
    int pairs = 0;
    for (int i = 0; i + 1 < lcd::kWindowCells; ++i) {
        if (view->m_panel.m_lcd[static_cast<std::size_t>(i)] != lcd::kLeadFixed)
            continue;
        const int index = view->m_panel.m_lcd[static_cast<std::size_t>(i) + 1];
        const CRect &cell = view->m_panel.m_rcLcdCells[static_cast<std::size_t>(i)];
        const QPoint scrolled(view->horizontalScrollBar()->value(), view->verticalScrollBar()->value());
        EXPECT_TRUE(ShowsGlyph(image, QPoint(cell.left + 2, cell.top + 2) - scrolled, VocabularyGlyph(index)))
            << "cell " << i << ", vocabulary glyph " << index;
        ++pairs;
        ++i;
    }
    EXPECT_GE(pairs, 4) << "each menu line shown holds a Chinese label";
}

TEST_F(VocabularyGlyphsTest, AnHmiScreenShowsAVocabularyWordAsTheFontDrawsIt)
{
    ASSERT_TRUE(Start());
    CQuillPCView *view = NewProjectView();
    ASSERT_NE(view, nullptr);
    CHMIEditDlg dlg;
    dlg.m_pView = view;
    dlg.OnInitDialog();
    hmi::CHMIEditModel &model = *dlg.Model();
    // The word at columns 2..5 of line 1: vocabulary glyphs 4 and 5.
    model.Screen().Put(14, lcd::kLeadFixed, hmi::HMI_FIXED_GLYPH);
    model.Screen().Put(15, 4, 4);
    model.Screen().Put(16, lcd::kLeadFixed, hmi::HMI_FIXED_GLYPH);
    model.Screen().Put(17, 5, 5);
    QImage image(600, 500, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        QPainter painter(&image);
        dlg.PaintCanvas(painter);
    }
    for (const auto &[cell, glyph] : {std::pair{14, 4}, std::pair{16, 5}}) {
        const QRect rect = model.ScreenCellRect(cell);
        EXPECT_TRUE(ShowsGlyph(image, rect.topLeft() + QPoint(2, 0), VocabularyGlyph(glyph))) << "cell " << cell;
    }
}

// The printed HMI page draws a vocabulary word with the glyphs the program read from its font
// file: each glyph pixel is a square of the printed cell, black for a set bit.
TEST_F(VocabularyGlyphsTest, ThePrintedHmiPageShowsAVocabularyWordAsTheFontDrawsIt)
{
    ASSERT_TRUE(Start());
    CQuillPCView *view = NewProjectView();
    ASSERT_NE(view, nullptr);
    std::unique_ptr<CItemBase> block = NewBlockOfType(ITEM_HMI);
    auto &hmi = static_cast<CHMI &>(*block);
    hmi.m_strName = "H01";
    // The word at columns 2..5 of line 1: vocabulary glyphs 4 and 5.
    for (const auto &[cell, glyph] : {std::pair{14, 4}, std::pair{16, 5}}) {
        hmi.m_cellChar[static_cast<std::size_t>(cell)] = hmi::HMI_FIXED_GLYPH;
        hmi.m_cellChar[static_cast<std::size_t>(cell) + 1] = static_cast<std::uint8_t>(glyph);
        hmi.m_cellAttr[static_cast<std::size_t>(cell)] = lcd::kLeadFixed;
        hmi.m_cellAttr[static_cast<std::size_t>(cell) + 1] = glyph;
    }
    view->m_items.Add(std::move(block));
    view->m_bPrintHmi = 1;
    const int page = view->PreparePrintPages(); // the HMI page comes last
    const QSize size(3508, 2480);               // A4 landscape at 300 dpi
    const QImage image = view->RenderPrintPage(page, size);

    // Where the first screen's cells print (its column starts at the left margin).
    const printing::PageGeometry g = printing::PageGeometry::FromRect(size.width(), size.height());
    const double U = size.width() / 288;
    const double V = size.height() / 201;
    const double pitch = static_cast<int>(20 * g.S) / 20.0; // one pixel of the 20 x 20 glyph box
    ASSERT_GE(pitch, 2.0);
    for (const auto &[cell, glyph] : {std::pair{14, 4}, std::pair{16, 5}}) {
        const int x = static_cast<int>(g.M + (4 * (cell % 12) + 15) * U);
        const int y = static_cast<int>((7 * (cell / 12) + 10) * V + g.T);
        const Glyph16 font = VocabularyGlyph(glyph);
        int set = 0;
        for (int r = 0; r < 16; ++r) {
            for (int c = 0; c < 16; ++c) {
                const bool bit = (font[static_cast<std::size_t>(2 * r + c / 8)] & (0x80 >> (c % 8))) != 0;
                set += bit ? 1 : 0;
                const QPoint at(x + static_cast<int>((2.5 + c) * pitch), y + static_cast<int>((2.5 + r) * pitch));
                const bool black = qGray(image.pixel(at)) < 128;
                ASSERT_EQ(black, bit) << "glyph " << glyph << ", row " << r << ", column " << c;
            }
        }
        EXPECT_GT(set, 0) << "the font's glyph " << glyph << " is empty: nothing to compare";
    }
}

TEST_F(VocabularyGlyphsTest, AMissingOrShortFontFileIsReported)
{
    QFile font(FontPath());
    ASSERT_TRUE(font.open(QIODevice::ReadOnly));
    // The first 20 GB2312 rows: some of the vocabulary's glyphs, not all.
    const QByteArray shortFont = font.read(94 * 32 * 20);
    struct Case
    {
        const char *what;
        const QByteArray *font;
        int message;
    };
    for (const Case &c : {Case{"missing", nullptr, IDS_CANNOT_OPEN_FILE}, Case{"short", &shortFont, IDS_BAD_FILE}}) {
        TearDown();
        SetUp();
        InstallWithFont(c.what, c.font);
        QStringList shown;
        Script().Then([&](QDialog &d) {
            const auto *box = dynamic_cast<CMessageBoxWindow *>(&d);
            shown << (box ? box->Text() : d.metaObject()->className());
        });
        ASSERT_TRUE(Start()) << c.what << ": start-up goes on";
        EXPECT_EQ(shown, QStringList{app::LoadString(c.message)}) << c.what;
        EXPECT_EQ(g_pFontFile != nullptr, c.font != nullptr) << c.what;
        if (!c.font)
            continue;
        // A short font still gives the glyphs it holds; the others stay blank.
        int held = 0;
        for (int i = 0; i < lcd::kHzGlyphCount; ++i) {
            const std::uint16_t code = lcd::HzVocabulary()[static_cast<std::size_t>(i)].gb2312;
            const bool inside = lcd::FontOffset(code) + 32 <= shortFont.size();
            held += inside ? 1 : 0;
            EXPECT_EQ(g_hzGlyphs[static_cast<std::size_t>(i)], inside ? VocabularyGlyph(i) : Glyph16{}) << i;
        }
        EXPECT_GT(held, 0);
        EXPECT_LT(held, lcd::kHzGlyphCount);
    }
}
