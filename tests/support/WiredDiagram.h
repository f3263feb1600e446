#pragma once
#include "app/QuillPCDoc.h"
#include "model/Blocks.h"
#include "model/Diagram.h"
#include "model/OperandTable.h"
#include "view/QuillPCView.h"

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

// The project around a test diagram as plain fields: what the view supplies to the live one.
class CTestProject final : public CDiagram::IContext, public CDiagram::IMessageSink
{
public:
    COperandTable *GetOperandTable() const override { return m_pOperandTable.get(); }
    void SetHighModeCounters(int nCount) override { m_nHighModeCounters = nCount; }
    std::optional<int> GetStationNumber() const override { return m_nStationNo; }
    CDiagram::CRunImage GetRunImage() override { return {m_fAnalogIn, m_ioQ, m_ioY, m_nShiftStep, m_bSimulate != 0}; }
    CPoint GetNewBlockPosition() const override { return m_ptNewBlock; }
    void OnModelMessage(int nStringId) override { m_messages.push_back(nStringId); }

    std::unique_ptr<COperandTable> m_pOperandTable = std::make_unique<COperandTable>();
    int m_nStationNo = 0;
    int m_nHighModeCounters = 0;
    std::array<float, 8> m_fAnalogIn{};
    std::array<int, 8> m_ioQ{};
    std::array<int, 12> m_ioY{};
    int m_nShiftStep = 1;
    int m_bSimulate = 0;
    CPoint m_ptNewBlock{10, 10};
    std::vector<int> m_messages; // string ids the operations reported, oldest first
};

// A diagram and short ways to put blocks, pins and wires into it for the tests of the wiring,
// layout and consistency operations. It lives in a headless view with a document, or stands alone
// with a test project where the operations are all a test needs.
class CWiredDiagram
{
public:
    enum class Host
    {
        Diagram,
        View,
    };
    explicit CWiredDiagram(Host host = Host::View);
    ~CWiredDiagram();

    CDiagram &Diagram() { return *m_pDiagram; }
    // The project of a diagram that stands alone, the view and document of one that lives in a
    // view; each throws for the other host.
    CTestProject &Project();
    CQuillPCView &View();
    CQuillPCDoc &Doc();

    // A block of the type named name at (x, y) with the pins of its class: output "0" (none for
    // types 10 to 13) and inputs "1" up to the input count less one (the count itself for 10 to
    // 13); timers and counters also get their value output "1". Returns the block.
    CItemBase &Add(int nType, const std::string &name, int x = 0, int y = 0);
    // The same with the pin numbers given: outputs and inputs.
    CItemBase &AddWithPins(int nType, const std::string &name, std::initializer_list<const char *> outputs,
                           std::initializer_list<const char *> inputs, int x = 0, int y = 0);
    template <class T>
    T &Block(const std::string &name)
    {
        return dynamic_cast<T &>(*m_pDiagram->m_items.GetAt(m_pDiagram->m_items.FindByName(name)));
    }

    // Appends a pin; returns its index.
    int AddPin(const std::string &owner, const std::string &number, int nDirection, int x = 0, int y = 0);
    // Index of the first pin of the owner with that number and direction, -1 when none.
    int PinIndex(const std::string &owner, const std::string &number, int nDirection) const;
    CPinInfo &Pin(const std::string &owner, const std::string &number, int nDirection);
    CPinInfo &Out(const std::string &owner, const std::string &number = "0") { return Pin(owner, number, 1); }
    CPinInfo &In(const std::string &owner, const std::string &number) { return Pin(owner, number, 0); }

    // A forced wire from the output to the input (no checks), as the loader and the layout make them.
    void Wire(const std::string &from, const std::string &fromPin, const std::string &to, const std::string &toPin);
    // Asks the connection check for a new wire between the two pins, in the order given.
    bool CanWire(const std::string &a, const std::string &aPin, int aDir, const std::string &b,
                 const std::string &bPin, int bDir);

    // Index of the first wire from the block to the block, -1 when none.
    int WireIndex(const std::string &from, const std::string &to) const;

    // An operand table with the given counts for the diagram's project (I, Ai, Q, X, Y, H, HS-I, L, M, N, P, S,
    // timers, counters, RTC, comparators).
    void SetModelCounts(int nI, int nAi, int nQ, int nX, int nY, int nH, int nHsi, int nL, int nM, int nN,
                        int nP, int nS, int nTimers, int nCounters, int nRtcs, int nComparators);

private:
    CTestProject m_project;
    CDiagram m_diagram;
    std::unique_ptr<CQuillPCDoc> m_pDoc;
    std::unique_ptr<CQuillPCView> m_pView;
    CDiagram *m_pDiagram = &m_diagram;
};
