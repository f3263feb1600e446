#pragma once
// Mouse input to a diagram view as the window system sends it to the viewport, for the tests that
// drive a view on its own and those that drive a project window of the started program.
#include "platform/Geometry.h"

class CQuillPCView;
class QWidget;

// The client point that the view maps back to exactly this page point (the nearest one when the
// zoom makes it unreachable).
CPoint ClientPointOf(const CQuillPCView &view, int px, int py);
// A hover, a press and a release of the left button at a client point, as a user's click.
void ClickClient(QWidget &viewport, CPoint at);
// A click at a page point of the view.
void ClickPage(CQuillPCView &view, int px, int py);
// A double click at a page point of the view.
void DoubleClickPage(CQuillPCView &view, int px, int py);
// A press of the left button at one page point, a drag through the point halfway to another and
// the release there.
void DragPage(CQuillPCView &view, int x0, int y0, int x1, int y1);
