/*
 * Translates between the bytes of an HMI screen and what its cells show. DecodeScreen splits each
 * line through DecodeLine, which yields either one parameter line or a row of pieces: plain cells,
 * fields, glyph pairs and broken remains. The Write functions go the other way and change two
 * parallel arrays, chars and codes, which must stay in step cell by cell. Before overwriting part
 * of a line they use ClearCellOrPair, so that no half of a two-cell glyph is left beside the new
 * content.
 */
#include "hmi/HmiCells.h"

#include <algorithm>

namespace hmi {

// The ranges are tested in ascending order, so each test relies on the ones before it having
// returned. For example, 0x41 gives 65 + 247 = 312, while 0x7B falls into the next range and gives
// 123 + 384 = 507. Bytes without a picture of their own give nullopt.
std::optional<LcdCode> PlainCellCode(std::uint8_t c)
{
    if (c == 0x10 || c == 0x11)
        return 263 + (c - 0x10);
    if (c < 0x20)
        return std::nullopt;
    if (c <= 0x7A)
        return c + 247;
    if (c <= 0x7F)
        return c + 384; // the HMI's own bitmaps of "{" .. DEL, not the menu font's
    if (c <= 0x9F)
        return c + 247;
    if (c <= 0xD8)
        return c + 253;
    if (c <= 0xE7)
        return c + 270;
    if (c <= 0xEE)
        return c + 267; // 499..505

    switch (c) {
    case 0xF4:
        return 471;
    case 0xF5:
        return 470;
    case 0xF6:
        return 475;
    case 0xFD:
        return 473;
    default:
        break;
    }
    if (c >= 0xF8 && c <= 0xFC)
        return 800 + (c - 0xF8);
    return std::nullopt; // 0xEF, the markers and 0xF7
}

// Lower-case letters are not accepted: 'B' gives 11, 'b' gives -1.
int HexValue(std::uint8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The '?' for a value outside 0..15 is no hex digit, so HexValue turns it back into -1.
std::uint8_t HexChar(int v)
{
    if (v < 0 || v > 15)
        return '?';
    return static_cast<std::uint8_t>(v < 10 ? '0' + v : 'A' + v - 10);
}

// Counts cells including the marker, letter and number, which is why no width is below 3.
int NominalFieldWidth(std::uint8_t letter)
{
    switch (letter) {
    case 'T':
        return 5;
    case 'C':
        return 6;
    case 'A':
        return 4;
    default:
        return 3;
    }
}

// The line's first byte alone decides whether it is a parameter line. A number character that is
// no hex digit gives number -1, and a fifth byte outside '1'..'3' gives param 0; neither makes the
// line fail.
std::optional<ParamLine> ReadParamLine(std::span<const std::uint8_t, kCells> chars, int line)
{
    if (line < 0 || line >= kLines)
        return std::nullopt;
    const auto *p = chars.data() + line * kColumns;
    if (p[0] != HMI_LINE_SETTING && p[0] != HMI_LINE_CURRENT)
        return std::nullopt;
    ParamLine result;
    result.marker = p[0];
    result.letter = p[1];
    result.numberChar = p[2];
    result.number = HexValue(p[2]);
    result.param = (p[4] >= '1' && p[4] <= '3') ? p[4] - '0' : 0;
    return result;
}

// The pieces cover the line from left to right without gaps, each starting where the one before it
// ended. A parameter line has no pieces, only param. Widths must be at least 1, or the loop would
// not advance.
Line DecodeLine(std::span<const std::uint8_t, kCells> chars, int line, const FieldWidthFn &width)
{
    Line result;
    if (line < 0 || line >= kLines)
        return result;
    result.param = ReadParamLine(chars, line);
    if (result.param)
        return result;
    const auto *p = chars.data() + line * kColumns;
    int k = 0;
    while (k < kColumns) {
        Piece piece;
        piece.column = k;
        piece.byte = p[k];
        const int room = kColumns - k;
        switch (p[k]) {
        case HMI_FIELD: {
            // A field names its block in the two bytes after the marker; one that does not fit its
            // line would read or write the next line's cells.
            piece.kind = PieceKind::Broken;
            // Broken over the rest of the line is the result unless both checks below pass. With 4
            // cells left, a 'T' field of nominal width 5 stays Broken with width 4.
            piece.width = room;
            if (room < 3)
                break;
            const int number = HexValue(p[k + 2]);
            const int w = width ? width(p[k + 1], number) : NominalFieldWidth(p[k + 1]);
            if (w < 3 || w > room)
                break;
            piece.kind = PieceKind::Field;
            piece.width = w;
            piece.letter = p[k + 1];
            piece.numberChar = p[k + 2];
            piece.number = number;
            break;
        }
        case HMI_FIXED_GLYPH:
        case HMI_USER_GLYPH: {
            piece.kind = PieceKind::Broken;
            piece.width = std::min(2, room);
            if (room < 2)
                break; // a lead in the last column has its index on the next line
            const bool fixed = p[k] == HMI_FIXED_GLYPH;
            // A user glyph byte below the bias gives a negative index, which the range check
            // catches.
            const int index = fixed ? p[k + 1] : p[k + 1] - kUserGlyphBias;
            if (index < 0 || index >= (fixed ? kFixedGlyphSlots : kUserGlyphSlots))
                break;
            piece.kind = fixed ? PieceKind::FixedGlyph : PieceKind::UserGlyph;
            piece.glyph = index;
            break;
        }
        default:
            break;
        }
        result.pieces.push_back(piece);
        k += piece.width;
    }
    return result;
}

Screen DecodeScreen(std::span<const std::uint8_t, kCells> chars, const FieldWidthFn &width)
{
    Screen screen;
    screen.bStatus = chars[0] == HMI_STATUS_SCREEN;
    for (int line = 0; line < kLines; ++line)
        screen.lines[static_cast<std::size_t>(line)] = DecodeLine(chars, line, width);
    return screen;
}

namespace {

bool IsCell(int cell)
{
    return cell >= 0 && cell < kCells;
}

} // namespace

void ClearCell(CellsRef cells, int cell)
{
    if (!IsCell(cell))
        return;
    cells.codes[static_cast<std::size_t>(cell)] = kCodeBlank;
    cells.chars[static_cast<std::size_t>(cell)] = kBlankByte;
}

// The line is decoded from its start because a byte alone does not tell whether it is a lead or
// the index of the pair before it. Returns the lead's cell for either half of a pair, and -1 for
// anything else, including cells of a parameter line.
int GlyphPairStart(std::span<const std::uint8_t, kCells> chars, int cell)
{
    if (!IsCell(cell))
        return -1;
    const int line = cell / kColumns;
    const int column = cell % kColumns;
    for (const Piece &piece : DecodeLine(chars, line).pieces) {
        if (column < piece.column || column >= piece.column + piece.width)
            continue;
        // The width alone is not enough: a broken field with two cells left is also 2 wide.
        const bool lead = piece.byte == HMI_FIXED_GLYPH || piece.byte == HMI_USER_GLYPH;
        // A pair with a bad index is still two cells that go together.
        if (piece.width == 2 && lead)
            return line * kColumns + piece.column;
        return -1;
    }
    return -1;
}

// Clearing only one half would leave a lead that takes the next cell as its index, or an index
// that reads as a character.
void ClearCellOrPair(CellsRef cells, int cell)
{
    const int start = GlyphPairStart(cells.chars, cell);
    if (start >= 0) {
        ClearCell(cells, start);
        ClearCell(cells, start + 1);
    } else {
        ClearCell(cells, cell);
    }
}

namespace {

bool WriteGlyph(CellsRef cells, int cell, std::uint8_t lead, LcdCode leadCode, int index, int slots, int bias)
{
    // The last column is refused because the index would land on the next line.
    if (!IsCell(cell) || cell % kColumns == kColumns - 1 || index < 0 || index >= slots)
        return false;
    // Either cell may belong to a neighbouring pair. With pairs at columns 3-4 and 5-6, a glyph
    // written at column 4 clears all four cells, and columns 3 and 6 stay blank.
    ClearCellOrPair(cells, cell);
    ClearCellOrPair(cells, cell + 1);
    const auto i = static_cast<std::size_t>(cell);
    cells.chars[i] = lead;
    cells.chars[i + 1] = static_cast<std::uint8_t>(index + bias);
    cells.codes[i] = leadCode;
    // codes holds the plain index, chars the index with its bias.
    cells.codes[i + 1] = index;
    return true;
}

} // namespace

bool WriteFixedGlyph(CellsRef cells, int cell, int index)
{
    return WriteGlyph(cells, cell, HMI_FIXED_GLYPH, kLeadFixed, index, kFixedGlyphSlots, 0);
}

bool WriteUserGlyph(CellsRef cells, int cell, int index)
{
    return WriteGlyph(cells, cell, HMI_USER_GLYPH, kLeadUser, index, kUserGlyphSlots, kUserGlyphBias);
}

// Rewrites the whole line, so no pair needs clearing first. Codes beyond the line are ignored and
// missing ones become blanks. The marker, letter, number and param go to the positions
// ReadParamLine reads: 0, 1, 2 and 4.
bool WriteLineField(CellsRef cells, int line, std::uint8_t marker, std::uint8_t letter,
                    std::uint8_t numberChar, int param, std::span<const LcdCode> codes)
{
    if (line < 0 || line >= kLines || (marker != HMI_LINE_SETTING && marker != HMI_LINE_CURRENT))
        return false;
    const auto x0 = static_cast<std::size_t>(line * kColumns);
    for (std::size_t k = 0; k < kColumns; ++k) {
        cells.chars[x0 + k] = kBlankByte;
        cells.codes[x0 + k] = k < codes.size() ? codes[k] : kCodeBlank;
    }
    cells.chars[x0] = marker;
    cells.chars[x0 + 1] = letter;
    cells.chars[x0 + 2] = numberChar;
    if (param >= 1 && param <= 9)
        cells.chars[x0 + 4] = static_cast<std::uint8_t>('0' + param);
    return true;
}

std::vector<LcdCode> ShortFieldCodes(std::uint8_t letter, std::uint8_t numberChar, int width)
{
    // At least 3 entries, so that the two assignments below stay inside the vector. Width 5 with
    // 'T' and '1' gives hash, T, 1, hash, hash.
    std::vector<LcdCode> codes(static_cast<std::size_t>(std::max(width, 3)), kCodeHash);
    codes[1] = CharCode(letter);
    codes[2] = CharCode(numberChar);
    return codes;
}

bool WriteShortField(CellsRef cells, int cell, std::uint8_t letter, std::uint8_t numberChar, int width,
                     std::span<const LcdCode> codes)
{
    if (!IsCell(cell) || width < 3 || width > 6 || cell % kColumns + width > kColumns)
        return false;
    const int last = cell + width - 1;
    // Only the two end cells can share a pair with a cell outside the field; pairs wholly inside
    // are overwritten below.
    ClearCellOrPair(cells, cell);
    ClearCellOrPair(cells, last);
    const std::vector<LcdCode> defaults = codes.empty() ? ShortFieldCodes(letter, numberChar, width)
                                                        : std::vector<LcdCode>(codes.begin(), codes.end());
    // Given codes shorter than the field are filled up with blanks; the hash pattern is used only
    // when none are given.
    for (int k = 0; k < width; ++k) {
        const auto i = static_cast<std::size_t>(cell + k);
        cells.chars[i] = k == 0 ? HMI_FIELD : k == 1 ? letter : k == 2 ? numberChar : kFillerByte;
        cells.codes[i] = static_cast<std::size_t>(k) < defaults.size() ? defaults[static_cast<std::size_t>(k)]
                                                                       : kCodeBlank;
    }
    return true;
}

} // namespace hmi
