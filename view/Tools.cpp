// Tool commands: the pointer, text box, wire, split-point and block tools, the three block
// palettes, and when each is enabled and checked.
#include "view/QuillPCView.h"

#include "app/QuillPCDoc.h"
#include "model/OperandTable.h"
#include "res/resource.h"

namespace {

struct ToolCommand
{
    int id;
    int tool;
};

// Block tools of the palettes: command id and the block type it places.
constexpr ToolCommand kBlockTools[] = {
    {ID_TOOL_INPUT, 2},     {ID_TOOL_AINPUT, 3},     {ID_TOOL_OUTPUT, 5},  {ID_TOOL_X, 6},
    {ID_TOOL_Y, 7},         {ID_TOOL_MARKER, 8},     {ID_TOOL_NMARKER, 9}, {ID_TOOL_HMI, 10},
    {ID_TOOL_PWM, 11},      {ID_TOOL_SHIFT, 12},     {ID_TOOL_LINK, 13},   {ID_TOOL_HIGH, 14},
    {ID_TOOL_LOW, 15},      {ID_TOOL_PULSE, 16},     {ID_TOOL_RS, 17},     {ID_TOOL_D, 18},
    {ID_TOOL_DL, 19},       {ID_TOOL_TIMER, 20},     {ID_TOOL_COUNTER, 21}, {ID_TOOL_RTC, 22},
    {ID_TOOL_COMPARE, 23},  {ID_TOOL_AND, 24},       {ID_TOOL_AND_EDGE, 25}, {ID_TOOL_NAND, 26},
    {ID_TOOL_NAND_EDGE, 27}, {ID_TOOL_OR, 28},       {ID_TOOL_NOR, 29},    {ID_TOOL_XOR, 30},
    {ID_TOOL_NOT, 31},
};

} // namespace

int CQuillPCView::ToolOfCommand(int nId)
{
    for (const ToolCommand &t : kBlockTools) {
        if (t.id == nId)
            return t.tool;
    }
    return -1;
}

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

std::optional<CQuillPCView::CommandState> CQuillPCView::ToolCommandState(int nId) const
{
    const int tool = ToolOfCommand(nId);
    if (tool >= 0)
        return CommandState{IsToolEnabled(tool), m_nTool == tool};
    switch (nId) {
    case ID_TOOL_POINTER:
        return CommandState{true, m_nTool == 0};
    case ID_TOOL_TEXT:
        return CommandState{!m_bOnline, m_nTool == 1};
    case ID_TOOL_WIRE:
        return CommandState{!m_bOnline, m_nTool == 35};
    case ID_TOOL_SPLIT:
        return CommandState{!m_wires.IsEmpty() && !m_bSimulate && !m_bOnline, m_nTool == 36};
    case ID_TOOL_HSINPUT: {
        const COperandTable *pTable = OperandTable();
        const COperandGroup *pGroup = pTable ? pTable->GroupOfType(4) : nullptr;
        return CommandState{pGroup && pGroup->m_nFree > 0, m_nTool == 4};
    }
    case ID_PALETTE_IO:
        return CommandState{!m_bOnline, IsPaletteVisible(Palette::Io)};
    case ID_PALETTE_FUNCTION:
        return CommandState{!m_bOnline, IsPaletteVisible(Palette::Function)};
    case ID_PALETTE_LOGIC:
        return CommandState{!m_bOnline, IsPaletteVisible(Palette::Logic)};
    default:
        return std::nullopt;
    }
}
