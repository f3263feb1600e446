#include "support/DiagramPicture.h"

#include "model/DrawHelpers.h"

#include <algorithm>
#include <cstdlib>

namespace picture {

namespace {

struct Piece
{
    CPoint a, b;
    int wire;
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
// route at its first drawing.
std::vector<Piece> Pieces(const CDiagram &d)
{
    std::vector<Piece> pieces;
    for (int w = 0; w < d.m_wires.GetCount(); ++w) {
        CWire wire = d.m_wires[w];
        const CPinInfo *pFrom = d.m_pins.FindById(wire.m_nFromPin);
        const CPinInfo *pTo = d.m_pins.FindById(wire.m_nToPin);
        if (!pFrom || !pTo)
            continue;
        if (wire.m_points.empty())
            wire.ApplyDefaultRoute(*pFrom, *pTo);
        wire.FollowMovedPins(*pFrom, *pTo);
        CPoint last{pFrom->m_nX, pFrom->m_nY};
        for (const CPoint &p : wire.m_points) {
            pieces.push_back({last, p, w});
            last = p;
        }
        pieces.push_back({last, {pTo->m_nX, pTo->m_nY}, w});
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

// The name, and the comment when there is one, centred above the block at 8 units a character.
std::vector<CRect> TextsAbove(const CItemBase &item)
{
    std::vector<CRect> texts;
    const auto centred = [&](const std::string &text, int nAbove) {
        const int width = 8 * static_cast<int>(text.size());
        const int left = item.m_nX + (item.Width() - width) / 2;
        texts.push_back({left, item.m_nY - nAbove, left + width, item.m_nY - nAbove + 16});
    };
    const bool junction = item.m_nType == ITEM_SPLIT;
    if (!junction)
        centred(item.m_strName, 16);
    if (!item.m_strComment.empty())
        centred(item.m_strComment, junction ? 16 : 32);
    return texts;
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
        if (Vertical(p)) {
            for (const CPinInfo &pin : d.m_pins) {
                if (std::abs(pin.m_nX - p.a.x) < kReadableGap && Inside(pin.m_nY, p.a.y, p.b.y))
                    found.push_back(name + ": over pin " + pin.m_strPin + " of " + pin.m_strOwner);
            }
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

std::vector<std::string> OnPageBoundaries(const CDiagram &d)
{
    std::vector<std::string> found;
    const int page = g_nPageHeight;
    for (int i = 0; i < d.m_items.GetCount(); ++i) {
        const CItemBase &item = *d.m_items[i];
        int top = item.m_nY;
        for (const CRect &text : TextsAbove(item))
            top = std::min(top, text.top);
        const int bottom = std::max(item.m_nY + item.Height(), modeldraw::CaptionBox(item).bottom);
        const int right = item.m_nX + item.Width();
        if (top < 0 || item.m_nX <= 0 || right >= g_nPageWidth || top / page != (bottom - 1) / page)
            found.push_back(item.m_strName + ": " + std::to_string(top) + " to " + std::to_string(bottom));
    }
    for (const Piece &p : Pieces(d)) {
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

std::vector<std::string> CaptionsOverNames(const CDiagram &d)
{
    std::vector<std::string> found;
    for (int i = 0; i < d.m_items.GetCount(); ++i) {
        const CItemBase &item = *d.m_items[i];
        const CRect caption = modeldraw::CaptionBox(item);
        if (caption.bottom <= caption.top)
            continue;
        for (int j = 0; j < d.m_items.GetCount(); ++j) {
            const CItemBase &other = *d.m_items[j];
            if (j == i)
                continue;
            std::vector<CRect> covered = TextsAbove(other);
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

std::vector<std::string> WiresThroughCaptions(const CDiagram &d)
{
    std::vector<std::string> found;
    const std::vector<Piece> pieces = Pieces(d);
    for (int i = 0; i < d.m_items.GetCount(); ++i) {
        const CItemBase &item = *d.m_items[i];
        const CRect caption = modeldraw::CaptionBox(item);
        if (caption.bottom <= caption.top)
            continue;
        for (const Piece &p : pieces) {
            const bool through = Vertical(p) ? Inside(p.a.x, caption.left, caption.right) &&
                                                   Overlap(p.a.y, p.b.y, caption.top, caption.bottom) > 0
                                             : Inside(p.a.y, caption.top, caption.bottom) &&
                                                   Overlap(p.a.x, p.b.x, caption.left, caption.right) > 0;
            if (through)
                found.push_back(NameOf(d.m_wires[p.wire]) + ": through " + item.m_strName + "'s caption");
        }
    }
    return found;
}

std::vector<std::string> Faults(const CDiagram &d)
{
    std::vector<std::string> all;
    for (auto check :
         {FalseJoins, FalseContacts, Bundles, OnPageBoundaries, CaptionsOverNames, WiresThroughCaptions}) {
        const std::vector<std::string> found = check(d);
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}

} // namespace picture
