// The texts beside the blocks, the hover tags, the file type and the user guide come from the
// language library in use: a Chinese library leaves no English in them.
#include "app/AppResources.h"
#include "model/Blocks.h"
#include "platform/CodePage.h"
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/ViewGeometry.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// A resource library together with the code page its texts need; the two are switched as a pair.
struct Library
{
    const char *name;
    platform::CodePage codePage;
};

const Library kEnglish{"FBDsrc.dll", platform::CodePage::Windows1252};
const Library kChinese[] = {{"FBDsrc_Simplified.dll", platform::CodePage::Gbk},
                            {"FBDsrc_Traditional.dll", platform::CodePage::Big5}};

class LibraryTexts : public ::testing::Test
{
protected:
    // Captions are byte strings, and the tests convert them without naming a code page, so the
    // project code page has to follow the library. The assertion ends only this function: after a
    // failed load the code page stays as it was and the calling test runs on.
    void Use(const Library &library)
    {
        ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), library.name)) << library.name;
        platform::SetProjectCodePage(library.codePage);
    }
    // The library and the code page are set through free functions and outlive the fixture, so
    // English is put back for whichever test runs next.
    void TearDown() override { Use(kEnglish); }
};

// Every block kind with an info text, in the modes that show each of its lines.
std::vector<std::string> InfoTexts()
{
    // The order matters to callers that pick a text by index: 0 is the timer, 1 and 2 the counter,
    // 3 and 4 the RTC, 5 the comparator, 6 the analog input, 7 the fast input and 8 the PWM. Add
    // new texts at the end.
    std::vector<std::string> texts;
    CTimer timer;
    timer.m_nMode = 6;
    texts.push_back(timer.Caption());
    CCounter counter;
    // One counter object is captioned twice, in mode 7 with the current value shown and then in
    // mode 2, so both wordings are searched for English.
    counter.m_nMode = 7;
    counter.m_bShowCurrent = 1;
    texts.push_back(counter.Caption());
    counter.m_nMode = 2;
    texts.push_back(counter.Caption());
    CRTC weekly;
    texts.push_back(weekly.Caption());
    CRTC dated;
    dated.m_nMode = 2;
    texts.push_back(dated.Caption());
    CAnalogCompare compare;
    texts.push_back(compare.Caption());
    CAinput analog;
    texts.push_back(analog.Caption());
    CHSInput fast;
    texts.push_back(fast.Caption());
    CPWM pwm;
    texts.push_back(pwm.Caption());
    return texts;
}

} // namespace

TEST_F(LibraryTexts, BlockInfoTextsHoldNoEnglishLabelInTheChineseLibraries)
{
    Use(kEnglish);
    const std::vector<std::string> english = InfoTexts();
    // The search is case-sensitive, which is why some words are listed in both spellings.
    const char *const labels[] = {"Mode", "mode", "Timer", "Cur Value", "Pre Value", "Value", "value", "Counter",
                                  "Fixed Time", "Upper", "Lower", "RTC", "On :", "Off:", "Analog", "Ref Value"};
    // One case in English: every label starts with a capital.
    EXPECT_EQ(english[6].rfind("Value:", 0), 0u) << english[6];
    for (const std::string &text : english)
        EXPECT_EQ(text.find("mode:"), std::string::npos) << text;
    for (const Library &library : kChinese) {
        Use(library);
        const std::vector<std::string> chinese = InfoTexts();
        // Stops the test before the loop below uses one index for both lists.
        ASSERT_EQ(chinese.size(), english.size());
        for (std::size_t i = 0; i < chinese.size(); ++i) {
            // A caption equal to the English one means its text did not follow the library, even
            // if it holds none of the listed labels.
            EXPECT_NE(chinese[i], english[i]) << library.name;
            for (const char *label : labels)
                EXPECT_EQ(chinese[i].find(label), std::string::npos)
                    << library.name << ": \"" << label << "\" in " << platform::ToUnicode(chinese[i]).toStdString();
        }
    }
}

TEST_F(LibraryTexts, HoverTagsComeFromTheLibrary)
{
    Use(kEnglish);
    std::vector<std::string> english;
    // A type without a tag adds an empty string instead of being skipped, so the tag of a type
    // stays at index type - 2; type 4 is at index 2.
    for (int type = 2; type <= 31; ++type)
        english.push_back(view::ItemCaptionText(type).value_or(""));
    EXPECT_EQ(english[4 - 2], "1KHz Input");
    for (const Library &library : kChinese) {
        Use(library);
        for (int type = 2; type <= 31; ++type) {
            const std::string tag = view::ItemCaptionText(type).value_or("");
            // The tag must be the library's own string, found at the base id plus the type and
            // converted from Unicode to bytes for the comparison.
            EXPECT_EQ(tag, platform::FromUnicode(platform::LoadResString(IDS_HOVER_TAG_BASE + type)))
                << library.name << " type " << type;
            EXPECT_NE(tag, english[static_cast<std::size_t>(type - 2)]) << library.name << " type " << type;
        }
        // A type outside the tagged range yields no value at all, not an empty text.
        EXPECT_FALSE(view::ItemCaptionText(36));
    }
}

TEST_F(LibraryTexts, TheFileTypeIsNamedAfterTheProgramInEachLibrary)
{
    QStringList filters;
    // The order fixes the indexes used after the loop: 0 is English, 1 Simplified and 2
    // Traditional.
    for (const Library &library : {kEnglish, kChinese[0], kChinese[1]}) {
        Use(library);
        const QString filter = app::ProjectFileFilter();
        EXPECT_EQ(filter, platform::LoadResString(IDS_FILE_FILTER)) << library.name;
        EXPECT_TRUE(filter.startsWith(QStringLiteral("QuillPC "))) << filter.toStdString();
        EXPECT_TRUE(filter.endsWith(QStringLiteral(" (*.kfb)"))) << filter.toStdString();
        filters << filter;
    }
    // Both Chinese filters must differ from the English one; they are not compared with each
    // other, so they may be alike.
    EXPECT_NE(filters[1], filters[0]);
    EXPECT_NE(filters[2], filters[0]);
}

// Each library names a guide of its own language that describes the program as it is: no part
// is called missing, and the HMI editor, the panel, the simulation windows and the controller
// commands are there under the names the library's own menus give them.
TEST_F(LibraryTexts, EachLibraryHasAGuideOfTheProgramAsItIs)
{
    QStringList guides;
    for (const Library &library : {kEnglish, kChinese[0], kChinese[1]}) {
        Use(library);
        const QString name = platform::LoadResString(IDS_HELP_FILE);
        ASSERT_FALSE(name.isEmpty()) << library.name;
        QFile file(QDir(platform::DefaultInstallDir()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << name.toStdString();
        const QString guide = QString::fromUtf8(file.readAll());
        guides << guide;
        // Every guide is searched for the phrases of all three languages, so a passage left over
        // from another language's guide is caught too.
        for (const char *claim : {"Not in it yet", "not in this version", "shown disabled", "本版本中没有", "本版本中沒有",
                                  "尚未提供"})
            EXPECT_FALSE(guide.contains(QString::fromUtf8(claim))) << library.name << ": " << claim;
        const auto menuText = [](int nId) {
            // The prompt's tool tip is the command's short name.
            const QString prompt = platform::LoadResString(nId);
            // Without a line break indexOf gives -1, so mid starts at 0 and the whole prompt is
            // used. With "Opens a file\nOpen" the result is "Open".
            return prompt.mid(prompt.indexOf(QLatin1Char('\n')) + 1);
        };
        // The dialog caption has to appear in the guide letter for letter, while the command names
        // below may differ in case. Renaming either in a library therefore means changing its
        // guide as well.
        EXPECT_TRUE(guide.contains(platform::CurrentLibrary().LoadDialog(IDD_HMI_EDIT)->caption)) << library.name;
        for (const int command : {32777, 32833, 32796, 32792, 32791, 32786})
            EXPECT_TRUE(guide.contains(menuText(command), Qt::CaseInsensitive))
                << library.name << " command " << command << " " << menuText(command).toStdString();
    }
    EXPECT_NE(guides[1], guides[0]);
    EXPECT_NE(guides[2], guides[1]);
}
