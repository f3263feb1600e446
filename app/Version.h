#pragma once

#include <QString>

namespace app {

// The program's own name, whatever the language library ("QuillPC").
QString ProgramName();
// The program's version as the build names it ("0.1").
QString ProgramVersion();

} // namespace app
