/*
 * Converts between window pixels and page units, tests what lies under a point, lays out the pins
 * of a placed block, limits a dragged selection and reroutes the bends of a wire. The functions
 * keep no changing state: each result depends on the arguments, apart from captions, which also
 * depend on the resource library in use. ComputeCentring() gives the offsets that the conversions,
 * area tests and drag limit take together with the zoom, so both must belong to the same layout.
 * Pages stand in one column, and page coordinates run on from one page to the next. Logical
 * coordinates include zoom and centring but not scrolling, which PageToDevice() subtracts.
 */
#include "view/ViewGeometry.h"

#include "platform/CodePage.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>

namespace view {

Centring ComputeCentring(int clientWidth, int clientHeight, float zoom, int pages)
{
    // Products in single precision, as the stored zoom is; the halving in double.
    const float w = kPageWidth * zoom;
    const float h = static_cast<float>(pages * kPageHeight) * zoom;
    Centring c;
    // A page at least as wide as the window keeps offset 0 and starts at the edge. If the scaled
    // width is 600 in a window of 1000, the offset is (1000 - 600) * 0.5 = 200.
    if (w < static_cast<float>(clientWidth))
        c.x = static_cast<int>((clientWidth - w) * 0.5);
    if (h < static_cast<float>(clientHeight))
        c.y = static_cast<int>((clientHeight - h) * 0.5);
    return c;
}

// The point must already include the scroll position. The casts cut toward zero, so a point just
// left of the page can still give 0: one pixel outside at zoom 2 is -0.5, which becomes 0. A zoom
// of zero or less gives the origin instead of a division by zero.
Pt LogicalToPage(int lx, int ly, Centring off, float zoom)
{
    if (zoom <= 0.0f)
        return {};
    return {static_cast<int>(static_cast<float>(lx - off.x) / zoom),
            static_cast<int>(static_cast<float>(ly - off.y) / zoom)};
}

// With v 100, zoom 1.5, scroll 40 and offset 20 the pixel is 150 - 40 + 20 = 130.
int PageToDevice(int v, float zoom, int scroll, int offset)
{
    const float device = static_cast<float>(v) * zoom - static_cast<float>(scroll) + static_cast<float>(offset);
    // Far outside the int range (a point near the limits, zoomed in) the pixel saturates.
    if (std::isnan(device))
        return 0;
    // The limit is 2 to the power 31, which a float holds exactly; the largest int has no exact
    // float. Converting a value outside the int range would be undefined, so both tests must come
    // before the cast.
    if (device >= 2147483648.0f)
        return std::numeric_limits<int>::max();
    if (device <= -2147483648.0f)
        return std::numeric_limits<int>::min();
    return static_cast<int>(device);
}

// A point first has to lie in the segment's box grown by one, then its distance from the first end
// must nearly equal its projection on the segment. On (0,0)-(100,100) the point (50,40) has
// distance 64.03 and projection 63.64 and is a hit; (10,0) has 10 and 7.07 and is not. The
// sideways tolerance therefore grows with the distance from the first end.
bool IsPointOnSegment(int x, int y, int x1, int y1, int x2, int y2)
{
    // The grown box in 64 bits: the ends may lie at the integer limits.
    const std::int64_t left = std::int64_t{std::min(x1, x2)} - 1;
    const std::int64_t top = std::int64_t{std::min(y1, y2)} - 1;
    const std::int64_t right = std::int64_t{std::max(x1, x2)} + 1;
    const std::int64_t bottom = std::int64_t{std::max(y1, y2)} + 1;
    if (x < left || x >= right || y < top || y >= bottom)
        return false;
    const double dx = double(x2) - x1;
    const double dy = double(y2) - y1;
    const double len = std::sqrt(dx * dx + dy * dy);
    // Both ends coincide, and the box test alone has decided. This must stay ahead of the
    // divisions by the length.
    if (len == 0.0)
        return true;
    const double px = double(x) - x1;
    const double py = double(y) - y1;
    const double dist = std::sqrt(px * px + py * py);
    const double proj = (dy * py) / len + (dx * px) / len;
    return std::fabs(proj - dist) < 1.0;
}

// The square is half open: offsets from -4 to 3 are near, 4 is not.
bool IsPointNearPoint(int x, int y, int px, int py)
{
    const std::int64_t dx = std::int64_t{x} - px;
    const std::int64_t dy = std::int64_t{y} - py;
    return dx >= -4 && dx < 4 && dy >= -4 && dy < 4;
}

// Gives the last point two polylines share before they part, or nothing if one is empty or their
// starts differ. For (0,0),(10,0),(10,10) and (0,0),(4,0),(4,5) both head right, the shorter step
// leads to (4,0), and there the directions differ, so (4,0) is returned. If one line ends first,
// its end is the result.
std::optional<Pt> PartingPoint(const std::vector<Pt> &a, const std::vector<Pt> &b)
{
    if (a.empty() || b.empty() || !(a.front() == b.front()))
        return std::nullopt;
    // Walks both polylines together while they head the same way; points from a file may be
    // anywhere, so the steps are taken in 64 bits.
    struct Step
    {
        std::int64_t ux, uy, n; // direction reduced to lowest terms, and how many of it
    };
    const auto stepTo = [](std::int64_t px, std::int64_t py, const Pt &q) {
        const std::int64_t dx = q.x - px;
        const std::int64_t dy = q.y - py;
        std::int64_t g = std::gcd(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
        return Step{dx / g, dy / g, g};
    };
    std::int64_t px = a.front().x;
    std::int64_t py = a.front().y;
    std::size_t i = 1;
    std::size_t j = 1;
    for (;;) {
        // Passes vertices already reached, repeated ones included. This also guarantees stepTo() a
        // nonzero distance; otherwise the divisor would be 0.
        while (i < a.size() && a[i].x == px && a[i].y == py)
            ++i;
        while (j < b.size() && b[j].x == px && b[j].y == py)
            ++j;
        if (i == a.size() || j == b.size())
            break;
        const Step sa = stepTo(px, py, a[i]);
        const Step sb = stepTo(px, py, b[j]);
        if (sa.ux != sb.ux || sa.uy != sb.uy)
            break;
        // The shorter step lands exactly on a vertex of at least one line, so an index advances in
        // the next round and the loop ends. Whole multiples of the reduced direction leave no
        // rounding error.
        const std::int64_t n = std::min(sa.n, sb.n);
        px += sa.ux * n;
        py += sa.uy * n;
    }
    return Pt{static_cast<int>(px), static_cast<int>(py)};
}

namespace {

// The cuts are taken off after scaling, so they stay the same number of pixels at every zoom. With
// a scaled width of 600, offset 200 and cut 25, lx may run from 200 to 774.
bool InArea(int lx, int ly, Centring off, float zoom, int pages, int cutRight, int cutBottom)
{
    const int right = static_cast<int>(kPageWidth * zoom + off.x - cutRight);
    const int bottom = static_cast<int>(static_cast<float>(kPageHeight * pages) * zoom + off.y - cutBottom);
    return lx >= off.x && lx < right && ly >= off.y && ly < bottom;
}

} // namespace

bool InBlockArea(int lx, int ly, Centring off, float zoom, int pages)
{
    return InArea(lx, ly, off, zoom, pages, 25, 30);
}

bool InTextArea(int lx, int ly, Centring off, float zoom, int pages)
{
    return InArea(lx, ly, off, zoom, pages, 15, 10);
}

// Both borders are excluded, so a point exactly between two pages belongs to neither. Eight pages
// are tried whatever the project has; the caller compares the result with its own count.
std::optional<int> PageUnderPoint(int lx, int ly, Centring off, float zoom)
{
    const float pageH = kPageHeight * zoom;
    if (!(static_cast<float>(off.x) < lx && lx < off.x + kPageWidth * zoom))
        return std::nullopt;
    for (int k = 1; k <= 8; ++k) {
        if (off.y + (k - 1) * pageH < ly && ly < off.y + k * pageH)
            return k;
    }
    return std::nullopt;
}

// Picks the page with the greatest visible height. With pages 500 high, no offset, scroll 300 and
// a window 600 high, page 1 shows 200 and page 2 shows 400, so the result is 2. A tie keeps the
// upper page, and 1 is returned if no page is visible.
int PageInView(const ViewMapping &mapping)
{
    const Centring off = mapping.Offsets();
    const double pageHeight = kPageHeight * static_cast<double>(mapping.zoom);
    int page = 1;
    double most = 0;
    for (int k = 1; k <= mapping.pages; ++k) {
        const double top = off.y + (k - 1) * pageHeight - mapping.scrollY;
        const double shown =
            std::min(top + pageHeight, static_cast<double>(mapping.clientHeight)) - std::max(top, 0.0);
        if (shown > most) {
            most = shown;
            page = k;
        }
    }
    return page;
}

// Pins with flag 1 sit on the right edge at x + 60, those with flag 0 on the left edge at x. The
// general case with n = 4 puts pin 0 at the right at y + 30 and pins 1 to 3 at the left at y + 15,
// 30 and 45. Types 10 and 13 get one pin whatever n is.
std::vector<NewPin> PlacementPins(int type, int mode, int n, int x, int y)
{
    std::vector<NewPin> pins;
    const auto div = [](int a, int b) { return b == 0 ? 0 : a / b; };
    if (type == 10 || type == 13) {
        pins.push_back({"1", 0, x, y + 30});
        return pins;
    }
    if (type == 11 || type == 12) {
        for (int k = 1; k <= n; ++k)
            pins.push_back({std::to_string(k), 0, x, y + k * div(60, n + 1)});
        return pins;
    }
    const bool timer = type == 20;
    const bool counter = type == 21;
    const bool timer6 = timer && mode == 6;
    for (int k = 0; k < n; ++k) {
        if (k == 0) {
            int py = y + 30;
            if (timer6)
                py = y + 15;
            else if (timer || counter)
                py = y + 20;
            pins.push_back({"0", 1, x + 60, py});
        } else if (counter && k == 1) {
            pins.push_back({"1", 1, x + 60, y + 40});
        } else if (timer && k == 1) {
            pins.push_back({"1", 1, x + 60, timer6 ? y + 30 : y + 40});
        } else if (timer6 && k == 2) {
            pins.push_back({"2", 1, x + 60, y + 45});
        } else if (timer6) {
            // The first three pins are on the right, so the left ones are numbered from k - 2.
            // With n = 6 the step is 60 / 4 = 15, giving pins 1 to 3 at y + 15, 30 and 45.
            pins.push_back({std::to_string(k - 2), 0, x, y + (k - 2) * div(60, n - 2)});
        } else if (timer) {
            pins.push_back({std::to_string(k - 1), 0, x, y + (k - 1) * div(60, n - 1)});
        } else if (counter && mode == 7) {
            static constexpr double kSteps[] = {3.75, 15.0, 27.5, 40.0, 52.5};
            // The left pins start at k = 2, hence the shift of the index; those past the fifth
            // share the last position.
            const double step = (k - 2) < 5 ? kSteps[k - 2] : 52.5;
            pins.push_back({std::to_string(k - 1), 0, x, static_cast<int>(y + step)});
        } else if (counter) {
            pins.push_back({std::to_string(k - 1), 0, x, y + (k - 1) * div(60, n - 1)});
        } else {
            pins.push_back({std::to_string(k), 0, x, y + k * div(60, n)});
        }
    }
    return pins;
}

std::string TypePrefix(int type)
{
    switch (type) {
    case 2: return "I";
    case 3: return "Ai";
    case 4: return "HS-I";
    case 5: return "Q";
    case 6: return "X";
    case 7: return "Y";
    case 8: return "M";
    case 9: return "N";
    case 10: return "H";
    case 11: return "P";
    case 12: return "S";
    case 13: return "L";
    case 14: return "High";
    case 15: return "Low";
    default: return "B";
    }
}

std::optional<std::string> ItemCaptionText(int type)
{
    static const char *const kCaptions[] = {
        "Input",  "Analog Input", "1KHz Input", "Output", "X Input",   "Y Output", "Marker",
        "N marker", "HMI",       "PWM",        "Shift",  "Link",      "High",     "Low",
        "Pulse",  "RS Trigger",   "D",          "d",      "Timer",     "Counter",  "RTC",
        "Analog", "AND",          "AND(Edge)",  "NAND",   "NAND(Edge)", "OR",      "NOR",
        "XOR",    "NOT"};
    // Keeps type - 2 inside the 30 captions, whose order must follow the type numbers.
    if (type < 2 || type > 31)
        return std::nullopt;
    // The tag in the language in use; the English one when the library in use has none.
    const QString text = platform::LoadResString(IDS_HOVER_TAG_BASE + type);
    return text.isEmpty() ? std::string(kCaptions[type - 2]) : platform::FromUnicode(text);
}

// Pins count from 1 in the lists; one beyond its list gets the fallback, normally empty. For type
// 21 in mode 7, pin 4 gives "Up" and pin 5 "Low".
std::string PinHintText(int ownerType, int mode, int pin, const std::string &ownText)
{
    const auto pick = [pin](std::initializer_list<const char *> texts, const char *other = "") {
        int i = 1;
        for (const char *t : texts) {
            if (i++ == pin)
                return std::string(t);
        }
        return std::string(other);
    };
    switch (ownerType) {
    case 5: case 7: case 8: case 9: case 16: case 18: case 19:
    case 24: case 25: case 26: case 27: case 28: case 29: case 30: case 31:
        return ownText;
    case 10: case 13: case 22:
        return "En";
    case 11:
        return pick({"En", "Sw1", "Sw2", "Sw3"});
    case 12:
        return pick({"En", "CLK"});
    case 17:
        return pin == 1 ? "Set" : "Reset";
    case 20:
        if (mode == 6)
            return pick({"Trig", "Pre1", "Pre2"});
        if (mode == 0 || mode == 4)
            return pick({"En", "Pre", "Pre"});
        return pick({"En", "Res", "Pre"});
    case 21:
        if (mode == 6)
            return pick({"Cnt", "En", "Res", "Pre"});
        if (mode == 7)
            return pick({"Cnt", "En", "T", "Up"}, "Low");
        return pick({"Cnt", "Dir", "Res", "Pre"});
    case 23:
        return pick({"En", "Ax", (mode == 3 || mode == 4) ? "Pre" : "Ay", "Pre"});
    default:
        return "";
    }
}

// Limits a drag that crosses one edge and leaves the other axis as it was. With a top of 20 and a
// move of -30 the top would reach -10, so the move becomes -20. The first matching case wins; a
// move matching none, such as one past both left and top, gives no result.
std::optional<Pt> ClampSelectionMove(const DragBounds &bounds, Pt page, Pt logical, Centring off, float zoom,
                                     int pages)
{
    const float W = kPageWidth * zoom;
    const float H = static_cast<float>(kPageHeight * pages) * zoom;
    const float PW = W + off.x;
    const float PH = H + off.y;
    // Left and top are in page units and take the page move; bottom and right are in scaled units
    // and take the logical one. Mixing the two goes wrong at any zoom but 1.
    const int a = bounds.left + page.x;
    const int t = bounds.top + page.y;
    const int b = bounds.bottom + logical.y;
    const int r = bounds.right + logical.x;
    if (a > 0 && b > PH && r < PW)
        return Pt{page.x, static_cast<int>((H - bounds.bottom) / zoom)};
    if (b <= PH && t > 0 && r > PW)
        return Pt{static_cast<int>((W - bounds.right) / zoom), page.y};
    if (a > 0 && t < 0 && r <= PW)
        return Pt{page.x, -bounds.top};
    if (a < 0 && t >= 0 && b <= PH)
        return Pt{-bounds.left, page.y};
    if (a >= 0 && t >= 0 && b <= PH && r <= PW)
        return page;
    return std::nullopt;
}

// Refits the two bends after the start pin moved from O to P, with E as the fixed end. While the
// end stays on the same side of the pin, the bends are mostly kept and follow the move; when the
// side changes, the route is built anew.
Bends FollowStartPin(Bends b, Pt O, Pt P, int dx, int dy, Pt E)
{
    if (E.x < O.x) {
        if (E.x < P.x) {
            b.p0.x += dx;
        } else {
            // The end is now to the right, so the vertical leg goes halfway: P (100,50) and E
            // (140,90) give bends at (120,50) and (120,90).
            const int h = (E.x - P.x) / 2;
            b.p0 = {P.x + h, P.y};
            b.p1 = {P.x + h, E.y};
        }
    } else if (E.x < P.x) {
        // The end is now to the left, so the horizontal leg goes halfway: P (100,50) and E (60,90)
        // give bends at (100,70) and (60,70).
        const int v = (E.y - P.y) / 2;
        b.p0 = {P.x, P.y + v};
        b.p1 = {E.x, P.y + v};
    } else if (b.p0.x < P.x) {
        b.p0 = P;
        b.p1.x = P.x;
    } else {
        b.p0.y += dy;
    }
    return b;
}

// The counterpart for a moved end pin: S is the fixed start and P the new end, so p1 follows the
// pin where p0 did above.
Bends FollowEndPin(Bends b, Pt O, Pt P, int dx, int dy, Pt S)
{
    if (O.x < S.x) {
        if (P.x < S.x) {
            b.p1.x += dx;
        } else {
            const int h = (P.x - S.x) / 2;
            b.p0 = {S.x + h, S.y};
            b.p1 = {S.x + h, P.y};
        }
    } else if (P.x < S.x) {
        const int v = (P.y - S.y) / 2;
        b.p0 = {S.x, S.y + v};
        b.p1 = {P.x, S.y + v};
    } else if (b.p1.x < P.x) {
        b.p1.y += dy;
    } else {
        // The vertical leg would lie at or beyond the pin, so it is pulled back to the pin's own
        // x.
        b.p1 = P;
        b.p0.x = P.x;
    }
    return b;
}

} // namespace view
