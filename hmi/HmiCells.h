#pragma once
// The byte format of an HMI message screen: 4 lines of 12 cells, one byte per cell (cell = line x 12
// + column), as the controller stores it in an HMI block. A line is either a parameter line (a marker
// in its first cell, the whole line generated from a block) or a plain line of characters with
// inline fields and 16 x 16 glyph pairs. The editor, the project file, printing and the emulated LCD
// all read and write screens through these functions, so a damaged screen from a file or from the
// controller is judged in one place: every index is checked and whatever does not fit renders as
// blanks.
#include "model/ItemType.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace hmi {

inline constexpr int kLines = 4;
inline constexpr int kColumns = 12;
inline constexpr int kCells = kLines * kColumns; // 48

using CellChars = std::array<std::uint8_t, kCells>;
using CellCodes = std::array<LcdCode, kCells>;

// Marker bytes. The editor's names for them: HMI_LINE_SETTING is its "set line" tag,
// HMI_LINE_CURRENT its "value line", HMI_FIELD its "short field", HMI_STATUS_SCREEN its "digit row",
// HMI_USER_GLYPH and HMI_FIXED_GLYPH its user and fixed glyph tags.
inline constexpr std::uint8_t HMI_LINE_SETTING = 0xF0;  // cell 0 of a line: a block's setting
inline constexpr std::uint8_t HMI_LINE_CURRENT = 0xF1;  // cell 0 of a line: a current value or state
inline constexpr std::uint8_t HMI_FIELD = 0xF2;         // first cell of an inline field
inline constexpr std::uint8_t HMI_STATUS_SCREEN = 0xF3; // cell 0 of the screen: status screen
inline constexpr std::uint8_t HMI_USER_GLYPH = 0xFE;    // next byte: user glyph index + 5
inline constexpr std::uint8_t HMI_FIXED_GLYPH = 0xFF;   // next byte: fixed vocabulary index

inline constexpr std::uint8_t kBlankByte = 0x20;
inline constexpr std::uint8_t kFillerByte = '#'; // the cells of a field after its letter and digit
inline constexpr int kUserGlyphBias = 5;

inline constexpr LcdCode kCodeBlank = 279;
inline constexpr LcdCode kCodeHash = 282; // placeholder of a value that is not available
inline constexpr LcdCode kCodeMinus = 292;
inline constexpr LcdCode kCodeDot = 293;
inline constexpr LcdCode kCodeZero = 295; // + digit
inline constexpr LcdCode kCodeColon = 305;
inline constexpr LcdCode kCodeEquals = 308;
inline constexpr LcdCode kCodeUpperMark = 496;
inline constexpr LcdCode kCodeLowerMark = 497;
inline constexpr LcdCode kLeadFixed = 1216;
inline constexpr LcdCode kLeadUser = 1210;
inline constexpr int kFixedGlyphSlots = 96;
inline constexpr int kUserGlyphSlots = 40;

// The code a plain cell's byte shows; nullopt where the controller writes nothing (the cell keeps
// what it had).
std::optional<LcdCode> PlainCellCode(std::uint8_t c);
// The code of a character typed into the editor or written as a field's letter or digit: byte + 247.
constexpr LcdCode CharCode(std::uint8_t c)
{
    return static_cast<LcdCode>(c) + 247;
}
// The code of a byte of a screen's text row (the first line of a status screen), in the editor
// and on the LCD alike: byte + 247, so "{" shows "{" there, where a plain cell's 0x7B shows the
// link arrow.
constexpr LcdCode TextRowCode(std::uint8_t c)
{
    return CharCode(c);
}
// What the editor lets into the text row: printable ASCII, the characters the row can show.
constexpr bool IsTextRowChar(std::uint8_t c)
{
    return c >= 0x20 && c <= 0x7E;
}
// Value of an upper-case hexadecimal digit character ('0'..'9', 'A'..'F'); -1 for anything else.
int HexValue(std::uint8_t c);
// The upper-case hexadecimal digit character of 0..15; '?' outside.
std::uint8_t HexChar(int v);

// Cells an inline field occupies in the editor: T 5, C 6 (4 for a counter in mode 7, which only
// the caller knows), A 4, I, X, M, N 3; 3 for any other letter, as the controller skips them.
int NominalFieldWidth(std::uint8_t letter);

// A parameter line: marker, block letter, block number digit, a blank, the parameter digit.
struct ParamLine
{
    std::uint8_t marker = HMI_LINE_SETTING;
    std::uint8_t letter = 0;
    std::uint8_t numberChar = 0;
    int number = -1; // HexValue of numberChar
    int param = 0;   // 1..3 from '1'..'3'; 0 for any other byte
};

enum class PieceKind
{
    Cell,       // one plain byte
    Field,      // inline field: marker, letter, digit and its filler
    FixedGlyph, // lead + fixed vocabulary index
    UserGlyph,  // lead + user glyph index (stored + 5)
    Broken,     // bytes that cannot be shown (a glyph index outside its table, a pair or field cut
                // by the line end): rendered blank
};

struct Piece
{
    PieceKind kind = PieceKind::Cell;
    int column = 0;
    int width = 1;
    std::uint8_t byte = kBlankByte; // Cell: the byte; Broken: the first byte
    std::uint8_t letter = 0;        // Field
    std::uint8_t numberChar = 0;    // Field
    int number = -1;                // Field: HexValue of numberChar
    int glyph = -1;                 // glyph pairs: index into their table
};

struct Line
{
    std::optional<ParamLine> param; // set for a parameter line; pieces are then empty
    std::vector<Piece> pieces;      // a plain line, left to right, covering columns 0..11
};

struct Screen
{
    bool bStatus = false; // cell 0 is HMI_STATUS_SCREEN
    std::array<Line, kLines> lines;
};

// How many cells an inline field of this letter and number takes; the renderer's widths depend
// on the blocks (a counter in mode 7 shows a 3-cell word). Null means NominalFieldWidth.
using FieldWidthFn = std::function<int(std::uint8_t letter, int number)>;

std::optional<ParamLine> ReadParamLine(std::span<const std::uint8_t, kCells> chars, int line);
Line DecodeLine(std::span<const std::uint8_t, kCells> chars, int line, const FieldWidthFn &width = {});
Screen DecodeScreen(std::span<const std::uint8_t, kCells> chars, const FieldWidthFn &width = {});

// The two arrays of a screen being edited (a block's or an editor record's).
struct CellsRef
{
    std::span<LcdCode, kCells> codes;
    std::span<std::uint8_t, kCells> chars;
};

// Blank one cell: code 279, byte ' '.
void ClearCell(CellsRef cells, int cell);
// The first cell of the glyph pair that holds cell, or -1 (also for a cell outside the screen).
int GlyphPairStart(std::span<const std::uint8_t, kCells> chars, int cell);
// Blank a cell, and the other half too when it belongs to a glyph pair: the two cells of a pair are
// written and blanked together.
void ClearCellOrPair(CellsRef cells, int cell);
// Write a glyph pair at cell (and cell + 1), first blanking any pair the two cells cut into.
// Refused (false, nothing changed) in column 11, outside the screen, or for an index outside its table.
bool WriteFixedGlyph(CellsRef cells, int cell, int index);
bool WriteUserGlyph(CellsRef cells, int cell, int index);
// Replace a whole line with a parameter line: bytes marker, letter, number, ' ', param (or ' ' when
// param is 0) and ' ' after it; codes from the given ones (column 0 on), 279 where they run out.
// Refused for a line outside 0..3 or a marker other than the two line markers.
bool WriteLineField(CellsRef cells, int line, std::uint8_t marker, std::uint8_t letter,
                    std::uint8_t numberChar, int param, std::span<const LcdCode> codes);
// The codes a short field shows in the editor: 282, the letter's code, the digit's code, 282...
std::vector<LcdCode> ShortFieldCodes(std::uint8_t letter, std::uint8_t numberChar, int width);
// Write an inline field of width 3..6 at cell: bytes HMI_FIELD, letter, number, '#'...; codes from
// the given ones or, when empty, ShortFieldCodes. Glyph pairs cut by either end are blanked whole.
// Refused when the field would run past its line.
bool WriteShortField(CellsRef cells, int cell, std::uint8_t letter, std::uint8_t numberChar, int width,
                     std::span<const LcdCode> codes = {});

} // namespace hmi
