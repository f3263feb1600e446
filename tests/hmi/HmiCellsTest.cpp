// The HMI screen byte format both ways, and what damaged bytes turn into.
#include "hmi/HmiCells.h"
#include "hmi/HmiRender.h"
#include "model/Blocks.h"
#include "model/Diagram.h"

#include <gtest/gtest.h>

#include <optional>

using namespace hmi;

namespace {

CellChars BlankChars()
{
    CellChars chars;
    chars.fill(kBlankByte);
    return chars;
}

// Writes the bytes to consecutive cells from cell on, where cell = line * 12 + column. Nothing
// checks the range, so a caller must keep the run within the 48 cells. Taking int lets marker
// constants, character literals and plain indices share one list; each is narrowed to a byte when
// stored.
void Put(CellChars &chars, int cell, const std::vector<int> &bytes)
{
    for (const int b : bytes)
        chars[static_cast<std::size_t>(cell++)] = static_cast<std::uint8_t>(b);
}

// One byte and the display code it maps to when it stands alone in a cell; nullopt means the byte
// has no plain display form.
struct PlainCase
{
    int byte;
    std::optional<LcdCode> code;
};

class PlainCellTable : public testing::TestWithParam<PlainCase>
{
};

TEST_P(PlainCellTable, MapsByteToCode)
{
    EXPECT_EQ(PlainCellCode(static_cast<std::uint8_t>(GetParam().byte)), GetParam().code);
}

// The values sit on the edges of each run, because the mapping is contiguous only within a run.
// From 0x20 to 0x7A the code is byte + 247, so 'a' (97) gives 344 and 0x7A gives 369, but '{'
// jumps to 507. The code even steps back between neighbours: 0xE7 gives 501 and 0xE8 gives 499.
INSTANTIATE_TEST_SUITE_P(
    Ranges, PlainCellTable,
    testing::Values(PlainCase{0x00, std::nullopt}, PlainCase{0x05, std::nullopt},
                    PlainCase{0x0F, std::nullopt}, PlainCase{0x10, 263}, PlainCase{0x11, 264},
                    PlainCase{0x12, std::nullopt}, PlainCase{0x1F, std::nullopt}, PlainCase{0x20, 279},
                    PlainCase{'a', 344}, PlainCase{0x7A, 369}, PlainCase{'{', 507}, PlainCase{0x7F, 511},
                    PlainCase{0x80, 375}, PlainCase{0x9F, 406}, PlainCase{0xA0, 413}, PlainCase{0xD8, 469},
                    PlainCase{0xD9, 487}, PlainCase{0xE7, 501}, PlainCase{0xE8, 499}, PlainCase{0xEE, 505},
                    PlainCase{0xEF, std::nullopt}, PlainCase{0xF0, std::nullopt},
                    PlainCase{0xF1, std::nullopt}, PlainCase{0xF2, std::nullopt},
                    PlainCase{0xF3, std::nullopt}, PlainCase{0xF4, 471}, PlainCase{0xF5, 470},
                    PlainCase{0xF6, 475}, PlainCase{0xF7, std::nullopt}, PlainCase{0xF8, 800},
                    PlainCase{0xFC, 804}, PlainCase{0xFD, 473}, PlainCase{0xFE, std::nullopt},
                    PlainCase{0xFF, std::nullopt}));

TEST(HmiDecode, ReadsEveryMarkerKind)
{
    CellChars chars = BlankChars();
    Put(chars, 0, {HMI_LINE_SETTING, 'T', '3', ' ', '1'});
    Put(chars, 12, {HMI_LINE_CURRENT, 'C', 'A', ' ', '2'});
    Put(chars, 24, {'H', 'i', HMI_FIXED_GLYPH, 5, HMI_USER_GLYPH, 7, HMI_FIELD, 'A', '3', '#', 'x', 'y'});
    Put(chars, 36, {HMI_FIELD, 'M', 'B', 'z'});

    const Screen screen = DecodeScreen(chars);
    EXPECT_FALSE(screen.bStatus);
    ASSERT_TRUE(screen.lines[0].param);
    EXPECT_EQ(screen.lines[0].param->marker, HMI_LINE_SETTING);
    EXPECT_EQ(screen.lines[0].param->letter, 'T');
    EXPECT_EQ(screen.lines[0].param->number, 3);
    EXPECT_EQ(screen.lines[0].param->param, 1);
    ASSERT_TRUE(screen.lines[1].param);
    EXPECT_EQ(screen.lines[1].param->marker, HMI_LINE_CURRENT);
    // The number is a single character that goes on into letters after 9, so 'A' reads as 10 and
    // the 'B' in the last line as 11.
    EXPECT_EQ(screen.lines[1].param->number, 10);
    EXPECT_EQ(screen.lines[1].param->param, 2);

    const auto &pieces = screen.lines[2].pieces;
    // The twelve cells split as 1 + 1 + 2 + 2 + 4 + 1 + 1: two characters, two glyph pairs, a
    // field of four and two more characters.
    ASSERT_EQ(pieces.size(), 7u);
    EXPECT_EQ(pieces[0].kind, PieceKind::Cell);
    EXPECT_EQ(pieces[1].byte, 'i');
    EXPECT_EQ(pieces[2].kind, PieceKind::FixedGlyph);
    EXPECT_EQ(pieces[2].column, 2);
    EXPECT_EQ(pieces[2].glyph, 5);
    EXPECT_EQ(pieces[3].kind, PieceKind::UserGlyph);
    // User glyph indices are stored with a bias of 5, so the byte 7 means slot 2. Fixed glyph
    // indices are stored as they are.
    EXPECT_EQ(pieces[3].glyph, 2);
    EXPECT_EQ(pieces[4].kind, PieceKind::Field);
    EXPECT_EQ(pieces[4].column, 6);
    EXPECT_EQ(pieces[4].width, 4);
    EXPECT_EQ(pieces[4].letter, 'A');
    EXPECT_EQ(pieces[4].number, 3);
    EXPECT_EQ(pieces[5].column, 10);
    EXPECT_EQ(pieces[6].byte, 'y');

    const auto &last = screen.lines[3].pieces;
    // Only a lower bound, because the blanks after 'z' decode to pieces of their own.
    ASSERT_GE(last.size(), 2u);
    EXPECT_EQ(last[0].kind, PieceKind::Field);
    EXPECT_EQ(last[0].width, 3);
    EXPECT_EQ(last[0].number, 11);
    EXPECT_EQ(last[1].column, 3);
    EXPECT_EQ(last[1].byte, 'z');
}

TEST(HmiDecode, StatusMarkerOnlyCountsInCellZero)
{
    CellChars chars = BlankChars();
    chars[12] = HMI_STATUS_SCREEN;
    EXPECT_FALSE(DecodeScreen(chars).bStatus);
    chars[0] = HMI_STATUS_SCREEN;
    EXPECT_TRUE(DecodeScreen(chars).bStatus);
}

TEST(HmiDecode, FieldWidthComesFromTheCaller)
{
    CellChars chars = BlankChars();
    Put(chars, 0, {HMI_FIELD, 'C', '2', '#', 'q'});
    // The callback overrides the width that otherwise follows from the block letter. Filler bytes
    // are not counted: the same bytes give width 6 below, although only one '#' is present, and
    // the field then takes in the 'q' as well.
    const Line line = DecodeLine(chars, 0, [](std::uint8_t, int) { return 3; });
    ASSERT_GE(line.pieces.size(), 2u);
    EXPECT_EQ(line.pieces[0].width, 3);
    EXPECT_EQ(line.pieces[1].byte, '#'); // the filler it does not take is a plain cell
    EXPECT_EQ(DecodeLine(chars, 0).pieces[0].width, 6);
}

// Bytes that point outside their tables or run past their line, each in line 1 with a sentinel
// byte at the start of line 2 that must not be read as part of them.
struct BrokenCase
{
    // Becomes the suffix of the test name, so it must be unique and made of letters, digits or
    // underscores.
    const char *name;
    int column;
    std::vector<int> bytes;
    int width; // cells of line 1 that render blank
};

class BrokenBytes : public testing::TestWithParam<BrokenCase>
{
};

// Decoding has to account for all twelve columns even when the bytes are damaged. A broken piece
// that was too wide or too narrow would shift everything after it, which the sum of the widths
// catches.
TEST_P(BrokenBytes, DecodeAsBlankCellsWithinTheLine)
{
    const BrokenCase &c = GetParam();
    CellChars chars = BlankChars();
    Put(chars, 12 + c.column, c.bytes);
    chars[24] = 3; // a valid glyph index and a hex digit, were it read
    chars[25] = 'T';

    const Line line = DecodeLine(chars, 1);
    ASSERT_FALSE(line.pieces.empty());
    int covered = 0;
    for (const Piece &p : line.pieces)
        covered += p.width;
    EXPECT_EQ(covered, kColumns);
    // Looked up by column, not by position in the list, since the number of blank pieces before it
    // differs from case to case.
    const Piece *broken = nullptr;
    for (const Piece &p : line.pieces)
        if (p.column == c.column)
            broken = &p;
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->kind, PieceKind::Broken);
    EXPECT_EQ(broken->width, c.width);
}

// Runs the same cases through the renderer, with the simulation running and field editing on.
TEST_P(BrokenBytes, RenderAsBlanksAndLeaveTheNextLineAlone)
{
    const BrokenCase &c = GetParam();
    CDiagram diagram;
    DiagramValueSource src(diagram);
    src.m_bRunning = true;
    auto pTimer = std::make_unique<CTimer>();
    // The number matches the T3 field of the case that runs past its line, so the blanks expected
    // there cannot be put down to a missing timer.
    pTimer->m_nNumber = 3;
    diagram.m_items.Add(std::move(pTimer));
    CHMI hmi;
    CellChars chars = BlankChars();
    // Fills the line with visible characters, so a blank code in the checked cells can only come
    // from how the broken bytes were handled.
    Put(chars, 12, {'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a', 'a'});
    Put(chars, 12 + c.column, c.bytes);
    chars[24] = 'Q';
    hmi.m_cellChar = chars;

    LcdState lcd;
    lcd.cells.fill(999); // anything the renderer leaves alone stays visible
    lcd.bFieldEdit = true;
    RenderScreen(&hmi, src, lcd);
    for (int k = c.column; k < c.column + c.width; ++k)
        EXPECT_EQ(lcd.cells[static_cast<std::size_t>(12 + k)], kCodeBlank) << "column " << k;
    EXPECT_EQ(lcd.cells[24], CharCode('Q'));
    // A lead code announces that the next cell holds a glyph index, so one left over from a broken
    // pair would turn its neighbour into part of a glyph.
    for (const LcdCode code : lcd.cells) {
        EXPECT_NE(code, kLeadFixed);
        EXPECT_NE(code, kLeadUser);
    }
}

// The limits follow from the layout. User index 4 lies below the bias of 5, and 45 - 5 = 40 is one
// past the last slot, 39. A timer field is five cells wide, so from column 8 it would need column
// 12, and only the four cells left in the line become blank. In FieldWithoutDigit the digit would
// have to come from the next line.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenBytes,
    testing::Values(BrokenCase{"FixedLeadInLastColumn", 11, {HMI_FIXED_GLYPH}, 1},
                    BrokenCase{"UserLeadInLastColumn", 11, {HMI_USER_GLYPH}, 1},
                    BrokenCase{"FixedIndexPastTable", 4, {HMI_FIXED_GLYPH, 96}, 2},
                    BrokenCase{"FixedIndexFar", 4, {HMI_FIXED_GLYPH, 250}, 2},
                    BrokenCase{"UserIndexBelowBias", 0, {HMI_USER_GLYPH, 4}, 2},
                    BrokenCase{"UserIndexPastTable", 6, {HMI_USER_GLYPH, 45}, 2},
                    BrokenCase{"FieldMarkerInLastColumn", 11, {HMI_FIELD}, 1},
                    BrokenCase{"FieldWithoutDigit", 10, {HMI_FIELD, 'T'}, 2},
                    BrokenCase{"TimerFieldPastLineEnd", 8, {HMI_FIELD, 'T', '3', '#'}, 4}),
    [](const testing::TestParamInfo<BrokenCase> &info) { return std::string(info.param.name); });

TEST(HmiDecode, LineOutsideTheScreenIsEmpty)
{
    const CellChars chars = BlankChars();
    EXPECT_TRUE(DecodeLine(chars, 4).pieces.empty());
    EXPECT_TRUE(DecodeLine(chars, -1).pieces.empty());
    EXPECT_FALSE(ReadParamLine(chars, 4));
}

// A blank screen in both its forms: the display codes and the stored bytes. The writers change
// both together through Ref(), which refers to this object and so must not outlive it.
struct Cells
{
    CellCodes codes;
    CellChars chars;
    Cells()
    {
        codes.fill(kCodeBlank);
        chars.fill(kBlankByte);
    }
    CellsRef Ref() { return {codes, chars}; }
};

// The two forms differ for user glyphs: slot 39 is stored as byte 44 but keeps 39 as its display
// code. Both slots used here are high ones, to exercise the upper part of the tables.
TEST(HmiEncode, GlyphPairsRoundTrip)
{
    Cells c;
    ASSERT_TRUE(WriteFixedGlyph(c.Ref(), 3, 86));
    ASSERT_TRUE(WriteUserGlyph(c.Ref(), 5, 39));
    EXPECT_EQ(c.chars[3], HMI_FIXED_GLYPH);
    EXPECT_EQ(c.chars[4], 86);
    EXPECT_EQ(c.codes[3], kLeadFixed);
    EXPECT_EQ(c.codes[4], 86);
    EXPECT_EQ(c.chars[5], HMI_USER_GLYPH);
    EXPECT_EQ(c.chars[6], 39 + kUserGlyphBias);
    EXPECT_EQ(c.codes[5], kLeadUser);
    EXPECT_EQ(c.codes[6], 39);

    const Line line = DecodeLine(c.chars, 0);
    // Three blanks, two pairs and five blanks make ten pieces for twelve cells.
    ASSERT_EQ(line.pieces.size(), 10u);
    EXPECT_EQ(line.pieces[3].kind, PieceKind::FixedGlyph);
    EXPECT_EQ(line.pieces[3].glyph, 86);
    EXPECT_EQ(line.pieces[4].kind, PieceKind::UserGlyph);
    EXPECT_EQ(line.pieces[4].glyph, 39);

    // The renderer shows what the editor wrote.
    CDiagram diagram;
    DiagramValueSource src(diagram);
    CHMI hmi;
    hmi.m_cellChar = c.chars;
    const CellCodes rendered = RenderCells(hmi, src);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(rendered[static_cast<std::size_t>(i)], c.codes[static_cast<std::size_t>(i)]) << i;
}

TEST(HmiEncode, GlyphWritesAreRefusedWhereTheyCannotStand)
{
    Cells c;
    // A refused write must leave both arrays untouched, which the comparison with this copy checks
    // at the end.
    const Cells before = c;
    EXPECT_FALSE(WriteFixedGlyph(c.Ref(), 11, 0)); // the pair would cross into the next line
    EXPECT_FALSE(WriteFixedGlyph(c.Ref(), 47, 0));
    EXPECT_FALSE(WriteFixedGlyph(c.Ref(), 48, 0));
    EXPECT_FALSE(WriteFixedGlyph(c.Ref(), -1, 0));
    EXPECT_FALSE(WriteFixedGlyph(c.Ref(), 0, kFixedGlyphSlots));
    EXPECT_FALSE(WriteUserGlyph(c.Ref(), 0, kUserGlyphSlots));
    EXPECT_FALSE(WriteUserGlyph(c.Ref(), 0, -1));
    EXPECT_EQ(c.chars, before.chars);
    EXPECT_EQ(c.codes, before.codes);
}

// Half a pair must never remain, since a lead without its index, or an index without its lead,
// would decode as something else. GlyphPairStart finds the lead from either half, and gives -1 for
// a plain cell or one outside the screen.
TEST(HmiEncode, PairsAreBlankedTogether)
{
    Cells c;
    ASSERT_TRUE(WriteFixedGlyph(c.Ref(), 2, 1));
    ASSERT_TRUE(WriteUserGlyph(c.Ref(), 4, 0));
    EXPECT_EQ(GlyphPairStart(c.chars, 3), 2);
    EXPECT_EQ(GlyphPairStart(c.chars, 2), 2);
    EXPECT_EQ(GlyphPairStart(c.chars, 6), -1);
    EXPECT_EQ(GlyphPairStart(c.chars, 48), -1);

    ClearCellOrPair(c.Ref(), 3); // the index half takes its lead along
    EXPECT_EQ(c.chars[2], kBlankByte);
    EXPECT_EQ(c.codes[2], kCodeBlank);
    EXPECT_EQ(c.chars[3], kBlankByte);
    EXPECT_EQ(c.chars[4], HMI_USER_GLYPH);

    // A glyph written over the second half of another pair takes the whole old pair away.
    ASSERT_TRUE(WriteFixedGlyph(c.Ref(), 5, 7));
    // Had this lead stayed, it would have taken the new marker in cell 5 for its index.
    EXPECT_EQ(c.chars[4], kBlankByte);
    EXPECT_EQ(c.codes[4], kCodeBlank);
    EXPECT_EQ(c.chars[5], HMI_FIXED_GLYPH);
}

TEST(HmiEncode, LineFieldRoundTrip)
{
    Cells c;
    // Lies under the number and the blank of the line field written next, which has to replace
    // both halves.
    ASSERT_TRUE(WriteFixedGlyph(c.Ref(), 14, 3));
    // The codes for " TB=12", six of the twelve cells. They are shown as given and not derived
    // from the bytes: cell 16 stores the parameter digit '2' but displays 296, a '1'. The cells
    // after the sixth are blanked.
    const std::vector<LcdCode> codes{kCodeBlank, 331, CharCode('B'), kCodeEquals, 296, 297};
    ASSERT_TRUE(WriteLineField(c.Ref(), 1, HMI_LINE_SETTING, 'T', 'B', 2, codes));
    EXPECT_EQ(c.chars[12], HMI_LINE_SETTING);
    EXPECT_EQ(c.chars[13], 'T');
    EXPECT_EQ(c.chars[14], 'B');
    EXPECT_EQ(c.chars[15], ' ');
    EXPECT_EQ(c.chars[16], '2');
    EXPECT_EQ(c.chars[23], ' ');
    EXPECT_EQ(c.codes[16], 296);
    EXPECT_EQ(c.codes[18], kCodeBlank);

    const auto param = ReadParamLine(c.chars, 1);
    ASSERT_TRUE(param);
    EXPECT_EQ(param->letter, 'T');
    EXPECT_EQ(param->number, 11);
    EXPECT_EQ(param->param, 2);

    ASSERT_TRUE(WriteLineField(c.Ref(), 3, HMI_LINE_CURRENT, 'M', '4', 0, {}));
    EXPECT_EQ(c.chars[40], ' '); // bit lines carry no parameter digit
    EXPECT_EQ(ReadParamLine(c.chars, 3)->param, 0);
    EXPECT_FALSE(WriteLineField(c.Ref(), 4, HMI_LINE_SETTING, 'T', '1', 1, {}));
    EXPECT_FALSE(WriteLineField(c.Ref(), 0, HMI_FIELD, 'T', '1', 1, {}));
}

// The field covers cells 2 to 6 and so overlaps one half of a pair at each end. The halves outside
// it, cells 1 and 7, must be blanked too.
TEST(HmiEncode, ShortFieldRoundTripAndCutPairs)
{
    Cells c;
    ASSERT_TRUE(WriteFixedGlyph(c.Ref(), 1, 9)); // cells 1, 2: the field's first cell cuts it
    ASSERT_TRUE(WriteUserGlyph(c.Ref(), 6, 3));  // cells 6, 7: the field's last cell cuts it
    ASSERT_TRUE(WriteShortField(c.Ref(), 2, 'T', '5', 5));
    EXPECT_EQ(c.chars[1], kBlankByte);
    EXPECT_EQ(c.codes[1], kCodeBlank);
    EXPECT_EQ(c.chars[7], kBlankByte);
    EXPECT_EQ(c.codes[7], kCodeBlank);
    const std::array<std::uint8_t, 5> bytes{HMI_FIELD, 'T', '5', '#', '#'};
    // The marker itself displays as '#', so the user sees "#T5##" across the width of the field.
    const std::array<LcdCode, 5> codes{kCodeHash, 331, 300, kCodeHash, kCodeHash};
    for (std::size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(c.chars[2 + i], bytes[i]) << i;
        EXPECT_EQ(c.codes[2 + i], codes[i]) << i;
    }
    const Line line = DecodeLine(c.chars, 0);
    ASSERT_GE(line.pieces.size(), 3u);
    EXPECT_EQ(line.pieces[2].kind, PieceKind::Field);
    EXPECT_EQ(line.pieces[2].width, 5);
    EXPECT_EQ(line.pieces[2].number, 5);

    const Cells before = c;
    EXPECT_FALSE(WriteShortField(c.Ref(), 20, 'T', '1', 5)); // column 8 + 5 > 12
    // Column 10 + 3 passes the end of the last line. The next call is refused for its width: two
    // cells cannot hold marker, letter and number.
    EXPECT_FALSE(WriteShortField(c.Ref(), 46, 'I', '1', 3));
    EXPECT_FALSE(WriteShortField(c.Ref(), 0, 'I', '1', 2));
    EXPECT_EQ(c.chars, before.chars);
    EXPECT_TRUE(WriteShortField(c.Ref(), 45, 'I', '1', 3)); // ends exactly at the screen's end
}

} // namespace
