// The print and print preview commands of the view and the page loop that drives the view's
// print operations onto a printer, a PDF file or an image.

#include "app/AppResources.h"
#include "app/MainFrame.h"
#include "app/MessageDlg.h"
#include "app/QuillPCDoc.h"
#include "platform/Dc.h"
#include "platform/DialogRunner.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/PrintInfo.h"
#include "view/PrintJob.h"
#include "view/QuillPCView.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStatusBar>
#include <QToolBar>

#include <optional>

namespace {

std::optional<bool> g_defaultPrinterOverride;
QString g_strChosenPrinter;

bool ChosenPrinterInstalled()
{
    return !g_strChosenPrinter.isEmpty() && !QPrinterInfo::printerInfo(g_strChosenPrinter).isNull();
}

// The printer of a print job and of its preview: the chosen printer, or without one the PDF file
// the job is written to, which the print dialog names.
void SetUpJobPrinter(QPrinter &printer, const QString &pdfPath)
{
    printing::UseChosenPrinter(printer);
    if (!printing::HasDefaultPrinter()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdfPath);
    }
}

} // namespace

namespace printing {

bool HasDefaultPrinter()
{
    if (g_defaultPrinterOverride)
        return *g_defaultPrinterOverride;
    return ChosenPrinterInstalled() || !QPrinterInfo::defaultPrinter().isNull();
}

QString ChosenPrinterName()
{
    return g_strChosenPrinter;
}

void SetChosenPrinterName(const QString &name)
{
    g_strChosenPrinter = name;
}

void UseChosenPrinter(QPrinter &printer)
{
    if (ChosenPrinterInstalled())
        printer.setPrinterName(g_strChosenPrinter);
}

bool RunPrintSetup(QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    UseChosenPrinter(printer);
    QPrintDialog dialog(&printer, parent);
    dialog.setWindowTitle(platform::LoadResString(ID_FILE_PRINT_SETUP).section(QLatin1Char('\n'), 1, 1));
    // Only the printer is chosen here: every job prints its own pages on landscape A4.
    dialog.setOptions(QAbstractPrintDialog::PrintDialogOptions());
    if (platform::RunModal(dialog) != QDialog::Accepted)
        return false;
    if (printer.outputFormat() != QPrinter::NativeFormat || printer.printerName().isEmpty())
        return false;
    g_strChosenPrinter = printer.printerName();
    return true;
}

void SetDefaultPrinterOverride(std::optional<bool> present)
{
    g_defaultPrinterOverride = present;
}

bool PrintPages(CQuillPCView &view, QPrinter &printer, CPrintInfo &info, bool beginAndEnd)
{
    const int first = std::max(info.m_nFromPage, 1);
    const int last = info.LastPage();
    QPainter painter;
    if (last >= first && !painter.begin(&printer))
        return false;
    std::optional<CDC> dc;
    if (painter.isActive())
        dc.emplace(painter, true);
    CDC *pDC = dc ? &*dc : nullptr;
    if (beginAndEnd)
        view.OnBeginPrinting(pDC, &info);
    for (int page = first; page <= last; ++page) {
        if (page > first)
            printer.newPage();
        info.m_nCurPage = page;
        info.m_rectDraw = CRect(0, 0, printer.width(), printer.height());
        if (pDC) {
            // A print preview records every sheet with a painter of its own that takes over the
            // page before's clip: each page starts unclipped, as a sheet of paper does.
            pDC->SelectClipRgn(QRegion(info.m_rectDraw.ToQRect()));
            pDC->SelectNoClip();
        }
        view.OnPrint(pDC, &info);
    }
    if (beginAndEnd)
        view.OnEndPrinting(pDC, &info);
    dc.reset();
    if (painter.isActive())
        painter.end();
    return true;
}

} // namespace printing

void CQuillPCView::ShowPrintMessage(int nStringId)
{
    CMessageDlg box(this);
    box.m_strText = platform::LoadResString(nStringId);
    box.DoModal();
}

int CQuillPCView::DoPreparePrinting(CPrintInfo *pInfo)
{
    // A job without a page would run the dialogs and then print nothing without a word.
    if (!pInfo->m_bDirect && pInfo->GetMaxPage() < 1) {
        ShowPrintMessage(IDS_NOTHING_TO_PRINT);
        return 0;
    }
    if (pInfo->m_bPreview || pInfo->m_bDirect || !pInfo->m_pPrinter)
        return 1;
    QPrinter *printer = pInfo->m_pPrinter;
    QPrintDialog dialog(printer, this);
    const int last = std::max(1, pInfo->GetMaxPage());
    dialog.setMinMax(1, last);
    // The dialog's "from" and "to" fields start at the printer's range, which is empty until set.
    printer->setFromTo(1, last);
    dialog.setOption(QAbstractPrintDialog::PrintToFile);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    if (platform::RunModal(dialog) != QDialog::Accepted)
        return 0;
    if (printer->printRange() == QPrinter::PageRange && printer->fromPage() > 0) {
        pInfo->m_nFromPage = printer->fromPage();
        pInfo->m_nToPage = printer->toPage();
    }
    return 1;
}

QString CQuillPCView::PrintDocumentName() const
{
    // The project window's title is its frame's, not the view's: the document names the project.
    const CQuillPCDoc *pDoc = GetDocument();
    QString name = pDoc && !pDoc->GetTitle().isEmpty() ? pDoc->GetTitle() : windowTitle();
    name.remove(QLatin1Char('*'));
    return QFileInfo(name.trimmed()).completeBaseName();
}

QString CQuillPCView::DefaultPdfPath() const
{
    QString name = PrintDocumentName();
    if (name.isEmpty())
        name = QStringLiteral("project");
    return QDir(app::ProposedFolder(GetDocument())).filePath(name + QStringLiteral(".pdf"));
}

void CQuillPCView::OnFilePrint()
{
    if (!OnUpdateFilePrint())
        return;
    QPrinter printer(QPrinter::HighResolution);
    SetUpJobPrinter(printer, DefaultPdfPath());
    CPrintInfo info;
    info.m_pPrinter = &printer;
    if (!OnPreparePrinting(&info))
        return;
    if (!printing::PrintPages(*this, printer, info, true))
        ShowPrintMessage(62105);
}

void CQuillPCView::OnFilePrintPreview()
{
    if (!OnUpdateFilePrint())
        return;
    // The preview shows the sheets of the very job printing runs, on the same printer: without a
    // printer that is the PDF file printing would write, which is always there. Only when there is
    // no output device at all is there nothing to show.
    QPrinter printer(QPrinter::HighResolution);
    SetUpJobPrinter(printer, DefaultPdfPath());
    if (!printer.isValid()) {
        ShowPrintMessage(62245);
        return;
    }
    CPrintInfo info;
    info.m_pPrinter = &printer;
    info.m_bPreview = true;
    if (!OnPreparePrinting(&info))
        return;

    QPrintPreviewDialog preview(&printer, this);
    connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this, &info](QPrinter *target) {
        CPrintInfo pages = info;
        pages.m_pPrinter = target;
        printing::PrintPages(*this, *target, pages, false);
    });
    // The frame hides its bars only once the preview exists, and shows them again when the
    // preview ends.
    SetFramePrintPreview(true);
    platform::RunModal(preview);
    OnEndPrinting(nullptr, &info);
}

bool CQuillPCView::OnUpdateFilePrint() const
{
    return !m_bSimulate && !m_bOnline && !m_bPanelMode;
}

bool CQuillPCView::PrintToPdf(const QString &path)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(path);
    CPrintInfo info;
    info.m_pPrinter = &printer;
    info.m_bDirect = true;
    if (!OnPreparePrinting(&info))
        return false;
    return printing::PrintPages(*this, printer, info, true);
}

int CQuillPCView::PreparePrintPages()
{
    CPrintInfo info;
    info.m_bDirect = true;
    OnPreparePrinting(&info);
    return info.GetMaxPage();
}

QImage CQuillPCView::RenderPrintPage(int nPage, QSize size)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    CDC dc(painter, true);
    CPrintInfo info;
    info.m_nCurPage = nPage;
    info.m_rectDraw = CRect(0, 0, size.width(), size.height());
    OnPrint(&dc, &info);
    return image;
}

void CQuillPCView::SetFramePrintPreview(bool bPreview)
{
    if (CMainFrame *pFrame = AfxGetMainWnd()) {
        pFrame->m_bPrintPreview = bPreview ? 1 : 0;
        if (bPreview) {
            // The block palettes keep their state: they are not the frame's own bars.
            for (QWidget *pBar : {static_cast<QWidget *>(pFrame->m_wndToolBar),
                                  static_cast<QWidget *>(pFrame->m_wndToolBar2),
                                  static_cast<QWidget *>(pFrame->m_wndDiagramBar),
                                  static_cast<QWidget *>(pFrame->m_wndIoPalette),
                                  static_cast<QWidget *>(pFrame->m_wndStatusBar)})
                if (pBar)
                    pBar->hide();
        } else {
            // The frame shows its bars again by its own rules.
            pFrame->OnPaint();
        }
    }
    if (auto &hook = printing::FramePreviewHook())
        hook(this, bPreview);
}

namespace printing {

std::function<void(CQuillPCView *, bool)> &FramePreviewHook()
{
    static std::function<void(CQuillPCView *, bool)> hook;
    return hook;
}

} // namespace printing
