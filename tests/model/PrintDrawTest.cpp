#include "model/Blocks.h"
#include "model/ItemList.h"
#include "platform/Dc.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

namespace {

int DarkPixels(const QImage &image, const QRect &area)
{
    int dark = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

// Printed blocks take their picture from the base library into the block's bitmap and draw it
// stretched over the block's square.
TEST(BlockPrint, PictureFromTheBaseLibrary)
{
    if (!platform::BaseLibrary().HasBitmap(IDB_OR_OFF))
        GTEST_SKIP() << "the base library has no block pictures";
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    CItemList list;
    auto block = std::make_unique<COR>();
    block->m_nX = 100;
    block->m_nY = 100;
    block->SetName("B01");
    list.Add(std::move(block));
    {
        QPainter painter(&image);
        CDC dc(painter, true);
        list.PrintPage(&dc, -1, 0, 0, 0, 0, 1.0f);
    }
    const CItemBase &printed = *list.GetAt(0);
    EXPECT_FALSE(printed.m_dib.IsEmpty());
    EXPECT_EQ(printed.m_dib.m_dest.cx, 60);
    EXPECT_EQ(printed.m_dib.m_src.cx, 48);
    EXPECT_GT(DarkPixels(image, QRect(100, 100, 60, 60)), 0);
    EXPECT_EQ(DarkPixels(image, QRect(170, 100, 40, 60)), 0);
    EXPECT_GT(DarkPixels(image, QRect(100, 80, 60, 16)), 0); // the name above the block
}

TEST(BlockPrint, TypesWithoutATablePictureStillPrintTheirTexts)
{
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    CTimer timer;
    timer.m_nX = 100;
    timer.m_nY = 100;
    timer.SetName("B02");
    {
        QPainter painter(&image);
        CDC dc(painter, true);
        timer.DrawPrint(&dc, 0, 0, 0, 0, 1.0f);
    }
    EXPECT_TRUE(timer.m_dib.IsEmpty());
    EXPECT_GT(DarkPixels(image, QRect(100, 80, 60, 16)), 0);
}

TEST(BlockPrint, JunctionPrintsItsCommentAsTheScreenAndItsNumberInsideItsPicture)
{
    // A junction half's comment stands where the screen shows it, 16 units above its 48 units;
    // its number, which the screen does not show, stands inside its own 48 x 24 units, above the
    // wire's end, and nothing of it is printed above its comment.
    QImage image(300, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    CSplitBlock junction;
    junction.m_nX = 100;
    junction.m_nY = 150;
    junction.SetName("101");
    junction.SetComment("B01/2");
    junction.m_bSelected = 1;
    {
        QPainter painter(&image);
        CDC dc(painter, true);
        junction.DrawPrint(&dc, 0, 0, 0, 0, 1.0f);
    }
    EXPECT_TRUE(junction.m_dib.IsEmpty());
    EXPECT_GT(DarkPixels(image, QRect(106, 134, 36, 12)), 0); // the comment 16 units above
    EXPECT_GT(DarkPixels(image, QRect(107, 150, 14, 10)), 0); // the number inside, left of the arrow
    EXPECT_EQ(DarkPixels(image, QRect(90, 100, 80, 34)), 0);  // nothing above the comment
    EXPECT_NE(image.pixel(160, 210), qRgb(255, 255, 255));    // mark on the 60-unit corner
}

} // namespace
