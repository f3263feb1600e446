#include "platform/Settings.h"

#include "platform/InstallDir.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

namespace platform {
namespace {

QString g_iniPath;

const QString kOrganisation = QStringLiteral("Vorsk");
const QString kApplication = QStringLiteral("QuillPC");
// The application-paths entry of the program: install directory and language library.
const QString kAppPathsGroup = QStringLiteral("App Paths/ZVR Client");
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

} // namespace

void RedirectSettings(const QString &iniPath)
{
    g_iniPath = iniPath;
}

QString RedirectedSettingsFile()
{
    return g_iniPath;
}

CSettings::CSettings()
    : m_store(g_iniPath.isEmpty() ? std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                                                kOrganisation, kApplication)
                                  : std::make_unique<QSettings>(g_iniPath, QSettings::IniFormat))
{
}

CSettings::~CSettings() = default;

bool CSettings::Sync()
{
    m_store->sync();
    return m_store->isWritable() && m_store->status() == QSettings::NoError;
}

std::optional<QString> CSettings::InstallPath() const
{
    return OptionalString(*m_store, kPathKey);
}

bool CSettings::SetInstallPath(const QString &path)
{
    m_store->setValue(kPathKey, path);
    return Sync();
}

std::optional<QString> CSettings::LanguageName() const
{
    return OptionalString(*m_store, kLanguageKey);
}

bool CSettings::SetLanguageName(const QString &name)
{
    if (!m_store->isWritable())
        return false;
    m_store->setValue(kLanguageKey, name);
    return Sync();
}

QStringList CSettings::RecentFiles() const
{
    QStringList files;
    for (int i = 1; i <= kRecentFileCount; ++i) {
        const QString value = m_store->value(kRecentGroup + QStringLiteral("/File%1").arg(i)).toString();
        if (!value.isEmpty())
            files.append(value);
    }
    return files;
}

bool CSettings::SetRecentFiles(const QStringList &files)
{
    m_store->remove(kRecentGroup);
    for (int i = 0; i < kRecentFileCount && i < files.size(); ++i)
        m_store->setValue(kRecentGroup + QStringLiteral("/File%1").arg(i + 1), files[i]);
    return Sync();
}

bool CSettings::AddRecentFile(const QString &path)
{
    QStringList files = RecentFiles();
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
    return m_store->value(kLastFolderKey).toString();
}

bool CSettings::SetLastFolder(const QString &folder)
{
    m_store->setValue(kLastFolderKey, folder);
    return Sync();
}

std::optional<CodePage> CSettings::CodePageOverride() const
{
    const auto name = OptionalString(*m_store, kCodePageKey);
    return name ? CodePageFromName(*name) : std::nullopt;
}

bool CSettings::SetCodePageOverride(std::optional<CodePage> codePage)
{
    if (codePage)
        m_store->setValue(kCodePageKey, CodePageName(*codePage));
    else
        m_store->remove(kCodePageKey);
    return Sync();
}

CodePage CSettings::EffectiveCodePage() const
{
    if (const auto cp = CodePageOverride())
        return *cp;
    return DefaultCodePageForLibrary(LanguageName().value_or(QStringLiteral("FBDsrc.dll")));
}

QString ResolveInstallDir()
{
    QString path = CSettings().InstallPath().value_or(QString());
    if (path.isEmpty())
        return DefaultInstallDir();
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
    RedirectSettings(m_impl->previous);
}

QString ScopedTestSettings::FilePath() const
{
    return m_impl->dir.filePath(QStringLiteral("settings.ini"));
}

} // namespace platform
