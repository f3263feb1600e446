// The simulation step and the block evaluator: demand-driven evaluation of the diagram from its
// roots (outputs, markers, and blocks whose outputs drive nothing), once per block and step.
#include "sim/Simulator.h"

#include "model/Blocks.h"
#include "model/DiagramSupport.h"
#include "model/ItemType.h"
#include "model/OperandTable.h"

#include <cmath>
#include <ctime>

namespace {

// Junction pairs can be chained; a damaged file could chain them in a circle.
constexpr int kMaxJunctionHops = 100;

// The index is the kind number ImagePoint takes, so both must keep the order I, X, Q, Y, M, N.
// CopyLinkToIo indexes this table after ImagePoint has accepted the kind, which keeps a kind
// outside 0..5 from reading past its end.
const char *const kKindPrefixes[] = {"I", "X", "Q", "Y", "M", "N"};

// Holds for one-character pin names, so nPin has to be a single digit: 3 matches "3", while a name
// such as "13" is refused by the length test.
bool IsPinNumber(const CPinInfo &pin, int nPin)
{
    return pin.m_strPin.size() == 1 && pin.m_strPin[0] == static_cast<char>('0' + nPin);
}

// Number of a point block from the last character of its name: "1".."9", "A".."F".
int PointNumber(const std::string &name)
{
    // An empty name gives 0, which no image point has, because points count from 1.
    return name.empty() ? 0 : ParseIoNumber(name.substr(name.size() - 1));
}

// A junction is drawn as two blocks of the split type. A nonzero m_nValue marks the half that
// passes the value on, and its partner carries the number one lower.
bool IsExitHalf(const CItemBase &item)
{
    const auto *pSplit = dynamic_cast<const CSplitBlock *>(&item);
    return item.m_nType == ITEM_SPLIT && pSplit != nullptr && pSplit->m_nValue != 0;
}

// Both the type tag and the C++ class must agree. A null item or a mismatch gives null, so callers
// can pass a failed lookup straight in and test once.
template <class T> T *As(CItemBase *pItem, int nType)
{
    return pItem != nullptr && pItem->m_nType == nType ? dynamic_cast<T *>(pItem) : nullptr;
}

} // namespace

// Keeps the name and owner lookups built for the outermost public call and all calls it makes.
class CIndexScope
{
public:
    // The lookups hold list positions, not pointers, so items and pins must not be added, removed
    // or reordered while a scope is open.
    explicit CIndexScope(CSimulator &sim) : m_sim(sim)
    {
        // Only the step from depth 0 to 1 builds. Step opens the outer scope, and the scopes
        // opened inside it, down to GetBlockValueByName for a single input, then cost just a
        // counter.
        if (m_sim.m_nIndexDepth++ == 0)
            m_sim.BuildIndex();
    }
    // The maps are not cleared here. Private helpers that use them, such as IndexOf or
    // EvaluateItem, need a caller that holds a scope, or they may see positions from an earlier
    // diagram.
    ~CIndexScope() { --m_sim.m_nIndexDepth; }
    CIndexScope(const CIndexScope &) = delete;
    CIndexScope &operator=(const CIndexScope &) = delete;

private:
    CSimulator &m_sim;
};

CLocalTime CSystemClock::Now() const
{
    // The C library counts years from 1900 and months from 0. The year 2031 arrives as 131 and
    // becomes 31, and January arrives as 0 and becomes 1.
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return CLocalTime{local.tm_year % 100, local.tm_mon + 1, local.tm_mday,
                      local.tm_wday,       local.tm_hour,    local.tm_min};
}

const CSystemClock &CSystemClock::Instance()
{
    // Built on first use and kept until the program ends, so m_pClock can hold its address as a
    // default without owning it.
    static const CSystemClock clock;
    return clock;
}

// The diagram is kept by reference and must outlive the simulator. The link table is created here,
// so the copy functions use it without a null test.
CSimulator::CSimulator(CDiagram &diagram)
    : m_pToggleTable(std::make_unique<CToggleTable>()), m_diagram(diagram)
{
}

CSimulator::~CSimulator() = default;

void CSimulator::BuildIndex()
{
    m_itemByName.clear();
    m_pinsByOwner.clear();
    const CItemList &items = m_diagram.m_items;
    m_itemByName.reserve(static_cast<std::size_t>(items.GetCount()));
    for (int i = 0; i < items.GetCount(); ++i)
        m_itemByName.try_emplace(items[i]->m_strName, i); // the first block of a name counts
    const CPinList &pins = m_diagram.m_pins;
    m_pinsByOwner.reserve(static_cast<std::size_t>(items.GetCount()));
    // Positions are appended in list order, so the front of a block's vector is its first pin in
    // the diagram. FirstInputPin and PropagateSplitValues depend on that.
    for (int i = 0; i < pins.GetCount(); ++i)
        m_pinsByOwner[pins[i].m_strOwner].push_back(i);
}

// Gives -1 for an unknown name. Callers either test for it or hand it to GetAt and test the item
// they get for null.
int CSimulator::IndexOf(const std::string &name) const
{
    const auto it = m_itemByName.find(name);
    return it == m_itemByName.end() ? -1 : it->second;
}

// Direction 0 marks an input and 1 an output. Both can carry the same number in their name, so the
// direction is tested as well. The pointer leads into the diagram's pin list and lasts until that
// list changes.
CPinInfo *CSimulator::InputPin(int nItem, int nPin)
{
    const auto it = m_pinsByOwner.find(m_diagram.m_items[nItem]->m_strName);
    if (it == m_pinsByOwner.end())
        return nullptr;
    for (const int i : it->second) {
        CPinInfo &pin = m_diagram.m_pins[i];
        if (pin.m_nDirection == 0 && IsPinNumber(pin, nPin))
            return &pin;
    }
    return nullptr;
}

CPinInfo *CSimulator::FirstInputPin(int nItem)
{
    const auto it = m_pinsByOwner.find(m_diagram.m_items[nItem]->m_strName);
    if (it == m_pinsByOwner.end())
        return nullptr;
    for (const int i : it->second) {
        if (m_diagram.m_pins[i].m_nDirection == 0)
            return &m_diagram.m_pins[i];
    }
    return nullptr;
}

// Matches the pin id, not the number in the pin's name, because wires and peer references store
// the id.
CPinInfo *CSimulator::OutputPinById(const std::string &owner, int nId)
{
    const auto it = m_pinsByOwner.find(owner);
    if (it == m_pinsByOwner.end())
        return nullptr;
    for (const int i : it->second) {
        CPinInfo &pin = m_diagram.m_pins[i];
        if (pin.m_nDirection == 1 && pin.m_nId == nId)
            return &pin;
    }
    return nullptr;
}

// Follows a chain of junction pairs back to the block that drives it. The result has a null item
// when the peer is unknown or when an entry half on the way is open.
CSimulator::CSource CSimulator::ResolveSource(const CPinInfo &input)
{
    CSource source{m_diagram.m_items.GetAt(IndexOf(input.m_strPeer)), input.m_nPeerIndex};
    // A junction pair passes its source's value on: the exit half stands for whatever drives the
    // entry half (the odd name one below).
    for (int hop = 0; hop < kMaxJunctionHops && source.pItem != nullptr && IsExitHalf(*source.pItem); ++hop) {
        // Exit half "4" belongs to entry half "3". What feeds the first input of "3" becomes the
        // new source, and the loop goes on if that is again an exit half.
        const int nEntry = IndexOf(std::to_string(diagram::LeadingNumber(source.pItem->m_strName) - 1));
        const CPinInfo *pEntryInput = nEntry >= 0 ? FirstInputPin(nEntry) : nullptr;
        if (pEntryInput == nullptr || pEntryInput->m_nPeerPin == 0 || pEntryInput->m_strPeer.empty())
            return {};
        source = {m_diagram.m_items.GetAt(IndexOf(pEntryInput->m_strPeer)), pEntryInput->m_nPeerIndex};
    }
    return source;
}

// Reads one input, evaluating the block behind it when needed. A caller that compares nPrev with
// nValue must pass bStoreLevel as true, since the stored level is what Step moves into
// m_nPrevLevel for the next comparison.
CSimulator::CInputRead CSimulator::Read(CPinInfo *pPin, int nDefault, int nPrevDefault, bool bStoreLevel)
{
    // A pin the block should have but lacks reads as an open input.
    CInputRead read{nDefault, nPrevDefault, false};
    if (pPin != nullptr && pPin->m_nPeerPin != 0) {
        // This is where evaluation recurses: the peer's rule may run now and read its own inputs
        // in turn. Outputs and markers end the recursion by giving the value they hold.
        read.nValue = diagram::TruncToInt(static_cast<double>(GetBlockValueByName(pPin->m_strPeer)));
        read.nPrev = pPin->m_nPrevLevel;
        read.bConnected = true;
    }
    // An open pin gets its default stored too, though its nPrev still comes from nPrevDefault. A
    // pin wired up later thus starts with a defined level.
    if (pPin != nullptr && bStoreLevel)
        pPin->m_nLevel = read.nValue;
    return read;
}

CSimulator::CInputRead CSimulator::ReadInput(int nItem, int nPin, int nDefault, int nPrevDefault,
                                             bool bStoreLevel)
{
    return Read(InputPin(nItem, nPin), nDefault, nPrevDefault, bStoreLevel);
}

// Base 3 counts finished minutes of 600 tenths: 599 gives 0 and 1250 gives 2. For other bases 125
// tenths give 12.5 seconds.
long double CSimulator::ScaleTimerValue(int nTenths, int nBase)
{
    if (nBase == 3)
        return nTenths < 600 ? 0 : nTenths / 600;
    return nTenths * 0.1L;
}

// --- the run ---

void CSimulator::Enter()
{
    // Held for the whole function because the edge presets below use the pin lookup directly.
    CIndexScope scope(*this);
    for (const auto &pItem : m_diagram.m_items) {
        pItem->m_bStateAlt = 1;
        pItem->m_bShowCurrent = 0;
    }
    for (CWire &wire : m_diagram.m_wires) {
        wire.m_bSimulation = 1;
        wire.m_bOnline = 0;
    }
    BuildEvalList();
    // The analog and high-speed inputs start from the blocks' own values (the high-speed ones
    // from the settings where the diagram has no block), and the comparators show their own until
    // the first step compares: what the run sets stays apart from what the project stores.
    m_nHSInputValue = m_nHSInputSetting;
    TakeHSInputValues(m_nHSInputValue);
    for (const auto &pItem : m_diagram.m_items) {
        if (auto *pAnalog = As<CAinput>(pItem.get(), ITEM_AINPUT)) {
            // Channels count from 1 and the array from 0. A block whose channel lies outside the
            // array still shows its own value, but feeds no channel.
            const int n = diagram::AnalogChannelOf(*pAnalog);
            if (n >= 1 && n <= static_cast<int>(m_fAnalogIn.size()))
                m_fAnalogIn[static_cast<std::size_t>(n - 1)] = pAnalog->m_fValue;
            pAnalog->m_fRunValue = pAnalog->m_fValue;
        } else if (auto *pHigh = As<CHSInput>(pItem.get(), ITEM_HSINPUT)) {
            pHigh->m_nRunValue = pHigh->m_nValue;
            pHigh->m_nPrevValue = pHigh->m_nValue;
        } else if (auto *pCompare = As<CAnalogCompare>(pItem.get(), ITEM_ANALOG_COMPARE)) {
            pCompare->m_fRunValue1 = pCompare->m_fValue1;
            pCompare->m_fRunValue2 = pCompare->m_fValue2;
        }
    }
    // An input already on when the run starts makes no edge in its first step.
    for (int i = 0; i < m_diagram.m_items.GetCount(); ++i) {
        const CItemBase &item = *m_diagram.m_items[i];
        if (item.m_nType == ITEM_AND_EDGE) {
            // Only the first three inputs are preset, as many as the AND rule reads. The first
            // Step moves these ones into m_nPrevLevel, so the rule finds "all on before" and gives
            // 0 even if the inputs are on. They must go off and on again to make a pulse.
            int nPresets = 0;
            for (const int p : m_pinsByOwner[item.m_strName]) {
                CPinInfo &pin = m_diagram.m_pins[p];
                if (pin.m_nDirection == 0 && nPresets < 3) {
                    pin.m_nLevel = 1;
                    ++nPresets;
                }
            }
        } else if (item.m_nType == ITEM_COUNTER) {
            if (CPinInfo *pPin = InputPin(i, 1))
                pPin->m_nLevel = 1;
        }
    }
}

void CSimulator::Leave()
{
    // The callback is optional. Stopping the window timer first keeps it from advancing counters
    // that are being reset.
    if (m_runFixedTimeTimer)
        m_runFixedTimeTimer(false);
    for (const auto &pItem : m_diagram.m_items) {
        CItemBase &item = *pItem;
        item.m_bStateAlt = 0;
        item.m_bShowCurrent = 0;
        if (auto *pTimer = As<CTimer>(&item, ITEM_TIMER)) {
            pTimer->m_fCurrent1 = pTimer->m_fCurrent2 = 0.0f;
            pTimer->m_nElapsed = pTimer->m_nElapsed2 = 0;
            pTimer->m_bRunning = pTimer->m_bRunning2 = 0;
        } else if (auto *pCounter = As<CCounter>(&item, ITEM_COUNTER)) {
            const int nMode = pCounter->m_nMode;
            // With m_bKeepCounts set, a mode 2 counter that stopped at 7 still holds 7 when the
            // next run starts. Its logic state is cleared below like that of other blocks.
            if (!(m_bKeepCounts && (nMode == 2 || nMode == 3 || nMode == 5)))
                pCounter->m_nCurrent = 0;
            pCounter->m_bFirstScan = 1;
            pCounter->m_fCurFixedTime = 0.0f;
        } else if (auto *pInput = As<CInput>(&item, ITEM_INPUT)) {
            pInput->m_nRunValue = 0;
        } else if (auto *pX = As<CX>(&item, ITEM_X)) {
            pX->m_nRunValue = 0;
        } else if (auto *pMarker = As<CMarker>(&item, ITEM_MARKER)) {
            pMarker->m_nRunValue = 0;
        } else if (auto *pNMarker = As<CNMarker>(&item, ITEM_NMARKER)) {
            pNMarker->m_nRunValue = 0;
        }
        item.m_nState = 0;
        item.m_nPrevState = 0;
        item.m_bForced = 0;
        item.m_bEvaluated = 0;
        item.m_bEvaluating = 0;
    }
    for (CWire &wire : m_diagram.m_wires) {
        wire.m_bSimulation = 0;
        wire.m_bOnline = 0;
        wire.m_bHighlight = 0;
    }
    for (CPinInfo &pin : m_diagram.m_pins) {
        pin.m_nLevel = 0;
        pin.m_nPrevLevel = 0;
    }
    m_fAnalogIn.fill(0.0f);
    // Panel values of the run are dropped here, while the settings and the blocks' own values are
    // left as they were.
    m_nHSInputValue = m_nHSInputSetting;
    m_ioI.fill(0);
    m_ioX.fill(0);
    m_ioQ.fill(0);
    m_ioY.fill(0);
    m_ioM.fill(0);
    m_ioN.fill(0);
    m_pToggleTable->Clear();
}

// The order matters. Flags and previous values are prepared first, then shift and link copies
// force their targets, then the roots are evaluated around those forced values, and the image is
// written last.
void CSimulator::Step()
{
    CIndexScope scope(*this);
    // Must come before the copies: it clears m_bForced from the last step, and would wipe out the
    // forcing they are about to set.
    PrepareStep();
    // Edge rules compare against m_nPrevLevel, so the levels have to move over before the first
    // rule stores a new one.
    for (CPinInfo &pin : m_diagram.m_pins)
        pin.m_nPrevLevel = pin.m_nLevel;
    if (!m_evalList.empty()) {
        // Copies use the states of the previous step; what they force holds for this one.
        UpdateShiftOutputs();
        UpdateLinkBlocks();
        UpdateShiftOutputs();
        // A root that another root already needed returns its held state, so its rule does not run
        // twice. For analog and high-speed inputs without a wire, the assignment is what stores
        // their whole-number state, since EvaluateItem returns their run value without storing it.
        for (const int nItem : m_evalList) {
            if (CItemBase *pItem = m_diagram.m_items.GetAt(nItem))
                pItem->m_nState = diagram::TruncToInt(static_cast<double>(EvaluateItem(nItem)));
        }
        UpdateWireValues();
    }
    // Also runs when the evaluation list is empty. Sending links of the next step copy from this
    // image.
    WriteIoImage();
}

// Counts tenths of a second: ten ticks add 40, which ScaleTimerValue turns into 4.0 seconds.
// Nothing is evaluated here; the timer's rule runs in the next Step.
void CSimulator::OnTimingTick()
{
    for (const auto &pItem : m_diagram.m_items) {
        auto *pTimer = As<CTimer>(pItem.get(), ITEM_TIMER);
        if (pTimer == nullptr)
            continue;
        if (pTimer->m_bRunning)
            pTimer->m_nElapsed += 4;
        // The off phase of mode 6 runs while the on phase rests: it advances on its own flag.
        if (pTimer->m_nMode == 6 && pTimer->m_bRunning2)
            pTimer->m_nElapsed2 += 4;
    }
}

// Only mode 7 measures over a window, so counters in other modes keep this field unchanged.
void CSimulator::OnFixedTimeTick()
{
    for (const auto &pItem : m_diagram.m_items) {
        if (auto *pCounter = As<CCounter>(pItem.get(), ITEM_COUNTER); pCounter && pCounter->m_nMode == 7)
            pCounter->m_fCurFixedTime += 0.5f;
    }
}

// --- evaluation list and step preparation ---

void CSimulator::BuildEvalList()
{
    CIndexScope scope(*this);
    // Positions in the item list, not pointers. The list has to be built again when blocks are
    // added, removed or reordered.
    std::deque<int> markersM, markersN, outputsQ, outputsY, rest;
    for (int i = 0; i < m_diagram.m_items.GetCount(); ++i) {
        const CItemBase &item = *m_diagram.m_items[i];
        switch (item.m_nType) {
        case ITEM_MARKER:
            markersM.push_back(i);
            break;
        case ITEM_NMARKER:
            markersN.push_back(i);
            break;
        case ITEM_OUTPUT:
            outputsQ.push_back(i);
            break;
        case ITEM_Y:
            outputsY.push_back(i);
            break;
        case ITEM_HMI:
        case ITEM_PWM:
        case ITEM_SHIFT:
        case ITEM_LINK:
            rest.push_back(i);
            break;
        default:
            // Once for every output of it that drives nothing.
            for (const int p : m_pinsByOwner[item.m_strName]) {
                // A block with two unconnected outputs is entered twice. That does no harm,
                // because the second visit finds it evaluated. A block with a wire on each of its
                // outputs is left out and evaluated on demand.
                const CPinInfo &pin = m_diagram.m_pins[p];
                if (pin.m_nDirection == 1 && pin.m_nLinkCount == 0)
                    rest.push_back(i);
            }
            break;
        }
    }
    // For each place from the back, larger numbers further forward are swapped in, so the largest
    // remaining one ends there. The numbers 3, 1, 2 become 2, 1, 3 and then 1, 2, 3. Points with
    // equal numbers may change places.
    const auto sortByNumber = [this](std::deque<int> &list) {
        const auto number = [&](int n) {
            return PointNumber(m_diagram.m_items[list[static_cast<std::size_t>(n)]]->m_strName);
        };
        for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i) {
            for (int j = 0; j < i; ++j) {
                if (number(j) > number(i))
                    std::swap(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(j)]);
            }
        }
    };
    sortByNumber(markersM);
    sortByNumber(markersN);
    sortByNumber(outputsQ);
    sortByNumber(outputsY);
    m_evalList.clear();
    // The order decides what feedback sees. Markers come first, so an output fed by a marker gets
    // this step's value, while a marker fed by an output gets the value from the step before.
    for (const auto *pList : {&markersM, &markersN, &outputsQ, &outputsY, &rest})
        m_evalList.insert(m_evalList.end(), pList->begin(), pList->end());
}

void CSimulator::PrepareStep()
{
    CIndexScope scope(*this);
    for (const auto &pItem : m_diagram.m_items) {
        CItemBase &item = *pItem;
        item.m_bEvaluated = 0;
        item.m_bEvaluating = 0;
        auto *pInput = As<CInput>(&item, ITEM_INPUT);
        auto *pX = As<CX>(&item, ITEM_X);
        // A link or shift copy saved the old state in m_nPrevState when it forced the block.
        // Leaving it alone here lets a rule still see that change; without a new copy the block is
        // evaluated normally again.
        if (item.m_bForced) {
            item.m_bForced = 0;
        } else if (pInput != nullptr && pInput->m_nRunValue) {
            // A click since the last step keeps the state before it, so this step sees the edge.
            pInput->m_nRunValue = 0;
        } else if (pX != nullptr && pX->m_nRunValue) {
            pX->m_nRunValue = 0;
        } else {
            // This is the memory of the latching blocks: the RS and pulse rules return
            // m_nPrevState when nothing switches them.
            item.m_nPrevState = item.m_nState;
        }
        switch (item.m_nType) {
        case ITEM_AINPUT:
            if (auto *p = dynamic_cast<CAinput *>(&item)) {
                const int n = diagram::AnalogChannelOf(*p);
                // The channel array is the source during a run. A value written to the block alone
                // would be replaced here, which is why SetAnalogIn writes both.
                if (n >= 1 && n <= static_cast<int>(m_fAnalogIn.size()))
                    p->m_fRunValue = m_fAnalogIn[static_cast<std::size_t>(n - 1)];
            }
            break;
        case ITEM_HSINPUT:
            if (auto *p = dynamic_cast<CHSInput *>(&item))
                p->m_nPrevValue = p->m_nRunValue;
            break;
        case ITEM_PWM:
            if (auto *p = dynamic_cast<CPWM *>(&item))
                p->m_nPrevMode = p->m_nMode;
            break;
        case ITEM_SHIFT:
            if (auto *p = dynamic_cast<CShift *>(&item)) {
                p->m_nPrevOutputBank = p->m_nOutputKind;
                p->m_nPrevOutputCount = p->m_nOutputCount;
            }
            break;
        case ITEM_TIMER:
        case ITEM_COUNTER:
        case ITEM_RTC:
        case ITEM_ANALOG_COMPARE:
            // Comes after the previous state has been moved over, so the timed blocks are prepared
            // with that already done.
            PrepareTimedBlock(item);
            break;
        default:
            break;
        }
    }
}

// --- evaluation ---

long double CSimulator::EvaluateBlock(const std::string &name)
{
    CIndexScope scope(*this);
    const int nItem = IndexOf(name);
    return nItem < 0 ? 0 : EvaluateItem(nItem);
}

long double CSimulator::GetBlockValueByName(const std::string &name)
{
    CIndexScope scope(*this);
    return ValueOf(name);
}

// The counterpart of GetBlockValueByName without a scope of its own; the caller must hold one.
long double CSimulator::ValueOf(const std::string &name)
{
    const int nItem = IndexOf(name);
    if (nItem < 0)
        return 0; // a dangling reference from a file reads as off
    const CItemBase &item = *m_diagram.m_items[nItem];
    switch (item.m_nType) {
    // Feedback is cut here. With Q1 fed by a NOT that reads Q1, a held 0 gives 1 in this step and
    // the held 1 gives 0 in the next, so Q1 alternates instead of recursing without end.
    case ITEM_OUTPUT:
    case ITEM_Y:
    case ITEM_MARKER:
    case ITEM_NMARKER:
        return item.m_nState;
    default:
        return EvaluateItem(nItem);
    }
}

long double CSimulator::EvaluateItem(int nItem)
{
    CItemBase &item = *m_diagram.m_items[nItem];
    // Every reader in a step gets the same value, and rules with side effects, such as the shift
    // step or stored pin levels, run once.
    if (item.m_bEvaluated)
        return item.m_nState;
    // The value a link or shift block put here stands for the whole step. The rule is skipped, so
    // the block's wired input cannot overrule it.
    if (item.m_bForced) {
        item.m_bEvaluated = 1;
        return item.m_nState;
    }
    // Returned before the integer path so that a fraction such as 2.5 is not lost. These blocks
    // are not marked as evaluated, as reading them again costs nothing and gives the same run
    // value.
    if (item.m_nType == ITEM_AINPUT) {
        const auto *p = dynamic_cast<const CAinput *>(&item);
        return p != nullptr ? p->m_fRunValue : 0;
    }
    if (item.m_nType == ITEM_HSINPUT) {
        const auto *p = dynamic_cast<const CHSInput *>(&item);
        return p != nullptr ? p->m_nRunValue : 0;
    }
    // A loop among function blocks (from a file, an upload or the panel keys) is cut where it
    // closes: the block reached again gives the value it holds from the previous step.
    if (item.m_bEvaluating)
        return item.m_nState;
    item.m_bEvaluating = 1;
    const int q = Rule(nItem);
    item.m_bEvaluating = 0;
    // The state is written only after the rule has returned, so a loop that comes back during the
    // rule still reads the previous step's value.
    item.m_nState = q;
    item.m_bEvaluated = 1;
    return q;
}

// Computes the block's new state without storing it; EvaluateItem does that. Rules that hold a
// value read m_nPrevState, so PrepareStep must have run.
int CSimulator::Rule(int nItem)
{
    CItemBase &item = *m_diagram.m_items[nItem];
    const auto on = [](const CInputRead &r) { return r.nValue != 0; };
    switch (item.m_nType) {
    case ITEM_INPUT:
    case ITEM_X:
        // Nothing is computed for these: clicks and link copies set the state from outside.
        return item.m_nState;
    case ITEM_OUTPUT:
    case ITEM_Y:
    case ITEM_MARKER:
    case ITEM_NMARKER:
    case ITEM_HMI:
    case ITEM_LINK: {
        // An open input leaves the value the panels or a link gave the block.
        const CInputRead in = Read(FirstInputPin(nItem), 0, 0, false);
        return in.bConnected ? in.nValue : item.m_nState;
    }
    case ITEM_PWM: {
        const CInputRead in1 = ReadInput(nItem, 1, 0, 0, false);
        const CInputRead in2 = ReadInput(nItem, 2, 0, 0, false);
        const CInputRead in3 = ReadInput(nItem, 3, 0, 0, false);
        const CInputRead in4 = ReadInput(nItem, 4, 0, 0, false);
        // Inputs 2, 3 and 4 are the bits of the mode with weights 1, 2 and 4. With inputs 2 and 4
        // on, the mode is 5.
        if (auto *pPwm = dynamic_cast<CPWM *>(&item))
            pPwm->m_nMode = (on(in2) ? 1 : 0) + (on(in3) ? 2 : 0) + (on(in4) ? 4 : 0);
        return on(in1) ? 1 : 0;
    }
    case ITEM_SHIFT: {
        const CInputRead enable = ReadInput(nItem, 1, 0, 0, false);
        // Read before the enable test, so the level is followed while the block is disabled. A
        // pulse input that is already on when enable comes then counts as no edge.
        const CInputRead pulse = ReadInput(nItem, 2, 0, 1, true);
        if (!on(enable)) {
            m_nShiftStep = 1;
            return 0;
        }
        if (pulse.nPrev == 0 && on(pulse)) {
            const auto *pShift = dynamic_cast<const CShift *>(&item);
            const int nCount = pShift != nullptr ? pShift->m_nOutputCount : 8;
            // With a count of 8 the step goes 7, 8, 1. UpdateShiftOutputs runs ahead of
            // evaluation, so the outputs follow in the next Step.
            m_nShiftStep = m_nShiftStep == nCount ? 1 : m_nShiftStep + 1;
        }
        return 1;
    }
    case ITEM_HIGH:
        return 1;
    case ITEM_LOW:
        return 0;
    // Turns over on a rising edge. An input held on changes nothing further, because its previous
    // level is then 1.
    case ITEM_PULSE: {
        const CInputRead in = Read(FirstInputPin(nItem), 0, 0, true);
        if (in.nPrev == 0 && on(in))
            return item.m_nPrevState == 0 ? 1 : 0;
        return item.m_nPrevState;
    }
    // Reset wins when both inputs are on. With both off the block keeps the state of the previous
    // step.
    case ITEM_RS: {
        const CInputRead set = ReadInput(nItem, 1, 0, 0, false);
        const CInputRead reset = ReadInput(nItem, 2, 0, 0, false);
        if (on(reset))
            return 0;
        return on(set) ? 1 : item.m_nPrevState;
    }
    // On for the single step in which the input rises; the next rule does the same for a falling
    // input.
    case ITEM_DIF: {
        const CInputRead in = Read(FirstInputPin(nItem), 0, 0, true);
        return in.nPrev == 0 && on(in) ? 1 : 0;
    }
    case ITEM_DDIF: {
        const CInputRead in = Read(FirstInputPin(nItem), 0, 0, true);
        return in.nPrev != 0 && !on(in) ? 1 : 0;
    }
    case ITEM_AND:
    case ITEM_AND_EDGE:
    case ITEM_NAND:
    case ITEM_NAND_EDGE: {
        const bool bEdge = item.m_nType == ITEM_AND_EDGE || item.m_nType == ITEM_NAND_EDGE;
        bool bAll = true;
        bool bAllBefore = true;
        // All three inputs are read even after one is found off. Stopping early would leave a
        // later pin's level out of date and give a false edge in the next step. Open pins read as
        // 1, and for the edge types as 1 before too, so they do not affect the result.
        for (int k = 1; k <= 3; ++k) {
            const CInputRead in = ReadInput(nItem, k, 1, bEdge ? 1 : 0, true);
            bAll = bAll && on(in);
            bAllBefore = bAllBefore && in.nPrev != 0;
        }
        switch (item.m_nType) {
        case ITEM_AND:
            return bAll ? 1 : 0;
        // With pins 1 and 2 going from 1, 0 to 1, 1 and pin 3 open, "all before" is false and "all
        // now" is true, which gives 1. In the next step both are true and the pulse ends.
        case ITEM_AND_EDGE:
            return !bAllBefore && bAll ? 1 : 0;
        case ITEM_NAND:
            return bAll ? 0 : 1;
        default:
            return bAllBefore && !bAll ? 1 : 0;
        }
    }
    case ITEM_OR:
    case ITEM_NOR: {
        bool bAny = false;
        // The read stands left of the "or", so the blocks behind all three inputs are evaluated
        // whatever the earlier ones gave.
        for (int k = 1; k <= 3; ++k)
            bAny = on(ReadInput(nItem, k, 0, 0, false)) || bAny;
        // One comparison serves both types: with no input on, OR gives 0 and NOR gives 1.
        return (item.m_nType == ITEM_OR) == bAny ? 1 : 0;
    }
    case ITEM_XOR: {
        const CInputRead a = ReadInput(nItem, 1, 0, 0, false);
        const CInputRead b = ReadInput(nItem, 2, 0, 0, false);
        return a.nValue != b.nValue ? 1 : 0;
    }
    case ITEM_NOT: {
        const CInputRead in = Read(FirstInputPin(nItem), 0, 0, false);
        // An open input gives 0 here. Inverting its default of 0 would switch on a NOT block that
        // has no wire.
        return in.bConnected && !on(in) ? 1 : 0;
    }
    case ITEM_TIMER:
        return TimerRule(nItem);
    case ITEM_COUNTER:
        return CounterRule(nItem);
    case ITEM_RTC:
        return ClockSwitchRule(nItem);
    case ITEM_ANALOG_COMPARE:
        return ComparatorRule(nItem);
    case ITEM_SPLIT: {
        if (IsExitHalf(item)) {
            // Exit half "4" takes the value of entry half "3", which reads its own first input in
            // the branch below. Without a partner the pair gives 0.
            const int nEntry = IndexOf(std::to_string(diagram::LeadingNumber(item.m_strName) - 1));
            return nEntry < 0 ? 0 : diagram::TruncToInt(static_cast<double>(EvaluateItem(nEntry)));
        }
        return Read(FirstInputPin(nItem), 0, 0, false).nValue;
    }
    default:
        return 0;
    }
}

// --- wires, image, shift ---

void CSimulator::UpdateWireValues()
{
    CIndexScope scope(*this);
    for (CWire &wire : m_diagram.m_wires) {
        // A wire leaving a junction pair carries what the pair's source drives into it.
        std::string driver = wire.m_strFrom;
        const CPinInfo *pStart = OutputPinById(wire.m_strFrom, wire.m_nFromPin);
        const CItemBase *pFrom = m_diagram.m_items.GetAt(IndexOf(wire.m_strFrom));
        if (pFrom != nullptr && IsExitHalf(*pFrom)) {
            CPinInfo through;
            through.m_strPeer = wire.m_strFrom;
            through.m_nPeerIndex = wire.m_nFromPin;
            if (const CSource source = ResolveSource(through); source.pItem != nullptr) {
                driver = source.pItem->m_strName;
                pStart = OutputPinById(driver, source.nPinId);
            }
        }
        // Numeric sources are sorted out by driver, but the value comes from the wire's own start
        // block, which for a junction passes the driver's value on. Blocks in a closed ring that
        // no root reaches are evaluated for the first time here.
        if (driver.find("Ai") != std::string::npos || driver.find("HS-I") != std::string::npos)
            wire.m_bHighlight = 0;
        else if (pStart != nullptr && pStart->m_strPin != "0" && !IsJunctionName(pStart->m_strOwner))
            wire.m_bHighlight = 0; // a value output (timer, counter) carries no logic value
        else
            wire.m_bHighlight = diagram::TruncToInt(static_cast<double>(EvaluateBlock(wire.m_strFrom)));
    }
}

// Copies states as they stand and evaluates nothing. It makes one pass in list order, so a half
// listed before its source takes the state the source had before this call.
void CSimulator::PropagateSplitValues()
{
    CIndexScope scope(*this);
    for (int i = 0; i < m_diagram.m_items.GetCount(); ++i) {
        CItemBase &item = *m_diagram.m_items[i];
        if (item.m_nType != ITEM_SPLIT)
            continue;
        const int n = diagram::LeadingNumber(item.m_strName);
        std::string source;
        // Even numbers are exit halves: "6" copies "5". An odd half copies the block wired to its
        // first pin. If no such block is found, the state stays as it was.
        if (n % 2 == 0) {
            source = std::to_string(n - 1);
        } else if (const auto it = m_pinsByOwner.find(item.m_strName);
                   it != m_pinsByOwner.end() && !it->second.empty()) {
            source = m_diagram.m_pins[it->second.front()].m_strPeer;
        }
        if (const CItemBase *pSource = m_diagram.m_items.GetAt(IndexOf(source)))
            item.m_nState = pSource->m_nState;
    }
}

CAinput *CSimulator::AnalogInputBlock(int nChannel)
{
    if (nChannel < 0 || nChannel >= static_cast<int>(m_fAnalogIn.size()))
        return nullptr;
    // Channel 0 is "Ai01" and channel 7 is "Ai08"; the range test above keeps the number to one
    // digit. The search goes through the item list itself, so it works without an index scope.
    const std::string name = "Ai0" + std::to_string(nChannel + 1);
    return As<CAinput>(m_diagram.m_items.GetAt(m_diagram.m_items.FindByName(name)), ITEM_AINPUT);
}

void CSimulator::SetAnalogIn(int nChannel, float fValue)
{
    if (nChannel < 0 || nChannel >= static_cast<int>(m_fAnalogIn.size()))
        return;
    // The array is what PrepareStep reads at the next step, and the block's run value lets the
    // block show the change before then. A channel outside the array is ignored.
    m_fAnalogIn[static_cast<std::size_t>(nChannel)] = fValue;
    if (CAinput *pAnalog = AnalogInputBlock(nChannel))
        pAnalog->m_fRunValue = fValue;
}

void CSimulator::TakeHSInputSettings()
{
    TakeHSInputValues(m_nHSInputSetting);
}

void CSimulator::TakeHSInputValues(std::array<int, 2> &values) const
{
    for (const auto &pItem : m_diagram.m_items) {
        if (const auto *pHigh = As<CHSInput>(pItem.get(), ITEM_HSINPUT)) {
            // Only the last character of the name counts. Blocks numbered other than 1 or 2 are
            // passed over, whereas HSInputOf gives them to the second input.
            const int n = PointNumber(pHigh->m_strName);
            if (n >= 1 && n <= static_cast<int>(values.size()))
                values[static_cast<std::size_t>(n - 1)] = pHigh->m_nValue;
        }
    }
}

int CSimulator::HSInputOf(const CItemBase &block)
{
    return PointNumber(block.m_strName) == 1 ? 0 : 1;
}

void CSimulator::SetHSInput(int nInput, int nValue)
{
    if (nInput < 0 || nInput >= static_cast<int>(m_nHSInputValue.size()))
        return;
    m_nHSInputValue[static_cast<std::size_t>(nInput)] = nValue;
    // The search does not stop at the first match, so several blocks of the same input stay in
    // agreement.
    for (const auto &pItem : m_diagram.m_items) {
        auto *pHigh = As<CHSInput>(pItem.get(), ITEM_HSINPUT);
        if (pHigh != nullptr && HSInputOf(*pHigh) == nInput)
            pHigh->m_nRunValue = nValue;
    }
}

int *CSimulator::ImagePoint(int nKind, int n)
{
    // Point numbers start at 1 and the images differ in length, so the bound comes from the array
    // passed in. Point 8 of Q is index 7, and point 9 gives null.
    const auto at = [n](auto &image) -> int * {
        return n >= 1 && n <= static_cast<int>(image.size()) ? &image[static_cast<std::size_t>(n - 1)]
                                                             : nullptr;
    };
    switch (nKind) {
    case 0:
        return at(m_ioI);
    case 1:
        return at(m_ioX);
    case 2:
        return at(m_ioQ);
    case 3:
        return at(m_ioY);
    case 4:
        return at(m_ioM);
    case 5:
        return at(m_ioN);
    default:
        return nullptr;
    }
}

// The type selects the image and the name's last character the point, so a Q block whose name ends
// in "9" gives null.
int *CSimulator::ImagePointOf(const CItemBase &item)
{
    const int n = PointNumber(item.m_strName);
    switch (item.m_nType) {
    case ITEM_INPUT:
        return ImagePoint(0, n);
    case ITEM_X:
        return ImagePoint(1, n);
    case ITEM_OUTPUT:
        return ImagePoint(2, n);
    case ITEM_Y:
        return ImagePoint(3, n);
    case ITEM_MARKER:
        return ImagePoint(4, n);
    case ITEM_NMARKER:
        return ImagePoint(5, n);
    default:
        return nullptr;
    }
}

void CSimulator::WriteIoImage()
{
    for (const auto &pItem : m_diagram.m_items) {
        const int nType = pItem->m_nType;
        if (nType != ITEM_MARKER && nType != ITEM_NMARKER && nType != ITEM_OUTPUT && nType != ITEM_Y)
            continue;
        if (int *pPoint = ImagePointOf(*pItem))
            *pPoint = pItem->m_nState;
    }
}

void CSimulator::UpdateShiftOutputs()
{
    CIndexScope scope(*this);
    // Runs before this step's evaluation, so m_nState tells whether the block was enabled in the
    // previous step.
    const CShift *pShift = m_diagram.ShiftBlock();
    if (pShift == nullptr || pShift->m_nState == 0)
        return;
    const bool toQ = pShift->m_nOutputKind == 0;
    // The count may come from a file or a controller: only outputs the image holds are driven.
    const int nCount = std::min(pShift->m_nOutputCount,
                                toQ ? static_cast<int>(m_ioQ.size()) : static_cast<int>(m_ioY.size()));
    for (int j = 1; j <= nCount; ++j) {
        // The other outputs are switched off, not left alone: a count of 4 at step 3 gives 0, 0,
        // 1, 0. The image is written even where the diagram has no block for the point.
        const int nOn = j == m_nShiftStep ? 1 : 0;
        *ImagePoint(toQ ? 2 : 3, j) = nOn;
        if (CItemBase *pOutput = m_diagram.m_items.GetAt(IndexOf((toQ ? "Q" : "Y") + FormatIoNumber(j)))) {
            pOutput->m_bForced = 1;
            // The old state must be saved before it is overwritten. The forced flag makes
            // EvaluateItem return the new state without running the output's rule.
            pOutput->m_nPrevState = pOutput->m_nState;
            pOutput->m_nState = nOn;
        }
    }
}

// --- link blocks ---

void CSimulator::UpdateLinkBlocks()
{
    CIndexScope scope(*this);
    for (int i = 0; i < m_diagram.m_items.GetCount(); ++i) {
        // Whether a link copies depends on its state from the previous step. Links run in list
        // order, so values sent to the table can be picked up by a receiving link further down in
        // the same step.
        const auto *pLink = As<CLink>(m_diagram.m_items[i], ITEM_LINK);
        if (pLink == nullptr || pLink->m_nState == 0)
            continue;
        if (pLink->m_nAddressMode == 0)
            CopyIoToLink(pLink->m_nAddress, pLink->m_nParam1, pLink->m_nParam2, pLink->m_nParam3);
        else if (!m_bOnline)
            CopyLinkToIo(pLink->m_nAddress, pLink->m_nParam1, pLink->m_nParam2, pLink->m_nParam3);
    }
}

// A range from a damaged file or a controller record is clipped to the table and the image: only
// the entries and points both exist for are copied.
void CSimulator::CopyIoToLink(int nAddress, int nKind, int nStart, int nCount)
{
    // Kind 2 from point 7 with a count of 4 copies Q points 7 and 8 to the first two entries and
    // skips 9 and 10. A count of zero or less copies nothing.
    for (int i = 0; i < nCount; ++i) {
        const int *pPoint = ImagePoint(nKind, nStart + i);
        if (pPoint != nullptr && CToggleTable::IsEntry(nAddress + i))
            m_pToggleTable->SetValue(nAddress + i, *pPoint);
    }
}

void CSimulator::CopyLinkToIo(int nAddress, int nKind, int nStart, int nCount)
{
    CIndexScope scope(*this);
    for (int i = 0; i < nCount; ++i) {
        const int n = nStart + i;
        int *pPoint = ImagePoint(nKind, n);
        if (pPoint == nullptr || !CToggleTable::IsEntry(nAddress + i))
            continue;
        const int v = m_pToggleTable->Value(nAddress + i);
        // The image gets the value even when no block has this name. If one does, it is forced, so
        // its own rule or wired input does not replace the received value in this step, and the
        // saved old state keeps the change visible as an edge.
        if (CItemBase *pItem = m_diagram.m_items.GetAt(IndexOf(kKindPrefixes[nKind] + FormatIoNumber(n)))) {
            pItem->m_bForced = 1;
            pItem->m_nPrevState = pItem->m_nState;
            pItem->m_nState = v;
        }
        *pPoint = v;
    }
}
