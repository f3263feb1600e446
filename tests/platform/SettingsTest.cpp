/*
 * Checks what the settings store gives back, with every write going to a redirected file. A
 * ScopedTestSettings has to come before the first CSettings in a test, as it switches the
 * process-wide redirection and puts the former one back when it goes. Values are often read
 * through a fresh CSettings, so one held only by the object that wrote it would not pass.
 */
#include "platform/Settings.h"
#include "platform/InstallDir.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

using platform::CodePage;
using platform::CSettings;

namespace {

TEST(Settings, TestsNeverReachTheUserSettings)
{
    // The test main redirects the store; a scoped redirection nests inside it.
    const QString outer = platform::RedirectedSettingsFile();
    ASSERT_FALSE(outer.isEmpty());
    {
        platform::ScopedTestSettings scoped;
        EXPECT_EQ(platform::RedirectedSettingsFile(), scoped.FilePath());
        CSettings().SetInstallPath("/opt/quill");
        EXPECT_TRUE(QFile::exists(scoped.FilePath()));
    }
    EXPECT_EQ(platform::RedirectedSettingsFile(), outer);
}

TEST(Settings, MissingValuesAreEmptyAndWrittenValuesPersist)
{
    platform::ScopedTestSettings scoped;
    {
        CSettings s;
        EXPECT_FALSE(s.InstallPath().has_value());
        EXPECT_FALSE(s.LanguageName().has_value());
        EXPECT_TRUE(s.RecentFiles().isEmpty());
        EXPECT_EQ(s.EffectiveCodePage(), CodePage::Windows1252);
        EXPECT_TRUE(s.SetInstallPath("/opt/quill dir"));
        EXPECT_TRUE(s.SetLanguageName("FBDsrc_Simplified.dll"));
    }
    CSettings s;
    EXPECT_EQ(s.InstallPath(), QString("/opt/quill dir"));
    EXPECT_EQ(s.LanguageName(), QString("FBDsrc_Simplified.dll"));
    // The code page follows the language name until an override is set: Simplified gives Gbk, Big5
    // then wins, and nullopt removes the override so that Gbk returns.
    EXPECT_EQ(s.EffectiveCodePage(), CodePage::Gbk);
    EXPECT_TRUE(s.SetCodePageOverride(CodePage::Big5));
    EXPECT_EQ(CSettings().EffectiveCodePage(), CodePage::Big5);
    EXPECT_TRUE(s.SetCodePageOverride(std::nullopt));
    EXPECT_EQ(CSettings().EffectiveCodePage(), CodePage::Gbk);
}

TEST(Settings, RecentFilesKeepEightMostRecentFirst)
{
    platform::ScopedTestSettings scoped;
    CSettings s;
    for (int i = 1; i <= 10; ++i)
        ASSERT_TRUE(s.AddRecentFile(QStringLiteral("/p/%1.kfb").arg(i)));
    // Ten additions leave 10 down to 3. Adding 5 again moves it to the front instead of listing it
    // twice, so 3 stays as the eighth entry.
    ASSERT_TRUE(s.AddRecentFile("/p/5.kfb"));
    const QStringList files = CSettings().RecentFiles();
    EXPECT_EQ(files, (QStringList{"/p/5.kfb", "/p/10.kfb", "/p/9.kfb", "/p/8.kfb", "/p/7.kfb", "/p/6.kfb",
                                  "/p/4.kfb", "/p/3.kfb"}));
}

TEST(Settings, InstallDirComesFromTheSettingsElseTheStagedData)
{
    platform::ScopedTestSettings scoped;
    EXPECT_EQ(platform::ResolveInstallDir(), platform::DefaultInstallDir());
    // A trailing separator of either kind is cut off, and an empty path counts as no path at all.
    CSettings().SetInstallPath("/opt/quill/");
    EXPECT_EQ(platform::ResolveInstallDir(), "/opt/quill");
    CSettings().SetInstallPath("C:\\Quill\\");
    EXPECT_EQ(platform::ResolveInstallDir(), "C:\\Quill");
    CSettings().SetInstallPath("");
    EXPECT_EQ(platform::ResolveInstallDir(), platform::DefaultInstallDir());
}

TEST(Settings, WritesThatCannotReachTheStoreReportFailure)
{
    // The store's folder is a plain file, so no settings file can be made there, even as root.
    platform::ScopedTestSettings scoped;
    const QString blocker = QFileInfo(scoped.FilePath()).path() + "/blocker";
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The redirection below replaces the scoped one, so it is kept here and put back by hand at
    // the end.
    const QString previous = platform::RedirectedSettingsFile();
    platform::RedirectSettings(blocker + "/settings.ini");
    {
        CSettings s;
        EXPECT_FALSE(s.SetLanguageName("FBDsrc_Traditional.dll"));
        EXPECT_FALSE(s.SetInstallPath("/opt/quill"));
        EXPECT_FALSE(s.AddRecentFile("/p/1.kfb"));
        EXPECT_FALSE(s.SetCodePageOverride(CodePage::Big5));
    }
    platform::RedirectSettings(previous);
}

} // namespace
