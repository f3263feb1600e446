#include "view/QuillPCView.h"

#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "app/QuillPCDoc.h"
#include "hmi/GlyphFont.h"
#include "model/DiagramSupport.h"
#include "platform/DialogRunner.h"
#include "res/LcdGlyphs.h"

#include <QGuiApplication>
#include <QScreen>

extern const int g_nPageWidth = 1090;
extern const int g_nPageHeight = 680;
std::array<Glyph16, 96> g_hzGlyphs{};

bool LoadHzGlyphs(QIODevice &font)
{
    static_assert(lcd::kHzSlots == std::tuple_size_v<decltype(g_hzGlyphs)>);
    bool complete = true;
    const auto &vocabulary = lcd::HzVocabulary();
    for (std::size_t i = 0; i < vocabulary.size(); ++i) {
        const std::uint16_t code = vocabulary[i].gb2312;
        std::optional<Glyph16> glyph;
        if (code != 0) {
            glyph = hmi::ReadGbGlyph(&font, static_cast<std::uint8_t>(code >> 8), static_cast<std::uint8_t>(code & 0xFF));
            complete = complete && glyph.has_value();
        }
        g_hzGlyphs[i] = glyph.value_or(Glyph16{});
    }
    return complete;
}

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
    // A confirmed controller setup shows on the front panel at once: the station page's ID number
    // and settings, and a link block's page, whose addresses follow the ID number. An edit open
    // on the page keeps what the user typed.
    m_deviceSetupDone = [this] {
        const int nEdit = m_panel.m_nPanelEditState;
        if (m_panel.m_nLcdScreen != 2 || nEdit == 1 || nEdit == 2 || nEdit == 10)
            return;
        if (m_panel.m_nLcdMenuPage == 7 && !m_bRunning && !m_bSimulate)
            m_panel.BuildStationPage();
        else if (m_panel.m_nLcdMenuPage == 2 && m_panel.m_nPanelItem)
            m_panel.BuildParamScreen(m_panel.m_nPanelItem, -1, -1);
        viewport()->update();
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
    // A project closed while connected gives the serial port back for the next Connect.
    if (m_pController)
        m_pController->ReleasePort();
}

void CQuillPCView::ShowModelMessage(int nStringId)
{
    ShowModelText(app::LoadString(nStringId), nStringId);
}

void CQuillPCView::ShowModelText(const QString &text, int nStringId)
{
    // The view's one-button message box (template 776, its only button the cancel id 2), run
    // through the dialog runner so that scripted tests answer it.
    const QString button = app::DialogControlText(776, 2);
    CMessageBoxWindow box(776, text, {{2, button.isEmpty() ? QStringLiteral("OK") : button}}, this);
    box.SetStringId(nStringId);
    box.FitToText(true);
    platform::RunModal(box);
}

std::optional<std::pair<int, QString>> CQuillPCView::DiagramFaultMessage() const
{
    const auto fault = FindDiagramFault();
    if (!fault)
        return std::nullopt;
    // Name the block and what it lacks: "check every input" sends the user looking at the wrong
    // place when an output drives nothing.
    QString text = app::LoadString(fault->nStringId).arg(QString::fromStdString(fault->block));
    if (!fault->pin.empty())
        text = text.arg(QString::fromStdString(fault->pin));
    return std::pair{fault->nStringId, text};
}
