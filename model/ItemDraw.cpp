#include "model/Blocks.h"
#include "model/DrawHelpers.h"
#include "platform/Dc.h"
#include "res/resource.h"

#include <QFontInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>
#include <unordered_map>

using modeldraw::Transform;

namespace {

// The frame every captioned block shares: font, texts, picture, caption, selection marks.
void DrawCaptioned(CDC *pDC, CItemBase &item, Transform t, const char *face, int nPictureId,
                   const std::string *caption, bool bKeepColour)
{
    modeldraw::ScopedBlockFont font(pDC, face, t.zoom);
    modeldraw::PrepareBlock(item, t);
    modeldraw::DrawBlockTexts(pDC, item, t, 60, false);
    if (pDC)
        modeldraw::DrawBlockPicture(pDC, modeldraw::BlockPicture(nPictureId), item, t, 48, 48, 60, 60);
    if (caption)
        modeldraw::DrawCaption(pDC, item, t, *caption, bKeepColour);
    if (item.m_bSelected)
        modeldraw::DrawSelectionMarks(pDC, item, t, 60, 60);
}

} // namespace

void CItemBase::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kCourier, PictureId(), nullptr, false);
}

namespace {
void DrawPrintedTexts(CDC *pDC, const CItemBase &item, const Transform &t);
} // namespace

void CItemBase::DrawPrint(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    Transform t{orgX, orgY, scrollX, scrollY, zoom};
    modeldraw::ScopedBlockFont font(pDC, modeldraw::kCourier, zoom);
    modeldraw::PrepareBlock(*this, t);
    // The texts stand where the screen shows them and keep to the room it gives them, so that what
    // stands apart on screen stands apart on paper.
    DrawPrintedTexts(pDC, *this, t);
    // The printed picture always comes from the base library, read again at every drawing.
    if (pDC && m_dib.Load(modeldraw::PrintedBlockPicture(PictureId()))) {
        pDC->SetROP2(Rop2::NotXorPen);
        pDC->SelectBrush(platform::NullBrush());
        m_dib.SetPalette(pDC);
        m_dib.m_dest = {t.X(m_nX), t.Y(m_nY), t.Len(60), t.Len(60)};
        m_dib.m_src = {0, 0, 48, 48};
        m_dib.Draw(pDC);
    }
    if (m_bSelected)
        modeldraw::DrawSelectionMarks(pDC, *this, t, 60, 60);
}

void CAinput::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    const std::string caption = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kCourier, IDB_AINPUT, &caption, false);
}

void CHSInput::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kCourier, IDB_HSINPUT, &m_strExtra, false);
}

void CPWM::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    // While off the caption is not drawn and keeps its last text.
    if (m_nState != 0)
        m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kCourier,
                  PictureByState(m_nState, m_bStateAlt, IDB_PWM_OFF, IDB_PWM_ON, IDB_PWM_ALT), m_nState != 0 ? &m_strExtra : nullptr, true);
}

void CTimer::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kTimes, PictureIdFor(), &m_strExtra,
                  false);
}

void CCounter::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kTimes, PictureIdFor(), &m_strExtra,
                  false);
}

void CRTC::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kTimes,
                  PictureByState(m_nState, m_bStateAlt, IDB_RTC_OFF, IDB_RTC_ON, IDB_RTC_ALT), &m_strExtra, false);
}

void CAnalogCompare::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    m_strExtra = Caption();
    DrawCaptioned(pDC, *this, {orgX, orgY, scrollX, scrollY, zoom}, modeldraw::kTimes, PictureIdFor(), &m_strExtra,
                  false);
}

void CSplitBlock::Draw(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    Transform t{orgX, orgY, scrollX, scrollY, zoom};
    modeldraw::ScopedBlockFont font(pDC, modeldraw::kCourier, zoom);
    modeldraw::PrepareBlock(*this, t);
    modeldraw::DrawBlockTexts(pDC, *this, t, 48, true);
    if (pDC)
        modeldraw::DrawBlockPicture(pDC, modeldraw::BlockPicture(PictureIdFor()), *this, t, 48, 24, 48, 24);
    if (m_bSelected)
        modeldraw::DrawSelectionMarks(pDC, *this, t, 48, 24);
}

namespace {

// The face a block draws its texts in (name, comment and caption), as its drawing selects it.
const char *BlockFace(const CItemBase &item)
{
    const bool times = dynamic_cast<const CTimer *>(&item) || dynamic_cast<const CCounter *>(&item) ||
                       dynamic_cast<const CRTC *>(&item) || dynamic_cast<const CAnalogCompare *>(&item);
    return times ? modeldraw::kTimes : modeldraw::kCourier;
}

// The caption a block draws, with every line it can show; empty when it draws none.
std::string CaptionOf(const CItemBase &item)
{
    if (const auto *p = dynamic_cast<const CAinput *>(&item))
        return p->Caption();
    if (const auto *p = dynamic_cast<const CHSInput *>(&item))
        return p->Caption();
    if (const auto *p = dynamic_cast<const CPWM *>(&item))
        return p->Caption();
    if (const auto *p = dynamic_cast<const CTimer *>(&item))
        return p->Caption();
    if (const auto *p = dynamic_cast<const CRTC *>(&item))
        return p->Caption();
    if (const auto *p = dynamic_cast<const CAnalogCompare *>(&item))
        return p->Caption();
    if (const auto *pShown = dynamic_cast<const CCounter *>(&item)) {
        // Building a counter's caption may clear a field of it: a copy, showing its current values.
        std::unique_ptr<CItemBase> copy = item.Clone();
        auto *pCounter = dynamic_cast<CCounter *>(copy.get());
        if (!pCounter)
            return {};
        pCounter->m_bShowCurrent = 1;
        pCounter->m_nLiveCurrent = pShown->ShownCurrent();
        return pCounter->Caption();
    }
    return {};
}

} // namespace

namespace {

// The size in pixels a text takes in a block face at a zoom, as the drawing measures it; without
// a display connection to measure with, the names' 8 units a character, 16 a line, scaled. The
// same few texts recur at the same few zooms, so sizes are kept.
std::pair<int, int> DrawnSize(const char *face, const std::string &text, float zoom)
{
    struct Key
    {
        const char *face;
        std::string text;
        int tenths;
        bool operator==(const Key &) const = default;
    };
    struct KeyHash
    {
        std::size_t operator()(const Key &k) const
        {
            return std::hash<std::string>()(k.text) ^ std::hash<const void *>()(k.face) ^
                   (std::hash<int>()(k.tenths) << 1);
        }
    };
    thread_local std::unordered_map<Key, std::pair<int, int>, KeyHash> sizes;
    Key key{face, text, modeldraw::Trunc(zoom * 100.0)};
    auto it = sizes.find(key);
    if (it == sizes.end()) {
        const int nLines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        std::pair<int, int> size{static_cast<int>(std::ceil(zoom * 8.0 * static_cast<double>(text.size()))),
                                 static_cast<int>(std::ceil(zoom * 16.0 * nLines))};
        if (QGuiApplication::instance() != nullptr) {
            QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
            QPainter painter(&image);
            CDC dc(painter);
            const modeldraw::ScopedBlockFont font(&dc, face, zoom);
            CRect rect{0, 0, 0, 0};
            dc.DrawText(text, rect, DT_LEFT | DT_CALCRECT);
            size = {rect.right - rect.left, rect.bottom - rect.top};
        }
        if (sizes.size() >= 4096)
            sizes.clear();
        it = sizes.emplace(std::move(key), size).first;
    }
    return it->second;
}

// The caption's face and text as it stands, without the line break that ends most captions and
// opens no line that shows.
std::pair<const char *, std::string> ShownCaptionOf(const CItemBase &item)
{
    // Each block's class sets its own type code: the code tells the blocks that draw no caption,
    // which draw their texts in the fixed face, without the casts (the layout asks for every
    // block's texts many times over).
    switch (item.m_nType) {
    case ITEM_AINPUT:
    case ITEM_HSINPUT:
    case ITEM_PWM:
    case ITEM_TIMER:
    case ITEM_COUNTER:
    case ITEM_RTC:
    case ITEM_ANALOG_COMPARE:
        break;
    default:
        return {modeldraw::kCourier, {}};
    }
    std::string caption = CaptionOf(item);
    while (!caption.empty() && caption.back() == '\n')
        caption.pop_back();
    return {BlockFace(item), std::move(caption)};
}

} // namespace

CRect modeldraw::CaptionBox(const CItemBase &item)
{
    const auto [face, text] = ShownCaptionOf(item);
    const int top = item.m_nY + 60;
    if (text.empty())
        return {item.m_nX, top, item.m_nX, top};
    const auto [width, height] = DrawnSize(face, text, 1.0f);
    return {item.m_nX, top, item.m_nX + width, top + height};
}

std::vector<CRect> modeldraw::TextBoxes(const CItemBase &item)
{
    std::vector<CRect> boxes;
    const bool junction = item.m_nType == ITEM_SPLIT;
    // As DrawBlockTexts puts them; a name from a file may be long, so its box is bounded.
    const auto centred = [&](const std::string &text, int nAbove) {
        const int nText = 8 * static_cast<int>(std::min<std::size_t>(text.size(), 256));
        const int left = item.m_nX + (item.Width() - nText) / 2;
        boxes.push_back({left, item.m_nY - nAbove, left + nText, item.m_nY - nAbove + 16});
    };
    if (!junction && !item.m_strName.empty())
        centred(item.m_strName, 16);
    if (!item.m_strComment.empty())
        centred(item.m_strComment, junction ? 16 : 32);
    const CRect caption = CaptionBox(item);
    if (caption.bottom > caption.top)
        boxes.push_back(caption);
    return boxes;
}

std::vector<CRect> modeldraw::TextBoxesAtZoom(const CItemBase &item, float zoom)
{
    std::vector<CRect> boxes = TextBoxes(item);
    if (zoom <= 0.0f)
        return boxes;
    // The texts in the order TextBoxes gives their boxes.
    const char *face = BlockFace(item);
    std::vector<std::pair<const char *, std::string>> texts;
    const bool junction = item.m_nType == ITEM_SPLIT;
    if (!junction && !item.m_strName.empty())
        texts.emplace_back(face, item.m_strName.substr(0, 256));
    if (!item.m_strComment.empty())
        texts.emplace_back(face, item.m_strComment.substr(0, 256));
    if (auto caption = ShownCaptionOf(item); !caption.second.empty())
        texts.push_back(std::move(caption));
    for (std::size_t k = 0; k < boxes.size() && k < texts.size(); ++k) {
        const auto [width, height] = DrawnSize(texts[k].first, texts[k].second, zoom);
        CRect &box = boxes[k];
        box.right = std::max(box.right, box.left + static_cast<int>(std::ceil(width / static_cast<double>(zoom))));
        box.bottom = std::max(box.bottom, box.top + static_cast<int>(std::ceil(height / static_cast<double>(zoom))));
    }
    return boxes;
}

CRect modeldraw::Footprint(const CItemBase &item)
{
    const bool junction = item.m_nType == ITEM_SPLIT;
    const int above = item.m_strComment.empty() ? (junction ? 0 : 16) : (junction ? 16 : 32);
    CRect box{item.m_nX, item.m_nY - above, item.m_nX + item.Width(), item.m_nY + item.Height()};
    for (const CRect &text : TextBoxes(item)) {
        box.left = std::min(box.left, text.left);
        box.top = std::min(box.top, text.top);
        box.right = std::max(box.right, text.right);
        box.bottom = std::max(box.bottom, text.bottom);
    }
    return box;
}

namespace {

// Draws one text in the face at the zoom with its letters inside the device box, from its top-left
// corner or centred in it: the printer's font is not the screen's scaled, and a text it draws wider
// than the screen does is drawn in a smaller size of the face.
void DrawTextInBox(CDC &dc, const char *face, float zoom, const std::string &text, const CRect &box, bool bCentred)
{
    if (text.empty() || box.right <= box.left || box.bottom <= box.top)
        return;
    const modeldraw::ScopedBlockFont font(&dc, face, zoom);
    const int width = box.right - box.left;
    const int height = box.bottom - box.top;
    CSize size = dc.GetTextExtent(text);
    std::optional<QFont> previous;
    for (int tries = 0; tries < 8 && (size.cx > width || size.cy > height); ++tries) {
        QFont smaller = dc.CurrentFont();
        const int pixels = smaller.pixelSize() > 0 ? smaller.pixelSize() : QFontInfo(smaller).pixelSize();
        const double fit = std::min(width / static_cast<double>(std::max<int>(size.cx, 1)),
                                    height / static_cast<double>(std::max<int>(size.cy, 1)));
        const int fewer = std::min(pixels - 1, static_cast<int>(std::floor(pixels * fit)));
        if (fewer < 1)
            break;
        smaller.setPixelSize(fewer);
        const QFont before = dc.SelectFont(smaller);
        if (!previous)
            previous = before;
        size = dc.GetTextExtent(text);
    }
    // No size of the face that fits: nothing rather than letters over a neighbour's.
    if (size.cx <= width && size.cy <= height) {
        const int x = bCentred ? box.left + (width - static_cast<int>(size.cx)) / 2 : box.left;
        const int y = bCentred ? box.top + (height - static_cast<int>(size.cy)) / 2 : box.top;
        dc.TextOut(x, y, text);
    }
    if (previous)
        dc.SelectFont(*previous);
}

// The printed block's name and comment, each where the screen draws it and inside the room the
// screen's letters take at zoom 1, in the block's own face, a smaller size of it where the
// printer's font runs wider; a junction half's number, which the screen does not show, small
// inside its own picture above the wire's end.
void DrawPrintedTexts(CDC *pDC, const CItemBase &item, const Transform &t)
{
    if (!pDC)
        return;
    pDC->SetBkMode(BkMode::Transparent);
    const char *face = BlockFace(item);
    const bool junction = item.m_nType == ITEM_SPLIT;
    // Where the screen puts the letters at zoom 1: from the left of the text centred at 8 units a
    // letter, as wide and as tall as they are drawn there (a line at least).
    const auto room = [&](const std::string &text, int nAbove) {
        const auto [width, height] = DrawnSize(face, text.substr(0, 256), 1.0f);
        const long long shift = (item.Width() - 8 * static_cast<long long>(text.size())) / 2;
        const int left = static_cast<int>(std::clamp<long long>(item.m_nX + shift, INT_MIN / 2, INT_MAX / 2));
        const int top = item.m_nY - nAbove;
        return t.Rect(left, top, left + width, top + std::max(16, height));
    };
    if (!item.m_strComment.empty())
        DrawTextInBox(*pDC, face, t.zoom, item.m_strComment, room(item.m_strComment, junction ? 16 : 32), false);
    if (!junction && !item.m_strName.empty())
        DrawTextInBox(*pDC, face, t.zoom, item.m_strName, room(item.m_strName, 16), false);
    if (junction && !item.m_strName.empty()) {
        // A junction half's number, which the screen does not show, goes inside its own picture,
        // above the wire's end, clear of the arrow and the ring, where no neighbour's text can be.
        const auto *pHalf = dynamic_cast<const CSplitBlock *>(&item);
        const bool exit = pHalf && pHalf->m_nValue == 1;
        // Left of the arrow on the entry half, between the ring and the arrow on the exit half;
        // the wire's line runs 12 units down.
        const int left = item.m_nX + (exit ? 15 : 7);
        DrawTextInBox(*pDC, modeldraw::kCourier, t.zoom, item.m_strName,
                      t.Rect(left, item.m_nY, left + 14, item.m_nY + 10), true);
    }
}

} // namespace
