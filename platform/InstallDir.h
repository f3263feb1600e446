#pragma once
#include <QString>

namespace platform {

// The folder that holds the language libraries and data files when the settings name none:
// "data" beside the executable (installed or staged by the build), else the build tree's stage.
QString DefaultInstallDir();

} // namespace platform
