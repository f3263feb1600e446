// The three language libraries hold every id the program asks for.
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <functional>
#include <optional>
#include <vector>

using platform::CResourceLibrary;

namespace {

// The ids stay literal where the header has no name for them. An id listed twice would merely be
// checked twice, but a string missing from this list is not covered by EveryStringIdResolves.
std::vector<int> StringIds()
{
    std::vector<int> ids = {
        // frame and status bar
        128, 129, 59143, 59146, 59144, 59141, 59145, 59147, 62194, 62193, 62114, 62238, 62239,
        // application, document and editor messages
        62104, 62243, 62244, 62242, 62148, 62154, 62155, 62105, 62245, 61705, 62246, 61564, 62133, 62237,
        62158, 62118, 62127, 62129, 62131, 62132, 62134, 62231, 62240, 62241, 62116, 62117, IDS_NOT_A_NUMBER,
        IDS_OUT_OF_RANGE,
        // device communication
        62206, 62207, 62126, 62157, 62147, 62149, 62150, 62151, 62152, 62153, 62156, 62168,
        // block kinds
        61561, 61562, 62144, 61563, 61514, 61515, 61525, 61571, 61516, 61517, 62169, 62139, 62145, 62146,
        62232, 61527, 62143, 61557, 61558, 61560, 61559, 61518, 61520, 61519, 61521, 61522, 61523, 61526,
        61524, 61495,
        // modes, units, weekdays
        61566, 62100, 62101, 61553, 61552, 61999, 61458, 62001, 61533, 61534, 61550, 61551, IDS_LINK_KIND_N,
        61471, 61479, 61570, 62208, 62205, 62236,
        // block list, comment table, printing
        61480, 61467, 61468, 61469, 61470, 61482, 61490, 62136, 62137, 62138, 62140, 62141, 62142, 62170,
        62171, 62235, 62234, 62198, 62199, 62200, 62201, 62202, 62203, 62204, 62195, 62196, 62197,
        // HMI editor rows
        62227, 62228, 62230, 62229, 62220, 62221, 62222, 62209, 62224, 62225, 62226, 62212, 62213, 62214,
        62219, 62215, 62216, 62217, 62218};
    // Appends both ends as well as the ids between them, so range(62159, 62166) adds eight. It
    // writes into ids by reference, and a call with first above last adds nothing.
    auto range = [&](int first, int last) {
        for (int id = first; id <= last; ++id)
            ids.push_back(id);
    };
    range(62159, 62166); // controller errors "1".."8"
    range(62173, 62192); // transfer progress
    range(61447, 61452); // timer modes 1..6
    range(61453, 61456); // counter modes 0..3
    range(61459, 61463); // comparator modes
    range(61540, 61544); // link kinds
    range(61483, 61489); // weekdays
    range(61535, 61539); // PWM headings
    // This range and the next two take their ends from resource.h, so they follow the numbering
    // there: each id between the two ends must be a string, and an id added in a gap is checked
    // without a change here.
    range(IDS_LCD_GLYPHS_MISSING, IDS_HELP_FILE); // HMI and message editor, file type, guide
    range(IDS_INFO_MODE, IDS_INFO_VALUE);         // block info labels
    // Offsets 2 to 31 make thirty ids; the base itself and base + 1 are not asked for.
    range(IDS_HOVER_TAG_BASE + 2, IDS_HOVER_TAG_BASE + 31); // hover tags
    return ids;
}

// Shared by three tests: one requires the dialogs to exist with a caption, one searches their
// texts for the program's name, and one compares the Chinese templates with the English ones. A
// dialog added here comes under all three.
const std::vector<int> kDialogs = {100, 153, 775, 776, 778, 186, 204, 516,  208, 218, 220, 217,
                                   746, 226, 784, 250, 257, 232, 240, 242,  246, 229, 780, 556,
                                   518, 550, 777, 258, 261, 520, 259, 522,  789, 755, 751, 779,
                                   750, 752, 771, 756, 579, 555, 569, 2000, 846, 568};

// The parameter is the file name of a library. Google Test builds a new fixture for each test, so
// m_lib is loaded afresh and no test sees what another did to it.
class LanguageLibraryTest : public ::testing::TestWithParam<const char *>
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so the bodies can use m_lib
        // without checking it again.
        ASSERT_TRUE(m_lib.Load(platform::DefaultInstallDir(), GetParam())) << m_lib.ErrorText().toStdString();
    }
    CResourceLibrary m_lib;
};

} // namespace

TEST_P(LanguageLibraryTest, EveryStringIdResolves)
{
    for (int id : StringIds()) {
        // Presence and content are checked apart, so the output tells a missing string from one
        // that is there but blank.
        EXPECT_TRUE(m_lib.HasString(id)) << "string " << id;
        EXPECT_FALSE(m_lib.LoadString(id).isEmpty()) << "string " << id;
    }
}

TEST_P(LanguageLibraryTest, StatusPaneLabelsEndWithAColon)
{
    // The status bar shows the text up to the last ":" as the pane's label.
    for (int id : {ID_INDICATOR_MODE, ID_INDICATOR_MODEL, ID_INDICATOR_PAGE, IDS_FIRMWARE_VERSION}) {
        const QString text = m_lib.LoadString(id);
        // lastIndexOf gives -1 without a colon and 0 when the text starts with it; above 0 means
        // there is a label in front. The plain ":" is meant, so a full-width Chinese colon does
        // not count.
        EXPECT_GT(text.lastIndexOf(u':'), 0) << "string " << id;
    }
    // The other three may carry text after the colon, but this one must end there.
    EXPECT_TRUE(m_lib.LoadString(IDS_FIRMWARE_VERSION).endsWith(u':'));
}

TEST_P(LanguageLibraryTest, MenusToolBarsAndDialogsExist)
{
    for (int id : {IDR_MAINFRAME, IDR_PROJECTTYPE, IDR_CONTEXT_EMPTY, IDR_CONTEXT_SELECTION})
        EXPECT_TRUE(m_lib.HasMenu(id)) << "menu " << id;
    // Counts the top-level entries; what opens below them is in their children.
    EXPECT_EQ(m_lib.LoadMenu(IDR_PROJECTTYPE)->items.size(), 6u);
    for (int id : {IDR_MAINFRAME, IDR_TOOLBAR_MAIN, IDR_TOOLBAR_SECOND, IDR_TOOLBAR_DIAGRAM, IDR_PALETTE_IO,
                   IDR_PALETTE_LOGIC, IDR_PALETTE_FUNCTION, IDR_PREVIEW_BAR})
        EXPECT_TRUE(m_lib.HasToolBar(id)) << "tool bar " << id;
    for (int id : kDialogs) {
        const auto dialog = m_lib.LoadDialog(id);
        // Fatal, because the next line dereferences the optional.
        ASSERT_TRUE(dialog.has_value()) << "dialog " << id;
        EXPECT_FALSE(dialog->caption.isEmpty()) << "dialog " << id;
    }
}

TEST_P(LanguageLibraryTest, EveryToolBarCommandHasATip)
{
    for (int barId : {IDR_MAINFRAME, IDR_TOOLBAR_MAIN, IDR_TOOLBAR_SECOND, IDR_TOOLBAR_DIAGRAM,
                      IDR_PALETTE_IO, IDR_PALETTE_LOGIC, IDR_PALETTE_FUNCTION, IDR_PREVIEW_BAR}) {
        const auto bar = m_lib.LoadToolBar(barId);
        ASSERT_TRUE(bar.has_value());
        for (const auto &button : bar->buttons) {
            if (!button.IsSeparator()) {
                // The tip is the part of a command's string after a newline, so a string without
                // one has no tip to show. Separators are skipped, as they stand for no command.
                EXPECT_TRUE(m_lib.LoadString(button.id).contains(u'\n'))
                    << "command " << button.id << " of tool bar " << barId;
            }
        }
    }
}

TEST_P(LanguageLibraryTest, LanguageCommandsAreInBothMenus)
{
    for (int menuId : {IDR_MAINFRAME, IDR_PROJECTTYPE}) {
        int found = 0;
        // The lambda calls itself for submenus, which needs a named std::function captured by
        // reference; an auto variable could not be used inside its own initializer.
        std::function<void(const std::vector<platform::CMenuItem> &)> walk =
            [&](const std::vector<platform::CMenuItem> &items) {
                for (const auto &item : items) {
                    walk(item.children);
                    if (item.id == ID_LANGUAGE_ENGLISH || item.id == ID_LANGUAGE_SIMPLIFIED ||
                        item.id == ID_LANGUAGE_TRADITIONAL)
                        ++found;
                }
            };
        walk(m_lib.LoadMenu(menuId)->items);
        // The count covers every depth of the menu and starts again for each menu, so an
        // additional entry for a language breaks the test as much as a lost one.
        EXPECT_EQ(found, 3) << "menu " << menuId;
    }
}

namespace {

// Adds each entry's text before those of its children, at any depth. The list is appended to, not
// cleared, so several menus can share it.
void CollectMenuTexts(const std::vector<platform::CMenuItem> &items, QStringList &texts)
{
    for (const platform::CMenuItem &item : items) {
        texts << item.text;
        CollectMenuTexts(item.children, texts);
    }
}

} // namespace

// The program has one name: the window title, About, the message boxes, the file type and the
// user guide all call it QuillPC, as its binary, file type and README do.
TEST_P(LanguageLibraryTest, TheProgramIsCalledQuillPCEverywhere)
{
    QStringList texts;
    // These are the ids the library itself reports, not the list from StringIds() above, so
    // strings the program never asks for are searched too.
    for (const int id : m_lib.StringIds())
        texts << m_lib.LoadString(id);
    // A menu or dialog that does not load is passed over here; MenusToolBarsAndDialogsExist is the
    // test that requires the dialogs.
    for (const int id : {128, 129, 183, 185})
        if (const auto menu = m_lib.LoadMenu(id))
            CollectMenuTexts(menu->items, texts);
    for (const int id : kDialogs) {
        if (const auto dialog = m_lib.LoadDialog(id)) {
            texts << dialog->caption;
            for (const auto &[control, text] : dialog->controls)
                texts << text;
        }
    }
    // The guide's file name is itself a string of the library, so each language can name its own
    // guide.
    QFile guide(QDir(platform::DefaultInstallDir()).filePath(m_lib.LoadString(IDS_HELP_FILE)));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly)) << guide.fileName().toStdString();
    const QString guideText = QString::fromUtf8(guide.readAll());
    texts << guideText;
    // Matches "QuillFBD", "Quill FBD" and "quill  fbd" alike: any amount of white space, in any
    // case.
    const QRegularExpression otherName(QStringLiteral("Quill\\s*FBD"), QRegularExpression::CaseInsensitiveOption);
    for (const QString &text : texts)
        EXPECT_FALSE(text.contains(otherName)) << text.left(200).toStdString();
    for (const int id : {IDR_MAINFRAME, IDS_FILE_FILTER})
        EXPECT_TRUE(m_lib.LoadString(id).startsWith(QStringLiteral("QuillPC"))) << id;
    // The same id names a menu and a string; this is the string, and it must hold the name three
    // times.
    EXPECT_EQ(m_lib.LoadString(IDR_PROJECTTYPE).count(QStringLiteral("QuillPC")), 3);
    EXPECT_TRUE(m_lib.LoadDialog(100)->caption.contains(QStringLiteral("QuillPC")));
    for (const int id : {775, 776, 778})
        EXPECT_TRUE(m_lib.LoadDialog(id)->caption.startsWith(QStringLiteral("QuillPC"))) << id;
    EXPECT_TRUE(guideText.contains(QStringLiteral("<title>QuillPC")));
}

namespace {

// A menu text as a guide writes it: without the accelerator, the shortcut and the dots.
QString PlainMenuText(QString text)
{
    // "&Open...\tCtrl+O" becomes "&Open..." here, then "Open..." and at last "Open". A text
    // without a tab is kept whole.
    text = text.section(QLatin1Char('\t'), 0, 0);
    // Chinese menus put the accelerator in brackets after the word, as "(&O)". This has to go
    // before the bare "&" is removed, or "(O)" would be left behind.
    text.remove(QRegularExpression(QStringLiteral("\\(&.\\)")));
    text.remove(QLatin1Char('&'));
    while (text.endsWith(QLatin1Char('.')) || text.endsWith(QChar(0x2026)))
        text.chop(1);
    return text.trimmed();
}

// Searches one level, not the children, and wants the exact words in the same case. The result
// points into items, so it is valid only as long as that vector lives; nullptr means no such
// entry.
const platform::CMenuItem *FindEntry(const std::vector<platform::CMenuItem> &items, const QString &text)
{
    for (const platform::CMenuItem &item : items)
        if (!item.separator && PlainMenuText(item.text) == text)
            return &item;
    return nullptr;
}

} // namespace

// Every menu path the user guide names ("View > Front Panel") is an entry of the library's menus
// with those words, so a reader finds what the guide describes.
TEST_P(LanguageLibraryTest, TheGuideNamesMenuEntriesAsTheMenusShowThem)
{
    QFile guide(QDir(platform::DefaultInstallDir()).filePath(m_lib.LoadString(IDS_HELP_FILE)));
    ASSERT_TRUE(guide.open(QIODevice::ReadOnly)) << guide.fileName().toStdString();
    const QString text = QString::fromUtf8(guide.readAll());
    // Held in a variable for the whole test, because the entries found below are pointers into it.
    const std::optional<platform::CMenu> project = m_lib.LoadMenu(IDR_PROJECTTYPE);
    ASSERT_TRUE(project);
    // The guide is read as raw HTML, so ">" appears as "&gt;". "<b>View &gt; Front Panel</b>"
    // gives "View" and "Front Panel". A path of three parts would leave "B &gt; C" in the second
    // capture and match no entry.
    const QRegularExpression path(QStringLiteral("<b>([^<>]+?) &gt; ([^<>]+?)</b>"));
    int paths = 0;
    for (auto it = path.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        ++paths;
        const platform::CMenuItem *menu = FindEntry(project->items, match.captured(1).trimmed());
        // Fatal, since the next line reads menu->children. A missing second part is not fatal, so
        // the remaining paths are still reported.
        ASSERT_NE(menu, nullptr) << match.captured(0).toStdString();
        EXPECT_NE(FindEntry(menu->children, match.captured(2).trimmed()), nullptr) << match.captured(0).toStdString();
    }
    // Without a lower bound, a guide in which the pattern finds nothing would pass the loop
    // untested.
    EXPECT_GE(paths, 10);
}

// Runs every TEST_P above once per library. The name stops at the first dot, "FBDsrc.dll" giving
// "FBDsrc", because Google Test accepts only letters, digits and underscores in it.
INSTANTIATE_TEST_SUITE_P(Libraries, LanguageLibraryTest,
                         ::testing::Values("FBDsrc.dll", "FBDsrc_Simplified.dll", "FBDsrc_Traditional.dll"),
                         [](const auto &info) {
                             std::string name = info.param;
                             return name.substr(0, name.find('.'));
                         });

TEST(LanguageLibraries, ChineseLibrariesAreTranslated)
{
    CResourceLibrary english, simplified, traditional;
    ASSERT_TRUE(english.Load(platform::DefaultInstallDir(), "FBDsrc.dll"));
    ASSERT_TRUE(simplified.Load(platform::DefaultInstallDir(), "FBDsrc_Simplified.dll"));
    ASSERT_TRUE(traditional.Load(platform::DefaultInstallDir(), "FBDsrc_Traditional.dll"));
    // A string listed here must be written differently in the two Chinese scripts as well as in
    // English, or the test fails on a correct translation.
    for (int id : {IDS_CANNOT_OPEN_FILE, IDS_SAVE_CHANGES, IDS_KIND_TIMER, IDS_CONFIRM_LANGUAGE}) {
        EXPECT_NE(english.LoadString(id), simplified.LoadString(id)) << id;
        EXPECT_NE(simplified.LoadString(id), traditional.LoadString(id)) << id;
    }
}

// Control ids repeat from one dialog to the next: a translation taken from another dialog shows as
// a label where the English template has none, or as a word of another field.
TEST(LanguageLibraries, TranslatedTemplatesKeepTheEnglishBlanksAndSymbols)
{
    CResourceLibrary english;
    ASSERT_TRUE(english.Load(platform::DefaultInstallDir(), "FBDsrc.dll"));
    for (const char *name : {"FBDsrc_Simplified.dll", "FBDsrc_Traditional.dll"}) {
        CResourceLibrary chinese;
        ASSERT_TRUE(chinese.Load(platform::DefaultInstallDir(), name));
        for (int id : kDialogs) {
            const auto en = english.LoadDialog(id);
            const auto zh = chinese.LoadDialog(id);
            ASSERT_TRUE(en && zh) << name << " dialog " << id;
            for (const auto &[control, text] : en->controls) {
                // Field symbols such as "T:" or "Ax:" stay as they are, but for a wide colon.
                static const QRegularExpression symbolPattern(QStringLiteral("^[A-Za-z][xy]?:$"));
                const bool symbol = symbolPattern.match(text).hasMatch();
                // Any other label is expected to change in translation and is not compared. "T:"
                // and "Ax:" are symbols, "Abc:" is not. A blank English control must be blank in
                // Chinese too.
                if (text.isEmpty() || symbol) {
                    QString shown = zh->Control(control);
                    // Works on a copy, turning the full-width colon into ":", so "T" with either
                    // colon passes.
                    shown.replace(QChar(0xFF1A), QLatin1Char(':'));
                    EXPECT_EQ(shown, text) << name << " dialog " << id << " control " << control;
                }
            }
        }
    }
}
