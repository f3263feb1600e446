#pragma once
#include "platform/CodePage.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

class QSettings;

// The program's settings (organisation "Vorsk"): install directory and language library under the
// application-paths group, the recent file list, and the code page override. Each CSettings opens
// the store afresh, so a value written by one is seen by the next.
namespace platform {

inline constexpr int kRecentFileCount = 8;

class CSettings
{
public:
    CSettings();
    ~CSettings();
    CSettings(const CSettings &) = delete;
    CSettings &operator=(const CSettings &) = delete;

    // "Path": empty optional when the value is missing.
    std::optional<QString> InstallPath() const;
    bool SetInstallPath(const QString &path);

    // "LanguageName": the language library's file name, e.g. "FBDsrc.dll".
    std::optional<QString> LanguageName() const;
    // False when the store cannot be written (the caller reports it).
    bool SetLanguageName(const QString &name);

    // Most recent first, at most kRecentFileCount entries.
    QStringList RecentFiles() const;
    // Read back at once; the store itself is written in the background (FlushSettings). False
    // when the store cannot be written.
    bool SetRecentFiles(const QStringList &files);
    // Moves or inserts the path at the front and drops the oldest beyond the count.
    bool AddRecentFile(const QString &path);
    // Drops the entries whose file no longer exists and returns the rest.
    QStringList RemoveMissingRecentFiles();

    // The folder a file was last chosen in (empty when none).
    QString LastFolder() const;
    bool SetLastFolder(const QString &folder);

    // The code page set by the user, if any.
    std::optional<CodePage> CodePageOverride() const;
    bool SetCodePageOverride(std::optional<CodePage> codePage);
    // The override, else the default of the language library in use.
    CodePage EffectiveCodePage() const;

    // For subsystems that keep settings of their own (serial device paths, window layout).
    QSettings &Store() const;

private:
    bool Sync();

    // Opened at the first use: opening reads the file, which waits while the recent-file list is
    // being written, and the list itself is read from memory.
    mutable std::unique_ptr<QSettings> m_store;
};

// Waits until every settings write still on its way has reached the store (the recent-file list
// is written in the background). The program calls it before it ends.
void FlushSettings();

// The install directory of this run: the settings' path without its trailing separator when it is
// set and not empty, else DefaultInstallDir() (platform/InstallDir.h).
QString ResolveInstallDir();

// Makes every CSettings use this ini file instead of the user's settings; an empty path goes back
// to the user's settings.
void RedirectSettings(const QString &iniPath);
QString RedirectedSettingsFile();

// Redirects the settings to a fresh empty ini file for the lifetime of the object, and restores
// the previous redirection afterwards. For tests.
class ScopedTestSettings
{
public:
    ScopedTestSettings();
    ~ScopedTestSettings();
    ScopedTestSettings(const ScopedTestSettings &) = delete;
    ScopedTestSettings &operator=(const ScopedTestSettings &) = delete;
    QString FilePath() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace platform
