// Hover captions: the kind of the block under the pointer, and the function of the input pin
// under the pointer while wiring, each in a small green box.
#include "view/QuillPCView.h"

#include "platform/Dc.h"
#include "view/ViewGeometry.h"

namespace {

// Takes the box's top left corner in device coordinates, and puts back the font, brush, text
// colour and background mode it found in the DC.
void DrawCaptionBox(CDC *pDC, const std::string &text, int ax, int ay, float zoom)
{
    const QFont oldFont = pDC->SelectFont(platform::PointFont("Courier New", platform::Trunc(zoom * 100.0)));
    const QBrush oldBrush = pDC->SelectBrush(platform::SolidBrush(QColor(0, 200, 0)));
    const QColor oldText = pDC->SetTextColor(Qt::black);
    const BkMode oldMode = pDC->SetBkMode(BkMode::Transparent);
    // The rectangle starts empty at the anchor, and the DT_CALCRECT pass sizes it to the text
    // without drawing. The frame must come before the visible text, since its green fill would
    // cover it.
    CRect rect{ax, ay, ax, ay};
    pDC->DrawText(text, rect, DT_CALCRECT);
    pDC->Rectangle(rect);
    pDC->DrawText(text, rect, DT_LEFT);
    pDC->SetBkMode(oldMode);
    pDC->SetTextColor(oldText);
    pDC->SelectBrush(oldBrush);
    pDC->SelectFont(oldFont);
}

} // namespace

void CQuillPCView::DrawItemCaption(CDC *pDC, int n, int scrollX, int scrollY, int offX, int offY, float zoom)
{
    const CItemBase *pItem = m_items.GetAt(n);
    if (!pItem)
        return;
    const auto text = view::ItemCaptionText(pItem->m_nType);
    if (!text)
        return;
    // The 50 is added before the conversion, so the gap below the block's origin scales with the
    // zoom.
    DrawCaptionBox(pDC, *text, view::PageToDevice(pItem->m_nX, zoom, scrollX, offX),
                   view::PageToDevice(pItem->m_nY + 50, zoom, scrollY, offY), zoom);
}

// Gives an empty string when the index is invalid or no block bears the owner's name.
std::string CQuillPCView::PinHint(int n) const
{
    if (!m_pins.IsValidIndex(n))
        return {};
    const CPinInfo &pin = m_pins[n];
    const int owner = m_items.FindByName(pin.m_strOwner);
    const CItemBase *pItem = m_items.GetAt(owner);
    if (!pItem)
        return {};
    // Types other than these three keep mode 0. The casts are unchecked, so each type number must
    // stay paired with its class.
    int mode = 0;
    if (pItem->m_nType == 20)
        mode = static_cast<const CTimer *>(pItem)->m_nMode;
    else if (pItem->m_nType == 21)
        mode = static_cast<const CCounter *>(pItem)->m_nMode;
    else if (pItem->m_nType == 23)
        mode = static_cast<const CAnalogCompare *>(pItem)->m_nMode;
    // The pin's name goes in as a number and as text, because atoi gives 0 for a name that does
    // not start with a number.
    return view::PinHintText(pItem->m_nType, mode, std::atoi(pin.m_strPin.c_str()), pin.m_strPin);
}

void CQuillPCView::DrawPinHint(CDC *pDC, int n, int pinX, int pinY, int scrollX, int scrollY, int offX, int offY,
                               float zoom)
{
    if (!m_pins.IsValidIndex(n))
        return;
    // The offsets are in diagram units: a pin at (200, 100) puts the box's corner at (160, 120)
    // before zoom and scrolling.
    DrawCaptionBox(pDC, PinHint(n), view::PageToDevice(pinX - 40, zoom, scrollX, offX),
                   view::PageToDevice(pinY + 20, zoom, scrollY, offY), zoom);
}
