// Bringing the places that hold the same facts back into line: operand usage from the blocks,
// wires from the pins, missing source blocks, value-source links; and the completeness check.
#include "model/DiagramSupport.h"
#include "model/ItemFactory.h"
#include "model/Diagram.h"
#include "res/resource.h"
#include "model/OperandTable.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

using diagram::FirstItemNamed;
using diagram::ItemMode;

namespace {

// Resets every used flag and every free count to the model's count.
void ClearOperandUsage(COperandTable &table)
{
    // Both loops put the free count back to the full count, so the rebuild can simply subtract as
    // it meets blocks. Names in the groups are left alone; only flags and counts are reset.
    for (COperandGroup &group : table.m_groups) {
        std::fill(group.m_used.begin(), group.m_used.end(), std::uint8_t{0});
        group.m_nFree = group.GetCount();
    }
    for (COperandPool *pPool : {&table.m_timers, &table.m_counters, &table.m_rtcs, &table.m_comparators}) {
        std::fill(pPool->m_used.begin(), pPool->m_used.end(), std::uint8_t{0});
        pPool->m_nFree = pPool->GetCount();
    }
}

// Block numbers start at 1 and flags at index 0, so number 3 sets m_used[2]. A number the pool
// does not accept sets no flag, although the caller lowers the free count regardless.
void MarkNumber(COperandPool &pool, int nNumber)
{
    if (pool.IsValidNumber(nNumber))
        pool.m_used[static_cast<std::size_t>(nNumber - 1)] = 1;
}

// Looks at the final character only, so "Ai03" hands "3" to ParseIoNumber. An empty name gives 0,
// which also keeps size() - 1 from wrapping around.
int LastCharNumber(const std::string &name)
{
    return name.empty() ? 0 : ParseIoNumber(name.substr(name.size() - 1));
}

} // namespace

// Recomputes usage from nothing but the block list, so it can be called after any change to the
// blocks and gives the same result when repeated. Without a linked operand table it does nothing,
// and the count of high-mode counters is not passed on either.
void CDiagram::RebuildOperandUsage()
{
    COperandTable *pTable = LinkedOperandTable();
    if (pTable == nullptr)
        return;
    COperandTable &table = *pTable;
    ClearOperandUsage(table);
    int nHighModeCounters = 0;

    for (const auto &pItem : m_items) {
        if (COperandGroup *pGroup = table.GroupOfType(pItem->m_nType)) {
            // The free count drops for each block of the group's type, before the name lookup. A
            // block whose name is not in the table, or a second block with the same name,
            // therefore still costs one free place but sets no new flag.
            pGroup->m_nFree -= 1;
            // The entry is found by name: an 8-input model names its inputs I01-I06, I09, I0A, so
            // the number alone does not say which entry an operand has.
            const int nIndex = pGroup->FindIndex(pItem->m_strName);
            if (nIndex >= 0)
                pGroup->m_used[static_cast<std::size_t>(nIndex)] = 1;
            continue;
        }
        switch (pItem->m_nType) {
        case ITEM_TIMER:
            if (const auto *pTimer = dynamic_cast<const CTimer *>(pItem.get())) {
                // A timer in mode 6 occupies two numbers. With numbers 3 and 4 the free count
                // falls by 2 and m_used[2] and m_used[3] are set; in other modes m_nNumber2 is
                // ignored.
                table.m_timers.m_nFree -= pTimer->m_nMode == 6 ? 2 : 1;
                MarkNumber(table.m_timers, pTimer->m_nNumber);
                if (pTimer->m_nMode == 6)
                    MarkNumber(table.m_timers, pTimer->m_nNumber2);
            }
            break;
        case ITEM_COUNTER:
            if (const auto *pCounter = dynamic_cast<const CCounter *>(pItem.get())) {
                table.m_counters.m_nFree -= 1;
                MarkNumber(table.m_counters, pCounter->m_nNumber);
                // Counters in mode 6 and above are tallied apart as well as in the normal pool,
                // and the total goes to the context once the walk is done.
                if (pCounter->m_nMode >= 6)
                    nHighModeCounters += 1;
            }
            break;
        case ITEM_RTC:
            if (const auto *pRtc = dynamic_cast<const CRTC *>(pItem.get())) {
                table.m_rtcs.m_nFree -= 1;
                MarkNumber(table.m_rtcs, pRtc->m_nNumber);
            }
            break;
        case ITEM_ANALOG_COMPARE:
            if (const auto *pCompare = dynamic_cast<const CAnalogCompare *>(pItem.get())) {
                table.m_comparators.m_nFree -= 1;
                MarkNumber(table.m_comparators, pCompare->m_nNumber);
            }
            break;
        default:
            break;
        }
    }
    m_pContext->SetHighModeCounters(nHighModeCounters);
}

// Reconciles in two passes, with the input pin's m_strPeer as the deciding fact: first wires that
// contradict it are removed, then wires it asks for are added. The order matters, because the
// second pass skips inputs that a remaining wire already serves.
void CDiagram::ResolveWireEnds()
{
    // Wires whose pins are gone or whose input pin now names another source go.
    {
        // The index holds positions in m_pins, which stay valid here because this pass changes pin
        // fields and removes wires but never adds or removes pins.
        const diagram::CDiagramIndex index(m_items, m_pins);
        for (int w = 0; w < m_wires.GetCount();) {
            const CWire &wire = m_wires[w];
            const std::vector<int> &from = index.PinsWithId(wire.m_nFromPin);
            const std::vector<int> &to = index.PinsWithId(wire.m_nToPin);
            // If several pins share the target id, the last one decides. An input whose peer was
            // cleared no longer equals the wire's source name, so clearing that name is enough to
            // have the wire removed here.
            if (!from.empty() && !to.empty() && m_pins[to.back()].m_strPeer == wire.m_strFrom) {
                ++w;
                continue;
            }
            for (const int n : from)
                diagram::DropLink(m_pins[n]);
            // w is not advanced after a removal, since the next wire moves into this position.
            m_wires.RemoveAt(w);
        }
    }

    // Input pins that name a source and its pin but have no wire get one.
    std::unordered_map<int, std::vector<std::string>> sourcesByInput;
    // Keyed by input pin id and holding source names, so the check below can tell a wire from the
    // named source apart from a wire from some other block.
    for (const CWire &wire : m_wires)
        sourcesByInput[wire.m_nToPin].push_back(wire.m_strFrom);
    const diagram::CDiagramIndex index(m_items, m_pins);
    for (int nIn = 0; nIn < m_pins.GetCount(); ++nIn) {
        const CPinInfo &in = m_pins[nIn];
        if (in.m_nDirection != 0 || in.m_strPeer.empty())
            continue;
        const auto it = sourcesByInput.find(in.m_nId);
        // Keeps repeated calls from adding a second wire between the same source and input.
        if (it != sourcesByInput.end() &&
            std::find(it->second.begin(), it->second.end(), in.m_strPeer) != it->second.end())
            continue;
        for (const int nOut : index.PinsOf(in.m_strPeer)) {
            const CPinInfo &out = m_pins[nOut];
            // m_nPeerIndex holds the id of the source's output pin, not a position in m_pins. If
            // the named block has no output with that id, the loop ends and the input stays
            // without a wire.
            if (out.IsOutput() && out.m_nId == in.m_nPeerIndex) {
                // Name and id are copied first because in refers into m_pins, which
                // AppendConnectedWire receives to work on.
                const std::string source = in.m_strPeer;
                const int nInputId = in.m_nId;
                diagram::AppendConnectedWire(m_pins, m_wires, nOut, nIn);
                // Recorded at once so that a later pin with the same id and source is seen as
                // already wired.
                sourcesByInput[nInputId].push_back(source);
                break;
            }
        }
    }
}

// Works in three steps: fill in and create sources, drop blocks that serve nothing, then recount
// operands. Wires are not edited directly here, so a wire that ended at a removed block stays
// until ResolveWireEnds finds its pin gone.
void CDiagram::CreateMissingItems()
{
    // Default sources of special inputs, and blocks for source names that have none. Pins
    // appended here are visited too.
    for (int nPin = 0; nPin < m_pins.GetCount(); ++nPin) {
        if (!m_pins[nPin].IsOutput() && m_pins[nPin].m_strPeer.empty()) {
            CPinInfo &pin = m_pins[nPin];
            const CItemBase *pOwner = FirstItemNamed(m_items, pin.m_strOwner);
            // Applies to pin 1 of a counter in mode 6 or 7. HS-I01 is the default, and HS-I02 is
            // chosen only when the first HSI entry is flagged used; with no table or an empty
            // group the flag stays false.
            if (pOwner != nullptr && pOwner->m_nType == ITEM_COUNTER && ItemMode(pOwner) >= 6 &&
                ItemMode(pOwner) <= 7 && pin.m_strPin == "1") {
                bool firstUsed = false;
                if (const COperandTable *pTable = LinkedOperandTable(); pTable != nullptr) {
                    const COperandGroup &group = pTable->Group(KIND_HSI);
                    firstUsed = group.GetCount() > 0 && group.m_used[0] != 0;
                }
                pin.m_strPeer = firstUsed ? "HS-I02" : "HS-I01";
                pin.m_nPeerPin = 1;
            } else if (pOwner != nullptr && pOwner->m_nType == ITEM_ANALOG_COMPARE &&
                       (pin.m_strPin == "2" ||
                        (pin.m_strPin == "3" && ItemMode(pOwner) != 3 && ItemMode(pOwner) != 4))) {
                // The analog inputs only: in modes 3 and 4 pin 3 is the reference value, which
                // an open pin takes from the block itself.
                pin.m_strPeer = "Ai01";
                pin.m_nPeerPin = 1;
            }
        }

        // Taken by value because m_pins.Add below may move the pins in memory. For the same reason
        // the reference pin is confined to the block above.
        const std::string peer = m_pins[nPin].m_strPeer;
        if (peer.empty() || m_items.FindByName(peer) >= 0)
            continue;
        const int nType = GetTypeOfName(peer);
        std::unique_ptr<CItemBase> pNew = NewItemOfType(nType);
        // A name whose type yields no block is left in the pin as it is, and no source is created
        // for it.
        if (pNew == nullptr)
            continue;
        pNew->SetName(peer);
        if (auto *pAinput = dynamic_cast<CAinput *>(pNew.get())) {
            if (const std::optional<float> value = AnalogInputValue(LastCharNumber(peer)))
                pAinput->m_fValue = *value;
        }
        BuildPanelPinList(pNew.get());
        // The plain pointer is taken before the move, which leaves pNew empty. From then on
        // m_items owns the block, and the pointer is needed once more to lay out the pins after
        // they have joined m_pins.
        CItemBase *pItem = pNew.get();
        m_items.Add(std::move(pNew));
        for (const CPinInfo &record : m_panelPins)
            m_pins.Add(record);
        LayoutItemPins(pItem);
    }

    // Blocks that serve nothing go; each removal may leave a former source serving nothing, so the
    // pass starts again.
    for (int nItem = 0; nItem < m_items.GetCount();) {
        const CItemBase *pItem = m_items[nItem];
        const std::string name = pItem->m_strName;
        bool stays = false;
        // With an empty pin list stays remains false for every block, junctions and splits
        // included, so the whole block list is emptied.
        if (!m_pins.IsEmpty()) {
            stays = IsJunctionName(name) || pItem->m_nType == ITEM_SPLIT;
            for (const CPinInfo &pin : m_pins) {
                if (stays)
                    break;
                // A block is kept as soon as some pin names it as its source.
                stays = pin.m_strPeer == name;
            }
            const int nType = pItem->m_nType;
            // These types take signals without having to feed another block, so a source on one of
            // their own pins is enough to keep them. The range test relies on the order of the
            // item type constants from ITEM_Y to ITEM_LINK.
            if (!stays && (nType == ITEM_OUTPUT || (nType >= ITEM_Y && nType <= ITEM_LINK))) {
                for (const CPinInfo &pin : m_pins) {
                    if (pin.m_strOwner == name && !pin.m_strPeer.empty()) {
                        stays = true;
                        break;
                    }
                }
            }
        }
        if (stays) {
            ++nItem;
            continue;
        }
        // Runs backwards so that a removal does not shift pins still to be visited. The block's
        // pins must go with it, otherwise their peer names would keep its sources alive.
        for (int n = m_pins.GetCount() - 1; n >= 0; --n) {
            if (m_pins[n].m_strOwner == name)
                m_pins.RemoveAt(n);
        }
        m_items.RemoveAt(nItem);
        nItem = 0;
    }

    // Comes last so that the table reflects both the blocks created and the blocks removed above.
    RebuildOperandUsage();
}

bool CDiagram::CheckDiagram() const
{
    return !FindDiagramFault().has_value();
}

// Returns the first fault in block order, or nothing if the diagram is complete. For each block an
// open required input is reported before a missing consumer, even if the block's output is in use.
std::optional<CDiagram::DiagramFault> CDiagram::FindDiagramFault() const
{
    // Groups pin positions by owner once, so the walk over the blocks does not scan the full pin
    // list for each of them.
    std::unordered_map<std::string, std::vector<int>> pinsByOwner;
    for (int n = 0; n < m_pins.GetCount(); ++n)
        pinsByOwner[m_pins[n].m_strOwner].push_back(n);

    for (const auto &pItem : m_items) {
        const int nType = pItem->m_nType;
        const int nMode = ItemMode(pItem.get());
        bool wiredInput = false;
        bool outputDrives = false;
        const auto it = pinsByOwner.find(pItem->m_strName);
        if (it != pinsByOwner.end()) {
            for (const int n : it->second) {
                const CPinInfo &pin = m_pins[n];
                // Only a link on output pin "0" counts as driving something; links on other
                // outputs of the block do not.
                if (pin.IsOutput() && pin.m_strPin == "0" && pin.m_nLinkCount != 0)
                    outputDrives = true;
                // A nonzero m_nPeerPin marks the pin as connected and skips the required test.
                // CreateMissingItems sets it to 1 along with a default source, so inputs filled in
                // that way pass.
                if (pin.m_nPeerPin != 0) {
                    wiredInput = true;
                    continue;
                }
                if (pin.IsOutput())
                    continue;
                // Inputs that must be wired for the block to work at all.
                const bool required =
                    (nType == ITEM_COUNTER && (nMode == 6 || nMode == 7) && pin.m_strPin == "1") ||
                    (nType == ITEM_ANALOG_COMPARE &&
                     (pin.m_strPin == "2" || (pin.m_strPin == "3" && nMode != 3 && nMode != 4)));
                if (required)
                    return DiagramFault{pItem->m_strName, IDS_CHECK_INPUT_OPEN, pin.m_strPin};
            }
        }
        if (outputDrives)
            continue;
        if (nType == ITEM_SPLIT)
            continue;
        // Must match the test in CreateMissingItems that keeps such blocks, or the check and the
        // cleanup would disagree on which blocks may end a signal path.
        const bool sink = nType == ITEM_OUTPUT || (nType >= ITEM_Y && nType <= ITEM_LINK);
        if (sink && wiredInput)
            continue;
        // A block that only takes signals is missing its input; any other is missing a consumer.
        return DiagramFault{pItem->m_strName, sink ? IDS_CHECK_NO_INPUT : IDS_CHECK_DRIVES_NOTHING, {}};
    }
    return std::nullopt;
}

// Tells whether a timer or counter block already has the number. Analog inputs answer true for any
// number, and other types answer false without a search.
bool CDiagram::IsBlockNumberUsed(int nType, int nNumber) const
{
    if (nType == ITEM_AINPUT)
        return true;
    for (const auto &pItem : m_items) {
        if (nType == ITEM_TIMER && pItem->m_nType == ITEM_TIMER) {
            if (const auto *pTimer = dynamic_cast<const CTimer *>(pItem.get())) {
                // The second number counts only in mode 6: a timer with numbers 3 and 4 makes 4
                // used there, while in mode 2 its 4 is still available.
                if (pTimer->m_nNumber == nNumber || (pTimer->m_nMode == 6 && pTimer->m_nNumber2 == nNumber))
                    return true;
            }
        } else if (nType == ITEM_COUNTER && pItem->m_nType == ITEM_COUNTER) {
            if (const auto *pCounter = dynamic_cast<const CCounter *>(pItem.get())) {
                if (pCounter->m_nNumber == nNumber)
                    return true;
            }
        }
    }
    return false;
}

// Replaces whatever feeds the input pin with the block that has the given type and number. The old
// link goes first, so if no matching source is found the pin ends up disconnected rather than back
// on its former source.
void CDiagram::ConnectValueSource(CItemBase *pItem, int nPin, int nSourceType, int nSourceNumber)
{
    if (pItem == nullptr)
        return;
    const std::string name = pItem->m_strName;
    DisconnectPin(pItem, nPin, 0);
    if (nSourceType == ITEM_AINPUT)
        CreateAnalogInput(nSourceNumber);

    // Looked up only now because the two calls above can change m_pins, and a position found
    // earlier could point at another pin.
    const int nInput = diagram::FindOwnPin(m_pins, name, std::to_string(nPin), 0);
    if (nInput < 0)
        return;

    const CItemBase *pSource = nullptr;
    std::string sourcePin;
    for (const auto &pCandidate : m_items) {
        if (pCandidate->m_nType != nSourceType)
            continue;
        // sourcePin also serves as the found mark: it stays empty until a block matches. Analog
        // inputs supply their value at pin 0, counters at pin 1, and timers at pin 1 for m_nNumber
        // or pin 2 for the second number of mode 6. Asking for timer 4 with a mode 6 timer
        // numbered 3 and 4 thus selects pin 2.
        if (nSourceType == ITEM_AINPUT && LastCharNumber(pCandidate->m_strName) == nSourceNumber) {
            sourcePin = "0";
        } else if (nSourceType == ITEM_TIMER) {
            const auto *pTimer = dynamic_cast<const CTimer *>(pCandidate.get());
            if (pTimer != nullptr && pTimer->m_nNumber == nSourceNumber)
                sourcePin = "1";
            else if (pTimer != nullptr && pTimer->m_nMode == 6 && pTimer->m_nNumber2 == nSourceNumber)
                sourcePin = "2";
        } else if (nSourceType == ITEM_COUNTER) {
            const auto *pCounter = dynamic_cast<const CCounter *>(pCandidate.get());
            if (pCounter != nullptr && pCounter->m_nNumber == nSourceNumber)
                sourcePin = "1";
        }
        if (!sourcePin.empty()) {
            pSource = pCandidate.get();
            break;
        }
    }
    if (pSource == nullptr)
        return;
    const int nOut = diagram::FindOwnPin(m_pins, pSource->m_strName, sourcePin, 1);
    if (nOut < 0)
        return;
    // The wire itself is built by the next wire reconciliation or layout from these two fields.
    m_pins[nInput].m_strPeer = pSource->m_strName;
    // Stores the output pin's id, which is what ResolveWireEnds compares when it looks for the pin
    // to wire.
    m_pins[nInput].m_nPeerIndex = m_pins[nOut].m_nId;
}

// Adds the block for one channel together with its single output pin and marks the operand as
// used. A channel out of range or a block that already exists leaves the diagram unchanged, so
// callers need not check first.
void CDiagram::CreateAnalogInput(int nChannel)
{
    // Only the channels of the simulated analog image exist as blocks.
    if (nChannel < 1 || nChannel > kAnalogInputs)
        return;
    const CPoint position = m_pContext != nullptr ? m_pContext->GetNewBlockPosition() : CPoint(10, 10);
    const int x = position.x;
    const int y = position.y;

    const std::string name = "Ai0" + std::to_string(nChannel);
    if (m_items.FindByName(name) >= 0)
        return;
    if (COperandTable *pTable = LinkedOperandTable(); pTable != nullptr) {
        COperandGroup &group = pTable->Group(KIND_AI);
        group.m_nFree -= 1;
        // The free count has already dropped; flag and name are written only if the table has an
        // entry for this channel.
        if (nChannel <= group.GetCount()) {
            group.m_used[static_cast<std::size_t>(nChannel - 1)] = 1;
            group.m_names[static_cast<std::size_t>(nChannel - 1)] = name;
        }
    }

    auto pItem = NewBlockOfType(ITEM_AINPUT);
    pItem->SetName(name);
    pItem->m_nX = x;
    pItem->m_nY = y;
    // Does not own the block: the pointer is taken before the move, and m_items holds the block
    // afterwards.
    m_pNewItem = pItem.get();
    m_items.Add(std::move(pItem));

    CPinInfo pin;
    // One above the highest id in use, so the new pin cannot be confused with an existing one when
    // wires are matched by id.
    pin.m_nId = m_pins.GetMaxId() + 1;
    pin.m_strOwner = name;
    pin.m_nDirection = 1;
    pin.m_strPin = "0";
    pin.m_nX = x + 60;
    pin.m_nY = y + 30;
    m_pins.Add(pin);
}

// Clears the source name and pin id only. The wire itself stays in m_wires until the next
// ResolveWireEnds, which removes it because the empty name no longer matches.
void CDiagram::ClearInputPinPeer(const std::string &name, int nPin)
{
    const int n = diagram::FindOwnPin(m_pins, name, std::to_string(nPin), 0);
    if (n < 0)
        return;
    m_pins[n].m_strPeer.clear();
    m_pins[n].m_nPeerIndex = -1;
}

// Removes one wire at the given pin, the first one found, so an output with several wires loses
// one per call. A direction other than 1 means an input. ResolveWireEnds runs at the end even if
// the block, pin or wire was not found.
void CDiagram::DisconnectPin(const CItemBase *pItem, int nPin, int nDirection)
{
    const int n = pItem == nullptr ? -1
                                   : diagram::FindOwnPin(m_pins, pItem->m_strName, std::to_string(nPin),
                                                         nDirection == 1 ? 1 : 0);
    if (n >= 0) {
        const int nId = m_pins[n].m_nId;
        int nWire = -1;
        for (int w = 0; w < m_wires.GetCount(); ++w) {
            if (m_wires[w].m_nToPin == nId || m_wires[w].m_nFromPin == nId) {
                nWire = w;
                break;
            }
        }
        if (nWire >= 0) {
            // A copy, because the wire's fields are still needed while and after the list entry is
            // removed.
            const CWire wire = m_wires[nWire];
            int nSourceId = 0;
            std::string farName;
            // Whichever end was asked for, it is the input side whose source name must be cleared.
            // If it kept the name, ResolveWireEnds below could build the same wire again.
            if (wire.m_nToPin == nId) {
                nSourceId = wire.m_nFromPin;
                farName = wire.m_strFrom;
                m_pins[n].m_nPeerPin = 0;
                m_pins[n].m_strPeer.clear();
            } else {
                if (CPinInfo *pEnd = m_pins.FindById(wire.m_nToPin)) {
                    pEnd->m_nPeerPin = 0;
                    pEnd->m_strPeer.clear();
                }
                nSourceId = nId;
                farName = wire.m_strTo;
            }
            if (CPinInfo *pSource = m_pins.FindById(nSourceId))
                diagram::DropLink(*pSource);
            m_wires.RemoveAt(nWire);
            // farName is the block at the other end of the wire from the pin that was asked for.
            // The call follows the removal, so the wire is already out of the list by then.
            DeleteJunctionPair(farName);
        }
    }
    ResolveWireEnds();
}

namespace diagram {

// For each value, wired returns -1 when there is nothing to take over, and the block's own setting
// then stands. A wired value overwrites the setting itself, so it remains after the wire is gone.
// The run fields are then copied from the settings in either case.
void ApplyWiredParameters(CItemBase &item, const WiredValueReader &wired)
{
    const std::string &name = item.m_strName;
    if (auto *pCounter = dynamic_cast<CCounter *>(&item); pCounter && item.m_nType == ITEM_COUNTER) {
        if (pCounter->m_nMode == 7) {
            // The wired value is in hundredths, so 250 becomes 2.5.
            if (const int v = wired(name, 3, 4); v != -1)
                pCounter->m_fFixedTime = static_cast<float>(v * 0.01);
            if (const int v = wired(name, 4, 6); v != -1)
                pCounter->m_nUpper = v;
            if (const int v = wired(name, 5, 6); v != -1)
                pCounter->m_nLower = v;
            pCounter->m_fRunFixedTime = pCounter->m_fFixedTime;
            pCounter->m_nRunUpper = pCounter->m_nUpper;
            pCounter->m_nRunLower = pCounter->m_nLower;
        } else {
            if (const int v = wired(name, 4, 6); v != -1)
                pCounter->m_nPreset = v;
            pCounter->m_nRunPreset = pCounter->m_nPreset;
        }
    } else if (auto *pRtc = dynamic_cast<CRTC *>(&item); pRtc && item.m_nType == ITEM_RTC) {
        // Clock blocks read no wired values; only the fields that belong to the mode are copied,
        // dates for mode 2 and days with times for the others.
        if (pRtc->m_nMode == 2) {
            pRtc->m_strRunOnYear = pRtc->m_strOnYear;
            pRtc->m_nRunOnMonth = pRtc->m_nOnMonth;
            pRtc->m_nRunOnDay = pRtc->m_nOnDay;
            pRtc->m_strRunOffYear = pRtc->m_strOffYear;
            pRtc->m_nRunOffMonth = pRtc->m_nOffMonth;
            pRtc->m_nRunOffDay = pRtc->m_nOffDay;
        } else {
            pRtc->m_nRunDayFrom = pRtc->m_nDayFrom;
            pRtc->m_nRunDayTo = pRtc->m_nDayTo;
            pRtc->m_nRunOnHour = pRtc->m_nOnHour;
            pRtc->m_nRunOnMinute = pRtc->m_nOnMinute;
            pRtc->m_nRunOffHour = pRtc->m_nOffHour;
            pRtc->m_nRunOffMinute = pRtc->m_nOffMinute;
        }
    } else if (auto *pCompare = dynamic_cast<CAnalogCompare *>(&item);
               pCompare && item.m_nType == ITEM_ANALOG_COMPARE) {
        const int nMode = pCompare->m_nMode;
        // The reference is on pin 4 in modes 0 to 2 and on pin 3 otherwise, because pin 3 is an
        // analog input in the lower modes. A wired 125 gives 1.25.
        if (const int v = wired(name, nMode >= 0 && nMode <= 2 ? 4 : 3, 4); v != -1)
            pCompare->m_fRef = static_cast<float>(v * 0.01);
        pCompare->m_fRunRef = pCompare->m_fRef;
    }
}

void ApplyWiredTimes(CTimer &timer, bool bSecondTime, const WiredValueReader &wired)
{
    const auto scaled = [](int nValue, int nBase) {
        // Base 0 counts hundredths, base 1 tenths and any other base whole units: 250 becomes 2.5,
        // 25 or 250.
        return static_cast<float>(nValue * (nBase == 0 ? 0.01 : nBase == 1 ? 0.1 : 1.0));
    };
    const int nMode = timer.m_nMode;
    // In these four modes the first time is on pin 3 instead of pin 2. Since the second time is
    // also read from pin 3, bSecondTime should not be set for them, and RefreshLinkedParameters
    // keeps to that.
    const bool bResetInput = nMode == 1 || nMode == 2 || nMode == 3 || nMode == 5;
    if (const int v = wired(timer.m_strName, bResetInput ? 3 : 2, 4); v != -1)
        timer.m_fPreset1 = scaled(v, timer.m_nTimeBase1);
    if (bSecondTime) {
        if (const int v = wired(timer.m_strName, 3, 4); v != -1)
            timer.m_fPreset2 = scaled(v, timer.m_nTimeBase2);
    }
    timer.m_fRunPreset1 = timer.m_fPreset1;
    // Without a second time, m_fRunPreset2 keeps whatever it held before.
    if (bSecondTime)
        timer.m_fRunPreset2 = timer.m_fPreset2;
}

} // namespace diagram

// Brings settings and run values up to date for the whole block list. Blocks that are not timers
// go to ApplyWiredParameters, which leaves types it does not handle untouched.
void CDiagram::RefreshLinkedParameters()
{
    auto source = [this](const std::string &name, int nPin, int nDigits) {
        return GetInputSourceValue(name, nPin, nDigits);
    };

    for (const auto &pItem : m_items) {
        if (auto *pTimer = dynamic_cast<CTimer *>(pItem.get()); pTimer && pItem->m_nType == ITEM_TIMER) {
            // A mode outside 0..6, read from a damaged file, takes a second time here as well.
            const int nMode = pTimer->m_nMode;
            diagram::ApplyWiredTimes(*pTimer, !(nMode >= 0 && nMode <= 5), source);
        } else {
            diagram::ApplyWiredParameters(*pItem, source);
        }
    }
}
