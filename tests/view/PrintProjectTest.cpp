// Whole projects printed the way a user prints them: to a PDF file and to page images, with
// every kind of page, for reading back what came out.
#include "view/QuillPCView.h"

#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "dialogs/BlockListRows.h"
#include "hmi/HmiCells.h"
#include "hmi/HmiRender.h"
#include "model/Blocks.h"
#include "model/DiagramSupport.h"
#include "platform/CodePage.h"
#include "platform/DialogRunner.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "support/EditProject.h"
#include "support/LargeDiagram.h"
#include "platform/Dc.h"
#include "view/PrintInfo.h"
#include "view/PrintJob.h"
#include "view/PrintLayout.h"
#include "view/PrintParamList.h"

#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QGraphicsItem>
#include <QGraphicsScene>
#include <QGraphicsView>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QStatusBar>
#include <QToolBar>
#include <QTemporaryDir>

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// Where the rendered pages go for a person to look at; nothing is written without it.
QString OutputDir()
{
    return qEnvironmentVariable("QUILL_PRINT_OUT");
}

void FillHmiText(CHMI &hmi, int line, int column, const std::string &text)
{
    for (std::size_t i = 0; i < text.size() && column + static_cast<int>(i) < 12; ++i)
        hmi.m_cellAttr[static_cast<std::size_t>(line * 12 + column) + i] =
            static_cast<LcdCode>(static_cast<unsigned char>(text[i]) + 247);
}

// A small project of every block kind the parameter list describes in words, a junction pair,
// a text box, HMI screens with text and glyphs, and the project information filled in.
EditProject MakeSampleProject()
{
    EditProject p = MakeEditProject(MakeTestModel(12, 16));
    CQuillPCView &v = *p.view;
    v.m_nPages = 2;
    v.m_strProjectInfo = {"Pump station", "Vorsk water works", "K. Marten", "Two pumps in turn, dry-run guard",
                          "A. Lind", "2026-12-12"};
    AddTestBlock(v, ITEM_INPUT, "I01", 60, 60);
    AddTestBlock(v, ITEM_INPUT, "I02", 60, 180);
    AddTestBlock(v, ITEM_AINPUT, "Ai01", 60, 300);
    AddTestBlock(v, ITEM_AND, "B01", 260, 60);
    const int timer = AddTestBlock(v, ITEM_TIMER, "B02", 460, 60, 1);
    auto &t = static_cast<CTimer &>(*v.m_items[timer]);
    t.m_nMode = 6;
    t.m_fPreset1 = 2.5f;
    t.m_fPreset2 = 12.5f;
    t.m_nTimeBase2 = 1;
    t.m_nNumber2 = 2;
    const int counter = AddTestBlock(v, ITEM_COUNTER, "B03", 460, 240, 1);
    static_cast<CCounter &>(*v.m_items[counter]).m_nPreset = 250;
    AddTestBlock(v, ITEM_ANALOG_COMPARE, "B04", 260, 300, 1);
    const int rtc = AddTestBlock(v, ITEM_RTC, "B05", 260, 440, 1);
    auto &clock = static_cast<CRTC &>(*v.m_items[rtc]);
    clock.m_nDayFrom = 0;
    clock.m_nDayTo = 4;
    clock.m_nOnHour = 6;
    clock.m_nOffHour = 18;
    clock.m_nOffMinute = 30;
    AddTestBlock(v, ITEM_OUTPUT, "Q01", 700, 60);
    AddTestBlock(v, ITEM_OUTPUT, "Q02", 700, 240);
    AddTestBlock(v, ITEM_PWM, "P01", 700, 400);
    AddTestBlock(v, ITEM_HIGH, "High01", 60, 440);
    const int hmi = AddTestBlock(v, ITEM_HMI, "H01", 900, 60);
    AddTestBlock(v, ITEM_OR, "B06", 300, 760);   // page 2
    AddTestBlock(v, ITEM_OUTPUT, "Q03", 600, 760);
    AddTestWire(v, "I01", "0", "B01", "1");
    AddTestWire(v, "I02", "0", "B01", "2");
    AddTestWire(v, "B01", "0", "B02", "1");
    AddTestWire(v, "B02", "0", "Q01", "1");
    AddTestWire(v, "B03", "0", "Q02", "1");
    AddTestWire(v, "B06", "0", "Q03", "1");
    v.InsertSplitPoint(FindTestWire(v, "I02", "B01"));
    for (const auto &item : v.m_items)
        if (item->m_nType != ITEM_SPLIT && item->m_strName != "B01")
            item->m_strComment = "comment of " + item->m_strName;
    v.m_items[v.m_items.FindByName("P01")]->m_strComment =
        "Pulse width of the dosing pump, eight steps from idle to full speed; each step is "
        "one low and one high time in tenths of a second.";

    auto &screen = static_cast<CHMI &>(*v.m_items[hmi]);
    screen.m_cellAttr.fill(kLcdBlank);
    FillHmiText(screen, 0, 0, "PUMP STATION");
    FillHmiText(screen, 1, 0, "P1 RUN");
    FillHmiText(screen, 2, 0, "LEVEL 42%");
    screen.m_cellAttr[36] = 1216; // a glyph of the fixed table
    screen.m_cellAttr[37] = 5;
    screen.m_cellAttr[38] = 1210; // a user glyph
    screen.m_cellAttr[39] = 0;
    for (std::size_t row = 0; row < 16; ++row) {
        v.m_userGlyphs[0][2 * row] = row % 2 ? 0xAA : 0x55;
        v.m_userGlyphs[0][2 * row + 1] = 0xFF;
    }

    CTextBox box;
    box.m_nX = 60;
    box.m_nY = 560;
    box.m_strText = "Dry-run guard:\nboth pumps stop below 10%";
    v.m_texts.Add(box);
    v.RebuildOperandUsage();
    // A screen paint records the junction dots the printout shows.
    v.grab();
    return p;
}

// Prints one page into the middle of a larger white image, as a PDF page sits inside its sheet,
// and returns the image; the drawing rectangle starts at (border, border).
QImage PrintPageWithBorder(CQuillPCView &view, int nPage, QSize size, int border)
{
    QImage image(size + QSize(2 * border, 2 * border), QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.translate(border, border);
    CDC dc(painter, true);
    CPrintInfo info;
    info.m_nCurPage = nPage;
    info.m_rectDraw = CRect(0, 0, size.width(), size.height());
    view.OnPrint(&dc, &info);
    return image;
}

int DarkPixels(const QImage &image, const QRect &area)
{
    int dark = 0;
    for (int y = std::max(area.top(), 0); y <= std::min(area.bottom(), image.height() - 1); ++y)
        for (int x = std::max(area.left(), 0); x <= std::min(area.right(), image.width() - 1); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

} // namespace

TEST(PrintProject, BlocksThatDrawThemselvesOnScreenPrintTheirPictures)
{
    EditProject p = MakeSampleProject();
    CQuillPCView &v = *p.view;
    ASSERT_GT(v.PreparePrintPages(), 0);
    const QSize size(3508, 2480);
    const QImage page = v.RenderPrintPage(1, size);
    const printing::PageGeometry g = printing::PageGeometry::FromRect(size.width(), size.height());
    for (const char *name : {"Ai01", "B02", "B03", "B04", "B05", "P01", "101", "102"}) {
        const CItemBase &item = *v.m_items[v.m_items.FindByName(name)];
        const bool bJunction = item.m_nType == ITEM_SPLIT;
        // The picture's square, inset so that pins and wires at its edges do not count.
        const QRect square(static_cast<int>(g.M + g.S * (item.m_nX + 8)), static_cast<int>(g.S * (item.m_nY + 4)),
                           static_cast<int>(g.S * ((bJunction ? 48 : 60) - 16)),
                           static_cast<int>(g.S * ((bJunction ? 24 : 60) - 8)));
        EXPECT_GT(DarkPixels(page, square), 50) << name;
    }
}

TEST(PrintProject, DiagramContentStaysInsideThePage)
{
    // Wires of the largest diagram run from page 1 down into page 2 and text boxes sit at the
    // bottom edge of every page: nothing of them may reach the sheet around the page.
    EditProject p = MakeEditProject(MakeTestModel(15, 16));
    CQuillPCView &v = *p.view;
    InstallLargeDiagram(v);
    ASSERT_GT(v.PreparePrintPages(), 2);
    const QSize size(1754, 1240);
    const int border = 60;
    for (int page : {1, 2}) {
        const QImage image = PrintPageWithBorder(v, page, size, border);
        const QRect inside(border, border, size.width(), size.height());
        const QRect below(0, inside.bottom() + 1, image.width(), border);
        const QRect above(0, 0, image.width(), border);
        const QRect left(0, 0, border, image.height());
        const QRect right(inside.right() + 1, 0, border, image.height());
        for (const QRect &sheet : {below, above, left, right})
            EXPECT_EQ(DarkPixels(image, sheet), 0) << "page " << page;
        EXPECT_GT(DarkPixels(image, inside), 1000) << "page " << page;
    }
}

TEST(PrintProject, SampleProjectPrintsEveryPageToPdfAndImages)
{
    EditProject p = MakeSampleProject();
    CQuillPCView &v = *p.view;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = OutputDir().isEmpty() ? dir.path() : OutputDir();
    const QString pdf = QDir(out).filePath("sample project.pdf");
    ASSERT_TRUE(v.PrintToPdf(pdf));
    EXPECT_TRUE(QFile::exists(pdf));

    // Seven operand blocks of two rows fill 14 rows; the PWM block's 8 settings rows and 3 comment
    // rows do not fit the 8 left and open page 2, which then holds exactly 22 rows; B06 is left over.
    const int pages = v.PreparePrintPages();
    EXPECT_EQ(g_paramPageEnds, (std::vector<int>{6, 13, 14}));
    EXPECT_EQ(pages, 2 + 3 + 1);
    for (int page = 1; page <= pages; ++page) {
        const QImage image = v.RenderPrintPage(page, QSize(3508, 2480));
        if (!OutputDir().isEmpty())
            image.save(QDir(out).filePath(QString("sample-%1.png").arg(page)));
    }
}

TEST(PrintProject, BlockPicturesAreDrawnIntoThePdfNotEmbeddedAsPhotos)
{
    EditProject p = MakeSampleProject();
    // Diagram pages only: the HMI screens copy the glyph pictures of the screen as they are.
    p.view->m_bPrintParamList = 0;
    p.view->m_bPrintHmi = 0;
    ASSERT_GT(p.view->m_items.GetCount(), 0);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pdf = dir.filePath("pictures.pdf");
    ASSERT_TRUE(p.view->PrintToPdf(pdf));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // A stretched picture would be resampled and stored as a JPEG; drawn cells stay sharp.
    EXPECT_FALSE(bytes.contains("/DCTDecode"));
    EXPECT_FALSE(bytes.contains("/Subtype /Image"));
}

TEST(PrintProject, LargestDiagramPrintsToPdf)
{
    EditProject p = MakeEditProject(MakeTestModel(15, 16));
    CQuillPCView &v = *p.view;
    InstallLargeDiagram(v);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = OutputDir().isEmpty() ? dir.path() : OutputDir();
    ASSERT_TRUE(v.PrintToPdf(QDir(out).filePath("large diagram.pdf")));
    EXPECT_EQ(v.PreparePrintPages(), 8 + v.m_nParamPages + 1);
}

namespace {

// A main frame of the language library's bars, installed as the application's main window for
// the lifetime of the object.
class ScopedMainFrame
{
public:
    ScopedMainFrame()
    {
        m_ok = m_frame.LoadFrame(IDR_MAINFRAME);
        SetMainWnd(&m_frame);
    }
    ~ScopedMainFrame() { SetMainWnd(nullptr); }
    ScopedMainFrame(const ScopedMainFrame &) = delete;
    ScopedMainFrame &operator=(const ScopedMainFrame &) = delete;

    bool Ok() const { return m_ok; }
    CMainFrame &Frame() { return m_frame; }
    std::vector<QWidget *> FrameBars()
    {
        return {m_frame.m_wndToolBar, m_frame.m_wndToolBar2, m_frame.m_wndDiagramBar, m_frame.m_wndIoPalette,
                m_frame.m_wndStatusBar};
    }

private:
    CMainFrame m_frame;
    bool m_ok = false;
};

} // namespace

TEST(PrintPreview, HidesTheFrameBarsWhileItShowsAndHandsThemBackAfter)
{
    ScopedMainFrame main;
    ASSERT_TRUE(main.Ok());
    CMainFrame &frame = main.Frame();
    for (QWidget *bar : main.FrameBars())
        bar->show();
    frame.m_wndLogicPalette->show();
    EditProject p = MakeSampleProject();
    printing::SetDefaultPrinterOverride(true);
    bool hiddenWhileShowing = false;
    int flagWhileShowing = -1;
    {
        platform::ScopedDialogScript script;
        script.Then([&](QDialog &dialog) {
            flagWhileShowing = frame.m_bPrintPreview;
            hiddenWhileShowing = true;
            for (QWidget *bar : main.FrameBars())
                hiddenWhileShowing = hiddenWhileShowing && bar->isHidden();
            dialog.accept();
        });
        // Reached through the view's command routing, as the menu and the tool bar reach it.
        ASSERT_TRUE(p.view->OnCommand(ID_FILE_PRINT_PREVIEW));
        EXPECT_EQ(script.Dialogs().size(), 1);
    }
    printing::SetDefaultPrinterOverride(std::nullopt);
    EXPECT_EQ(flagWhileShowing, 1);
    EXPECT_TRUE(hiddenWhileShowing);
    EXPECT_FALSE(frame.m_wndLogicPalette->isHidden()) << "the block palettes are left as they are";
    EXPECT_EQ(frame.m_bPrintPreview, 0);
}

TEST(PrintPreview, WithoutAPrinterShowsTheSheetsOfThePdfFile)
{
    ScopedMainFrame main;
    ASSERT_TRUE(main.Ok());
    EditProject p = MakeSampleProject();
    printing::SetDefaultPrinterOverride(false);
    int previewPages = -1;
    bool pdf = false;
    {
        platform::ScopedDialogScript script;
        script.Then([&](QDialog &dialog) {
            if (auto *widget = dialog.findChild<QPrintPreviewWidget *>()) {
                widget->updatePreview();
                previewPages = widget->pageCount();
            }
            if (auto *preview = dynamic_cast<QPrintPreviewDialog *>(&dialog))
                pdf = preview->printer()->outputFormat() == QPrinter::PdfFormat;
            dialog.accept();
        });
        p.view->OnFilePrintPreview();
        ASSERT_EQ(script.Dialogs().size(), 1);
        EXPECT_TRUE(script.Dialogs()[0].startsWith("QPrintPreviewDialog")) << script.Dialogs()[0].toStdString();
    }
    printing::SetDefaultPrinterOverride(std::nullopt);
    EXPECT_GT(previewPages, 0);
    EXPECT_TRUE(pdf);
    EXPECT_EQ(main.Frame().m_bPrintPreview, 0);
}

namespace {

// The sheets the preview shows, in page order, as its page items paint them: each sheet's paper
// (in the printer's device pixels, the scene's units) drawn into an image of the given size.
std::vector<QImage> PreviewSheets(QPrintPreviewWidget &widget, QSizeF paper, QSize size)
{
    std::vector<QImage> sheets;
    auto *view = widget.findChild<QGraphicsView *>();
    if (!view || !view->scene())
        return sheets;
    QList<QGraphicsItem *> items;
    for (QGraphicsItem *item : view->scene()->items())
        if (!item->parentItem())
            items.push_back(item);
    std::sort(items.begin(), items.end(), [](const QGraphicsItem *a, const QGraphicsItem *b) {
        return a->scenePos().y() < b->scenePos().y() ||
               (a->scenePos().y() == b->scenePos().y() && a->scenePos().x() < b->scenePos().x());
    });
    for (QGraphicsItem *item : items) {
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view->scene()->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)),
                              item->mapRectToScene(QRectF(QPointF(0, 0), paper)), Qt::IgnoreAspectRatio);
        painter.end();
        sheets.push_back(image);
    }
    return sheets;
}

// A page of the job as the printer's device takes it, seen on its sheet as a PDF viewer shows the
// file: drawn in the printer's device units and resolution onto the sheet, scaled to the image.
QImage PrintedSheet(CQuillPCView &v, const QPrinter &printer, int page, QSize size)
{
    const int resolution = printer.resolution();
    const QRect paper = printer.pageLayout().fullRectPixels(resolution);
    const QRect paint = printer.pageLayout().paintRectPixels(resolution);
    QImage image(size, QImage::Format_RGB32);
    const int dotsPerMetre = qRound(resolution / 0.0254);
    image.setDotsPerMeterX(dotsPerMetre);
    image.setDotsPerMeterY(dotsPerMetre);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.scale(size.width() / static_cast<qreal>(paper.width()), size.height() / static_cast<qreal>(paper.height()));
    painter.setClipRect(paper);
    painter.translate(paint.topLeft());
    CDC dc(painter, true);
    CPrintInfo info;
    info.m_nCurPage = page;
    info.m_rectDraw = CRect(0, 0, paint.width(), paint.height());
    v.OnPrint(&dc, &info);
    dc.SelectNoClip();
    return image;
}

struct SheetDifference
{
    double differing = 0;  // share of pixels whose grey differs by more than a third
    double inkPrinted = 0; // mean darkness of each sheet, 0 white to 1 black
    double inkPreview = 0;
};

// Compared at half the size, smoothed, so that edge pixels of text and lines that two rasterisers
// place a fraction apart do not count, while a missing text or a strip beyond the frame does; lines
// several times thicker show in the darkness of the whole sheet.
SheetDifference CompareSheets(const QImage &printed, const QImage &preview)
{
    const QSize half = printed.size() / 2;
    const auto grey = [&](const QImage &image) {
        return image.scaled(half, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
            .convertToFormat(QImage::Format_Grayscale8);
    };
    const QImage a = grey(printed);
    const QImage b = grey(preview);
    long long differing = 0, inkA = 0, inkB = 0;
    for (int y = 0; y < half.height(); ++y) {
        const uchar *ra = a.constScanLine(y);
        const uchar *rb = b.constScanLine(y);
        for (int x = 0; x < half.width(); ++x) {
            differing += std::abs(int(ra[x]) - int(rb[x])) > 85;
            inkA += 255 - ra[x];
            inkB += 255 - rb[x];
        }
    }
    const double n = static_cast<double>(half.width()) * half.height();
    return {differing / n, inkA / (255 * n), inkB / (255 * n)};
}

// The most pixels one dark line covers, down a column of the sheet between two heights: the lines
// of the title block there print a hairline thick, a fraction of a pixel on a sheet of this size.
int ThickestLine(const QImage &sheet, int x, int top, int bottom)
{
    int thickest = 0;
    int run = 0;
    for (int y = top; y < bottom; ++y) {
        run = qGray(sheet.pixel(x, y)) < 128 ? run + 1 : 0;
        thickest = std::max(thickest, run);
    }
    return thickest;
}

} // namespace

// The strip of each page that blocks keep off reaches over the title block as the PDF's sheet
// prints it: the title block's top line lies below the lowest point a block's texts may take.
TEST(PrintProject, TheTitleBlockStandsBelowEveryPlaceOfABlock)
{
    EditProject p = MakeEditProject(MakeTestModel(12, 16));
    CQuillPCView &v = *p.view;
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("strip.pdf")));
    CPrintInfo info;
    info.m_pPrinter = &printer;
    info.m_bDirect = true;
    ASSERT_TRUE(v.OnPreparePrinting(&info));
    const QSize size(2970, 2100);
    const QImage sheet = PrintedSheet(v, printer, 1, size);
    const int resolution = printer.resolution();
    const QRect paper = printer.pageLayout().fullRectPixels(resolution);
    const QRect paint = printer.pageLayout().paintRectPixels(resolution);
    const printing::PageGeometry g = printing::PageGeometry::FromRect(paint.width(), paint.height());
    const double scale = size.height() / static_cast<double>(paper.height());
    // The title block's top line: the first row of the sheet's lower part dark all across it.
    const int across[] = {25, 40, 50, 60}; // per cent of the sheet's width, clear of the block's columns
    int titleTop = -1;
    for (int y = size.height() * 2 / 3; y < size.height() && titleTop < 0; ++y) {
        const bool line = std::all_of(std::begin(across), std::end(across), [&](int percent) {
            return qGray(sheet.pixel(size.width() * percent / 100, y)) < 128;
        });
        if (line)
            titleTop = y;
    }
    ASSERT_GT(titleTop, 0) << "no title block found";
    const double lowest = (paint.top() + g.S * (g_nPageHeight - diagram::kTitleStripHeight)) * scale;
    EXPECT_LT(lowest, titleTop) << "the title block starts " << (titleTop / scale - paint.top()) / g.S
                                << " units down the page";
}

// Without a printer the preview shows the sheets printing writes to the PDF file: every kind of
// page (diagram pages, the parameter list, the HMI screens) with its content, lines as thin as
// printed and nothing past the frame, at the sheet size a user sees at a small zoom.
TEST(PrintPreview, EverySheetShowsWhatPrints)
{
    ScopedMainFrame main;
    ASSERT_TRUE(main.Ok());
    EditProject p = MakeSampleProject();
    CQuillPCView &v = *p.view;
    printing::SetDefaultPrinterOverride(false);
    std::vector<QImage> previews, printed;
    const QSize size(617, 436); // an A4 sheet at 55 % on a screen of 96 pixels per inch
    {
        platform::ScopedDialogScript script;
        script.Then([&](QDialog &dialog) {
            auto *preview = dynamic_cast<QPrintPreviewDialog *>(&dialog);
            auto *widget = dialog.findChild<QPrintPreviewWidget *>();
            if (preview && widget) {
                widget->updatePreview();
                QPrinter &printer = *preview->printer();
                const QSizeF paper = printer.pageLayout().fullRectPixels(printer.resolution()).size();
                previews = PreviewSheets(*widget, paper, size);
                for (int page = 1; page <= static_cast<int>(previews.size()); ++page)
                    printed.push_back(PrintedSheet(v, printer, page, size));
            }
            dialog.accept();
        });
        v.OnFilePrintPreview();
    }
    printing::SetDefaultPrinterOverride(std::nullopt);
    ASSERT_EQ(static_cast<int>(previews.size()), v.PreparePrintPages());
    ASSERT_EQ(previews.size(), printed.size());
    for (std::size_t i = 0; i < previews.size(); ++i) {
        const SheetDifference d = CompareSheets(printed[i], previews[i]);
        if (const QString out = OutputDir(); !out.isEmpty()) {
            printed[i].save(QDir(out).filePath(QStringLiteral("sheet %1 printed.png").arg(i + 1)));
            previews[i].save(QDir(out).filePath(QStringLiteral("sheet %1 preview.png").arg(i + 1)));
        }
        const std::string what = "page " + std::to_string(i + 1) + ": " + std::to_string(d.differing) +
                                 " differ, darkness printed " + std::to_string(d.inkPrinted) + ", preview " +
                                 std::to_string(d.inkPreview);
        EXPECT_GT(d.inkPrinted, 0.005) << what;
        // Down an empty stretch of the title block, across its four lines and the frame.
        const QImage &sheet = previews[i];
        EXPECT_LE(ThickestLine(sheet, sheet.width() * 45 / 100, sheet.height() * 80 / 100, sheet.height()), 2)
            << what;
        EXPECT_LT(d.differing, 0.002) << what;
        EXPECT_NEAR(d.inkPreview, d.inkPrinted, 0.1 * d.inkPrinted) << what;
    }
}

// The preview shows each sheet on a grey ground: nothing the page draws lands beside the sheet,
// the title block's blank band included.
TEST(PrintPreview, NothingReachesPastTheSheet)
{
    ScopedMainFrame main;
    ASSERT_TRUE(main.Ok());
    EditProject p = MakeSampleProject();
    printing::SetDefaultPrinterOverride(false);
    std::vector<QImage> besides;
    {
        platform::ScopedDialogScript script;
        script.Then([&](QDialog &dialog) {
            auto *preview = dynamic_cast<QPrintPreviewDialog *>(&dialog);
            auto *widget = dialog.findChild<QPrintPreviewWidget *>();
            auto *view = widget ? widget->findChild<QGraphicsView *>() : nullptr;
            if (preview && view && view->scene()) {
                widget->updatePreview();
                QPrinter &printer = *preview->printer();
                const QSizeF paper = printer.pageLayout().fullRectPixels(printer.resolution()).size();
                // The strip right of each sheet, from a hundredth of its width (the shadow) on, and
                // the strip under it, each as wide as a twentieth of the sheet.
                for (QGraphicsItem *item : view->scene()->items()) {
                    if (item->parentItem())
                        continue;
                    const QRectF right(paper.width() * 1.015, 0, paper.width() * 0.05, paper.height());
                    const QRectF below(0, paper.height() * 1.015, paper.width(), paper.height() * 0.05);
                    for (const QRectF &strip : {right, below}) {
                        QImage image(strip.size().toSize() / 20, QImage::Format_RGB32);
                        image.fill(Qt::magenta);
                        QPainter painter(&image);
                        view->scene()->render(&painter, QRectF(image.rect()), item->mapRectToScene(strip),
                                              Qt::IgnoreAspectRatio);
                        painter.end();
                        besides.push_back(image);
                    }
                }
            }
            dialog.accept();
        });
        p.view->OnFilePrintPreview();
    }
    printing::SetDefaultPrinterOverride(std::nullopt);
    ASSERT_EQ(static_cast<int>(besides.size()), 2 * p.view->PreparePrintPages());
    for (std::size_t i = 0; i < besides.size(); ++i) {
        int white = 0;
        for (int y = 0; y < besides[i].height(); ++y) {
            for (int x = 0; x < besides[i].width(); ++x) {
                const QRgb pixel = besides[i].pixel(x, y);
                white += qGray(pixel) > 200 && pixel != QColor(Qt::magenta).rgb();
            }
        }
        EXPECT_EQ(white, 0) << "sheet " << i / 2 + 1 << (i % 2 ? " below" : " right");
    }
}

TEST(PrintCommands, AreRoutedAndEnabledLikeTheOtherEditorCommands)
{
    EditProject p = MakeSampleProject();
    CQuillPCView &v = *p.view;
    for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}) {
        ASSERT_TRUE(v.CommandStateOf(id).has_value()) << id;
        EXPECT_TRUE(v.CommandStateOf(id)->enabled) << id;
        v.m_bSimulate = 1;
        EXPECT_FALSE(v.CommandStateOf(id)->enabled) << id;
        v.m_bSimulate = 0;
    }
}

TEST(PrintJob, ListPagesOfAnEarlierJobAreNeverRead)
{
    EditProject p = MakeSampleProject();
    CQuillPCView &v = *p.view;
    v.m_bPrintDiagram = 0;
    ASSERT_EQ(v.PreparePrintPages(), 3 + 1);
    // The diagram shrinks to nothing between two jobs: the next job has only its HMI page, and
    // page 2, a list page of the earlier job, prints a bare frame.
    for (int i = v.m_items.GetCount() - 1; i >= 0; --i)
        v.m_items.RemoveAt(i);
    EXPECT_EQ(v.PreparePrintPages(), 1);
    EXPECT_EQ(v.m_nParamPages, 0);
    const QImage page = v.RenderPrintPage(2, QSize(1754, 1240));
    EXPECT_FALSE(page.isNull());
}

TEST(PrintProject, TallBlockContinuesOnTheNextPagesAboveTheTitleBlock)
{
    EditProject p = MakeEditProject(MakeTestModel(12, 16));
    CQuillPCView &v = *p.view;
    AddTestBlock(v, ITEM_INPUT, "I01", 60, 60);
    const int pwm = AddTestBlock(v, ITEM_PWM, "P01", 260, 60);
    std::string text;
    for (int i = 0; text.size() < 1500; ++i)
        text += "step " + std::to_string(i) + " raises the duty cycle by a tenth; ";
    v.m_items[pwm]->m_strComment = text;
    AddTestBlock(v, ITEM_AND, "B01", 460, 60);
    v.m_bPrintDiagram = 0;
    const int pages = v.PreparePrintPages();

    // I01 alone, then the PWM block (8 settings rows and its comment lines) over two pages with
    // B01 after it: no page without a block, none of more than 22 rows.
    ASSERT_EQ(g_paramListPages.size(), 3u);
    EXPECT_EQ(g_paramListPages[0], (printing::ParamListPage{0, 0, 0, 1}));
    EXPECT_EQ(g_paramListPages[1].first, 1);
    EXPECT_EQ(g_paramListPages[1].last, 1);
    EXPECT_EQ(g_paramListPages[1].lastRowEnd, 22);
    EXPECT_EQ(g_paramListPages[2].first, 1);
    EXPECT_EQ(g_paramListPages[2].firstRow, 22);
    EXPECT_EQ(g_paramListPages[2].last, 2);
    EXPECT_EQ(pages, 3 + 1);

    const QSize size(1754, 1240);
    const printing::PageGeometry g = printing::PageGeometry::FromRect(size.width(), size.height());
    // Between the 22nd row and the title block the frame is empty on every page.
    const int tableEnd = static_cast<int>(g.T + 7 * 23 * g.v) + 2;
    const int titleTop = static_cast<int>((g.H - g.T) - 28 * g.v) - 2;
    ASSERT_LT(tableEnd, titleTop);
    for (int page = 1; page <= 3; ++page) {
        const QImage image = v.RenderPrintPage(page, size);
        if (!OutputDir().isEmpty())
            image.save(QDir(OutputDir()).filePath(QString("tall-%1.png").arg(page)));
        EXPECT_EQ(DarkPixels(image, QRect(QPoint(g.M + 2, tableEnd), QPoint(g.W - g.M - 2, titleTop))), 0)
            << "page " << page;
    }
}

TEST(PrintProject, DoubleByteTextsPrintWholeCharacters)
{
    struct CodePageGuard
    {
        platform::CodePage saved = platform::ProjectCodePage();
        ~CodePageGuard() { platform::SetProjectCodePage(saved); }
    } guard;
    platform::SetProjectCodePage(platform::CodePage::Gbk);
    EditProject p = MakeEditProject(MakeTestModel(12, 16));
    CQuillPCView &v = *p.view;
    v.m_strProjectInfo[0] = platform::FromUnicode(QString::fromUtf8("泵站控制"));
    v.m_strProjectInfo[3] = platform::FromUnicode(QString::fromUtf8("两台水泵轮流运行，防干转保护"));
    const int q = AddTestBlock(v, ITEM_OUTPUT, "Q01", 100, 100);
    // "a" and 40 characters: a cut at byte 60 would fall inside the 30th character.
    v.m_items[q]->m_strComment =
        "a" + platform::FromUnicode(QString::fromUtf8("一号水泵电机接触器线圈输出，运行时闭合，停止时断开，故障时也断开并报警，请检查"));
    v.m_bPrintDiagram = 0;
    ASSERT_EQ(v.PreparePrintPages(), 2);

    const printing::ParamEntry entry = printing::MakeParamEntry(*v.m_items[q], v);
    ASSERT_GE(entry.comment.size(), 2u);
    for (const std::string &line : entry.comment) {
        EXPECT_LE(line.size(), 60u);
        EXPECT_FALSE(platform::ToUnicode(line).contains(QChar(0xFFFD))) << line;
    }
    const QImage list = v.RenderPrintPage(1, QSize(1754, 1240));
    if (!OutputDir().isEmpty())
        list.save(QDir(OutputDir()).filePath("gbk-list.png"));
}

// A setting another block feeds shows that block's letter and number as one hexadecimal digit,
// alike on the LCD (and so on the printed HMI page), in the printed parameter list and in the Block
// List; the block's own value, which the controller does not use, shows nowhere.
TEST(PrintProject, ASettingAnotherBlockFeedsPrintsAsTheLcdShowsIt)
{
    EditProject p = MakeEditProject(MakeTestModel(12, 16));
    CQuillPCView &v = *p.view;
    const int counter = AddTestBlock(v, ITEM_COUNTER, "B01", 300, 100, 1);
    static_cast<CCounter &>(*v.m_items[counter]).m_nPreset = 0;
    AddTestBlock(v, ITEM_COUNTER, "B02", 100, 100, 12);
    const int timer = AddTestBlock(v, ITEM_TIMER, "B03", 300, 300, 2);
    AddTestBlock(v, ITEM_TIMER, "B04", 100, 300, 12);
    const int compare = AddTestBlock(v, ITEM_ANALOG_COMPARE, "B05", 300, 500, 1);
    auto &cmp = static_cast<CAnalogCompare &>(*v.m_items[compare]);
    cmp.m_nMode = 0;
    cmp.m_fRef = 10.0f;
    const int hmi = AddTestBlock(v, ITEM_HMI, "H01", 600, 100);
    auto &screen = static_cast<CHMI &>(*v.m_items[hmi]);
    const hmi::CellsRef cells{screen.m_cellAttr, screen.m_cellChar};
    ASSERT_TRUE(hmi::WriteLineField(cells, 0, hmi::HMI_LINE_SETTING, 'C', '1', 1, {}));
    ASSERT_TRUE(hmi::WriteLineField(cells, 1, hmi::HMI_LINE_SETTING, 'T', '2', 1, {}));
    ASSERT_TRUE(hmi::WriteLineField(cells, 2, hmi::HMI_LINE_SETTING, 'G', '1', 3, {}));

    const auto settings = [&](int index) {
        const printing::ParamEntry entry = printing::MakeParamEntry(*v.m_items[index], v);
        const std::optional<BlockListRow> row = blocklist::MakeRow(*v.m_items[index], index, &v);
        return std::pair{entry.settings.at(0), row ? row->record.m_strValue1 : QString()};
    };
    const auto lcd = [&](int line) {
        const hmi::CellCodes shown = hmi::RenderCells(screen, v.m_panel.HmiValueSource());
        const auto x0 = static_cast<std::size_t>(line * 12);
        return std::pair{shown[x0 + 4], shown[x0 + 5]};
    };

    // Not fed: the own values, the reference in the LCD's form.
    EXPECT_EQ(settings(counter), (std::pair{QStringLiteral("0"), QStringLiteral("0")}));
    EXPECT_EQ(settings(compare), (std::pair{QStringLiteral("10.00V"), QStringLiteral("10.00")}));

    // The value pins the placement dialogs give these blocks.
    AddTestPin(v, "B02", "1", 1);
    AddTestPin(v, "B04", "1", 1);
    AddTestPin(v, "B01", "4", 0);
    AddTestPin(v, "B03", "2", 0);
    AddTestPin(v, "B05", "4", 0);
    ASSERT_GE(AddTestWire(v, "B02", "1", "B01", "4"), 0);
    ASSERT_GE(AddTestWire(v, "B04", "1", "B03", "2"), 0);
    ASSERT_GE(AddTestWire(v, "B02", "1", "B05", "4"), 0);
    EXPECT_EQ(lcd(0), (std::pair{hmi::CharCode('C'), hmi::CharCode('C')}));
    EXPECT_EQ(settings(counter), (std::pair{QStringLiteral("CC"), QStringLiteral("CC")}));
    EXPECT_EQ(lcd(1), (std::pair{hmi::CharCode('T'), hmi::CharCode('C')}));
    EXPECT_EQ(settings(timer), (std::pair{QStringLiteral("TC"), QStringLiteral("TC")}));
    EXPECT_EQ(lcd(2), (std::pair{hmi::CharCode('C'), hmi::CharCode('C')}));
    EXPECT_EQ(settings(compare), (std::pair{QStringLiteral("CC"), QStringLiteral("CC")}));
}

// Every setting a wire from another block can feed, in every mode that has it: the LCD's setting
// line, the printed list and the Block List show what feeds it (counter 12, "CC"), not the block's
// own value. The input each one is fed through is the one the block's pins give it in that mode.
TEST(PrintProject, EveryFedSettingShowsWhatFeedsItInEveryMode)
{
    enum class Value
    {
        Preset1,
        Preset2,
        CounterPreset,
        FixedTime,
        Upper,
        Lower,
        Reference,
    };
    struct Case
    {
        const char *what;
        int type;
        int mode;
        const char *pin; // the input that feeds the setting
        char letter;     // the HMI line showing it
        char number;
        int param;
        Value value;
    };
    const Case cases[] = {
        {"timer mode 1", ITEM_TIMER, 0, "2", 'T', '2', 1, Value::Preset1},
        {"timer mode 2", ITEM_TIMER, 1, "3", 'T', '2', 1, Value::Preset1},
        {"timer mode 3", ITEM_TIMER, 2, "3", 'T', '2', 1, Value::Preset1},
        {"timer mode 4", ITEM_TIMER, 3, "3", 'T', '2', 1, Value::Preset1},
        {"timer mode 5", ITEM_TIMER, 4, "2", 'T', '2', 1, Value::Preset1},
        {"timer mode 6", ITEM_TIMER, 5, "3", 'T', '2', 1, Value::Preset1},
        {"timer mode 7, first time", ITEM_TIMER, 6, "2", 'T', '2', 1, Value::Preset1},
        {"timer mode 7, second time", ITEM_TIMER, 6, "3", 'T', '3', 1, Value::Preset2},
        {"counter mode 1", ITEM_COUNTER, 0, "4", 'C', '2', 1, Value::CounterPreset},
        {"counter mode 2", ITEM_COUNTER, 1, "4", 'C', '2', 1, Value::CounterPreset},
        {"counter mode 3", ITEM_COUNTER, 2, "4", 'C', '2', 1, Value::CounterPreset},
        {"counter mode 4", ITEM_COUNTER, 3, "4", 'C', '2', 1, Value::CounterPreset},
        {"counter mode 5", ITEM_COUNTER, 4, "4", 'C', '2', 1, Value::CounterPreset},
        {"counter mode 6", ITEM_COUNTER, 5, "4", 'C', '2', 1, Value::CounterPreset},
        {"counter mode 7", ITEM_COUNTER, 6, "4", 'C', '2', 1, Value::CounterPreset},
        {"counter mode 8, fixed time", ITEM_COUNTER, 7, "3", 'C', '2', 1, Value::FixedTime},
        {"counter mode 8, upper limit", ITEM_COUNTER, 7, "4", 'C', '2', 2, Value::Upper},
        {"counter mode 8, lower limit", ITEM_COUNTER, 7, "5", 'C', '2', 3, Value::Lower},
        {"comparator mode 1", ITEM_ANALOG_COMPARE, 0, "4", 'G', '2', 3, Value::Reference},
        {"comparator mode 2", ITEM_ANALOG_COMPARE, 1, "4", 'G', '2', 3, Value::Reference},
        {"comparator mode 3", ITEM_ANALOG_COMPARE, 2, "4", 'G', '2', 3, Value::Reference},
        {"comparator mode 4", ITEM_ANALOG_COMPARE, 3, "3", 'G', '2', 3, Value::Reference},
        {"comparator mode 5", ITEM_ANALOG_COMPARE, 4, "3", 'G', '2', 3, Value::Reference},
    };
    const QString fed = QStringLiteral("CC");
    for (const Case &c : cases) {
        EditProject p = MakeEditProject(MakeTestModel(12, 16));
        CQuillPCView &v = *p.view;
        AddTestBlock(v, ITEM_COUNTER, "B02", 100, 100, 12);
        if (TestPinId(v, "B02", "1", 1) < 0)
            AddTestPin(v, "B02", "1", 1);
        const int index = AddTestBlock(v, c.type, "B01", 300, 100, 2);
        CItemBase &item = *v.m_items[index];
        if (auto *pTimer = dynamic_cast<CTimer *>(&item)) {
            pTimer->m_nMode = c.mode;
            pTimer->m_nNumber2 = c.mode == 6 ? 3 : -1;
        } else if (auto *pCounter = dynamic_cast<CCounter *>(&item)) {
            pCounter->m_nMode = c.mode;
        } else if (auto *pCompare = dynamic_cast<CAnalogCompare *>(&item)) {
            pCompare->m_nMode = c.mode;
        }
        if (TestPinId(v, "B01", c.pin, 0) < 0)
            AddTestPin(v, "B01", c.pin, 0);
        ASSERT_GE(AddTestWire(v, "B02", "1", "B01", c.pin), 0) << c.what;
        const int hmi = AddTestBlock(v, ITEM_HMI, "H01", 600, 100);
        auto &screen = static_cast<CHMI &>(*v.m_items[hmi]);
        ASSERT_TRUE(hmi::WriteLineField({screen.m_cellAttr, screen.m_cellChar}, 0, hmi::HMI_LINE_SETTING,
                                        static_cast<std::uint8_t>(c.letter), static_cast<std::uint8_t>(c.number),
                                        c.param, {}))
            << c.what;

        const hmi::CellCodes lcd = hmi::RenderCells(screen, v.m_panel.HmiValueSource());
        EXPECT_EQ((std::pair{lcd[4], lcd[5]}), (std::pair{hmi::CharCode('C'), hmi::CharCode('C')})) << c.what;

        const printing::ParamEntry entry = printing::MakeParamEntry(item, v);
        const std::optional<BlockListRow> row = blocklist::MakeRow(item, index, &v);
        ASSERT_TRUE(row) << c.what;
        const CItemListRecord &r = row->record;
        // The printed list gives mode 8's three values on one line, two blanks apart.
        const QStringList limits = entry.settings.at(0).split(QStringLiteral("  "));
        switch (c.value) {
        case Value::Preset1:
        case Value::CounterPreset:
        case Value::Reference:
            EXPECT_EQ(entry.settings.at(0), fed) << c.what;
            EXPECT_EQ(r.m_strValue1, fed) << c.what;
            break;
        case Value::Preset2:
            EXPECT_EQ(entry.settings2, fed) << c.what;
            EXPECT_EQ(r.m_strValue2, fed) << c.what;
            EXPECT_NE(entry.settings.at(0), fed) << c.what << ": the first time is the timer's own";
            break;
        case Value::FixedTime:
        case Value::Upper:
        case Value::Lower: {
            const int k = c.value == Value::FixedTime ? 0 : c.value == Value::Upper ? 1 : 2;
            ASSERT_EQ(limits.size(), 3) << c.what;
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(limits[i] == fed, i == k) << c.what << ": value " << i;
            EXPECT_EQ(r.m_strFixedTime == fed, k == 0) << c.what;
            EXPECT_EQ(r.m_strUpper == fed, k == 1) << c.what;
            EXPECT_EQ(r.m_strLower == fed, k == 2) << c.what;
            break;
        }
        }
    }
}

TEST(PrintSetup, ChoosesOnlyAnInstalledPrinterForLaterJobs)
{
    printing::SetChosenPrinterName({});
    {
        platform::ScopedDialogScript script;
        script.Reject();
        EXPECT_FALSE(printing::RunPrintSetup(nullptr));
        ASSERT_EQ(script.Dialogs().size(), 1);
        EXPECT_TRUE(script.Dialogs()[0].startsWith("QPrintDialog")) << script.Dialogs()[0].toStdString();
    }
    EXPECT_TRUE(printing::ChosenPrinterName().isEmpty()) << "a cancelled set-up keeps the printer";

    // A printer chosen earlier that has since been removed is not asked for.
    printing::SetChosenPrinterName(QStringLiteral("a printer that was unplugged"));
    QPrinter printer(QPrinter::HighResolution);
    const QString before = printer.printerName();
    printing::UseChosenPrinter(printer);
    EXPECT_EQ(printer.printerName(), before);
    printing::SetChosenPrinterName({});
}

namespace {

struct EmptyJobCase
{
    const char *name;
    bool bSampleProject; // the sample project's blocks and screens, or an empty diagram
    int bDiagram, bParamList, bHmi;
    int nCommand;
    bool bPrinter;
};

class EmptyPrintJob : public ::testing::TestWithParam<EmptyJobCase>
{
};

} // namespace

TEST_P(EmptyPrintJob, SaysSoWithoutADialogOrAFile)
{
    const EmptyJobCase &c = GetParam();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    EditProject p = c.bSampleProject ? MakeSampleProject() : MakeEditProject(MakeTestModel(12, 16));
    CQuillPCView &v = *p.view;
    v.setWindowTitle("Pump station.kfb");
    v.m_bPrintDiagram = c.bDiagram;
    v.m_bPrintParamList = c.bParamList;
    v.m_bPrintHmi = c.bHmi;
    printing::SetDefaultPrinterOverride(c.bPrinter);
    bool bSaidWhy = false;
    {
        platform::ScopedDialogScript script;
        script.Then([&](QDialog &dialog) {
            if (const auto *box = qobject_cast<const CMessageBoxWindow *>(&dialog))
                bSaidWhy = box->Text() == platform::LoadResString(IDS_NOTHING_TO_PRINT);
            dialog.accept();
        });
        ASSERT_TRUE(v.OnCommand(c.nCommand));
        ASSERT_EQ(script.Dialogs().size(), 1) << script.Dialogs().join("; ").toStdString();
        EXPECT_FALSE(script.Dialogs()[0].startsWith("QPrint")) << script.Dialogs()[0].toStdString();
    }
    printing::SetDefaultPrinterOverride(std::nullopt);
    qputenv("HOME", oldHome);
    EXPECT_TRUE(bSaidWhy);
    EXPECT_FALSE(platform::LoadResString(IDS_NOTHING_TO_PRINT).isEmpty());
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Printouts, EmptyPrintJob,
    ::testing::Values(EmptyJobCase{"NoneChosenToPdf", true, 0, 0, 0, ID_FILE_PRINT, false},
                      EmptyJobCase{"NoneChosenToPrinter", true, 0, 0, 0, ID_FILE_PRINT, true},
                      EmptyJobCase{"NoneChosenPreview", true, 0, 0, 0, ID_FILE_PRINT_PREVIEW, true},
                      EmptyJobCase{"OnlyTheListOfAnEmptyDiagram", false, 0, 1, 0, ID_FILE_PRINT, false}),
    [](const ::testing::TestParamInfo<EmptyJobCase> &info) { return std::string(info.param.name); });
