// A program read back from a controller is laid out as Auto Layout lays out a drawn one: rows off
// the page boundaries, room for the value captions under timers and counters, and wires apart.
#include "CommTestSupport.h"
#include "emulator/ControllerEmulator.h"

#include "comm/ProgramImage.h"
#include "comm/UploadDiagram.h"
#include "model/Blocks.h"
#include "platform/Settings.h"
#include "support/DiagramPicture.h"
#include "support/LargeDiagram.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>


TEST(UploadLayout, AReadProgramGetsRoomForItsTextsAndWiresThatCanBeFollowed)
{
    const commtest::ControllerOnTheLine line;
    ASSERT_TRUE(line.IsOpen());

    // Three ANDs into an OR that drives Q01, each AND fed by a timer and an input; a counter of
    // one of those inputs drives Q02. The timers' and the counter's captions run four lines under them.
    CDiagram source;
    const auto add = [&source](std::unique_ptr<CItemBase> p, const std::string &name,
                               const std::vector<std::string> &outs, int nInputs) -> CItemBase & {
        return commtest::AddViewBlock(source, std::move(p), name, outs, nInputs);
    };
    const auto wire = [&source](const std::string &from, const std::string &to, int nPin) {
        commtest::WireViewBlocks(source, from, to, nPin);
    };
    add(std::make_unique<COutput>(), "Q01", {"0"}, 1);
    add(std::make_unique<COR>(), "B01", {"0"}, 3);
    wire("B01", "Q01", 1);
    for (int g = 0; g < 3; ++g) {
        const std::string gate = "B0" + std::to_string(g + 2);
        const std::string timerName = "B0" + std::to_string(g + 5);
        const std::string in1 = "I0" + std::to_string(2 * g + 1);
        const std::string in2 = "I0" + std::to_string(2 * g + 2);
        add(std::make_unique<CAnd>(), gate, {"0"}, 3);
        auto &timer = dynamic_cast<CTimer &>(add(std::make_unique<CTimer>(), timerName, {"0", "1"}, 1));
        timer.m_nNumber = g + 1;
        timer.m_nTimeBase1 = 1;
        timer.m_fPreset1 = 2.5f;
        add(std::make_unique<CInput>(), in1, {"0"}, 0);
        add(std::make_unique<CInput>(), in2, {"0"}, 0);
        wire(gate, "B01", g + 1);
        wire(timerName, gate, 1);
        wire(in2, gate, 2);
        wire(in1, timerName, 1);
    }
    auto &counter = dynamic_cast<CCounter &>(add(std::make_unique<CCounter>(), "B08", {"0", "1"}, 4));
    counter.m_nNumber = 1;
    counter.m_nPreset = 10;
    add(std::make_unique<COutput>(), "Q02", {"0"}, 1);
    wire("I02", "B08", 1);
    wire("B08", "Q02", 1);

    const COperandTable model(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 4, 4, 2, 2);
    CUploadedDiagram upload(model);
    ASSERT_NO_FATAL_FAILURE(commtest::WriteAndReadBack(source, 8, 4, upload));

    const CDiagram &d = upload.Diagram();
    // The program is taller than a page with its captions: where its rows go on on the next page,
    // the wires between them run through junction pairs, each adding one wire.
    std::vector<std::string> names;
    int nHalves = 0;
    for (const auto &pItem : d.m_items) {
        if (pItem->m_nType == ITEM_SPLIT)
            ++nHalves;
        else
            names.push_back(pItem->m_strName);
    }
    std::sort(names.begin(), names.end());
    ASSERT_EQ(names, (std::vector<std::string>{"B01", "B02", "B03", "B04", "B05", "B06", "B07", "B08", "I01", "I02",
                                               "I03", "I04", "I05", "I06", "Q01", "Q02"}));
    EXPECT_EQ(nHalves % 2, 0);
    ASSERT_EQ(d.m_wires.GetCount(), 15 + nHalves / 2);
    EXPECT_EQ(picture::CheckedWires(d), 15 + nHalves / 2);
    EXPECT_EQ(picture::CaptionsOverNames(d), std::vector<std::string>{});
    EXPECT_EQ(picture::Bundles(d), std::vector<std::string>{});
    EXPECT_EQ(picture::Faults(d), std::vector<std::string>{});
}

// The biggest program the largest model holds is eleven levels deep, more than the page's eight
// columns: read back, every level beyond the eighth stood in column 0 on the blocks already there.
// Now every block read stands apart from the others, on the pages.
TEST(UploadLayout, TheLargestModelsBiggestProgramReadBackShowsEveryBlock)
{
    const commtest::ControllerOnTheLine line;
    ASSERT_TRUE(line.IsOpen());

    CDiagram source;
    BuildLargestModelProgram(source);
    MakeLargeDiagramWritable(source.m_items, source.m_pins);
    int nFunctionBlocks = 0;
    for (const auto &pItem : source.m_items)
        nFunctionBlocks += pItem->m_strName[0] == 'B' ? 1 : 0;
    ASSERT_EQ(nFunctionBlocks, 99);

    const COperandTable model(12, 4, 8, 12, 12, 15, 2, 8, 15, 15, 2, 1, 15, 15, 15, 15);
    CUploadedDiagram upload(model);
    ASSERT_NO_FATAL_FAILURE(commtest::WriteAndReadBack(source, nFunctionBlocks, 8, upload));

    const CDiagram &d = upload.Diagram();
    int nRead = 0;
    for (const auto &pItem : d.m_items) {
        nRead += pItem->m_strName[0] == 'B' ? 1 : 0;
        EXPECT_GT(pItem->m_nX, 0) << pItem->m_strName;
        EXPECT_LT(pItem->m_nX + pItem->Width(), g_nPageWidth) << pItem->m_strName;
        EXPECT_LE(pItem->m_nY + pItem->Height(), d.m_nPages * g_nPageHeight) << pItem->m_strName;
    }
    EXPECT_EQ(nRead, 99);
    EXPECT_EQ(picture::Overlaps(d), std::vector<std::string>{});
    EXPECT_EQ(picture::OnPageBoundaries(d), std::vector<std::string>{});
}
