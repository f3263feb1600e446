#pragma once

// Driving a print job: the page loop over a printer and the hooks tests and the main frame use.

#include <functional>
#include <optional>

class CQuillPCView;
class QPrinter;
struct CPrintInfo;

namespace printing {

// Whether the system has a default printer; print preview needs one, printing falls back to
// a PDF file without.
bool HasDefaultPrinter();
// Tests pretend a printer is (or is not) installed; nullopt asks the system again.
void SetDefaultPrinterOverride(std::optional<bool> present);

// Prints the pages of info's range onto the printer, one OnPrint per page; with beginAndEnd
// the view's OnBeginPrinting and OnEndPrinting frame the pages. False when the printer
// cannot be opened for painting.
bool PrintPages(CQuillPCView &view, QPrinter &printer, CPrintInfo &info, bool beginAndEnd);

// The main frame installs this to hide its bars while a print preview shows and to show them
// again afterwards (view, preview showing).
std::function<void(CQuillPCView *, bool)> &FramePreviewHook();

} // namespace printing
