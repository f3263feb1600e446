#include "app/Version.h"

namespace app {

QString ProgramName()
{
    return QStringLiteral("QuillPC");
}

QString ProgramVersion()
{
    // Only this file sees the build's version, so a new version rebuilds nothing else.
    return QStringLiteral(QUILL_VERSION);
}

} // namespace app
