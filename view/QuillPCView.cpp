#include "view/QuillPCView.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "app/QuillPCDoc.h"
#include "model/DiagramSupport.h"
#include "platform/DialogRunner.h"

#include <QGuiApplication>
#include <QScreen>

int g_nPageWidth = 1090;
int g_nPageHeight = 680;
std::array<Glyph16, 96> g_hzGlyphs{};

// The live diagram's view of the project around it: the document's operand table and station
// number, the view's simulated image, and the view's message box.
class CViewDiagramLinks final : public CDiagram::IContext, public CDiagram::IMessageSink
{
public:
    explicit CViewDiagramLinks(CQuillPCView &view) : m_view(view) {}

    COperandTable *GetOperandTable() const override
    {
        const CQuillPCDoc *pDoc = m_view.GetDocument();
        return pDoc != nullptr ? pDoc->m_pOperandTable.get() : nullptr;
    }
    void SetHighModeCounters(int nCount) override
    {
        if (CQuillPCDoc *pDoc = m_view.GetDocument())
            pDoc->m_nHighModeCounters = nCount;
    }
    std::optional<int> GetStationNumber() const override
    {
        const CQuillPCDoc *pDoc = m_view.GetDocument();
        return pDoc != nullptr ? std::optional<int>(pDoc->m_nStationNo) : std::nullopt;
    }
    CDiagram::CRunImage GetRunImage() override
    {
        return {m_view.m_sim.m_fAnalogIn, m_view.m_sim.m_ioQ, m_view.m_sim.m_ioY, m_view.m_sim.m_nShiftStep,
                m_view.m_bSimulate != 0};
    }
    CPoint GetNewBlockPosition() const override
    {
        int x = 10;
        int y = 10;
        const int w = m_view.viewport()->width();
        const int h = m_view.viewport()->height();
        // The zoomed page extents in the zoom's own single precision, as the painter centres pages.
        const float pageWidth = g_nPageWidth * m_view.m_fZoom;
        const float pagesHeight = m_view.m_nPages * g_nPageHeight * m_view.m_fZoom;
        if (pageWidth < w)
            x = diagram::TruncToInt((w - pageWidth) * 0.5);
        if (pagesHeight < h)
            y = diagram::TruncToInt((h - pagesHeight) * 0.5);
        return {x, y};
    }
    void OnModelMessage(int nStringId) override { m_view.ShowModelMessage(nStringId); }

private:
    CQuillPCView &m_view;
};

CQuillPCView::CQuillPCView(QWidget *parent)
    : QAbstractScrollArea(parent), m_pDiagramLinks(std::make_unique<CViewDiagramLinks>(*this))
{
    SetContext(m_pDiagramLinks.get());
    SetMessageSink(m_pDiagramLinks.get());

    // Panel scroll size by the screen it will be shown on.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        if (size.width() == 1024)
            m_panel.m_sizePanel = QSize(1020, 612);
        else if (size.width() == 800)
            m_panel.m_sizePanel = QSize(795, 445);
        else
            m_panel.m_sizePanel = size;
        m_bLargeFonts = screen->logicalDotsPerInch() > 96 ? 1 : 0;
    }

    g_nPageWidth = 1090;
    g_nPageHeight = 680;

    // Every history starts with one snapshot of the (empty) diagram.
    m_undoTexts.m_snapshots.emplace_back(m_texts);
    m_undoWires.m_snapshots.emplace_back(m_wires);
    m_undoItems.m_snapshots.emplace_back(m_items.DeepCopy());
    m_undoPins.m_snapshots.emplace_back(m_pins);
    m_undoPages.m_snapshots.emplace_back(m_nPages);
    m_undoGlyphs.m_snapshots.push_back(UserGlyphSnapshot());

    // The painter covers the whole client area from its buffer; hover needs moves without buttons.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    InitSimulation();
    InitPanel();
    // Values edited on an HMI screen reach a connected controller through the live writes.
    m_panel.m_fnWriteBitToDevice = [this](const std::string &name, int nValue) { WriteBitToDevice(name, nValue); };
    m_panel.m_fnWriteParamToDevice = [this](const CItemBase &block, int nPin, int nType, int nNumber, int bFlag) {
        WriteParamToDevice(block, nPin, nType, nNumber, bFlag);
    };
}

void CQuillPCView::OnInitialUpdate()
{
    UpdateScrollSizes();
    // The first snapshot is the diagram as loaded or created, so undo never empties it.
    if (!m_undoItems.m_snapshots.empty())
        m_undoItems.m_snapshots.front() = m_items.DeepCopy();
    if (!m_undoTexts.m_snapshots.empty())
        m_undoTexts.m_snapshots.front() = m_texts;
    if (!m_undoWires.m_snapshots.empty())
        m_undoWires.m_snapshots.front() = m_wires;
    if (!m_undoPins.m_snapshots.empty())
        m_undoPins.m_snapshots.front() = m_pins;
    if (!m_undoPages.m_snapshots.empty())
        m_undoPages.m_snapshots.front() = m_nPages;
    if (!m_undoGlyphs.m_snapshots.empty())
        m_undoGlyphs.m_snapshots.front() = UserGlyphSnapshot();
    InvalidateView();
}

CQuillPCView::~CQuillPCView()
{
    // A new project must never be handed to a view that is gone.
    if (g_pNewDocView == this)
        g_pNewDocView = nullptr;
}

void CQuillPCView::ShowModelMessage(int nStringId)
{
    // The view's one-button message box (template 776, its only button the cancel id 2), run
    // through the dialog runner so that scripted tests answer it.
    const QString button = app::DialogControlText(776, 2);
    CMessageBoxWindow box(776, app::LoadString(nStringId), {{2, button.isEmpty() ? QStringLiteral("OK") : button}},
                          this);
    box.FitToText(true);
    platform::RunModal(box);
}
