#pragma once
#include "model/Geometry.h"

#include <deque>
#include <string>

class CDC;

// Free text on a diagram page. Its extent is measured by its last drawing (device units) and
// converted back to diagram units by the zoom of that drawing for the hit tests.
class CTextBox
{
public:
    virtual ~CTextBox() = default;

    void Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom);
    bool HitTest(int x, int y) const;
    bool HitTestRect(CRect rc) const;
    // The box's area in diagram units; empty while it has never been measured.
    CRect Area() const;

    int m_bSelected = 0;
    int m_nX = 0;               // anchor, diagram units
    int m_nY = 0;
    std::string m_strText;      // "\n" starts a new line
    CRect m_rect;               // measured text rectangle of the last drawing, device units
    int m_nFontSize = 16;       // fixed; nothing reads it
    int m_nExtra1 = 0;          // stored and restored by the project file only
    int m_nExtra2 = 0;
    int m_nPage = 0;            // page of the last drawing
    float m_fZoom = 1.0f;       // zoom of the last drawing; <= 0 means not measured
    CPoint m_ptScreen;          // device anchor of the last drawing, without scroll
    int m_bPageMode = 0;        // printing shift of the box's own page to the top
};

class CTextBoxList
{
public:
    virtual ~CTextBoxList() = default;
    CTextBoxList() = default;
    CTextBoxList(const CTextBoxList &) = default;
    CTextBoxList &operator=(const CTextBoxList &) = default;
    // Moves keep a whole diagram's swap cheap.
    CTextBoxList(CTextBoxList &&) noexcept = default;
    CTextBoxList &operator=(CTextBoxList &&) noexcept = default;

    int GetCount() const { return static_cast<int>(m_boxes.size()); }
    bool IsEmpty() const { return m_boxes.empty(); }
    bool IsValidIndex(int i) const { return i >= 0 && i < GetCount(); }
    CTextBox &GetAt(int i) { return m_boxes.at(static_cast<std::size_t>(i)); }
    const CTextBox &GetAt(int i) const { return m_boxes.at(static_cast<std::size_t>(i)); }
    CTextBox &operator[](int i) { return GetAt(i); }
    const CTextBox &operator[](int i) const { return GetAt(i); }

    int Add(const CTextBox &box);
    void InsertAt(int i, const CTextBox &box);
    void RemoveAt(int i);
    void RemoveAll() { m_boxes.clear(); }

    void DrawPage(CDC *pDC, int nPage, int orgX, int orgY, int scrollX, int scrollY, float zoom);
    // Last box hit in list order, -1 when none.
    int HitTest(int x, int y) const;

    auto begin() { return m_boxes.begin(); }
    auto end() { return m_boxes.end(); }
    auto begin() const { return m_boxes.begin(); }
    auto end() const { return m_boxes.end(); }

private:
    std::deque<CTextBox> m_boxes;
};
