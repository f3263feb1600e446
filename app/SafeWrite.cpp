#include "app/SafeWrite.h"

#include "app/AppResources.h"
#include "res/resource.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace app {

namespace {
qint64 g_nFaultAfter = -1;

// Writes bytes into an open file; false (with the file's reason) when not all of them went in.
bool WriteAll(QFileDevice &file, const QByteArray &bytes, QString *why)
{
    if (g_nFaultAfter >= 0 && g_nFaultAfter < bytes.size()) {
        file.write(bytes.constData(), g_nFaultAfter);
        *why = QStringLiteral("The write was interrupted.");
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        *why = file.errorString();
        return false;
    }
    return true;
}

// A folder that allows no new file still lets its writable files be changed. The file is then
// rewritten where it is; as that is not atomic, its old content is kept in memory and written
// back when the new one does not go in whole.
bool WriteInPlace(const QString &path, const QByteArray &bytes, QString *why)
{
    QByteArray previous;
    {
        QFile old(path);
        if (!old.open(QIODevice::ReadOnly)) {
            *why = old.errorString();
            return false;
        }
        previous = old.readAll();
    }
    QSaveFile file(path);
    file.setDirectWriteFallback(true);
    if (!file.open(QIODevice::WriteOnly)) {
        *why = LoadString(IDS_SAVE_FILE_WRITE_PROTECTED).arg(file.errorString());
        return false;
    }
    QString reason;
    if (WriteAll(file, bytes, &reason)) {
        if (file.commit())
            return true;
        reason = file.errorString();
    } else {
        file.cancelWriting();
        file.commit();
    }
    QFile restore(path);
    const bool bRestored = restore.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                           restore.write(previous) == previous.size() && restore.flush();
    *why = LoadString(bRestored ? IDS_SAVE_IN_PLACE_RESTORED : IDS_SAVE_IN_PLACE_DAMAGED).arg(reason);
    return false;
}

} // namespace

ScopedWriteFault::ScopedWriteFault(qint64 nBytesBeforeFailure) : m_nPrevious(g_nFaultAfter)
{
    g_nFaultAfter = nBytesBeforeFailure;
}

ScopedWriteFault::~ScopedWriteFault()
{
    g_nFaultAfter = m_nPrevious;
}

bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *why)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        // The temporary file could not be made beside the project: an existing file may still be
        // rewritten in place. A new file cannot be made there at all.
        const QFileInfo target(path);
        if (target.isFile())
            return WriteInPlace(path, bytes, why);
        *why = target.exists() ? file.errorString() : LoadString(IDS_SAVE_FOLDER_CLOSED).arg(file.errorString());
        return false;
    }
    if (!WriteAll(file, bytes, why)) {
        file.cancelWriting();
        file.commit(); // refused after cancelWriting: removes the temporary file
        return false;
    }
    if (!file.commit()) {
        *why = file.errorString();
        return false;
    }
    return true;
}

} // namespace app
