// Small edits and lookups on the live diagram: pins added and removed with a mode change, junction
// pairs deleted, the shift block's outputs, link addresses, counter clamping and the staggered
// routes of wires into blocks with several inputs.
#include "model/DiagramSupport.h"
#include "model/OperandTable.h"
#include "model/Diagram.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace {

// The first pin of the owner with that number and direction gets its point.
void PlaceNumberedPin(CPinList &pins, const std::string &owner, int nNumber, int nDirection, int x, int y)
{
    const int n = diagram::FindOwnPin(pins, owner, std::to_string(nNumber), nDirection);
    // A number the block has no pin for is skipped, so callers may loop over a whole range.
    if (n < 0)
        return;
    pins[n].m_nX = x;
    pins[n].m_nY = y;
}

} // namespace

// Adds or removes one pin, then spaces the block's pins anew. The input count and mode are read
// but not updated here, so the spacing follows the values the block holds at the call.
void CDiagram::AddOrRemovePin(const CItemBase *pItem, int nPin, int bAdd, int nDirection)
{
    if (pItem == nullptr)
        return;
    const std::string name = pItem->m_strName;
    const int nDir = nDirection == 1 ? 1 : 0;
    if (!bAdd) {
        const int n = diagram::FindOwnPin(m_pins, name, std::to_string(nPin), nDir);
        if (n >= 0)
            m_pins.RemoveAt(n);
    } else {
        CPinInfo pin;
        // The new id must be settled before the pin joins the list, because Add enters it in the
        // id index at once.
        pin.m_nId = m_pins.GetMaxId() + 1;
        pin.m_strOwner = name;
        pin.m_strPin = std::to_string(nPin);
        pin.m_nDirection = nDir;
        m_pins.Add(pin);
    }

    const int x = pItem->m_nX;
    const int y = pItem->m_nY;
    const int nMode = diagram::ItemMode(pItem);
    // nPitch is the number of parts the height of 60 is divided into, with pins on the inner
    // boundaries. An input count of 4 gives 3 parts and pins 1 and 2 at y + 20 and y + 40; an
    // analog comparator with 4 gets pins 1 to 3 at 15, 30 and 45.
    int nPitch = pItem->m_nInputCount - 1;
    if (pItem->m_nType == ITEM_ANALOG_COMPARE)
        nPitch = pItem->m_nInputCount;
    else if (pItem->m_nType == ITEM_TIMER && nMode == 6)
        nPitch = pItem->m_nInputCount - 2;

    if (pItem->m_nType == ITEM_TIMER && nDir == 1) {
        // Timer outputs stand on the right edge and are numbered from 0: three in mode 6, at y +
        // 15, 30 and 45, otherwise two, at y + 20 and 40. The inputs stay where they are.
        nPitch = nMode == 6 ? 4 : 3;
        for (int k = 0; k <= nPitch - 2; ++k)
            PlaceNumberedPin(m_pins, name, k, 1, x + 60, y + (60 / nPitch) * (k + 1));
        return;
    }
    static constexpr double kMode7Offsets[] = {3.75, 15.0, 27.5, 40.0, 52.5};
    const bool mode7Counter = pItem->m_nType == ITEM_COUNTER && nMode == 7;
    // The body runs only for nPitch of 2 or more, so the division cannot meet zero.
    for (int k = 1; k <= nPitch - 1; ++k) {
        // A mode 7 counter has fixed, uneven heights for its first five inputs; the table has no
        // entry for later ones, which take the even spacing.
        if (mode7Counter && k <= 5)
            PlaceNumberedPin(m_pins, name, k, 0, x, diagram::TruncToInt(y + kMode7Offsets[k - 1]));
        else
            PlaceNumberedPin(m_pins, name, k, 0, x, y + (60 / nPitch) * k);
    }
}

// Opens input 1 and removes the first wire ending there, together with the link at its source and,
// if it came from a junction half, the whole pair.
void CDiagram::DisconnectFirstInput(const std::string &name)
{
    const int nInput = diagram::FindOwnPin(m_pins, name, "1", 0);
    if (nInput < 0)
        return;
    m_pins[nInput].m_nPeerPin = 0;
    m_pins[nInput].m_strPeer.clear();
    const int nId = m_pins[nInput].m_nId;
    for (int w = 0; w < m_wires.GetCount(); ++w) {
        if (m_wires[w].m_nToPin != nId)
            continue;
        // A copy, because the wire's source name is still needed after RemoveAt has taken the wire
        // from the list.
        const CWire wire = m_wires[w];
        if (CPinInfo *pSource = m_pins.FindById(wire.m_nFromPin))
            diagram::DropLink(*pSource);
        m_wires.RemoveAt(w);
        DeleteJunctionPair(wire.m_strFrom);
        // The removals have shifted the wire list, so the scan must not go on with the old
        // position.
        return;
    }
}

void CDiagram::DeleteJunctionPair(const std::string &name)
{
    if (!IsJunctionName(name))
        return;
    const std::string partner = diagram::JunctionPartnerName(name);

    // The wires on either half go at once, with the bookkeeping of the pins at their far ends, so
    // that no wire is left whose pin is gone.
    for (int w = 0; w < m_wires.GetCount();) {
        const CWire &wire = m_wires[w];
        const bool onPair = wire.m_strFrom == name || wire.m_strTo == name || wire.m_strFrom == partner ||
                            wire.m_strTo == partner;
        // w advances only past wires that stay; after a removal the next wire has moved into the
        // same position.
        if (!onPair) {
            ++w;
            continue;
        }
        for (CPinInfo &pin : m_pins) {
            if (pin.m_nId == wire.m_nFromPin) {
                diagram::DropLink(pin);
            } else if (pin.m_nId == wire.m_nToPin) {
                pin.m_nPeerPin = 0;
                pin.m_strPeer.clear();
            }
        }
        m_wires.RemoveAt(w);
    }

    // The braced list holds its own copies of both names, so half stays valid when the item
    // bearing that name is removed.
    for (const std::string &half : {name, partner}) {
        const int nItem = m_items.FindByName(half);
        if (nItem < 0)
            continue;
        m_items.RemoveAt(nItem);
        // Runs backwards, since each removal moves the later pins down by one.
        for (int n = m_pins.GetCount() - 1; n >= 0; --n) {
            if (m_pins[n].m_strOwner == half)
                m_pins.RemoveAt(n);
        }
    }
}

void CDiagram::RemoveUnusedSplitBlocks()
{
    // Each removal takes two blocks out of the list, possibly one before the current position:
    // the scan starts again so that no block is skipped.
    for (int nItem = 0; nItem < m_items.GetCount();) {
        const auto *pSplit = dynamic_cast<const CSplitBlock *>(m_items[nItem]);
        // A split block counts as unused when its m_nValue is 1 and no pin names it as its feeding
        // block.
        bool unused = pSplit != nullptr && pSplit->m_nType == ITEM_SPLIT && pSplit->m_nValue == 1;
        if (unused) {
            for (const CPinInfo &pin : m_pins) {
                if (pin.m_strPeer == pSplit->m_strName) {
                    unused = false;
                    break;
                }
            }
        }
        if (!unused) {
            ++nItem;
            continue;
        }
        const int nBefore = m_items.GetCount();
        const std::string name = pSplit->m_strName;
        DeleteJunctionPair(name);
        // Starting over only when the list has shrunk guarantees an end: a block that
        // DeleteJunctionPair leaves in place is stepped over instead of being tried forever.
        nItem = m_items.GetCount() < nBefore ? 0 : nItem + 1;
    }
}

// The first block of the shift type decides; if that object is not a CShift the result is null and
// no later block is tried.
const CShift *CDiagram::ShiftBlock() const
{
    for (const auto &pItem : m_items) {
        if (pItem->m_nType == ITEM_SHIFT)
            return dynamic_cast<const CShift *>(pItem.get());
    }
    return nullptr;
}

// Switches on the one output whose number equals the shift step and the others off: with 4 outputs
// and step 3, output 3 gets 1 and outputs 1, 2 and 4 get 0. With a shift state of 0 nothing is
// touched.
void CDiagram::UpdateShiftOutputs()
{
    const CShift *pShift = ShiftBlock();
    if (pShift == nullptr || pShift->m_nState == 0)
        return;
    const bool toQ = pShift->m_nOutputKind == 0;
    const CRunImage image = LinkedRunImage();
    const std::span<int> outputs = toQ ? image.outputsQ : image.outputsY;
    // Without an image the outputs a controller has are still driven on the diagram.
    const int nImage = m_pContext != nullptr ? static_cast<int>(outputs.size()) : toQ ? kOutputsQ : kOutputsY;
    // The count comes from a file or the controller: only outputs the image holds are driven.
    const int nCount = std::min(pShift->m_nOutputCount, nImage);
    for (int j = 1; j <= nCount; ++j) {
        // Outputs count from 1, so a step of 0 or one beyond nCount leaves them all off.
        const int nOn = j == image.nShiftStep ? 1 : 0;
        // The loop may run further than the span when there is no context, hence the test before
        // writing.
        if (j <= static_cast<int>(outputs.size()))
            outputs[static_cast<std::size_t>(j - 1)] = nOn;
        // Block names carry the same number text as the operand table, so output 10 of kind Q is
        // looked up as "Q0A".
        CItemBase *pOutput = m_items.GetAt(m_items.FindByName((toQ ? "Q" : "Y") + FormatIoNumber(j)));
        if (pOutput == nullptr)
            continue;
        pOutput->m_bForced = 1;
        // The old state must be saved before the next line overwrites it.
        pOutput->m_nPrevState = pOutput->m_nState;
        pOutput->m_nState = nOn;
    }
}

void CDiagram::UpdateLinkAddresses()
{
    const std::optional<int> nStationNo = m_pContext != nullptr ? m_pContext->GetStationNumber() : std::nullopt;
    if (!nStationNo)
        return;
    for (const auto &pItem : m_items) {
        auto *pLink = dynamic_cast<CLink *>(pItem.get());
        // Only links in address mode 0 follow the controller's station number; the others keep the
        // address they have.
        if (pLink == nullptr || pItem->m_nType != ITEM_LINK || pLink->m_nAddressMode != 0)
            continue;
        // Station number 10 gives station 2 and address 17. For numbers from 0 up, stations run
        // from 0 to 7 and addresses from 1 to 57.
        pLink->m_nStation = *nStationNo % 8;
        pLink->m_nAddress = pLink->m_nStation * 8 + 1;
    }
}

void CDiagram::ClampCounterValue(const std::string &name)
{
    if (!LinkedRunImage().bSimulating)
        return;
    for (const auto &pItem : m_items) {
        // Only counters have a count to clamp, whatever else bears the name.
        auto *pCounter = dynamic_cast<CCounter *>(pItem.get());
        if (pCounter == nullptr || pItem->m_nType != ITEM_COUNTER || pItem->m_strName != name)
            continue;
        // Only modes 0 and 2 stop at the preset: a current value of 12 with a preset of 10 becomes
        // 10. In other modes the count may run past it.
        if ((pCounter->m_nMode == 0 || pCounter->m_nMode == 2) && pCounter->m_nCurrent >= pCounter->m_nPreset)
            pCounter->m_nCurrent = pCounter->m_nPreset;
    }
}

// Gives wires into blocks with more than two inputs, and into shift blocks, new bend points that
// replace the old ones.
void CDiagram::RouteInputWires()
{
    // Wire positions grouped by target pin id save a scan of all wires for each input. They stay
    // valid because the loops below change wires in place and neither add nor remove one.
    std::unordered_map<int, std::vector<int>> wiresByInput;
    for (int w = 0; w < m_wires.GetCount(); ++w)
        wiresByInput[m_wires[w].m_nToPin].push_back(w);
    const diagram::CDiagramIndex index(m_items, m_pins);

    for (const auto &pItem : m_items) {
        if (pItem->m_nInputCount <= 2 && pItem->m_nType != ITEM_SHIFT)
            continue;
        int n = pItem->m_nInputCount;
        if (pItem->m_nType == ITEM_PWM || pItem->m_nType == ITEM_SHIFT)
            n += 1;
        // An input count from a damaged file must not divide by zero or flip the stagger.
        n = std::max(n, 1);
        for (const int nInput : index.PinsOf(pItem->m_strName)) {
            const CPinInfo &in = m_pins[nInput];
            if (in.m_nDirection != 0)
                continue;
            const auto it = wiresByInput.find(in.m_nId);
            if (it == wiresByInput.end())
                continue;
            // The pin number sets how far along the horizontal run the wire bends.
            const int k = diagram::LeadingNumber(in.m_strPin);
            for (const int w : it->second) {
                CWire &wire = m_wires[w];
                const CPinInfo *pSource = m_pins.FindById(wire.m_nFromPin);
                // A wire whose source pin is not found keeps its old points.
                if (pSource == nullptr)
                    continue;
                const int t = pSource->m_nX;
                const int T = pSource->m_nY;
                const int v = in.m_nX;
                const int wy = in.m_nY;
                wire.m_points.clear();
                // A block feeding itself: the wire runs 60 units below the input, from the
                // source's x back to the input's.
                if (wire.m_strFrom == wire.m_strTo) {
                    wire.m_points.push_back(CPoint{t, wy + 60});
                    wire.m_points.push_back(CPoint{v, wy + 60});
                } else if (t < v) {
                    // From t = 100 to v = 220 with n = 4 a part is 30 wide, so input 1 bends at
                    // 130 and input 2 at 160, which keeps the vertical runs of wires from one
                    // source apart.
                    const int xk = t + ((v - t) / n) * k;
                    wire.m_points.push_back(CPoint{xk, T});
                    wire.m_points.push_back(CPoint{xk, wy});
                } else {
                    // The source is not left of the input, so the wire crosses at half height:
                    // from 100 to 160 the horizontal run lies at 130.
                    const int ym = T + (wy - T) / 2;
                    wire.m_points.push_back(CPoint{t, ym});
                    wire.m_points.push_back(CPoint{v, ym});
                }
            }
        }
    }

    // Comes last because it needs the new points of all the wires routed above.
    UntangleWires();
}

bool CDiagram::HasAnalogCompareBlock() const
{
    for (const auto &pItem : m_items) {
        if (pItem->m_nType == ITEM_ANALOG_COMPARE)
            return true;
    }
    return false;
}

// Type and name must both match, so a block of another type bearing the same name does not count.
bool CDiagram::HasItemNamed(const std::string &name, int nType) const
{
    for (const auto &pItem : m_items) {
        if (pItem->m_nType == nType && pItem->m_strName == name)
            return true;
    }
    return false;
}
