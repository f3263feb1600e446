// The operand model of the programming page and the blocks the panel keys find, build, rewire
// and commit into the diagram.
#include "panel/ProgramBuild.h"

#include "dialogs/DialogLogic.h"
#include "model/Blocks.h"
#include "model/Diagram.h"
#include "model/DiagramSupport.h"
#include "model/OperandTable.h"
#include "view/ViewGeometry.h"

#include <QtGlobal>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <map>
#include <vector>

namespace panel {

namespace {

// The index is the own-operand kind, so the order is shared with the side 1 cases of
// GetOperandLimit: kind 2 must be the marker in both. Moving an entry changes the type, name and
// limit that a kind number yields.
constexpr std::array<int, kOutputKinds> kOutputTypes{ITEM_OUTPUT, ITEM_Y,   ITEM_MARKER, ITEM_NMARKER,
                                                    ITEM_HMI,    ITEM_LINK, ITEM_PWM,    ITEM_SHIFT};
// The index is the input kind. This order differs from the own-operand one: Q is kind 2 here but
// kind 0 there, so the two kind numbers cannot be exchanged. The no-source kind 8 has no entry,
// and MakeInputName returns an empty name for it.
constexpr std::array<const char *, 8> kInputPrefixes{"I", "X", "Q", "Y", "M", "N", "High", "Low"};

const char *OutputPrefix(int nType)
{
    switch (nType) {
    case ITEM_OUTPUT: return "Q";
    case ITEM_Y: return "Y";
    case ITEM_MARKER: return "M";
    case ITEM_NMARKER: return "N";
    case ITEM_HMI: return "H";
    case ITEM_LINK: return "L";
    case ITEM_PWM: return "P";
    case ITEM_SHIFT: return "S";
    default: return "";
    }
}

// Prefix of the first free name of a new block of the type.
std::string DefaultPrefix(int nType)
{
    // Tested first because function blocks of different types share one name series; the switch
    // below then only has to tell operand types apart.
    if (diagram::IsFunctionBlockType(nType))
        return "B";
    switch (nType) {
    case ITEM_INPUT: return "I";
    case ITEM_AINPUT: return "Ai";
    case ITEM_HSINPUT: return "HS-I";
    case ITEM_X: return "X";
    case ITEM_HIGH: return "High";
    case ITEM_LOW: return "Low";
    default: return OutputPrefix(nType);
    }
}

// Blocks of other classes have no mode here and are left untouched without notice. The mode has to
// be set before pins are built or numbers are looked up, since both depend on it.
void SetItemMode(CItemBase &item, int nMode)
{
    if (auto *p = dynamic_cast<CTimer *>(&item))
        p->m_nMode = nMode;
    else if (auto *p = dynamic_cast<CCounter *>(&item))
        p->m_nMode = nMode;
    else if (auto *p = dynamic_cast<CRTC *>(&item))
        p->m_nMode = nMode;
    else if (auto *p = dynamic_cast<CAnalogCompare *>(&item))
        p->m_nMode = nMode;
}

// Number of the rows 0, 12, 24, 36 the page shows inputs on, by type and mode: bit r for row 12 r.
int RowMask(const CItemBase &item)
{
    const int nMode = diagram::ItemMode(&item);
    switch (item.m_nType) {
    case ITEM_PWM: return 0b1111;
    case ITEM_SHIFT: return 0b0110;
    case ITEM_OUTPUT:
    case ITEM_Y:
    case ITEM_MARKER:
    case ITEM_NMARKER:
    case ITEM_HMI:
    case ITEM_LINK: return 0b0100;
    case ITEM_RTC:
    case ITEM_PULSE:
    case ITEM_DIF:
    case ITEM_DDIF:
    case ITEM_NOT: return 0b0010;
    case ITEM_RS:
    case ITEM_XOR: return 0b0110;
    // Bits 1 and 2 stand for rows 12 and 24. Cell 30 gives 30 / 12 = 2, so a timer in mode 3 shows
    // an input there, while one in mode 0, with only bit 1 set, does not.
    case ITEM_TIMER: return nMode == 1 || nMode == 2 || nMode == 3 || nMode == 5 ? 0b0110 : 0b0010;
    case ITEM_COUNTER: return nMode == 7 ? 0b0011 : 0b0111;
    case ITEM_ANALOG_COMPARE: return nMode >= 3 ? 0b0011 : 0b0111;
    case ITEM_AND:
    case ITEM_AND_EDGE:
    case ITEM_NAND:
    case ITEM_NAND_EDGE:
    case ITEM_OR:
    case ITEM_NOR: return 0b1110;
    default: return 0;
    }
}

// The number fields of a timer, counter, clock switch or comparator; null entries elsewhere.
std::array<int *, 2> NumberFields(CItemBase &item)
{
    // The pointers lead into the item itself, so callers read and write its numbers through them
    // and must test for null first. A timer's second number exists only in mode 6; in other modes
    // it is neither counted as used nor assigned.
    if (auto *p = dynamic_cast<CTimer *>(&item))
        return {&p->m_nNumber, p->m_nMode == 6 ? &p->m_nNumber2 : nullptr};
    if (auto *p = dynamic_cast<CCounter *>(&item))
        return {&p->m_nNumber, nullptr};
    if (auto *p = dynamic_cast<CRTC *>(&item))
        return {&p->m_nNumber, nullptr};
    if (auto *p = dynamic_cast<CAnalogCompare *>(&item))
        return {&p->m_nNumber, nullptr};
    return {nullptr, nullptr};
}

int PoolSize(const CModelInfo &model, int nType)
{
    switch (nType) {
    case ITEM_TIMER: return model.m_nTimers;
    case ITEM_COUNTER: return model.m_nCounters;
    case ITEM_RTC: return model.m_nRtc;
    case ITEM_ANALOG_COMPARE: return model.m_nAnalogComparators;
    default: return 0;
    }
}

// Direction 0 selects inputs, so an output with the same pin number is not matched. The result
// points into the list and should be used before records are added or removed.
const CPinInfo *FindInput(const CPinList &pins, const std::string &owner, const std::string &number)
{
    const int n = diagram::FindOwnPin(pins, owner, number, 0);
    return n < 0 ? nullptr : &pins[n];
}

// Which input of the old mode feeds each input of the new one, by pin number, as the editor's
// mode change moves the wires: a preset input keeps its source when its number changes, an input
// whose meaning changes loses it.
std::map<int, int> CarriedInputs(const CItemBase &newBlock, const CItemBase &oldBlock)
{
    std::map<int, int> carried;
    // Starts with each pin fed by its own old number. The count includes outputs, so some keys may
    // belong to no input; RelabelBlock only looks up input records, so these entries have no
    // effect.
    for (int k = 1; k < oldBlock.m_nInputCount; ++k)
        carried[k] = k;
    if (newBlock.m_nType != oldBlock.m_nType)
        return carried;
    const int oldMode = diagram::ItemMode(&oldBlock);
    const int newMode = diagram::ItemMode(&newBlock);
    dialogs::ModePlan plan;
    switch (newBlock.m_nType) {
    case ITEM_TIMER: plan = dialogs::TimerModePlan(oldMode, newMode); break;
    case ITEM_COUNTER: plan = dialogs::CounterModePlan(oldMode, newMode); break;
    case ITEM_ANALOG_COMPARE: plan = dialogs::ComparatorModePlan(oldMode, newMode); break;
    default: return carried;
    }
    if (plan.disconnectFirstInput)
        carried.erase(1);
    // The steps are applied in order, each to the map the earlier ones left. Only direction 0
    // counts, because outputs have no source to carry.
    for (const dialogs::PinStep &step : plan.steps) {
        if (step.direction != 0)
            continue;
        switch (step.op) {
        case dialogs::PinStep::RemoveWire:
        case dialogs::PinStep::Remove:
        case dialogs::PinStep::Add:
            // An added pin is erased as well: it starts open even if the old block had a wired
            // input with the same number.
            carried.erase(step.pin);
            break;
        case dialogs::PinStep::Renumber:
            // Key is the new pin, value the old one. Renumbering 2 to 3 turns {2:2, 3:3} into
            // {3:2}, so new input 3 reads what old input 2 read. If pin 2 had already lost its
            // source, pin 3 loses its entry too, or it would wrongly keep the old wire of number
            // 3.
            if (const auto it = carried.find(step.pin); it != carried.end()) {
                carried[step.to] = it->second;
                carried.erase(step.pin);
            } else {
                carried.erase(step.to);
            }
            break;
        }
    }
    return carried;
}

} // namespace

int OutputKindToType(int nKind)
{
    return nKind >= 0 && nKind < kOutputKinds ? kOutputTypes[static_cast<std::size_t>(nKind)] : 0;
}

int TypeToOutputKind(int nType)
{
    // Inverse of OutputKindToType by search in the same table, so the two cannot disagree. Since 0
    // is a valid kind (Q), a missing type has to be reported as -1.
    for (int k = 0; k < kOutputKinds; ++k) {
        if (kOutputTypes[static_cast<std::size_t>(k)] == nType)
            return k;
    }
    return -1;
}

std::string MakeOutputName(int nKind, int nNumber)
{
    if (nKind < 0 || nKind >= kOutputKinds)
        return {};
    return OutputPrefix(OutputKindToType(nKind)) + FormatIoNumber(nNumber);
}

std::string MakeInputName(int nKind, int nNumber)
{
    if (nKind < 0 || nKind >= static_cast<int>(kInputPrefixes.size()))
        return {};
    return kInputPrefixes[static_cast<std::size_t>(nKind)] + FormatIoNumber(nNumber);
}

int GetNameNumber(const std::string &name)
{
    if (name.empty())
        return 0;
    // A final A to F is a complete number by itself: "M0C" gives 12, and the 0 before it is not
    // read.
    const char last = name.back();
    if (last >= 'A' && last <= 'F')
        return 10 + (last - 'A');
    int value = 0;
    // Characters that are not digits are skipped, so a one-digit name works too: "Q1" reads 'Q',
    // then 1, and gives 1, as "Q01" does. "I10" gives ten.
    for (std::size_t i = name.size() >= 2 ? name.size() - 2 : 0; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            continue;
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

CModelInfo BiggestModel()
{
    CModelInfo model;
    model.m_nInputs = 12;
    model.m_nAnalogInputs = 8;
    model.m_nOutputs = 8;
    model.m_nX = 12;
    model.m_nY = 12;
    model.m_nL = 8;
    model.m_nH = 15;
    model.m_nMarkers = 15;
    model.m_nNMarkers = 15;
    model.m_nPwm = 2;
    model.m_nShift = 1;
    model.m_nRtc = 15;
    model.m_nTimers = 15;
    model.m_nCounters = 15;
    model.m_nAnalogComparators = 15;
    model.m_nFastInputs = 2;
    return model;
}

int GetOperandLimit(const CModelInfo &model, int nSide, int nKind)
{
    // Any side other than 1 is treated as the input side. High, Low and the no-source kind have no
    // count there and end in -1, which callers must keep apart from a count of 0.
    if (nSide == 1) {
        switch (nKind) {
        case 0: return model.m_nOutputs;
        case 1: return model.m_nY;
        case 2: return model.m_nMarkers;
        case 3: return model.m_nNMarkers;
        case 4: return model.m_nH;
        case 5: return model.m_nL;
        case 6: return model.m_nPwm;
        case 7: return model.m_nShift;
        default: return -1;
        }
    }
    switch (nKind) {
    case -1: return model.m_nAnalogInputs;
    case 0: return model.m_nInputs;
    case 1: return model.m_nX;
    case 2: return model.m_nOutputs;
    case 3: return model.m_nY;
    case 4: return model.m_nMarkers;
    case 5: return model.m_nNMarkers;
    default: return -1;
    }
}

// Only turns a row into a pin number and does not ask whether the block shows that row: an AND at
// cell 0 yields "1" although its inputs start at row 12. IsInputRow has to be asked first, as
// GetInputSourceName does.
std::string GetInputPinNumber(const CItemBase &item, int nCell)
{
    const int nType = item.m_nType;
    const bool threeInputs = nType == ITEM_PWM || nType == ITEM_COUNTER || nType == ITEM_ANALOG_COMPARE;
    switch (nCell / 12) {
    case 0: return "1";
    case 1: return threeInputs ? "2" : "1";
    // Row 24 is the third input of a three-input type, the second of a shift or of a type above
    // ITEM_LINK, and the single input of a plain output. The comparison relies on the numeric
    // order of the ITEM_ constants, so a type inserted or moved there can change its pin.
    case 2: return threeInputs ? "3" : (nType == ITEM_SHIFT || nType > ITEM_LINK) ? "2" : "1";
    case 3: return nType == ITEM_PWM ? "4" : "3";
    default: return {};
    }
}

// The result 0 also serves as a test: FindOrCreateBlock, BuildPins and ChangeBlockMode use it to
// recognise types whose pins do not depend on a mode.
int PinCountForMode(int nType, int nMode)
{
    switch (nType) {
    case ITEM_TIMER: return nMode == 0 || nMode == 4 ? 4 : nMode == 6 ? 6 : 5;
    case ITEM_COUNTER: return nMode == 7 ? 7 : 6;
    case ITEM_RTC: return 2;
    case ITEM_ANALOG_COMPARE: return nMode <= 2 ? 5 : 4;
    default: return 0;
    }
}

bool IsInputRow(const CItemBase &item, int nCell)
{
    // The range test comes first because the shift needs a row from 0 to 3; a small negative cell
    // would otherwise divide to row 0.
    return nCell >= 0 && nCell < 48 && (RowMask(item) & (1 << (nCell / 12))) != 0;
}

std::string GetInputSourceName(const CDiagram &diagram, const CItemBase &item, int nCell)
{
    if (!IsInputRow(item, nCell))
        return {};
    const std::string pin = GetInputPinNumber(item, nCell);
    // A diagram record counts as found even when its source is empty, so an open input of a
    // committed block is shown as open and the pending records are not consulted.
    const CPinInfo *pRecord = FindInput(diagram.m_pins, item.m_strName, pin);
    if (pRecord == nullptr)
        pRecord = FindInput(diagram.m_panelPins, item.m_strName, pin);
    if (pRecord == nullptr)
        return {};
    const std::string &peer = pRecord->m_strPeer;
    if (!IsJunctionName(peer))
        return peer;
    // The exit half of a junction pair keeps the name of the block that feeds the pair; a half
    // that is gone (a damaged file, an unfinished edit) feeds nothing.
    const CItemBase *pHalf = diagram.m_items.GetAt(diagram.m_items.FindByName(peer));
    return pHalf != nullptr ? pHalf->m_strComment : std::string();
}

// ===== CPanelBlocks =====

CItemBase *CPanelBlocks::FindOrCreateBlock(int nType, const std::string &name)
{
    if (!name.empty()) {
        // A block found by name is returned whatever its type; nType only matters when a new block
        // is made. A caller that needs a certain type has to check the result.
        if (CItemBase *pItem = diagram::LastItemNamed(m_diagram.m_items, name))
            return pItem;
    }
    std::unique_ptr<CItemBase> pNew = m_diagram.NewItemOfType(nType);
    if (pNew == nullptr)
        return nullptr;
    pNew->SetName(name.empty() ? m_diagram.MakeUniqueName(DefaultPrefix(nType)) : name);
    // The count must be set before BuildPins, which hands it to the pin layout. Types without a
    // mode count keep the one they were created with.
    if (const int nCount = PinCountForMode(nType, diagram::ItemMode(pNew.get())); nCount > 0)
        pNew->m_nInputCount = nCount;
    BuildPins(*pNew);
    // Only one block can wait outside. This assignment destroys the previous one, so pointers to
    // it become invalid, and its records have already given way to the new block's.
    m_pOutside = std::move(pNew);
    return m_pOutside.get();
}

void CPanelBlocks::BuildPins(const CItemBase &block)
{
    // Mode 0 is just a probe here: whether the result is 0 depends on the type alone.
    if (PinCountForMode(block.m_nType, 0) == 0) {
        m_diagram.BuildPanelPinList(&block);
        return;
    }
    // Timers, counters, clocks and comparators get the editor's pins, value outputs and value
    // inputs included, so that references, the download and the checks see the same block
    // whichever way it was made.
    m_diagram.m_panelPins.RemoveAll();
    // Pending ids continue after the diagram's highest, so they do not clash when handed out. They
    // are provisional, and CommitPanelBlock numbers the records again.
    int nId = m_diagram.m_pins.GetMaxId();
    for (const view::NewPin &np :
         view::PlacementPins(block.m_nType, diagram::ItemMode(&block), block.m_nInputCount, 0, 0)) {
        CPinInfo pin;
        pin.m_strOwner = block.m_strName;
        pin.m_strPin = np.number;
        pin.m_nId = ++nId;
        pin.m_nDirection = np.direction;
        m_diagram.m_panelPins.Add(pin);
    }
}

CItemBase *CPanelBlocks::ChangeBlockMode(const CItemBase &block, int nMode)
{
    // Both null returns come before anything is changed, so a failed call leaves the waiting block
    // and its records as they were.
    const int nCount = PinCountForMode(block.m_nType, nMode);
    if (nCount == 0)
        return nullptr;
    std::unique_ptr<CItemBase> pNew = m_diagram.NewItemOfType(block.m_nType);
    if (pNew == nullptr)
        return nullptr;
    // Must precede BuildPins, which reads the mode back from the block to choose the pins.
    SetItemMode(*pNew, nMode);
    pNew->m_nInputCount = nCount;
    pNew->SetName("B00");
    BuildPins(*pNew);
    // If the block passed in is the one waiting outside, it is destroyed here. Nothing may read it
    // afterwards, so a caller that goes on to RelabelBlock needs a copy of it as the old block.
    m_pOutside = std::move(pNew);
    return m_pOutside.get();
}

// Assumes that the pending records belong to newBlock, so it has to follow the call that built
// them. Sources are read from the diagram's records of the old block, so it must also run before
// CommitPanelBlock removes those.
void CPanelBlocks::RelabelBlock(CItemBase &newBlock, const CItemBase &oldBlock)
{
    newBlock.SetName(oldBlock.m_strName);
    newBlock.m_nX = oldBlock.m_nX;
    newBlock.m_nY = oldBlock.m_nY;
    const std::map<int, int> carried = CarriedInputs(newBlock, oldBlock);
    for (CPinInfo &record : m_diagram.m_panelPins) {
        record.m_strOwner = oldBlock.m_strName;
        if (!record.IsInput())
            continue;
        // Looks up by the new pin number and gets the old one: with an entry {3:2}, record "3"
        // takes the source of the old block's input 2. An input without an entry stays open.
        const auto it = carried.find(std::atoi(record.m_strPin.c_str()));
        if (it == carried.end())
            continue;
        const CPinInfo *pOld = FindInput(m_diagram.m_pins, oldBlock.m_strName, std::to_string(it->second));
        if (pOld != nullptr && !pOld->m_strPeer.empty()) {
            record.m_strPeer = pOld->m_strPeer;
            record.m_nPeerPin = 1;
            // The output it came from: a timer's or counter's value is not its on/off output.
            record.m_nPeerIndex = pOld->m_nPeerIndex;
        }
    }
}

bool CPanelBlocks::SettoItemlabel(const std::string &owner, const std::string &pin, const std::string &peer)
{
    const auto set = [&peer](CPinInfo &record) {
        record.m_strPeer = peer;
        record.m_nPeerPin = peer.empty() ? 0 : 1;
        // The wire is made again for the new source.
        record.m_nPeerIndex = 0;
    };
    // The pending record is changed before the owner is checked, so a false result does not mean
    // that nothing was set.
    if (const int n = diagram::FindOwnPin(m_diagram.m_panelPins, owner, pin, 0); n >= 0)
        set(m_diagram.m_panelPins[n]);
    if (!IsBlockNameUsed(owner)) {
        // Only the keys' own sequences reach this, and they commit the owner first; a slip here
        // is worth a note to the developer, not a box the user cannot act on.
        qDebug("panel programming: source of %s/%s set while %s is not in the diagram", owner.c_str(),
               pin.c_str(), owner.c_str());
        return false;
    }
    if (const int n = diagram::FindOwnPin(m_diagram.m_pins, owner, pin, 0); n >= 0)
        set(m_diagram.m_pins[n]);
    return true;
}

bool CPanelBlocks::IsBlockNameUsed(const std::string &name) const
{
    return m_diagram.m_items.FindByName(name) >= 0;
}

CItemBase *CPanelBlocks::Adopt(std::unique_ptr<CItemBase> pBlock)
{
    if (pBlock == nullptr)
        return nullptr;
    // Has to run while pBlock still holds the block; after the move below it is null. The pending
    // records of the block that waited before are replaced.
    BuildPins(*pBlock);
    m_pOutside = std::move(pBlock);
    return m_pOutside.get();
}

bool CPanelBlocks::IsInDiagram(const CItemBase *pBlock) const
{
    // Compares the object, not the name: a waiting block that shares its name with a diagram block
    // is not in the diagram.
    return pBlock != nullptr && m_diagram.m_items.IndexOf(pBlock) >= 0;
}

CItemBase *CPanelBlocks::CommitPanelBlock(CItemBase *pBlock, bool bReplace)
{
    if (pBlock == nullptr)
        return nullptr;
    CItemList &items = m_diagram.m_items;
    CPinList &pins = m_diagram.m_pins;
    if (items.IndexOf(pBlock) >= 0)
        return pBlock;
    const std::string name = pBlock->m_strName;
    const int nOld = items.FindByName(name);
    // Without bReplace the block already in the diagram wins. The one passed in is not committed
    // and keeps waiting outside, so callers must go on with the returned pointer.
    if (nOld >= 0 && !bReplace)
        return items[nOld];
    if (pBlock != m_pOutside.get())
        return nullptr; // only the block built here can enter the diagram
    const bool functionBlock = diagram::IsFunctionBlockType(pBlock->m_nType);
    std::map<int, std::string> oldOutputs; // id -> pin number of the replaced block's outputs
    if (nOld >= 0) {
        // A replacement keeps the numbers of the block it replaces: the controller and the
        // parameter pages know the block by them.
        if (items[nOld]->m_nType == pBlock->m_nType) {
            // Numbers are carried only within one type, since each type has its own pool. A timer
            // leaving mode 6 has no second field to copy to, so that number becomes free; one
            // entering mode 6 gets its second number from TakeNumbers.
            const std::array<int *, 2> from = NumberFields(*items[nOld]);
            const std::array<int *, 2> to = NumberFields(*pBlock);
            for (std::size_t k = 0; k < 2; ++k) {
                if (from[k] != nullptr && to[k] != nullptr)
                    *to[k] = *from[k];
            }
        }
        // Runs backwards so that removing a record does not shift the ones still to be visited.
        // Output ids are noted first, because readers refer to an output by id and that id goes
        // with the record.
        for (int n = pins.GetCount() - 1; n >= 0; --n) {
            if (pins[n].m_strOwner == name) {
                if (pins[n].IsOutput())
                    oldOutputs[pins[n].m_nId] = pins[n].m_strPin;
                pins.RemoveAt(n);
            }
        }
        if (diagram::IsFunctionBlockType(items[nOld]->m_nType))
            m_diagram.m_nFunctionBlocks = std::max(m_diagram.m_nFunctionBlocks - 1, 0);
        items.RemoveAt(nOld);
    }
    // Pending records whose ids the diagram took meanwhile (a block created for a source name)
    // get ids after the diagram's.
    int nNextId = pins.GetMaxId();
    // Copies each record, so the pending list itself is not altered by the new owner and ids.
    for (CPinInfo record : m_diagram.m_panelPins) {
        record.m_strOwner = name;
        record.m_nId = ++nNextId;
        pins.Add(record);
    }
    // Inputs that read an output of the replaced block read the same output of its
    // replacement; one the new mode does not have is left open, as the editor leaves it.
    if (!oldOutputs.empty()) {
        for (CPinInfo &in : pins) {
            // If the old output "0" had id 40 and its replacement got 57, an input with peer index
            // 40 is set to 57. Each input is handled once, so a new id that happens to equal an
            // old one is not mapped a second time.
            const auto it = in.IsInput() ? oldOutputs.find(in.m_nPeerIndex) : oldOutputs.end();
            if (it == oldOutputs.end() || in.m_strPeer != name)
                continue;
            if (const int nOut = diagram::FindOwnPin(pins, name, it->second, 1); nOut >= 0) {
                in.m_nPeerIndex = pins[nOut].m_nId;
            } else {
                in.m_strPeer.clear();
                in.m_nPeerPin = 0;
                in.m_nPeerIndex = -1;
            }
        }
    }
    // Balances the decrement above: replacing one function block by another leaves the count
    // unchanged.
    if (functionBlock)
        m_diagram.m_nFunctionBlocks += 1;
    // Must come before the block joins the list. Afterwards TakeNumbers would find the block's own
    // numbers among the used ones and replace them.
    TakeNumbers(*pBlock);
    // Moving the owning pointer does not move the object, so this plain pointer stays valid once
    // the list owns the block.
    CItemBase *pHeld = pBlock;
    items.Add(std::move(m_pOutside));
    m_diagram.LayoutItemPins(pHeld);
    return pHeld;
}

bool CPanelBlocks::HasRoomForFunctionBlock() const
{
    // Counts the items themselves instead of relying on m_nFunctionBlocks: with 98 function blocks
    // there is room for one more, with 99 there is none.
    const auto &items = m_diagram.m_items;
    return std::count_if(items.begin(), items.end(), [](const auto &pItem) {
               return diagram::IsFunctionBlockType(pItem->m_nType);
           }) < 99;
}

int CPanelBlocks::FreeNumbers(int nType) const
{
    std::vector<int> used;
    for (const auto &pItem : m_diagram.m_items) {
        if (pItem->m_nType != nType)
            continue;
        for (int *pNumber : NumberFields(*pItem)) {
            if (pNumber != nullptr && *pNumber > 0)
                used.push_back(*pNumber);
        }
    }
    int nFree = 0;
    // A timer in mode 6 uses up two numbers. With a pool of 15, one such timer holding 1 and 2 and
    // a plain one holding 3 leave 12 free. Types without a pool give 0.
    for (int n = 1; n <= std::min(PoolSize(m_model, nType), 15); ++n)
        nFree += std::find(used.begin(), used.end(), n) == used.end() ? 1 : 0;
    return nFree;
}

std::vector<int> CPanelBlocks::OperandNumbers(int nKind) const
{
    static constexpr std::array<int, 6> kGroups{KIND_I, KIND_X, KIND_Q, KIND_Y, KIND_M, KIND_N};
    if (nKind < 0 || nKind >= static_cast<int>(kGroups.size()))
        return {};
    const CModelInfo &m = m_model;
    // The names come from the operand table rather than from counting up to the limit, because a
    // model's numbering can have gaps and its count is then not its highest number.
    const COperandTable table(m.m_nInputs, m.m_nAnalogInputs, m.m_nOutputs, m.m_nX, m.m_nY, m.m_nH,
                              m.m_nFastInputs, m.m_nL, m.m_nMarkers, m.m_nNMarkers, m.m_nPwm, m.m_nShift,
                              m.m_nTimers, m.m_nCounters, m.m_nRtc, m.m_nAnalogComparators);
    std::vector<int> numbers;
    for (const std::string &name : table.Group(kGroups[static_cast<std::size_t>(nKind)]).m_names)
        numbers.push_back(GetNameNumber(name));
    return numbers;
}

void CPanelBlocks::TakeNumbers(CItemBase &block)
{
    // Numbers the diagram's blocks of the kind hold, and those this block already has.
    std::vector<int> used;
    for (const auto &pItem : m_diagram.m_items) {
        if (pItem->m_nType != block.m_nType)
            continue;
        for (int *pNumber : NumberFields(*pItem)) {
            if (pNumber != nullptr && *pNumber > 0)
                used.push_back(*pNumber);
        }
    }
    const int nPool = std::min(PoolSize(m_model, block.m_nType), 15);
    for (int *pNumber : NumberFields(block)) {
        if (pNumber == nullptr)
            continue;
        // A number no other block holds is kept, which lets a replacement retain the one copied
        // from its predecessor. A duplicate is cleared and assigned anew.
        if (*pNumber > 0 && std::find(used.begin(), used.end(), *pNumber) == used.end()) {
            used.push_back(*pNumber);
            continue;
        }
        *pNumber = 0;
        // Takes the lowest free number. With 1 and 3 used, a mode 6 timer without numbers gets 2,
        // then 4, since the first is recorded as used before the second is sought. With no number
        // left the field stays 0.
        for (int n = 1; n <= nPool; ++n) {
            if (std::find(used.begin(), used.end(), n) == used.end()) {
                *pNumber = n;
                used.push_back(n);
                break;
            }
        }
    }
}

void CPanelBlocks::ConnectSources()
{
    CPinList &pins = m_diagram.m_pins;
    for (CPinInfo &in : pins) {
        if (!in.IsInput() || in.m_strPeer.empty())
            continue;
        // A link is kept only if its id still leads to an output of the named source, which
        // preserves a link to a value output. Otherwise the input falls back to the source's
        // output "0"; if there is none, the record is left as it is.
        const CPinInfo *pOut = pins.FindById(in.m_nPeerIndex);
        if (pOut != nullptr && pOut->IsOutput() && pOut->m_strOwner == in.m_strPeer)
            continue;
        const int nOut = diagram::FindOwnPin(pins, in.m_strPeer, "0", 1);
        if (nOut >= 0) {
            in.m_nPeerIndex = pins[nOut].m_nId;
            in.m_nPeerPin = 1;
        }
    }
    m_diagram.ResolveWireEnds();
}

void CPanelBlocks::CompleteDiagram()
{
    // Comes first because ConnectSources can only link to output pins that exist; inputs naming a
    // block created here would otherwise remain without a wire.
    m_diagram.CreateMissingItems();
    ConnectSources();
}

} // namespace panel
