#pragma once

// Driving a print job: the page loop over a printer and the hooks tests and the main frame use.

#include <functional>
#include <optional>

class CQuillPCView;
class QPrinter;
class QString;
class QWidget;
struct CPrintInfo;

namespace printing {

// Whether the system has a default printer; print preview needs one, printing falls back to
// a PDF file without.
bool HasDefaultPrinter();
// Tests pretend a printer is (or is not) installed; nullopt asks the system again.
void SetDefaultPrinterOverride(std::optional<bool> present);

// The printer chosen with the print set-up command for the rest of the session; empty means
// the system's default printer. A chosen printer that has since gone is not used.
QString ChosenPrinterName();
void SetChosenPrinterName(const QString &name);
// Directs a job to the chosen printer, if there is one and it is still installed.
void UseChosenPrinter(QPrinter &printer);
// The print set-up command: lets the user pick the printer later print jobs go to. False when
// the dialog was cancelled or no printer was picked.
bool RunPrintSetup(QWidget *parent);

// Prints the pages of info's range onto the printer, one OnPrint per page; with beginAndEnd
// the view's OnBeginPrinting and OnEndPrinting frame the pages. False when the printer
// cannot be opened for painting.
bool PrintPages(CQuillPCView &view, QPrinter &printer, CPrintInfo &info, bool beginAndEnd);

// The main frame installs this to hide its bars while a print preview shows and to show them
// again afterwards (view, preview showing).
std::function<void(CQuillPCView *, bool)> &FramePreviewHook();

} // namespace printing
