// Tool commands: the pointer, text box, wire, split-point and block tools, and the three block
// palettes.
#include "view/QuillPCView.h"

#include "app/QuillPCDoc.h"
#include "model/OperandTable.h"

void CQuillPCView::EndWireInProgress()
{
    // A wire is drawn with the wire tool only: another tool drops its start, so no rubber line
    // stays behind and the next wire starts afresh.
    if (!m_bWireStarted)
        return;
    m_bWireStarted = 0;
    m_bWireIdle = 1;
    InvalidateView();
}

void CQuillPCView::OnTool(int nType)
{
    // A block tool chosen while simulating ends the simulation: it is there to edit.
    LeaveSimulationForTool();
    EndWireInProgress();
    m_bToolArmed = 1;
    m_nTool = nType;
}

void CQuillPCView::OnToolInput()
{
    OnTool(2);
}

void CQuillPCView::OnToolTimer()
{
    OnTool(20);
}

void CQuillPCView::OnToolAnd()
{
    OnTool(24);
}

void CQuillPCView::LeaveSimulationForTool()
{
    // Leaving simulation is the simulator's command; the tools only ask for it.
    if (!m_bSimulate)
        return;
    if (m_leaveSimulation)
        m_leaveSimulation();
    else
        OnSimulation();
}

void CQuillPCView::HideAllPalettes()
{
    SetPaletteVisible(Palette::Io, false);
    SetPaletteVisible(Palette::Logic, false);
    SetPaletteVisible(Palette::Function, false);
}

void CQuillPCView::OnToolText()
{
    LeaveSimulationForTool();
    HideAllPalettes();
    EndWireInProgress();
    m_bToolArmed = 1;
    m_nTool = 1;
}

void CQuillPCView::OnToolWire()
{
    LeaveSimulationForTool();
    HideAllPalettes();
    m_bToolArmed = 1;
    m_nTool = 35;
    InvalidateView();
}

void CQuillPCView::OnToolPointer()
{
    LeaveSimulationForTool();
    HideAllPalettes();
    m_bToolArmed = 0;
    m_bWireStarted = 0;
    m_bWireIdle = 1;
    m_nTool = 0;
    m_nHoverPinId = 0;
    InvalidateView();
}

void CQuillPCView::OnToolSplit()
{
    // Disabled while simulating; it does not end the simulation.
    if (m_bSimulate)
        return;
    HideAllPalettes();
    EndWireInProgress();
    m_bToolArmed = 0;
    m_nTool = 36;
    InvalidateView();
}

void CQuillPCView::OnToolHsInput()
{
    LeaveSimulationForTool();
    EndWireInProgress();
    m_bToolArmed = 1;
    m_nTool = 4;
}

void CQuillPCView::TogglePalette(Palette palette)
{
    LeaveSimulationForTool();
    const bool show = !IsPaletteVisible(palette);
    if (show) {
        SetPaletteVisible(palette, true);
        switch (palette) {
        case Palette::Io: OnToolInput(); break;
        case Palette::Function: OnToolTimer(); break;
        case Palette::Logic: OnToolAnd(); break;
        }
    } else {
        SetPaletteVisible(palette, false);
        OnToolPointer();
    }
    for (Palette other : {Palette::Io, Palette::Logic, Palette::Function}) {
        if (other != palette && IsPaletteVisible(other))
            SetPaletteVisible(other, false);
    }
}

void CQuillPCView::OnIoPalette()
{
    TogglePalette(Palette::Io);
}

void CQuillPCView::OnFunctionPalette()
{
    TogglePalette(Palette::Function);
}

void CQuillPCView::OnLogicPalette()
{
    TogglePalette(Palette::Logic);
}

bool CQuillPCView::IsToolEnabled(int nType) const
{
    const COperandTable *pTable = OperandTable();
    if (nType >= 2 && nType <= 13) {
        const COperandGroup *pGroup = pTable ? pTable->GroupOfType(nType) : nullptr;
        return pGroup && pGroup->GetCount() > 0;
    }
    if (nType >= 20 && nType <= 23) {
        const COperandPool *pPool = pTable ? pTable->PoolOfType(nType) : nullptr;
        return pPool && pPool->GetCount() > 0;
    }
    return true;
}
