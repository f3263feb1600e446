// The decisions of the find, page count, project information and comment table dialogs, without
// a window.
#include "dialogs/CommentTableDlg.h"
#include "dialogs/FindDlg.h"
#include "dialogs/PageCountDlg.h"
#include "dialogs/ProjectInfoDlg.h"

#include "model/ItemFactory.h"
#include "model/ItemList.h"
#include "model/ItemType.h"

#include <gtest/gtest.h>

namespace {

// Sets the top edge as well, because the search order and the page numbers are worked out from
// m_nY.
int Add(CItemList &items, int nType, const std::string &name, int y, const std::string &comment = {})
{
    std::unique_ptr<CItemBase> item = NewBlockOfType(nType);
    item->m_strName = name;
    item->m_strComment = comment;
    item->m_nY = y;
    return items.Add(std::move(item));
}

} // namespace

// Keeps the diagram and a search order taken from it apart, so a test can change the diagram
// afterwards. A test has to fill m_order with SearchOrder before it calls Find or NameAt.
class FindOrderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Add(m_items, ITEM_AND, "B01", 900, "pump");  // page 2
        Add(m_items, ITEM_INPUT, "I01", 100);        // page 1
        Add(m_items, ITEM_OR, "B02", 100, "pump");   // same top as I01, later in the list
        Add(m_items, ITEM_OUTPUT, "Q01", 40, "");
    }

    // pos is a position in m_order and not an index in the list. The search starts beside pos, so
    // a found position can be passed back to get the next match.
    std::optional<int> Find(int pos, bool forward, finding::SearchBy by, const std::string &text)
    {
        return finding::FindNext(m_items, m_order, pos, forward, by, text);
    }

    std::string NameAt(std::optional<int> p) const
    {
        return p ? m_items.GetAt(m_order[static_cast<std::size_t>(*p)])->m_strName : "none";
    }

    CItemList m_items;
    std::vector<int> m_order;
};

TEST_F(FindOrderTest, SearchesByTopDownwardsAndUpwardsWithoutWrapping)
{
    m_order = finding::SearchOrder(m_items);
    // Q01 at 40 is first and B01 at 900 last; of the two blocks at 100, the later one in the list
    // comes first.
    EXPECT_EQ(m_order, (std::vector<int>{3, 2, 1, 0})) << "the exchange sort's order of equal tops";
    // One past the last position, where an upward search starts; a downward one starts at -1.
    const int n = static_cast<int>(m_order.size());
    using finding::SearchBy;
    struct Case
    {
        const char *what;
        int pos;
        bool forward;
        SearchBy by;
        std::string text;
        const char *found;
    };
    // The order is Q01, B02, I01, B01 at positions 0 to 3, with the comment pump at 1 and 3. Down
    // from 1 therefore gives B01 and up from 3 gives B02, since the starting position itself is
    // not tested. An empty text is a valid search for comments but not for names.
    const Case cases[] = {
        {"first comment downwards", -1, true, SearchBy::Comment, "pump", "B02"},
        {"next one continues after the match", 1, true, SearchBy::Comment, "pump", "B01"},
        {"no wrap past the end", 3, true, SearchBy::Comment, "pump", "none"},
        {"upwards from the bottom finds the lower page first", n, false, SearchBy::Comment, "pump", "B01"},
        {"upwards continues towards the top", 3, false, SearchBy::Comment, "pump", "B02"},
        {"no wrap past the top", 1, false, SearchBy::Comment, "pump", "none"},
        {"empty comment finds a block without one", -1, true, SearchBy::Comment, "", "Q01"},
        {"empty name finds nothing", -1, true, SearchBy::Name, "", "none"},
        {"names are compared exactly", -1, true, SearchBy::Name, "i01", "none"},
        {"exact name", -1, true, SearchBy::Name, "I01", "I01"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(NameAt(Find(c.pos, c.forward, c.by, c.text)), c.found) << c.what;
}

TEST_F(FindOrderTest, EmptyDiagramAndBlocksGoneSinceTheOrderWasTaken)
{
    CItemList empty;
    EXPECT_TRUE(finding::SearchOrder(empty).empty());
    EXPECT_FALSE(finding::FindNext(empty, {}, -1, true, finding::SearchBy::Name, "I01"));
    m_order = finding::SearchOrder(m_items);
    // Removing the last block leaves the other indices as they were. Position 0 still holds 3, now
    // outside the list, and is passed over; B02 has a comment, so the search stops at I01.
    m_items.RemoveAt(3); // Q01: the order's first entry now points past the list
    EXPECT_EQ(NameAt(Find(-1, true, finding::SearchBy::Comment, "")), "I01");
}

TEST(PageCountTest, ConfirmationAndCancelPosition)
{
    CItemList items;
    EXPECT_EQ(pagecount::HighestPage(items), 1) << "no blocks";
    Add(items, ITEM_AND, "B01", 10);
    Add(items, ITEM_AND, "B02", 700); // page 2
    EXPECT_EQ(pagecount::HighestPage(items), 2) << "also before the painter paged the blocks";
    // Selection sel stands for sel + 1 pages, so with page 2 in use just the first entry would cut
    // off a block.
    for (int sel = 0; sel < 8; ++sel)
        EXPECT_EQ(pagecount::NeedsConfirmation(sel, 2), sel == 0) << sel;
    // The larger of the two counts decides, less one for the position: 5 against 3 gives 4, and 2
    // against 3 gives 2.
    EXPECT_EQ(pagecount::PositionAfterCancel(5, 3), 4) << "back to the count at opening";
    EXPECT_EQ(pagecount::PositionAfterCancel(2, 3), 2) << "back to the pages in use";
}

TEST(PageCountTest, ModelessDialogsOpenWithinTheScreen)
{
    const QRect screen(0, 0, 1920, 1080);
    // Horizontally the dialog is centred, (800 - 300) / 2 = 250; vertically it sits 34 below the
    // centred 200. Results outside the screen move to its edge: the second case would be negative
    // both ways, and the third would start left of 1920.
    EXPECT_EQ(pagecount::ModelessDialogPosition({800, 600}, {300, 200}, screen), QPoint(250, 234));
    EXPECT_EQ(pagecount::ModelessDialogPosition({200, 100}, {300, 400}, screen), QPoint(0, 0))
        << "a view smaller than the dialog";
    EXPECT_EQ(pagecount::ModelessDialogPosition({800, 600}, {300, 200}, QRect(1920, 0, 1280, 1024)),
              QPoint(1920, 234))
        << "the view's screen is the second one";
}

// Byte limits count the bytes of the project's code page: double-byte characters count two and
// are never cut in half; characters the code page lacks are refused by name.
TEST(ProjectInfoTextTest, ByteLimitsInEachCodePage)
{
    using platform::CodePage;
    using projectinfo::TextCheck;
    const QString han35 = QString(35, QChar(0x6CF5));   // 泵, in GBK and Big5
    const QString han36 = han35 + QChar(0x6CF5);
    const QString simplified = QString::fromUtf8("水泵控制");  // 4 characters, 8 bytes
    const QString traditional = QString::fromUtf8("幫浦控制");
    struct Case
    {
        const char *what;
        QString text;
        int limit;
        CodePage codePage;
        TextCheck result;
        int bytes;
    };
    // The byte count is compared for texts that fit and is 0 in the other cases. 12 Latin
    // characters and a double-byte one need 14 bytes and fail at 13, while 23 and one need exactly
    // 25 and pass. A limit of -1 turns the length check off.
    const Case cases[] = {
        {"70 Latin bytes", QString(70, 'x'), 70, CodePage::Windows1252, TextCheck::Fits, 70},
        {"a 71st byte", QString(71, 'x'), 70, CodePage::Windows1252, TextCheck::TooLong, 0},
        {"35 GBK characters fill 70 bytes", han35, 70, CodePage::Gbk, TextCheck::Fits, 70},
        {"a 36th GBK character", han36, 70, CodePage::Gbk, TextCheck::TooLong, 0},
        {"35 Big5 characters fill 70 bytes", han35, 70, CodePage::Big5, TextCheck::Fits, 70},
        {"a 36th Big5 character", han36, 70, CodePage::Big5, TextCheck::TooLong, 0},
        {"a half character would fit, a whole does not", QString(12, 'x') + QChar(0x6CF5), 13, CodePage::Gbk,
         TextCheck::TooLong, 0},
        {"25 bytes with a double-byte character", QString(23, 'x') + QChar(0x6CF5), 25, CodePage::Big5,
         TextCheck::Fits, 25},
        {"Simplified text in GBK", simplified, 25, CodePage::Gbk, TextCheck::Fits, 8},
        {"Traditional text in Big5", traditional, 25, CodePage::Big5, TextCheck::Fits, 8},
        {"Chinese under the English library", simplified, 110, CodePage::Windows1252, TextCheck::NotInCodePage, 0},
        {"a Simplified-only character in Big5", QString::fromUtf8("泵控"), 110, CodePage::Big5, TextCheck::Fits, 4},
        {"no limit", QString(500, 'x'), -1, CodePage::Windows1252, TextCheck::Fits, 500},
    };
    for (const Case &c : cases) {
        const projectinfo::CheckedText checked = projectinfo::CheckText(c.text, c.limit, c.codePage);
        EXPECT_EQ(checked.result, c.result) << c.what;
        if (c.result == TextCheck::Fits) {
            EXPECT_EQ(static_cast<int>(checked.bytes.size()), c.bytes) << c.what;
        }
    }
    // A refused character is named once, so the second 水 is not repeated.
    EXPECT_EQ(projectinfo::CheckText(QString::fromUtf8("Pump 水泵水"), 70, CodePage::Windows1252).refused,
              QString::fromUtf8("水泵"));
    EXPECT_EQ(platform::CharactersNotInCodePage(QString::fromUtf8("边界"), CodePage::Big5), QString::fromUtf8("边"))
        << "a Simplified-only character has no place in Big5";
}

TEST(CommentTableTest, WritesEditedRowsBackByName)
{
    CItemList items;
    Add(items, ITEM_INPUT, "I01", 0, "start");
    Add(items, ITEM_AND, "B01", 0, "old");
    Add(items, ITEM_SPLIT, "101", 0, "102");
    Add(items, ITEM_AND, "B01", 0, "twin"); // a damaged diagram's second block of that name
    std::vector<commenttable::CommentRow> rows = commenttable::CollectRows(items);
    ASSERT_EQ(rows.size(), 3u) << "junction halves are not listed";
    EXPECT_EQ(rows[1].name, "B01");
    EXPECT_EQ(rows[2].comment, "twin");

    EXPECT_EQ(commenttable::WriteBack(items, rows), 0) << "nothing edited, nothing written";

    // Two rows and two blocks are named B01. A row is matched by name and reaches both blocks, so
    // the row applied last decides both comments.
    rows[1].comment = "first";
    rows[1].edited = true;
    rows[2].comment = "last";
    rows[2].edited = true;
    EXPECT_EQ(commenttable::WriteBack(items, rows), 2);
    EXPECT_EQ(items.GetAt(1)->m_strComment, "last") << "the row that names a block last wins";
    EXPECT_EQ(items.GetAt(3)->m_strComment, "last");
    EXPECT_EQ(items.GetAt(0)->m_strComment, "start");
    EXPECT_EQ(items.GetAt(2)->m_strComment, "102") << "a junction's comment names its partner";
}

// The diagram changes while the table is open: rows follow the names as they are when OK runs,
// and an untouched row never overwrites a comment changed meanwhile.
TEST(CommentTableTest, DiagramChangedWhileTheTableWasOpen)
{
    CItemList items;
    Add(items, ITEM_INPUT, "I01", 0, "a");
    Add(items, ITEM_AND, "B01", 0, "b");
    Add(items, ITEM_OR, "B02", 0, "c");
    std::vector<commenttable::CommentRow> rows = commenttable::CollectRows(items);
    // B02 moves up to index 1, the place B01 had. Writing back by position would give it the text
    // meant for B01; by name the row finds no block.
    items.RemoveAt(1);                       // B01 deleted
    items.GetAt(0)->m_strComment = "changed"; // I01 commented through its own dialog
    rows[1].comment = "for B01";
    rows[1].edited = true;
    EXPECT_EQ(commenttable::WriteBack(items, rows), 0);
    // The untouched row still holds the old text, so writing rows without the edited mark would
    // undo this change.
    EXPECT_EQ(items.GetAt(0)->m_strComment, "changed");
    EXPECT_EQ(items.GetAt(1)->m_strComment, "c");
}
