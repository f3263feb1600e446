#pragma once
// The few lookups the shell makes in the language library and the modal runner it shows dialogs
// through, gathered in one place.
#include <QImage>
#include <QString>

#include <string>

class QDialog;

namespace app {

// Text of a string id of the language library in use; empty when it has none.
QString LoadString(int nId);
// Caption of a dialog template and the text of one of its controls; empty when missing.
QString DialogCaption(int nTemplate);
QString DialogControlText(int nTemplate, int nControl);
// A bitmap of the language library; null when it has none.
QImage LoadBitmap(int nId);
// Runs a dialog modally (tests script the answers).
int RunModal(QDialog &dialog);
// A text of the project (bytes in the project's code page) as shown on screen.
QString ToDisplayText(const std::string &bytes);

} // namespace app
