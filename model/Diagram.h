#pragma once
// The live diagram of a project and the operations that keep it consistent, with no window: the
// view holds one, an upload builds one apart and puts it in place, printing draws from a copy.
#include "model/Geometry.h"
#include "model/ItemList.h"
#include "model/Pin.h"
#include "model/TextBox.h"
#include "model/Wire.h"

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class CDC;
class CShift;
class COperandTable;

// One 16 x 16 glyph: 16 rows of 2 bytes, one bit per pixel.
using Glyph16 = std::array<std::uint8_t, 32>;

class CDiagram
{
public:
    // How an operation tells the user what it refused or could not do: the id of a text of the
    // language library. The view shows it in its message box; a diagram without a sink says nothing.
    class IMessageSink
    {
    public:
        virtual void OnModelMessage(int nStringId) = 0;

    protected:
        ~IMessageSink() = default;
    };

    // The simulated I/O image as the run-time operations see it; the simulator owns it.
    struct CRunImage
    {
        std::span<const float> analogIn; // Ai01 onwards
        std::span<int> outputsQ;         // Q01 onwards
        std::span<int> outputsY;         // Y01 onwards
        int nShiftStep = 1;              // current step of the shift blocks
        bool bSimulating = false;
    };

    // What the operations need of the project around the diagram. A diagram without a context (a
    // copy, a program being built apart) keeps no operand usage and sees no I/O image.
    class IContext
    {
    public:
        // The project's operand table, whose usage follows the blocks; null when there is none.
        virtual COperandTable *GetOperandTable() const = 0;
        // Counters in modes 6 and 7, recounted with the operand usage.
        virtual void SetHighModeCounters(int nCount) = 0;
        // Controller ID number of the project, nullopt when there is no project.
        virtual std::optional<int> GetStationNumber() const = 0;
        // The image the operations read and drive; the spans stay valid while the context lives.
        virtual CRunImage GetRunImage() = 0;
        // Where a block made without a click (an analog input for a source) is put.
        virtual CPoint GetNewBlockPosition() const = 0;

    protected:
        ~IContext() = default;
    };

    // Analog input channels a diagram can name (Ai01 to Ai08), and the outputs of the biggest
    // controller (Q01 to Q08, Y01 to Y12).
    static constexpr int kAnalogInputs = 8;
    static constexpr int kOutputsQ = 8;
    static constexpr int kOutputsY = 12;

    CDiagram() = default;
    virtual ~CDiagram() = default;
    // A whole, independent copy: blocks are cloned, and the copy is linked to nothing.
    CDiagram(const CDiagram &other);
    CDiagram &operator=(const CDiagram &other);
    // Moving and swapping exchange the contents in one cheap step; each object keeps its links,
    // so a diagram built apart can replace the live one without unhooking the view.
    CDiagram(CDiagram &&other) noexcept;
    CDiagram &operator=(CDiagram &&other) noexcept;
    void Swap(CDiagram &other) noexcept;

    void SetContext(IContext *pContext) { m_pContext = pContext; }
    void SetMessageSink(IMessageSink *pSink) { m_pMessageSink = pSink; }

    // ===== Diagram model operations =====
    // The editor's block factory for codes 2 to 31; null (and m_pNewItem unchanged) otherwise.
    std::unique_ptr<CItemBase> CreateItem(int nType);
    // Digit conversions of operand numbers and LCD codes; they use no diagram state.
    static char HexDigitChar(int v);
    static int HexCharValue(char c);
    static int LcdCodeToDigit(int code);

    // ===== Wiring, connection rules, layout and consistency =====
    // None of these pushes an undo snapshot, marks the document modified or repaints: the
    // commands that call them do.
    // --- wiring (model/Wiring.cpp) ---
    // A wire between two pins found by id. Forced: a is the start whatever the directions; otherwise
    // the connection check decides (silently) and the output pin becomes the start. True when a wire
    // was appended.
    bool CreateWire(CPinInfo a, CPinInfo b, int bForced);
    // Moves end nEnd (0 start, 1 end) of wire nWire to pin index nPin; bJunction re-attaches the end
    // to a junction's entry pin without any check.
    void ReconnectWire(int nWire, int nEnd, int nPin, int bJunction);
    // Cuts wire nWire by a junction pair; false (and a message) when no pair name is left.
    bool InsertSplitPoint(int nWire);
    // The same with the pair's entry name given, one of FreeJunctionNames: a layout that makes
    // hundreds of pairs takes the names in one search.
    bool InsertSplitPoint(int nWire, const std::string &entryName);
    // Joins output pin index nFrom to input pin index nTo without any check.
    void AddWireBetweenPins(int nFrom, int nTo);
    // Adds to a selection (block indices and their count, wire indices) the junction halves that
    // belong to it; returns the selected block count.
    int SelectWireSplitPoints(std::deque<int> &selItems, int &nSelItems, const std::deque<int> &selWires);
    // prefix + "01", "02", ... : the first name no block bears.
    std::string MakeUniqueName(const std::string &prefix) const;
    // Entry name of a new junction pair: the first odd number from 101 whose even partner is free
    // too, then the same from 1101; "" when both series are full (498 pairs).
    std::string MakeJunctionName() const;
    // How many junction pairs can still be made: the free pairs of both series.
    int FreeJunctionPairs() const;
    // The entry names of the free pairs in the order new pairs take them, nMost at the most.
    std::vector<std::string> FreeJunctionNames(std::size_t nMost = SIZE_MAX) const;

    // --- connection rules (model/ConnectionRules.cpp) ---
    bool CanConnect(CPinInfo a, CPinInfo b, int bReconnect, int bEndMoved);
    // Why CanConnect refuses the connection: the id of the text that says so, 0 when it allows it.
    int ConnectionRefusal(const CPinInfo &a, const CPinInfo &b, int bReconnect, int bEndMoved) const;
    // True when target lies upstream of the block whose output the wire p-q leaves.
    bool FindPath(CPinInfo p, CPinInfo q, const std::string &target) const;
    // Name of a function block that feeds itself through function blocks and junction pairs (a
    // loop the editor would have refused), "" when the diagram holds none.
    std::string FindFeedbackLoop() const;
    bool ValidateConnection(const CPinInfo &a, const CPinInfo &b, int tA, int tB, int mA, int mB, int bReconnect,
                            int bEndMoved) const;
    static bool IsValuePin(const CPinInfo &pin, int nType, int nMode);
    static bool IsFreeValuePin(const CPinInfo &pin, int nType, int nMode);
    bool IsInputPinConnected(const std::string &name, int nPin) const;
    bool IsOutputPinConnected(const std::string &name, int nPin) const;
    // "A3", "T4", "C2" for the value source wired to input nPin; " " when there is none.
    std::string GetPinSourceName(const CItemBase *pItem, int nPin) const;
    // Value of the source wired to input nPin in the units of the caller's field; -1 when none.
    int GetInputSourceValue(const std::string &name, int nPin, int nWidth) const;
    void RenumberInputPin(const CItemBase *pItem, int nFrom, int nTo);
    void DrawTimerPinCaption(CDC *pDC, int nPin, int x, int y, int scrollX, int scrollY, int orgX, int orgY,
                             float zoom);

    // --- automatic layout (model/Layout.cpp) ---
    // The whole diagram laid out anew: blocks in columns by level on as few pages as hold them,
    // every wire between bands or pages carried by a junction pair, every wire rebuilt from the
    // pins. Sets m_nPages.
    void AutoLayout();
    // Fills m_ptLayoutGrid and counts the wires of every output.
    void LayoutGrid();
    // Places the blocks of the list one below the other in column nColumn from row nFirstRow on,
    // each with its pins; rows go on past the grid's at its pitch, so every list finds room.
    bool PlaceItem(std::deque<int> column, int nColumn, int nFirstRow = 0);
    void LayoutItemPins(const CItemBase *pItem);
    // The last step of RouteInputWires: a wire without bends gets its default route, and every
    // wire whose bends take it through a block or a block's texts, along another wire or a page's
    // edge, over a row of pins or onto another wire's corner gets the two bends that avoid the
    // most of that; the others keep theirs (model/WireRouting.cpp).
    void UntangleWires();
    // Wires that have just been drawn or have just got new ends, in the order given: each its
    // default route, or, when that would cross a block or a block's texts, run along another wire
    // or a page's edge, pass over a pin or put a corner on another wire, the clear two bends
    // UntangleWires would give it. Every other wire keeps its bends, dragged ones included, and
    // the routes keep clear of it, but of the undrawn ones: wires whose ends are not in place yet.
    // The result tells how many of the routes touch something they do not join at some zoom step,
    // and how much they touch in all as the router weighs it (a block most, a plain crossing
    // least), so that two places for a block can be told apart by its wires.
    struct RoutesResult
    {
        int nTouching = 0;
        long nCost = 0;
    };
    RoutesResult RouteWires(const std::vector<int> &wires, const std::vector<int> &undrawn = {});
    // After the automatic layout, in place of RouteInputWires: every wire its vertical run on a
    // track of its own in the gap between two columns (model/layout/LayoutRoutes); what the tracks
    // cannot carry gets the clear two bends UntangleWires would give it, keeping clear of them.
    void RouteLaidOutWires();
    // A wire the user has just drawn or given a new end: its route as RouteWires gives it; where
    // every two bends would touch something it does not join while a junction pair beside its two
    // ends carries it clear, the wire is cut by that pair, as the split tool would cut it, with
    // the halves where they and their wires stand clear. True when it was cut.
    bool RouteDrawnWire(int nWire);

    // --- consistency and numbering (model/Consistency.cpp) ---
    void RebuildOperandUsage();
    void ResolveWireEnds();
    void CreateMissingItems();
    bool CheckDiagram() const;
    // The first block that fails CheckDiagram and why, for a refusal that names both.
    struct DiagramFault
    {
        std::string block; // the block's name
        int nStringId = 0; // the text of the cause: %1 the block's name, %2 an input's number
        std::string pin;   // the input that must be wired, when that is the cause
    };
    std::optional<DiagramFault> FindDiagramFault() const;
    bool IsBlockNumberUsed(int nType, int nNumber) const;
    void ConnectValueSource(CItemBase *pItem, int nPin, int nSourceType, int nSourceNumber);
    void CreateAnalogInput(int nChannel);
    void ClearInputPinPeer(const std::string &name, int nPin);
    void DisconnectPin(const CItemBase *pItem, int nPin, int nDirection);
    void RefreshLinkedParameters();

    // --- pin and block edits (model/PinEdits.cpp) ---
    void AddOrRemovePin(const CItemBase *pItem, int nPin, int bAdd, int nDirection);
    void DisconnectFirstInput(const std::string &name);
    void DeleteJunctionPair(const std::string &name);
    void RemoveUnusedSplitBlocks();
    void UpdateShiftOutputs();
    // The diagram's shift block (it has one at most), or null.
    const CShift *ShiftBlock() const;
    void UpdateLinkAddresses();
    void ClampCounterValue(const std::string &name);
    void RouteInputWires();
    bool HasAnalogCompareBlock() const;
    bool HasItemNamed(const std::string &name, int nType) const;
    // --- services of the panel programming used above (sim/PanelBlocks.cpp) ---
    // Type code of an operand name: the block's own code when it exists, else by the prefix.
    int GetTypeOfName(const std::string &name) const;
    // A new block of the type code 2 to 31 with the panel factory's input count and mode 0; the
    // caller owns it. Null for any other code.
    std::unique_ptr<CItemBase> NewItemOfType(int nType) const;
    // Fills m_panelPins with the pin records of the block, ids continuing after m_pins.
    void BuildPanelPinList(const CItemBase *pItem);
    // ===== end of wiring, rules, layout and consistency =====

    // ===== Diagram collections =====
    CItemList m_items;                        // every block; its index identifies a block elsewhere
    CPinList m_pins;                          // every pin record of every block
    CWireList m_wires;                        // every wire
    CTextBoxList m_texts;                     // free text boxes
    CItemList m_pasteItems;                   // working copies of the clipboard during a paste
    CWireList m_pasteWires;
    int m_nPages = 1;                         // number of pages; saved in the project file
    int m_nFunctionBlocks = 0;                // blocks of types 16 to 31, at most 99
    CItemBase *m_pNewItem = nullptr;          // block most recently created (not owned)
    std::array<Glyph16, 40> m_userGlyphs{};   // user-defined HMI glyphs; saved in the project file
    int m_nUserGlyphs = 0;                    // user glyphs in use
    std::array<std::array<CPoint, 8>, 50> m_ptLayoutGrid{}; // cells of the automatic layout
    CPinList m_panelPins;                     // pin records of the block being built on the panel

protected:
    // Passes a message to the sink, when there is one.
    void ReportModelMessage(int nStringId) const;
    COperandTable *LinkedOperandTable() const { return m_pContext ? m_pContext->GetOperandTable() : nullptr; }
    CRunImage LinkedRunImage() const { return m_pContext ? m_pContext->GetRunImage() : CRunImage{}; }
    // Simulated value of analog input nChannel; 0 without an image, nullopt for a channel no
    // diagram has.
    std::optional<float> AnalogInputValue(int nChannel) const;

private:
    IContext *m_pContext = nullptr;
    IMessageSink *m_pMessageSink = nullptr;
};

inline void swap(CDiagram &a, CDiagram &b) noexcept
{
    a.Swap(b);
}
