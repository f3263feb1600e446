// The programming page's cells for each kind of block.
#include "panel/ProgramPage.h"

#include "model/Diagram.h"
#include "model/DiagramSupport.h"
#include "model/Item.h"
#include "panel/LcdCodes.h"
#include "panel/ProgramBuild.h"

#include <algorithm>
#include <array>
#include <utility>

namespace panel {

namespace {

// The line piece for the frame's top and bottom edges. It is the code the settings pages use as
// their minus sign; their own kDash is a different glyph, 367.
constexpr LcdCode kDash = 292;
// A PWM's first and last inputs enter at the frame's corners. The character table's "~" and "}"
// (373, 372) are characters, not frame pieces: these corners take the line pieces with an arm to
// the left.
constexpr LcdCode kCornerInputTop = 273;
constexpr LcdCode kCornerInputBottom = 274;
// Pairs of cell and code. BuildTimerPicture draws the same five cells with the same codes, so a
// change of the step's shape has to be made in both places.
constexpr std::array<std::pair<int, LcdCode>, 5> kPulsePicture{{{16, 265}, {17, 342}, {18, 266}, {28, 486}, {29, 267}}};

// A cell outside the span is dropped without a word, so the builders can write fixed positions
// even when they are handed a shorter buffer.
void Put(std::span<LcdCode> cells, int nCell, LcdCode code)
{
    if (nCell >= 0 && static_cast<std::size_t>(nCell) < cells.size())
        cells[static_cast<std::size_t>(nCell)] = code;
}

// There is no check for the end of a line: the cells run on, so text that passes cell 11 continues
// at cell 12, the start of the next line.
void PutText(std::span<LcdCode> cells, int nCell, const std::string &text)
{
    for (const char ch : text)
        Put(cells, nCell++, lcd::CharToLcdCode(ch));
}

// Shorter text leaves the remaining cells as they were, which is blank on a page just cleared.
void PutFirst(std::span<LcdCode> cells, int nCell, const std::string &text, std::size_t nCount)
{
    PutText(cells, nCell, text.substr(0, nCount));
}

// Draws the types up to ITEM_LINK: the block's own name in cells 28 to 30, the frame around it and
// the input names at the left edge.
void BuildOutputSide(std::span<LcdCode> cells, const CDiagram &diagram, const CItemBase &item)
{
    const int nType = item.m_nType;
    PutFirst(cells, 28, item.m_strName, 3);
    // The rows are the first cells of the four 12-cell lines. A name takes at most three cells,
    // which leaves the fourth column (3, 15, 27, 39) to the frame. A row that IsInputRow refuses
    // stays blank instead of showing "Nop".
    for (const int row : {0, 12, 24, 36}) {
        if (IsInputRow(item, row))
            WriteSourceName(cells, row, GetInputSourceName(diagram, item, row));
    }
    for (const int c : {4, 5, 6, 7, 40, 41, 42, 43})
        Put(cells, c, kDash);
    const bool pwm = nType == ITEM_PWM;
    Put(cells, 3, pwm ? kCornerInputTop : 477);
    // The shift block shares this piece with the PWM but keeps the ordinary corners.
    Put(cells, 15, pwm || nType == ITEM_SHIFT ? 407 : 371);
    Put(cells, 20, 371);
    Put(cells, 32, 371);
    Put(cells, 27, 407);
    Put(cells, 39, pwm ? kCornerInputBottom : 472);
    Put(cells, 8, 476);
    Put(cells, 44, 474);
}

void BuildTimerPicture(std::span<LcdCode> cells, int nMode)
{
    // A step of the output after its trigger; the mode's digit tells the timing apart.
    Put(cells, 16, 265);
    Put(cells, 17, 342);
    Put(cells, 18, 266);
    // Only one cell is available, so the mode is held to one digit: 12 would show as 9 and -1 as
    // 0.
    Put(cells, 19, lcd::CharToLcdCode(static_cast<char>('0' + std::clamp(nMode, 0, 9))));
    Put(cells, 28, 486);
    Put(cells, 29, 267);
    if (nMode == 6) {
        Put(cells, 40, lcd::CharToLcdCode('1'));
        Put(cells, 41, lcd::CharToLcdCode('2'));
    }
}

// Modes 1 to 5 combine two marks: the menu marker or "C" in cell 41, and "PD" in cells 42 and 43.
// Mode 3 is thus the marks of 1 and 2 together, and mode 5 those of 4 and 2. Mode 0 and unknown
// modes draw nothing.
void BuildCounterModes(std::span<LcdCode> cells, int nMode)
{
    const auto pd = [&cells] { PutText(cells, 42, "PD"); };
    switch (nMode) {
    case 1: Put(cells, 41, lcd::kMenuMarker); break;
    case 2: pd(); break;
    case 3: Put(cells, 41, lcd::kMenuMarker), pd(); break;
    case 4: PutText(cells, 41, "C"); break;
    case 5: PutText(cells, 41, "C"), pd(); break;
    case 6:
    case 7:
        // These two modes fill all four cells 40 to 43, so they have no room for the marks of the
        // other modes.
        PutText(cells, 40, nMode == 6 ? "1" : "2");
        Put(cells, 41, 294);
        PutText(cells, 42, "HZ");
        break;
    default: break;
    }
}

// "A" and the channel's digit of the analog input feeding a comparator's analog row.
void WriteAnalogSource(std::span<LcdCode> cells, int nCell, const std::string &name)
{
    // Only the last character of the name counts: a name ending in 3 gives "A3". An empty name is
    // shown as "A1", not as "Nop", and the test also keeps back() from being called on an empty
    // string.
    PutText(cells, nCell, std::string("A") + (name.empty() ? '1' : name.back()));
}

// Mode 0 spreads a range over three lines, with Ax between Ay-R and Ay+R. Modes 1 and 2 compare Ax
// with Ay, and higher modes compare Ref with Ax. The sign is chosen per mode, and 494 belongs to
// mode 1 but also to the modes above 3.
void BuildComparatorPicture(std::span<LcdCode> cells, int nMode)
{
    if (nMode == 0) {
        PutText(cells, 16, "Ay-R");
        Put(cells, 28, 494);
        PutText(cells, 29, "Ax");
        Put(cells, 31, 494);
        PutText(cells, 40, "Ay+R");
    } else if (nMode <= 2) {
        PutText(cells, 16, "Ax");
        Put(cells, 29, nMode == 1 ? 494 : 495);
        PutText(cells, 30, "Ay");
    } else {
        PutText(cells, 16, "Ref");
        Put(cells, 29, nMode == 3 ? 495 : 494);
        PutText(cells, 30, "Ax");
    }
}

// Draws the name, the fed block and the frame common to all function blocks first, then lets the
// type choose its input rows and picture. A type without a case keeps the common part.
void BuildFunctionBlock(std::span<LcdCode> cells, const CDiagram &diagram, const CItemBase &item,
                        const std::string &fedName, const std::string &hsDefault)
{
    const int nType = item.m_nType;
    const int nMode = diagram::ItemMode(&item);
    PutFirst(cells, 9, item.m_strName, 3);
    PutFirst(cells, 33, fedName, 3);
    Put(cells, 8, 476);
    Put(cells, 20, 371);
    // This piece stands directly before the fed block's name; the output side has 371 in the same
    // cell.
    Put(cells, 32, 374);
    Put(cells, 44, 474);
    // These two types take no inputs and have no picture, so the common part is their whole page.
    if (nType == ITEM_HIGH || nType == ITEM_LOW)
        return;
    // Unlike BuildOutputSide this does not ask IsInputRow: each case below names its rows itself,
    // and an input whose source name is empty shows "Nop".
    const auto source = [&](int row) { WriteSourceName(cells, row, GetInputSourceName(diagram, item, row)); };
    switch (nType) {
    case ITEM_PULSE:
        source(12);
        PutText(cells, 4, "P");
        for (const auto &[c, code] : kPulsePicture)
            Put(cells, c, code);
        break;
    case ITEM_DIF:
    case ITEM_DDIF:
        source(12);
        PutText(cells, 17, nType == ITEM_DIF ? "D" : "d");
        break;
    case ITEM_NOT:
        source(12);
        PutText(cells, 17, "NOT");
        break;
    case ITEM_RS:
        source(12), source(24);
        PutText(cells, 17, "S");
        PutText(cells, 29, "R");
        break;
    case ITEM_XOR:
        source(12), source(24);
        PutText(cells, 17, "XOR");
        break;
    case ITEM_AND:
    case ITEM_AND_EDGE:
    case ITEM_NAND:
    case ITEM_NAND_EDGE:
        source(12), source(24), source(36);
        PutText(cells, 17, "AND");
        // The "N" goes into the cell before the word, so cells 16 to 19 read "NAND" and the frame
        // piece in cell 20 is left alone.
        if (nType == ITEM_NAND || nType == ITEM_NAND_EDGE)
            PutText(cells, 16, "N");
        if (nType == ITEM_AND_EDGE || nType == ITEM_NAND_EDGE) {
            Put(cells, 30, nType == ITEM_AND_EDGE ? 496 : 497);
            Put(cells, 31, 265);
        }
        break;
    case ITEM_OR:
    case ITEM_NOR:
        source(12), source(24), source(36);
        PutText(cells, 17, "OR");
        if (nType == ITEM_NOR)
            PutText(cells, 16, "N");
        break;
    case ITEM_TIMER:
        source(12);
        // Only these modes show a second input; in the others the line at cell 24 stays blank.
        if (nMode == 1 || nMode == 2 || nMode == 3 || nMode == 5)
            source(24);
        BuildTimerPicture(cells, nMode);
        break;
    case ITEM_COUNTER:
        if (nMode == 6 || nMode == 7) {
            const std::string hs = GetInputSourceName(diagram, item, 0);
            const std::string shown = hs.empty() ? hsDefault : hs;
            // Keeps the last three characters of a longer name, where WriteSourceName would keep
            // the first two. An open input shows hsDefault instead of "Nop".
            PutText(cells, 0, shown.size() > 3 ? shown.substr(shown.size() - 3) : shown);
            source(12);
            // Mode 6 has one more input row than mode 7.
            if (nMode == 6)
                source(24);
        } else {
            source(0), source(12), source(24);
        }
        BuildCounterModes(cells, nMode);
        break;
    case ITEM_RTC:
        source(12);
        PutText(cells, 41, nMode == 0 ? "DD" : nMode == 1 ? "WW" : "MD");
        break;
    case ITEM_ANALOG_COMPARE:
        source(0);
        WriteAnalogSource(cells, 12, GetInputSourceName(diagram, item, 12));
        // Modes 0 to 2 have Ay in their picture and so need a second analog source. Higher modes
        // compare with Ref and leave this row blank.
        if (nMode <= 2)
            WriteAnalogSource(cells, 24, GetInputSourceName(diagram, item, 24));
        BuildComparatorPicture(cells, nMode);
        break;
    default:
        break;
    }
    // This test relies on the numeric order of the item types: a type added between these two
    // would also get the "Par" row. The text fills cells 36 to 38 and the frame piece follows in
    // 39.
    if (nType >= ITEM_TIMER && nType <= ITEM_ANALOG_COMPARE) {
        PutText(cells, 36, "Par");
        Put(cells, 39, 372);
    }
}

} // namespace

// Never uses more than three cells, so the frame piece after a row is not overwritten. A name cut
// to two characters does not touch the third cell, which is blank only because the page was
// cleared first.
void WriteSourceName(std::span<LcdCode> cells, int nCell, const std::string &name)
{
    if (name.empty())
        PutText(cells, nCell, "Nop");
    else if (name.size() > 3)
        PutText(cells, nCell, name.substr(0, 2));
    else
        PutText(cells, nCell, name);
}

void BuildBlockEditPage(std::span<LcdCode> cells, const CDiagram &diagram, const CItemBase &item,
                        const std::string &fedName, const std::string &hsDefault)
{
    // The smaller of the two sizes keeps the fill inside a short span. Clearing must come first,
    // since the builders write only the cells they need and would leave parts of the previous
    // block standing.
    std::fill_n(cells.begin(), std::min<std::size_t>(cells.size(), lcd::kWindowCells), lcd::kBlank);
    // The choice depends on the order of the type values, with the output side up to and including
    // ITEM_LINK. That side uses neither fedName nor hsDefault.
    if (item.m_nType <= ITEM_LINK)
        BuildOutputSide(cells, diagram, item);
    else
        BuildFunctionBlock(cells, diagram, item, fedName, hsDefault);
}

} // namespace panel
