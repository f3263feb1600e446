/*
 * Reads and writes the program's settings through QSettings, in the user's native store or in the
 * ini file RedirectSettings names. A CSettings object opens its store at first use, and a value
 * set there is synced at once. The recent-file list goes another way: it is kept in memory behind
 * a mutex, and a pool of one thread writes its changes, which FlushSettings waits for.
 * ScopedTestSettings redirects to a temporary file and back.
 */
#include "platform/Settings.h"

#include "platform/InstallDir.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>
#include <QThreadPool>

#include <mutex>

namespace platform {
namespace {

QString g_iniPath;

const QString kOrganisation = QStringLiteral("Vorsk");
const QString kApplication = QStringLiteral("QuillPC");
// The application-paths entry of the program: install directory and language library.
const QString kAppPathsGroup = QStringLiteral("App Paths/ZVR Client");
// Built from kAppPathsGroup at start-up, so that constant must stay above: the statics of one file
// are initialised in the order they are defined.
const QString kPathKey = kAppPathsGroup + QStringLiteral("/Path");
const QString kLanguageKey = kAppPathsGroup + QStringLiteral("/LanguageName");
const QString kRecentGroup = QStringLiteral("Recent File List");
const QString kCodePageKey = QStringLiteral("Settings/CodePage");
const QString kLastFolderKey = QStringLiteral("Settings/LastFolder");

std::optional<QString> OptionalString(const QSettings &s, const QString &key)
{
    if (!s.contains(key))
        return std::nullopt;
    return s.value(key).toString();
}

std::unique_ptr<QSettings> OpenStore(const QString &iniPath)
{
    return iniPath.isEmpty()
               ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, kOrganisation, kApplication)
               : std::make_unique<QSettings>(iniPath, QSettings::IniFormat);
}

// The recent-file list changes with every open and save. Writing the store waits until the file
// is on the disk, longer than the open or save itself, so the list is written on a thread of its
// own, in the order the changes came. The program reads the list from here: read once from the
// store, then kept as it was last set.
struct KnownRecentFiles
{
    QString iniPath; // the store it belongs to
    QStringList files;
    bool bWritable = false;
};

// Guards g_recent. It is not recursive, so SetRecentFiles must call RecentFiles before it takes
// the lock.
std::mutex g_recentMutex;
std::optional<KnownRecentFiles> g_recent;

QThreadPool &RecentFileWriter()
{
    // The pool's destructor waits for queued writes, so a normal exit does not lose them.
    static QThreadPool pool;
    pool.setMaxThreadCount(1); // one thread: the writes reach the store in order
    return pool;
}

void WriteRecentFiles(QSettings &store, const QStringList &files)
{
    // Without this a shorter list would leave old entries behind: going from four files to two,
    // File3 and File4 would stay.
    store.remove(kRecentGroup);
    for (int i = 0; i < kRecentFileCount && i < files.size(); ++i)
        store.setValue(kRecentGroup + QStringLiteral("/File%1").arg(i + 1), files[i]);
}

} // namespace

void FlushSettings()
{
    RecentFileWriter().waitForDone();
}

void RedirectSettings(const QString &iniPath)
{
    // Writes still on their way go to the store they were meant for, before another is used.
    FlushSettings();
    g_iniPath = iniPath;
}

QString RedirectedSettingsFile()
{
    return g_iniPath;
}

CSettings::CSettings() = default;

// An object keeps the store it opened first; a later RedirectSettings reaches only objects that
// have not opened theirs yet.
QSettings &CSettings::Store() const
{
    if (!m_store)
        m_store = OpenStore(g_iniPath);
    return *m_store;
}

CSettings::~CSettings() = default;

bool CSettings::Sync()
{
    // A write error shows in status() only after the sync, so the order matters.
    Store().sync();
    return Store().isWritable() && Store().status() == QSettings::NoError;
}

std::optional<QString> CSettings::InstallPath() const
{
    return OptionalString(Store(), kPathKey);
}

bool CSettings::SetInstallPath(const QString &path)
{
    Store().setValue(kPathKey, path);
    return Sync();
}

std::optional<QString> CSettings::LanguageName() const
{
    return OptionalString(Store(), kLanguageKey);
}

bool CSettings::SetLanguageName(const QString &name)
{
    if (!Store().isWritable())
        return false;
    Store().setValue(kLanguageKey, name);
    return Sync();
}

QStringList CSettings::RecentFiles() const
{
    const std::lock_guard lock(g_recentMutex);
    // A redirect does not clear the list; the path kept with it no longer matches, and it is read
    // afresh. Empty or absent entries are skipped, so File1 and File3 alone give two files.
    if (!g_recent || g_recent->iniPath != g_iniPath) {
        QStringList files;
        for (int i = 1; i <= kRecentFileCount; ++i) {
            const QString value = Store().value(kRecentGroup + QStringLiteral("/File%1").arg(i)).toString();
            if (!value.isEmpty())
                files.append(value);
        }
        g_recent = KnownRecentFiles{g_iniPath, files, Store().isWritable()};
    }
    return g_recent->files;
}

bool CSettings::SetRecentFiles(const QStringList &files)
{
    RecentFiles(); // the list of this store is in memory from here on
    const QStringList kept = files.mid(0, kRecentFileCount);
    {
        const std::lock_guard lock(g_recentMutex);
        if (!g_recent->bWritable)
            return false;
        if (g_recent->files == kept)
            return true;
        g_recent->files = kept;
    }
    // The path is copied now, so the write goes to this store even after a redirect. The worker
    // opens its own QSettings, as one object must not be used by two threads at once. True means
    // the list was taken over, not that it is on the disk.
    RecentFileWriter().start([iniPath = g_iniPath, kept] {
        const std::unique_ptr<QSettings> store = OpenStore(iniPath);
        WriteRecentFiles(*store, kept);
        store->sync();
    });
    return true;
}

bool CSettings::AddRecentFile(const QString &path)
{
    QStringList files = RecentFiles();
    // A known path moves to the front instead of appearing twice: adding b to a, b, c gives b, a,
    // c.
    files.removeAll(path);
    files.prepend(path);
    while (files.size() > kRecentFileCount)
        files.removeLast();
    return SetRecentFiles(files);
}

QStringList CSettings::RemoveMissingRecentFiles()
{
    const QStringList files = RecentFiles();
    QStringList existing;
    for (const QString &path : files)
        if (QFileInfo(path).isFile())
            existing.append(path);
    if (existing.size() != files.size())
        SetRecentFiles(existing);
    return existing;
}

QString CSettings::LastFolder() const
{
    return Store().value(kLastFolderKey).toString();
}

bool CSettings::SetLastFolder(const QString &folder)
{
    Store().setValue(kLastFolderKey, folder);
    return Sync();
}

std::optional<CodePage> CSettings::CodePageOverride() const
{
    const auto name = OptionalString(Store(), kCodePageKey);
    return name ? CodePageFromName(*name) : std::nullopt;
}

bool CSettings::SetCodePageOverride(std::optional<CodePage> codePage)
{
    if (codePage)
        Store().setValue(kCodePageKey, CodePageName(*codePage));
    else
        Store().remove(kCodePageKey);
    return Sync();
}

CodePage CSettings::EffectiveCodePage() const
{
    if (const auto cp = CodePageOverride())
        return *cp;
    // A missing language name counts as the base library's.
    return DefaultCodePageForLibrary(LanguageName().value_or(QStringLiteral("FBDsrc.dll")));
}

QString ResolveInstallDir()
{
    QString path = CSettings().InstallPath().value_or(QString());
    if (path.isEmpty())
        return DefaultInstallDir();
    // Cuts one trailing separator, "/opt/quill/" to "/opt/quill"; a lone "/" stays.
    if (path.size() > 1 && (path.endsWith(QLatin1Char('/')) || path.endsWith(QLatin1Char('\\'))))
        path.chop(1);
    return path;
}

struct ScopedTestSettings::Impl
{
    QTemporaryDir dir;
    QString previous;
};

ScopedTestSettings::ScopedTestSettings() : m_impl(std::make_unique<Impl>())
{
    m_impl->previous = g_iniPath;
    RedirectSettings(m_impl->dir.filePath(QStringLiteral("settings.ini")));
}

ScopedTestSettings::~ScopedTestSettings()
{
    // Runs before m_impl is destroyed: the flush inside lets pending writes finish while the
    // temporary folder still exists.
    RedirectSettings(m_impl->previous);
}

QString ScopedTestSettings::FilePath() const
{
    return m_impl->dir.filePath(QStringLiteral("settings.ini"));
}

} // namespace platform
