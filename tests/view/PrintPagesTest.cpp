/*
 * Builds a view with a document and model in memory, adds blocks straight to its item list, plans
 * a print job and checks both the plan and the drawn pages. BuildPrintOrder fills the global
 * g_printOrder; PreparePrintPages returns the page count and leaves the list pages in
 * g_paramListPages and g_paramPageEnds. These globals are not part of the view, so a test makes
 * the planning call for its own items before it reads them or draws a single page. Pages are drawn
 * through OnPrint on a recording device, RenderPrintPage into an image or PrintToPdf into a file,
 * and the dialog tests run the print commands with scripted answers.
 */
#include "app/QuillPCDoc.h"
#include "model/Blocks.h"
#include "model/ItemFactory.h"
#include "model/OperandTable.h"
#include "platform/Dc.h"
#include "platform/DialogRunner.h"
#include "platform/ResourceLibrary.h"
#include "view/PrintInfo.h"
#include "view/PrintJob.h"
#include "view/PrintLayout.h"
#include "view/PrintParamList.h"
#include "view/PrintRender.h"
#include "view/QuillPCView.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QSpinBox>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QTemporaryDir>
#include <QTextItem>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A paint device that keeps what is drawn on it: the texts with their positions and the
// rectangles of the pictures, so tests can read a printed page without rasterising it.
class RecordingEngine : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from emulating missing ones, which would turn the
    // calls into other primitives before they reach the recorder.
    RecordingEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    // Pen, brush, font and transform changes are dropped, so the records hold bare coordinates and
    // cannot tell a test about colours or line widths.
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &r, const QPixmap &, const QRectF &) override { images.push_back(r); }
    void drawImage(const QRectF &r, const QImage &, const QRectF &, Qt::ImageConversionFlags) override
    {
        images.push_back(r);
    }
    // The position QPainter passes for a text is the left end of its baseline, not its top corner.
    // Tests therefore look for y somewhere inside a row rather than at the row's top.
    void drawTextItem(const QPointF &p, const QTextItem &item) override { texts.push_back({p, item.text()}); }
    void drawPath(const QPainterPath &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    void drawPolygon(const QPoint *, int, PolygonDrawMode) override {}
    void drawLines(const QLineF *lines, int count) override
    {
        // The parameter hides the member of the same name, so this-> is needed to reach the
        // recorded list.
        for (int i = 0; i < count; ++i)
            this->lines.push_back(lines[i]);
    }
    void drawLines(const QLine *lines, int count) override
    {
        for (int i = 0; i < count; ++i)
            this->lines.push_back(QLineF(lines[i]));
    }
    void drawRects(const QRectF *rects, int count) override { fills.insert(fills.end(), rects, rects + count); }
    void drawRects(const QRect *rects, int count) override
    {
        for (int i = 0; i < count; ++i)
            fills.push_back(QRectF(rects[i]));
    }
    void drawEllipse(const QRectF &) override {}
    void drawEllipse(const QRect &) override {}
    Type type() const override { return QPaintEngine::User; }

    struct Text
    {
        QPointF pos;
        QString text;
    };
    std::vector<Text> texts;
    std::vector<QRectF> images;
    std::vector<QRectF> fills; // filled rectangles: a picture on paper is drawn as its cells
    std::vector<QLineF> lines;

    const Text *Find(const QString &text) const
    {
        for (const Text &t : texts)
            if (t.text == text)
                return &t;
        return nullptr;
    }
};

// Gives QPainter a page of a chosen pixel size that feeds a RecordingEngine. The size in
// millimetres and the resolution are fixed and do not follow the width and height passed in.
class RecordingDevice : public QPaintDevice
{
public:
    RecordingDevice(int w, int h) : m_w(w), m_h(h) {}
    ~RecordingDevice() override = default;
    QPaintEngine *paintEngine() const override { return &m_engine; }
    RecordingEngine &Engine() { return m_engine; }

protected:
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth:
            return m_w;
        case PdmHeight:
            return m_h;
        case PdmWidthMM:
            return 297;
        case PdmHeightMM:
            return 210;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 600;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return 1 << 24;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // Qt divides this metric by the same scale factor to get the fractional pixel ratio,
            // so returning the factor means a ratio of 1. The default branch's 0 would make the
            // ratio zero.
            return static_cast<int>(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    int m_w;
    int m_h;
    // Mutable because paintEngine() is const in Qt's interface but has to hand out a pointer
    // through which the engine can be changed.
    mutable RecordingEngine m_engine;
};

// A text string of a PDF's information dictionary as Qt writes it: UTF-16, high byte first, after
// the byte order mark, with the string's delimiters escaped.
QByteArray PdfText(const QString &text)
{
    // The opening bracket is the string's own delimiter and stays unescaped, like the closing one
    // added at the end.
    QByteArray out("(\xfe\xff");
    for (const QChar c : text) {
        // The escape test runs on single bytes, not on characters. 'P' becomes 00 50, '(' becomes
        // 00 5C 28, and a character whose high byte happens to be 28 gets a backslash in front of
        // that byte too.
        for (const char byte : {static_cast<char>(c.unicode() >> 8), static_cast<char>(c.unicode() & 0xff)}) {
            if (byte == '(' || byte == ')' || byte == '\\')
                out += '\\';
            out += byte;
        }
    }
    return out + ')';
}

class PrintTest : public ::testing::Test
{
protected:
    // The model's counts are set before the view receives the document, so anything the view takes
    // from the model at that moment already sees them. Eight inputs is the number the order tests
    // rely on.
    void SetUp() override
    {
        m_doc = std::make_unique<CQuillPCDoc>();
        CModelInfo &model = *m_doc->m_pModel;
        model.m_nInputs = 8;
        model.m_nAnalogInputs = 2;
        model.m_nOutputs = 4;
        model.m_nX = 4;
        model.m_nY = 4;
        model.m_nL = 2;
        model.m_nH = 15;
        model.m_nMarkers = 15;
        model.m_nNMarkers = 15;
        model.m_nPwm = 2;
        model.m_nShift = 1;
        model.m_nFastInputs = 2;
        m_view.SetDocument(m_doc.get());
    }

    // Puts a block into the view without the placement code, so a test can choose a name, position
    // or order that placing by mouse would not give. This function adds no pins. The view owns the
    // block and the returned pointer only borrows it; a type that cannot be created fails the test
    // and yields null.
    CItemBase *Add(int type, const std::string &name, int x = 100, int y = 100, const std::string &comment = {})
    {
        std::unique_ptr<CItemBase> item = type == ITEM_SPLIT ? NewBlockOfType(type) : m_view.CreateItem(type);
        if (!item) {
            ADD_FAILURE() << "no block of type " << type;
            return nullptr;
        }
        item->m_strName = name;
        item->m_strComment = comment;
        item->m_nX = x;
        item->m_nY = y;
        // Taken before the move, since the unique_ptr is empty afterwards.
        CItemBase *raw = item.get();
        m_view.m_items.Add(std::move(item));
        return raw;
    }

    std::vector<std::string> PrintedNames() const
    {
        // g_printOrder holds indexes into the view's item list, so it has to be rebuilt after
        // items are added and before the names are read.
        std::vector<std::string> names;
        for (const int i : g_printOrder)
            names.push_back(m_view.m_items.GetAt(i)->m_strName);
        return names;
    }

    // Declared before the view so that it is destroyed after it: the view keeps a plain pointer to
    // the document.
    std::unique_ptr<CQuillPCDoc> m_doc;
    CQuillPCView m_view;
};

} // namespace

TEST_F(PrintTest, OrderListsOperandsByKindThenConstantsThenFunctionBlocks)
{
    // The blocks go in shuffled, so the expected list can only come from sorting. B02 is an OR and
    // B10 an AND, which shows that function blocks are ordered by name and not by type or by order
    // of adding.
    Add(ITEM_AND, "B10");
    Add(ITEM_OR, "B02");
    Add(ITEM_HIGH, "High03");
    Add(ITEM_OUTPUT, "Q01");
    Add(ITEM_LOW, "Low01");
    Add(ITEM_HIGH, "High01");
    Add(ITEM_INPUT, "I02");
    Add(ITEM_LINK, "L01");
    Add(ITEM_HMI, "H01");
    Add(ITEM_MARKER, "M01");
    Add(ITEM_INPUT, "I01");
    Add(ITEM_HIGH, "High02");
    // Fourteen blocks are added but thirteen names are expected: a split block takes no part in
    // the print order.
    Add(ITEM_SPLIT, "101");
    Add(ITEM_INPUT, "I09"); // beyond the model's eight inputs by number: listed last
    m_view.BuildPrintOrder();
    EXPECT_EQ(PrintedNames(), (std::vector<std::string>{"I01", "I02", "Q01", "L01", "H01", "M01", "High01",
                                                        "High02", "High03", "Low01", "B02", "B10", "I09"}));
}

TEST_F(PrintTest, OrderFollowsTheOperandTableNames)
{
    // An 8-input model whose last inputs are I09 and I0A.
    m_doc->m_pOperandTable = std::make_unique<COperandTable>(8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
    // The place in this list decides the order, not the number in the name. I0A stands eighth and
    // is therefore known, while I07 has no place although its number is below eight.
    m_doc->m_pOperandTable->Group(KIND_I).m_names = {"I01", "I02", "I03", "I04", "I05", "I06", "I09", "I0A"};
    Add(ITEM_INPUT, "I0A");
    Add(ITEM_INPUT, "I01");
    Add(ITEM_INPUT, "I07"); // not an operand of this model: listed after the others
    m_view.BuildPrintOrder();
    EXPECT_EQ(PrintedNames(), (std::vector<std::string>{"I01", "I0A", "I07"}));
}

TEST_F(PrintTest, ThirtyBlocksMakeTwoListPages)
{
    // A gate without a comment takes one row and a page holds 22, so positions 0 to 21 fill the
    // first list page and 22 to 29 the second.
    for (int k = 1; k <= 30; ++k)
        Add(ITEM_AND, (k < 10 ? "B0" : "B") + std::to_string(k));
    // One diagram page, two list pages and the HMI page.
    EXPECT_EQ(m_view.PreparePrintPages(), 1 + 2 + 1);
    EXPECT_EQ(m_view.m_nParamPages, 2);
    // Each entry is the print-order position of the last block on that list page, inclusive.
    EXPECT_EQ(g_paramPageEnds, (std::vector<int>{21, 29}));
}

TEST_F(PrintTest, RowsOfABlockCountItsCommentLines)
{
    // A PWM block has one row for each of its eight settings. A ten-byte comment adds a single
    // row, giving nine.
    CItemBase *pwm = Add(ITEM_PWM, "P01");
    EXPECT_EQ(printing::MakeParamEntry(*pwm, m_view).Rows(), 8);
    pwm->m_strComment = std::string(10, 'c');
    EXPECT_EQ(printing::MakeParamEntry(*pwm, m_view).Rows(), 9);
    // 130 bytes hold two full lines of sixty and a rest of ten, so three comment rows; with the
    // gate's own row that makes four.
    CItemBase *gate = Add(ITEM_AND, "B01", 100, 100, std::string(130, 'x'));
    EXPECT_EQ(printing::MakeParamEntry(*gate, m_view).Rows(), 4);
    // Sixty bytes print on one line but take two rows, the second left blank.
    gate->m_strComment = std::string(60, 'x');
    EXPECT_EQ(printing::MakeParamEntry(*gate, m_view).Rows(), 3);
    EXPECT_EQ(printing::MakeParamEntry(*gate, m_view).comment.size(), 1u);
}

TEST_F(PrintTest, BlockTallerThanAPageContinuesOnTheNextPages)
{
    // B02 is taller than the 22 rows of a page, so it does not share the first page with B01,
    // which ends after one row. B02 starts on a fresh page and B03 follows its remainder on the
    // third.
    Add(ITEM_AND, "B01");
    Add(ITEM_AND, "B02", 100, 100, std::string(1500, 'x')); // 1 + 25 rows
    Add(ITEM_AND, "B03");
    m_view.PreparePrintPages();
    // An assert, because the lines below index the vector and must not run on a shorter one.
    ASSERT_EQ(g_paramListPages.size(), 3u);
    EXPECT_EQ(g_paramListPages[0], (printing::ParamListPage{0, 0, 0, 1}));
    EXPECT_EQ(g_paramListPages[1], (printing::ParamListPage{1, 0, 1, 22}));
    // The fields are first block, first row in it, last block and end row in the last block. This
    // page resumes B02 at row 22 and ends after row 1 of B03.
    EXPECT_EQ(g_paramListPages[2], (printing::ParamListPage{1, 22, 2, 1}));
    // The middle page ends inside B02, so its entry is 1 although that block goes on to the next
    // page.
    EXPECT_EQ(g_paramPageEnds, (std::vector<int>{0, 1, 2}));
}

TEST_F(PrintTest, SettingsTextsOfTimersCountersAndComparators)
{
    // The casts are unchecked and hold because each type constant passed to Add creates the class
    // named beside it.
    auto *timer = static_cast<CTimer *>(Add(ITEM_TIMER, "B01"));
    timer->m_nMode = 1;
    timer->m_fPreset1 = 2.5f;
    printing::ParamEntry e = printing::MakeParamEntry(*timer, m_view);
    // The expected words are loaded from the same resources as the printed ones, so rewording a
    // resource does not break the test; the brackets and colon are fixed here.
    EXPECT_EQ(e.kind, platform::LoadResString(61557) + "(" + platform::LoadResString(61447) + "):");
    EXPECT_EQ(e.settings.at(0), "2.50" + platform::LoadResString(61471));
    EXPECT_TRUE(e.settings2.isEmpty());
    // In mode 1 the second settings text is empty, while mode 6 prints the second preset as well.
    // With time base 3 the fraction is cut off, not rounded: 7.9 prints as 7.
    timer->m_nMode = 6;
    timer->m_nTimeBase2 = 3;
    timer->m_fPreset2 = 7.9f;
    e = printing::MakeParamEntry(*timer, m_view);
    EXPECT_EQ(e.settings2, "7" + platform::LoadResString(61479));

    auto *counter = static_cast<CCounter *>(Add(ITEM_COUNTER, "B02"));
    counter->m_nMode = 7;
    counter->m_fFixedTime = 1.5f;
    counter->m_nUpper = 100;
    counter->m_nLower = 5;
    // In mode 7 the fixed time comes first with two decimals, then the upper and the lower limit,
    // separated by two spaces.
    EXPECT_EQ(printing::MakeParamEntry(*counter, m_view).settings.at(0), "1.50S  100  5");

    auto *cmp = static_cast<CAnalogCompare *>(Add(ITEM_ANALOG_COMPARE, "B03"));
    cmp->m_fRef = 2.5f;
    // The reference as the LCD and the dialog show it, two digits before the point and two after.
    EXPECT_EQ(printing::MakeParamEntry(*cmp, m_view).settings.at(0), "02.50V");
    cmp->m_fRef = 10.0f;
    EXPECT_EQ(printing::MakeParamEntry(*cmp, m_view).settings.at(0), "10.00V");

    auto *rtc = static_cast<CRTC *>(Add(ITEM_RTC, "B04"));
    rtc->m_nMode = 2;
    rtc->m_nOnMonth = 3;
    rtc->m_nOnDay = 7;
    // The 3.7 is the month and day set above, printed without leading zeros. The other parts come
    // from fields the test leaves at their defaults.
    EXPECT_EQ(printing::MakeParamEntry(*rtc, m_view).settings.at(0), "03-03  3.7  1.1");

    auto *pwm = static_cast<CPWM *>(Add(ITEM_PWM, "P01"));
    pwm->m_nLow[7] = 40;
    pwm->m_nHigh[7] = 9;
    e = printing::MakeParamEntry(*pwm, m_view);
    ASSERT_EQ(e.settings.size(), 8u);
    // The array index counts from 0 and the printed number from 1, so index 7 appears as pwm8, low
    // value before high.
    EXPECT_EQ(e.settings[7], "pwm8: 40 9");
}

TEST_F(PrintTest, JobPagesFollowThePrintOptions)
{
    m_view.m_nPages = 3;
    for (int k = 1; k <= 30; ++k)
        Add(ITEM_AND, (k < 10 ? "B0" : "B") + std::to_string(k));
    // Three diagram pages, two list pages and the HMI page. The options are then switched off one
    // after another and stay off, so the count falls by three, two and one down to an empty job.
    EXPECT_EQ(m_view.PreparePrintPages(), 6);
    m_view.m_bPrintDiagram = 0;
    EXPECT_EQ(m_view.PreparePrintPages(), 3);
    m_view.m_bPrintParamList = 0;
    EXPECT_EQ(m_view.PreparePrintPages(), 1);
    m_view.m_bPrintHmi = 0;
    EXPECT_EQ(m_view.PreparePrintPages(), 0);
}

TEST_F(PrintTest, EmptyDiagramHasNoListPages)
{
    Add(ITEM_SPLIT, "101");
    // The only block is a split, which is not listed, so the job is the diagram page and the HMI
    // page.
    EXPECT_EQ(m_view.PreparePrintPages(), 2);
    EXPECT_EQ(m_view.m_nParamPages, 0);
    EXPECT_TRUE(g_paramPageEnds.empty());
}

TEST_F(PrintTest, TitleBlockCarriesProjectInformationAndPageNumber)
{
    m_view.m_nPages = 2;
    m_view.m_strProjectInfo = {"Pump station", "Line 3", "Drawn by K.", "Checked", "2026-12-12", "Rev B"};
    m_view.PreparePrintPages();

    RecordingDevice device(6800, 4800);
    {
        // The inner scope ends the painter before the recording is read. CDC only wraps the
        // painter, so it is declared after it and goes first.
        QPainter painter(&device);
        CDC dc(painter, true);
        CPrintInfo info;
        info.m_nCurPage = 2;
        info.m_rectDraw = CRect(0, 0, 6800, 4800);
        m_view.OnPrint(&dc, &info);
    }
    const RecordingEngine &rec = device.Engine();
    const printing::PageGeometry g = printing::PageGeometry::FromRect(6800, 4800);
    // The title block is 28 units high and ends at the bottom margin, in rows of 7 units. At this
    // size a unit is 23 pixels and the margin 46, so the first row starts at 4754 - 644 = 4110 and
    // ends at 4271.
    const double rowTop = (g.H - g.T) - 28 * g.v; // first title row
    const auto *project = rec.Find("Pump station");
    ASSERT_NE(project, nullptr);
    // 80 + 36 * 23 = 908 pixels from the left edge.
    EXPECT_NEAR(project->pos.x(), g.M + 36 * g.u, 1.0);
    EXPECT_GT(project->pos.y(), rowTop);
    EXPECT_LT(project->pos.y(), rowTop + 7 * g.v);
    for (const char *text : {"Line 3", "Drawn by K.", "Checked", "2026-12-12", "Rev B"})
        EXPECT_NE(rec.Find(text), nullptr) << text;
    const auto *page = rec.Find("2");
    ASSERT_NE(page, nullptr);
    // 80 + 226 * 23 = 5278. The column matters, since it shows that the "2" found is the one in
    // the page number field.
    EXPECT_NEAR(page->pos.x(), g.M + 226 * g.u, 1.0);
    EXPECT_NE(rec.Find(platform::LoadResString(62198)), nullptr);
}

TEST_F(PrintTest, ParamListPageHasHeaderAndOneRowPerBlock)
{
    Add(ITEM_INPUT, "I01", 100, 100, "start button");
    Add(ITEM_AND, "B01");
    m_view.m_bPrintDiagram = 0;
    // One list page and the HMI page, so page 1 of the job is the list.
    ASSERT_EQ(m_view.PreparePrintPages(), 2);

    RecordingDevice device(6800, 4800);
    {
        QPainter painter(&device);
        CDC dc(painter, true);
        CPrintInfo info;
        info.m_nCurPage = 1;
        info.m_rectDraw = CRect(0, 0, 6800, 4800);
        m_view.OnPrint(&dc, &info);
    }
    const RecordingEngine &rec = device.Engine();
    const printing::PageGeometry g = printing::PageGeometry::FromRect(6800, 4800);
    // Turns a text's baseline into a row number. A row is 7 * 23 = 161 pixels high, so a baseline
    // at 400 gives (400 - 46) / 161, cut to row 2. A missing text gives -1, which matches no row.
    const auto rowOf = [&](const QString &text) {
        const auto *t = rec.Find(text);
        return t ? static_cast<int>((t->pos.y() - g.T) / (7 * g.v)) : -1;
    };
    EXPECT_EQ(rowOf(platform::LoadResString(62195)), 0);
    EXPECT_EQ(rowOf("I01"), 1);
    EXPECT_EQ(rowOf("start button"), 2);
    EXPECT_EQ(rowOf("B01"), 3);
    // Printing a list page leaves its block range in the view, with the end one past the last
    // block: positions 0 and 1 give 0 and 2.
    EXPECT_EQ(m_view.m_nParamFirst, 0);
    EXPECT_EQ(m_view.m_nParamEnd, 2);
}

TEST_F(PrintTest, PrintJobLeavesTheLiveDiagramAsItWas)
{
    m_view.m_nPages = 2;
    CItemBase *a = Add(ITEM_INPUT, "I01", 100, 100);
    CItemBase *b = Add(ITEM_AND, "B01", 300, 650); // reaches into page 2
    Add(ITEM_OUTPUT, "Q01", 500, 800);
    // A selection lives in several places, the flag on each item and the index list with its count
    // and marker, so the test sets them together and compares flags and list after the job.
    a->m_bSelected = 1;
    b->m_bSelected = 1;
    m_view.m_selItems = {0, 1};
    m_view.m_nSelItems = 2;
    m_view.m_bHasSelection = 1;
    CTextBox box;
    box.m_nX = 50;
    box.m_nY = 900;
    box.m_strText = "note";
    box.m_bSelected = 1;
    m_view.m_texts.Add(box);
    CPinInfo out;
    out.m_nId = 1;
    out.m_nX = 160;
    out.m_nY = 130;
    out.m_nDirection = 1;
    CPinInfo in;
    in.m_nId = 2;
    in.m_nX = 300;
    in.m_nY = 680;
    m_view.m_pins.Add(out);
    m_view.m_pins.Add(in);
    CWire wire;
    wire.m_nFromPin = 1;
    wire.m_nToPin = 2;
    wire.m_strFrom = "I01";
    wire.m_strTo = "B01";
    wire.m_bSelected = 1;
    m_view.m_wires.Add(wire);
    // Neighbouring cells get different codes, 300 to 306 in turn, so a display that was cleared,
    // refilled or shifted by one cell would not compare equal.
    for (std::size_t i = 0; i < m_view.m_panel.m_lcd.size(); ++i)
        m_view.m_panel.m_lcd[i] = static_cast<LcdCode>(300 + i % 7);
    const auto lcdBefore = m_view.m_panel.m_lcd;

    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(m_view.PrintToPdf(dir.filePath("job with spaces.pdf")));

    EXPECT_EQ(a->m_bSelected, 1);
    EXPECT_EQ(b->m_bSelected, 1);
    // Q01 was not selected, so restoring must not simply set the flag on every block.
    EXPECT_EQ(m_view.m_items.GetAt(2)->m_bSelected, 0);
    EXPECT_EQ(m_view.m_selItems, (std::deque<int>{0, 1}));
    EXPECT_EQ(m_view.m_texts[0].m_bSelected, 1);
    EXPECT_EQ(m_view.m_wires[0].m_bSelected, 1);
    for (const auto &item : m_view.m_items) {
        EXPECT_EQ(item->m_bPageMode, 0);
        EXPECT_EQ(item->m_nPage, 0); // never drawn on the screen
    }
    EXPECT_EQ(m_view.m_texts[0].m_bPageMode, 0);
    EXPECT_EQ(m_view.m_wires[0].m_bPageMode, 0);
    EXPECT_TRUE(m_view.m_wires[0].m_points.empty()); // no route was stored in the live wire
    EXPECT_EQ(m_view.m_panel.m_lcd, lcdBefore);
}

TEST_F(PrintTest, PdfHoldsEveryPageOfTheJob)
{
    m_view.m_nPages = 3;
    for (int k = 1; k <= 30; ++k)
        Add(ITEM_AND, (k < 10 ? "B0" : "B") + std::to_string(k), 80 + 70 * (k % 12), 40 + 120 * (k / 12));
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("project.pdf");
    ASSERT_TRUE(m_view.PrintToPdf(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray pdf = file.readAll();
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    // The character after "/Page" is part of the search so that the page tree's "/Type /Pages" is
    // not counted. Three diagram pages, two list pages and the HMI page make six.
    EXPECT_EQ(pdf.count("/Type /Page\n") + pdf.count("/Type /Page\r") + pdf.count("/Type /Page "), 6);
}

TEST_F(PrintTest, UnwritablePdfReportsFailure)
{
    // The parent directory does not exist, so the file cannot be created, and the failure has to
    // come back as false.
    EXPECT_FALSE(m_view.PrintToPdf("/nonexistent directory/x.pdf"));
}

TEST_F(PrintTest, EveryKindOfPageRendersIntoAnImage)
{
    m_view.m_nPages = 1;
    Add(ITEM_INPUT, "I01", 100, 100, "start");
    Add(ITEM_AND, "B01", 300, 100);
    auto *hmi = static_cast<CHMI *>(Add(ITEM_HMI, "H01", 500, 100));
    hmi->m_cellAttr.fill(kLcdBlank);
    // A display code is the character plus 247, and 'A' is 65.
    hmi->m_cellAttr[0] = 312; // "A"
    // A wire with a junction dot: page 1 shows the dot whatever the blocks draw.
    CPinInfo out;
    out.m_nId = 1;
    out.m_nX = 160;
    out.m_nY = 130;
    out.m_nDirection = 1;
    // A copy, so both pins share y 130 and the wire between them runs level; id, x and direction
    // are then changed.
    CPinInfo in = out;
    in.m_nId = 2;
    in.m_nX = 300;
    in.m_nDirection = 0;
    m_view.m_pins.Add(out);
    m_view.m_pins.Add(in);
    CWire wire;
    wire.m_nFromPin = 1;
    wire.m_nToPin = 2;
    m_view.m_wires.Add(wire);
    m_view.m_junctionDots[0].push_back(CPoint(200, 130));
    ASSERT_EQ(m_view.PreparePrintPages(), 3);
    const QSize size(3508, 2480); // A4 at 300 dpi
    for (int page = 1; page <= 3; ++page) {
        const QImage image = m_view.RenderPrintPage(page, size);
        const printing::PageGeometry g = printing::PageGeometry::FromRect(size.width(), size.height());
        // Something dark inside the frame, above the title block: the page has content.
        int dark = 0;
        // Samples every second pixel in both directions. The ten-pixel inset keeps the frame lines
        // out and the stop at half height keeps the title block out, so neither can make a blank
        // page pass.
        for (int y = g.T + 10; y < g.H / 2; y += 2)
            for (int x = g.M + 10; x < g.W - g.M - 10; x += 2)
                dark += qGray(image.pixel(x, y)) < 128;
        EXPECT_GT(dark, 20) << "page " << page;
        // With this variable set to a directory the pages are also saved there for a look by eye;
        // the test result does not depend on it.
        if (qEnvironmentVariableIsSet("QUILL_PRINT_OUT"))
            image.save(QString("%1/page%2.png").arg(qEnvironmentVariable("QUILL_PRINT_OUT")).arg(page));
    }
}

// A setting fed by counter 12 prints as the LCD shows it, "CC", whichever form the stored cells
// hold: an older editor stored "C1" there.
TEST_F(PrintTest, TheHmiPagePrintsAReferenceAsTheLcdShowsIt)
{
    auto *timer = static_cast<CTimer *>(Add(ITEM_TIMER, "B01", 100, 100));
    timer->m_nNumber = 1;
    auto *counter = static_cast<CCounter *>(Add(ITEM_COUNTER, "B02", 300, 100));
    CPinInfo out;
    out.m_nId = 1;
    out.m_strOwner = "B02";
    out.m_strPin = "1";
    out.m_nDirection = 1;
    m_view.m_pins.Add(out);
    CPinInfo in;
    in.m_nId = 2;
    in.m_strOwner = "B01";
    in.m_strPin = "2";
    // Links the timer's pin 2 to the counter, by name and by its index 1 in the item list, since
    // the timer was added first.
    in.m_strPeer = "B02";
    in.m_nPeerIndex = 1;
    in.m_nPeerPin = 1;
    m_view.m_pins.Add(in);
    auto *hmi = static_cast<CHMI *>(Add(ITEM_HMI, "H01", 500, 100));
    const std::uint8_t line[] = {0xF0, 'T', '1', ' ', '1'};
    std::copy(std::begin(line), std::end(line), hmi->m_cellChar.begin());
    const std::vector<LcdCode> codes = {279, 'T' + 247, '1' + 247, 308, 'C' + 247, '1' + 247,
                                        279, 279,       279,       330, 348,       346};
    std::copy(codes.begin(), codes.end(), hmi->m_cellAttr.begin());

    // The HMI page comes last in a job, so the page count is also its page number.
    const int page = m_view.PreparePrintPages();
    const QSize size(1754, 1240);
    // Changes nothing but the counter's number and the stored character after the 'C' in cell 4,
    // so any difference between two images comes from these two.
    const auto print = [&](int number, LcdCode storedDigit) {
        counter->m_nNumber = number;
        hmi->m_cellAttr[5] = storedDigit;
        return m_view.RenderPrintPage(page, size);
    };
    const QImage olderForm = print(12, '1' + 247);
    const QImage lcdForm = print(12, 'C' + 247);
    EXPECT_TRUE(olderForm == lcdForm) << "the stored form does not change the printout";
    // Guards the comparison above: without it, a page that left the reference out would also give
    // two equal images.
    EXPECT_FALSE(olderForm == print(1, '1' + 247)) << "counter 12 does not print as counter 1";
}

TEST(PrintHmiPage, GlyphPairsDrawOnceAndLeadCodesWithoutIndexPrintBlank)
{
    std::array<printing::LcdScreen, printing::kHmiScreens> screens;
    // Blank cells get a picture from the bitmap source like any other character, so they count
    // among the drawn cells.
    for (auto &s : screens)
        s.fill(printing::kBlankCell);
    screens[0][0] = printing::kLeadFixedGlyph; // a glyph pair in cells 0 and 1
    screens[0][1] = 3;
    screens[0][11] = printing::kLeadUserGlyph; // last cell of line 0: its index is cell 12
    screens[0][12] = 0;
    screens[0][47] = printing::kLeadFixedGlyph; // no index cell left
    screens[1][5] = printing::kLeadUserGlyph;   // index outside the 40 user glyphs
    screens[1][6] = 40;

    static const unsigned char glyph[32] = {0xFF, 0xFF};
    int glyphCalls = 0;
    printing::LcdSources sources;
    sources.bitmap = [](int) {
        QImage image(10, 18, QImage::Format_RGB32);
        image.fill(Qt::black);
        return image;
    };
    // Counts the lookup before refusing it, so a pair with a bad index still shows up in
    // glyphCalls.
    sources.glyph = [&](int lead, int index) -> const unsigned char * {
        ++glyphCalls;
        if (lead == printing::kLeadUserGlyph && index >= 40)
            return nullptr;
        return glyph;
    };

    RecordingDevice device(6800, 4800);
    {
        QPainter painter(&device);
        CDC dc(painter, true);
        printing::DrawHmiScreens(dc, 80, 80, 46, 46, CRect(0, 0, 6800, 4800), 6.09f, screens, sources);
    }
    // Three lookups: the pairs at cells 0 and 11 of the first screen and the one at cell 5 of the
    // second. Of the 720 cells, each drawn pair saves one picture, the lone lead code in cell 47
    // draws none and the refused pair leaves two cells out, which makes five fewer.
    const RecordingEngine &rec = device.Engine();
    // 15 screens of 48 cells; screen 1 draws its two pairs once each and nothing for the lead code
    // in cell 47, screen 2 nothing for a pair whose index lies outside its table.
    EXPECT_EQ(glyphCalls, 3);
    // Glyph pairs are copied as images; a character picture is drawn as its cells, and the
    // test's pictures are solid, so each is one filled cell.
    EXPECT_EQ(static_cast<int>(rec.images.size() + rec.fills.size()), 15 * 48 - 5);
    // Captioned as the editor and the user guide name the screens: one hexadecimal digit.
    for (const char *caption : {"H01", "H09", "H0A", "H0F"})
        EXPECT_NE(rec.Find(caption), nullptr) << caption;
    for (const char *caption : {"H10", "H15", "H0G"})
        EXPECT_EQ(rec.Find(caption), nullptr) << caption;
    // Four horizontal and three vertical grid lines.
    EXPECT_EQ(rec.lines.size(), 7u);
}

TEST_F(PrintTest, PrintCommandWithoutPrinterWritesAPdfNamedAfterTheProject)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    // The PDF goes to the home directory, so HOME points at a temporary one during the command and
    // is put back afterwards.
    qputenv("HOME", home.path().toLocal8Bit());
    // False makes the program act as if there were no default printer, true as if there were one;
    // nullopt removes the override, which would otherwise carry over into later tests.
    printing::SetDefaultPrinterOverride(false);
    m_view.setWindowTitle("Pump station.kfb");
    Add(ITEM_AND, "B01");
    {
        platform::ScopedDialogScript script;
        // The answer is queued before the command, because OnFilePrint does not return until its
        // dialog has closed.
        script.Accept();
        m_view.OnFilePrint();
        ASSERT_EQ(script.Dialogs().size(), 1u);
        EXPECT_TRUE(script.Dialogs()[0].startsWith("QPrintDialog")) << script.Dialogs()[0].toStdString();
    }
    printing::SetDefaultPrinterOverride(std::nullopt);
    qputenv("HOME", oldHome);
    // The name is the window title with its .kfb ending replaced by .pdf.
    QFile pdf(home.filePath("Pump station.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    const QByteArray bytes = pdf.readAll();
    EXPECT_TRUE(bytes.startsWith("%PDF"));
    // The file names the project as its title and the program as its creator, as a PDF viewer's
    // document properties show them.
    EXPECT_TRUE(bytes.contains("/Title " + PdfText("Pump station"))) << "title";
    EXPECT_TRUE(bytes.contains("/Creator " + PdfText("QuillPC"))) << "creator";
}

TEST_F(PrintTest, PrintDialogOffersTheWholeRangeOfTheJob)
{
    printing::SetDefaultPrinterOverride(false);
    m_view.m_nPages = 3;
    m_view.m_bPrintParamList = 0;
    m_view.m_bPrintHmi = 0;
    // The start value -1 is no page number, so the checks fail if the callback never runs or the
    // field is not found.
    int from = -1;
    int to = -1;
    int shownTo = -1;
    {
        platform::ScopedDialogScript script;
        script.Then([&](QDialog &dialog) {
            // A reference cast throws if some other dialog opened, where a pointer would have to
            // be checked.
            auto &printDialog = dynamic_cast<QPrintDialog &>(dialog);
            from = printDialog.fromPage();
            to = printDialog.toPage();
            if (auto *field = dialog.findChild<QSpinBox *>(QStringLiteral("to")))
                shownTo = field->value();
        });
        script.Reject();
        m_view.OnFilePrint();
    }
    printing::SetDefaultPrinterOverride(std::nullopt);
    EXPECT_EQ(from, 1);
    EXPECT_EQ(to, 3);
    EXPECT_EQ(shownTo, 3) << "the dialog's own \"to\" field";
}

TEST_F(PrintTest, CancelledPrintDialogPrintsNothing)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    printing::SetDefaultPrinterOverride(false);
    {
        platform::ScopedDialogScript script;
        script.Reject();
        m_view.OnFilePrint();
    }
    printing::SetDefaultPrinterOverride(std::nullopt);
    qputenv("HOME", oldHome);
    // Looks for files of any name, so output under an unexpected name would be noticed too.
    EXPECT_TRUE(QDir(home.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(PrintTest, PrintCommandsAreOffWhileSimulatingOnlineOrInPanelMode)
{
    EXPECT_TRUE(m_view.OnUpdateFilePrint());
    // Sets one flag at a time and clears it at the end of the pass, so each flag must block the
    // commands on its own.
    for (int CQuillPCView::*flag : {&CQuillPCView::m_bSimulate, &CQuillPCView::m_bOnline, &CQuillPCView::m_bPanelMode}) {
        m_view.*flag = 1;
        EXPECT_FALSE(m_view.OnUpdateFilePrint());
        platform::ScopedDialogScript script; // a refused command opens no dialog
        m_view.OnFilePrint();
        m_view.OnFilePrintPreview();
        EXPECT_TRUE(script.Dialogs().isEmpty());
        m_view.*flag = 0;
    }
}

TEST_F(PrintTest, PreviewHidesTheFrameBarsOnlyWhileItShows)
{
    printing::SetDefaultPrinterOverride(true);
    std::vector<bool> calls;
    // The hook receives true when the preview opens and false when it closes. Comparing the whole
    // list also rules out repeated calls or a reversed order.
    printing::FramePreviewHook() = [&](CQuillPCView *, bool on) { calls.push_back(on); };
    Add(ITEM_AND, "B01");
    int previewPages = -1;
    {
        platform::ScopedDialogScript script;
        script.Then([&](QDialog &dialog) {
            if (auto *widget = dialog.findChild<QPrintPreviewWidget *>()) {
                // Generates the preview pages first, since pageCount() reports the pages already
                // generated.
                widget->updatePreview();
                previewPages = widget->pageCount();
            }
            dialog.accept();
        });
        m_view.OnFilePrintPreview();
        ASSERT_EQ(script.Dialogs().size(), 1u);
        EXPECT_TRUE(script.Dialogs()[0].startsWith("QPrintPreviewDialog")) << script.Dialogs()[0].toStdString();
    }
    // The hook holds a reference to the local list, so it is removed before the test function
    // returns.
    printing::FramePreviewHook() = nullptr;
    printing::SetDefaultPrinterOverride(std::nullopt);
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
    EXPECT_EQ(previewPages, 3); // diagram page, list page, HMI page
}
