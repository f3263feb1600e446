/*
 * Builds the main frame from the stored settings in a fixed order: the install directory comes
 * first because the language library is loaded from it, and the library and the project code page
 * are in place before the frame loads its resources.
 */
#include "app/StartUp.h"

#include "app/AppGlobals.h"
#include "app/MainFrame.h"
#include "platform/CodePage.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "res/resource.h"

#include <QDir>

namespace app {

std::unique_ptr<CMainFrame> StartApplication(QString *error)
{
    const platform::CSettings settings;
    g_strInstallDir = platform::ResolveInstallDir();
    // Relative names in data files and the hand-over file are taken from the install directory.
    QDir::setCurrent(g_strInstallDir);

    const QString library = settings.LanguageName().value_or(QStringLiteral("FBDsrc.dll"));
    if (!platform::LoadCurrentLibrary(g_strInstallDir, library)) {
        g_strLanguageDll.clear();
        *error = platform::BuiltInLibraryMissingText();
        return nullptr;
    }
    g_strLanguageDll = library;
    platform::SetProjectCodePage(settings.EffectiveCodePage());

    auto frame = std::make_unique<CMainFrame>();
    if (!frame->LoadFrame(IDR_MAINFRAME)) {
        *error = platform::LoadResString(IDS_CANNOT_OPEN_FILE);
        // Returning destroys the frame that did not load; the globals, the current directory and
        // the code page keep their new values.
        return nullptr;
    }
    return frame;
}

} // namespace app
