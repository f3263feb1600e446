// A whole diagram through the model's life: built with the editor's checks, numbered, copied as an
// undo snapshot, checked, laid out and drawn into an image, with the copy left untouched.
#include "support/WiredDiagram.h"

#include "model/OperandTable.h"
#include "platform/Dc.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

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
    CWiredDiagram d;
    d.SetModelCounts(8, 2, 4, 0, 0, 1, 2, 0, 4, 0, 0, 0, 4, 4, 1, 1);
    CDiagram &diagram = d.Diagram();
    d.Add(ITEM_INPUT, "I01", 20, 20);
    d.Add(ITEM_INPUT, "I0A", 20, 120);
    d.Add(ITEM_AND, "B01", 300, 20);
    auto &timer = dynamic_cast<CTimer &>(d.AddWithPins(ITEM_TIMER, "B02", {"0", "1"}, {"1", "2"}, 500, 20));
    timer.m_nNumber = 3;
    d.Add(ITEM_OUTPUT, "Q01", 700, 20);
    d.Add(ITEM_OUTPUT, "Q02", 700, 620);

    // The editor's wires: validated, drawn from either end.
    ASSERT_TRUE(diagram.CreateWire(d.Out("I01"), d.In("B01", "1"), 0));
    ASSERT_TRUE(diagram.CreateWire(d.In("B01", "2"), d.Out("I0A"), 0));
    ASSERT_TRUE(diagram.CreateWire(d.Out("B01"), d.In("B02", "1"), 0));
    ASSERT_TRUE(diagram.CreateWire(d.Out("B02"), d.In("Q01", "1"), 0));
    ASSERT_TRUE(diagram.CreateWire(d.Out("B01"), d.In("Q02", "1"), 0));
    EXPECT_FALSE(diagram.CreateWire(d.Out("B02"), d.In("B01", "3"), 0)) << "a loop is refused";
    ASSERT_TRUE(diagram.InsertSplitPoint(d.WireIndex("B01", "Q02")));
    ASSERT_EQ(diagram.m_wires.GetCount(), 6);

    diagram.RebuildOperandUsage();
    const COperandTable &table = *d.Project().m_pOperandTable;
    EXPECT_EQ(table.Group(KIND_I).m_used, (std::vector<std::uint8_t>{1, 0, 0, 0, 0, 0, 0, 1})); // I01 .. I0A
    EXPECT_EQ(table.Group(KIND_Q).m_nFree, 2);
    EXPECT_TRUE(table.m_timers.IsUsed(3));
    EXPECT_TRUE(diagram.CheckDiagram()) << "every block drives something or is driven";
    EXPECT_EQ(diagram.FindFeedbackLoop(), "");

    // The undo snapshot: clones and copies that later edits do not reach.
    const CItemList items = diagram.m_items.DeepCopy();
    const CPinList pins = diagram.m_pins;
    const CWireList wires = diagram.m_wires;

    diagram.AutoLayout();
    diagram.RouteInputWires();
    EXPECT_EQ(diagram.m_wires.GetCount(), 6) << "every wire is rebuilt from its input pin";
    EXPECT_TRUE(diagram.CheckDiagram());
    const CItemBase &q01 = *diagram.m_items.GetAt(diagram.m_items.FindByName("Q01"));
    EXPECT_EQ(q01.m_nX, 961);
    EXPECT_EQ(items.GetAt(items.FindByName("Q01"))->m_nX, 700);
    EXPECT_EQ(items.GetAt(items.FindByName("Q02"))->m_nY, 620);
    EXPECT_EQ(pins.GetCount(), diagram.m_pins.GetCount());
    EXPECT_EQ(wires.GetCount(), 6);

    // Drawn into an image in memory, as the painter does for the first page.
    QImage image(1100, 700, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CDC dc(painter);
        diagram.m_items.DrawPage(&dc, -1, 0, 0, 0, 0, 1.0f);
        diagram.m_wires.DrawPage(&dc, -1, 0, 0, diagram.m_pins, 0, 0, 1.0f);
        diagram.m_texts.DrawPage(&dc, -1, 0, 0, 0, 0, 1.0f);
    }
    EXPECT_GT(NonWhitePixels(image), 1000);
    for (const CWire &wire : diagram.m_wires)
        EXPECT_EQ(wire.m_points.size(), 2u) << wire.m_strFrom << " -> " << wire.m_strTo;
    for (const auto &pItem : diagram.m_items)
        EXPECT_EQ(pItem->m_nPage, pItem->m_nY / 680 + 1) << pItem->m_strName;
}

} // namespace
