#pragma once
// State the application sets up at start-up and every subsystem may read.
#include <QString>

#include <array>
#include <cstdint>

class QFile;
class CDocTemplate;
class CQuillPCView;

// Install directory without a trailing separator: the language libraries, the model files, the
// font file and the help file are found in it (InstallFilePath).
extern QString g_strInstallDir;
// File name of the language library in use ("FBDsrc.dll"); empty when none was loaded.
extern QString g_strLanguageDll;
// The one document template: creates, finds, walks and closes the open projects.
extern CDocTemplate *g_pDocTemplate;
// The 16x16 bitmap font "CHS16.FON", open read-only for the whole run; null when it is missing.
extern QFile *g_pFontFile;
// User glyph table of the in-process clipboard: 40 glyphs of 32 bytes.
extern std::array<std::array<std::uint8_t, 32>, 40> g_clipGlyphs;
// The view that asked for a new project (cleared by the view's destructor).
extern CQuillPCView *g_pNewDocView;
// The next new project takes its model without the model dialog.
extern int g_bSkipModelDialog;

// Path of a file in the install directory.
QString InstallFilePath(const QString &fileName);
