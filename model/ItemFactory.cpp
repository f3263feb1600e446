/*
 * Turns a numeric block type code into a new object of the matching class. Two switches, one for
 * input counts and one for classes, and a range test cover the same set of codes, so a change to
 * one has to be matched in the others. NewBlockOfType joins class, code and count, and
 * CDiagram::CreateItem puts a narrower code check in front of it.
 */
#include "model/ItemFactory.h"
#include "model/Blocks.h"
#include "model/Diagram.h"

// Automatic layout spaces the inputs of blocks without a pitch of their own by this count, plus
// one for codes 10 to 13: an AND with 4 gets 60 / 4 = 15 units, a PWM 60 / 5 = 12.
int DefaultInputCount(int nType)
{
    switch (nType) {
    case ITEM_INPUT:
    case ITEM_AINPUT:
    case ITEM_HSINPUT:
    case ITEM_X:
    case ITEM_HMI:
    case ITEM_LINK:
    case ITEM_HIGH:
    case ITEM_LOW:
    case ITEM_SPLIT:
        return 1;
    case ITEM_OUTPUT:
    case ITEM_Y:
    case ITEM_MARKER:
    case ITEM_NMARKER:
    case ITEM_SHIFT:
    case ITEM_PULSE:
    case ITEM_DIF:
    case ITEM_DDIF:
    case ITEM_TIMER:
    case ITEM_RTC:
    case ITEM_NOT:
        return 2;
    case ITEM_RS:
    case ITEM_XOR:
        return 3;
    case ITEM_PWM:
    case ITEM_COUNTER:
    case ITEM_ANALOG_COMPARE:
    case ITEM_AND:
    case ITEM_AND_EDGE:
    case ITEM_NAND:
    case ITEM_NAND_EDGE:
    case ITEM_OR:
    case ITEM_NOR:
        return 4;
    default:
        return 0;
    }
}

bool IsBlockType(int nType)
{
    // The range test relies on codes 2 to 31 having no gaps; 33 fails both halves.
    return (nType >= ITEM_INPUT && nType <= ITEM_NOT) || nType == ITEM_SPLIT;
}

namespace {

std::unique_ptr<CItemBase> MakeOfClass(int nType)
{
    switch (nType) {
    case ITEM_INPUT: return std::make_unique<CInput>();
    case ITEM_AINPUT: return std::make_unique<CAinput>();
    case ITEM_HSINPUT: return std::make_unique<CHSInput>();
    case ITEM_OUTPUT: return std::make_unique<COutput>();
    case ITEM_X: return std::make_unique<CX>();
    case ITEM_Y: return std::make_unique<CYOut>();
    case ITEM_MARKER: return std::make_unique<CMarker>();
    case ITEM_NMARKER: return std::make_unique<CNMarker>();
    case ITEM_HMI: return std::make_unique<CHMI>();
    case ITEM_PWM: return std::make_unique<CPWM>();
    case ITEM_SHIFT: return std::make_unique<CShift>();
    case ITEM_LINK: return std::make_unique<CLink>();
    case ITEM_HIGH: return std::make_unique<CHighInput>();
    case ITEM_LOW: return std::make_unique<CLowInput>();
    case ITEM_PULSE: return std::make_unique<CPulse>();
    case ITEM_RS: return std::make_unique<CRSTrigger>();
    case ITEM_DIF: return std::make_unique<CDif>();
    case ITEM_DDIF: return std::make_unique<CDdif>();
    case ITEM_TIMER: return std::make_unique<CTimer>();
    case ITEM_COUNTER: return std::make_unique<CCounter>();
    case ITEM_RTC: return std::make_unique<CRTC>();
    case ITEM_ANALOG_COMPARE: return std::make_unique<CAnalogCompare>();
    case ITEM_AND: return std::make_unique<CAnd>();
    case ITEM_AND_EDGE: return std::make_unique<CAndEdge>();
    case ITEM_NAND: return std::make_unique<CNAnd>();
    case ITEM_NAND_EDGE: return std::make_unique<CNAndEdge>();
    case ITEM_OR: return std::make_unique<COR>();
    case ITEM_NOR: return std::make_unique<CNOR>();
    case ITEM_XOR: return std::make_unique<CXOR>();
    case ITEM_NOT: return std::make_unique<CNOT>();
    case ITEM_SPLIT: return std::make_unique<CSplitBlock>();
    default: return nullptr;
    }
}

} // namespace

std::unique_ptr<CItemBase> NewBlockOfType(int nType)
{
    auto item = MakeOfClass(nType);
    if (item) {
        // Written after construction, so these values replace whatever the constructor left in the
        // two fields.
        item->m_nType = nType;
        item->m_nInputCount = DefaultInputCount(nType);
    }
    return item;
}

std::unique_ptr<CItemBase> CDiagram::CreateItem(int nType)
{
    // A junction, code 36, is refused here although NewBlockOfType would build it. On refusal
    // m_pNewItem keeps its earlier value.
    if (nType < ITEM_INPUT || nType > ITEM_NOT)
        return nullptr;
    auto item = NewBlockOfType(nType);
    // Ownership goes to the caller; this pointer stays good only while the caller keeps the block
    // alive.
    m_pNewItem = item.get();
    return item;
}
