#pragma once
// The project information (title block texts and print options) kept in a small file beside the
// project: the ".kfb" format has no place for it and must stay byte-for-byte what it is.
#include <QByteArray>
#include <QString>

#include <array>
#include <optional>
#include <string>

namespace app {

struct CProjectInfo
{
    std::array<std::string, 6> texts; // in the project's code page, as typed
    int bPrintDiagram = 1;
    int bPrintParamList = 1;
    int bPrintHmi = 1;

    bool IsDefault() const;
    bool operator==(const CProjectInfo &) const = default;
};

// "Pump.kfb" -> "Pump.kfi"; a name without the ".kfb" ending gets ".kfi" added.
QString ProjectInfoPath(const QString &projectPath);

QByteArray WriteProjectInfo(const CProjectInfo &info);
// nullopt for data no writer produced.
std::optional<CProjectInfo> ReadProjectInfo(const QByteArray &data);

// The information beside the project at projectPath; defaults when there is none or it is damaged
// (the project itself opens either way).
CProjectInfo LoadProjectInfo(const QString &projectPath);
// Writes the information beside the project, replacing the old file whole; information left at
// its defaults removes the file instead. False with *why on failure.
bool StoreProjectInfo(const QString &projectPath, const CProjectInfo &info, QString *why);

} // namespace app
