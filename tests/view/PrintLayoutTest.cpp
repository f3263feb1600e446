#include "view/PrintLayout.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace printing;

TEST(PrintGeometry, MarginsAndScaleFollowTheDrawingRectangle)
{
    const PageGeometry a = PageGeometry::FromRect(6800, 4800);
    EXPECT_EQ(a.M, 80);
    EXPECT_EQ(a.T, 46);
    EXPECT_FLOAT_EQ(a.S, 6640.0f / 1090.0f);  // the width governs
    EXPECT_DOUBLE_EQ(a.u, 23);
    EXPECT_DOUBLE_EQ(a.v, 23);
    EXPECT_EQ(a.o, static_cast<int>(a.S * 3.3333333333333335));

    const PageGeometry b = PageGeometry::FromRect(4800, 3400);
    EXPECT_EQ(b.M, 55);
    EXPECT_EQ(b.T, 32);
    EXPECT_FLOAT_EQ(b.S, 4690.0f / 1090.0f);

    // A tall, narrow rectangle: the height governs.
    const PageGeometry c = PageGeometry::FromRect(8000, 2010);
    EXPECT_FLOAT_EQ(c.S, (2010.0f - 2 * c.T) / 680.0f);
}

TEST(PrintGeometry, FontGrowsWithThePrinterResolution)
{
    const PageGeometry low = PageGeometry::FromRect(3400, 2400);
    const PageGeometry high = PageGeometry::FromRect(6800, 4800);
    EXPECT_GT(high.FramePixelHeight(), low.FramePixelHeight());
    EXPECT_EQ(PointTenthsToPixels(100), 13);  // 10 points on a 96 dpi screen
}

struct SectionCase
{
    PrintSections sections;
    int page;
    PageKind kind;
    int index;
};

void PrintTo(const SectionCase &c, std::ostream *os)
{
    *os << c.sections.diagramPages << "+" << c.sections.paramPages << (c.sections.hmi ? "+H" : "") << " page "
        << c.page;
}

class PrintSectionsTest : public ::testing::TestWithParam<SectionCase>
{
};

TEST_P(PrintSectionsTest, PageNumberSelectsItsSection)
{
    const SectionCase &c = GetParam();
    const PageContent content = c.sections.Classify(c.page);
    EXPECT_EQ(content.kind, c.kind);
    if (c.kind != PageKind::Empty) {
        EXPECT_EQ(content.index, c.index);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dispatch, PrintSectionsTest,
    ::testing::Values(
        // Three diagram pages, two list pages and the HMI page: six pages.
        SectionCase{{3, 2, true}, 1, PageKind::Diagram, 1}, SectionCase{{3, 2, true}, 3, PageKind::Diagram, 3},
        SectionCase{{3, 2, true}, 4, PageKind::ParamList, 1},
        SectionCase{{3, 2, true}, 5, PageKind::ParamList, 2}, SectionCase{{3, 2, true}, 6, PageKind::Hmi, 1},
        SectionCase{{3, 2, true}, 7, PageKind::Empty, 0}, SectionCase{{3, 2, true}, 0, PageKind::Empty, 0},
        // Without diagram pages the list starts the job; without both, the HMI page does.
        SectionCase{{0, 2, true}, 1, PageKind::ParamList, 1}, SectionCase{{0, 0, true}, 1, PageKind::Hmi, 1},
        // No blocks: the HMI page follows the diagram pages directly.
        SectionCase{{2, 0, true}, 3, PageKind::Hmi, 1}, SectionCase{{2, 0, false}, 3, PageKind::Empty, 0}));

TEST(PrintSections, PageCount)
{
    EXPECT_EQ((PrintSections{3, 2, true}.PageCount()), 6);
    EXPECT_EQ((PrintSections{3, 2, false}.PageCount()), 5);
    EXPECT_EQ((PrintSections{0, 0, false}.PageCount()), 0);
}

TEST(ParamPagination, ThirtyOneRowBlocksFillTwentyTwoRowsThenTheRest)
{
    const auto pages = PaginateRows(std::vector<int>(30, 1));
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], (ParamListPage{0, 0, 21, 1}));
    EXPECT_EQ(pages[1], (ParamListPage{22, 0, 29, 1}));
}

TEST(ParamPagination, EmptyOrderHasNoPage)
{
    EXPECT_TRUE(PaginateRows({}).empty());
}

TEST(ParamPagination, BlockThatDoesNotFitTheRestStartsTheNextPage)
{
    // 20 single rows, then a PWM block of 8 rows: 28 > 22.
    std::vector<int> rows(20, 1);
    rows.push_back(8);
    rows.push_back(1);
    const auto pages = PaginateRows(rows);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0].last, 19);
    EXPECT_EQ(pages[1], (ParamListPage{20, 0, 21, 1}));
}

TEST(ParamPagination, ExactlyFullPageStaysOnePage)
{
    const auto pages = PaginateRows({10, 12});
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0], (ParamListPage{0, 0, 1, 12}));
}

TEST(ParamPagination, TallFirstBlockContinuesWithoutAnEmptyFirstPage)
{
    // A block of 30 rows first: no header-only page; 22 rows, then 8 rows and the next block.
    const auto pages = PaginateRows({30, 1});
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(pages[0], (ParamListPage{0, 0, 0, 22}));
    EXPECT_EQ(pages[1], (ParamListPage{0, 22, 1, 1}));
}

TEST(ParamPagination, TallBlockAfterOthersStartsAFreshPageAndRunsOver)
{
    const auto pages = PaginateRows({1, 1, 50, 3});
    ASSERT_EQ(pages.size(), 4u);
    EXPECT_EQ(pages[0], (ParamListPage{0, 0, 1, 1}));
    EXPECT_EQ(pages[1], (ParamListPage{2, 0, 2, 22}));
    EXPECT_EQ(pages[2], (ParamListPage{2, 22, 2, 44}));
    EXPECT_EQ(pages[3], (ParamListPage{2, 44, 3, 3}));
    // No page holds more than 22 rows.
    for (const auto &p : pages) {
        int rows = 0;
        const std::vector<int> heights{1, 1, 50, 3};
        for (int pos = p.first; pos <= p.last; ++pos) {
            const int from = pos == p.first ? p.firstRow : 0;
            const int to = pos == p.last ? p.lastRowEnd : heights[pos];
            rows += to - from;
        }
        EXPECT_LE(rows, 22);
    }
}

struct SplitCase
{
    std::string text;
    bool doubleByte;
    std::vector<std::string> lines;
};

void PrintTo(const SplitCase &c, std::ostream *os)
{
    *os << c.text.size() << " bytes" << (c.doubleByte ? " double-byte" : "");
}

class CommentSplitTest : public ::testing::TestWithParam<SplitCase>
{
};

TEST_P(CommentSplitTest, LinesStayWithinTheBudgetAndKeepCharactersWhole)
{
    const SplitCase &c = GetParam();
    EXPECT_EQ(SplitCommentLines(c.text, 60, c.doubleByte), c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Comments, CommentSplitTest,
    ::testing::Values(SplitCase{"", false, {}}, SplitCase{std::string(60, 'a'), false, {std::string(60, 'a')}},
                      SplitCase{std::string(61, 'a'), false, {std::string(60, 'a'), "a"}},
                      SplitCase{std::string(130, 'b'), false,
                                {std::string(60, 'b'), std::string(60, 'b'), std::string(10, 'b')}},
                      // "a" + 30 GBK characters: byte 60 would split the 30th character.
                      SplitCase{"a" + std::string(60, '\xB0'), true,
                                {"a" + std::string(58, '\xB0'), std::string(2, '\xB0')}},
                      // The same bytes in a single-byte code page are cut at 60.
                      SplitCase{"a" + std::string(60, '\xB0'), false,
                                {"a" + std::string(59, '\xB0'), std::string(1, '\xB0')}},
                      // Lines are cut at fixed byte counts, spaces or not, and keep every byte.
                      SplitCase{std::string(50, 'a') + " bbbbbbbbbbbb cc", false,
                                {std::string(50, 'a') + " " + std::string(9, 'b'), "bbb cc"}},
                      SplitCase{std::string(60, 'a') + " b", false, {std::string(60, 'a'), " b"}},
                      SplitCase{" " + std::string(70, 'a'), false, {" " + std::string(59, 'a'), std::string(11, 'a')}},
                      // After an odd number of single bytes the 60th byte leads a character.
                      SplitCase{std::string(40, '\xB0') + " " + std::string(30, '\xB0'), true,
                                {std::string(40, '\xB0') + " " + std::string(18, '\xB0'), std::string(12, '\xB0')}},
                      // Three lines of characters, each line cut in front of a split one.
                      SplitCase{"a" + std::string(120, '\xB0'), true,
                                {"a" + std::string(58, '\xB0'), std::string(60, '\xB0'), std::string(2, '\xB0')}},
                      // A lone lead byte at the end is kept as one byte.
                      SplitCase{"ab\xB0", true, {"ab\xB0"}}));

TEST(ParamText, CommentRowsAreOnePerFullSixtyBytesAndOneMore)
{
    const std::pair<std::size_t, int> cases[] = {{0, 0}, {1, 1}, {59, 1}, {60, 2}, {61, 2}, {130, 3}, {1260, 22}};
    for (const auto &[bytes, rows] : cases)
        EXPECT_EQ(CommentRows(bytes, 60), rows) << bytes << " bytes";
}

TEST(ParamText, PresetsFollowTheirTimeBase)
{
    EXPECT_EQ(FormatTimerPreset(2.5f, 0), "2.50");
    EXPECT_EQ(FormatTimerPreset(12.5f, 0), "12.50");
    EXPECT_EQ(FormatTimerPreset(12.5f, 1), "12.5");
    EXPECT_EQ(FormatTimerPreset(150.0f, 1), "150.0");
    EXPECT_EQ(FormatTimerPreset(7.9f, 2), "7");
    EXPECT_EQ(FormatTimerPreset(7.9f, 3), "7");
    EXPECT_FALSE(FormatTimerPreset(3.4e38f, 2).empty());  // clamped, not undefined
}
