/*
 * Checks that Qt's own texts follow the language library named, with the Cancel text as the probe.
 * Installing hands back a translator whose lifetime decides how long the texts stay translated; a
 * null result means that Qt's English remains.
 */
#include "platform/QtTranslations.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// A text of Qt's standard buttons, as Qt's own dialogs show it.
QString CancelButtonText()
{
    return QCoreApplication::translate("QPlatformTheme", "Cancel");
}

struct LibraryCase
{
    const char *library;
    const char *cancel; // "" when Qt's own English stays
};

class QtTranslationsTest : public ::testing::TestWithParam<LibraryCase>
{
};

} // namespace

TEST_P(QtTranslationsTest, QtTextsFollowTheLanguageLibraryWhileInstalled)
{
    const LibraryCase c = GetParam();
    {
        // The inner scope destroys the translator before the last check, which must then see
        // English again.
        const std::unique_ptr<QTranslator> translator = platform::InstallQtTranslations(c.library);
        EXPECT_EQ(translator != nullptr, *c.cancel != '\0');
        EXPECT_EQ(CancelButtonText(), *c.cancel ? QString::fromUtf8(c.cancel) : QStringLiteral("Cancel"));
    }
    EXPECT_EQ(CancelButtonText(), "Cancel") << "gone with the translator";
}

INSTANTIATE_TEST_SUITE_P(Libraries, QtTranslationsTest,
                         ::testing::Values(LibraryCase{"FBDsrc.dll", ""}, LibraryCase{"FBDsrc_Simplified.dll", "取消"},
                                           LibraryCase{"fbdsrc_traditional.DLL", "取消"},
                                           LibraryCase{"Unknown.dll", ""}));

TEST(QtTranslations, MissingTranslationsLeaveQtEnglish)
{
    const QTemporaryDir empty;
    // The second argument names the folder to search; with nothing in it, even a library with
    // Chinese texts gives null.
    EXPECT_EQ(platform::InstallQtTranslations("FBDsrc_Simplified.dll", empty.path()), nullptr);
    EXPECT_EQ(CancelButtonText(), "Cancel");
}
