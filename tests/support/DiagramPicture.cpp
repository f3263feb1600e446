#include "support/DiagramPicture.h"

#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"
#include "platform/Dc.h"
#include "model/ZoomSteps.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <unordered_map>

namespace picture {

namespace {

struct Piece
{
    CPoint a, b;
    int wire;
    bool bendAtB; // b is a bend of the wire, not the pin it ends at
};

bool Vertical(const Piece &p)
{
    return p.a.x == p.b.x;
}

std::string NameOf(const CWire &wire)
{
    return wire.m_strFrom + ">" + wire.m_strTo;
}

// Every straight piece of every wire as the view draws it: a wire without bends gets its default
// route at its first drawing. Two bends on one straight line draw no corner: the pieces that go on
// in one direction are one line, and pieces of no length draw nothing.
std::vector<Piece> Pieces(const CDiagram &d)
{
    std::vector<Piece> pieces;
    for (int w = 0; w < d.m_wires.GetCount(); ++w) {
        const CWire &wire = d.m_wires[w];
        const CPinInfo *pFrom = d.m_pins.FindById(wire.m_nFromPin);
        const CPinInfo *pTo = d.m_pins.FindById(wire.m_nToPin);
        if (!pFrom || !pTo)
            continue;
        const std::vector<CPoint> path = wire.PathBetween(*pFrom, *pTo);
        const std::size_t first = pieces.size();
        for (std::size_t k = 0; k + 1 < path.size(); ++k) {
            const Piece piece{path[k], path[k + 1], w, true};
            if (piece.a == piece.b)
                continue;
            if (pieces.size() > first) {
                Piece &last = pieces.back();
                const bool onward = Vertical(last) == Vertical(piece) && last.b == piece.a &&
                                    (Vertical(piece) ? (last.a.y < last.b.y) == (piece.a.y < piece.b.y)
                                                     : (last.a.x < last.b.x) == (piece.a.x < piece.b.x));
                if (onward) {
                    last.b = piece.b;
                    continue;
                }
            }
            pieces.push_back(piece);
        }
        if (pieces.size() > first)
            pieces.back().bendAtB = false;
    }
    return pieces;
}

bool Inside(int v, int a, int b)
{
    return v > std::min(a, b) && v < std::max(a, b);
}

// Length of the overlap of the stretches a0..a1 and b0..b1, negative when they are apart.
int Overlap(int a0, int a1, int b0, int b1)
{
    return std::min(std::max(a0, a1), std::max(b0, b1)) - std::max(std::min(a0, a1), std::min(b0, b1));
}

bool Meet(const Piece &s, const Piece &t)
{
    if (Vertical(s) && Vertical(t) && s.a.x == t.a.x)
        return Overlap(s.a.y, s.b.y, t.a.y, t.b.y) >= 0;
    if (!Vertical(s) && !Vertical(t) && s.a.y == t.a.y)
        return Overlap(s.a.x, s.b.x, t.a.x, t.b.x) >= 0;
    return false;
}

bool SameNet(const CDiagram &d, const Piece &s, const Piece &t)
{
    return d.m_wires[s.wire].m_nFromPin == d.m_wires[t.wire].m_nFromPin;
}

bool Intersect(const CRect &a, const CRect &b)
{
    return std::max(a.left, b.left) < std::min(a.right, b.right) &&
           std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

bool Between(int v, int a, int b)
{
    return v >= std::min(a, b) && v <= std::max(a, b);
}

// Whether the run passes through the box or along one of its edges.
bool Meets(const Piece &p, const CRect &r)
{
    if (Vertical(p))
        return Between(p.a.x, r.left, r.right) && Overlap(p.a.y, p.b.y, r.top, r.bottom) >= 0;
    return Between(p.a.y, r.top, r.bottom) && Overlap(p.a.x, p.b.x, r.left, r.right) >= 0;
}

std::string PinName(const CPinInfo &pin)
{
    return "pin " + pin.m_strPin + " of " + pin.m_strOwner;
}

// The texts a block draws around itself: every one of them, and its value caption alone (empty
// when it draws none).
struct Texts
{
    std::vector<CRect> all;
    CRect caption;
};
using TextsOf = std::function<Texts(const CItemBase &)>;

Texts TextsAtZoomOne(const CItemBase &item)
{
    return {modeldraw::TextBoxes(item), modeldraw::CaptionBox(item)};
}

} // namespace

std::vector<std::string> FalseJoins(const CDiagram &d)
{
    std::vector<std::string> joins;
    const std::vector<Piece> pieces = Pieces(d);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            if (!SameNet(d, pieces[i], pieces[j]) && Meet(pieces[i], pieces[j]))
                joins.push_back(NameOf(d.m_wires[pieces[i].wire]) + " / " +
                                NameOf(d.m_wires[pieces[j].wire]));
        }
    }
    return joins;
}

std::vector<std::string> FalseContacts(const CDiagram &d)
{
    std::vector<std::string> found;
    const std::vector<Piece> pieces = Pieces(d);
    for (const Piece &p : pieces) {
        const CWire &wire = d.m_wires[p.wire];
        const std::string name = NameOf(wire);
        for (int i = 0; i < d.m_items.GetCount(); ++i) {
            const CItemBase &item = *d.m_items[i];
            const int right = item.m_nX + item.Width();
            const int bottom = item.m_nY + item.Height();
            const bool through =
                Vertical(p) ? Inside(p.a.x, item.m_nX, right) && Overlap(p.a.y, p.b.y, item.m_nY, bottom) > 0
                            : Inside(p.a.y, item.m_nY, bottom) && Overlap(p.a.x, p.b.x, item.m_nX, right) > 0;
            if (through)
                found.push_back(name + ": through " + item.m_strName);
        }
        // The tips of the pins the wire does not join: a run or a bend this near one reads as
        // wired to it.
        for (const CPinInfo &pin : d.m_pins) {
            if (pin.m_nId == wire.m_nFromPin || pin.m_nId == wire.m_nToPin)
                continue;
            const bool over = !(p.a == p.b) && (Vertical(p) ? std::abs(pin.m_nX - p.a.x) < kReadableGap &&
                                                                  Between(pin.m_nY, p.a.y, p.b.y)
                                                            : std::abs(pin.m_nY - p.a.y) < kReadableGap &&
                                                                  Between(pin.m_nX, p.a.x, p.b.x));
            if (over)
                found.push_back(name + ": over " + PinName(pin));
            if (p.bendAtB && std::abs(pin.m_nX - p.b.x) < kReadableGap && std::abs(pin.m_nY - p.b.y) < kReadableGap)
                found.push_back(name + ": corner by " + PinName(pin));
        }
        for (const Piece &o : pieces) {
            if (SameNet(d, p, o))
                continue;
            const CWire &other = d.m_wires[o.wire];
            for (const CPoint &end : {p.a, p.b}) {
                const bool onOther = Vertical(o) ? end.x == o.a.x && Inside(end.y, o.a.y, o.b.y)
                                                 : end.y == o.a.y && Inside(end.x, o.a.x, o.b.x);
                if (onOther || end == o.a || end == o.b)
                    found.push_back(name + ": corner on " + NameOf(other));
            }
        }
    }
    return found;
}

std::vector<std::string> Bundles(const CDiagram &d)
{
    std::vector<std::string> found;
    const std::vector<Piece> pieces = Pieces(d);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const Piece &s = pieces[i];
        if (s.a == s.b)
            continue;
        for (std::size_t j = i + 1; j < pieces.size(); ++j) {
            const Piece &t = pieces[j];
            if (t.a == t.b || Vertical(s) != Vertical(t) || SameNet(d, s, t))
                continue;
            const int gap = Vertical(s) ? std::abs(s.a.x - t.a.x) : std::abs(s.a.y - t.a.y);
            const int along =
                Vertical(s) ? Overlap(s.a.y, s.b.y, t.a.y, t.b.y) : Overlap(s.a.x, s.b.x, t.a.x, t.b.x);
            // Runs on one line that end a few units apart read as one wire too.
            if (gap < kReadableGap && along > -kReadableGap)
                found.push_back(NameOf(d.m_wires[s.wire]) + " / " + NameOf(d.m_wires[t.wire]) + ": " +
                                std::to_string(gap) + " apart");
        }
    }
    return found;
}

std::vector<std::string> Undrawn(const CDiagram &d)
{
    std::vector<std::string> found;
    for (const CWire &wire : d.m_wires) {
        if (!d.m_pins.FindById(wire.m_nFromPin) || !d.m_pins.FindById(wire.m_nToPin))
            found.push_back(NameOf(wire) + ": a pin it joins is missing");
    }
    return found;
}

namespace {

std::vector<std::string> OnPageBoundaries(const CDiagram &d, const TextsOf &textsOf)
{
    std::vector<std::string> found;
    const int page = g_nPageHeight;
    const int last = d.m_nPages * page;
    for (int i = 0; i < d.m_items.GetCount(); ++i) {
        const CItemBase &item = *d.m_items[i];
        int top = item.m_nY;
        int bottom = item.m_nY + item.Height();
        int left = item.m_nX;
        int right = item.m_nX + item.Width();
        for (const CRect &text : textsOf(item).all) {
            top = std::min(top, text.top);
            bottom = std::max(bottom, text.bottom);
            left = std::min(left, text.left);
            right = std::max(right, text.right);
        }
        const std::string where = item.m_strName + ": " + std::to_string(top) + " to " + std::to_string(bottom);
        if (top < 0 || left <= 0 || right >= g_nPageWidth || top / page != (bottom - 1) / page)
            found.push_back(where);
        else if (bottom > diagram::PageBlockArea(top / page).bottom)
            found.push_back(where + ", in the strip the printed title block covers");
        if (bottom > last)
            found.push_back(where + ", below the last page's edge at " + std::to_string(last));
    }
    for (const Piece &p : Pieces(d)) {
        for (const CPoint &end : {p.a, p.b}) {
            if (end.x < 0 || end.x > g_nPageWidth || end.y < 0 || end.y > last)
                found.push_back(NameOf(d.m_wires[p.wire]) + ": off the pages at (" + std::to_string(end.x) + ", " +
                                std::to_string(end.y) + ")");
        }
        if (p.a == p.b)
            continue;
        if (Vertical(p)) {
            for (const int edge : {0, g_nPageWidth}) {
                if (std::abs(p.a.x - edge) < kReadableGap)
                    found.push_back(NameOf(d.m_wires[p.wire]) + ": along the frame at x " + std::to_string(edge));
            }
            continue;
        }
        const int nearest = (p.a.y + page / 2) / page * page;
        if (std::abs(p.a.y - nearest) < kReadableGap)
            found.push_back(NameOf(d.m_wires[p.wire]) + ": along the boundary at " + std::to_string(nearest));
    }
    return found;
}

std::vector<std::string> Overlaps(const CDiagram &d, const TextsOf &textsOf)
{
    std::vector<std::string> found;
    const auto boxesOf = [&](const CItemBase &item) {
        std::vector<CRect> boxes = textsOf(item).all;
        boxes.push_back({item.m_nX, item.m_nY, item.m_nX + item.Width(), item.m_nY + item.Height()});
        return boxes;
    };
    std::vector<std::vector<CRect>> boxes;
    for (int i = 0; i < d.m_items.GetCount(); ++i)
        boxes.push_back(boxesOf(*d.m_items[i]));
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const bool overlap = std::any_of(boxes[i].begin(), boxes[i].end(), [&](const CRect &a) {
                return std::any_of(boxes[j].begin(), boxes[j].end(), [&](const CRect &b) { return Intersect(a, b); });
            });
            if (overlap)
                found.push_back(d.m_items[static_cast<int>(i)]->m_strName + " and " +
                                d.m_items[static_cast<int>(j)]->m_strName + " overlap");
        }
    }
    return found;
}

std::vector<std::string> CaptionsOverNames(const CDiagram &d, const TextsOf &textsOf)
{
    std::vector<std::string> found;
    for (int i = 0; i < d.m_items.GetCount(); ++i) {
        const CItemBase &item = *d.m_items[i];
        const CRect caption = textsOf(item).caption;
        if (caption.bottom <= caption.top)
            continue;
        for (int j = 0; j < d.m_items.GetCount(); ++j) {
            const CItemBase &other = *d.m_items[j];
            if (j == i)
                continue;
            std::vector<CRect> covered = textsOf(other).all;
            covered.push_back(
                {other.m_nX, other.m_nY, other.m_nX + other.Width(), other.m_nY + other.Height()});
            for (const CRect &r : covered) {
                if (Intersect(caption, r)) {
                    found.push_back(item.m_strName + "'s caption over " + other.m_strName);
                    break;
                }
            }
        }
    }
    return found;
}

std::vector<std::string> WiresThroughCaptions(const CDiagram &d, const TextsOf &textsOf)
{
    std::vector<std::string> found;
    const std::vector<Piece> pieces = Pieces(d);
    for (int i = 0; i < d.m_items.GetCount(); ++i) {
        const CItemBase &item = *d.m_items[i];
        for (const CRect &text : textsOf(item).all) {
            for (const Piece &p : pieces) {
                if (!(p.a == p.b) && Meets(p, text))
                    found.push_back(NameOf(d.m_wires[p.wire]) + ": through " + item.m_strName + "'s text at (" +
                                    std::to_string(text.left) + ", " + std::to_string(text.top) + ")");
            }
        }
    }
    return found;
}

std::vector<std::string> AllFaults(const CDiagram &d, const TextsOf &textsOf)
{
    std::vector<std::string> all;
    const auto add = [&all](const std::vector<std::string> &found) { all.insert(all.end(), found.begin(), found.end()); };
    add(FalseJoins(d));
    add(FalseContacts(d));
    add(Bundles(d));
    add(OnPageBoundaries(d, textsOf));
    add(Overlaps(d, textsOf));
    add(CaptionsOverNames(d, textsOf));
    add(WiresThroughCaptions(d, textsOf));
    add(Undrawn(d));
    return all;
}

} // namespace

std::vector<std::string> OnPageBoundaries(const CDiagram &d)
{
    return OnPageBoundaries(d, TextsAtZoomOne);
}

std::vector<std::string> Overlaps(const CDiagram &d)
{
    return Overlaps(d, TextsAtZoomOne);
}

std::vector<std::string> CaptionsOverNames(const CDiagram &d)
{
    return CaptionsOverNames(d, TextsAtZoomOne);
}

std::vector<std::string> WiresThroughCaptions(const CDiagram &d)
{
    return WiresThroughCaptions(d, TextsAtZoomOne);
}

std::vector<std::string> Faults(const CDiagram &d)
{
    return AllFaults(d, TextsAtZoomOne);
}

namespace {

// A page unit where the view draws it, as an offset from the view's origin: the scroll position
// and the page's centring move every point by the same whole pixels.
int Pixel(int v, float zoom)
{
    return modeldraw::Trunc(static_cast<double>(zoom) * v);
}

// The boxes of the inked pixels of a block's texts as the zoom draws them: the block drawn alone
// on white, what lies above its picture (name and comment) and what lies below (the value
// caption), in view pixels. Empty boxes are left out.
std::vector<CRect> InkedTexts(const CItemBase &item, float zoom)
{
    std::unique_ptr<CItemBase> copy = item.Clone();
    if (!copy)
        return {};
    copy->m_bSelected = 0;
    const CRect footprint = modeldraw::Footprint(item);
    // Room around the footprint: a smaller zoom draws texts wider than their logical boxes.
    const int margin = 200;
    const int left = Pixel(footprint.left - margin, zoom);
    const int top = Pixel(footprint.top - margin, zoom);
    const int width = Pixel(footprint.right + margin, zoom) - left + 1;
    const int height = Pixel(footprint.bottom + margin, zoom) - top + 1;
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CDC dc(painter);
        copy->Draw(&dc, 0, 0, left, top, zoom);
    }
    const int squareTop = Pixel(item.m_nY, zoom) - top;
    const int squareBottom = squareTop + modeldraw::Trunc(static_cast<double>(zoom) * item.Height());
    CRect above{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    CRect below = above;
    for (int y = 0; y < height; ++y) {
        if (y >= squareTop && y < squareBottom)
            continue;
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        CRect &box = y < squareTop ? above : below;
        for (int x = 0; x < width; ++x) {
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                continue;
            box.left = std::min(box.left, x + left);
            box.top = std::min(box.top, y + top);
            box.right = std::max(box.right, x + left);
            box.bottom = std::max(box.bottom, y + top);
        }
    }
    std::vector<CRect> boxes;
    for (const CRect &box : {above, below}) {
        if (box.left <= box.right)
            boxes.push_back(box);
    }
    return boxes;
}

std::string Zoomed(float zoom, const std::string &text)
{
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "at %.4g: ", static_cast<double>(zoom));
    return prefix + text;
}

} // namespace

std::vector<std::string> FaultsAtZoom(const CDiagram &d, float zoom)
{
    std::vector<std::string> found;
    // The readable gap as the zoom draws it, and at least one clear pixel between.
    const int gap = std::max(2, static_cast<int>(std::floor(kReadableGap * static_cast<double>(zoom))));
    // Texts drawn too small to read are blots nobody reads as touched.
    const std::vector<float> &readable = modeldraw::ReadableZoomSteps();
    std::vector<std::pair<std::string, std::vector<CRect>>> texts;
    if (std::find(readable.begin(), readable.end(), zoom) != readable.end()) {
        for (int i = 0; i < d.m_items.GetCount(); ++i)
            texts.emplace_back(d.m_items[i]->m_strName, InkedTexts(*d.m_items[i], zoom));
    }
    for (const Piece &p : Pieces(d)) {
        const CWire &wire = d.m_wires[p.wire];
        const std::string name = NameOf(wire);
        const CPoint a{Pixel(p.a.x, zoom), Pixel(p.a.y, zoom)};
        const CPoint b{Pixel(p.b.x, zoom), Pixel(p.b.y, zoom)};
        if (a == b)
            continue;
        const bool vertical = a.x == b.x;
        for (const CPinInfo &pin : d.m_pins) {
            if (pin.m_nId == wire.m_nFromPin || pin.m_nId == wire.m_nToPin)
                continue;
            const CPoint tip{Pixel(pin.m_nX, zoom), Pixel(pin.m_nY, zoom)};
            const bool beside = vertical ? std::abs(tip.x - a.x) < gap && Between(tip.y, a.y, b.y)
                                         : std::abs(tip.y - a.y) < gap && Between(tip.x, a.x, b.x);
            if (beside)
                found.push_back(Zoomed(zoom, name + ": beside " + PinName(pin)));
            if (p.bendAtB && std::abs(tip.x - b.x) < gap && std::abs(tip.y - b.y) < gap)
                found.push_back(Zoomed(zoom, name + ": corner by " + PinName(pin)));
        }
        for (const auto &[owner, boxes] : texts) {
            for (CRect box : boxes) {
                // Touching the letters is as bad as crossing them: one clear pixel between.
                box.InflateRect(1, 1);
                const bool meets = vertical ? Between(a.x, box.left, box.right) && Overlap(a.y, b.y, box.top, box.bottom) >= 0
                                            : Between(a.y, box.top, box.bottom) && Overlap(a.x, b.x, box.left, box.right) >= 0;
                if (meets)
                    found.push_back(Zoomed(zoom, name + ": through " + owner + "'s text"));
            }
        }
    }
    return found;
}

std::vector<std::string> FaultsAtEveryZoom(const CDiagram &d)
{
    std::vector<std::string> all;
    for (const float zoom : modeldraw::ZoomSteps()) {
        const std::vector<std::string> found = FaultsAtZoom(d, zoom);
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

namespace {

int PageOf(int y)
{
    // Floor division: a point above the first page is on no page of the diagram.
    return y >= 0 ? y / g_nPageHeight : -1 - (-y - 1) / g_nPageHeight;
}

const CItemBase *ItemNamed(const CDiagram &d, const std::string &name)
{
    const int n = d.m_items.FindByName(name);
    return n < 0 ? nullptr : d.m_items.GetAt(n);
}

bool IsHalf(const CItemBase &item)
{
    return item.m_nType == ITEM_SPLIT;
}

} // namespace

std::vector<std::string> CrossPageWires(const CDiagram &d)
{
    std::vector<std::string> found;
    for (const CWire &wire : d.m_wires) {
        const CPinInfo *pFrom = d.m_pins.FindById(wire.m_nFromPin);
        const CPinInfo *pTo = d.m_pins.FindById(wire.m_nToPin);
        if (!pFrom || !pTo)
            continue;
        const int from = PageOf(pFrom->m_nY);
        const int to = PageOf(pTo->m_nY);
        if (from != to)
            found.push_back(NameOf(wire) + ": from page " + std::to_string(from + 1) + " to page " +
                            std::to_string(to + 1) + " without a junction pair");
    }
    for (const Piece &p : Pieces(d)) {
        if (!Vertical(p))
            continue;
        const int top = std::min(p.a.y, p.b.y);
        const int bottom = std::max(p.a.y, p.b.y);
        // A page line strictly between the run's ends: the run is cut by the printed sheets' edge.
        const int line = (PageOf(top) + 1) * g_nPageHeight;
        if (line < bottom)
            found.push_back(NameOf(d.m_wires[p.wire]) + ": a run across the page line at " + std::to_string(line));
    }
    return found;
}

std::vector<std::string> HalvesApart(const CDiagram &d)
{
    std::vector<std::string> found;
    const int column = diagram::LayoutColumnStep();
    const int row = diagram::LayoutRowStep();
    // Whether the pin "inner" of a half stands beside the pin "outer" of the block it joins: on
    // the same page, the exit half's pin left of the input it feeds (the entry half's right of its
    // source's output), within a column step across and a row step up or down.
    const auto beside = [&](const CPinInfo &left, const CPinInfo &right) {
        const int dx = right.m_nX - left.m_nX;
        return PageOf(left.m_nY) == PageOf(right.m_nY) && dx >= 0 && dx <= column &&
               std::abs(right.m_nY - left.m_nY) <= row;
    };
    for (int i = 0; i < d.m_items.GetCount(); ++i) {
        const CItemBase &half = *d.m_items[i];
        if (!IsHalf(half))
            continue;
        const std::string &name = half.m_strName;
        if (!ItemNamed(d, diagram::JunctionPartnerName(name)))
            found.push_back(name + ": its partner " + diagram::JunctionPartnerName(name) + " is missing");
        const bool entry = diagram::LeadingNumber(name) % 2 == 1;
        int nWires = 0;
        for (const CWire &wire : d.m_wires) {
            const CPinInfo *pFrom = d.m_pins.FindById(wire.m_nFromPin);
            const CPinInfo *pTo = d.m_pins.FindById(wire.m_nToPin);
            if (!pFrom || !pTo || (entry ? pTo->m_strOwner : pFrom->m_strOwner) != name)
                continue;
            ++nWires;
            const CPinInfo &other = entry ? *pFrom : *pTo;
            if (!beside(*pFrom, *pTo))
                found.push_back(name + ": " + (entry ? "entry half apart from its source " : "exit half apart from ") +
                                other.m_strOwner + " (" + std::to_string(pTo->m_nX - pFrom->m_nX) + ", " +
                                std::to_string(pTo->m_nY - pFrom->m_nY) + ")");
        }
        if (nWires == 0)
            found.push_back(name + ": joins no block");
        for (int j = i + 1; j < d.m_items.GetCount(); ++j) {
            const CItemBase &other = *d.m_items[j];
            if (IsHalf(other) &&
                Intersect({half.m_nX, half.m_nY, half.m_nX + half.Width(), half.m_nY + half.Height()},
                          {other.m_nX, other.m_nY, other.m_nX + other.Width(), other.m_nY + other.Height()}))
                found.push_back(name + " and " + other.m_strName + " on one spot");
        }
    }
    return found;
}

namespace {

// The program's depth in blocks: the most blocks on one path along its wires, a junction pair read
// as the wire it carries. A loop (which a program cannot hold) counts once round.
int ProgramDepth(const CDiagram &d)
{
    const int n = d.m_items.GetCount();
    std::unordered_map<std::string, int> index;
    for (int i = 0; i < n; ++i)
        index.emplace(d.m_items[i]->m_strName, i);
    std::vector<std::vector<int>> feeders(static_cast<std::size_t>(n));
    for (const CPinInfo &pin : d.m_pins) {
        if (!pin.IsInput() || pin.m_strPeer.empty())
            continue;
        const auto to = index.find(pin.m_strOwner);
        const auto from = index.find(pin.m_strPeer);
        if (to != index.end() && from != index.end())
            feeders[static_cast<std::size_t>(to->second)].push_back(from->second);
    }
    // An exit half is fed by its entry half.
    for (int i = 0; i < n; ++i) {
        const CItemBase &item = *d.m_items[i];
        if (IsHalf(item) && diagram::LeadingNumber(item.m_strName) % 2 == 0) {
            const auto entry = index.find(diagram::JunctionPartnerName(item.m_strName));
            if (entry != index.end())
                feeders[static_cast<std::size_t>(i)].push_back(entry->second);
        }
    }
    std::vector<int> depth(static_cast<std::size_t>(n), -1); // -2 while being counted
    std::function<int(int)> depthOf = [&](int i) {
        int &mine = depth[static_cast<std::size_t>(i)];
        if (mine >= 0)
            return mine;
        if (mine == -2)
            return 0;
        mine = -2;
        int deepest = 0;
        for (const int f : feeders[static_cast<std::size_t>(i)])
            deepest = std::max(deepest, depthOf(f));
        const int own = IsHalf(*d.m_items[i]) ? 0 : 1;
        depth[static_cast<std::size_t>(i)] = deepest + own;
        return deepest + own;
    };
    int deepest = 0;
    for (int i = 0; i < n; ++i)
        deepest = std::max(deepest, depthOf(i));
    return deepest;
}

} // namespace

int PageBound(const CDiagram &d)
{
    // A page of the layout's grid has 8 columns by 5 rows. A layered layout leaves cells empty where
    // a level is narrower than its band's widest, but folding a wide level over further columns and
    // packing bands one under the other keeps at least half of each page's cells in use: so
    // ceil(blocks / 20) pages. Each band of levels (up to eight columns of them) may leave the foot
    // of a page empty when the next band does not fit under it: a page more for each band. Junction
    // halves stand beside the blocks they join and are not counted. With the figures the layout
    // gave before this check: 117 blocks about 30 levels deep may take 6 + 4 = 10 pages, not the
    // 12 to 15 it took while three held them; the largest model's biggest program (205 blocks, 11
    // levels) 11 + 2 = 13, not 15; a fan-out of 50 gates (101 blocks) 6 + 1 = 7, not 9. Chains are
    // deep and narrow: 80 gates may take 5 + 11 pages, which a band layout meets by far.
    int nBlocks = 0;
    for (const auto &pItem : d.m_items)
        nBlocks += IsHalf(*pItem) ? 0 : 1;
    const int nBands = (ProgramDepth(d) + 7) / 8;
    return (nBlocks + 19) / 20 + nBands;
}

std::vector<std::string> PageCount(const CDiagram &d)
{
    std::vector<std::string> found;
    int reached = 0;
    std::vector<int> blocksOnPage(static_cast<std::size_t>(std::max(d.m_nPages, 0)), 0);
    for (const auto &pItem : d.m_items) {
        const CRect footprint = modeldraw::Footprint(*pItem);
        reached = std::max(reached, PageOf(footprint.bottom - 1) + 1);
        const int page = PageOf(footprint.top);
        if (page >= 0 && page < d.m_nPages)
            ++blocksOnPage[static_cast<std::size_t>(page)];
    }
    const std::string pages = std::to_string(d.m_nPages) + " pages";
    if (reached > d.m_nPages)
        found.push_back(pages + ", but a block reaches page " + std::to_string(reached));
    if (reached < d.m_nPages)
        found.push_back(pages + ", but the blocks reach only page " + std::to_string(reached));
    for (std::size_t p = 0; p < blocksOnPage.size() && p + 1 < static_cast<std::size_t>(reached); ++p) {
        if (blocksOnPage[p] == 0)
            found.push_back("page " + std::to_string(p + 1) + " holds no block");
    }
    const int bound = PageBound(d);
    if (d.m_nPages > bound)
        found.push_back(pages + " where " + std::to_string(bound) + " hold the blocks");
    return found;
}

namespace {

// The scale the printed page is measured at: a sheet drawn about twice the diagram's size, as a
// print preview or a low-resolution printer draws it. The printed block face follows the scale.
constexpr float kPrintScale = 2.0f;

// The printed texts of a block (comment and name above its picture, a junction half's number as
// well), one box per line of letters as inked, in diagram units. The printer draws each text line
// in the block face at the sheet's scale; the boxes are read from the pixels, not from the logical
// character cells, as the sheet shows them.
std::vector<CRect> PrintedTexts(const CItemBase &item)
{
    std::unique_ptr<CItemBase> copy = item.Clone();
    if (!copy)
        return {};
    copy->m_bSelected = 0;
    copy->m_bPageMode = 0;
    const std::size_t longest = std::max(item.m_strName.size(), item.m_strComment.size());
    const int side = 40 + 8 * static_cast<int>(std::min<std::size_t>(longest, 256));
    const float s = kPrintScale;
    const int left = Pixel(item.m_nX - side, s);
    const int top = Pixel(item.m_nY - 64, s);
    const int width = Pixel(item.m_nX + 60 + side, s) - left + 1;
    // Down to the picture's top edge: the printer draws texts only above it.
    const int height = Pixel(item.m_nY, s) - top;
    if (width <= 0 || height <= 0)
        return {};
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        CDC dc(painter, true);
        copy->DrawPrint(&dc, 0, 0, left, top, s);
    }
    std::vector<CRect> lines;
    CRect band{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    const auto close = [&] {
        if (band.left <= band.right)
            lines.push_back({static_cast<int>(std::floor((band.left + left) / s)),
                             static_cast<int>(std::floor((band.top + top) / s)),
                             static_cast<int>(std::ceil((band.right + left + 1) / s)),
                             static_cast<int>(std::ceil((band.bottom + top + 1) / s))});
        band = {INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    };
    for (int y = 0; y < height; ++y) {
        const QRgb *line = reinterpret_cast<const QRgb *>(image.constScanLine(y));
        bool inked = false;
        for (int x = 0; x < width; ++x) {
            if ((line[x] & 0xFFFFFF) == 0xFFFFFF)
                continue;
            inked = true;
            band.left = std::min(band.left, x);
            band.right = std::max(band.right, x);
        }
        if (inked) {
            band.top = std::min(band.top, y);
            band.bottom = std::max(band.bottom, y);
        } else {
            close();
        }
    }
    close();
    return lines;
}

// Where the printer draws a block's picture: its picture from the base library on a 60-unit
// square, and the pictures the blocks draw themselves (a junction half's among them) on the
// block's own size.
CRect PrintedPicture(const CItemBase &item)
{
    const int side = item.PictureId() != 0 ? 60 : 0;
    return {item.m_nX, item.m_nY, item.m_nX + std::max(side, item.Width()), item.m_nY + std::max(side, item.Height())};
}

std::string Coordinates(const CRect &r)
{
    return "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ")";
}

} // namespace

std::vector<std::string> PrintedTextsOverlap(const CDiagram &d)
{
    std::vector<std::string> found;
    // On the screen: the picture and every text at each zoom step within the page's sides.
    for (const auto &pItem : d.m_items) {
        for (const float zoom : modeldraw::ZoomSteps()) {
            CRect box{pItem->m_nX, pItem->m_nY, pItem->m_nX + pItem->Width(), pItem->m_nY + pItem->Height()};
            for (const CRect &text : modeldraw::TextBoxesAtZoom(*pItem, zoom)) {
                box.left = std::min(box.left, text.left);
                box.right = std::max(box.right, text.right);
            }
            if (box.left <= 0 || box.right >= g_nPageWidth) {
                found.push_back(Zoomed(zoom, pItem->m_strName + ": " + std::to_string(box.left) + " to " +
                                                 std::to_string(box.right) + ", past the page's side"));
                break;
            }
        }
    }
    // On paper.
    std::vector<std::vector<CRect>> printed;
    for (const auto &pItem : d.m_items)
        printed.push_back(PrintedTexts(*pItem));
    for (int i = 0; i < d.m_items.GetCount(); ++i) {
        const CItemBase &item = *d.m_items[i];
        for (const CRect &text : printed[static_cast<std::size_t>(i)]) {
            if (text.left <= 0 || text.right >= g_nPageWidth)
                found.push_back("printed: " + item.m_strName + "'s text at " + Coordinates(text) +
                                " past the page's side");
            for (int j = 0; j < d.m_items.GetCount(); ++j) {
                if (j == i)
                    continue;
                const CItemBase &other = *d.m_items[j];
                if (Intersect(text, PrintedPicture(other)))
                    found.push_back("printed: " + item.m_strName + "'s text at " + Coordinates(text) + " over " +
                                    other.m_strName + "'s picture");
                if (j < i)
                    continue;
                for (const CRect &otherText : printed[static_cast<std::size_t>(j)]) {
                    if (Intersect(text, otherText))
                        found.push_back("printed: " + item.m_strName + "'s text at " + Coordinates(text) + " over " +
                                        other.m_strName + "'s at " + Coordinates(otherText));
                }
            }
        }
    }
    return found;
}

std::vector<std::string> PageFaults(const CDiagram &d)
{
    std::vector<std::string> all;
    for (const auto &check : {CrossPageWires, HalvesApart, PageCount, PrintedTextsOverlap}) {
        const std::vector<std::string> found = check(d);
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

int CheckedWires(const CDiagram &d)
{
    return d.m_wires.GetCount() - static_cast<int>(Undrawn(d).size());
}

} // namespace picture
