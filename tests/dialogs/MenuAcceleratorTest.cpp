// The "&" letters of the menus: within one menu no two entries share a letter, or the letter
// would only cycle between them instead of choosing one.
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

// The letter after the single "&" of a menu text ("&&" is a plain ampersand); none without one.
std::optional<QChar> Accelerator(const QString &text)
{
    const QString label = text.section(QLatin1Char('\t'), 0, 0);
    for (int i = 0; i + 1 < label.size(); ++i) {
        if (label[i] != QLatin1Char('&'))
            continue;
        if (label[i + 1] == QLatin1Char('&')) {
            ++i;
            continue;
        }
        return label[i + 1].toUpper();
    }
    return std::nullopt;
}

// Every clash of one list of entries and of the popups below it, as "menu: letter in a, b".
void CollectClashes(const std::vector<platform::CMenuItem> &entries, const QString &where,
                    std::vector<std::string> &clashes)
{
    std::map<QChar, QStringList> byLetter;
    for (const platform::CMenuItem &entry : entries) {
        if (entry.separator)
            continue;
        if (const auto letter = Accelerator(entry.text))
            byLetter[*letter] << entry.text;
        if (entry.IsPopup())
            CollectClashes(entry.children, where + " > " + entry.text, clashes);
    }
    for (const auto &[letter, texts] : byLetter) {
        if (texts.size() > 1)
            clashes.push_back((where + ": " + letter + " in " + texts.join(", ")).toStdString());
    }
}

TEST(MenuAcceleratorTest, NoMenuOfAnyLibraryGivesOneLetterTwice)
{
    EXPECT_EQ(Accelerator("Pa&ges...\tCtrl+G"), QChar('G'));
    EXPECT_EQ(Accelerator(QString::fromUtf8("页数(&e)...")), QChar('E'));
    EXPECT_EQ(Accelerator("Salt && &Pepper"), QChar('P'));
    EXPECT_EQ(Accelerator("R&&D"), std::nullopt);
    // The checker finds a clash where there is one.
    std::vector<std::string> planted;
    platform::CMenuItem align;
    align.text = "Ali&gn";
    platform::CMenuItem pages;
    pages.text = "Pa&ges...";
    CollectClashes({align, pages}, "Diagram", planted);
    EXPECT_EQ(planted.size(), 1u);

    for (const char *library : {"FBDsrc.dll", "FBDsrc_Simplified.dll", "FBDsrc_Traditional.dll"}) {
        ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), library));
        for (const int id : {IDR_MAINFRAME, IDR_PROJECTTYPE, IDR_CONTEXT_EMPTY, IDR_CONTEXT_SELECTION}) {
            const std::optional<platform::CMenu> menu = platform::CurrentLibrary().LoadMenu(id);
            ASSERT_TRUE(menu) << library << " menu " << id;
            std::vector<std::string> clashes;
            CollectClashes(menu->items, QString::number(id), clashes);
            for (const std::string &clash : clashes)
                ADD_FAILURE() << library << " " << clash;
        }
    }
    ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), "FBDsrc.dll"));
}

} // namespace
