#pragma once
#include "model/Geometry.h"
#include "model/Pin.h"

#include <deque>
#include <span>
#include <string>
#include <utility>
#include <vector>

class CDC;

// A drawn connection from an output pin to an input pin, with the bend points between them.
class CWire
{
public:
    virtual ~CWire() = default;

    // Draws the wire (and its handles when selected). Gives an empty polyline its default route
    // and keeps a vertical middle segment attached to moved pins, so it changes the wire.
    // A wire whose pins are not both in the list is skipped.
    void Draw(CDC *pDC, int orgX, int orgY, const CPinList &pins, int scrollX, int scrollY, float zoom);
    // Draw with the pins already looked up (null when missing).
    void DrawBetween(CDC *pDC, int orgX, int orgY, const CPinInfo *start, const CPinInfo *end, int scrollX,
                     int scrollY, float zoom);

    // The route a new wire gets between its start pin S and end pin E.
    void ApplyDefaultRoute(const CPinInfo &start, const CPinInfo &end);
    // Keeps the first two bends on the pins' heights when they share an x.
    void FollowMovedPins(const CPinInfo &start, const CPinInfo &end);
    // The points the drawing joins, from the start pin through the bends to the end pin: a wire
    // without bends runs its default route, and the bends follow moved pins as they are drawn.
    std::vector<CPoint> PathBetween(const CPinInfo &start, const CPinInfo &end) const;

    bool HitTest(int x, int y, const CPinList &pins) const;
    static bool HitTestSegment(int x, int y, int ax, int ay, int bx, int by);
    // The wire lies wholly inside the rectangle (right and bottom edges excluded).
    bool HitTestRect(CRect rc, const CPinList &pins) const;

    void ClearPoints();

    // Pen colour of the wire as RGB (0xRRGGBB).
    unsigned int PenColor() const;

    std::string m_strFrom;          // block of the output pin
    std::string m_strTo;            // block of the input pin
    int m_bSelected = 0;
    CRect m_rcEnds;                 // start x, y, end x, y (junction insertion, clipboard, drag limits)
    int m_nFromPin = 0;             // id of the start (output) pin
    int m_nToPin = 0;               // id of the end (input) pin
    std::vector<CPoint> m_points;   // bend points from start to end, pins excluded
    CRect m_rcBends;                // first and second bend (x, y, x, y) at junction insertion
    int m_nDrawPage = 0;            // page being drawn
    int m_nFromPage = 0;            // page of the start pin, by the last drawing
    int m_nToPage = 0;              // page of the end pin, by the last drawing
    int m_bPageMode = 0;            // page-by-page printing shift
    int m_bHighlight = 0;           // value carried; non-zero draws in colour
    int m_bSimulation = 0;          // green when set, red when clear (highlighted wires)
    int m_bOnline = 0;              // set for every wire while online
};

// The pins at the ends of each wire of a list, and the wires leaving each pin, as indices into a pin
// list. A drawing looks both up for every wire on every repaint, and a drag step moves pins and bends
// but changes no id. The index holds the ids it was made from and is made again whenever the lists'
// ids differ from them in any place (an edit, an undo, a load or lists put in place of others), so
// what it answers always matches the lists it was last brought up to date with.
class CWireEnds
{
public:
    // Makes the index again unless the pins and the wire ends bear the very ids it was made from.
    void Update(const CPinList &pins, const std::deque<CWire> &wires);

    // Index of the pin the list finds for the id of the start (end) of wire nWire (the first pin
    // bearing it); -1 when none does.
    int FromPin(int nWire) const { return m_ends[static_cast<std::size_t>(nWire)].first; }
    int ToPin(int nWire) const { return m_ends[static_cast<std::size_t>(nWire)].second; }
    // The wires, in list order, whose start bears the id of pin nPin.
    std::span<const int> WiresFrom(int nPin) const;

private:
    bool Matches(const CPinList &pins, const std::deque<CWire> &wires) const;

    std::vector<int> m_pinIds;                  // id of each pin when the index was made
    std::vector<std::pair<int, int>> m_wireIds; // start and end id of each wire, likewise
    std::vector<std::pair<int, int>> m_ends;    // start and end pin index of each wire
    std::vector<int> m_firstOfId;               // for each pin, the pin the list finds for its id
    std::vector<int> m_fromBegin;               // where each pin's wires begin in m_fromWires
    std::vector<int> m_fromWires;               // wire indices grouped by start pin
};

// Ordered wires of a diagram, held by value.
class CWireList
{
public:
    virtual ~CWireList() = default;
    CWireList() = default;
    CWireList(const CWireList &) = default;
    CWireList &operator=(const CWireList &) = default;
    // Moves keep a whole diagram's swap cheap.
    CWireList(CWireList &&) noexcept = default;
    CWireList &operator=(CWireList &&) noexcept = default;

    int GetCount() const { return static_cast<int>(m_wires.size()); }
    bool IsEmpty() const { return m_wires.empty(); }
    bool IsValidIndex(int i) const { return i >= 0 && i < GetCount(); }
    CWire &GetAt(int i) { return m_wires.at(static_cast<std::size_t>(i)); }
    const CWire &GetAt(int i) const { return m_wires.at(static_cast<std::size_t>(i)); }
    CWire &operator[](int i) { return GetAt(i); }
    const CWire &operator[](int i) const { return GetAt(i); }

    int Add(const CWire &wire);
    void InsertAt(int i, const CWire &wire);
    void RemoveAt(int i);
    void RemoveAll() { m_wires.clear(); }

    // Page -1 draws every wire; otherwise the wires whose last computed pages include nPage.
    void DrawPage(CDC *pDC, int nPage, int orgX, int orgY, const CPinList &pins, int scrollX, int scrollY,
                  float zoom);
    // Last wire hit in list order (the one drawn on top), -1 when none.
    int HitTest(int x, int y, const CPinList &pins) const;
    // The wires' ends resolved against pins as the lists stand now.
    const CWireEnds &Ends(const CPinList &pins) const;

    auto begin() { return m_wires.begin(); }
    auto end() { return m_wires.end(); }
    auto begin() const { return m_wires.begin(); }
    auto end() const { return m_wires.end(); }

private:
    std::deque<CWire> m_wires;
    mutable CWireEnds m_ends; // checked against the lists at every use, so a copied one is safe too
};
