/*
 * Checks resource libraries loaded from the install folder and, separately, the parser that turns
 * library text source into strings, menus, toolbars and dialogs. Lookups go by numeric id, and an
 * id that is absent or a library that is not loaded gives an empty answer instead of a failure.
 * Tests on the fixture get a library of their own, while the test of the current and base
 * libraries works on state shared by the whole process. The parser is fed source text directly and
 * needs no library file.
 */
#include "platform/ResourceLibrary.h"
#include "platform/InstallDir.h"
#include "res/resource.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::CResourceLibrary;

namespace {

class ResourceLibraryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the fixture's tests can
        // use m_lib without checking again that it loaded.
        ASSERT_TRUE(m_lib.Load(platform::DefaultInstallDir(), QStringLiteral("FBDsrc.dll")))
            << m_lib.ErrorText().toStdString();
    }
    CResourceLibrary m_lib;
};

} // namespace

TEST(ResourceLibraryName, DllNameMapsToRccFile)
{
    // The extension is replaced, or added where there is none, and a name that already ends in
    // .rcc comes back unchanged.
    EXPECT_EQ(CResourceLibrary::RccFileName("FBDsrc.dll"), "FBDsrc.rcc");
    EXPECT_EQ(CResourceLibrary::RccFileName("FBDsrc_Simplified.dll"), "FBDsrc_Simplified.rcc");
    EXPECT_EQ(CResourceLibrary::RccFileName("FBDsrc.rcc"), "FBDsrc.rcc");
    EXPECT_EQ(CResourceLibrary::RccFileName("NoExtension"), "NoExtension.rcc");
}

TEST(ResourceLibraryLoad, MissingLibraryIsReportedAndAnswersEmpty)
{
    // The template puts a space in the folder's name, so loading is tried with such a path; Qt
    // replaces the XXXXXX to make the name unique.
    QTemporaryDir dir(QDir::tempPath() + "/res lib XXXXXX");
    CResourceLibrary lib;
    EXPECT_FALSE(lib.Load(dir.path(), "FBDsrc.dll"));
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_FALSE(lib.ErrorText().isEmpty());
    // After a failed load each lookup still answers with its own empty form: an empty string, an
    // optional without a value, a null bitmap or the plain arrow cursor.
    EXPECT_FALSE(lib.HasString(IDS_CANNOT_OPEN_FILE));
    EXPECT_TRUE(lib.LoadString(IDS_CANNOT_OPEN_FILE).isEmpty());
    EXPECT_FALSE(lib.LoadMenu(IDR_MAINFRAME).has_value());
    EXPECT_FALSE(lib.LoadToolBar(IDR_TOOLBAR_MAIN).has_value());
    EXPECT_FALSE(lib.LoadDialog(IDD_TIMER).has_value());
    EXPECT_TRUE(lib.LoadBitmap(IDB_AND_OFF).isNull());
    EXPECT_FALSE(lib.HasCursor(IDCUR_HAND));
    EXPECT_EQ(lib.LoadCursor(IDCUR_HAND).shape(), Qt::ArrowCursor);
    EXPECT_FALSE(platform::BuiltInLibraryMissingText().isEmpty());
}

TEST(ResourceLibraryLoad, FileThatIsNoResourceFileIsRefused)
{
    QTemporaryDir dir(QDir::tempPath() + "/res lib XXXXXX");
    QFile junk(dir.path() + "/Broken.rcc");
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a resource file");
    // Closing writes out what the file still buffers, so that Load finds the junk text and not an
    // empty file.
    junk.close();
    CResourceLibrary lib;
    // Broken.dll maps to the Broken.rcc just written, so it is the content that gets refused, not
    // a missing file.
    EXPECT_FALSE(lib.Load(dir.path(), "Broken.dll"));
    EXPECT_FALSE(lib.IsLoaded());
    EXPECT_TRUE(lib.LoadString(IDR_MAINFRAME).isEmpty());
}

TEST_F(ResourceLibraryTest, StringsAndMissingIds)
{
    EXPECT_TRUE(m_lib.HasString(IDS_CANNOT_OPEN_FILE));
    EXPECT_FALSE(m_lib.LoadString(IDS_CANNOT_OPEN_FILE).isEmpty());
    EXPECT_EQ(m_lib.LoadString(IDR_MAINFRAME), "QuillPC");
    // LoadString gives an empty text for an absent id, so HasString is what tells an absent string
    // from an empty one.
    EXPECT_FALSE(m_lib.HasString(1));
    EXPECT_TRUE(m_lib.LoadString(1).isEmpty());
    EXPECT_FALSE(m_lib.HasMenu(1));
    EXPECT_FALSE(m_lib.HasToolBar(1));
    EXPECT_FALSE(m_lib.HasDialog(1));
    EXPECT_FALSE(m_lib.HasBitmap(1));
    EXPECT_TRUE(m_lib.LoadBitmap(1).isNull());
}

TEST_F(ResourceLibraryTest, ProjectMenuHasSixPopupsWithCommands)
{
    const auto menu = m_lib.LoadMenu(IDR_PROJECTTYPE);
    ASSERT_TRUE(menu.has_value());
    ASSERT_EQ(menu->items.size(), 6u);
    for (const auto &popup : menu->items)
        EXPECT_TRUE(popup.IsPopup());
    const auto &file = menu->items[0];
    ASSERT_FALSE(file.children.empty());
    EXPECT_EQ(file.children[0].id, ID_FILE_NEW_MODEL);
    // The tab parts a menu text from the shortcut shown beside it, as in "x\tCtrl+X" in the parser
    // test below.
    EXPECT_TRUE(file.children[0].text.contains(u'\t'));
}

TEST_F(ResourceLibraryTest, EmptySpaceContextMenuGraysBlockListOfSelection)
{
    const auto menu = m_lib.LoadMenu(IDR_CONTEXT_EMPTY);
    ASSERT_TRUE(menu.has_value());
    ASSERT_FALSE(menu->items.empty());
    bool found = false;
    // The entries of a context menu are the children of its first item, not top-level items.
    for (const auto &item : menu->items[0].children)
        if (item.id == ID_BLOCK_LIST_SELECTED) {
            found = true;
            EXPECT_TRUE(item.grayed);
        }
    // Without this flag a menu that lacks the command would pass, since the check in the loop
    // would not run.
    EXPECT_TRUE(found);
}

TEST_F(ResourceLibraryTest, ToolBarListsCommandsAndSeparators)
{
    const auto bar = m_lib.LoadToolBar(IDR_PALETTE_LOGIC);
    ASSERT_TRUE(bar.has_value());
    // The size must be asserted before the buttons are indexed: with eight of them, 7 is the last
    // valid index.
    ASSERT_EQ(bar->buttons.size(), 8u);
    EXPECT_EQ(bar->buttons[0].id, ID_TOOL_AND);
    EXPECT_EQ(bar->buttons[7].id, ID_TOOL_NOT);
    const auto bar2 = m_lib.LoadToolBar(IDR_TOOLBAR_DIAGRAM);
    ASSERT_TRUE(bar2.has_value());
    bool hasSeparator = false;
    for (const auto &button : bar2->buttons)
        hasSeparator = hasSeparator || button.IsSeparator();
    EXPECT_TRUE(hasSeparator);
}

TEST_F(ResourceLibraryTest, DialogTextsByControlId)
{
    const auto dialog = m_lib.LoadDialog(IDD_YESNOCANCEL);
    ASSERT_TRUE(dialog.has_value());
    EXPECT_FALSE(dialog->caption.isEmpty());
    EXPECT_TRUE(dialog->HasControl(IDC_NO));
    EXPECT_FALSE(dialog->Control(IDOK).isEmpty());
    // Control answers an unknown id with an empty text, so HasControl is needed to tell it from a
    // control without text.
    EXPECT_FALSE(dialog->HasControl(9999));
    EXPECT_TRUE(dialog->Control(9999).isEmpty());
}

TEST(ResourceLibraryLoad, SeveralLibrariesAtOnceKeepTheirOwnTexts)
{
    CResourceLibrary english, simplified;
    ASSERT_TRUE(english.Load(platform::DefaultInstallDir(), "FBDsrc.dll"));
    ASSERT_TRUE(simplified.Load(platform::DefaultInstallDir(), "FBDsrc_Simplified.dll"));
    // Both libraries hold the same id with different texts, so each object has to answer from its
    // own file, even while the other is loaded.
    EXPECT_NE(english.LoadString(IDS_KIND_TIMER), simplified.LoadString(IDS_KIND_TIMER));
    // Unloading one leaves the other intact.
    simplified.Unload();
    EXPECT_FALSE(english.LoadString(IDS_KIND_TIMER).isEmpty());
    EXPECT_TRUE(simplified.LoadString(IDS_KIND_TIMER).isEmpty());
}

TEST(ResourceLibraryGlobals, CurrentAndBaseLibrary)
{
    // The order of these loads matters. Making another library current leaves the base one at
    // FBDsrc.dll, and a failed load does not unload the base.
    ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), "FBDsrc_Traditional.dll"));
    EXPECT_EQ(platform::CurrentLibrary().LibraryName(), "FBDsrc_Traditional.dll");
    EXPECT_EQ(platform::BaseLibrary().LibraryName(), "FBDsrc.dll");
    EXPECT_TRUE(platform::BaseLibrary().IsLoaded());
    EXPECT_FALSE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), "Nothing.dll"));
    EXPECT_TRUE(platform::BaseLibrary().IsLoaded());
    ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), "FBDsrc.dll"));
    // Loading the base library's name makes both accessors return the same object, hence the
    // comparison of addresses. This last load also leaves the base library current for tests that
    // run later in the process.
    EXPECT_EQ(&platform::CurrentLibrary(), &platform::BaseLibrary());
    EXPECT_EQ(platform::LoadResString(IDR_MAINFRAME), "QuillPC");
}

// ---- Text source parser ----------------------------------------------------------------------

struct ParseCase
{
    // Becomes the last part of the test's name, so it must be unique and made of letters and
    // digits.
    const char *name;
    const char *source;
    // When false, parsing must give no value and an error that starts with "line ".
    bool ok;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase; failures then show the case's name instead of its raw bytes.
void PrintTo(const ParseCase &c, std::ostream *os)
{
    *os << c.name;
}

class ParseLibraryTextsTest : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P(ParseLibraryTextsTest, AcceptsOrReportsLine)
{
    QString error;
    const auto texts = platform::ParseLibraryTexts(QString::fromUtf8(GetParam().source), &error);
    EXPECT_EQ(texts.has_value(), GetParam().ok) << error.toStdString();
    if (!GetParam().ok) {
        EXPECT_TRUE(error.startsWith("line ")) << error.toStdString();
    }
}

// The String case covers the escapes for a quote, a backslash and a newline, while \q is refused.
// MenuNotClosed and PopupNotClosed each open two blocks and have a single end, so one block is
// still open when the text runs out.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseLibraryTextsTest,
    ::testing::Values(
        ParseCase{"Empty", "", true}, ParseCase{"CommentAndBlank", "# c\n\n   \n", true},
        ParseCase{"String", "string 1 \"a \\\"b\\\" \\\\ \\n\"\n", true},
        ParseCase{"CrLf", "string 1 \"a\"\r\nstring 2 \"b\"\r\n", true},
        ParseCase{"NestedMenu",
                  "menu 5\n popup \"A\"\n  popup \"B\"\n   item 7 \"x\" grayed checked\n  end\n"
                  "  separator\n end\nend\n",
                  true},
        ParseCase{"ToolBar", "toolbar 3\n button 9\n separator\nend\n", true},
        ParseCase{"Dialog", "dialog 4 \"Cap\"\n control 1 \"OK\"\nend\n", true},
        ParseCase{"UnclosedQuote", "string 1 \"abc\n", false},
        ParseCase{"BadEscape", "string 1 \"\\q\"\n", false},
        ParseCase{"DuplicateString", "string 1 \"a\"\nstring 1 \"b\"\n", false},
        ParseCase{"IdNotNumber", "string x \"a\"\n", false},
        ParseCase{"IdTooLarge", "string 70000 \"a\"\n", false},
        ParseCase{"NegativeId", "string -1 \"a\"\n", false}, ParseCase{"TextUnquoted", "string 1 a\n", false},
        ParseCase{"MenuNotClosed", "menu 5\n popup \"A\"\n end\n", false},
        ParseCase{"PopupNotClosed", "menu 5\n popup \"A\"\nend\n", false},
        ParseCase{"UnknownItemOption", "menu 5\n item 1 \"a\" bold\nend\n", false},
        ParseCase{"ButtonZero", "toolbar 3\n button 0\nend\n", false},
        ParseCase{"DuplicateControl", "dialog 4 \"C\"\n control 1 \"a\"\n control 1 \"b\"\nend\n", false},
        ParseCase{"UnknownStatement", "picture 1 \"a\"\n", false}, ParseCase{"StrayEnd", "end\n", false}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(ParseLibraryTexts, ErrorNamesTheLine)
{
    QString error;
    EXPECT_FALSE(platform::ParseLibraryTexts("string 1 \"a\"\n\nstring 2 b\n", &error));
    EXPECT_TRUE(error.startsWith("line 3:")) << error.toStdString();
}

TEST(ParseLibraryTexts, MenuTreeKeepsOrderAndFlags)
{
    QString error;
    const auto texts = platform::ParseLibraryTexts(
        "menu 5\n popup \"&A\"\n  item 7 \"x\\tCtrl+X\" grayed\n  separator\n  popup \"B\"\n"
        "   item 8 \"y\" checked\n  end\n end\nend\n",
        &error);
    ASSERT_TRUE(texts) << error.toStdString();
    // Menus are keyed by id, and at() would throw if menu 5 were absent.
    const auto &menu = texts->menus.at(5);
    ASSERT_EQ(menu.items.size(), 1u);
    const auto &a = menu.items[0];
    EXPECT_TRUE(a.popup);
    EXPECT_EQ(a.text, "&A");
    // The three children keep source order: item 7, the separator, then popup B, whose only child
    // is the checked item 8.
    ASSERT_EQ(a.children.size(), 3u);
    EXPECT_EQ(a.children[0].id, 7);
    // The source holds a backslash and a t, which the parser turns into a real tab.
    EXPECT_EQ(a.children[0].text, "x\tCtrl+X");
    EXPECT_TRUE(a.children[0].grayed);
    EXPECT_TRUE(a.children[1].separator);
    ASSERT_EQ(a.children[2].children.size(), 1u);
    EXPECT_TRUE(a.children[2].children[0].checked);
}
