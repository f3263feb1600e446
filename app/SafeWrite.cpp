#include "app/SafeWrite.h"

#include <QSaveFile>

namespace app {

namespace {
qint64 g_nFaultAfter = -1;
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
        *why = file.errorString();
        return false;
    }
    if (g_nFaultAfter >= 0 && g_nFaultAfter < bytes.size()) {
        file.write(bytes.constData(), g_nFaultAfter);
        file.cancelWriting();
        file.commit(); // refused after cancelWriting: removes the temporary file
        *why = QStringLiteral("The write was interrupted.");
        return false;
    }
    if (file.write(bytes) != bytes.size()) {
        *why = file.errorString();
        file.cancelWriting();
        file.commit();
        return false;
    }
    if (!file.commit()) {
        *why = file.errorString();
        return false;
    }
    return true;
}

} // namespace app
