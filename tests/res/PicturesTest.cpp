// Every picture id has the size the drawing code relies on, in every library.
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <QPainter>

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>
#include <vector>

using platform::CResourceLibrary;

namespace {

struct Sized
{
    std::vector<int> ids;
    QSize size;
};

std::vector<Sized> FixedSizes()
{
    std::vector<Sized> table;
    // Block pictures, 48 x 48.
    table.push_back({{205, 601, 534, 207, 618, 210, 219, 628, 552, 221, 629, 222, 212, 612, 214,
                      743, 744, 745, 225, 610, 532, 781, 783, 782, 577, 611, 535, 630, 632, 631,
                      633, 195, 620, 544, 597, 621, 598, 198, 609, 531, 199, 608, 530, 231, 604,
                      526, 188, 605, 527, 189, 614, 537, 190, 613, 538, 191, 617, 541, 192, 615,
                      539, 193, 627, 553, 194, 616, 540, 206, 517, 230, 619, 543, 202, 622, 546,
                      200, 625, 550, 950, 952, 951, 234, 626, 551, 515, 607, 529, 201, 606, 528,
                      203, 602, 523, 245, 603, 525},
                     QSize(48, 48)});
    // Junction halves.
    table.push_back({{574, 623, 548, 575, 624, 549}, QSize(48, 24)});
    table.push_back({{IDB_TYPE_STRIP}, QSize(31 * 48, 48)});
    table.push_back({{IDB_LCD_UNDERLINE, IDB_HMI_CURSOR_ON}, QSize(13, 2)});
    table.push_back({{IDB_LCD_SLOT_ON, IDB_LCD_SLOT_OFF}, QSize(20, 2)});
    return table;
}

} // namespace

class LibraryPicturesTest : public ::testing::TestWithParam<const char*>
{
};

TEST_P(LibraryPicturesTest, EveryBitmapHasItsFixedSize)
{
    CResourceLibrary lib;
    ASSERT_TRUE(lib.Load(platform::DefaultInstallDir(), GetParam())) << lib.ErrorText().toStdString();
    for (const auto& group : FixedSizes()) {
        for (int id : group.ids) {
            EXPECT_EQ(lib.LoadBitmap(id).size(), group.size) << "bitmap " << id;
        }
    }
}

TEST_P(LibraryPicturesTest, CursorsAndButtonsExist)
{
    CResourceLibrary lib;
    ASSERT_TRUE(lib.Load(platform::DefaultInstallDir(), GetParam()));
    for (int id : {IDCUR_TEXT, IDCUR_PLACE, IDCUR_WIRE, IDCUR_VERTICAL, IDCUR_HORIZONTAL,
                   IDCUR_HSINPUT, IDCUR_HAND, IDCUR_SPLIT, IDCUR_PICK, IDCUR_CELL}) {
        EXPECT_TRUE(lib.HasCursor(id)) << "cursor " << id;
        EXPECT_NE(lib.LoadCursor(id).shape(), Qt::ArrowCursor) << "cursor " << id;
    }
    for (int barId : {IDR_MAINFRAME, IDR_TOOLBAR_MAIN, IDR_TOOLBAR_SECOND, IDR_TOOLBAR_DIAGRAM,
                      IDR_PALETTE_IO, IDR_PALETTE_LOGIC, IDR_PALETTE_FUNCTION, IDR_PREVIEW_BAR}) {
        const auto bar = lib.LoadToolBar(barId);
        ASSERT_TRUE(bar.has_value()) << "tool bar " << barId;
        for (const auto& button : bar->buttons) {
            if (!button.IsSeparator()) {
                EXPECT_EQ(button.image.size(), QSize(24, 24)) << "button " << button.id;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Libraries, LibraryPicturesTest,
                         ::testing::Values("FBDsrc.dll", "FBDsrc_Simplified.dll",
                                           "FBDsrc_Traditional.dll"),
                         [](const auto& info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// With QUILL_ART_OVERVIEW=<file.png> set, draws every picture of the base library side by side
// into that file, for a person to look at.
TEST(LibraryPictures, OverviewForReview)
{
    const char* target = std::getenv("QUILL_ART_OVERVIEW");
    if (!target)
        GTEST_SKIP() << "set QUILL_ART_OVERVIEW to write the overview";
    CResourceLibrary lib;
    ASSERT_TRUE(lib.Load(platform::DefaultInstallDir(), "FBDsrc.dll"));
    QImage sheet(1600, 1400, QImage::Format_RGB32);
    sheet.fill(QColor(200, 200, 200));
    QPainter painter(&sheet);
    int x = 4, y = 4, rowHeight = 0;
    auto place = [&](const QImage& image, double scale = 1.0) {
        const QSize size = (QSizeF(image.size()) * scale).toSize();
        if (x + size.width() > sheet.width()) {
            x = 4;
            y += rowHeight + 4;
            rowHeight = 0;
        }
        painter.drawImage(QRect(QPoint(x, y), size), image);
        x += size.width() + 4;
        rowHeight = std::max(rowHeight, size.height());
    };
    for (const auto& group : FixedSizes())
        for (int id : group.ids)
            place(lib.LoadBitmap(id), group.size.width() > 100 ? 1.0 : 1.5);
    x = sheet.width();
    for (int id = 0; id < 1000; ++id)
        if (lib.HasBitmap(id) && lib.LoadBitmap(id).width() > 60)
            place(lib.LoadBitmap(id), 1.0);
    x = sheet.width();
    for (int id = 263; id <= 805; ++id)
        if (lib.HasBitmap(id) && lib.LoadBitmap(id).size() == QSize(10, 18))
            place(lib.LoadBitmap(id), 2.0);
    x = sheet.width();
    for (int command = 2000; command < 60000; ++command) {
        const QImage image = lib.LoadButtonImage(command);
        if (!image.isNull())
            place(image, 1.5);
    }
    for (int id : {248, 249, 254, 255, 256, 565, 567, 576, 760, 552})
        place(lib.LoadCursor(id).pixmap().toImage(), 1.5);
    painter.end();
    EXPECT_TRUE(sheet.save(QString::fromLocal8Bit(target)));
}
