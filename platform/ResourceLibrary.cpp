/*
 * Maps a language library's .rcc file into Qt's resource system and answers lookups by id. Load
 * registers the file under a new root, parses its texts into tables and reads the cursor hot
 * spots; strings, menus and dialogs then come from the tables, while pictures are read from the
 * mapped tree when asked for. Each Load starts with an Unload. The free functions share two
 * libraries, base and current, and a flag that says which one CurrentLibrary() answers with.
 */
#include "platform/ResourceLibrary.h"

#include "platform/InstallDir.h"

#include <QFile>
#include <QFileInfo>
#include <QPixmap>
#include <QResource>

#include <atomic>

namespace platform {

namespace {

// Files inside every library's resource tree (see res/CMakeLists.txt).
const QString kTextsFile = QStringLiteral("texts.txt");
const QString kCursorIndex = QStringLiteral("cursors.txt");

// Libraries hold files of the same names inside, so each registration needs a root of its own. A
// number is used up even when the registration fails.
std::atomic<int> g_nextRoot{0};

} // namespace

QString BuiltInLibraryMissingText()
{
    return QStringLiteral("A file the program needs cannot be opened. "
                          "Check the installation folder and install the program again.");
}

// ---- CResourceLibrary -----------------------------------------------------------------------

CResourceLibrary::CResourceLibrary() = default;

CResourceLibrary::~CResourceLibrary()
{
    Unload();
}

QString CResourceLibrary::RccFileName(const QString &libraryName)
{
    if (libraryName.endsWith(QStringLiteral(".rcc"), Qt::CaseInsensitive))
        return libraryName;
    // The dot of "FBDsrc.dll" is at 6, which leaves "FBDsrc". A name without a dot, or with its
    // only dot in front, is kept whole before ".rcc" is added.
    const int dot = libraryName.lastIndexOf(u'.');
    const QString base = dot > 0 ? libraryName.left(dot) : libraryName;
    return base + QStringLiteral(".rcc");
}

void CResourceLibrary::Unload()
{
    // Qt finds a registration by path and root together, so this comes before both are cleared.
    // m_strError is left alone: Load's failure paths set it and then call Unload.
    if (!m_strRoot.isEmpty() && !m_strPath.isEmpty())
        QResource::unregisterResource(m_strPath, m_strRoot);
    m_bLoaded = false;
    m_strRoot.clear();
    m_strPath.clear();
    m_strName.clear();
    m_texts = CLibraryTexts{};
    m_cursorHotSpots.clear();
    m_bitmaps.clear();
}

bool CResourceLibrary::Load(const QString &directory, const QString &libraryName)
{
    Unload();
    m_strError.clear();
    m_strName = libraryName;
    const QString path = directory + u'/' + RccFileName(libraryName);
    if (libraryName.isEmpty() || !QFileInfo(path).isFile()) {
        m_strError = QStringLiteral("language library not found: %1").arg(path);
        return false;
    }
    const QString root = QStringLiteral("/quill_lib%1").arg(g_nextRoot.fetch_add(1));
    if (!QResource::registerResource(path, root)) {
        m_strError = QStringLiteral("not a language library: %1").arg(path);
        return false;
    }
    // ResourcePath needs the root for the reads below, and Unload needs both to unregister the
    // file if its texts fail.
    m_strPath = path;
    m_strRoot = root;

    QFile textsFile(ResourcePath(kTextsFile));
    if (!textsFile.open(QIODevice::ReadOnly)) {
        m_strError = QStringLiteral("%1 holds no texts").arg(path);
        Unload();
        // Unload cleared the name; a failed library still tells which one was asked for.
        m_strName = libraryName;
        return false;
    }
    QString parseError;
    auto texts = ParseLibraryTexts(QString::fromUtf8(textsFile.readAll()), &parseError);
    if (!texts) {
        m_strError = QStringLiteral("%1: %2").arg(path, parseError);
        Unload();
        m_strName = libraryName;
        return false;
    }
    m_texts = std::move(*texts);

    // Cursor hot spots: "id x y" per line, written by the art generator.
    QFile cursorIndex(ResourcePath(kCursorIndex));
    // The index is optional: without it LoadCursor puts the hot spots at the top-left corner.
    if (cursorIndex.open(QIODevice::ReadOnly)) {
        const QStringList lines = QString::fromUtf8(cursorIndex.readAll()).split(u'\n');
        for (const QString &line : lines) {
            const QStringList parts = line.simplified().split(u' ');
            // A line "12 7 5" gives cursor 12 the hot spot (7, 5). A line without exactly three
            // integers is passed over, and for a repeated id the last line counts.
            if (parts.size() != 3)
                continue;
            bool okId = false, okX = false, okY = false;
            const int id = parts[0].toInt(&okId);
            const int x = parts[1].toInt(&okX);
            const int y = parts[2].toInt(&okY);
            if (okId && okX && okY)
                m_cursorHotSpots[id] = QPoint(x, y);
        }
    }
    m_bLoaded = true;
    return true;
}

QString CResourceLibrary::ResourcePath(const QString &relative) const
{
    return u':' + m_strRoot + u'/' + relative;
}

bool CResourceLibrary::HasString(int id) const
{
    return m_texts.strings.count(id) != 0;
}

QString CResourceLibrary::LoadString(int id) const
{
    const auto it = m_texts.strings.find(id);
    return it == m_texts.strings.end() ? QString() : it->second;
}

std::vector<int> CResourceLibrary::StringIds() const
{
    std::vector<int> ids;
    ids.reserve(m_texts.strings.size());
    for (const auto &entry : m_texts.strings)
        ids.push_back(entry.first);
    return ids;
}

bool CResourceLibrary::HasMenu(int id) const
{
    return m_texts.menus.count(id) != 0;
}

std::optional<CMenu> CResourceLibrary::LoadMenu(int id) const
{
    const auto it = m_texts.menus.find(id);
    if (it == m_texts.menus.end())
        return std::nullopt;
    return it->second;
}

bool CResourceLibrary::HasToolBar(int id) const
{
    return m_texts.toolBars.count(id) != 0;
}

std::optional<CToolBar> CResourceLibrary::LoadToolBar(int id) const
{
    const auto it = m_texts.toolBars.find(id);
    if (it == m_texts.toolBars.end())
        return std::nullopt;
    CToolBar bar;
    bar.id = id;
    for (int command : it->second)
        bar.buttons.push_back(CToolBarButton{command, command ? LoadButtonImage(command) : QImage()});
    return bar;
}

bool CResourceLibrary::HasDialog(int id) const
{
    return m_texts.dialogs.count(id) != 0;
}

std::optional<CDialogTexts> CResourceLibrary::LoadDialog(int id) const
{
    const auto it = m_texts.dialogs.find(id);
    if (it == m_texts.dialogs.end())
        return std::nullopt;
    return it->second;
}

bool CResourceLibrary::HasBitmap(int id) const
{
    return m_bLoaded && QFile::exists(ResourcePath(QStringLiteral("bmp/%1.png").arg(id)));
}

QImage CResourceLibrary::LoadBitmap(int id) const
{
    if (!m_bLoaded)
        return {};
    const auto it = m_bitmaps.find(id);
    if (it != m_bitmaps.end())
        return it->second;
    QImage image(ResourcePath(QStringLiteral("bmp/%1.png").arg(id)));
    // A null image is kept too, so a missing id is looked for once until Unload empties the cache.
    // The method is const yet writes here without a lock, so calls on one library must not overlap
    // across threads.
    m_bitmaps.emplace(id, image);
    return image;
}

QImage CResourceLibrary::LoadButtonImage(int commandId) const
{
    if (!m_bLoaded)
        return {};
    return QImage(ResourcePath(QStringLiteral("btn/%1.png").arg(commandId)));
}

bool CResourceLibrary::HasCursor(int id) const
{
    return m_bLoaded && QFile::exists(ResourcePath(QStringLiteral("cur/%1.png").arg(id)));
}

QCursor CResourceLibrary::LoadCursor(int id) const
{
    if (!m_bLoaded)
        return QCursor(Qt::ArrowCursor);
    const QImage image(ResourcePath(QStringLiteral("cur/%1.png").arg(id)));
    if (image.isNull())
        return QCursor(Qt::ArrowCursor);
    const auto hot = m_cursorHotSpots.find(id);
    const QPoint spot = hot == m_cursorHotSpots.end() ? QPoint(0, 0) : hot->second;
    return QCursor(QPixmap::fromImage(image), spot.x(), spot.y());
}

// ---- The application's libraries ------------------------------------------------------------

namespace {

const QString kBaseLibraryName = QStringLiteral("FBDsrc.dll");

struct Libraries
{
    CResourceLibrary current;
    CResourceLibrary base;
    bool currentTried = false;
    bool baseTried = false;
    bool currentIsBase = true; // CurrentLibrary() answers with `base`
};

Libraries &TheLibraries()
{
    static Libraries libraries;
    return libraries;
}

} // namespace

CResourceLibrary &BaseLibrary()
{
    Libraries &libs = TheLibraries();
    // Marked before the load, so a failure is not tried again at each call; the library then stays
    // empty and its lookups find nothing.
    if (!libs.baseTried) {
        libs.baseTried = true;
        libs.base.Load(DefaultInstallDir(), kBaseLibraryName);
    }
    return libs.base;
}

// The answer can move from one object to the other with LoadCurrentLibrary, so ask again after it
// rather than keep the reference.
CResourceLibrary &CurrentLibrary()
{
    Libraries &libs = TheLibraries();
    if (libs.currentIsBase)
        return BaseLibrary();
    return libs.current;
}

bool LoadCurrentLibrary(const QString &directory, const QString &libraryName)
{
    Libraries &libs = TheLibraries();
    // Keeps BaseLibrary() from loading the default folder's file over the outcome here. A base
    // already loaded from this directory stays as it is, with its decoded bitmaps; after a failed
    // load FilePath() is empty, so it is tried again.
    libs.baseTried = true;
    if (libs.base.FilePath() != directory + u'/' + CResourceLibrary::RccFileName(kBaseLibraryName) ||
        !libs.base.IsLoaded())
        libs.base.Load(directory, kBaseLibraryName);
    if (libraryName == kBaseLibraryName) {
        libs.current.Unload();
        libs.currentIsBase = true;
        return libs.base.IsLoaded();
    }
    // Set before the load: when that fails, CurrentLibrary() answers with the empty library that
    // holds the ErrorText(). The result speaks for this library alone, not for the base.
    libs.currentIsBase = false;
    return libs.current.Load(directory, libraryName);
}

QString LoadResString(int id)
{
    return CurrentLibrary().LoadString(id);
}

} // namespace platform
