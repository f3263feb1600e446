// A whole diagram through the model's life: built with the editor's checks, numbered, copied as an
// undo snapshot, checked, laid out and drawn into an image, with the copy left untouched.
#include "support/WiredDiagram.h"

#include "app/ProjectFile.h"
#include "model/ItemFactory.h"
#include "model/OperandTable.h"
#include "platform/Dc.h"
#include "res/resource.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <functional>

namespace {

// Counts pixels that differ from opaque white. pixel() on the RGB32 images used here reports full
// alpha, as qRgb does, so only the colour decides.
int NonWhitePixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixel(x, y) != qRgb(255, 255, 255);
    return n;
}

TEST(Diagram, BuiltCopiedCheckedLaidOutAndDrawn)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.SetModelCounts(8, 2, 4, 0, 0, 1, 2, 0, 4, 0, 0, 0, 4, 4, 1, 1);
    CDiagram &diagram = d.Diagram();
    d.Add(ITEM_INPUT, "I01", 20, 20);
    d.Add(ITEM_INPUT, "I0A", 20, 120);
    d.Add(ITEM_AND, "B01", 300, 20);
    auto &timer = dynamic_cast<CTimer &>(d.AddWithPins(ITEM_TIMER, "B02", {"0", "1"}, {"1", "2"}, 500, 20));
    // The timer's operand is this number, not its block name B02; IsUsed(3) below holds because of
    // this assignment.
    timer.m_nNumber = 3;
    d.Add(ITEM_OUTPUT, "Q01", 700, 20);
    d.Add(ITEM_OUTPUT, "Q02", 700, 620);

    // The editor's wires: validated, drawn from either end.
    ASSERT_TRUE(diagram.CreateWire(d.Out("I01"), d.In("B01", "1"), 0));
    // Here the input pin comes first. CreateWire has to sort out the direction itself, since the
    // later checks expect I0A to drive B01.
    ASSERT_TRUE(diagram.CreateWire(d.In("B01", "2"), d.Out("I0A"), 0));
    ASSERT_TRUE(diagram.CreateWire(d.Out("B01"), d.In("B02", "1"), 0));
    ASSERT_TRUE(diagram.CreateWire(d.Out("B02"), d.In("Q01", "1"), 0));
    ASSERT_TRUE(diagram.CreateWire(d.Out("B01"), d.In("Q02", "1"), 0));
    // B01 already feeds B02, so a wire from B02 back to B01 would close a cycle. The wire count
    // two lines down also shows that the refused attempt left nothing behind.
    EXPECT_FALSE(diagram.CreateWire(d.Out("B02"), d.In("B01", "3"), 0)) << "a loop is refused";
    // Splitting replaces one wire by two, one on each side of the junction pair: five accepted
    // wires become six.
    ASSERT_TRUE(diagram.InsertSplitPoint(d.WireIndex("B01", "Q02")));
    ASSERT_EQ(diagram.m_wires.GetCount(), 6);

    // Usage is read from the table only after this rebuild, which gathers it from the blocks now
    // in the diagram.
    diagram.RebuildOperandUsage();
    const COperandTable &table = *d.Project().m_pOperandTable;
    EXPECT_EQ(table.Group(KIND_I).m_used, (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 1})); // I01 .. I0A
    EXPECT_EQ(table.Group(KIND_Q).m_nFree, 2);
    EXPECT_TRUE(table.m_timers.IsUsed(3));
    EXPECT_TRUE(diagram.CheckDiagram()) << "every block drives something or is driven";
    EXPECT_EQ(diagram.FindFeedbackLoop(), "");

    // The undo snapshot: clones and copies that later edits do not reach.
    const CItemList items = diagram.m_items.DeepCopy();
    // Blocks are held through pointers and need DeepCopy; pins and wires are held as values, so
    // copying their lists is enough for the snapshot.
    const CPinList pins = diagram.m_pins;
    const CWireList wires = diagram.m_wires;

    // The layout moves blocks and their pins first; the wires are routed afterwards, so they start
    // from the new positions.
    diagram.AutoLayout();
    diagram.RouteInputWires();
    EXPECT_EQ(diagram.m_wires.GetCount(), 6) << "every wire is rebuilt from its input pin";
    EXPECT_TRUE(diagram.CheckDiagram());
    const CItemBase &q01 = *diagram.m_items.GetAt(diagram.m_items.FindByName("Q01"));
    // Pins the exact column the layout gives Q01. It began at 700, which the snapshot must still
    // report on the next line, so a change in layout spacing has to be carried over here.
    EXPECT_EQ(q01.m_nX, 961);
    EXPECT_EQ(items.GetAt(items.FindByName("Q01"))->m_nX, 700);
    EXPECT_EQ(items.GetAt(items.FindByName("Q02"))->m_nY, 620);
    EXPECT_EQ(pins.GetCount(), diagram.m_pins.GetCount());
    EXPECT_EQ(wires.GetCount(), 6);

    // Drawn into an image in memory, as the painter does for the first page.
    QImage image(1100, 700, QImage::Format_RGB32);
    // A new QImage holds undefined pixels; without this fill the count of non-white pixels would
    // mean nothing.
    image.fill(Qt::white);
    {
        // The inner scope ends the painting before the image is read. The dc goes first and the
        // painter after it, the reverse of their construction.
        QPainter painter(&image);
        CDC dc(painter);
        // Page -1 draws the blocks of all pages and has each block work out its m_nPage, which the
        // last loop of the test reads.
        diagram.m_items.DrawPage(&dc, -1, 0, 0, 0, 0, 1.0f);
        // Wires store pin ids and no end coordinates, so drawing them needs the pin list of the
        // same diagram.
        diagram.m_wires.DrawPage(&dc, -1, 0, 0, diagram.m_pins, 0, 0, 1.0f);
        diagram.m_texts.DrawPage(&dc, -1, 0, 0, 0, 0, 1.0f);
    }
    // A loose lower bound: the exact count depends on fonts and block pictures, and the check only
    // has to tell a drawing from a blank page.
    EXPECT_GT(NonWhitePixels(image), 1000);
    for (const CWire &wire : diagram.m_wires)
        EXPECT_EQ(wire.m_points.size(), 2u) << wire.m_strFrom << " -> " << wire.m_strTo;
    // A page is 680 units high and pages count from 1. Integer division gives 620 / 680 + 1 = 1
    // and 680 / 680 + 1 = 2.
    for (const auto &pItem : diagram.m_items)
        EXPECT_EQ(pItem->m_nPage, pItem->m_nY / 680 + 1) << pItem->m_strName;
}

// Every stored field of a diagram, as the project file holds it.
QByteArray StoredBytes(const CDiagram &diagram)
{
    // The page count and the glyphs travel in the header, so they are copied there by hand. The
    // other header fields keep their defaults in every call, so a difference between two results
    // comes from the diagrams.
    projectfile::CProjectHeader header;
    header.nPages = diagram.m_nPages;
    header.userGlyphs = diagram.m_userGlyphs;
    return projectfile::WriteProject(header, diagram);
}

// Two gates behind a junction pair, a text box, two pages and a user glyph, in a test project.
struct WiredCopyFixture : ::testing::Test
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    // A reference into d, so d has to be declared before it.
    CDiagram &live = d.Diagram();

    void SetUp() override
    {
        d.SetModelCounts(8, 4, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 2, 0, 0);
        d.Add(ITEM_INPUT, "I01", 20, 20);
        d.Add(ITEM_AND, "B01", 300, 20);
        d.Add(ITEM_OUTPUT, "Q01", 700, 20);
        d.Add(ITEM_OUTPUT, "Q02", 700, 700);
        d.Wire("I01", "0", "B01", "1");
        d.Wire("B01", "0", "Q01", "1");
        d.Wire("B01", "0", "Q02", "1");
        // The wire from B01 to Q02 now runs through a junction pair. The copy test later deletes
        // that pair by its name, 101. A fatal failure here keeps the test body from running.
        ASSERT_TRUE(live.InsertSplitPoint(d.WireIndex("B01", "Q02")));
        CTextBox box;
        box.m_nX = 40;
        box.m_nY = 500;
        box.m_strText = "note";
        live.m_texts.Add(box);
        // Set by hand to match the blocks: Q02 at y 700 lies on page 700 / 680 + 1 = 2.
        live.m_nPages = 2;
        // Any value but zero would do; the copy test clears this byte and must see a difference.
        live.m_userGlyphs[3][7] = 0x5A;
        // Leaves m_pNewItem on the block it creates, which gives the copy test a working pointer
        // to follow.
        live.CreateAnalogInput(2);
    }
};

TEST_F(WiredCopyFixture, OperationsOnACopyLeaveTheOriginalUntouched)
{
    const QByteArray before = StoredBytes(live);
    // The position is kept instead of the pointer, because the clone in a copy has another address
    // but the same index.
    const int nNewItem = live.m_items.IndexOf(live.m_pNewItem);
    ASSERT_GE(nNewItem, 0);

    // Runs the same edits on a copy however it was made. An ASSERT inside leaves only the lambda,
    // so the test goes on with the next kind of copy.
    auto editCopy = [&](CDiagram &copy) {
        ASSERT_EQ(StoredBytes(copy), before) << "a copy holds everything";
        for (int i = 0; i < live.m_items.GetCount(); ++i)
            EXPECT_NE(copy.m_items[i], live.m_items[i]) << "blocks are cloned";
        EXPECT_EQ(copy.m_pNewItem, copy.m_items[nNewItem]) << "the working pointer follows to the clone";

        // The edits touch each store in turn: blocks, pins, texts, glyphs, then wires and
        // junctions. Storage still shared with the original would show up in its bytes.
        copy.m_items[0]->m_strComment = "changed";
        copy.m_pins[0].m_nX += 5;
        copy.m_texts[0].m_strText = "changed";
        copy.m_userGlyphs[3][7] = 0;
        // The fixture hands out pins of the live diagram, so their ids are used to find the
        // matching pins inside the copy.
        ASSERT_TRUE(copy.CreateWire(*copy.m_pins.FindById(d.Out("I01").m_nId),
                                    *copy.m_pins.FindById(d.In("B01", "2").m_nId), 0));
        copy.DeleteJunctionPair("101");
        copy.AutoLayout();
        // Guards the next check: had the edits changed nothing, an untouched original would prove
        // nothing.
        ASSERT_NE(StoredBytes(copy), before);
        EXPECT_EQ(StoredBytes(live), before);
        EXPECT_EQ(live.m_pNewItem, live.m_items[nNewItem]);
    };
    CDiagram constructed(live);
    editCopy(constructed);
    // Assignment to an existing diagram is a separate path from copy construction and is put
    // through the same edits.
    CDiagram assigned;
    assigned = live;
    editCopy(assigned);

    // Nor does an edit of the original reach a copy taken before it.
    const CDiagram copy(live);
    live.AutoLayout();
    live.m_items[0]->m_strComment = "changed";
    EXPECT_EQ(StoredBytes(copy), before);
}

TEST_F(WiredCopyFixture, DiagramBuiltApartTakesThePlaceOfTheLiveOneInOneStep)
{
    // An upload builds the new program in a diagram of its own.
    CDiagram built;
    auto pOutput = NewBlockOfType(ITEM_OUTPUT);
    pOutput->SetName("Q04");
    // The address is taken before the move, since pOutput is null afterwards. The block itself
    // stays where it is while ownership passes on.
    const CItemBase *pBuiltBlock = pOutput.get();
    built.m_items.Add(std::move(pOutput));
    built.m_nPages = 3;
    const QByteArray builtBytes = StoredBytes(built);
    const QByteArray liveBytes = StoredBytes(live);
    const CItemBase *pLiveBlock = live.m_items[0];

    live.Swap(built);
    EXPECT_EQ(StoredBytes(live), builtBytes);
    EXPECT_EQ(StoredBytes(built), liveBytes);
    EXPECT_EQ(live.m_items[0], pBuiltBlock) << "blocks change hands, they are not cloned";
    EXPECT_EQ(built.m_items[0], pLiveBlock);

    // The live diagram keeps its project: the usage follows its new blocks...
    live.RebuildOperandUsage();
    // Held by reference, so the checks after later rebuilds read the current table through it.
    const COperandGroup &outputs = d.Project().m_pOperandTable->Group(KIND_Q);
    EXPECT_EQ(outputs.m_used, (std::vector<std::uint8_t>{0, 0, 0, 1}));
    EXPECT_EQ(d.Project().m_pOperandTable->Group(KIND_I).m_nFree, 8);
    // ... while the old contents, now apart, reach no project.
    built.RebuildOperandUsage();
    // The old contents hold Q01 and Q02. Had their rebuild reached the project, this would read 1,
    // 1, 0, 0.
    EXPECT_EQ(outputs.m_used, (std::vector<std::uint8_t>{0, 0, 0, 1}));

    // A move is the same exchange.
    CDiagram moved(std::move(built));
    EXPECT_EQ(StoredBytes(moved), liveBytes);
    EXPECT_EQ(moved.m_items[0], pLiveBlock);
    // Gives live its first contents back while it keeps its tie to the project, so the rebuild
    // marks Q01 and Q02 again.
    live = std::move(moved);
    EXPECT_EQ(StoredBytes(live), liveBytes);
    live.RebuildOperandUsage();
    EXPECT_EQ(outputs.m_used, (std::vector<std::uint8_t>{1, 1, 0, 0}));
}

// What an operation refuses reaches the project as a message; a diagram without one stays silent
// and refuses all the same.
struct RefusalCase
{
    const char *what;
    int nStringId;
    std::function<void(CWiredDiagram &)> build;
    std::function<bool(CDiagram &)> run; // true when the operation did its work
};

class ModelMessages : public ::testing::TestWithParam<RefusalCase>
{
};

TEST_P(ModelMessages, RefusalIsReportedToTheProjectOnly)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    GetParam().build(d);
    // Copied after the build and before the refused run, so both diagrams meet the operation in
    // the same state, one with a project and one without.
    CDiagram apart(d.Diagram());

    EXPECT_FALSE(GetParam().run(d.Diagram()));
    // Compares the whole list, so a message raised while building the diagram would fail the test
    // too.
    EXPECT_EQ(d.Project().m_messages, (std::vector<int>{GetParam().nStringId}));

    EXPECT_FALSE(GetParam().run(apart));
    EXPECT_EQ(d.Project().m_messages.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Operations, ModelMessages,
    ::testing::Values(
        RefusalCase{"JunctionSeriesFull", IDS_JUNCTION_LIMIT,
                    [](CWiredDiagram &d) {
                        d.Add(ITEM_INPUT, "I01");
                        // Makes 499 wires with indexes 0 to 498, one for each split tried.
                        for (int k = 1; k <= 499; ++k) {
                            d.AddWithPins(ITEM_OUTPUT, "O" + std::to_string(k), {}, {"1"});
                            d.Wire("I01", "0", "O" + std::to_string(k), "1");
                        }
                        // These 498 splits must all succeed, since a refusal here would add a
                        // message of its own. The run then asks for one more, on index 498, and is
                        // refused.
                        for (int k = 0; k < 498; ++k)
                            d.Diagram().InsertSplitPoint(k);
                    },
                    [](CDiagram &diagram) { return diagram.InsertSplitPoint(498); }}),
    [](const auto &info) { return std::string(info.param.what); });

TEST(DiagramApart, OperationsThatReadTheProjectRunWithoutOne)
{
    CWiredDiagram d{CWiredDiagram::Host::Diagram};
    d.AddWithPins(ITEM_ANALOG_COMPARE, "B01", {"0"}, {"1", "2", "3"});
    d.Add(ITEM_OUTPUT, "Q02");
    d.Wire("B01", "0", "Q02", "1");
    d.Add(ITEM_SHIFT, "S01");
    auto &link = dynamic_cast<CLink &>(d.Add(ITEM_LINK, "L1"));
    link.m_nAddressMode = 0;
    // The link's own station 5 differs from the project's 3 set below, so a link that took the
    // project's number would be noticed.
    link.m_nStation = 5;
    d.Project().m_nStationNo = 3;
    // Constructed empty and then assigned, so it holds the blocks and wires of d but is tied to no
    // project.
    CDiagram diagram;
    diagram = d.Diagram();
    // A copy takes the stored fields only; the run starts afresh.
    diagram.m_items[diagram.m_items.FindByName("S01")]->m_nState = 1;

    diagram.RebuildOperandUsage();
    diagram.UpdateLinkAddresses();
    EXPECT_EQ(dynamic_cast<const CLink &>(*diagram.m_items[diagram.m_items.FindByName("L1")]).m_nStation, 5)
        << "no station number to take";
    diagram.UpdateShiftOutputs();
    EXPECT_EQ(diagram.m_items[diagram.m_items.FindByName("Q02")]->m_bForced, 1)
        << "the shift drives its outputs on the diagram";
    // The braces give eight zeros: the shift forced Q02 in the copy without writing to the
    // project's outputs.
    EXPECT_EQ(d.Project().m_ioQ, (std::array<int, 8>{})) << "but no image";
    diagram.CreateMissingItems();
    ASSERT_GE(diagram.m_items.FindByName("Ai01"), 0) << "the comparator's default source";
    EXPECT_EQ(diagram.GetInputSourceValue("B01", 2, 4), 0) << "an image that is not there reads 0";
    diagram.CreateAnalogInput(3);
    // Fatal on null, because the next two lines read the block through this pointer. With no
    // project the new block is expected at (10, 10).
    ASSERT_NE(diagram.m_pNewItem, nullptr);
    EXPECT_EQ(diagram.m_pNewItem->m_nX, 10);
    EXPECT_EQ(diagram.m_pNewItem->m_nY, 10);
}

} // namespace
