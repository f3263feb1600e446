// The project the benchmarks measure is one the program really opens, and as large as a user can
// make it.
#include "support/BenchProject.h"

#include "app/ProjectFile.h"
#include "model/ItemType.h"
#include "model/OperandTable.h"
#include "platform/CodePage.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

TEST(BenchProject, LargestModelIsTheOneWithTheMostOperands)
{
    // Of the counts set here, small adds up to 8 + 15 = 23 operands and large and tied to 12 + 15
    // = 27, so position alone can decide between the last two.
    CModelInfo small;
    small.m_nInputs = 8;
    small.m_nTimers = 15;
    CModelInfo large = small;
    large.m_nInputs = 12;
    CModelInfo tied = large;
    EXPECT_EQ(LargestModelIndex({}), -1);
    EXPECT_EQ(LargestModelIndex({small, large}), 1);
    EXPECT_EQ(LargestModelIndex({large, small}), 0);
    EXPECT_EQ(LargestModelIndex({small, large, tied}), 1) << "the first of equals";
}

TEST(BenchProject, OpensThroughTheLoaderAndUsesTheWholeModel)
{
    const BenchProject project = BuildBenchProject();
    ASSERT_FALSE(project.bytes.isEmpty()) << "the staged model catalogue was not found";
    ASSERT_EQ(project.nModel, LargestModelIndex(project.catalogue));

    projectfile::LoadResult result = projectfile::ReadProject(project.bytes, project.catalogue);
    // Must stop the test on failure, since the next line dereferences the result.
    ASSERT_TRUE(result.project) << projectfile::LoadErrorText(result).toStdString();
    const projectfile::CLoadedProject &p = *result.project;
    EXPECT_EQ(p.header.nModel, project.nModel);
    EXPECT_EQ(p.header.nPages, 8);
    EXPECT_EQ(p.nDroppedWires, 0);

    // Every operand the model offers is placed, so no operand of any kind is left free.
    for (int kind = 0; kind < KIND_COUNT; ++kind)
        EXPECT_EQ(p.pOperandTable->Group(kind).m_nFree, 0) << OperandKindPrefix(kind);

    std::map<int, int> perType;
    std::set<int> pages;
    int nGbkComments = 0;
    for (const auto &pItem : p.items) {
        ++perType[pItem->m_nType];
        // Integer division turns a vertical position into a zero-based page: one page height down
        // is already page 1.
        pages.insert(pItem->m_nY / g_nPageHeight);
        // Junction halves count towards types and pages but are exempt from the comment checks.
        if (pItem->m_nType == ITEM_SPLIT)
            continue;
        EXPECT_EQ(static_cast<int>(pItem->m_strComment.size()), kBenchCommentBytes) << pItem->m_strName;
        // Plain char may be signed, and a lead byte would then compare as negative; the cast keeps
        // the test for non-ASCII text valid.
        if (static_cast<unsigned char>(pItem->m_strComment[0]) >= 0x80) {
            ++nGbkComments;
            // U+FFFD is what decoding yields for a broken sequence, such as a two-byte character
            // cut in half by the length limit.
            EXPECT_FALSE(platform::ToUnicode(pItem->m_strComment, platform::CodePage::Gbk).contains(QChar(0xFFFD)))
                << pItem->m_strName;
        }
    }
    int nFunctions = 0;
    for (int type = ITEM_PULSE; type <= ITEM_NOT; ++type) {
        // Indexing the map gives 0 for a type never placed, so a missing type fails here by
        // number.
        EXPECT_GT(perType[type], 0) << "function block type " << type;
        nFunctions += perType[type];
    }
    EXPECT_EQ(nFunctions, 99);
    EXPECT_EQ(perType[ITEM_SPLIT], 2 * kBenchJunctionPairs);
    // Without this, the decoding check above could pass by never running.
    EXPECT_GT(nGbkComments, 0);
    EXPECT_EQ(pages, (std::set<int>{0, 1, 2, 3, 4, 5, 6, 7}));

    std::set<int> textPages;
    for (const CTextBox &box : p.texts)
        textPages.insert(box.m_nY / g_nPageHeight);
    EXPECT_EQ(textPages, pages);
    EXPECT_GT(p.wires.GetCount(), p.items.GetCount());
}

} // namespace
