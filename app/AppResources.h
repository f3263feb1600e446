#pragma once
// The few lookups the shell makes in the language library and the modal runner it shows dialogs
// through, gathered in one place.
#include <QString>

class QDialog;

namespace app {

// Text of a string id of the language library in use; empty when it has none.
QString LoadString(int nId);
// Caption of a dialog template and the text of one of its controls; empty when missing.
QString DialogCaption(int nTemplate);
QString DialogControlText(int nTemplate, int nControl);
// Runs a dialog modally (tests script the answers).
int RunModal(QDialog &dialog);

} // namespace app
