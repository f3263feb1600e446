// Routing of the editor's commands from menus and tool bars to their handlers, and the state
// their menu entries and buttons show.
#include "view/QuillPCView.h"

#include "app/QuillPCDoc.h"
#include "dialogs/BlockListDlg.h"
#include "dialogs/CommentTableDlg.h"
#include "dialogs/FindDlg.h"
#include "dialogs/PageCountDlg.h"
#include "dialogs/ProjectInfoDlg.h"
#include "platform/DialogRunner.h"
#include "res/resource.h"

#include <QScreen>

#include <tuple>

namespace {

// Opens a modeless dialog of the view where the view's dialogs open, kept on the view's screen.
void ShowModeless(QDialog &dialog, const QWidget &view)
{
    const QScreen *screen = view.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    dialog.move(pagecount::ModelessDialogPosition(view.size(), dialog.frameGeometry().size(), available));
    dialog.show();
}

} // namespace

bool CQuillPCView::OnCommand(int nId)
{
    if (OnEditCommand(nId) || OnPanelCommand(nId))
        return true;
    if (OnSimPanelCommand(nId))
        return true;
    if (OnDeviceCommand(nId))
        return true;
    if (const int tool = ToolOfCommand(nId); tool >= 0) {
        OnTool(tool);
        return true;
    }
    switch (nId) {
    case ID_TOOL_POINTER: OnToolPointer(); return true;
    case ID_TOOL_TEXT: OnToolText(); return true;
    case ID_TOOL_WIRE: OnToolWire(); return true;
    case ID_TOOL_SPLIT: OnToolSplit(); return true;
    case ID_TOOL_HSINPUT: OnToolHsInput(); return true;
    case ID_PALETTE_IO: OnIoPalette(); return true;
    case ID_PALETTE_LOGIC: OnLogicPalette(); return true;
    case ID_PALETTE_FUNCTION: OnFunctionPalette(); return true;
    case ID_EDIT_DELETE:
    case ID_EDIT_DELETE2: OnEditDelete(); return true;
    case ID_EDIT_SELECT_ALL: OnEditSelectAll(); return true;
    case ID_EDIT_ERASE_TEXTS: OnEraseTextBoxes(); return true;
    case ID_LAYOUT_AUTO: OnAutoLayout(); return true;
    case ID_ALIGN_TOP: OnAlignTop(); return true;
    case ID_ALIGN_BOTTOM: OnAlignBottom(); return true;
    case ID_ALIGN_LEFT: OnAlignLeft(); return true;
    case ID_ALIGN_RIGHT: OnAlignRight(); return true;
    case ID_ZOOM_IN: OnZoomIn(); return true;
    case ID_ZOOM_OUT: OnZoomOut(); return true;
    case ID_ZOOM_RESET: OnZoomReset(); return true;
    case ID_SIMULATION: OnSimulation(); return true;
    case ID_RUN: OnRun(); return true;
    case ID_STOP: OnStop(); return true;
    case ID_SET_CLOCK: OnSetClock(); return true;
    case ID_BLOCK_LIST_ALL: OnBlockList(); return true;
    case ID_BLOCK_LIST_SELECTED: OnSelectedBlockList(); return true;
    case ID_EDIT_FIND: OnEditFind(); return true;
    case ID_PAGE_COUNT: OnPageCount(); return true;
    case ID_PROJECT_INFO: OnProjectInfo(); return true;
    case ID_COMMENT_TABLE: OnCommentTable(); return true;
    case ID_HMI_EDITOR: OnHmiScreenEditor(); return true;
    case ID_VIEW_OPTION: m_bViewOption = m_bViewOption ? 0 : 1; return true;
    default: return false;
    }
}

std::optional<CQuillPCView::CommandState> CQuillPCView::CommandStateOf(int nId) const
{
    if (auto tool = ToolCommandState(nId))
        return tool;
    if (const auto enabled = EditCommandEnabled(nId))
        return CommandState{*enabled, false};
    if (auto panel = SimPanelCommandState(nId))
        return panel;
    if (const int checked = PanelCommandChecked(nId); checked >= 0)
        return CommandState{true, checked != 0};
    if (auto device = DeviceCommandState(nId))
        return device;
    const bool editing = !m_bPanelMode && !m_bSimulate && !m_bOnline;
    switch (nId) {
    case ID_EDIT_DELETE: return CommandState{CanDeleteFromMenu(), false};
    case ID_EDIT_DELETE2: return CommandState{CanDeleteFromTool(), false};
    case ID_EDIT_SELECT_ALL: return CommandState{editing, false};
    case ID_EDIT_ERASE_TEXTS: return CommandState{CanEraseTextBoxes(), false};
    case ID_LAYOUT_AUTO: return CommandState{CanAutoLayout(), false};
    case ID_ALIGN_TOP:
    case ID_ALIGN_BOTTOM:
    case ID_ALIGN_LEFT:
    case ID_ALIGN_RIGHT: return CommandState{CanAlign(), false};
    case ID_ZOOM_IN: return CommandState{CanZoomIn(), false};
    case ID_ZOOM_OUT: return CommandState{CanZoomOut(), false};
    case ID_ZOOM_RESET: return CommandState{!m_bPanelMode, false};
    case ID_BLOCK_LIST_ALL: return CommandState{OnUpdateBlockList(), false};
    case ID_BLOCK_LIST_SELECTED: return CommandState{OnUpdateSelectedBlockList(), false};
    case ID_EDIT_FIND:
    case ID_PAGE_COUNT: return CommandState{OnUpdateNotPanelMode(), false};
    case ID_COMMENT_TABLE: return CommandState{true, false};
    case ID_DEVICE_SETUP:
    case ID_PROJECT_INFO:
    case ID_FILE_CLOSE_ALL: return CommandState{!m_bOnline && !m_bSimulate, false};
    // Run by the application; a project online keeps its window until it leaves online mode.
    case ID_FILE_NEW_MODEL:
    case ID_FILE_OPEN: return CommandState{!m_bOnline, false};
    case ID_SIMULATION: return CommandState{OnUpdateSimulation(), m_bSimulate != 0};
    case ID_RUN: return CommandState{OnUpdateRunCommand(), false};
    case ID_STOP: return CommandState{true, false};
    case ID_SET_CLOCK: return CommandState{OnUpdateSetClock(), false};
    case ID_HMI_EDITOR: return CommandState{!m_bOnline, false};
    case ID_VIEW_OPTION: return CommandState{true, m_bViewOption != 0};
    default: return std::nullopt;
    }
}

void CQuillPCView::RunBlockList(int nMode)
{
    CItemListDlg dlg;
    if (const CQuillPCDoc *doc = GetDocument()) {
        dlg.m_pModel = doc->m_pModel.get();
        dlg.m_pTable = doc->m_pOperandTable.get();
    }
    dlg.m_nMode = nMode;
    // The view that runs the command is the one listed, whichever window is active meanwhile.
    dlg.SetView(this);
    platform::RunModal(dlg);
}

void CQuillPCView::OnBlockList()
{
    RunBlockList(0);
}

void CQuillPCView::OnSelectedBlockList()
{
    RunBlockList(1);
}

bool CQuillPCView::OnUpdateBlockList() const
{
    return !m_bOnline && !m_items.IsEmpty() && !m_bPanelMode;
}

bool CQuillPCView::OnUpdateSelectedBlockList() const
{
    return !m_selItems.empty() && !m_bOnline;
}

bool CQuillPCView::OnUpdateNotPanelMode() const
{
    return !m_bPanelMode;
}

void CQuillPCView::OnEditFind()
{
    CFindDlg dlg;
    dlg.SetView(this);
    platform::RunModal(dlg);
}

void CQuillPCView::OnPageCount()
{
    m_dlgPageCount = MakeOwned<CPageCountDlg>(this);
    ShowModeless(*m_dlgPageCount, *this);
}

void CQuillPCView::OnProjectInfo()
{
    const auto infoBefore = std::tie(m_strProjectInfo, m_bPrintDiagram, m_bPrintParamList, m_bPrintHmi);
    const auto before = std::make_tuple(m_strProjectInfo, m_bPrintDiagram, m_bPrintParamList, m_bPrintHmi);
    CProjectInfoDlg dlg(this);
    platform::RunModal(dlg);
    // The information is saved beside the project, so a change must be offered for saving.
    if (infoBefore != before && m_pDocument)
        m_pDocument->SetModifiedFlag(true);
    InvalidateView();
}

void CQuillPCView::OnCommentTable()
{
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(true);
    m_dlgCommentTable = MakeOwned<CCommentTableDlg>(this);
    ShowModeless(*m_dlgCommentTable, *this);
}
