#pragma once
// Writing a file so that the old one is replaced only by a complete new one.
#include <QByteArray>
#include <QString>

namespace app {

// Writes bytes to path through a temporary file in the same folder that replaces the old file
// only when all of it was written. On failure the old file is untouched, no temporary file is
// left and *why says what went wrong.
bool WriteFileAtomically(const QString &path, const QByteArray &bytes, QString *why);

// Makes the next writes stop after writing this many bytes, as if the disk filled up or the
// program was interrupted (tests).
class ScopedWriteFault
{
public:
    explicit ScopedWriteFault(qint64 nBytesBeforeFailure);
    ~ScopedWriteFault();
    ScopedWriteFault(const ScopedWriteFault &) = delete;
    ScopedWriteFault &operator=(const ScopedWriteFault &) = delete;

private:
    qint64 m_nPrevious;
};

} // namespace app
