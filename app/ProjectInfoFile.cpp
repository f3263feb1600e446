/*
 * Turns the title block texts and print flags into a small byte record and back, and keeps that
 * record in a file next to the project. Loading parses strictly: a record that fails one check is
 * dropped whole and the defaults are used. Storing compares with the defaults and then with the
 * bytes on disk before it writes. Writer and reader must keep one field order: marker, texts,
 * three flags.
 */
#include "app/ProjectInfoFile.h"

#include "app/SafeWrite.h"
#include "platform/Archive.h"

#include <QFile>
#include <QFileInfo>

namespace app {
namespace {

constexpr char kMagic[] = "QPCINFO1";
// Leaves out the literal's closing zero, so the marker takes 8 bytes in the file.
constexpr std::size_t kMagicSize = sizeof(kMagic) - 1;
// Far above the title block's own limits; a longer text marks a file no writer produced.
constexpr std::size_t kMaxText = 4096;
constexpr qint64 kMaxFile = 64 * 1024;

} // namespace

bool CProjectInfo::IsDefault() const
{
    return *this == CProjectInfo{};
}

QString ProjectInfoPath(const QString &projectPath)
{
    // The ending matches in either case: "Pump.KFB" loses its last four characters and becomes
    // "Pump.kfi".
    if (projectPath.endsWith(QLatin1String(".kfb"), Qt::CaseInsensitive))
        return projectPath.left(projectPath.size() - 4) + QLatin1String(".kfi");
    return projectPath + QLatin1String(".kfi");
}

QByteArray WriteProjectInfo(const CProjectInfo &info)
{
    CArchiveWriter ar;
    ar.WriteBytes(kMagic, kMagicSize);
    for (const std::string &text : info.texts)
        ar.WriteString(text);
    // A nonzero flag is stored as 1, because the reader refuses a byte above 1.
    for (int flag : {info.bPrintDiagram, info.bPrintParamList, info.bPrintHmi})
        ar.WriteByte(flag ? 1 : 0);
    return ar.Data();
}

std::optional<CProjectInfo> ReadProjectInfo(const QByteArray &data)
{
    if (data.size() < static_cast<qsizetype>(kMagicSize) || !data.startsWith(QByteArray(kMagic)))
        return std::nullopt;
    CArchiveReader ar(data.mid(static_cast<qsizetype>(kMagicSize)));
    CProjectInfo info;
    for (std::string &text : info.texts) {
        const std::optional<std::string> read = ar.TryReadString();
        if (!read || read->size() > kMaxText)
            return std::nullopt;
        text = *read;
    }
    for (int *flag : {&info.bPrintDiagram, &info.bPrintParamList, &info.bPrintHmi}) {
        const std::uint8_t value = ar.ReadByte();
        if (!ar.Ok() || value > 1)
            return std::nullopt;
        *flag = value;
    }
    if (!ar.AtEnd())
        return std::nullopt;
    return info;
}

CProjectInfo LoadProjectInfo(const QString &projectPath)
{
    QFile file(ProjectInfoPath(projectPath));
    // The size is checked before readAll, so an oversized file is never pulled into memory;
    // exactly 65536 bytes still passes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFile)
        return {};
    return ReadProjectInfo(file.readAll()).value_or(CProjectInfo{});
}

bool StoreProjectInfo(const QString &projectPath, const CProjectInfo &info, QString *why)
{
    const QString path = ProjectInfoPath(projectPath);
    if (info.IsDefault()) {
        // With defaults to store, a file that is already absent counts as success.
        if (!QFileInfo::exists(path) || QFile::remove(path))
            return true;
        if (why)
            *why = QFile(path).errorString();
        return false;
    }
    const QByteArray bytes = WriteProjectInfo(info);
    // Most saves leave the information as it was: the file already holds it, and writing it again
    // would wait on the disk for nothing.
    QFile current(path);
    if (current.open(QIODevice::ReadOnly) && current.size() == bytes.size() && current.readAll() == bytes)
        return true;
    return WriteFileAtomically(path, bytes, why);
}

} // namespace app
