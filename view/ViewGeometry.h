#pragma once
#include "model/ZoomSteps.h"

#include <optional>
#include <string>
#include <vector>

// Geometry of the diagram view that the painter and every mouse handler share. Keeping the
// mapping in one place is what makes a click land on the element drawn under the pointer.
//
// Conventions: page units are the stored coordinates (a page is 1090 x 680, pages stacked
// vertically); logical coordinates are client coordinates plus the scroll position; every
// conversion from float to int truncates toward zero.
namespace view {

struct Pt
{
    int x = 0;
    int y = 0;
    friend bool operator==(const Pt &, const Pt &) = default;
};

inline constexpr int kPageWidth = 1090;
inline constexpr int kPageHeight = 680;

// Horizontal and vertical offsets that centre the page column in the client area; 0 on an axis
// where the zoomed pages do not fit.
struct Centring
{
    int x = 0;
    int y = 0;
};

Centring ComputeCentring(int clientWidth, int clientHeight, float zoom, int pages);

// Logical point (client + scroll) to page units.
Pt LogicalToPage(int lx, int ly, Centring off, float zoom);

// Page unit to buffer pixel: trunc(v x zoom - scroll + offset).
int PageToDevice(int v, float zoom, int scroll, int offset);

// The whole mapping state of one view at one moment.
struct ViewMapping
{
    int clientWidth = 0;
    int clientHeight = 0;
    int scrollX = 0;
    int scrollY = 0;
    float zoom = 0.8f;
    int pages = 1;

    friend bool operator==(const ViewMapping &, const ViewMapping &) = default;

    Centring Offsets() const { return ComputeCentring(clientWidth, clientHeight, zoom, pages); }
    Pt ClientToLogical(int cx, int cy) const { return {cx + scrollX, cy + scrollY}; }
    Pt ClientToPage(int cx, int cy) const
    {
        const Pt l = ClientToLogical(cx, cy);
        return LogicalToPage(l.x, l.y, Offsets(), zoom);
    }
    Pt PageToClient(int px, int py) const
    {
        const Centring off = Offsets();
        return {PageToDevice(px, zoom, scrollX, off.x), PageToDevice(py, zoom, scrollY, off.y)};
    }
};

// Point on a segment (box grown by 1, projection within 1 of the distance); the right and
// bottom edges of the box are excluded.
bool IsPointOnSegment(int x, int y, int x1, int y1, int x2, int y2);

// Point within the 8 x 8 square around (px, py), right and bottom edges excluded.
bool IsPointNearPoint(int x, int y, int px, int py);

// Where two wires that leave one pin part ways: the end of the stretch both run along together
// from their common first point. nullopt when they do not start at one point; their first point
// when they part at once.
std::optional<Pt> PartingPoint(const std::vector<Pt> &a, const std::vector<Pt> &b);

// Placement areas in logical coordinates, right and bottom edges excluded.
bool InBlockArea(int lx, int ly, Centring off, float zoom, int pages);
bool InTextArea(int lx, int ly, Centring off, float zoom, int pages);

// Page number (1..8) under a logical point, for the status bar; nullopt outside the pages.
std::optional<int> PageUnderPoint(int lx, int ly, Centring off, float zoom);
// The page in view: the one that takes up the most of the client's height, the upper one of two
// that take up the same; 1 when none shows.
int PageInView(const ViewMapping &mapping);

// One pin of a newly placed block.
struct NewPin
{
    std::string number;
    int direction = 0; // 0 input, 1 output
    int x = 0;
    int y = 0;
};

// Pins of a new block by the placement rule: type code, mode (timers and counters), pin count
// after any dialog, block position.
std::vector<NewPin> PlacementPins(int type, int mode, int count, int x, int y);

// Default name prefix of a block type.
std::string TypePrefix(int type);

// Texts of the hover captions in the language in use, in the project's code page; an empty
// optional means no box at all.
std::optional<std::string> ItemCaptionText(int type);
std::string PinHintText(int ownerType, int mode, int pin, const std::string &ownText);

// Effective pointer of a selection move, or nothing when the step must be ignored.
// bounds: left, top in page units; right, bottom in logical units (see the press).
struct DragBounds
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
std::optional<Pt> ClampSelectionMove(const DragBounds &bounds, Pt page, Pt logical, Centring off, float zoom,
                                     int pages);

// Zoom steps: the diagram's drawing measures its texts at each of them.
using modeldraw::CanZoomIn;
using modeldraw::CanZoomOut;
using modeldraw::kZoomDefault;
using modeldraw::kZoomInLimit;
using modeldraw::kZoomOutLimit;
using modeldraw::ZoomInStep;
using modeldraw::ZoomOutStep;

// New first two bend points of a wire when one of its pins moves from O to P.
struct Bends
{
    Pt p0;
    Pt p1;
};
// The wire starts at the moved pin; E is the point of its end pin.
Bends FollowStartPin(Bends b, Pt O, Pt P, int dx, int dy, Pt E);
// The wire ends at the moved pin; S is the point of its start pin.
Bends FollowEndPin(Bends b, Pt O, Pt P, int dx, int dy, Pt S);

} // namespace view
