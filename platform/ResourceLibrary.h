#pragma once
// One language library: the texts, menus, tool bars, dialog texts, bitmaps and cursors of one
// language, addressed by the numeric ids of res/resource.h.
//
// A library is a Qt binary resource file (.rcc) built from res/lang/<library>.txt and the
// rasterised art of res/art. The settings name a library the Windows way ("FBDsrc.dll"); the
// file on disk is the same base name with ".rcc" ("FBDsrc.rcc") in the install directory.
// Several libraries can be loaded at once; each is mapped under its own resource root.
//
// Nothing here throws or crashes on a missing library or id: lookups return an empty result and
// the matching Has...() query tells the caller whether the id exists.

#include "platform/LibraryTexts.h"

#include <QCursor>
#include <QImage>
#include <QPoint>
#include <QString>

#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

// A tool bar button; id 0 is a separator.
struct CToolBarButton
{
    int id = 0;
    QImage image; // null when the library has no picture for the command
    bool IsSeparator() const { return id == 0; }
};

struct CToolBar
{
    int id = 0;
    std::vector<CToolBarButton> buttons;
};

class CResourceLibrary
{
public:
    CResourceLibrary();
    ~CResourceLibrary();
    CResourceLibrary(const CResourceLibrary &) = delete;
    CResourceLibrary &operator=(const CResourceLibrary &) = delete;

    // Loads the library `libraryName` ("FBDsrc.dll", or already "FBDsrc.rcc") from `directory`.
    // Replaces whatever this object held. Returns false (and keeps an empty library with
    // ErrorText() set) when the file is missing, not a resource file, or its texts do not parse.
    bool Load(const QString &directory, const QString &libraryName);
    void Unload();

    bool IsLoaded() const { return m_bLoaded; }
    QString LibraryName() const { return m_strName; }
    QString FilePath() const { return m_strPath; }
    QString ErrorText() const { return m_strError; }

    // "FBDsrc.dll" -> "FBDsrc.rcc"; a name that already ends in ".rcc" is kept.
    static QString RccFileName(const QString &libraryName);

    // Strings.
    bool HasString(int id) const;
    QString LoadString(int id) const;

    // Menus (128 frame menu, 129 project menu, 183/185 context menus).
    bool HasMenu(int id) const;
    std::optional<CMenu> LoadMenu(int id) const;

    // Tool bars: the command ids in order, each with its button picture.
    bool HasToolBar(int id) const;
    std::optional<CToolBar> LoadToolBar(int id) const;

    // Dialog templates: caption and control texts by control id.
    bool HasDialog(int id) const;
    std::optional<CDialogTexts> LoadDialog(int id) const;

    // Bitmaps by id (null image when missing) and cursors (the arrow cursor when missing).
    bool HasBitmap(int id) const;
    QImage LoadBitmap(int id) const;
    bool HasCursor(int id) const;
    QCursor LoadCursor(int id) const;

    // Picture of a command's tool bar button; null when there is none.
    QImage LoadButtonImage(int commandId) const;

    // Every string id the library holds, in ascending order (for checks and tools).
    std::vector<int> StringIds() const;

private:
    QString ResourcePath(const QString &relative) const;

    bool m_bLoaded = false;
    QString m_strName;
    QString m_strPath;
    QString m_strError;
    QString m_strRoot; // resource root this library is mapped under, e.g. "/quill_lib3"
    CLibraryTexts m_texts;
    std::map<int, QPoint> m_cursorHotSpots;
    // Decoded bitmaps: the painters ask for the same block pictures at every repaint.
    mutable std::map<int, QImage> m_bitmaps;
};

// The built-in English text of message 62104, for when the library itself cannot be opened.
QString BuiltInLibraryMissingText();

// The library the application runs with. Until LoadCurrentLibrary succeeds it is the base
// library, loaded on first use from the default install directory.
CResourceLibrary &CurrentLibrary();
// Loads `libraryName` from `directory` as the current library; the base library is (re)loaded
// from the same directory. Returns false when the library cannot be opened.
bool LoadCurrentLibrary(const QString &directory, const QString &libraryName);
// The English base library "FBDsrc.dll": block pictures for printing always come from it.
CResourceLibrary &BaseLibrary();

// Shorthand for CurrentLibrary().LoadString(id).
QString LoadResString(int id);

} // namespace platform
