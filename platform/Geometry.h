#pragma once
#include <QPoint>
#include <QRect>

#include <algorithm>

// Integer point and rectangle with the desktop conventions the diagram code relies on: a rectangle
// is (left, top, right, bottom) and its right and bottom edges lie outside it, for drawing and for
// hit tests alike.

struct CPoint
{
    int x = 0;
    int y = 0;

    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : x(px), y(py) {}

    friend constexpr bool operator==(const CPoint &, const CPoint &) = default;
    constexpr CPoint operator+(const CPoint &o) const { return {x + o.x, y + o.y}; }
    constexpr CPoint operator-(const CPoint &o) const { return {x - o.x, y - o.y}; }
    QPoint ToQPoint() const { return {x, y}; }
};

struct CSize
{
    int cx = 0;
    int cy = 0;

    constexpr CSize() = default;
    constexpr CSize(int w, int h) : cx(w), cy(h) {}
    friend constexpr bool operator==(const CSize &, const CSize &) = default;
};

struct CRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}
    constexpr CRect(CPoint topLeft, CSize size)
        : left(topLeft.x), top(topLeft.y), right(topLeft.x + size.cx), bottom(topLeft.y + size.cy)
    {
    }

    friend constexpr bool operator==(const CRect &, const CRect &) = default;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }

    // Left and top edges belong to the rectangle, right and bottom edges do not.
    constexpr bool PtInRect(CPoint p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }

    // True when the two rectangles share at least one inside point; empty rectangles share none.
    constexpr bool Intersects(const CRect &o) const
    {
        return !IsRectEmpty() && !o.IsRectEmpty() && std::max(left, o.left) < std::min(right, o.right) &&
               std::max(top, o.top) < std::min(bottom, o.bottom);
    }

    constexpr void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    constexpr void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    constexpr void InflateRect(int dx, int dy)
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }

    // The Qt rectangle covering exactly the same pixels (Qt's width counts the pixels).
    QRect ToQRect() const { return {left, top, right - left, bottom - top}; }
};
