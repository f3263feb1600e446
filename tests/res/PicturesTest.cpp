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

// One row of the table: a set of bitmap ids that share one size.
struct Sized
{
    std::vector<int> ids;
    QSize size;
};

// Used twice: the size test compares every id with its row, and the overview picture takes its
// small pictures from here. A new bitmap with a fixed size belongs in the row of that size.
std::vector<Sized> FixedSizes()
{
    std::vector<Sized> table;
    // Block pictures, 48 x 48.
    table.push_back(
        {{205, 601, 534, 207, 618, 210, 219, 628, 552, 221, 629, 222, 212, 612, 214, 743, 744, 745, 225, 610,
          532, 781, 783, 782, 577, 611, 535, 630, 632, 631, 633, 195, 620, 544, 597, 621, 598, 198, 609, 531,
          199, 608, 530, 231, 604, 526, 188, 605, 527, 189, 614, 537, 190, 613, 538, 191, 617, 541, 192, 615,
          539, 193, 627, 553, 194, 616, 540, 206, 517, 230, 619, 543, 202, 622, 546, 200, 625, 550, 950, 952,
          951, 234, 626, 551, 515, 607, 529, 201, 606, 528, 203, 602, 523, 245, 603, 525},
         QSize(48, 48)});
    // Junction halves.
    table.push_back({{574, 623, 548, 575, 624, 549}, QSize(48, 24)});
    // One bitmap holding 31 pictures of 48 x 48 next to each other, 1488 wide in all.
    table.push_back({{IDB_TYPE_STRIP}, QSize(31 * 48, 48)});
    table.push_back({{IDB_LCD_UNDERLINE, IDB_HMI_CURSOR_ON}, QSize(13, 2)});
    table.push_back({{IDB_LCD_SLOT_ON, IDB_LCD_SLOT_OFF}, QSize(20, 2)});
    // Front panel: the parts drawn over the controller picture at fixed points.
    table.push_back({{IDB_PANEL_DISPLAY_UNIT}, QSize(258, 155)});
    // The three strips grow by 88 for each step: 70, 158, 246.
    table.push_back({{IDB_PANEL_STRIP_1}, QSize(70, 55)});
    table.push_back({{IDB_PANEL_STRIP_2}, QSize(158, 55)});
    table.push_back({{IDB_PANEL_STRIP_3}, QSize(246, 55)});
    table.push_back({{IDB_PANEL_EXP_OUT_1, IDB_PANEL_EXP_OUT_2, IDB_PANEL_EXP_OUT_3}, QSize(91, 43)});
    table.push_back({{IDB_PANEL_STATUS_LIT, IDB_PANEL_STATUS_DARK}, QSize(15, 15)});
    table.push_back({{IDB_PANEL_TERMINAL_ON, IDB_PANEL_TERMINAL_OFF}, QSize(16, 31)});
    table.push_back({{IDB_PANEL_LAMP_ON, IDB_PANEL_LAMP_OFF}, QSize(19, 19)});
    table.push_back({{IDB_PANEL_ADJ_SELECT, IDB_PANEL_ADJ_DOWN, IDB_PANEL_ADJ_UP}, QSize(23, 15)});
    // Keys 0 and 1 are one pixel lower than keys 2 and 3, hence two rows for what looks like one
    // size.
    table.push_back({{IDB_PANEL_KEY_0, IDB_PANEL_KEY_1}, QSize(32, 30)});
    table.push_back({{IDB_PANEL_KEY_2, IDB_PANEL_KEY_3}, QSize(32, 31)});
    table.push_back({{IDB_PANEL_KEY_4, IDB_PANEL_KEY_5, IDB_PANEL_KEY_6, IDB_PANEL_KEY_7}, QSize(42, 34)});
    // Controller pictures by model flags: the large unit (flag 16) is wider, and taller when live.
    table.push_back({{IDB_CTRL_0, IDB_CTRL_2, IDB_CTRL_4, IDB_CTRL_6, IDB_CTRL_8, IDB_CTRL_10, IDB_CTRL_64,
                      IDB_CTRL_66},
                     QSize(263, 377)});
    table.push_back({{IDB_CTRL_0_LIVE, IDB_CTRL_2_LIVE, IDB_CTRL_4_LIVE, IDB_CTRL_6_LIVE, IDB_CTRL_8_LIVE,
                      IDB_CTRL_10_LIVE, IDB_CTRL_64_LIVE, IDB_CTRL_66_LIVE},
                     QSize(398, 377)});
    table.push_back({{IDB_CTRL_16, IDB_CTRL_18, IDB_CTRL_20, IDB_CTRL_22, IDB_CTRL_24, IDB_CTRL_26, IDB_CTRL_48,
                      IDB_CTRL_52, IDB_CTRL_80, IDB_CTRL_82},
                     QSize(449, 377)});
    // The live picture adds 141 to the width here, 449 to 590, against 135 for the small unit, 263
    // to 398. These are the only controller pictures 400 high; the others have 377.
    table.push_back({{IDB_CTRL_16_LIVE, IDB_CTRL_18_LIVE, IDB_CTRL_20_LIVE, IDB_CTRL_22_LIVE, IDB_CTRL_24_LIVE,
                      IDB_CTRL_26_LIVE, IDB_CTRL_48_LIVE, IDB_CTRL_52_LIVE, IDB_CTRL_80_LIVE,
                      IDB_CTRL_82_LIVE},
                     QSize(590, 400)});
    return table;
}

} // namespace

// Carries just the library's file name as parameter; the tests load the library themselves.
class LibraryPicturesTest : public ::testing::TestWithParam<const char *>
{
};

TEST_P(LibraryPicturesTest, EveryBitmapHasItsFixedSize)
{
    CResourceLibrary lib;
    ASSERT_TRUE(lib.Load(platform::DefaultInstallDir(), GetParam())) << lib.ErrorText().toStdString();
    for (const auto &group : FixedSizes()) {
        for (int id : group.ids) {
            // A null QImage has size 0 x 0, so a bitmap that came back empty would fail here like
            // one of the wrong size.
            EXPECT_EQ(lib.LoadBitmap(id).size(), group.size) << "bitmap " << id;
        }
    }
}

TEST_P(LibraryPicturesTest, CursorsAndButtonsExist)
{
    CResourceLibrary lib;
    ASSERT_TRUE(lib.Load(platform::DefaultInstallDir(), GetParam()));
    for (int id : {IDCUR_TEXT, IDCUR_PLACE, IDCUR_WIRE, IDCUR_VERTICAL, IDCUR_HORIZONTAL, IDCUR_HSINPUT,
                   IDCUR_HAND, IDCUR_SPLIT, IDCUR_PICK, IDCUR_CELL}) {
        EXPECT_TRUE(lib.HasCursor(id)) << "cursor " << id;
        // A default QCursor has the arrow shape, so this catches an id that yields nothing but the
        // default.
        EXPECT_NE(lib.LoadCursor(id).shape(), Qt::ArrowCursor) << "cursor " << id;
    }
    for (int barId : {IDR_MAINFRAME, IDR_TOOLBAR_MAIN, IDR_TOOLBAR_SECOND, IDR_TOOLBAR_DIAGRAM,
                      IDR_PALETTE_IO, IDR_PALETTE_LOGIC, IDR_PALETTE_FUNCTION, IDR_PREVIEW_BAR}) {
        const auto bar = lib.LoadToolBar(barId);
        // Fatal, because the loop below dereferences the optional.
        ASSERT_TRUE(bar.has_value()) << "tool bar " << barId;
        for (const auto &button : bar->buttons) {
            if (!button.IsSeparator()) {
                EXPECT_EQ(button.image.size(), QSize(24, 24)) << "button " << button.id;
            }
        }
    }
}

// The test name is the file name up to the dot, as Google Test allows no dot in it.
INSTANTIATE_TEST_SUITE_P(Libraries, LibraryPicturesTest,
                         ::testing::Values("FBDsrc.dll", "FBDsrc_Simplified.dll", "FBDsrc_Traditional.dll"),
                         [](const auto &info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

// With QUILL_ART_OVERVIEW=<file.png> set, draws every picture of the base library side by side
// into that file, for a person to look at.
TEST(LibraryPictures, OverviewForReview)
{
    const char *target = std::getenv("QUILL_ART_OVERVIEW");
    // The skip also returns from the test, so a normal run neither loads the library nor writes a
    // file.
    if (!target)
        GTEST_SKIP() << "set QUILL_ART_OVERVIEW to write the overview";
    CResourceLibrary lib;
    ASSERT_TRUE(lib.Load(platform::DefaultInstallDir(), "FBDsrc.dll"));
    // place() checks the width but not the height, so a larger set of pictures needs a taller
    // sheet.
    QImage sheet(1600, 2200, QImage::Format_RGB32);
    sheet.fill(QColor(200, 200, 200));
    QPainter painter(&sheet);
    int x = 4, y = 4, rowHeight = 0;
    // Fills rows from left to right with gaps of 4. At scale 1.5 a 48 x 48 picture takes 72 and
    // moves x by 76, so 21 fit: the last ends at 4 + 20 * 76 + 72 = 1596. The next would pass 1600
    // and starts a row at y = 80.
    auto place = [&](const QImage &image, double scale = 1.0) {
        const QSize size = (QSizeF(image.size()) * scale).toSize();
        if (x + size.width() > sheet.width()) {
            x = 4;
            // The tallest picture of the finished row decides how far down the next one starts;
            // the height is then reset so that it does not carry over.
            y += rowHeight + 4;
            rowHeight = 0;
        }
        painter.drawImage(QRect(QPoint(x, y), size), image);
        x += size.width() + 4;
        rowHeight = std::max(rowHeight, size.height());
    };
    // Small pictures enlarged first; the wide ones follow at their own size.
    for (const auto &group : FixedSizes())
        if (group.size.width() <= 60)
            for (int id : group.ids)
                place(lib.LoadBitmap(id), 1.5);
    // With x at the right edge the next picture cannot fit, so it opens a new row. The same line
    // starts each group below.
    x = sheet.width();
    for (int id = 0; id < 1000; ++id)
        if (lib.HasBitmap(id) && lib.LoadBitmap(id).width() > 60) {
            // Panels at half size: the panel overview shows them at their own.
            const QImage image = lib.LoadBitmap(id);
            // Half size needs both a large width and a large height: 590 x 400 becomes 295 x 200,
            // while the strip of 1488 x 48 keeps its size and still fits across the sheet.
            place(image, image.width() > 200 && image.height() > 100 ? 0.5 : 1.0);
        }
    x = sheet.width();
    // The id range also holds other bitmaps, so the LCD characters are picked by their size of 10
    // x 18.
    for (int id = 263; id <= 805; ++id)
        if (lib.HasBitmap(id) && lib.LoadBitmap(id).size() == QSize(10, 18))
            place(lib.LoadBitmap(id), 2.0);
    x = sheet.width();
    // Tries the command ids one by one, and those without a picture are passed over as null
    // images.
    for (int command = 2000; command < 60000; ++command) {
        const QImage image = lib.LoadButtonImage(command);
        if (!image.isNull())
            place(image, 1.5);
    }
    for (int id : {248, 249, 254, 255, 256, 565, 567, 576, 760, 552})
        place(lib.LoadCursor(id).pixmap().toImage(), 1.5);
    // Painting has to end before the sheet is written.
    painter.end();
    // Qt chooses the file format from the suffix of the name, so the variable needs one such as
    // ".png".
    EXPECT_TRUE(sheet.save(QString::fromLocal8Bit(target)));
}

TEST(LibraryPictures, EveryLcdCodeHasACharacterBitmap)
{
    CResourceLibrary lib;
    ASSERT_TRUE(lib.Load(platform::DefaultInstallDir(), "FBDsrc.dll"));
    std::vector<int> codes;
    // Gives 249 codes, and the six from 800 to 805 make it 255.
    for (int code = 263; code <= 511; ++code)
        codes.push_back(code);
    for (int code = 800; code <= 805; ++code)
        codes.push_back(code);
    for (int code : codes) {
        EXPECT_EQ(lib.LoadBitmap(code).size(), QSize(10, 18)) << "LCD code " << code;
    }
    // The solid block is dark all over; a blank is white.
    const QImage solid = lib.LoadBitmap(IDB_LCD_SOLID);
    // The point (5, 9) is the middle of the 10 x 18 cell and stands for the whole picture.
    EXPECT_EQ(solid.pixelColor(5, 9), QColor(Qt::black));
    const QImage blank = lib.LoadBitmap(IDB_LCD_BLANK);
    EXPECT_EQ(blank.pixelColor(5, 9), QColor(Qt::white));
}
