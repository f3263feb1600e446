// Which pins may be wired together, the loop search, and the questions asked about a block's pins.
// Besides on/off signals the diagram carries values (analog inputs, the current time of a timer,
// the count of a counter); the rules keep values and signals apart, give the high-speed inputs to
// the counters that count them and keep junction pins out of the editor's reach.
#include "model/DiagramSupport.h"
#include "model/OperandTable.h"
#include "platform/Dc.h"
#include "model/Diagram.h"
#include "res/resource.h"

#include <unordered_set>

using diagram::IsValueBlockType;
using diagram::ItemMode;
using diagram::LastItemNamed;

namespace {

bool IsHighSpeedCounterMode(int nMode)
{
    return nMode == 6 || nMode == 7;
}

// Pins of the far block that an analog input may be wired to.
bool AnalogInputAccepts(int nType, int nMode, const std::string &pin)
{
    switch (nType) {
    case ITEM_ANALOG_COMPARE:
        return pin != "1";
    case ITEM_COUNTER:
        if (nMode == 7)
            return pin != "1" && pin != "2";
        return pin == "4";
    case ITEM_TIMER:
        if (nMode == 0 || nMode == 4)
            return pin == "2";
        if (nMode == 1 || nMode == 2 || nMode == 3 || nMode == 5)
            return pin == "3";
        if (nMode == 6)
            return pin != "1";
        return true;
    default:
        return true;
    }
}

// Value pins of a timer, counter or comparator seen from its own side of a connection.
bool IsNearValuePin(const CPinInfo &pin, int nType, int nMode)
{
    const std::string &n = pin.m_strPin;
    const bool valueOutput = pin.IsOutput() && n == "1";
    switch (nType) {
    case ITEM_COUNTER:
        if (nMode == 7)
            return n == "3" || n == "4" || n == "5" || valueOutput;
        return n == "4" || valueOutput;
    case ITEM_TIMER:
        if (nMode == 0 || nMode == 4)
            return n == "2" || valueOutput;
        if (nMode == 6)
            return n == "2" || n == "3" || valueOutput;
        return n == "3" || valueOutput;
    case ITEM_ANALOG_COMPARE:
        if (nMode >= 3)
            return n == "2" || n == "3";
        return n == "2" || n == "3" || n == "4";
    default:
        return false;
    }
}

// Value pin numbers of a block seen from the far side of a connection.
bool InFarValueSet(const std::string &n, int nType, int nMode)
{
    switch (nType) {
    case ITEM_TIMER:
        return n == "3" || (n == "2" && (nMode == 0 || nMode == 4 || nMode == 6));
    case ITEM_COUNTER:
        return n == "4" || ((n == "3" || n == "5") && nMode == 7);
    case ITEM_ANALOG_COMPARE:
        return n == "2" || n == "3" || (n == "4" && nMode != 3 && nMode != 4);
    default:
        return false;
    }
}

bool IsValueOutput(const CPinInfo &pin)
{
    return pin.IsOutput() && (pin.m_strPin == "1" || pin.m_strPin == "2");
}

// Inputs of a function block that carry its logic and that the loop search follows upstream.
int FollowedInputs(const CItemBase &item)
{
    switch (item.m_nType) {
    case ITEM_PULSE:
    case ITEM_RTC:
    case ITEM_ANALOG_COMPARE:
    case ITEM_NOT:
        return 1;
    case ITEM_RS:
    case ITEM_XOR:
        return 2;
    case ITEM_TIMER: {
        const int nMode = ItemMode(&item);
        return nMode == 0 || nMode == 4 || nMode == 6 ? 1 : 2;
    }
    case ITEM_COUNTER:
        return ItemMode(&item) == 7 ? 2 : 3;
    case ITEM_AND:
    case ITEM_AND_EDGE:
    case ITEM_NAND:
    case ITEM_NAND_EDGE:
    case ITEM_OR:
    case ITEM_NOR:
        return 3;
    default:
        return 0;
    }
}

// Typed pin rules: the text of the refusal, or 0 to pass the connection on to the loop check.
int TypedRulesRefusal(const CPinInfo &a, const CPinInfo &b, int tA, int tB, int mA, int mB, int bReconnect)
{
    if (tA == ITEM_SPLIT || tB == ITEM_SPLIT)
        return IDS_WIRE_REFUSED;
    if (tA == ITEM_HSINPUT) {
        if (!(tB == ITEM_COUNTER && IsHighSpeedCounterMode(mB) && b.m_strPin == "1"))
            return IDS_WIRE_HIGH_SPEED;
        return bReconnect || a.m_nLinkCount == 0 ? 0 : IDS_WIRE_HIGH_SPEED;
    }
    if (tB == ITEM_COUNTER && IsHighSpeedCounterMode(mB) && !b.IsOutput() && b.m_strPin == "1")
        return IDS_WIRE_HIGH_SPEED;
    if (tA == ITEM_COUNTER) {
        if (!a.IsOutput() && a.m_strPin == "1" && IsHighSpeedCounterMode(mA))
            return tB == ITEM_HSINPUT && b.m_nLinkCount <= 0 ? 0 : IDS_WIRE_HIGH_SPEED;
        if (tB == ITEM_HSINPUT)
            return IDS_WIRE_HIGH_SPEED;
    } else {
        if (tB == ITEM_HSINPUT)
            return IDS_WIRE_HIGH_SPEED;
        if (tA == ITEM_AINPUT)
            return AnalogInputAccepts(tB, mB, b.m_strPin) ? 0 : IDS_WIRE_VALUE;
    }
    if (tA != ITEM_AINPUT && tA != ITEM_HSINPUT && tB == ITEM_AINPUT)
        return AnalogInputAccepts(tA, mA, a.m_strPin) ? 0 : IDS_WIRE_VALUE;
    return 0;
}

} // namespace

bool CDiagram::CanConnect(CPinInfo a, CPinInfo b, int bReconnect, int bEndMoved)
{
    return ConnectionRefusal(a, b, bReconnect, bEndMoved) == 0;
}

int CDiagram::ConnectionRefusal(const CPinInfo &a, const CPinInfo &b, int bReconnect, int bEndMoved) const
{
    if (a.IsOutput() == b.IsOutput())
        return IDS_WIRE_SAME_KIND;
    if (a.m_strOwner == b.m_strOwner && (a.m_strPin == "0" || b.m_strPin == "0"))
        return IDS_WIRE_OWN_OUTPUT;
    if (!bReconnect) {
        if ((!a.IsOutput() && a.m_nPeerPin) || (!b.IsOutput() && b.m_nPeerPin))
            return IDS_WIRE_INPUT_TAKEN;
    } else if (bEndMoved && b.m_nPeerPin) {
        return IDS_WIRE_INPUT_TAKEN;
    }

    const CItemBase *pA = LastItemNamed(m_items, a.m_strOwner);
    const CItemBase *pB = LastItemNamed(m_items, b.m_strOwner);
    // A pin whose block is gone cannot take part in a connection.
    if (pA == nullptr || pB == nullptr)
        return IDS_WIRE_REFUSED;
    const int tA = pA->m_nType;
    const int tB = pB->m_nType;
    const int mA = ItemMode(pA);
    const int mB = ItemMode(pB);

    if (const int nRefusal = TypedRulesRefusal(a, b, tA, tB, mA, mB, bReconnect))
        return nRefusal;

    const std::string &target = a.IsOutput() ? b.m_strOwner : a.m_strOwner;
    if (FindPath(a, b, target))
        return IDS_WIRE_LOOP;

    if ((IsValueBlockType(tA) || IsValueBlockType(tB)) && tA != ITEM_AINPUT && tB != ITEM_AINPUT &&
        !ValidateConnection(a, b, tA, tB, mA, mB, bReconnect, bEndMoved))
        return IDS_WIRE_VALUE;
    return 0;
}

namespace {

// Upstream search from the block whose output a wire leaves. Every block is expanded at most once
// per search: a diagram that already holds a loop (from a file, an upload or the panel) ends the
// search instead of recursing without end, and large diagrams are searched in linear time.
class CPathSearch
{
public:
    CPathSearch(const CItemList &items, const CPinList &pins, std::string target)
        : m_items(items), m_pins(pins), m_index(items, pins), m_target(std::move(target))
    {
    }

    bool Run(const CPinInfo &p, const CPinInfo &q)
    {
        if ((p.IsOutput() && p.m_strPin != "0") || (q.IsOutput() && q.m_strPin != "0"))
            return false;
        const CItemBase *pP = Last(p.m_strOwner);
        const CItemBase *pQ = Last(q.m_strOwner);
        if (pP == nullptr || pQ == nullptr || !diagram::IsFunctionBlockType(pP->m_nType) ||
            !diagram::IsFunctionBlockType(pQ->m_nType))
            return false;
        return Expand(p.IsOutput() ? pP : pQ);
    }

    // A new search for the target upstream of the function block, on the same diagram.
    bool Reaches(const CItemBase *pSource, std::string target)
    {
        m_target = std::move(target);
        m_expanded.clear();
        return Expand(pSource);
    }

private:
    bool Expand(const CItemBase *pSource)
    {
        if (!m_expanded.insert(pSource).second)
            return false;

        const int nFollowed = FollowedInputs(*pSource);
        for (const int nInput : m_index.PinsOf(pSource->m_strName)) {
            const CPinInfo &in = m_pins[nInput];
            if (in.IsOutput() || !in.m_nPeerPin || diagram::LeadingNumber(in.m_strPin) > nFollowed)
                continue;
            if (in.m_strPeer == m_target)
                return true;
            if (IsJunctionName(in.m_strPeer)) {
                // Fed through a junction pair: the exit half's comment names the driving block.
                const std::vector<int> &halves = m_index.ItemsNamed(in.m_strPeer);
                if (halves.empty())
                    continue;
                const std::string driver = m_items[halves.front()]->m_strComment;
                if (driver == m_target)
                    return true;
                for (const int nOut : m_index.PinsOf(driver)) {
                    if (m_pins[nOut].IsOutput() && Run(m_pins[nOut], in))
                        return true;
                }
                continue;
            }
            for (const int nOut : m_index.PinsOf(in.m_strPeer)) {
                const CPinInfo &out = m_pins[nOut];
                if (out.IsOutput() && out.m_strPin == "0" && Run(out, in))
                    return true;
            }
        }
        return false;
    }

    const CItemBase *Last(const std::string &name) const
    {
        const std::vector<int> &named = m_index.ItemsNamed(name);
        return named.empty() ? nullptr : m_items[named.back()];
    }

    const CItemList &m_items;
    const CPinList &m_pins;
    diagram::CDiagramIndex m_index;
    std::string m_target;
    std::unordered_set<const CItemBase *> m_expanded;
};

} // namespace

bool CDiagram::FindPath(CPinInfo p, CPinInfo q, const std::string &target) const
{
    CPathSearch search(m_items, m_pins, target);
    return search.Run(p, q);
}

std::string CDiagram::FindFeedbackLoop() const
{
    // The connection check keeps the editor from closing a loop, but a file, an upload or the
    // panel can bring one in; the search walks the same inputs the connection check follows.
    CPathSearch search(m_items, m_pins, std::string());
    for (const auto &pItem : m_items) {
        if (diagram::IsFunctionBlockType(pItem->m_nType) && search.Reaches(pItem.get(), pItem->m_strName))
            return pItem->m_strName;
    }
    return {};
}

bool CDiagram::ValidateConnection(const CPinInfo &a, const CPinInfo &b, int tA, int tB, int mA, int mB,
                                      int bReconnect, int bEndMoved) const
{
    // Near pin q belongs to the timer, counter or comparator whose rules apply; far pin p is the other.
    const bool startMoved = bReconnect && !bEndMoved;
    const bool nearIsA = !startMoved && IsValueBlockType(tA);
    const CPinInfo &q = nearIsA ? a : b;
    const CPinInfo &p = nearIsA ? b : a;
    const int nearType = nearIsA ? tA : tB;
    const int nearMode = nearIsA ? mA : mB;
    const int farType = nearIsA ? tB : tA;
    const int farMode = nearIsA ? mB : mA;

    if (!IsValueBlockType(nearType))
        return true;
    if (!IsNearValuePin(q, nearType, nearMode))
        return !(IsValueBlockType(farType) && IsValuePin(p, farType, farMode));
    const bool numberedValuePin = !(q.IsOutput() && q.m_strPin == "1");
    if (numberedValuePin && q.m_nPeerPin && (!bReconnect || bEndMoved))
        return false;
    return IsValueBlockType(farType) && IsFreeValuePin(p, farType, farMode);
}

bool CDiagram::IsValuePin(const CPinInfo &pin, int nType, int nMode)
{
    return IsValueOutput(pin) || InFarValueSet(pin.m_strPin, nType, nMode);
}

bool CDiagram::IsFreeValuePin(const CPinInfo &pin, int nType, int nMode)
{
    return IsValueOutput(pin) || (InFarValueSet(pin.m_strPin, nType, nMode) && pin.m_nPeerPin == 0);
}

bool CDiagram::IsInputPinConnected(const std::string &name, int nPin) const
{
    const std::string number = std::to_string(nPin);
    for (const CPinInfo &pin : m_pins) {
        if (!pin.IsOutput() && pin.m_strOwner == name && pin.m_strPin == number && !pin.m_strPeer.empty())
            return true;
    }
    return false;
}

bool CDiagram::IsOutputPinConnected(const std::string &name, int nPin) const
{
    const std::string number = std::to_string(nPin);
    bool linked = false;
    for (const CPinInfo &pin : m_pins) {
        if (pin.IsOutput() && pin.m_strOwner == name && pin.m_strPin == number && pin.m_nLinkCount != 0) {
            linked = true;
            break;
        }
    }
    if (!linked || nPin == 0)
        return linked;
    // A value output that feeds the block's own input does not count as driving anything.
    for (const CPinInfo &pin : m_pins) {
        if (pin.m_strOwner == name && pin.m_strPeer == name)
            return false;
    }
    return true;
}

std::string CDiagram::GetPinSourceName(const CItemBase *pItem, int nPin) const
{
    if (pItem == nullptr)
        return " ";
    const int nInput = diagram::FindOwnPin(m_pins, pItem->m_strName, std::to_string(nPin), 0);
    if (nInput < 0 || m_pins[nInput].m_strPeer.empty())
        return " ";
    const CPinInfo &input = m_pins[nInput];
    const CPinInfo *pSourcePin = m_pins.FindById(input.m_nPeerIndex);
    if (pSourcePin == nullptr)
        return " ";
    const CItemBase *pSource = diagram::FirstItemNamed(m_items, input.m_strPeer);
    if (pSource == nullptr)
        return " ";
    switch (pSource->m_nType) {
    case ITEM_AINPUT:
        return pSource->m_strName.empty() ? " " : "A" + pSource->m_strName.substr(pSource->m_strName.size() - 1);
    case ITEM_TIMER: {
        const auto *pTimer = dynamic_cast<const CTimer *>(pSource);
        if (pTimer == nullptr)
            return " ";
        if (pSourcePin->m_strPin == "1")
            return "T" + std::to_string(pTimer->m_nNumber);
        if (pSourcePin->m_strPin == "2")
            return "T" + std::to_string(pTimer->m_nNumber2);
        return "T ";
    }
    case ITEM_COUNTER:
        if (const auto *pCounter = dynamic_cast<const CCounter *>(pSource))
            return "C" + std::to_string(pCounter->m_nNumber);
        return " ";
    default:
        return " ";
    }
}

int CDiagram::GetInputSourceValue(const std::string &name, int nPin, int nWidth) const
{
    const int nInput = diagram::FindOwnPin(m_pins, name, std::to_string(nPin), 0);
    if (nInput < 0 || m_pins[nInput].m_strPeer.empty())
        return -1;
    const CPinInfo &input = m_pins[nInput];
    const CItemBase *pSource = diagram::FirstItemNamed(m_items, input.m_strPeer);
    if (pSource == nullptr)
        return -1;

    switch (pSource->m_nType) {
    case ITEM_AINPUT: {
        // Only the channels the simulated image holds have a value.
        const std::optional<float> value = AnalogInputValue(diagram::AnalogChannelOf(*pSource));
        if (!value)
            return -1;
        return diagram::AnalogFieldValue(*value);
    }
    case ITEM_COUNTER: {
        const auto *pCounter = dynamic_cast<const CCounter *>(pSource);
        return pCounter == nullptr ? -1 : diagram::CounterFieldValue(*pCounter, nWidth);
    }
    case ITEM_TIMER: {
        const auto *pTimer = dynamic_cast<const CTimer *>(pSource);
        if (pTimer == nullptr)
            return -1;
        const CPinInfo *pOut = nullptr;
        for (const CPinInfo &pin : m_pins) {
            if (pin.IsOutput() && pin.m_strOwner == pSource->m_strName && pin.m_nId == input.m_nPeerIndex) {
                pOut = &pin;
                break;
            }
        }
        return pOut == nullptr ? -1 : diagram::TimerFieldValue(*pTimer, *pOut);
    }
    default:
        return -1;
    }
}

void CDiagram::RenumberInputPin(const CItemBase *pItem, int nFrom, int nTo)
{
    if (pItem == nullptr)
        return;
    const int nPin = diagram::FindOwnPin(m_pins, pItem->m_strName, std::to_string(nFrom), 0);
    if (nPin >= 0)
        m_pins[nPin].m_strPin = std::to_string(nTo);
}

void CDiagram::DrawTimerPinCaption(CDC *pDC, int nPin, int x, int y, int scrollX, int scrollY, int orgX, int orgY,
                                       float zoom)
{
    if (pDC == nullptr || !m_pins.IsValidIndex(nPin))
        return;
    const CPinInfo &pin = m_pins[nPin];
    const auto *pTimer = dynamic_cast<const CTimer *>(diagram::FirstItemNamed(m_items, pin.m_strOwner));
    // Only the two value outputs of a timer in mode 6 carry a caption.
    if (pTimer == nullptr || pTimer->m_nType != ITEM_TIMER || pTimer->m_nMode != 6)
        return;
    const char *text = nullptr;
    if (pin.m_strPin == "1")
        text = "On Time";
    else if (pin.m_strPin == "2")
        text = "Off Time";
    else
        return;

    const QFont oldFont = pDC->SelectFont(platform::PointFont(QStringLiteral("Courier New"), platform::Trunc(zoom * 100.0)));
    const QBrush oldBrush = pDC->SelectBrush(platform::SolidBrush(QColor(0, 200, 0)));
    const int left = platform::Trunc((x + 20) * double(zoom) - scrollX + orgX);
    const int top = platform::Trunc((y + 10) * double(zoom) - scrollY + orgY);
    CRect rc(left, top, left, top);
    pDC->DrawText(std::string(text), rc, DT_SINGLELINE | DT_CALCRECT);
    pDC->Rectangle(rc);
    // The text lies on the green box, not on a background of its own.
    const BkMode oldMode = pDC->SetBkMode(BkMode::Transparent);
    pDC->DrawText(std::string(text), rc, DT_LEFT | DT_SINGLELINE);
    pDC->SetBkMode(oldMode);
    pDC->SelectBrush(oldBrush);
    pDC->SelectFont(oldFont);
}
