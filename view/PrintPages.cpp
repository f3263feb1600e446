// The view's print operations: preparing a job, printing one page (diagram page, parameter
// list page or HMI page, each inside the page frame) and ending the job.
//
// Printing never changes the live diagram: diagram pages are drawn from copies of the blocks,
// wires and text boxes (their drawing sets page-mode and page fields and may route wires),
// and the HMI page renders the blocks' screens apart instead of filling the view's LCD.

#include "app/Version.h"
#include "hmi/HmiRender.h"
#include "model/Blocks.h"
#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/PrintInfo.h"
#include "view/PrintLayout.h"
#include "view/PrintParamList.h"
#include "view/PrintRender.h"
#include "view/QuillPCView.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <map>

namespace {

// The page a diagram element lies on, by the rule every drawing applies.
int PageOfY(int y)
{
    return y / printing::kDiagramPageHeight + 1;
}

// Picture of the blocks that draw themselves on the screen (inputs with values, PWM, timers,
// counters, clocks, comparators and junctions). The printer's block drawing knows only the
// pictures of the plain blocks, and without these a printed timer would be a name over empty
// paper with wires running into nothing. 0 for every other block.
int SelfDrawnPicture(const CItemBase &item)
{
    switch (item.m_nType) {
    case ITEM_AINPUT:
        return IDB_AINPUT;
    case ITEM_HSINPUT:
        return IDB_HSINPUT;
    case ITEM_PWM:
        return PictureByState(item.m_nState, item.m_bStateAlt, IDB_PWM_OFF, IDB_PWM_ON, IDB_PWM_ALT);
    case ITEM_RTC:
        return PictureByState(item.m_nState, item.m_bStateAlt, IDB_RTC_OFF, IDB_RTC_ON, IDB_RTC_ALT);
    case ITEM_TIMER:
        return static_cast<const CTimer &>(item).PictureIdFor();
    case ITEM_COUNTER:
        return static_cast<const CCounter &>(item).PictureIdFor();
    case ITEM_ANALOG_COMPARE:
        return static_cast<const CAnalogCompare &>(item).PictureIdFor();
    case ITEM_SPLIT:
        return static_cast<const CSplitBlock &>(item).PictureIdFor();
    default:
        return 0;
    }
}

// Draws those pictures for the blocks of one printed page, placed and sized as the printer's
// block drawing places the others: 48 x 48 picture pixels on a 60 unit square, a junction's
// 48 x 24 on 48 x 24 units.
void PrintSelfDrawnPictures(CDC &dc, const CItemList &items, int nPage, int nMargin, float fScale)
{
    const double pageTop = (nPage - 1) * static_cast<double>(printing::kDiagramPageHeight);
    for (const auto &item : items) {
        if (item->m_nPage != nPage && item->m_nPage2 != nPage)
            continue;
        const int id = SelfDrawnPicture(*item);
        if (id == 0)
            continue;
        const QImage picture = modeldraw::PrintedBlockPicture(id);
        if (picture.isNull())
            continue;
        const bool bJunction = item->m_nType == ITEM_SPLIT;
        const int srcW = 48;
        const int srcH = bJunction ? 24 : 48;
        const double w = bJunction ? 48 : 60;
        const double h = bJunction ? 24 : 60;
        dc.StretchBlt(platform::Trunc(nMargin + fScale * item->m_nX), platform::Trunc(fScale * (item->m_nY - pageTop)),
                      platform::Trunc(fScale * w), platform::Trunc(fScale * h), picture, 0, 0, srcW, srcH,
                      RasterOp::SrcAnd);
    }
}

} // namespace

printing::PrintSections CQuillPCView::GetPrintSections() const
{
    printing::PrintSections sections;
    sections.diagramPages = m_bPrintDiagram ? m_nPages : 0;
    sections.paramPages = m_bPrintParamList ? m_nParamPages : 0;
    sections.hmi = m_bPrintHmi != 0;
    return sections;
}

int CQuillPCView::OnPreparePrinting(CPrintInfo *pInfo)
{
    g_printOrder.clear();
    g_paramPageEnds.clear();
    g_paramListPages.clear();

    // The order and its pages are built for every job, with or without a default printer,
    // so that no page reads the page ends of an earlier job.
    BuildPrintOrder();
    PaginateParamList();
    m_nParamPages = static_cast<int>(g_paramPageEnds.size());
    m_nParamPage = 0;

    if (QPrinter *printer = pInfo->m_pPrinter) {
        // What a PDF file names as its title and creator, and a printer queue as the job.
        printer->setDocName(PrintDocumentName());
        printer->setCreator(app::ProgramName());
        printer->setPageOrientation(QPageLayout::Landscape);
        printer->setPageSize(QPageSize(QPageSize::A4));
        // A PDF page keeps the border a printer cannot print on, so it looks like the sheet.
        if (printer->outputFormat() == QPrinter::PdfFormat)
            printer->setPageMargins(QMarginsF(5, 5, 5, 5), QPageLayout::Millimeter);
        if (printer->outputFormat() == QPrinter::NativeFormat && !printer->isValid()) {
            ShowPrintMessage(62105);
            return 0;
        }
    }
    pInfo->SetMaxPage(GetPrintSections().PageCount());
    return DoPreparePrinting(pInfo);
}

void CQuillPCView::OnBeginPrinting(CDC * /*pDC*/, CPrintInfo * /*pInfo*/)
{
}

void CQuillPCView::OnPrint(CDC *pDC, CPrintInfo *pInfo)
{
    if (!pDC || !pInfo)
        return;
    const int page = pInfo->m_nCurPage;
    const CRect rect = pInfo->m_rectDraw;
    const printing::PageGeometry g = printing::PageGeometry::FromRect(rect.right, rect.bottom);
    const printing::PageContent content = GetPrintSections().Classify(page);

    // Nothing of a page lands past its drawing rectangle: diagram content that reaches beyond it
    // would print on the sheet's border (a PDF page has one), and the frame's blank bands reach
    // past it too, which a print preview shows as white strips beside the sheet. The frame then
    // blanks the margins inside the rectangle.
    pDC->SelectClipRgn(QRegion(0, 0, rect.right, rect.bottom));
    if (content.kind == printing::PageKind::Diagram)
        PrintDiagramPage(pDC, g.M, g.T, g.S, content.index);

    PrintPageFrame(pDC, g.M, g.M, g.T, g.T, rect, g.S, page);

    if (content.kind == printing::PageKind::ParamList) {
        const int k = content.index;
        m_nParamPage = k;
        m_nParamFirst = k == 1 ? 0 : g_paramPageEnds[static_cast<std::size_t>(k - 2)] + 1;
        m_nParamEnd = g_paramPageEnds[static_cast<std::size_t>(k - 1)] + 1;
        PrintParamList(pDC, g.M, g.M, g.T, g.T, rect, g.S);
    } else if (content.kind == printing::PageKind::Hmi) {
        PrintHmiScreens(pDC, g.M, g.M, g.T, g.T, rect, g.S);
    }
    pDC->SelectNoClip();
}

void CQuillPCView::OnEndPrinting(CDC * /*pDC*/, CPrintInfo * /*pInfo*/)
{
    // The pages were drawn from copies, so no page-mode flag of the live diagram is set.
    SetFramePrintPreview(false);
}

void CQuillPCView::PrintDiagramPage(CDC *pDC, int nMargin, int nTop, float fScale, int nPage)
{
    // The page flags and page numbers are set on a copy: printing leaves the live diagram as it is.
    CDiagram page(*this);
    if (!m_texts.IsEmpty()) {
        CTextBoxList &texts = page.m_texts;
        for (CTextBox &box : texts) {
            box.m_bSelected = 0;
            box.m_bPageMode = 1;
            box.m_nPage = PageOfY(box.m_nY);
        }
        texts.DrawPage(pDC, nPage, 0, -nTop, -nMargin, -nTop, fScale);
    }

    if (!m_items.IsEmpty()) {
        CItemList &items = page.m_items;
        for (int i = 0; i < items.GetCount(); ++i) {
            CItemBase *copy = items.GetAt(i);
            const CItemBase *live = m_items.GetAt(i);
            if (!copy || !live)
                continue;
            copy->m_bSelected = 0;
            copy->m_bPageMode = 1;
            copy->m_nPage = PageOfY(copy->m_nY);
            // The second page the screen has found for the block; a block that reaches over
            // its page's bottom edge prints on the next page as well.
            copy->m_nPage2 = live->m_nPage2;
            if (copy->m_nY + copy->Height() > copy->m_nPage * printing::kDiagramPageHeight)
                copy->m_nPage2 = copy->m_nPage + 1;
        }
        items.PrintPage(pDC, nPage, 0, -nTop, -nMargin, -nTop, fScale);
        PrintSelfDrawnPictures(*pDC, items, nPage, nMargin, fScale);
    }

    if (!m_wires.IsEmpty()) {
        CWireList &wires = page.m_wires;
        const CPinList &pins = page.m_pins;
        for (CWire &wire : wires) {
            wire.m_bSelected = 0;
            wire.m_bPageMode = 1;
            const CPinInfo *from = pins.FindById(wire.m_nFromPin);
            const CPinInfo *to = pins.FindById(wire.m_nToPin);
            wire.m_nFromPage = from ? PageOfY(from->m_nY) : 0;
            wire.m_nToPage = to ? PageOfY(to->m_nY) : 0;
        }
        // A wire from one page to another is cut where the page's blocks end: run on to the page
        // line, it would end on the title block's top line (or start on the frame's) as if it
        // were wired to it.
        CWireList within;
        CWireList across;
        for (const CWire &wire : wires)
            (wire.m_nFromPage == wire.m_nToPage ? within : across).Add(wire);
        within.DrawPage(pDC, nPage, 0, -nTop, pins, -nMargin, -nTop, fScale);
        if (!across.IsEmpty()) {
            QRegion pageClip;
            const bool bClipped = pDC->GetClipRgn(pageClip);
            const CRect area = diagram::PageBlockArea(0);
            const int top = nTop + platform::Trunc(fScale * area.top);
            const int bottom = platform::Trunc(fScale * area.bottom);
            pDC->SelectClipRgn(QRegion(0, top, 1 << 24, std::max(0, bottom - top)),
                               Qt::IntersectClip);
            across.DrawPage(pDC, nPage, 0, -nTop, pins, -nMargin, -nTop, fScale);
            if (bClipped)
                pDC->SelectClipRgn(pageClip);
            else
                pDC->SelectNoClip();
        }

        if (nPage >= 1 && nPage <= static_cast<int>(m_junctionDots.size())) {
            const QBrush oldBrush = pDC->SelectBrush(QBrush(Qt::black));
            const int pageTop = (nPage - 1) * printing::kDiagramPageHeight;
            for (const CPoint &dot : m_junctionDots[static_cast<std::size_t>(nPage - 1)]) {
                const double y = dot.y - pageTop;
                const double x = dot.x;
                pDC->Ellipse(platform::Trunc(nMargin + fScale * (x - 3)), platform::Trunc(fScale * (y - 3)),
                             platform::Trunc(nMargin + fScale * (x + 3)), platform::Trunc(fScale * (y + 3)));
            }
            pDC->SelectBrush(oldBrush);
        }
    }
}

void CQuillPCView::PrintPageFrame(CDC *pDC, int /*nRightMargin*/, int /*nLeftMargin*/, int /*nTopMargin*/,
                                  int /*nBottomMargin*/, CRect rect, float /*fScale*/, int nPage)
{
    if (!pDC)
        return;
    printing::TitleBlockTexts texts;
    const int labels[7] = {62198, 62199, 62200, 62201, 62202, 62203, 62204};
    for (std::size_t i = 0; i < texts.labels.size(); ++i)
        texts.labels[i] = platform::LoadResString(labels[i]);
    for (std::size_t i = 0; i < texts.info.size(); ++i)
        texts.info[i] = m_strProjectInfo[i];
    printing::DrawPageFrame(*pDC, printing::PageGeometry::FromRect(rect.right, rect.bottom), texts, nPage);
}

printing::LcdSources CQuillPCView::PrintLcdSources() const
{
    printing::LcdSources sources;
    // The same few characters fill most screens: load each picture once per page.
    auto cache = std::make_shared<std::map<int, QImage>>();
    sources.bitmap = [cache](int code) {
        auto it = cache->find(code);
        if (it == cache->end())
            it = cache->emplace(code, platform::CurrentLibrary().LoadBitmap(code)).first;
        return it->second;
    };
    sources.glyph = [this](int lead, int index) -> const unsigned char * {
        if (lead == printing::kLeadFixedGlyph && index >= 0 && index < static_cast<int>(g_hzGlyphs.size()))
            return g_hzGlyphs[static_cast<std::size_t>(index)].data();
        if (lead == printing::kLeadUserGlyph && index >= 0 && index < static_cast<int>(m_userGlyphs.size()))
            return m_userGlyphs[static_cast<std::size_t>(index)].data();
        return nullptr; // an index outside its table prints blank
    };
    return sources;
}

std::array<printing::LcdScreen, printing::kHmiScreens> CQuillPCView::HmiPrintScreens() const
{
    std::array<printing::LcdScreen, printing::kHmiScreens> screens;
    // Each screen prints as the LCD shows it: with its live values while the diagram runs,
    // otherwise as the stopped controller shows it (the editor opens a screen the same way), so
    // a reference stored by an older editor prints as the LCD shows it too.
    const hmi::DiagramValueSource values = m_panel.HmiValueSource();
    for (int n = 1; n <= printing::kHmiScreens; ++n) {
        printing::LcdScreen &cells = screens[static_cast<std::size_t>(n - 1)];
        cells.fill(printing::kBlankCell);
        if (const CHMI *screen = hmi::FindHmiBlock(m_items, n)) {
            const hmi::CellCodes shown = hmi::RenderCells(*screen, values);
            std::copy_n(shown.begin(), cells.size(), cells.begin());
        }
    }
    return screens;
}

void CQuillPCView::PrintHmiScreens(CDC *pDC, int nRightMargin, int nLeftMargin, int nTopMargin, int nTextTop,
                                   CRect rect, float fScale)
{
    if (!pDC)
        return;
    printing::DrawHmiScreens(*pDC, nRightMargin, nLeftMargin, nTopMargin, nTextTop, rect, fScale, HmiPrintScreens(),
                             PrintLcdSources());
}

void CQuillPCView::PrintLcdCell(CDC *pDC, int x, int y, int nLead, int nCode, float fScale)
{
    if (pDC)
        printing::DrawLcdCell(*pDC, x, y, nLead, nCode, fScale, PrintLcdSources());
}
