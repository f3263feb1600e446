#include "view/QuillPCView.h"

#include "app/AppGlobals.h"

#include <QGuiApplication>
#include <QScreen>

int g_nPageWidth = 1090;
int g_nPageHeight = 680;
std::array<Glyph16, 96> g_hzGlyphs{};

CQuillPCView::CQuillPCView(QWidget *parent) : QAbstractScrollArea(parent)
{
    // Panel scroll size by the screen it will be shown on.
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QSize size = screen->size();
        if (size.width() == 1024)
            m_sizePanel = QSize(1020, 612);
        else if (size.width() == 800)
            m_sizePanel = QSize(795, 445);
        else
            m_sizePanel = size;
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

    // The painter covers the whole client area from its buffer; hover needs moves without buttons.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setMouseTracking(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    InitSimulation();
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
    InvalidateView();
}

CQuillPCView::~CQuillPCView()
{
    // A new project must never be handed to a view that is gone.
    if (g_pNewDocView == this)
        g_pNewDocView = nullptr;
}
