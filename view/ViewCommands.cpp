// Routing of the editor's commands from menus and tool bars to their handlers, and the state
// their menu entries and buttons show.
#include "view/QuillPCView.h"

#include "app/QuillPCDoc.h"
#include "dialogs/BlockListDlg.h"
#include "dialogs/CommentTableDlg.h"
#include "dialogs/FindDlg.h"
#include "dialogs/NamedFunctionDlgs.h"
#include "dialogs/PageCountDlg.h"
#include "dialogs/ProjectInfoDlg.h"
#include "model/OperandTable.h"
#include "platform/DialogRunner.h"
#include "res/resource.h"
#include "sim/SimPanels.h"

#include <QScreen>

#include <cassert>
#include <map>
#include <tuple>
#include <utility>

namespace {

// Opens a modeless dialog of the view where the view's dialogs open, kept on the view's screen.
void ShowModeless(QDialog &dialog, const QWidget &view)
{
    // A view without a screen hands on a null rectangle instead of dereferencing a null pointer.
    const QScreen *screen = view.screen();
    const QRect available = screen ? screen->availableGeometry() : QRect();
    // Placed before it is shown, so the dialog appears at its final position instead of jumping
    // there. Until the first show a window has no decorations to measure, so the size passed is
    // that of the bare dialog.
    dialog.move(pagecount::ModelessDialogPosition(view.size(), dialog.frameGeometry().size(), available));
    dialog.show();
}

} // namespace

// One row of the view's command table: what the command's menu entry and button show, and what
// it does. Both stand in one row, so a command cannot be shown enabled without an action.
struct CQuillPCView::CommandRow
{
    // Runs on every refresh of the menus and bars, so it has to be quick and free of side effects.
    // The view comes as an argument because one table serves all views.
    std::function<CommandState(const CQuillPCView &)> state;
    // Does not look at the state function: whoever calls it decides whether a disabled command may
    // run.
    std::function<void(CQuillPCView &)> run;
};

namespace {

using State = CQuillPCView::CommandState;

// The third value says whether the command can carry a check mark at all, which is not the same as
// being unchecked. The shown field is not listed and keeps its default.
State Enabled(bool bEnabled)
{
    return State{bEnabled, false, false};
}

// A command shown with a check mark or as a pressed button.
State Checked(bool bEnabled, bool bChecked)
{
    // Checkable stays true while the mark is off, so the entry remains a toggle in both positions.
    return State{bEnabled, bChecked, true};
}

// A panel that was never created and one that is created but hidden both count as not shown, so
// the check mark follows what the user sees rather than whether the object exists.
template <class T>
bool IsShown(const OwnedPtr<T> &panel)
{
    return panel && panel->isVisible();
}

} // namespace

// Finds the row of a command, or null when the view has none. The table is built on the first call
// and then shared by every view, so a row must take its view from the argument and never capture
// one. The map is const and lives until the program ends, so the returned pointer stays valid.
const CQuillPCView::CommandRow *CQuillPCView::FindCommand(int nId)
{
    using V = CQuillPCView;
    static const std::map<int, CommandRow> table = [] {
        std::map<int, CommandRow> rows;
        // emplace keeps the row already there when an id comes twice: a debug build stops at the
        // assertion, while with NDEBUG the later row is dropped silently. The attribute prevents
        // an unused-variable warning where the assertion compiles to nothing.
        const auto add = [&rows](int nCommand, CommandRow row) {
            [[maybe_unused]] const bool inserted = rows.emplace(nCommand, std::move(row)).second;
            assert(inserted && "one row per command");
        };
        // Block tools of the palettes: the block type each places.
        constexpr std::pair<int, int> kBlockTools[] = {
            {ID_TOOL_INPUT, 2},      {ID_TOOL_AINPUT, 3},     {ID_TOOL_OUTPUT, 5},     {ID_TOOL_X, 6},
            {ID_TOOL_Y, 7},          {ID_TOOL_MARKER, 8},     {ID_TOOL_NMARKER, 9},    {ID_TOOL_HMI, 10},
            {ID_TOOL_PWM, 11},       {ID_TOOL_SHIFT, 12},     {ID_TOOL_LINK, 13},      {ID_TOOL_HIGH, 14},
            {ID_TOOL_LOW, 15},       {ID_TOOL_PULSE, 16},     {ID_TOOL_RS, 17},        {ID_TOOL_D, 18},
            {ID_TOOL_DL, 19},        {ID_TOOL_TIMER, 20},     {ID_TOOL_COUNTER, 21},   {ID_TOOL_RTC, 22},
            {ID_TOOL_COMPARE, 23},   {ID_TOOL_AND, 24},       {ID_TOOL_AND_EDGE, 25},  {ID_TOOL_NAND, 26},
            {ID_TOOL_NAND_EDGE, 27}, {ID_TOOL_OR, 28},        {ID_TOOL_NOR, 29},       {ID_TOOL_XOR, 30},
            {ID_TOOL_NOT, 31},
        };
        // Each tool gets its own pair of functions with the type captured by value, since they run
        // long after the loop has ended. ID_TOOL_AND, for example, shows pressed while m_nTool is
        // 24 and calls OnTool(24). Type 4 is absent here because its row further down has a
        // different condition.
        for (const auto &tool : kBlockTools) {
            // A named copy: a structured binding cannot be captured by every compiler we build with.
            const int nTool = tool.second;
            add(tool.first, {[nTool](const V &v) { return Checked(v.IsToolEnabled(nTool), v.m_nTool == nTool); },
                             [nTool](V &v) { v.OnTool(nTool); }});
        }

        // The other tools and the palettes.
        add(ID_TOOL_POINTER, {[](const V &v) { return Checked(true, v.m_nTool == 0); },
                              [](V &v) { v.OnToolPointer(); }});
        // The pointer, text, wire and split tools use 0, 1, 35 and 36 in the same m_nTool that
        // holds the block types 2 to 31. As it has one value at a time, at most one tool shows as
        // pressed; a new tool needs a number not yet taken.
        add(ID_TOOL_TEXT, {[](const V &v) { return Checked(!v.m_bOnline, v.m_nTool == 1); },
                           [](V &v) { v.OnToolText(); }});
        add(ID_TOOL_WIRE, {[](const V &v) { return Checked(!v.m_bOnline, v.m_nTool == 35); },
                           [](V &v) { v.OnToolWire(); }});
        add(ID_TOOL_SPLIT,
            {[](const V &v) {
                 // Splitting needs a wire to act on, so an empty wire list disables the tool.
                 // Simulation disables it as well, a condition the text and wire rows do not have.
                 return Checked(!v.m_wires.IsEmpty() && !v.m_bSimulate && !v.m_bOnline, v.m_nTool == 36);
             },
             [](V &v) { v.OnToolSplit(); }});
        // Available only while the operand table has a free operand of type 4. A missing table or
        // group gives a null pointer, which disables the tool instead of being followed.
        add(ID_TOOL_HSINPUT, {[](const V &v) {
                                  const COperandTable *pTable = v.OperandTable();
                                  const COperandGroup *pGroup = pTable ? pTable->GroupOfType(4) : nullptr;
                                  return Checked(pGroup && pGroup->m_nFree > 0, v.m_nTool == 4);
                              },
                              [](V &v) { v.OnToolHsInput(); }});
        add(ID_PALETTE_IO, {[](const V &v) { return Checked(!v.m_bOnline, v.IsPaletteVisible(Palette::Io)); },
                            [](V &v) { v.OnIoPalette(); }});
        add(ID_PALETTE_LOGIC,
            {[](const V &v) { return Checked(!v.m_bOnline, v.IsPaletteVisible(Palette::Logic)); },
             [](V &v) { v.OnLogicPalette(); }});
        add(ID_PALETTE_FUNCTION,
            {[](const V &v) { return Checked(!v.m_bOnline, v.IsPaletteVisible(Palette::Function)); },
             [](V &v) { v.OnFunctionPalette(); }});

        // Editing.
        add(ID_EDIT_UNDO, {[](const V &v) { return Enabled(v.OnUpdateEditUndo()); }, [](V &v) { v.OnEditUndo(); }});
        add(ID_EDIT_REDO, {[](const V &v) { return Enabled(v.OnUpdateEditRedo()); }, [](V &v) { v.OnEditRedo(); }});
        add(ID_EDIT_CUT, {[](const V &v) { return Enabled(v.OnUpdateEditCutCopy()); }, [](V &v) { v.OnEditCut(); }});
        add(ID_EDIT_COPY,
            {[](const V &v) { return Enabled(v.OnUpdateEditCutCopy()); }, [](V &v) { v.OnEditCopy(); }});
        add(ID_EDIT_PASTE,
            {[](const V &v) { return Enabled(v.OnUpdateEditPaste()); }, [](V &v) { v.OnEditPaste(); }});
        add(ID_EDIT_PASTE_HERE,
            {[](const V &v) { return Enabled(v.OnUpdateEditPasteHere()); }, [](V &v) { v.OnEditPasteHere(); }});
        add(ID_EDIT_DELETE,
            {[](const V &v) { return Enabled(v.CanDeleteFromMenu()); }, [](V &v) { v.OnEditDelete(); }});
        // Shares its handler with ID_EDIT_DELETE but has its own enabling test, so the two can
        // differ in state at the same moment. A change to OnEditDelete() affects both.
        add(ID_EDIT_DELETE2,
            {[](const V &v) { return Enabled(v.CanDeleteFromTool()); }, [](V &v) { v.OnEditDelete(); }});
        add(ID_EDIT_SELECT_ALL,
            {[](const V &v) { return Enabled(!v.m_bPanelMode && !v.m_bSimulate && !v.m_bOnline); },
             [](V &v) { v.OnEditSelectAll(); }});
        add(ID_EDIT_ERASE_TEXTS,
            {[](const V &v) { return Enabled(v.CanEraseTextBoxes()); }, [](V &v) { v.OnEraseTextBoxes(); }});
        add(ID_EDIT_FIND,
            {[](const V &v) { return Enabled(v.OnUpdateNotPanelMode()); }, [](V &v) { v.OnEditFind(); }});
        add(ID_SELECT_MODEL,
            {[](const V &v) { return Enabled(v.OnUpdateSelectModel()); }, [](V &v) { v.OnSelectModel(); }});

        // Layout, alignment and zoom.
        add(ID_LAYOUT_AUTO,
            {[](const V &v) { return Enabled(v.CanAutoLayout()); }, [](V &v) { v.OnAutoLayout(); }});
        add(ID_ALIGN_TOP, {[](const V &v) { return Enabled(v.CanAlign()); }, [](V &v) { v.OnAlignTop(); }});
        add(ID_ALIGN_BOTTOM, {[](const V &v) { return Enabled(v.CanAlign()); }, [](V &v) { v.OnAlignBottom(); }});
        add(ID_ALIGN_LEFT, {[](const V &v) { return Enabled(v.CanAlign()); }, [](V &v) { v.OnAlignLeft(); }});
        add(ID_ALIGN_RIGHT, {[](const V &v) { return Enabled(v.CanAlign()); }, [](V &v) { v.OnAlignRight(); }});
        add(ID_ZOOM_IN, {[](const V &v) { return Enabled(v.CanZoomIn()); }, [](V &v) { v.OnZoomIn(); }});
        add(ID_ZOOM_OUT, {[](const V &v) { return Enabled(v.CanZoomOut()); }, [](V &v) { v.OnZoomOut(); }});
        add(ID_ZOOM_RESET, {[](const V &v) { return Enabled(!v.m_bPanelMode); }, [](V &v) { v.OnZoomReset(); }});
        // The row toggles the flag itself instead of calling a handler. Any nonzero value becomes
        // 0, and 0 becomes 1.
        add(ID_VIEW_OPTION, {[](const V &v) { return Checked(true, v.m_bViewOption != 0); },
                             [](V &v) { v.m_bViewOption = v.m_bViewOption ? 0 : 1; }});

        // The diagram-wide dialogs and printing.
        add(ID_BLOCK_LIST_ALL,
            {[](const V &v) { return Enabled(v.OnUpdateBlockList()); }, [](V &v) { v.OnBlockList(); }});
        add(ID_BLOCK_LIST_SELECTED, {[](const V &v) { return Enabled(v.OnUpdateSelectedBlockList()); },
                                     [](V &v) { v.OnSelectedBlockList(); }});
        add(ID_PAGE_COUNT,
            {[](const V &v) { return Enabled(v.OnUpdateNotPanelMode()); }, [](V &v) { v.OnPageCount(); }});
        add(ID_COMMENT_TABLE, {[](const V &) { return Enabled(true); }, [](V &v) { v.OnCommentTable(); }});
        add(ID_PROJECT_INFO, {[](const V &v) { return Enabled(!v.m_bOnline && !v.m_bSimulate); },
                              [](V &v) { v.OnProjectInfo(); }});
        add(ID_HMI_EDITOR,
            {[](const V &v) { return Enabled(!v.m_bOnline); }, [](V &v) { v.OnHmiScreenEditor(); }});
        add(ID_FILE_PRINT,
            {[](const V &v) { return Enabled(v.OnUpdateFilePrint()); }, [](V &v) { v.OnFilePrint(); }});
        add(ID_FILE_PRINT_PREVIEW,
            {[](const V &v) { return Enabled(v.OnUpdateFilePrint()); }, [](V &v) { v.OnFilePrintPreview(); }});

        // Simulation, the front panel and the simulation windows.
        add(ID_SIMULATION, {[](const V &v) { return Checked(v.OnUpdateSimulation(), v.m_bSimulate != 0); },
                            [](V &v) { v.OnSimulation(); }});
        add(ID_RUN, {[](const V &v) { return Enabled(v.OnUpdateRunCommand()); }, [](V &v) { v.OnRun(); }});
        // Enabled whatever the view is doing, so OnStop() must cope with being called when nothing
        // runs.
        add(ID_STOP, {[](const V &) { return Enabled(true); }, [](V &v) { v.OnStop(); }});
        // For this row and the diagram row the OnUpdate function supplies the check mark, not the
        // enabled state as in most rows around them; both entries stay enabled.
        add(ID_VIEW_PANEL,
            {[](const V &v) { return Checked(true, v.OnUpdatePanelView()); }, [](V &v) { v.OnPanelView(); }});
        add(ID_VIEW_DIAGRAM, {[](const V &v) { return Checked(true, v.OnUpdateDiagramView()); },
                              [](V &v) { v.OnDiagramView(); }});
        add(ID_IO_PANEL, {[](const V &v) { return Checked(v.OnUpdateIOSimPanel(), IsShown(v.m_pIOSimDlg)); },
                          [](V &v) { v.OnIOSimPanel(); }});
        add(ID_TOGGLE_PANEL,
            {[](const V &v) { return Checked(v.OnUpdateTogglePanel(), IsShown(v.m_pTogglePanelDlg)); },
             [](V &v) { v.OnTogglePanel(); }});
        add(ID_ANALOG_PANEL,
            {[](const V &v) { return Checked(v.OnUpdateAnalogValueDialog(), IsShown(v.m_pAnalogInputDlg)); },
             [](V &v) { v.OnAnalogValueDialog(); }});
        add(ID_ANALOG_SIM_PANEL,
            {[](const V &v) {
                 // The panel sets Ai05 to Ai08: on a model without them it has nothing to set, and
                 // the entry is left out of the menu rather than shown disabled for good.
                 State state = Checked(v.OnUpdateAnalogSimPanel(), v.m_pAnalogSimDlg != nullptr);
                 // Set afterwards because Checked() fills in only the other three fields. The mark
                 // of this panel follows the existence of the dialog, not its visibility as with
                 // the other simulation panels, so it clears only when the pointer is reset.
                 state.shown = v.ShowsAnalogSimPanel();
                 return state;
             },
             [](V &v) { v.OnAnalogSimPanel(); }});
        add(ID_HSINPUT_PANEL,
            {[](const V &v) { return Checked(v.OnUpdateHSInputSetPanel(), IsShown(v.m_pHSInputSetDlg)); },
             [](V &v) { v.OnHSInputSetPanel(); }});

        // The controller.
        add(ID_CONNECT, {[](const V &v) { return Enabled(v.OnUpdateConnect()); }, [](V &v) { v.OnConnect(); }});
        add(ID_ONLINE, {[](const V &v) { return Checked(v.OnUpdateOnline(), v.m_bOnline != 0); },
                        [](V &v) { v.OnOnline(); }});
        add(ID_ONLINE_LEAVE,
            {[](const V &v) { return Enabled(v.OnUpdateLeaveOnline()); }, [](V &v) { v.OnLeaveOnline(); }});
        // Reading, writing and the device option share one enabling test, so a change to
        // OnUpdateTransferCommand() reaches all three.
        add(ID_PROGRAM_READ,
            {[](const V &v) { return Enabled(v.OnUpdateTransferCommand()); }, [](V &v) { v.OnReadProgram(); }});
        add(ID_PROGRAM_WRITE,
            {[](const V &v) { return Enabled(v.OnUpdateTransferCommand()); }, [](V &v) { v.OnWriteProgram(); }});
        add(ID_DEVICE_OPTION,
            {[](const V &v) { return Enabled(v.OnUpdateTransferCommand()); }, [](V &v) { v.OnDeviceOption(); }});
        add(ID_DEVICE_SETUP, {[](const V &v) { return Enabled(!v.m_bOnline && !v.m_bSimulate); },
                              [](V &v) { v.OnDeviceSetup(); }});
        add(ID_PASSWORD,
            {[](const V &v) { return Enabled(v.OnUpdatePassword()); }, [](V &v) { v.OnPassword(); }});
        add(ID_SET_CLOCK, {[](const V &v) { return Enabled(v.OnUpdateSetClock()); },
                           [](V &v) {
                               // Leaves simulation first; with a link open the controller's clock is the one set.
                               v.OnSetClock();
                               v.OpenDeviceClock();
                           }});
        return rows;
    }();
    const auto it = table.find(nId);
    return it == table.end() ? nullptr : &it->second;
}

// Runs the action without asking for its state; a caller that must respect a disabled command
// checks CommandStateOf() first. True means that the view has a row for the id, not that the
// action changed anything. The frame's route refreshes all commands on true, and on false reports
// the id as not handled.
bool CQuillPCView::OnCommand(int nId)
{
    const CommandRow *row = FindCommand(nId);
    if (!row)
        return false;
    row->run(*this);
    return true;
}

// An empty result means that the view does not know the command, which differs from a known
// command that is disabled. The state is worked out anew from the view on each call and nothing is
// cached, so a change in the view reaches the menus only at the next update.
std::optional<CQuillPCView::CommandState> CQuillPCView::CommandStateOf(int nId) const
{
    const CommandRow *row = FindCommand(nId);
    if (!row)
        return std::nullopt;
    return row->state(*this);
}

// Shows the block list modally; mode 0 is used for the whole diagram and mode 1 for the selection.
// Without a document the model and table members of the dialog keep their initial values.
void CQuillPCView::RunBlockList(int nMode)
{
    CItemListDlg dlg;
    if (const CQuillPCDoc *doc = GetDocument()) {
        // Both pointers are borrowed: the document keeps ownership, and the dialog must not
        // outlive this call or delete them.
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

// An empty selection disables the command, so a list in mode 1 starts with at least one selected
// item.
bool CQuillPCView::OnUpdateSelectedBlockList() const
{
    return !m_selItems.empty() && !m_bOnline;
}

// Shared by the find and page count rows, so a condition added here applies to both.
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
    // A modeless dialog outlives this call, so the member keeps it alive. Running the command
    // again puts a new dialog in its place, and the view holds one at most.
    m_dlgPageCount = MakeOwned<CPageCountDlg>(this);
    ShowModeless(*m_dlgPageCount, *this);
}

void CQuillPCView::OnProjectInfo()
{
    // std::tie holds references, so despite its name this tuple reads the members as they are at
    // the time of the comparison, after the dialog has closed. Only the next tuple is a copy of
    // the old values. If m_bPrintHmi goes from 1 to 0, this side reads 0, the copy still holds 1,
    // and the document is marked. Turning both into copies, or both into references, would make
    // every change go unnoticed.
    const auto infoBefore = std::tie(m_strProjectInfo, m_bPrintDiagram, m_bPrintParamList, m_bPrintHmi);
    const auto before = std::make_tuple(m_strProjectInfo, m_bPrintDiagram, m_bPrintParamList, m_bPrintHmi);
    CProjectInfoDlg dlg(this);
    platform::RunModal(dlg);
    // The information is saved beside the project, so a change must be offered for saving.
    if (infoBefore != before && m_pDocument)
        m_pDocument->SetModifiedFlag(true);
    // Done whether or not anything changed, unlike the modified flag, which is set only on a real
    // difference.
    InvalidateView();
}

void CQuillPCView::OnCommentTable()
{
    // Opening the table changes nothing; its OK marks the project when a comment changed.
    m_dlgCommentTable = MakeOwned<CCommentTableDlg>(this);
    ShowModeless(*m_dlgCommentTable, *this);
}
