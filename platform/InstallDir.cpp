/*
 * Finds the data folder by probing two places relative to the executable, with a path fixed at
 * build time as last resort.
 */
#include "platform/InstallDir.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace platform {

QString DefaultInstallDir()
{
    const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/data");
    if (QFileInfo(beside).isDir())
        return QDir::cleanPath(beside);
    // cleanPath folds the "..": /opt/bin/../share becomes /opt/share.
    const QString shared =
        QCoreApplication::applicationDirPath() + QStringLiteral("/../share/quillpc");
    if (QFileInfo(shared).isDir())
        return QDir::cleanPath(shared);
    return QStringLiteral(QUILL_BUILD_DATA_DIR);
}

} // namespace platform
