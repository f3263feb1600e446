// Cut, copy, paste and paste at the context menu's point, through the process-wide clipboard
// store. Pasted blocks never keep their names: each takes the next free operand of its kind in the
// target project, and a fragment the target cannot hold is refused whole, before anything changes.
#include "view/Clipboard.h"

#include "app/ModelCatalogue.h"
#include "app/QuillPCDoc.h"
#include "model/Blocks.h"
#include "model/DiagramSupport.h"
#include "model/DrawHelpers.h"
#include "model/OperandTable.h"
#include "res/resource.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <unordered_set>

CItemList g_clipItems;
int g_nClipItems = 0;
CPinList g_clipPins;
CTextBoxList g_clipTexts;
int g_nClipTexts = 0;
CWireList g_clipWires;
int g_nClipWires = 0;
std::deque<int> g_clipJunctions;
std::deque<int> g_clipWireRefs;
int g_bClipboardFull = 0;

void ResetClipboardStore()
{
    g_clipItems.RemoveAll();
    g_nClipItems = 0;
    g_clipPins.RemoveAll();
    g_clipTexts.RemoveAll();
    g_nClipTexts = 0;
    g_clipWires.RemoveAll();
    g_nClipWires = 0;
    g_clipJunctions.clear();
    g_clipWireRefs.clear();
    g_clipGlyphs = {};
    g_bClipboardFull = 0;
}

namespace {

constexpr int kMaxPages = 8;
constexpr int kMaxFunctionBlocks = 99;
// A model with high-speed inputs has two: one counter in a high-speed mode each.
constexpr int kHighSpeedInputs = 2;

bool IsFunctionBlockType(int nType)
{
    return nType >= ITEM_PULSE && nType <= ITEM_NOT;
}

const CSplitBlock *AsJunction(const CItemBase *pItem)
{
    if (!pItem || pItem->m_nType != ITEM_SPLIT)
        return nullptr;
    return dynamic_cast<const CSplitBlock *>(pItem);
}

bool IsExitHalf(const CItemBase &item)
{
    const CSplitBlock *pJunction = AsJunction(&item);
    return pJunction && pJunction->m_nValue != 0;
}

// The number a junction half is known by: the decimal value of its name.
int JunctionNumber(const std::string &name)
{
    return static_cast<int>(std::strtol(name.c_str(), nullptr, 10));
}

// The block name a junction's comment holds: the part before "/" of an entry half's comment
// (target block and pin), the whole comment of an exit half (the driving block).
std::string JunctionCommentName(const CItemBase &junction)
{
    if (IsExitHalf(junction))
        return junction.m_strComment;
    return junction.m_strComment.substr(0, junction.m_strComment.find('/'));
}

void RenameInJunctionComment(CItemBase &junction, const std::string &strNew)
{
    if (IsExitHalf(junction)) {
        junction.m_strComment = strNew;
        return;
    }
    const std::size_t slash = junction.m_strComment.find('/');
    junction.m_strComment = slash == std::string::npos ? strNew : strNew + junction.m_strComment.substr(slash);
}

int FreeFlags(const std::vector<std::uint8_t> &used)
{
    return static_cast<int>(std::count(used.begin(), used.end(), std::uint8_t{0}));
}

// How many more operands a group or pool can give: its free count, and never more than the free
// entries it really has.
int Capacity(const COperandGroup &group)
{
    return std::min(group.m_nFree, FreeFlags(group.m_used));
}

int Capacity(const COperandPool &pool)
{
    return std::min(pool.m_nFree, FreeFlags(pool.m_used));
}

// Why a paste that does not fit is refused. A counter in a high-speed mode takes one of the
// model's two high-speed inputs: on a model that has none, or with both taken, no free operand
// would make room for it, and the message names that instead.
int PasteRefusalMessage(const CQuillPCDoc *pDoc)
{
    if (!pDoc)
        return IDS_PASTE_REFUSED;
    const auto highCounters = std::count_if(g_clipItems.begin(), g_clipItems.end(), [](const auto &pItem) {
        return pItem->m_nType == ITEM_COUNTER && static_cast<const CCounter &>(*pItem).m_nMode >= 6;
    });
    if (highCounters == 0)
        return IDS_PASTE_REFUSED;
    if (!HasHighSpeedCounterModes(pDoc->m_nModelFlags))
        return IDS_PASTE_NO_HIGH_SPEED;
    if (pDoc->m_nHighModeCounters + highCounters > kHighSpeedInputs)
        return IDS_PASTE_HIGH_SPEED_USED;
    return IDS_PASTE_REFUSED;
}

// First free number of a pool (from 1), marked used; 0 when the pool is full.
int TakePoolNumber(COperandPool &pool)
{
    for (int n = 1; n <= pool.GetCount(); ++n) {
        if (!pool.IsUsed(n)) {
            pool.SetUsed(n, true);
            return n;
        }
    }
    return 0;
}

} // namespace

// ----- the store's queries -----

int CQuillPCView::ClipHasItem(const std::string &name) const
{
    for (const auto &pItem : g_clipItems)
        if (pItem->m_strName == name)
            return 1;
    return 0;
}

int CQuillPCView::ClipHasWireEnd(const std::string &name, int bFrom) const
{
    for (const CWire &wire : g_clipWires)
        if ((bFrom ? wire.m_strFrom : wire.m_strTo) == name)
            return 1;
    return 0;
}

int CQuillPCView::IsJunctionPairComplete(int n) const
{
    const CItemBase *pJunction = AsJunction(g_clipItems.GetAt(n));
    if (!pJunction)
        return 0;
    const bool bExit = IsExitHalf(*pJunction);
    const int v = JunctionNumber(pJunction->m_strName);
    const std::string partnerName = std::to_string(bExit ? v - 1 : v + 1);
    const CItemBase *pPartner = AsJunction(g_clipItems.GetAt(g_clipItems.FindByName(partnerName)));
    if (!pPartner || IsExitHalf(*pPartner) == bExit)
        return 0;
    const CItemBase &entry = bExit ? *pPartner : *pJunction;
    const CItemBase &exit = bExit ? *pJunction : *pPartner;
    // A pair travels only with the wire into it, the wire out of it and the two blocks it joins.
    const bool complete = ClipHasWireEnd(entry.m_strName, 0) && ClipHasWireEnd(exit.m_strName, 1) &&
                          ClipHasItem(JunctionCommentName(exit)) && ClipHasItem(JunctionCommentName(entry));
    return complete ? 1 : 0;
}

int CQuillPCView::IsClipWireComplete(int n) const
{
    if (!g_clipWires.IsValidIndex(n))
        return 0;
    const CWire &wire = g_clipWires[n];
    int from = -1;
    int to = -1;
    for (int i = 0; i < g_clipItems.GetCount(); ++i) {
        if (g_clipItems[i]->m_strName == wire.m_strFrom)
            from = i;
        if (g_clipItems[i]->m_strName == wire.m_strTo)
            to = i;
    }
    if (from < 0 || to < 0)
        return 0;
    if (g_clipItems[from]->m_nType == ITEM_SPLIT)
        return IsJunctionPairComplete(from);
    if (g_clipItems[to]->m_nType == ITEM_SPLIT)
        return IsJunctionPairComplete(to);
    return 1;
}

// ----- copy and cut -----

void CQuillPCView::OnEditCopy()
{
    g_clipItems.RemoveAll();
    g_clipPins.RemoveAll();
    g_nClipItems = 0;
    if (m_nSelItems > 0) {
        g_clipGlyphs = m_userGlyphs;
        g_bClipboardFull = 1;
        for (int index : m_selItems) {
            const CItemBase *pItem = m_items.GetAt(index);
            if (!pItem)
                continue;
            auto pClone = pItem->Clone();
            if (!pClone)
                continue;
            g_clipItems.Add(std::move(pClone));
            for (const CPinInfo &pin : m_pins) {
                if (pin.m_strOwner != pItem->m_strName)
                    continue;
                CPinInfo copy = pin;
                copy.m_nPeerPin = 0;
                copy.m_strPeer.clear();
                copy.m_nLinkCount = 0;
                g_clipPins.Add(copy);
            }
        }
        g_nClipItems = g_clipItems.GetCount();
    }

    g_clipTexts.RemoveAll();
    g_nClipTexts = 0;
    if (m_nSelTexts > 0) {
        g_bClipboardFull = 1;
        for (int index : m_selTexts)
            if (m_texts.IsValidIndex(index))
                g_clipTexts.Add(m_texts[index]);
        g_nClipTexts = g_clipTexts.GetCount();
    }

    g_clipWires.RemoveAll();
    g_nClipWires = 0;
    if (m_nSelWires > 0) {
        g_bClipboardFull = 1;
        for (int index : m_selWires)
            if (m_wires.IsValidIndex(index))
                g_clipWires.Add(m_wires[index]);
        g_nClipWires = g_clipWires.GetCount();
    }

    g_clipJunctions.clear();
    for (int i = 0; i < g_clipItems.GetCount(); ++i)
        if (g_clipItems[i]->m_nType == ITEM_SPLIT && IsJunctionPairComplete(i))
            g_clipJunctions.push_back(i);
    g_clipWireRefs.clear();
    for (int i = 0; i < g_clipWires.GetCount(); ++i)
        if (IsClipWireComplete(i))
            g_clipWireRefs.push_back(i);
}

void CQuillPCView::OnEditCut()
{
    OnEditCopy();
    DeleteSelection();
    PushUndoState();
    MarkModified();
    InvalidateView();
}

// ----- moving the store -----

void CQuillPCView::OffsetClipboard(int dx, int dy)
{
    int right = 0;
    int bottom = 0;
    for (const auto &pItem : g_clipItems) {
        right = std::max(right, pItem->m_nX);
        bottom = std::max(bottom, pItem->m_nY);
    }
    right += 64;
    bottom += 64;
    for (const CTextBox &box : g_clipTexts) {
        // The box's measured extent in diagram units, like every other coordinate here.
        const CRect area = box.Area();
        right = std::max(right, box.m_nX + area.Width());
        bottom = std::max(bottom, box.m_nY + area.Height());
    }

    if (dx + right >= g_nPageWidth)
        dx = g_nPageWidth - right;
    if (dy + bottom > kMaxPages * g_nPageHeight)
        dy = kMaxPages * g_nPageHeight - bottom;
    // No block lands across a page's frame: the fragment moves up or down as little as keeps each
    // of its blocks, texts included, on one page.
    std::vector<CRect> footprints;
    for (const auto &pItem : g_clipItems) {
        CRect footprint = modeldraw::Footprint(*pItem);
        footprint.OffsetRect(dx, 0);
        footprints.push_back(footprint);
    }
    dy = diagram::ShiftOntoPages(footprints, dy, kMaxPages);

    if (g_nClipItems > 0) {
        for (const auto &pItem : g_clipItems) {
            pItem->m_nX += dx;
            pItem->m_nY += dy;
        }
        for (CPinInfo &pin : g_clipPins) {
            pin.m_nX += dx;
            pin.m_nY += dy;
        }
    }
    for (CTextBox &box : g_clipTexts) {
        box.m_nX += dx;
        box.m_nY += dy;
    }
    for (CWire &wire : g_clipWires) {
        wire.m_rcEnds.left += dx;
        wire.m_rcEnds.top += dy;
        wire.m_rcEnds.right += dx;
        wire.m_rcEnds.bottom += dy;
        for (CPoint &point : wire.m_points) {
            point.x += dx;
            point.y += dy;
        }
    }
}

// ----- paste -----

bool CQuillPCView::CanPasteClipBlocks() const
{
    const COperandTable *pTable = OperandTable();
    const CQuillPCDoc *pDoc = GetDocument();
    if (!pTable || !pDoc)
        return false;

    std::array<int, KIND_COUNT> kinds{};
    int timers = 0;
    int counters = 0;
    int rtcs = 0;
    int comparators = 0;
    int functionBlocks = 0;
    int highCounters = 0;
    for (const auto &pItem : g_clipItems) {
        const int type = pItem->m_nType;
        if (const int kind = OperandKindOfType(type); kind >= 0)
            ++kinds[static_cast<std::size_t>(kind)];
        if (IsFunctionBlockType(type))
            ++functionBlocks;
        switch (type) {
        case ITEM_TIMER:
            timers += static_cast<const CTimer &>(*pItem).m_nMode == 6 ? 2 : 1;
            break;
        case ITEM_COUNTER:
            ++counters;
            if (static_cast<const CCounter &>(*pItem).m_nMode >= 6)
                ++highCounters;
            break;
        case ITEM_RTC:
            ++rtcs;
            break;
        case ITEM_ANALOG_COMPARE:
            ++comparators;
            break;
        default:
            break;
        }
    }

    for (int kind = 0; kind < KIND_COUNT; ++kind)
        if (kinds[static_cast<std::size_t>(kind)] > Capacity(pTable->Group(kind)))
            return false;
    if (timers > Capacity(pTable->m_timers) || counters > Capacity(pTable->m_counters) ||
        rtcs > Capacity(pTable->m_rtcs) || comparators > Capacity(pTable->m_comparators))
        return false;

    if (CountFunctionBlocks() + functionBlocks > kMaxFunctionBlocks)
        return false;
    // Counters in the high modes need the model's high-speed inputs, one each; a paste that
    // brings none is not refused for those a loaded project already holds.
    if (highCounters > 0 &&
        (!HasHighSpeedCounterModes(pDoc->m_nModelFlags) || pDoc->m_nHighModeCounters + highCounters > kHighSpeedInputs))
        return false;

    int pairs = 0;
    for (int index : g_clipJunctions)
        if (const CItemBase *pItem = g_clipItems.GetAt(index); pItem && !IsExitHalf(*pItem))
            ++pairs;
    return pairs <= FreeJunctionPairs();
}

std::string CQuillPCView::TakePastedBlockName(CItemBase &item)
{
    COperandTable *pTable = OperandTable();
    const int type = item.m_nType;
    if (COperandGroup *pGroup = pTable ? pTable->GroupOfType(type) : nullptr) {
        for (int k = 0; k < pGroup->GetCount(); ++k) {
            if (!pGroup->IsUsed(k)) {
                pGroup->SetUsed(k, true);
                return pGroup->m_names[static_cast<std::size_t>(k)];
            }
        }
        return item.m_strName; // not reached: the capacity test guarantees a free entry
    }
    if (pTable) {
        switch (type) {
        case ITEM_TIMER: {
            auto &timer = static_cast<CTimer &>(item);
            timer.m_nNumber = TakePoolNumber(pTable->m_timers);
            if (timer.m_nMode == 6)
                timer.m_nNumber2 = TakePoolNumber(pTable->m_timers);
            break;
        }
        case ITEM_COUNTER: {
            auto &counter = static_cast<CCounter &>(item);
            if (counter.m_nMode >= 6)
                ChangeHighModeCounters(+1);
            counter.m_nNumber = TakePoolNumber(pTable->m_counters);
            break;
        }
        case ITEM_RTC:
            static_cast<CRTC &>(item).m_nNumber = TakePoolNumber(pTable->m_rtcs);
            break;
        case ITEM_ANALOG_COMPARE:
            static_cast<CAnalogCompare &>(item).m_nNumber = TakePoolNumber(pTable->m_comparators);
            break;
        default:
            break;
        }
    }
    if (type == ITEM_HIGH)
        return MakeUniqueName("High");
    if (type == ITEM_LOW)
        return MakeUniqueName("Low");
    return MakeUniqueName("B");
}

void CQuillPCView::PastePinsOf(const std::string &strOld, const std::string &strNew)
{
    CPinList work = g_clipPins;
    for (int i = 0; i < work.GetCount(); ++i) {
        CPinInfo &pin = work[i];
        if (pin.m_strOwner != strOld)
            continue;
        // Above every id of the diagram and of the store, so no id is ever reused.
        const int newId = 1 + std::max(m_pins.GetMaxId(), work.GetMaxId());
        const int oldId = pin.m_nId;
        pin.m_strOwner = strNew;
        pin.m_nId = newId;
        if (!g_clipWireRefs.empty())
            RetargetPastedWires(static_cast<int>(g_clipWireRefs.size()), oldId, newId, strNew);
        m_pins.Add(pin);
    }
}

void CQuillPCView::RetargetPastedWires(int nCount, int nOldId, int nNewId, const std::string &strNew)
{
    nCount = std::min(nCount, static_cast<int>(g_clipWireRefs.size()));
    for (int p = 0; p < nCount; ++p) {
        const int k = g_clipWireRefs[static_cast<std::size_t>(p)];
        if (!m_pasteWires.IsValidIndex(k))
            continue;
        CWire &wire = m_pasteWires[k];
        if (wire.m_nFromPin == nOldId) {
            wire.m_nFromPin = nNewId;
            wire.m_strFrom = strNew;
        }
        if (wire.m_nToPin == nOldId) {
            wire.m_nToPin = nNewId;
            wire.m_strTo = strNew;
        }
    }
}

void CQuillPCView::AppendPastedBlock(std::unique_ptr<CItemBase> pItem)
{
    pItem->m_bSelected = 1;
    const int index = m_items.Add(std::move(pItem));
    m_selItems.push_back(index);
    m_nSelItems = static_cast<int>(m_selItems.size());
    m_bHasSelection = 1;
}

std::vector<std::string> CQuillPCView::ReservePastedJunctionNames() const
{
    std::unordered_set<std::string> taken;
    for (const auto &pItem : m_items)
        taken.insert(pItem->m_strName);
    std::vector<std::string> names;
    names.reserve(g_clipJunctions.size());
    for (int index : g_clipJunctions) {
        const CItemBase *pEntry = m_pasteItems.GetAt(index);
        std::string strNew;
        if (pEntry && !IsExitHalf(*pEntry)) {
            // The lowest pair with both names free, as a split point takes it.
            strNew = diagram::FirstFreeJunctionPair(taken);
            if (!strNew.empty()) {
                taken.insert(strNew);
                taken.insert(std::to_string(JunctionNumber(strNew) + 1));
            }
        }
        names.push_back(std::move(strNew));
    }
    return names;
}

void CQuillPCView::PasteJunctionPairs(int nCount)
{
    PasteJunctionPairs(nCount, ReservePastedJunctionNames());
}

void CQuillPCView::PasteJunctionPairs(int nCount, const std::vector<std::string> &newNames)
{
    nCount = std::min({nCount, static_cast<int>(g_clipJunctions.size()), static_cast<int>(newNames.size())});
    for (int i = 0; i < nCount; ++i) {
        const CItemBase *pEntry = m_pasteItems.GetAt(g_clipJunctions[static_cast<std::size_t>(i)]);
        // The exit half comes along with its entry half.
        if (!pEntry || IsExitHalf(*pEntry))
            continue;
        const std::string &strNew = newNames[static_cast<std::size_t>(i)];
        if (strNew.empty())
            return;
        auto pClone = pEntry->Clone();
        if (!pClone)
            continue;
        const std::string strOld = pClone->m_strName;
        pClone->m_strName = strNew;
        PastePinsOf(strOld, strNew);
        AppendPastedBlock(std::move(pClone));

        const std::string oldPartner = std::to_string(JunctionNumber(strOld) + 1);
        const std::string newPartner = std::to_string(JunctionNumber(strNew) + 1);
        const int nSearch = std::min(g_nClipItems, m_pasteItems.GetCount());
        for (int k = 0; k < nSearch; ++k) {
            if (m_pasteItems[k]->m_strName != oldPartner)
                continue;
            if (auto pPartner = m_pasteItems[k]->Clone()) {
                pPartner->m_strName = newPartner;
                PastePinsOf(oldPartner, newPartner);
                AppendPastedBlock(std::move(pPartner));
            }
            break;
        }
    }
}

bool CQuillPCView::PasteClipBlocks()
{
    // Glyphs of the source project fill only the glyph bytes this project leaves empty.
    for (std::size_t g = 0; g < m_userGlyphs.size(); ++g)
        for (std::size_t b = 0; b < m_userGlyphs[g].size(); ++b)
            if (m_userGlyphs[g][b] == 0)
                m_userGlyphs[g][b] = g_clipGlyphs[g][b];

    m_pasteWires = g_clipWires;
    m_pasteItems = g_clipItems.DeepCopy();

    std::map<std::string, std::string> renamed;
    bool pasted = false;
    for (const auto &pSource : g_clipItems) {
        if (pSource->m_nType == ITEM_SPLIT)
            continue;
        auto pClone = pSource->Clone();
        if (!pClone)
            continue;
        const std::string strOld = pClone->m_strName;
        const std::string strNew = TakePastedBlockName(*pClone);
        renamed.emplace(strOld, strNew);
        PastePinsOf(strOld, strNew);
        pClone->m_strName = strNew;
        AppendPastedBlock(std::move(pClone));
        pasted = true;
    }
    m_nFunctionBlocks = CountFunctionBlocks();

    // A junction's comment may name another junction (a wire into a junction split again), so
    // the pairs' new names are settled before any comment is touched.
    const std::vector<std::string> junctionNames = ReservePastedJunctionNames();
    for (std::size_t i = 0; i < junctionNames.size(); ++i) {
        if (junctionNames[i].empty())
            continue;
        const CItemBase *pEntry = m_pasteItems.GetAt(g_clipJunctions[i]);
        const int nOld = JunctionNumber(pEntry->m_strName);
        const int nNew = JunctionNumber(junctionNames[i]);
        renamed.emplace(pEntry->m_strName, junctionNames[i]);
        renamed.emplace(std::to_string(nOld + 1), std::to_string(nNew + 1));
    }

    // Each junction comment is rewritten once, from the old names: rewriting it block by block
    // would rename a comment again when a later block's old name equals an earlier one's new name.
    for (int index : g_clipJunctions) {
        CItemBase *pJunction = m_pasteItems.GetAt(index);
        if (!pJunction)
            continue;
        if (auto it = renamed.find(JunctionCommentName(*pJunction)); it != renamed.end())
            RenameInJunctionComment(*pJunction, it->second);
    }
    if (!g_clipJunctions.empty()) {
        PasteJunctionPairs(static_cast<int>(g_clipJunctions.size()), junctionNames);
        pasted = true;
    }
    return pasted;
}

bool CQuillPCView::PasteClipTexts()
{
    for (const CTextBox &source : g_clipTexts) {
        CTextBox box = source;
        box.m_bSelected = 1;
        const int index = m_texts.Add(box);
        m_selTexts.push_back(index);
        m_nSelTexts = static_cast<int>(m_selTexts.size());
        m_bHasSelection = 1;
    }
    return !g_clipTexts.IsEmpty();
}

void CQuillPCView::PasteClipWires()
{
    for (int k : g_clipWireRefs) {
        if (!m_pasteWires.IsValidIndex(k))
            continue;
        CWire wire = m_pasteWires[k];
        wire.m_bSelected = 1;
        const int index = m_wires.Add(wire);
        m_selWires.push_back(index);
        m_nSelWires = static_cast<int>(m_selWires.size());
        m_bHasSelection = 1;
        for (CPinInfo &pin : m_pins) {
            if (pin.m_nId == wire.m_nFromPin)
                pin.m_nLinkCount += 1;
            if (pin.m_nId == wire.m_nToPin) {
                pin.m_nPeerPin = 1;
                pin.m_strPeer = wire.m_strFrom;
                pin.m_nPeerIndex = wire.m_nFromPin;
            }
        }
    }
}

void CQuillPCView::PasteClipboard(int dx, int dy, bool bTextsFirst)
{
    const bool bBlocks = g_nClipItems > 0 && !g_clipItems.IsEmpty();
    // The whole fragment or nothing: a refused paste leaves diagram, store and selection as they were.
    if (bBlocks) {
        m_nFunctionBlocks = CountFunctionBlocks();
        if (!CanPasteClipBlocks()) {
            ShowMessage(PasteRefusalMessage(GetDocument()));
            return;
        }
    }

    OffsetClipboard(dx, dy);
    ClearSelection();
    bool pasted = false;
    if (bTextsFirst)
        pasted = PasteClipTexts();
    if (bBlocks) {
        pasted = PasteClipBlocks() || pasted;
        PasteClipWires();
    }
    if (!bTextsFirst)
        pasted = PasteClipTexts() || pasted;
    m_pasteItems.RemoveAll();
    m_pasteWires.RemoveAll();

    if (pasted) {
        // A paste adds the pages its own blocks and texts need and never takes away pages the
        // user set (or an automatic layout stacked past the eighth); what stood there already,
        // even across the last page's edge, keeps the count the user chose.
        int bottom = 1;
        for (const int n : m_selItems) {
            if (const CItemBase *pItem = m_items.GetAt(n))
                bottom = std::max(bottom, modeldraw::Footprint(*pItem).bottom);
        }
        for (const int n : m_selTexts) {
            if (m_texts.IsValidIndex(n))
                bottom = std::max(bottom, m_texts[n].m_nY + m_texts[n].Area().Height());
        }
        const int needed = (bottom - 1) / g_nPageHeight + 1;
        m_nPages = std::max(m_nPages, std::min(needed, kMaxPages));
        PushUndoState();
        MarkModified();
    }
    InvalidateView();
}

void CQuillPCView::OnEditPaste()
{
    PasteClipboard(50, 50, false);
}

void CQuillPCView::OnEditPasteHere()
{
    const bool bBlocks = g_nClipItems > 0 && !g_clipItems.IsEmpty();
    const bool bTexts = g_nClipTexts > 0 && !g_clipTexts.IsEmpty();
    if (!bBlocks && !bTexts)
        return;
    CPoint corner = bBlocks ? CPoint{g_clipItems[0]->m_nX, g_clipItems[0]->m_nY}
                            : CPoint{g_clipTexts[0].m_nX, g_clipTexts[0].m_nY};
    for (const auto &pItem : g_clipItems) {
        corner.x = std::min(corner.x, pItem->m_nX);
        corner.y = std::min(corner.y, pItem->m_nY);
    }
    for (const CTextBox &box : g_clipTexts) {
        corner.x = std::min(corner.x, box.m_nX);
        corner.y = std::min(corner.y, box.m_nY);
    }
    PasteClipboard(m_ptContextMenu.x - corner.x, m_ptContextMenu.y - corner.y, true);
}

// ----- enabling -----

bool CQuillPCView::OnUpdateEditCutCopy() const
{
    return m_bHasSelection && !m_bPanelMode && !m_bSimulate && !m_bOnline;
}

bool CQuillPCView::OnUpdateEditPaste() const
{
    return g_bClipboardFull && !m_bPanelMode && !m_bSimulate && !m_bOnline;
}

// Panel mode is not looked at: the command is reached only from the diagram's context menu.
bool CQuillPCView::OnUpdateEditPasteHere() const
{
    return g_bClipboardFull && !m_bSimulate && !m_bOnline;
}
