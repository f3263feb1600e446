#pragma once
#include <QString>

#include <memory>

class CMainFrame;

namespace app {

// Start-up up to a built main frame: the install directory from the settings (or the data folder
// staged beside the executable), the language library the settings name (default "FBDsrc.dll"),
// the project code page, and the frame built from the library's menu. Returns null and sets
// *error to the text to show when the program cannot run.
std::unique_ptr<CMainFrame> StartApplication(QString *error);

} // namespace app
