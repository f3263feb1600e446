/*
 * Defines the shared state, which starts empty, null or zero; until g_strInstallDir is set,
 * InstallFilePath returns "/" plus the name.
 */
#include "app/AppGlobals.h"

QString g_strInstallDir;
QString g_strLanguageDll;
CDocTemplate *g_pDocTemplate = nullptr;
QFile *g_pFontFile = nullptr;
std::array<std::array<std::uint8_t, 32>, 40> g_clipGlyphs{};
CQuillPCView *g_pNewDocView = nullptr;
int g_bSkipModelDialog = 0;

QString InstallFilePath(const QString &fileName)
{
    return g_strInstallDir + QLatin1Char('/') + fileName;
}
