// Printed diagram pages against the screen: what stands apart on screen stands apart on paper,
// each block prints inside the room its screen drawing takes, and a wire from one page to another
// stops short of the title block.
#include "view/QuillPCView.h"

#include "model/Blocks.h"
#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"
#include "model/ItemFactory.h"
#include "platform/Dc.h"
#include "support/EditProject.h"
#include "view/PrintLayout.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A 300 dpi landscape A4 sheet's drawing rectangle.
const QSize kSheet(3508, 2480);

// Where the rendered pages go for a person to look at; nothing is written without it.
QString OutputDir()
{
    return qEnvironmentVariable("QUILL_PRINT_OUT");
}

// The pixels of an image that are not white, one flag per pixel.
struct Mask
{
    int width = 0;
    int height = 0;
    std::vector<char> ink;

    bool At(int x, int y) const
    {
        return x >= 0 && y >= 0 && x < width && y < height && ink[static_cast<std::size_t>(y * width + x)];
    }
};

Mask InkOf(const QImage &image, const QImage *pBackground = nullptr)
{
    Mask mask{image.width(), image.height(), std::vector<char>(static_cast<std::size_t>(image.width()) * image.height())};
    for (int y = 0; y < image.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        const auto *back = pBackground ? reinterpret_cast<const QRgb *>(pBackground->constScanLine(y)) : nullptr;
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = line[x] | 0xff000000u;
            const bool bInk = pixel != 0xffffffffu && (!back || pixel != (back[x] | 0xff000000u));
            mask.ink[static_cast<std::size_t>(y * image.width() + x)] = bInk ? 1 : 0;
        }
    }
    return mask;
}

// The first pixel two masks of one size both ink, within `grow` pixels of each other; none: (-1, -1).
QPoint Shared(const Mask &a, const Mask &b, int grow = 0)
{
    for (int y = 0; y < a.height; ++y) {
        for (int x = 0; x < a.width; ++x) {
            if (!a.At(x, y))
                continue;
            for (int dy = -grow; dy <= grow; ++dy)
                for (int dx = -grow; dx <= grow; ++dx)
                    if (b.At(x + dx, y + dy))
                        return {x, y};
        }
    }
    return {-1, -1};
}

// The blocks of a case, each printed alone on page 1 and drawn alone on the screen at zoom 1.
using Blocks = std::vector<std::function<std::unique_ptr<CItemBase>()>>;

std::unique_ptr<CItemBase> Block(int type, const std::string &name, int x, int y, const std::string &comment,
                                 int value = 0)
{
    auto pItem = NewBlockOfType(type);
    pItem->m_strName = name;
    pItem->m_strComment = comment;
    pItem->m_nX = x;
    pItem->m_nY = y;
    if (auto *pHalf = dynamic_cast<CSplitBlock *>(pItem.get()))
        pHalf->m_nValue = value;
    return pItem;
}

// The page printed with just this block, ink beyond the empty page's frame and title block only.
Mask PrintedAlone(std::unique_ptr<CItemBase> pItem, const QImage &emptyPage, const QString &picture)
{
    EditProject p = MakeEditProject(MakeTestModel(12, 16));
    p.view->m_items.Add(std::move(pItem));
    p.view->RebuildOperandUsage();
    EXPECT_GT(p.view->PreparePrintPages(), 0);
    const QImage page = p.view->RenderPrintPage(1, kSheet);
    if (!OutputDir().isEmpty() && !picture.isEmpty())
        page.save(QDir(OutputDir()).filePath(picture));
    return InkOf(page, &emptyPage);
}

// The block drawn on a screen at zoom 1, one pixel a page unit.
Mask OnScreen(std::unique_ptr<CItemBase> pItem)
{
    QImage image(g_nPageWidth, g_nPageHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CDC dc(painter);
        pItem->Draw(&dc, 0, 0, 0, 0, 1.0f);
    }
    return InkOf(image);
}

QImage EmptyPage()
{
    EditProject p = MakeEditProject(MakeTestModel(12, 16));
    EXPECT_GT(p.view->PreparePrintPages(), 0);
    return p.view->RenderPrintPage(1, kSheet);
}

struct ApartCase
{
    const char *what;
    std::function<std::unique_ptr<CItemBase>()> a;
    std::function<std::unique_ptr<CItemBase>()> b;
};

} // namespace

// Pairs of blocks whose drawings stand apart on screen: their printed drawings share no pixel, and
// each block prints inside the room of its screen drawing (picture and texts as the screen puts
// them), so nothing of it reaches a neighbour that keeps off that room.
TEST(PrintTexts, BlocksApartOnScreenAreApartOnPaper)
{
    const ApartCase cases[] = {
        // Two entry halves of one source, stacked as the split tool stacks them: the lower one's
        // comment and number printed over the upper one's picture.
        {"junction halves stacked 44 units apart", [] { return Block(ITEM_SPLIT, "101", 300, 200, "B01/2"); },
         [] { return Block(ITEM_SPLIT, "103", 300, 244, "B02/3"); }},
        // An exit half under an entry half in one cell of the layout.
        {"an entry half over an exit half", [] { return Block(ITEM_SPLIT, "105", 500, 200, "Q12/1"); },
         [] { return Block(ITEM_SPLIT, "108", 500, 242, "HS-I01", 1); }},
        // Timers' comments in their narrow face on screen, side by side; a face of eight units a
        // letter ran them over each other on paper.
        {"timers' comments side by side",
         [] { return Block(ITEM_TIMER, "B01", 100, 300, "illuminated little filling lift"); },
         [] { return Block(ITEM_TIMER, "B02", 300, 300, "illuminated little filling lift"); }},
        {"a counter's comment over a gate's name",
         [] { return Block(ITEM_COUNTER, "B03", 600, 400, "fill level trip limit"); },
         [] { return Block(ITEM_AND, "B04", 700, 340, "interlock"); }},
    };
    const QImage emptyPage = EmptyPage();
    const printing::PageGeometry g = printing::PageGeometry::FromRect(kSheet.width(), kSheet.height());
    int n = 0;
    for (const ApartCase &c : cases) {
        ++n;
        const Mask screenA = OnScreen(c.a());
        const Mask screenB = OnScreen(c.b());
        ASSERT_EQ(Shared(screenA, screenB, 1), QPoint(-1, -1)) << c.what << ": apart on screen";
        const Mask paperA = PrintedAlone(c.a(), emptyPage, QString("texts-%1a.png").arg(n));
        const Mask paperB = PrintedAlone(c.b(), emptyPage, QString("texts-%1b.png").arg(n));
        const QPoint shared = Shared(paperA, paperB);
        EXPECT_EQ(shared, QPoint(-1, -1)) << c.what << ": printed over each other at diagram point ("
                                          << (shared.x() - g.M) / g.S << ", " << shared.y() / g.S << ")";
        // Every printed pixel lies over the screen drawing's room, a unit of rounding around it.
        for (const auto &[paper, make] : {std::pair{&paperA, c.a}, std::pair{&paperB, c.b}}) {
            const std::unique_ptr<CItemBase> pItem = make();
            CRect room = modeldraw::Footprint(*pItem);
            for (const CRect &box : modeldraw::TextBoxesAtZoom(*pItem, 1.0f)) {
                room.left = std::min(room.left, box.left);
                room.top = std::min(room.top, box.top);
                room.right = std::max(room.right, box.right);
                room.bottom = std::max(room.bottom, box.bottom);
            }
            const QRect device(static_cast<int>(g.M + g.S * (room.left - 1)), static_cast<int>(g.S * (room.top - 1)),
                               static_cast<int>(g.S * (room.right - room.left + 2)),
                               static_cast<int>(g.S * (room.bottom - room.top + 2)));
            int outside = 0;
            for (int y = 0; y < paper->height; ++y)
                for (int x = 0; x < paper->width; ++x)
                    outside += paper->At(x, y) && !device.contains(x, y) ? 1 : 0;
            EXPECT_EQ(outside, 0) << c.what << ": " << pItem->m_strName << " prints outside its room";
        }
    }
}

// A junction half prints the comment the screen shows over it, and its number, which the screen
// does not show, inside its own picture.
TEST(PrintTexts, AJunctionHalfPrintsItsNumberInsideItsPicture)
{
    const QImage emptyPage = EmptyPage();
    const printing::PageGeometry g = printing::PageGeometry::FromRect(kSheet.width(), kSheet.height());
    for (const int value : {0, 1}) {
        const Mask paper = PrintedAlone(Block(ITEM_SPLIT, value ? "102" : "101", 400, 300, ""), emptyPage, {});
        const Mask picture = PrintedAlone(Block(ITEM_SPLIT, "", 400, 300, "", value), emptyPage, {});
        // Ink of the number: what the named half prints beyond the nameless one.
        int number = 0;
        QRect box;
        for (int y = 0; y < paper.height; ++y) {
            for (int x = 0; x < paper.width; ++x) {
                if (paper.At(x, y) && !picture.At(x, y)) {
                    ++number;
                    box |= QRect(x, y, 1, 1);
                }
            }
        }
        EXPECT_GT(number, 20) << "half " << value << " prints its number";
        const QRect half(static_cast<int>(g.M + g.S * 400), static_cast<int>(g.S * 300), static_cast<int>(g.S * 48),
                         static_cast<int>(g.S * 24));
        EXPECT_TRUE(half.contains(box)) << "half " << value;
    }
}

// A wire from a block on page 1 to one on page 2 (a file may hold one) stops where the page's
// blocks end: nothing of it reaches the title block's top line on page 1, or the frame's top line
// on page 2.
TEST(PrintTexts, AWireAcrossAPageLineStopsShortOfTheTitleBlock)
{
    EditProject p = MakeEditProject(MakeTestModel(12, 16));
    CQuillPCView &v = *p.view;
    v.m_nPages = 2;
    AddTestBlock(v, ITEM_INPUT, "I01", 100, 500);
    AddTestBlock(v, ITEM_OUTPUT, "Q01", 700, g_nPageHeight + 100);
    AddTestWire(v, "I01", "0", "Q01", "1");
    ASSERT_GT(v.PreparePrintPages(), 1);
    const printing::PageGeometry g = printing::PageGeometry::FromRect(kSheet.width(), kSheet.height());
    const CRect area = diagram::PageBlockArea(0);
    for (const int page : {1, 2}) {
        const QImage image = v.RenderPrintPage(page, kSheet);
        if (!OutputDir().isEmpty())
            image.save(QDir(OutputDir()).filePath(QString("across-%1.png").arg(page)));
        // Inside the frame's sides, the band from the blocks' area to the line below it (the title
        // block's top on page 1), and from the frame's top line to the blocks' area on page 2.
        int titleTop = -1;
        for (int y = kSheet.height() * 2 / 3; y < kSheet.height() && titleTop < 0; ++y)
            if (qGray(image.pixel(kSheet.width() / 2, y)) < 128 && qGray(image.pixel(kSheet.width() / 3, y)) < 128)
                titleTop = y;
        ASSERT_GT(titleTop, 0);
        const QRect band = page == 1 ? QRect(QPoint(g.M + 2, static_cast<int>(g.S * area.bottom) + 1),
                                             QPoint(g.W - g.M - 2, titleTop - 1))
                                     : QRect(QPoint(g.M + 2, g.T + 1),
                                             QPoint(g.W - g.M - 2, g.T + static_cast<int>(g.S * area.top) - 1));
        ASSERT_FALSE(band.isEmpty());
        int dark = 0;
        for (int y = band.top(); y <= band.bottom(); ++y)
            for (int x = band.left(); x <= band.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 200 ? 1 : 0;
        EXPECT_EQ(dark, 0) << "page " << page;
        // The wire itself is printed on both pages, down to the band on page 1 and from it on
        // page 2.
        const int from = static_cast<int>(g.S * (page == 1 ? area.bottom - 40 : area.top));
        const int to = static_cast<int>(g.S * (page == 1 ? area.bottom : area.top + 40));
        int wire = 0;
        for (int y = from; y < to; ++y)
            for (int x = static_cast<int>(g.M + g.S * 170); x < static_cast<int>(g.M + g.S * 690); ++x)
                wire += qGray(image.pixel(x, y)) < 128 ? 1 : 0;
        EXPECT_GT(wire, 20) << "page " << page;
    }
}
