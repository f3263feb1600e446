#pragma once
#include "comm/Controller.h"
#include "comm/DeviceLink.h"
#include "comm/Protocol.h"
#include "platform/TimerHost.h"
#include "sim/Simulator.h"
#include "panel/FrontPanel.h"
#include "model/Blocks.h"
#include "model/Diagram.h"
#include "model/Geometry.h"
#include "model/ItemList.h"
#include "model/ItemType.h"
#include "model/Pin.h"
#include "model/TextBox.h"
#include "model/Wire.h"
#include "view/OwnedPtr.h"
#include "view/SelectionStep.h"
#include "view/UndoHistory.h"
#include "view/ViewGeometry.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QRegion>
#include <QSize>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

class CDC;
class QDialog;
class QIODevice;
class QMenu;
namespace platform {
struct CMenuItem;
}
class CQuillPCDoc;
class COperandTable;
class CViewDiagramLinks;
class QPainter;
struct CPrintInfo;
namespace printing {
struct PrintSections;
struct LcdSources;
} // namespace printing
// Dialogs and panels the view owns; their subsystems define them.
class CConfirmDlg;
class CYesNoCancelDlg;
class CMessageDlg;
class CCommentTableDlg;
class CPageCountDlg;
class CStationSearchDlg;
class CSetPasswordDlg;
class CChangePasswordDlg;
class CSetClockDlg;
class CAnalogInputDlg;
class CValueDlg;
class CTogglePanelDlg;
class CIOSimDlg;
class CHSInputSetDlg;
class CAnalogSimDlg;
class CProgressDlg;

// Fixed LCD vocabulary: 6 rows of 16 glyphs stored flat (index = 16 * row + column), 89 filled.
extern std::array<Glyph16, 96> g_hzGlyphs;
// Reads every vocabulary glyph into g_hzGlyphs from the 16 x 16 font by its GB2312 code. False
// when the font is too short to hold them all; a glyph it lacks stays blank.
bool LoadHzGlyphs(QIODevice &font);

// The diagram view of one project. It is the live diagram (its CDiagram base, with the model
// operations) and besides drawing and editing it owns the mode flags, the controller state, the
// simulated I/O image and the emulated LCD; every subsystem reaches that state through this
// object. Member functions live in the folder of the subsystem
// that owns them; this header shows the whole state, in the sections of the view's data model.
// Its window timers (simulation, polling, transfers) run through the timer host by id.
class CQuillPCView : public QAbstractScrollArea, public CProtocol, public CTimerHost, public CDiagram
{
    Q_OBJECT

public:
    explicit CQuillPCView(QWidget *parent = nullptr);
    ~CQuillPCView() override;

    CQuillPCDoc *GetDocument() const { return m_pDocument; }
    void SetDocument(CQuillPCDoc *pDoc) { m_pDocument = pDoc; }

    // ===== Diagram model operations: CDiagram (model/Diagram.h) =====
    // Adds the junction halves that belong to the selection; returns the selected block count.
    int SelectWireSplitPoints() { return CDiagram::SelectWireSplitPoints(m_selItems, m_nSelItems, m_selWires); }
    // Message of the diagram operations: a string of the language library in the view's box.
    void ShowModelMessage(int nStringId);
    // The same box with a text made for the occasion (from that string, when one is given).
    void ShowModelText(const QString &text, int nStringId = 0);
    // Why the diagram cannot run, as the refusal of the front panel and of a program write says
    // it: the string id of the first fault and its text naming the block; nullopt when complete.
    std::optional<std::pair<int, QString>> DiagramFaultMessage() const;


    // ===== Shell: mode toggles the frames and the document call, model flags (app/) =====
    // Simulation on/off (command 32833); called while simulating it leaves the simulation.
    void OnSimulation();
    // Online monitoring on/off (command 32786); called while online it leaves online mode.
    void OnOnline();
    // Feature flags byte of a catalogue index (fixed table, 0 outside it); uses no view state.
    static int GetModelFlags(int nIndex);

    // ===== Project data (the diagram itself is the CDiagram base) =====
    CQuillPCDoc *m_pDocument = nullptr;       // the project's document (not owned)
    // What the diagram operations read of the document and the run, and where their messages go.
    std::unique_ptr<CViewDiagramLinks> m_pDiagramLinks;
    std::array<std::string, 6> m_strProjectInfo; // title block texts of printed pages
    int m_bPrintDiagram = 1;                  // which printouts the print command produces
    int m_bPrintParamList = 1;
    int m_bPrintHmi = 1;
    int m_nParamPages = 0;                    // parameter list pagination of a print job
    int m_nParamFirst = 0;
    int m_nParamEnd = 0;

    // ===== Selection, tools and mouse editing =====
    int m_nTool = 0;                          // 0 pointer, 1 text, 2..31 block type, 35 wire, 36 split; -1 none
    int m_bToolArmed = 0;                     // a placement tool is armed
    int m_bWireStarted = 0;                   // the first end of a new wire is picked
    int m_bWireIdle = 1;                      // the wire tool waits for a first end
    int m_nSelItems = 0;                      // selected blocks, text boxes, wires: counts ...
    int m_nSelTexts = 0;
    int m_nSelWires = 0;
    std::deque<int> m_selItems;               // ... and indices in their collections
    std::deque<int> m_selTexts;
    std::deque<int> m_selWires;
    int m_bHasSelection = 0;                  // something is selected
    int m_nHoverItem = -1;                    // block whose hover caption is shown, -1 none
    int m_nHoverPinId = 0;                    // pin under the mouse, 0 none
    int m_nDragWire = -1;                     // wire whose end is dragged
    int m_bDraggingWireEnd = 0;               // an end of a selected wire is dragged
    int m_nDragWireEnd = -1;                  // 0 start, 1 end
    int m_bLButtonDown = 0;                   // left button held

    // ===== Undo histories (snapshots of the collections and the page count) =====
    CUndoHistory<CTextBoxList> m_undoTexts;
    CUndoHistory<CWireList> m_undoWires;
    CUndoHistory<CItemList> m_undoItems;
    CUndoHistory<CPinList> m_undoPins;
    CUndoHistory<int> m_undoPages;
    CUndoHistory<CUserGlyphSnapshot> m_undoGlyphs;

    // ===== Zoom, painting and geometry =====
    float m_fZoom = 0.8f;                     // device units per diagram unit
    OwnedPtr<CDC> m_pMemDC;                   // off-screen buffer of the diagram painter
    OwnedPtr<QImage> m_pMemBitmap;
    int m_bLargeFonts = 0;                    // screen above 96 pixels per inch
    std::array<std::deque<CPoint>, 8> m_junctionDots; // junction dots of pages 1 to 8
    int m_bViewOption = 1;                    // check state of command 32804
    int m_bIOSimDlgHidden = 0;                // panels hidden while another project is active
    int m_bAnalogInputDlgHidden = 0;
    int m_bHSInputSetDlgHidden = 0;
    int m_bTogglePanelDlgHidden = 0;

    // ===== Mode flags =====
    int m_bOnline = 0;                        // monitoring a connected controller
    int m_bPanelMode = 0;                     // the emulated front panel is shown
    int m_bSimulate = 0;                      // simulation runs
    int m_bUploadPending = 0;                 // a program read / write is scheduled or running
    int m_bDownloadPending = 0;
    int m_bRunning = 0;                       // the controller (real or emulated) runs

    // ===== Controller and device state =====
    std::uint8_t m_bPortOpen = 0;             // the serial port is open for this view
    std::string m_strDeviceVersion;           // firmware version of the connected controller
    int m_nDeviceModel = 0;                   // model index matched from the controller
    int m_nSearchFromId = 0;                  // ID range of the station search
    int m_nSearchToId = 0;
    int m_nPassword = 0;                      // 4-digit password, 0 none; saved
    std::array<int, 6> m_deviceSettings{1, 0, 1, 1, 1, 0}; // setting words; saved
    std::array<int, 12> m_analogSettings{10, 10, 10, 10};  // value, signed value, sign per channel
    int m_nLcdLanguage = 1;                   // controller menu language 1 to 7
    int m_bSkipStopOnOffline = 0;             // leaving online sends no "ST" (the link is gone)

    // ===== Device setting commands (comm/DeviceCommands.cpp) =====
    void OnDeviceSetup();                     // 32920: ID number, mode and options
    void OnDeviceOption();                    // 32794: the controller's menu language
    void OnPassword();                        // 32795: set or change the controller's password
    bool OnUpdatePassword() const;
    // Runs a dialog that edits the project's settings and returns its result; the project is
    // marked modified when a setting a save writes has changed, whatever the result.
    int RunSettingsDialog(QDialog &dlg);
    void OpenDeviceClock();                   // the clock dialog of the connected controller
    // Live writes to a connected controller: one bit operand ("CW"; the connection poll pauses
    // for it and resumes only when it succeeded), and the parameters of a function block ("PW",
    // one attempt, its result not examined). The arguments after the pin say what feeds a timer
    // preset that becomes a value reference.
    void WriteBitToDevice(const std::string &strName, int nValue);
    void WriteParamToDevice(const CItemBase &block, int nPin, int nSourceType, int nSourceNumber, int bSourceFlag);
    // The link the device dialogs exchange through: m_deviceLink when one is installed (tests),
    // else the connection's queued exchanges.
    devdlg::LinkSend DeviceLink();
    devdlg::LinkSend m_deviceLink;
    // Called after a confirmed device setup (the emulated panel refreshes its station page).
    std::function<void()> m_deviceSetupDone;

    // ===== Simulation: the I/O image, the link table and the evaluator (sim/) =====
    CSimulator m_sim{*this};
    // Simulation mode and its commands: run 32788, stop 32789, controller clock 32793; the
    // update handlers give the enabled state (the simulation command is checked while simulating).
    void OnRun();
    void OnStop();
    void OnSetClock();
    bool OnUpdateSimulation() const;
    bool OnUpdateRunCommand() const;
    bool OnUpdateSetClock() const;
    // Hides the palettes, drops the armed tool and the selection as simulation starts.
    void DisarmTools();
    // The view's timer table (sim/ViewTimers.h) dispatches every tick of every subsystem here.
    void OnTimer(int nIDEvent) override;
    // Starts a timer of the table with its period, or with its alternate period where it has one.
    void StartViewTimer(int nIDEvent, bool bAlternatePeriod = false);
    void OnSimulationStep();                  // timer 1
    void OnTimingTick();                      // timer 2
    void OnFixedTimeTick();                   // timer 5
    // Connects the simulator to the view's timers and settings; the constructor calls it.
    void InitSimulation();
    // Diagram clicks while simulating: inputs and markers toggle, a high-speed input asks for its
    // value. Page point and client point of the mouse.
    void OnSimulationLButtonDown(CPoint page, CPoint client);
    void OnSimulationLButtonUp(CPoint page);
    // Echo of inputs 9 to 12 on the analog channels 1 to 4 (channel, new input state); the analog
    // input panel installs it while its window exists.
    std::function<void(int, int)> m_analogEcho;
    // The value dialog of a high-speed input, shown for block nItem with its top-left corner at a
    // client point, or closed (nItem -1); the simulation panels install it.
    std::function<void(int, CPoint)> m_valueDialog;

    // ===== Emulated LCD and front panel: CFrontPanel (panel/) =====
    // LCD buffer, screens, cursor, keys, the panel picture's layout and hit regions.
    CFrontPanel m_panel{*this, m_sim};
    std::unique_ptr<panel::CPanelHost> m_pPanelHost;
    // Connects the panel to the view's modes, timers and window; the constructor calls it.
    void InitPanel();
    // Panel mode (32777) and back to the diagram (32778); the update handlers give the check mark.
    void OnPanelView();
    void OnDiagramView();
    // Where each block stood as panel mode began, or since its edits were last settled: the
    // blocks the keys build have no place yet.
    std::map<std::string, CPoint> m_panelEntryPlaces;
    void NotePanelEntryPlaces();
    // Leaving the panel without the automatic layout: each block built from the keys gets a free
    // place of its own, and its wires a route, while every other block stays where it is.
    void PlacePanelBuiltBlocks();
    // Before a command changes the diagram with its own undo step while the panel shows: the
    // edits made on the panel so far become a step of their own, their wires resolved and the
    // blocks built from the keys placed as leaving without the layout places them, so each
    // action stays one step (the layout question on leaving still comes for blocks built from
    // the keys).
    void SettlePanelEdits();
    bool OnUpdatePanelView() const { return m_bPanelMode != 0; }
    bool OnUpdateDiagramView() const { return m_bPanelMode == 0; }
    // Layout of the picture for the model, the mode and the screen; the second makes it again only
    // when one of them changed since.
    void ComputePanelLayout();
    void EnsurePanelLayout();
    // Paints the panel instead of the diagram; the LCD is painted last.
    void DrawPanel(CDC *pDC);
    // The panel's mouse handlers: key-state flags and the client point.
    void OnPanelLButtonDown(unsigned int nFlags, CPoint point);
    void OnPanelLButtonUp(unsigned int nFlags, CPoint point);
    void OnPanelMouseMove(unsigned int nFlags, CPoint point);
    void OnPanelRButtonDown(unsigned int nFlags, CPoint point);
    // Timers 7, 8 and 10 of the table.
    void OnHmiKeyTick();
    void OnLongPressTick();
    void OnLcdBlinkTick();
    static LcdCode CharToLcdCode(char ch) { return lcd::CharToLcdCode(ch); }
    static LcdCode HexCharToLcdCode(unsigned int ch) { return lcd::HexCharToLcdCode(ch); }
    CPoint ClientToPanel(CPoint client) const;
    // Horizontal screen resolution the layout uses; 0 takes the screen's.
    int m_nScreenWidth = 0;
    // The simulation panels hide (true) and come back (false) as panel mode starts and ends.
    std::function<void(bool)> m_panelModeChanged;

    // ===== Owned dialogs and panels (created by their subsystems) =====
    OwnedPtr<CConfirmDlg> m_dlgConfirm;
    OwnedPtr<CYesNoCancelDlg> m_dlgYesNoCancel;
    OwnedPtr<CMessageDlg> m_dlgMessage;
    OwnedPtr<CCommentTableDlg> m_dlgCommentTable;
    OwnedPtr<CPageCountDlg> m_dlgPageCount;
    OwnedPtr<CStationSearchDlg> m_dlgStationSearch;
    OwnedPtr<CSetPasswordDlg> m_dlgSetPassword;
    OwnedPtr<CChangePasswordDlg> m_dlgChangePassword;
    OwnedPtr<CSetClockDlg> m_dlgSetClock;
    OwnedPtr<CAnalogInputDlg> m_pAnalogInputDlg;
    OwnedPtr<CValueDlg> m_pValueDlg;
    OwnedPtr<CTogglePanelDlg> m_pTogglePanelDlg;
    OwnedPtr<CIOSimDlg> m_pIOSimDlg;
    OwnedPtr<CHSInputSetDlg> m_pHSInputSetDlg;
    OwnedPtr<CAnalogSimDlg> m_pAnalogSimDlg;
    OwnedPtr<CProgressDlg> m_pProgressDlg;

    // ===== Simulation panels (sim/PanelCommands.cpp, sim/SimPanels.h) =====
    // A panel pointer holds its window while the window exists: the commands create, show and
    // destroy them, and leaving simulation destroys all six.
    // Digital I/O panel (32821), link panel (32970), analog inputs 1-4 (2022) and 5-8 (33046),
    // high-speed input settings (33039); each with its enabled state and check mark.
    void OnIOSimPanel();
    void OnTogglePanel();
    void OnAnalogValueDialog();
    void OnAnalogSimPanel();
    void OnHSInputSetPanel();
    // Panel mode hides the panels the front panel stands in for and brings them back after it.
    void FollowPanelMode(bool bPanelMode);
    bool OnUpdateIOSimPanel() const;
    bool OnUpdateTogglePanel() const;
    bool OnUpdateAnalogValueDialog() const;
    bool OnUpdateAnalogSimPanel() const;
    // Whether the model has the analog inputs 5 to 8 the analog simulation panel sets.
    bool ShowsAnalogSimPanel() const;
    bool OnUpdateHSInputSetPanel() const;
    // The value dialog of block nItem with its top-left corner at a client point; -1 closes it.
    void ShowValueDialog(int nItem, CPoint client);
    // A simulated analog channel (0 for Ai01) takes a value set in one of the run's windows (the
    // source; null for none): the run keeps it apart from the analog input block's own value,
    // and every other window that shows the channel follows.
    void SetAnalogIn(int nChannel, float fValue, const QWidget *pSource);
    // A high-speed input (0 for HS-I01) takes a value set in one of the run's windows (the
    // source): the run keeps it apart from the blocks' own values and the settings, which the
    // project stores, and the other window that shows it follows.
    void SetHSInput(int nInput, int nValue, const QWidget *pSource);
    // The run's value of an analog or high-speed input block, set in one of the run's windows or
    // dialogs (the source): an input of the image as the two above, any other in the block, which
    // shows it while the diagram runs. The block's own value stays.
    void SetInputRunValue(CItemBase &input, float fValue, const QWidget *pSource);
    // Destroys the window of every simulation panel that has one.
    void DestroySimulationPanels();
    // Online, a marker switched on the digital I/O panel is written to the controller (point
    // name, new state); the connection installs it.
    std::function<void(const std::string &, int)> m_writeBitToDevice;

    // ===== Undo and redo, clipboard, context menu, model change (view/Undo.cpp, view/Clipboard.cpp,
    // view/ContextMenu.cpp, view/ModelChange.cpp) =====
public:
    // One call after each edit is one undo step: a snapshot of pins, blocks, text boxes, wires, the
    // page count and the user glyphs, appended to the six histories after the redo tail is dropped.
    void PushUndoState();
    // The same step, pushed only when what the project holds differs from the snapshot the
    // diagram matches: for a user action that may have changed nothing (leaving the panel, a
    // refused wire end). True when pushed.
    bool PushUndoStateIfChanged();
    CUserGlyphSnapshot UserGlyphSnapshot() const;
    // Makes the live diagram the only snapshot: nothing to undo or redo.
    void ResetUndoHistory();
    // Clears the run-time highlight of every wire of the newest wire snapshot.
    void ClearNewestWireHighlights();
    bool CanUndo() const;
    bool CanRedo() const;
    // Undo (57643) and redo (57644): the live diagram becomes the neighbouring snapshot, the
    // operand usage is rebuilt from its blocks, nothing stays selected, the project is modified.
    void OnEditUndo();
    void OnEditRedo();
    bool OnUpdateEditUndo() const;
    bool OnUpdateEditRedo() const;

    // Clipboard commands (57634, 57635, 57637, 32916); the store is view/Clipboard.h.
    void OnEditCopy();
    void OnEditCut();
    void OnEditPaste();
    // Pastes with the fragment's top-left corner at the point of the last context menu.
    void OnEditPasteHere();
    bool OnUpdateEditCutCopy() const;
    bool OnUpdateEditPaste() const;
    bool OnUpdateEditPasteHere() const;
    // Moves the whole store, clamped to the page width and to eight pages.
    void OffsetClipboard(int dx, int dy);
    // Queries of the store: 1 or 0.
    int ClipHasItem(const std::string &name) const;
    int ClipHasWireEnd(const std::string &name, int bFrom) const;
    int IsJunctionPairComplete(int n) const;
    int IsClipWireComplete(int n) const;
    // Paste steps: junction pairs from m_pasteItems, a block's pins under its new name with fresh
    // ids, and the paste wires re-pointed from an old pin id to the new one.
    void PasteJunctionPairs(int nCount);
    // The same with the pairs' new names given: one per entry of g_clipJunctions, the entry half's
    // new name, empty for an exit half or when the series has no free pair left.
    void PasteJunctionPairs(int nCount, const std::vector<std::string> &newNames);
    std::vector<std::string> ReservePastedJunctionNames() const;
    void PastePinsOf(const std::string &strOld, const std::string &strNew);
    void RetargetPastedWires(int nCount, int nOldId, int nNewId, const std::string &strNew);

    // Right button: in the diagram (also online) the context menu, 185 on a selected element, 183
    // on an empty place; the front panel's own handling in panel mode.
    void OnRButtonDown(unsigned int nFlags, CPoint point);
    void OnDiagramRButtonDown(unsigned int nFlags, CPoint point);
    CPoint m_ptContextMenu;                   // page point of the last right click that opened a menu
    // Shows a context menu at a screen point and returns the chosen command id, 0 for none; tests
    // install their own to read the entries and choose without a display.
    static std::function<int(QMenu &, const QPoint &)> s_runContextMenu;
    // Runs a menu command the view does not handle itself (the frame's); set by the frame.
    std::function<void(int)> m_frameCommand;

    // Controller model change (32776): the models that can hold the diagram, then the dialog.
    void OnSelectModel();
    // Not while simulating or online; on the front panel only from its first LCD screen.
    bool OnUpdateSelectModel() const;
    void CollectAllowedModels();
    std::deque<int> m_allowedModels;          // catalogue indices offered by the last run

private:
    bool RestoreUndoStep(int nTarget);
    void PasteClipboard(int dx, int dy, bool bTextsFirst);
    bool CanPasteClipBlocks() const;
    std::string TakePastedBlockName(CItemBase &item);
    void AppendPastedBlock(std::unique_ptr<CItemBase> pItem);
    bool PasteClipBlocks();
    bool PasteClipTexts();
    void PasteClipWires();
    bool HitsSelection(CPoint page) const;
    std::optional<platform::CMenuItem> ContextMenuOf(bool bHit) const;

public:
    // ===== end of the undo, clipboard, context menu and model change section =====
    // Opens the property dialog of block nIndex (the block dialogs' dispatcher).
    void EditItemProperties(int nIndex);

    // ===== Diagram editor: painting, mouse, tools, selection, alignment, zoom (view/) =====
public:
    // Key flags of the mouse handlers.
    static constexpr unsigned int MK_LBUTTON = 0x0001;
    static constexpr unsigned int MK_RBUTTON = 0x0002;
    static constexpr unsigned int MK_SHIFT = 0x0004;
    static constexpr unsigned int MK_CONTROL = 0x0008;
    static constexpr unsigned int MK_MBUTTON = 0x0010;

    // Enabled state and check mark of a command for menus and tool bars; a command the project's
    // model cannot use at all is left out of them.
    struct CommandState
    {
        bool enabled = true;
        bool checked = false;
        // Shown with a check mark or as a pressed button (also while unchecked).
        bool checkable = false;
        // In the menus and bars at all: false leaves out a command the view can never run.
        bool shown = true;
    };
    enum class Palette
    {
        Io,
        Logic,
        Function,
    };
    enum class AlignEdge
    {
        Top,
        Bottom,
        Left,
        Right,
    };

    // The one mapping of the view: painter and every mouse handler go through it.
    view::ViewMapping Mapping() const;
    CPoint ClientToPage(CPoint client) const;
    CPoint ClientToLogical(CPoint client) const;
    void UpdateScrollSizes();
    // Repaints the whole diagram at the next paint.
    void InvalidateView();
    // Asks for a repaint of the pages only, for a change that cannot reach the margins: they keep
    // their pixels on the window.
    void InvalidatePages();
    // What the view asked to repaint since its last paint (client coordinates), which is what the
    // paint that follows covers.
    QRegion PendingRepaint() const { return m_rgnAsked; }

    // Painting.
    void OnInitialUpdate();
    void OnDraw(CDC *pDC);
    void DrawDiagram(CDC *pDC);
    void DrawPageSeparators(CDC *pDC, int offX, int offY, int scrollX, int scrollY, float zoom);
    // The strip along each page's foot that its printed title block covers.
    void DrawTitleStrips(CDC *pDC, int offX, int offY, int scrollX, int scrollY, float zoom);
    void DrawPinMarker(CDC *pDC, int pinId, int scrollX, int scrollY, float zoom);
    void DrawJunctionDots(CDC *pDC, int offX, int offY, int scrollX, int scrollY, float zoom);
    void DrawItemCaption(CDC *pDC, int n, int scrollX, int scrollY, int offX, int offY, float zoom);
    void DrawPinHint(CDC *pDC, int n, int pinX, int pinY, int scrollX, int scrollY, int offX, int offY,
                     float zoom);
    // Text of the hint of pin n ("En", "Trig", ...).
    std::string PinHint(int n) const;
    static bool IsPointOnSegment(int x, int y, int x1, int y1, int x2, int y2);
    static bool IsPointNearPoint(int x, int y, int px, int py);

    // Mouse dispatch and the diagram editor's handlers (client points).
    void OnLButtonDown(unsigned int nFlags, CPoint point);
    void OnMouseMove(unsigned int nFlags, CPoint point);
    void OnLButtonUp(unsigned int nFlags, CPoint point);
    void OnLButtonDblClk(unsigned int nFlags, CPoint point);
    void OnDiagramLButtonDown(unsigned int nFlags, CPoint point);
    void OnDiagramMouseMove(unsigned int nFlags, CPoint point);
    void OnDiagramLButtonUp(unsigned int nFlags, CPoint point);
    // A block tool's press on a block says it cannot place there once the double-click time has
    // passed without a double click, which opens the block's dialog instead (timer 20).
    void OnPlaceRefusalTick();
    // True when a block standing on the square (page units) would cover no other block, not even
    // partly: the one test of a free place, for a placement by click and for blocks given a place.
    // pSelf, a block given a new place, is no other block.
    bool IsPlaceFree(const CRect &square, const CItemBase *pSelf = nullptr) const;
    // Moves a block about to be placed wholly onto the page its top-left corner is on, its texts
    // included; true when it then covers no other block.
    bool PutOnPage(CItemBase &item) const;
    // Moves block nItem, with its pins and wires, wholly onto one page once a change to it left
    // its texts or its place across a page's frame or in the title block's strip: to the nearest
    // place there that covers no other block, else to the nearest place there. True when it moved.
    bool FitItemOnPage(int nItem);
    // The shift (dx, dy) that brings the block with its texts wholly onto one page, as near as
    // can be (none up or down when no page holds it); with bSeekFree, when it must move, the
    // nearest that leaves other blocks uncovered where there is one.
    CPoint PageFitShift(const CItemBase &item, bool bSeekFree) const;
    // A block wired to the one looking for a place, where it stands (page units).
    struct PlaceNeighbour
    {
        CPoint at;
        bool bFeedsIt = false; // a source of the block, else a block it feeds
    };
    // Places on one page where the block with its texts stands clear of every other block and
    // its texts, with room for its wires, at most nMost, best first: on the page of the blocks
    // wired to it, then off the wires other than wiresAside (indices into m_wires), then right of
    // its sources and left of what it feeds, then cells of the layout's grid before places off
    // it, each nearest to the blocks wired to it first. Empty when the pages are full.
    std::vector<CPoint> FreePlaces(const CItemBase &block, const std::vector<PlaceNeighbour> &wired,
                                   const std::vector<int> &wiresAside, std::size_t nMost) const;

    // Selection and deletion.
    void ClearSelection();
    void SelectItem(int nIndex);
    void SelectText(int nIndex);
    void SelectWire(int nIndex);
    void SortSelectionDescending();
    void DeleteSelection();
    void EditTextBox();
    void OnEditDelete();
    void OnEditSelectAll();
    void OnEraseTextBoxes();
    bool CanDeleteFromMenu() const;  // 32779, cut and copy
    bool CanDeleteFromTool() const;  // 32874
    bool CanEraseTextBoxes() const;

    // Placement.
    static std::string GetTypePrefix(int nType);
    int CountFunctionBlocks() const;

    // Tools and palettes.
    void OnTool(int nType);
    void OnToolInput();
    void OnToolTimer();
    void OnToolAnd();
    void OnToolText();
    void OnToolWire();
    void OnToolPointer();
    void OnToolSplit();
    void OnToolHsInput();
    void OnIoPalette();
    void OnFunctionPalette();
    void OnLogicPalette();
    bool IsToolEnabled(int nType) const;
    // Hooks the main frame and the simulator install: leave simulation (tool commands), write a
    // status pane, and show or query the three block palettes.
    std::function<void()> m_leaveSimulation;
    std::function<void(int, const std::string &)> m_statusText;
    std::function<bool(Palette)> m_paletteVisible;
    std::function<void(Palette, bool)> m_showPalette;

    // Layout, alignment and block moves.
    void MoveItemWithWires(int dx, int dy, int nItem, int bKeepSelectedWires);
    void RenameItemReferences(const std::string &strOld, const std::string &strNew);
    void OnAutoLayout();
    void OnAlignTop();
    void OnAlignBottom();
    void OnAlignLeft();
    void OnAlignRight();
    bool CanAutoLayout() const;
    bool CanAlign() const;

    // Zoom.
    void OnZoomIn();
    void OnZoomOut();
    void OnZoomReset();
    bool CanZoomIn() const;
    bool CanZoomOut() const;

    // Command routing from menus and tool bars: runs a view command, or reports its state;
    // false / nullopt for ids the view does not handle. Both read one table, in which each
    // command's state and action stand in the same row.
    bool OnCommand(int nId);
    std::optional<CommandState> CommandStateOf(int nId) const;
private:
    struct CommandRow;
    static const CommandRow *FindCommand(int nId);
public:

    // Activation by the frame: the shared bars and status panes follow the activated view, and
    // the frame's view commands and palette hooks are routed to it.
    void OnActivateView(bool bActivate, CQuillPCView *pActivateView, CQuillPCView *pDeactiveView);
    // The view of the project window last activated; null when it is gone.
    static CQuillPCView *ActiveDiagramView();
    // The status panes that tell the view's link as it stands: firmware (pane 1), mode (2) and
    // connection (3). The activation writes them, and the connection whenever its link ends.
    struct LinkPanes
    {
        QString firmware, mode, link;
    };
    LinkPanes LinkStatusTexts() const;
    // Re-evaluates the enabled and checked states of the frame's commands (after an edit).
    static void UpdateFrameCommands();
    // Right-button release: the pick cursor of the panel while its pick mode is on.
    void OnRButtonUp(unsigned int nFlags, CPoint point);
    // Cursor resource id the diagram editor shows, 0 the default cursor.
    int ViewCursor() const { return m_nViewCursor; }
    // Pixel ratio of the paint buffer; 0 takes the screen's.
    qreal m_fPixelRatio = 0;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Escape drops a wire whose first end is picked, as the right button does.
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

public:
    // Transient state of the mouse editors, meaningful during one press, drag or wire.
    CPoint m_ptDownPage;                      // page point of the last press
    CPoint m_ptRubberPage;                    // page point where this press started
    CRect m_rcRubber;                         // rubber band, client coordinates
    int m_bRubberBand = 0;                    // this press started a rubber band
    int m_bCanPlaceBlock = 0;                 // the pointer is in the block placement area
    int m_bCanPlaceText = 0;                  // ... in the text placement area
    CTextBox m_newTextBox;                    // template of a new text box
    CRect m_rcDragBounds;                     // extent of a moved selection around the press
    std::deque<CPoint> m_dragItemOffsets;     // per selected block: position - press point
    std::deque<CPoint> m_dragTextOffsets;     // per selected text box
    std::deque<CPoint> m_dragItemFar;         // far corners relative to the press (logical)
    std::deque<CPoint> m_dragTextFar;
    int m_bDragWire = 0;                      // the first segment of m_nDragWire is dragged
    std::array<int, 4> m_ptDragWireOffset{};  // its two bends minus the press point
    int m_bMovingSelection = 0;               // a pressed selection has moved
    std::optional<CSelectionStep> m_dragStep; // lookups of the drag under way
    CPoint m_ptDragAt;                        // page point the dragged selection follows
    int m_nWireStartPinId = 0;                // wire tool: id of the first pin
    CPoint m_ptWireStart;                     // wire tool: logical start; end drag: pin point
    CPoint m_ptWireEnd;                       // logical pointer while wiring or dragging an end

private:
    // Editing steps behind the press handler.
    bool PlaceBlock(CPoint page);
    bool PlaceTextBox(CPoint page);
    bool RunPlacementDialog(CItemBase &item);
    bool TakeOperandName(int nType, CItemBase &item);
    bool TakePoolNumbers(int nType, CItemBase &item);
    void ReleaseOperand(const CItemBase &item);
    void UnhookWire(const CWire &wire);
    void WireToolPress(CPoint logical);
    void WireToolRelease();
    void FinishWire(int nEndPinId);
    // Why moving end nEnd of wire nWire onto pin index nPin would be refused; 0 when it is not.
    int EndMoveRefusal(int nWire, int nEnd, int nPin) const;
    void SplitToolPress(CPoint page);
    int FirstWireEndingAt(const std::string &name) const;
    int FirstWireStartingAt(const std::string &name) const;
    void PointerPress(CPoint page, CPoint logical, CPoint client);
    void PrepareSelectionMove(CPoint page, CPoint logical);
    bool PrepareSegmentMove(int nWire, CPoint page);
    bool EnsureWireRoute(CWire &wire);
    void MoveSelection(CPoint page, CPoint logical);
    // Puts the dragged selection with its press point at the page point (X, Y), its pins and
    // wires following.
    void PlaceSelectionAt(int X, int Y);
    // At the end of a drag: the dragged blocks, each with its texts, wholly on one page.
    void FitSelectionOnPages();
    int DragWireSegment(CPoint page);
    int LastIndexNamed(const std::string &name) const;
    bool BothEndsSelected(const CWire &wire) const;
    void Align(AlignEdge edge);
    void LeaveSimulationForTool();
    void EndWireInProgress();
    void HideAllPalettes();
    void TogglePalette(Palette palette);
    // Painting helpers.
    void RenderDiagram(CDC &mem, int cw, int ch, int x, int y, int offX, int offY, bool small);
    void DrawRubberBand(QPainter &painter);
    void MoveRubberBand(CPoint corner);
    QSize BufferPixelSize() const;
    // Links to the document, the main frame and the resources.
    COperandTable *OperandTable() const;
    void MarkModified();
    void ChangeHighModeCounters(int delta);
    void ShowStatusText(int nCode, const std::string &text);
    // The status bar's page pane names the page in view: it follows every scroll, zoom, resize and
    // change of the page count (a read or an undo that replaces the diagram), checked at each
    // paint, and a click names the page clicked until the view moves again.
    void ShowStatusPage(int nPage);
    void WriteStatusPage();
    void FollowPageInView();
    int m_nStatusPage = 1; // the page the pane names while this project's window is active
    void SetViewCursor(int nCursorId);
    bool IsPaletteVisible(Palette palette) const;
    void SetPaletteVisible(Palette palette, bool bVisible);
    void RepaintFrame();

    bool m_bBufferStale = true;               // the buffer no longer shows the diagram
    std::optional<view::ViewMapping> m_pageViewSeen; // the vertical view the page pane last followed
    QRect m_rcOverlayDirty;                   // area only the rubber band changed since the last paint
    QRegion m_rgnAsked;                       // what the view asked to repaint since its last paint
    bool m_bActivationLinked = false;         // the project window's activation reaches the view
    int m_nViewCursor = -1;                   // cursor id shown, 0 the default
    std::array<bool, 3> m_localPalettes{};    // palette flags while no frame is attached
    // ===== end of the diagram editor section =====

    // ===== Diagram-wide dialogs: block list, find, page count, project information, comment
    // table (dialogs/; opened by view/ViewCommands.cpp) =====
public:
    void OnBlockList();                // 32831: every block
    void OnSelectedBlockList();        // 32785: the selected blocks
    void OnEditFind();                 // 57636
    void OnPageCount();                // 32918: modeless, replaces an open one
    void OnProjectInfo();              // 32922
    void OnCommentTable();             // 32783: modeless, replaces an open one
    bool OnUpdateBlockList() const;
    bool OnUpdateSelectedBlockList() const;
    bool OnUpdateNotPanelMode() const;
    // The modeless dialogs while they exist (tests drive them), else null.
    CPageCountDlg *PageCountDialog() const { return m_dlgPageCount.get(); }
    CCommentTableDlg *CommentTableDialog() const { return m_dlgCommentTable.get(); }
private:
    void RunBlockList(int nMode);
    // ===== end of the diagram-wide dialogs =====

    // ===== HMI screen editor (hmi/HmiEditCommand.cpp) =====
public:
    void OnHmiScreenEditor();          // 32782: modal; OK is one undo step
private:
    // ===== end of the HMI screen editor =====

    // ===== Printing (view/Print*.cpp) =====
public:
    // A print job runs OnPreparePrinting once (print order, parameter list pages, page count,
    // print dialog), then OnPrint for every page (content, then frame and title block), then
    // OnEndPrinting. Pages are drawn from copies: a job changes nothing in the live diagram.
    int OnPreparePrinting(CPrintInfo *pInfo);
    void OnBeginPrinting(CDC *pDC, CPrintInfo *pInfo);
    void OnPrint(CDC *pDC, CPrintInfo *pInfo);
    void OnEndPrinting(CDC *pDC, CPrintInfo *pInfo);
    int DoPreparePrinting(CPrintInfo *pInfo);
    // File Print (57607) and Print Preview (57609); their update handler (also of 57642).
    void OnFilePrint();
    void OnFilePrintPreview();
    bool OnUpdateFilePrint() const;
    // Page renderers; margins and rectangle in device units, scale in device units per diagram unit.
    void PrintDiagramPage(CDC *pDC, int nMargin, int nTop, float fScale, int nPage);
    void PrintPageFrame(CDC *pDC, int nRightMargin, int nLeftMargin, int nTopMargin, int nBottomMargin, CRect rect,
                        float fScale, int nPage);
    void PrintParamList(CDC *pDC, int nRightMargin, int nLeftMargin, int nTopMargin, int nBottomMargin, CRect rect,
                        float fScale);
    void PrintHmiScreens(CDC *pDC, int nRightMargin, int nLeftMargin, int nTopMargin, int nTextTop, CRect rect,
                         float fScale);
    void PrintLcdCell(CDC *pDC, int x, int y, int nLead, int nCode, float fScale);
    // The parameter list: the blocks it lists in order, and its pages.
    void BuildPrintOrder();
    void PaginateParamList();
    // Sections of the job by the print options and the page counts.
    printing::PrintSections GetPrintSections() const;
    // Jobs without dialogs: the whole job to a PDF file; the preparation alone (returns the
    // page count); one prepared page drawn into an image of that size.
    bool PrintToPdf(const QString &path);
    int PreparePrintPages();
    QImage RenderPrintPage(int nPage, QSize size);

    int m_nParamPage = 0; // parameter-list page being printed, from 1

private:
    void ShowPrintMessage(int nStringId);
    QString DefaultPdfPath() const;
    // The project's name as its window names it, without the file's extension; empty for none.
    QString PrintDocumentName() const;
    void SetFramePrintPreview(bool bPreview);
    printing::LcdSources PrintLcdSources() const;
    std::array<std::array<int, 48>, 15> HmiPrintScreens() const;

public:
    // ===== End of printing =====

    // ===== Controller connection (comm/): the connection's state and workflows live in
    // CController; these handlers keep the command names and forward =====
public:
    CController &Controller();
    void OnConnect();                  // 32796
    void OnLeaveOnline();              // 32790
    void OnReadProgram();              // 32791
    void OnWriteProgram();             // 32792
    bool OnUpdateTransferCommand() const; // 32791, 32792, 32794
    bool OnUpdateOnline() const;       // 32786
    bool OnUpdateConnect() const;      // 32796
    // Leave Online, Keep Running (32790): only while online with the controller.
    bool OnUpdateLeaveOnline() const;

private:
    std::unique_ptr<CController> m_pController;
public:
    // ===== end of the controller connection =====
};
