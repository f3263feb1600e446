#include "model/Blocks.h"
#include "model/DrawHelpers.h"
#include "platform/Dc.h"
#include "res/resource.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <algorithm>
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

void CItemBase::DrawPrint(CDC *pDC, int orgX, int orgY, int scrollX, int scrollY, float zoom)
{
    Transform t{orgX, orgY, scrollX, scrollY, zoom};
    modeldraw::ScopedBlockFont font(pDC, modeldraw::kCourier, zoom);
    modeldraw::PrepareBlock(*this, t);
    // Printing has one drawing for every class, wire junctions included: comment and name above
    // the 60-unit square.
    modeldraw::DrawBlockTexts(pDC, *this, t, 60, false);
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

// The caption a block draws and its face, with every line it can show; empty when it draws none.
std::pair<const char *, std::string> CaptionOf(const CItemBase &item)
{
    using modeldraw::kCourier;
    using modeldraw::kTimes;
    if (const auto *p = dynamic_cast<const CAinput *>(&item))
        return {kCourier, p->Caption()};
    if (const auto *p = dynamic_cast<const CHSInput *>(&item))
        return {kCourier, p->Caption()};
    if (const auto *p = dynamic_cast<const CPWM *>(&item))
        return {kCourier, p->Caption()};
    if (const auto *p = dynamic_cast<const CTimer *>(&item))
        return {kTimes, p->Caption()};
    if (const auto *p = dynamic_cast<const CRTC *>(&item))
        return {kTimes, p->Caption()};
    if (const auto *p = dynamic_cast<const CAnalogCompare *>(&item))
        return {kTimes, p->Caption()};
    if (const auto *pShown = dynamic_cast<const CCounter *>(&item)) {
        // Building a counter's caption may clear a field of it: a copy, showing its current values.
        std::unique_ptr<CItemBase> copy = item.Clone();
        auto *pCounter = dynamic_cast<CCounter *>(copy.get());
        if (!pCounter)
            return {kTimes, {}};
        pCounter->m_bShowCurrent = 1;
        pCounter->m_nLiveCurrent = pShown->ShownCurrent();
        return {kTimes, pCounter->Caption()};
    }
    return {kTimes, {}};
}

} // namespace

std::pair<int, int> modeldraw::CaptionSize(const CItemBase &item, float zoom)
{
    auto [face, text] = CaptionOf(item);
    // The line break that ends most captions opens no line that shows.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    if (text.empty())
        return {0, 0};
    // Measured as the drawing measures it; the same few captions recur, so sizes are kept.
    const int tenths = Trunc(zoom * 100.0);
    struct Key
    {
        const char *face;
        int tenths;
        std::string text;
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
    Key key{face, tenths, text};
    auto it = sizes.find(key);
    if (it == sizes.end()) {
        // Without a display connection to measure with: the names' 8 units a character, 16 a line.
        const int nLines = 1 + static_cast<int>(std::count(text.begin(), text.end(), '\n'));
        std::pair<int, int> size{Trunc(zoom * 8.0 * static_cast<double>(text.size())), Trunc(zoom * 16.0 * nLines)};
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

CRect modeldraw::CaptionBox(const CItemBase &item)
{
    const int top = item.m_nY + 60;
    const auto [width, height] = CaptionSize(item, 1.0f);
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
