#pragma once
// The ".kfb" project file: a header (version text, controller settings, model index, station
// number, analog channel settings, 40 user glyphs) and four counted sections in a fixed order:
// text boxes, blocks, wires, pins. Little-endian, no padding, 8-bit strings with length prefixes.
//
// Loading never touches a live diagram: the file is read into a fresh CLoadedProject, checked
// against the controller model it names, and handed over only when all of it made sense.
#include "app/ModelInfo.h"
#include "model/Diagram.h"
#include "model/ItemList.h"
#include "model/OperandTable.h"
#include "model/Pin.h"
#include "model/TextBox.h"
#include "model/Wire.h"

#include <QByteArray>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CArchiveReader;
class CArchiveWriter;

namespace projectfile {

inline constexpr const char *kVersionText = "ZVRFBD Ver:1.1";
inline constexpr int kUserGlyphs = 40;
inline constexpr int kGlyphBytes = 32;
inline constexpr int kMaxPages = 8;
// The editor offers eight pages, but the automatic layout stacks a long column further down and
// counts the pages it reaches; a project saved after such a layout must open again.
inline constexpr int kMaxStoredPages = 100;
// Positions and sizes beyond this distance from the origin are refused: a hundred stacked pages
// reach 68,000 units, so the bound keeps every diagram the editor or the layout can make, and
// drawing at any zoom or printer resolution stays far inside the integer range.
inline constexpr int kMaxCoordinate = 1'000'000;
// A text box's zoom is the view's zoom when it was last measured (0 when it never was).
inline constexpr float kMinTextZoom = 0.01f;
inline constexpr float kMaxTextZoom = 100.0f;
// A text box's frame is in device units of that zoom, so it may reach this far.
inline constexpr int kMaxTextFrame = 100'000'000;
inline constexpr int kAnalogInputs = 8;
inline constexpr int kHSInputs = 2;

// The header fields. Device setting word 1 is not stored; it keeps whatever value the target had.
struct CProjectHeader
{
    std::string strVersion = kVersionText;
    int nPassword = 0;
    int nPages = 1;
    std::array<int, 6> deviceSettings{1, 0, 1, 1, 1, 0};
    int nModel = 0;
    int nStationNo = 0;
    std::array<int, 12> analogSettings{10, 10, 10, 10};
    std::array<std::array<std::uint8_t, kGlyphBytes>, kUserGlyphs> userGlyphs{};
};

// A diagram as read from a file, with what its loading derives from it.
struct CLoadedProject
{
    CLoadedProject() = default;
    // The section names below refer into the diagram of this very object.
    CLoadedProject(const CLoadedProject &) = delete;
    CLoadedProject &operator=(const CLoadedProject &) = delete;

    CProjectHeader header;
    // The whole diagram, page count and user glyphs included, ready to take the live one's place.
    CDiagram diagram;
    // Its four sections, in file order.
    CTextBoxList &texts = diagram.m_texts;
    CItemList &items = diagram.m_items;
    CWireList &wires = diagram.m_wires;
    CPinList &pins = diagram.m_pins;

    // The model named by the file (a copy of the catalogue entry with its index) and its operand
    // table with the usage of the loaded blocks.
    std::unique_ptr<CModelInfo> pModel;
    std::unique_ptr<COperandTable> pOperandTable;
    // Values the blocks carry into the simulator's image: analog input n and high-speed input n.
    std::array<std::optional<float>, kAnalogInputs> analogIn;
    std::array<std::optional<int>, kHSInputs> hsInputSetting;
    // Counters in the modes that take a high-speed input (6 and above).
    int nHighModeCounters = 0;
    // Wires dropped because a pin they name is not in the file.
    int nDroppedWires = 0;
};

enum class LoadError
{
    None,
    Truncated,          // the file ends inside a record
    BadString,          // a string length prefix no writer produces
    CountTooLarge,      // a section count larger than what is left of the file
    BadPageCount,       // a page count outside 1 to kMaxStoredPages
    ModelOutOfRange,    // a model index outside the catalogue
    UnknownBlockType,   // a block type code without a block class
    BadInputCount,      // an input count no block has
    OperandOutsideModel,// an operand name the model does not offer
    NumberOutsideModel, // a timer, counter, clock or comparator number beyond the model's pool
    NumberUsedTwice,    // two blocks holding one timer, counter, clock or comparator number
    NameUsedTwice,      // two blocks of one name
    BadMode,            // a mode the block's kind does not have
    OutOfRange,         // a position, size or zoom far outside any diagram
    TrailingData,       // bytes after the last pin record
};

struct LoadResult
{
    std::unique_ptr<CLoadedProject> project; // null when the file was refused
    LoadError error = LoadError::None;
    std::size_t nErrorOffset = 0;            // where in the file the problem was found
    std::string strDetail;                   // the offending name or value, when there is one
};

// Reads a whole project file from its bytes, against the model catalogue in use.
LoadResult ReadProject(const QByteArray &data, const std::vector<CModelInfo> &catalogue);

// Writes a whole project file: the header as given, then the diagram's four sections.
QByteArray WriteProject(const CProjectHeader &header, const CDiagram &diagram);
QByteArray WriteProject(const CProjectHeader &header, const CTextBoxList &texts, const CItemList &items,
                        const CWireList &wires, const CPinList &pins);

// What a save keeps of a diagram (page count, user glyphs and the four sections), less what a
// drawing derives again from the rest (the pages of blocks and text boxes, a text box's measured
// frame and zoom, the route a wire is drawn with until it has one) and the source pin number an
// open input keeps from an earlier wire. Two diagrams give equal bytes when a save would not tell
// them apart after the next drawing: an action that leaves them equal changed nothing the project
// holds.
QByteArray StoredContent(const CTextBoxList &texts, const CItemList &items, const CWireList &wires,
                         const CPinList &pins, int nPages, const std::array<Glyph16, kUserGlyphs> &userGlyphs);
QByteArray StoredContent(const CDiagram &diagram);
// What a save keeps of one block, less the page it was last drawn on: equal for a block that an
// action left as the project holds it.
QByteArray StoredContent(const CItemBase &item);

// The sections, in file order.
void WriteTextBoxes(CArchiveWriter &ar, const CTextBoxList &texts);
void WriteBlocks(CArchiveWriter &ar, const CItemList &items);
void WriteWires(CArchiveWriter &ar, const CWireList &wires, const CPinList &pins);
void WritePins(CArchiveWriter &ar, const CPinList &pins);

// English text of a load error, for the refusal message.
QString LoadErrorText(const LoadResult &result);

// A new record copied from catalogue entry nModel, its index set; null for an index outside.
std::unique_ptr<CModelInfo> CopyCatalogueEntry(const std::vector<CModelInfo> &catalogue, int nModel);
// The operand table of a model record, every operand free.
std::unique_ptr<COperandTable> BuildOperandTable(const CModelInfo &model);

} // namespace projectfile
