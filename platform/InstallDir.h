#pragma once
#include <QString>

namespace platform {

// The folder that holds the language libraries and data files when the settings name none:
// "data" beside the executable (installed or staged by the build), else the build tree's stage.
QString DefaultInstallDir();

// The install directory of this run: the settings' path without its trailing separator when it is
// set and not empty, else DefaultInstallDir().
QString ResolveInstallDir();

} // namespace platform
