#pragma once
#include "app/QuillPCDoc.h"
#include "model/Blocks.h"
#include "view/QuillPCView.h"

#include <initializer_list>
#include <memory>
#include <string>

// A headless view with a document, and short ways to put blocks, pins and wires into it for the
// tests of the wiring, layout and consistency operations.
class CWiredDiagram
{
public:
    CWiredDiagram();
    ~CWiredDiagram();

    CQuillPCView &View() { return *m_pView; }
    CQuillPCDoc &Doc() { return m_doc; }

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
        return dynamic_cast<T &>(*m_pView->m_items.GetAt(m_pView->m_items.FindByName(name)));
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

    // A document whose operand table has the given counts (I, Ai, Q, X, Y, H, HS-I, L, M, N, P, S,
    // timers, counters, RTC, comparators).
    void SetModelCounts(int nI, int nAi, int nQ, int nX, int nY, int nH, int nHsi, int nL, int nM, int nN,
                        int nP, int nS, int nTimers, int nCounters, int nRtcs, int nComparators);

private:
    CQuillPCDoc m_doc;
    std::unique_ptr<CQuillPCView> m_pView;
};
