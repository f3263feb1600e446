/*
 * Builds small diagrams out of blocks, pins and wires for tests. The constructor chooses the host
 * and points m_pDiagram at its diagram, through which the building and lookup methods then work.
 * Blocks and pins are tied by name alone: Add gives the pins the block's name as owner, and Wire
 * finds them again by owner, number and direction. A wire's pins must therefore exist before Wire
 * is called.
 */
#include "support/WiredDiagram.h"

#include "model/ItemFactory.h"
#include "model/OperandTable.h"
#include "support/LargeDiagram.h"

#include <stdexcept>

CWiredDiagram::CWiredDiagram(Host host)
{
    if (host == Host::View) {
        m_pDoc = std::make_unique<CQuillPCDoc>();
        m_pView = std::make_unique<CQuillPCView>();
        m_pView->SetDocument(m_pDoc.get());
        m_pDiagram = m_pView.get();
    } else {
        // The one project object serves the diagram both as context and as message sink, so a test
        // reads reported messages from the same place where it sets the fields.
        m_diagram.SetContext(&m_project);
        m_diagram.SetMessageSink(&m_project);
    }
}

// Members go in reverse order of declaration: the view before the document it was given, and the
// diagram before its project.
CWiredDiagram::~CWiredDiagram() = default;

CTestProject &CWiredDiagram::Project()
{
    // With a view as host, m_project is not connected to the diagram, so settings made on it would
    // be lost silently; the exception shows the mistake.
    if (m_pView)
        throw std::logic_error("the diagram lives in a view");
    return m_project;
}

CQuillPCView &CWiredDiagram::View()
{
    if (!m_pView)
        throw std::logic_error("the diagram stands alone");
    return *m_pView;
}

CQuillPCDoc &CWiredDiagram::Doc()
{
    if (!m_pDoc)
        throw std::logic_error("the diagram stands alone");
    return *m_pDoc;
}

CItemBase &CWiredDiagram::Add(int nType, const std::string &name, int x, int y)
{
    auto pItem = NewBlockOfType(nType);
    const bool inputsOnly = nType >= ITEM_HMI && nType <= ITEM_LINK;
    // Outside the input-only range the count includes the output pin: a count of 3 gives output
    // "0" and inputs "1" and "2".
    const int nInputs = inputsOnly ? pItem->m_nInputCount : pItem->m_nInputCount - 1;
    pItem->SetName(name);
    pItem->m_nX = x;
    pItem->m_nY = y;
    // Taken before the move, which leaves pItem empty.
    CItemBase &item = *pItem;
    m_pDiagram->m_items.Add(std::move(pItem));
    // A split gets no pins at all from Add; AddPin or AddWithPins can supply them.
    if (!inputsOnly && nType != ITEM_SPLIT)
        AddPin(name, "0", 1, x + 60, y + 30);
    if (nType == ITEM_TIMER || nType == ITEM_COUNTER)
        AddPin(name, "1", 1, x + 60, y + 40);
    // Inputs run down the left edge 15 apart: for a block at y 0 they lie at 15, 30 and 45.
    for (int k = 1; k <= nInputs && nType != ITEM_SPLIT; ++k)
        AddPin(name, std::to_string(k), 0, x, y + 15 * k);
    return item;
}

CItemBase &CWiredDiagram::AddWithPins(int nType, const std::string &name, std::initializer_list<const char *> outputs,
                                      std::initializer_list<const char *> inputs, int x, int y)
{
    auto pItem = NewBlockOfType(nType);
    pItem->SetName(name);
    pItem->m_nX = x;
    pItem->m_nY = y;
    CItemBase &item = *pItem;
    m_pDiagram->m_items.Add(std::move(pItem));
    // Unlike in Add, the outputs share one point and the inputs another, so these pins differ by
    // number and direction but not by place within a side.
    for (const char *number : outputs)
        AddPin(name, number, 1, x + 60, y + 30);
    for (const char *number : inputs)
        AddPin(name, number, 0, x, y + 30);
    return item;
}

int CWiredDiagram::AddPin(const std::string &owner, const std::string &number, int nDirection, int x, int y)
{
    return AppendPin(m_pDiagram->m_pins, owner, number, nDirection, x, y);
}

int CWiredDiagram::PinIndex(const std::string &owner, const std::string &number, int nDirection) const
{
    const CPinList &pins = m_pDiagram->m_pins;
    for (int i = 0; i < pins.GetCount(); ++i) {
        if (pins[i].m_strOwner == owner && pins[i].m_strPin == number && pins[i].m_nDirection == nDirection)
            return i;
    }
    return -1;
}

CPinInfo &CWiredDiagram::Pin(const std::string &owner, const std::string &number, int nDirection)
{
    const int n = PinIndex(owner, number, nDirection);
    // Turns the -1 of a failed search into an exception, so that a mistyped pin name stops the
    // test instead of indexing the list.
    if (n < 0)
        throw std::out_of_range("no pin " + owner + "/" + number);
    return m_pDiagram->m_pins[n];
}

void CWiredDiagram::Wire(const std::string &from, const std::string &fromPin, const std::string &to,
                         const std::string &toPin)
{
    m_pDiagram->CreateWire(Out(from, fromPin), In(to, toPin), 1);
}

bool CWiredDiagram::CanWire(const std::string &a, const std::string &aPin, int aDir, const std::string &b,
                            const std::string &bPin, int bDir)
{
    return m_pDiagram->CanConnect(Pin(a, aPin, aDir), Pin(b, bPin, bDir), 0, 0);
}

int CWiredDiagram::WireIndex(const std::string &from, const std::string &to) const
{
    const CWireList &wires = m_pDiagram->m_wires;
    for (int i = 0; i < wires.GetCount(); ++i) {
        // Only block names are compared: of two wires between the same blocks on different pins,
        // the earlier one is found.
        if (wires[i].m_strFrom == from && wires[i].m_strTo == to)
            return i;
    }
    return -1;
}

void CWiredDiagram::SetModelCounts(int nI, int nAi, int nQ, int nX, int nY, int nH, int nHsi, int nL, int nM,
                                   int nN, int nP, int nS, int nTimers, int nCounters, int nRtcs,
                                   int nComparators)
{
    auto pTable = std::make_unique<COperandTable>(nI, nAi, nQ, nX, nY, nH, nHsi, nL, nM, nN, nP, nS, nTimers,
                                                  nCounters, nRtcs, nComparators);
    // The table goes to the host in use. In a diagram that stands alone this destroys the previous
    // table, so pointers got earlier from GetOperandTable no longer hold.
    if (m_pDoc)
        m_pDoc->m_pOperandTable = std::move(pTable);
    else
        m_project.m_pOperandTable = std::move(pTable);
}
