/*
 * Rebuilds a controller's program as a diagram from its reply strings, then lays it out on a
 * worker thread. Each record is decoded, checked against a private copy of the model's operand
 * table and turned into a block whose pins hold the names of their sources only as text. Complete
 * creates the blocks those names still lack and then joins pin to pin, so it has to run after the
 * last record is added. CUploadLayout runs Complete on a one-thread pool and hands the diagram
 * back through state shared with the worker, which an early destruction marks as abandoned.
 */
#include "comm/UploadDiagram.h"

#include "comm/Protocol.h"
#include "comm/WorkerReply.h"
#include "model/Blocks.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <QObject>
#include <QThreadPool>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

// Relies on ASCII order: 'A' (65) passes, while '9' (57) and a space (32) do not, so a field
// holding digits or blanks is not taken for a reference.
bool IsLetter(char c)
{
    return c > '9';
}

// Searching backwards from position 0 can match only at the start, so the rest of the text is
// never scanned.
bool StartsWith(const std::string &text, const char *prefix)
{
    return text.rfind(prefix, 0) == 0;
}

// Number of an operand name: "A".."F" last give 10..15, otherwise the last two digits.
int GetNameNumber(const std::string &name)
{
    // back() on an empty string is undefined, so the empty name has to leave first.
    if (name.empty())
        return 0;
    const char last = name.back();
    if (last >= 'A' && last <= 'F')
        return last - 'A' + 10;
    // "Q08" gives atoi("08") = 8, read as decimal despite the leading zero; a name of one
    // character is passed whole.
    return std::atoi(name.substr(name.size() >= 2 ? name.size() - 2 : 0).c_str());
}

comm::CRecordError RecordError(const std::string &detail)
{
    QString text = platform::LoadResString(IDS_RECORD_INVALID);
    // Without the resource the bare placeholder still lets the detail through, so the message is
    // never blank.
    if (text.isEmpty())
        text = QStringLiteral("%1");
    return {IDS_RECORD_INVALID, text.arg(QString::fromLatin1(detail.c_str()))};
}

// A source the controller can name: a point or coil ("I01", "M0F"), a function block ("B07"),
// or a value reference ("A02", "T0C", "C01").
bool IsPossibleSource(const std::string &ref, bool bValue)
{
    // The exact length also keeps the indexes 0 to 2 below in range.
    if (ref.size() != 3)
        return false;
    // "A08" passes and "A09" does not; a timer or counter needs a '0' in the middle and a last
    // character that stands for a number above 0.
    if (bValue)
        return (ref[0] == 'A' && ref[1] == '0' && ref[2] >= '1' && ref[2] <= '8') ||
               ((ref[0] == 'T' || ref[0] == 'C') && ref[1] == '0' && comm::RecordNumberChar(ref[2]) > 0);
    return comm::IsReadableInputRef(ref);
}

// nDirection: 1 an output pin, 0 an input.
CPinInfo MakePin(int nId, const std::string &owner, const char *pinName, int nDirection, int nX, int nY)
{
    CPinInfo pin;
    pin.m_nId = nId;
    pin.m_strOwner = owner;
    pin.m_strPin = pinName;
    pin.m_nDirection = nDirection;
    pin.m_nX = nX;
    pin.m_nY = nY;
    return pin;
}

// A pin still to be added, with the way to read its source from the reply. Plans are collected
// first and become pins only when every field has passed.
struct PinPlan
{
    CPinInfo pin;
    int nPosition = -1;   // reply byte of its reference, -1 for none
    bool bLetter = false; // the field is taken only when it begins with a letter
    bool bValue = false;  // a value reference (never a constant)
    // The field names a high-speed input: "I01" or "H01" becomes the operand name "HS-I01".
    bool bHighSpeed = false;
};

} // namespace

// Copies the model's table and clears its usage, so that operands the live project occupies do not
// block the ones the controller reports.
CUploadedDiagram::CUploadedDiagram(const COperandTable &modelTable) : m_table(modelTable)
{
    for (COperandGroup &group : m_table.m_groups) {
        std::fill(group.m_used.begin(), group.m_used.end(), 0);
        // The free count has to be reset along with the flags, because later checks read m_nFree
        // on its own.
        group.m_nFree = group.GetCount();
    }
    for (COperandPool *pool :
         {&m_table.m_timers, &m_table.m_counters, &m_table.m_rtcs, &m_table.m_comparators}) {
        std::fill(pool->m_used.begin(), pool->m_used.end(), 0);
        pool->m_nFree = pool->GetCount();
    }
    m_limits = comm::CRecordLimits::FromTable(m_table);
    // The diagram keeps a pointer to this object, which is why the class cannot be copied.
    m_diagram.SetContext(this);
}

// All tests come before SetUsed, so a refusal leaves the pool as it was. pError may be null.
bool CUploadedDiagram::TakeNumber(COperandPool &pool, int nNumber, comm::CRecordError *pError,
                                  const std::string &what)
{
    // A number the model has and no other block uses; a controller that reports the same number
    // twice holds a program this project cannot represent.
    if (!pool.IsValidNumber(nNumber) || pool.IsUsed(nNumber) || pool.m_nFree <= 0) {
        if (pError)
            *pError = RecordError(what);
        return false;
    }
    pool.SetUsed(nNumber, true);
    return true;
}

// The block joins the item list last: until then pItem owns it, and each early return discards it.
bool CUploadedDiagram::AddBlockRecord(const std::string &reply, comm::CRecordError *pError)
{
    // A reply too short to hold both digits is not treated as empty; it goes on to the decoder.
    if (reply.size() >= 12 && reply[10] == '0' && reply[11] == '0')
        return true; // the controller holds no block under this number
    std::unique_ptr<CItemBase> pItem = comm::DecodeBlockRecord(reply, m_limits, pError);
    if (!pItem)
        return false;
    if (m_diagram.m_items.FindByName(pItem->m_strName) >= 0) {
        if (pError)
            *pError = RecordError(pItem->m_strName + " twice");
        return false;
    }
    // Check every number before the pool changes, so a refusal changes nothing.
    COperandPool *pPool = m_table.PoolOfType(pItem->m_nType);
    // 0 stands for "no number". Only a timer in mode 6 sets the second one.
    int nNumber = 0;
    int nNumber2 = 0;
    if (const auto *pTimer = dynamic_cast<const CTimer *>(pItem.get())) {
        nNumber = pTimer->m_nNumber;
        if (pTimer->m_nMode == 6)
            nNumber2 = pTimer->m_nNumber2;
    } else if (const auto *pCounter = dynamic_cast<const CCounter *>(pItem.get())) {
        nNumber = pCounter->m_nNumber;
    } else if (const auto *pRtc = dynamic_cast<const CRTC *>(pItem.get())) {
        nNumber = pRtc->m_nNumber;
    } else if (const auto *pCompare = dynamic_cast<const CAnalogCompare *>(pItem.get())) {
        nNumber = pCompare->m_nNumber;
    }
    const std::string what = pItem->m_strName + " number";
    if (pPool != nullptr) {
        // Only the second number is tested here; the first is left to TakeNumber. A mode 6 timer
        // naming 3 and 3 is refused, as is one that needs two numbers when the pool has one left.
        // This way the second TakeNumber cannot fail after the first has changed the pool.
        const bool bothFree = nNumber2 == 0 || (nNumber2 != nNumber && pPool->IsValidNumber(nNumber2) &&
                                                !pPool->IsUsed(nNumber2) && pPool->m_nFree >= 2);
        if (!bothFree) {
            if (pError)
                *pError = RecordError(what);
            return false;
        }
    }
    // Remembered so that the pins can be taken off again if the number is refused after they were
    // added.
    const std::size_t nPinsBefore = static_cast<std::size_t>(m_diagram.m_pins.GetCount());
    CItemBase &item = *pItem;
    // A provisional place that the pin coordinates are measured from: an output at x + 60, y + 30
    // lands at 70, 40. The layout in Complete comes later.
    item.m_nX = 10;
    item.m_nY = 10;
    if (!BuildUploadedPins(item, reply, pError))
        return false;
    if (pPool != nullptr && (!TakeNumber(*pPool, nNumber, pError, what) ||
                             (nNumber2 != 0 && !TakeNumber(*pPool, nNumber2, pError, what)))) {
        // The new pins are at the end of the list, so removing from the back down to the old count
        // takes off exactly those.
        while (static_cast<std::size_t>(m_diagram.m_pins.GetCount()) > nPinsBefore)
            m_diagram.m_pins.RemoveAt(m_diagram.m_pins.GetCount() - 1);
        return false;
    }
    m_diagram.m_items.Add(std::move(pItem));
    m_diagram.m_nFunctionBlocks += 1;
    return true;
}

bool CUploadedDiagram::AddOperandRecord(const std::string &reply, int nIndex, comm::CRecordError *pError)
{
    // A local error is needed even when the caller passes no pError: its string id of 0 is what
    // tells an unused operand from a bad record.
    comm::CRecordError error;
    std::unique_ptr<CItemBase> pItem = comm::DecodeOperandRecord(reply, nIndex, m_limits, &error);
    if (!pItem) {
        if (error.nStringId == 0)
            return true; // not in use
        if (pError)
            *pError = error;
        return false;
    }
    COperandGroup *pGroup = m_table.GroupOfType(pItem->m_nType);
    const int nEntry = pGroup ? pGroup->FindIndex(pItem->m_strName) : -1;
    // Refuses a type without an operand group, a name the model lacks, and an operand that was
    // already reported.
    if (pGroup == nullptr || nEntry < 0 || pGroup->IsUsed(nEntry) ||
        m_diagram.m_items.FindByName(pItem->m_strName) >= 0) {
        if (pError)
            *pError = RecordError(pItem->m_strName);
        return false;
    }
    CItemBase &item = *pItem;
    item.m_nX = 10;
    item.m_nY = 10;
    if (!BuildUploadedPins(item, reply, pError))
        return false;
    // Marked only after the pins were accepted, so a record refused for its sources leaves the
    // operand free.
    pGroup->SetUsed(nEntry, true);
    m_diagram.m_items.Add(std::move(pItem));
    return true;
}

// Works in three passes: plan the pins for the block's type, read and check each source field,
// then append the pins. Only the middle pass can fail, and it adds nothing to the pin list.
bool CUploadedDiagram::BuildUploadedPins(CItemBase &block, const std::string &reply,
                                         comm::CRecordError *pError)
{
    // New ids follow the highest one in use: with 7 as the maximum, a block of four pins gets 8 to
    // 11.
    const int base = m_diagram.m_pins.GetMaxId();
    const int x = block.m_nX;
    const int y = block.m_nY;
    const int n = std::max(block.m_nInputCount, 0);
    // The mode character decides where several block types keep their source fields; a short reply
    // counts as '0'.
    const char d = reply.size() > 12 ? reply[12] : '0';
    std::vector<PinPlan> plan;
    const auto output = [&](int id, const char *number, int px, int py) {
        PinPlan p;
        p.pin.m_nId = id;
        p.pin.m_strOwner = block.m_strName;
        p.pin.m_strPin = number;
        p.pin.m_nDirection = 1;
        p.pin.m_nX = px;
        p.pin.m_nY = py;
        plan.push_back(p);
    };
    // position is the index in the reply where the three-character field begins; -1 leaves the
    // input unconnected.
    const auto input = [&](int id, int number, int px, int py, int position, bool bLetter,
                           bool bValue = false) {
        PinPlan p;
        p.pin.m_nId = id;
        p.pin.m_strOwner = block.m_strName;
        p.pin.m_strPin = std::to_string(number);
        p.pin.m_nDirection = 0;
        p.pin.m_nX = px;
        p.pin.m_nY = py;
        p.nPosition = position;
        p.bLetter = bLetter;
        p.bValue = bValue;
        plan.push_back(p);
    };

    switch (block.m_nType) {
    case ITEM_OUTPUT:
    case ITEM_Y:
    case ITEM_MARKER:
    case ITEM_NMARKER:
        for (int j = 0; j < n; ++j) {
            if (j == 0)
                output(base + 1, "0", x + 60, y + 30);
            else
                input(base + j + 1, j, x, y + j * (60 / n), j == 1 ? 10 : -1, false);
        }
        break;
    case ITEM_HMI:
    case ITEM_LINK:
        input(base + 1, 1, x, y + 30, 10, false);
        break;
    case ITEM_PWM:
    case ITEM_SHIFT:
        // Fields follow each other from byte 10: inputs 1 to 4 of a PWM block read at 10, 13, 16
        // and 19, while a shift block has only the first two.
        for (int j = 1; j <= n; ++j)
            input(base + j, j, x, y + j * (60 / (n + 1)),
                  j <= (block.m_nType == ITEM_PWM ? 4 : 2) ? 7 + 3 * j : -1, false);
        break;
    case ITEM_TIMER: {
        const auto &t = dynamic_cast<const CTimer &>(block);
        if (t.m_nMode == 6) {
            // The first three heights belong to the outputs, the last three to the inputs. For j =
            // 4 this gives input 2 at y + 30, read from byte 21 as a value reference.
            static constexpr int kY[] = {15, 30, 40, 15, 30, 45};
            static constexpr int kPos[] = {17, 21, 26};
            for (int j = 0; j < n && j < 6; ++j) {
                if (j < 3)
                    output(base + j + 1, j == 0 ? "0" : j == 1 ? "1" : "2", x + 60, y + kY[j]);
                else
                    input(base + j + 1, j - 2, x, y + kY[j], kPos[j - 3], true, j > 3);
            }
        } else {
            // Sets the spacing of the inputs: 60 / 3 puts them 20 apart, 60 / 4 puts them 15
            // apart.
            const int k = t.m_nMode == 0 || t.m_nMode == 4 ? 3 : 4;
            for (int j = 0; j < n && j < 5; ++j) {
                if (j < 2) {
                    output(base + j + 1, j == 0 ? "0" : "1", x + 60, y + (j == 0 ? 20 : 40));
                    continue;
                }
                const int number = j - 1;
                int position = -1;
                bool bValue = false;
                // With mode '1' or '5' input 2 is the value reference at byte 24 and a third input
                // has no field; otherwise input 2 is an ordinary source at 20 and input 3 the
                // value at 24. The comma keeps both assignments inside their branch.
                if (number == 1)
                    position = 17;
                else if (d == '1' || d == '5')
                    position = number == 2 ? 24 : -1, bValue = true;
                else
                    position = number == 2 ? 20 : 24, bValue = number == 3;
                input(base + j + 1, number, x, y + number * (60 / k), position, true, bValue);
            }
        }
        break;
    }
    case ITEM_COUNTER: {
        static constexpr double kMode8Y[] = {3.75, 15, 27.5, 40, 52.5};
        const bool highSpeed = d == '7' || d == '8';
        for (int j = 0; j < n; ++j) {
            if (j < 2) {
                output(base + j + 1, j == 0 ? "0" : "1", x + 60, y + (j == 0 ? 30 : 60));
                continue;
            }
            const int i = j - 1;
            // The table has five entries, hence the limit on i. With y = 10, input 3 in mode '8'
            // lands at 10 + 27.5, cut to 37; in other modes it lands at 10 + 36 = 46.
            const int py = d == '8' && i <= 5 ? static_cast<int>(y + kMode8Y[i - 1]) : y + 12 * i;
            int position = -1;
            // Modes '7' and '8' swap the first two fields: input 1 is read at 18 and input 2 at
            // 15. Only mode '8' has a fifth field.
            switch (i) {
            case 1:
                position = highSpeed ? 18 : 15;
                break;
            case 2:
                position = highSpeed ? 15 : 18;
                break;
            case 3:
                position = 21;
                break;
            case 4:
                position = d == '8' ? 26 : 24;
                break;
            case 5:
                position = d == '8' ? 32 : -1;
                break;
            default:
                break;
            }
            input(base + j + 1, i, x, py, position, true, i >= 4 || (i == 3 && d == '8'));
            // plan.back() is the input pushed just above, so this has to follow that call
            // directly.
            if (i == 1 && highSpeed)
                plan.back().bHighSpeed = true;
        }
        break;
    }
    case ITEM_ANALOG_COMPARE:
        for (int j = 0; j < n; ++j) {
            if (j == 0) {
                output(base + 1, "0", x + 60, y + 30);
                continue;
            }
            // Modes '1' to '3' have fields for four inputs, at 15, 18, 21 and 24. In other modes
            // input 3 takes byte 24 and input 4 has no field.
            int position = -1;
            if (j == 1)
                position = 15;
            else if (j == 2)
                position = 18;
            else if (j == 3)
                position = d >= '1' && d <= '3' ? 21 : 24;
            else if (j == 4 && d >= '1' && d <= '3')
                position = 24;
            input(base + j + 1, j, x, y + j * (60 / n), position, j >= 2, j >= 2);
        }
        break;
    default: // logic gates, pulse, RS trigger, clock switch
        for (int j = 0; j < n; ++j) {
            if (j == 0) {
                output(base + 1, "0", x + 60, y + 30);
                continue;
            }
            // The clock switch has one source, at 15; the other blocks read inputs 1 to 3 at 12,
            // 15 and 18, and further inputs stay unconnected.
            const int position = block.m_nType == ITEM_RTC ? (j == 1 ? 15 : -1) : (j <= 3 ? 9 + 3 * j : -1);
            input(base + j + 1, j, x, y + j * (60 / n), position, false);
        }
        break;
    }

    // Read every source first: a record naming something impossible is refused as a whole.
    std::vector<std::string> fields(plan.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        PinPlan &p = plan[i];
        // A field that runs past the end of the reply counts as no source: one at byte 24 needs at
        // least 27 characters.
        if (p.nPosition < 0 || static_cast<std::size_t>(p.nPosition) + 3 > reply.size())
            continue;
        const std::string field = reply.substr(static_cast<std::size_t>(p.nPosition), 3);
        // Constants are read on every input but the comparator's value inputs, preset pins of
        // timers and counters included.
        const bool comparatorValue = block.m_nType == ITEM_ANALOG_COMPARE && p.bValue;
        // Tested before the source check because "HHH" is no value reference. On a comparator's
        // value input it therefore goes on, passes the letter test and is refused below.
        if (!comparatorValue && (field == "HHH" || field == "LLL")) {
            fields[i] = field;
            continue;
        }
        // An input that may hold a typed number is connected only by a letter, so "012" leaves it
        // open; the other inputs are open only when the field starts with a space.
        const bool taken = p.bLetter ? IsLetter(field[0]) : field[0] != ' ';
        if (!taken)
            continue;
        // A high-speed counter's first input carries its "I" even when nothing feeds it.
        if (p.bHighSpeed && field[0] == 'I' && field[1] == ' ' && field[2] == ' ')
            continue;
        std::string peer = field;
        if (p.bHighSpeed) {
            if (field[0] != 'I' && field[0] != 'H')
                peer.clear();
            else
                peer = "HS-I" + field.substr(1, 2);
            // "I03" and "H03" both arrive here as "HS-I03". Any other first letter, a second
            // character other than '0', or a last one without a number refuses the record.
            if (peer.empty() || field[1] != '0' || comm::RecordNumberChar(field[2]) == 0) {
                if (pError)
                    *pError = RecordError(block.m_strName + " " + field);
                return false;
            }
        } else if (!IsPossibleSource(field, p.bValue)) {
            if (pError)
                *pError = RecordError(block.m_strName + " " + field);
            return false;
        }
        fields[i] = peer;
    }
    // Nothing below can fail, so the block gets all its pins or none, in the order of their ids.
    for (std::size_t i = 0; i < plan.size(); ++i) {
        CPinInfo pin = plan[i].pin;
        if (fields[i] == "HHH" || fields[i] == "LLL") {
            AddConstantInputPin(pin, fields[i]);
            continue;
        }
        if (!fields[i].empty()) {
            NoteReferencedName(fields[i]);
            pin.m_strPeer = fields[i];
        }
        m_diagram.m_pins.Add(pin);
    }
    return true;
}

void CUploadedDiagram::AddConstantInputPin(CPinInfo pin, const std::string &field)
{
    // The peer is the name of a constant block, so constants later get their block and wire in the
    // same way as any other source.
    pin.m_strPeer = field == "HHH" ? kHighName : kLowName;
    m_diagram.m_pins.Add(pin);
}

void CUploadedDiagram::NoteReferencedName(const std::string &name)
{
    // Value references carry a number and not a block's name; ConnectUploadedPins resolves them by
    // searching the blocks.
    if (StartsWith(name, "T") || StartsWith(name, "C") || StartsWith(name, "A0"))
        return;
    // Each name is kept once and in order of first mention, which is also the order in which the
    // missing coils are created.
    if (std::find(m_referencedNames.begin(), m_referencedNames.end(), name) != m_referencedNames.end())
        return;
    m_referencedNames.push_back(name);
}

void CUploadedDiagram::CreateReferencedInputs()
{
    CPinList &pins = m_diagram.m_pins;
    CItemList &items = m_diagram.m_items;
    int b = 0;
    // The list grows inside the loop, so the count is read again each time. The output pins added
    // here name no peer and are skipped when reached.
    for (int p = 0; p < pins.GetCount(); ++p) {
        const int base = pins.GetMaxId();
        // Works on a copy: "A03" becomes "Ai03" for the lookup, while the pin keeps "A03" until it
        // is connected.
        std::string name = pins[p].m_strPeer;
        if (StartsWith(name, "A0"))
            name = "Ai0" + name.substr(name.size() - 1);
        // Also stops duplicates: once the first pin naming a source has created its block, later
        // pins find it here.
        if (name.empty() || items.FindByName(name) >= 0)
            continue;
        std::unique_ptr<CItemBase> pItem;
        int kind = -1;
        if (StartsWith(name, "Ai"))
            kind = KIND_AI, pItem = std::make_unique<CAinput>();
        else if (StartsWith(name, "I"))
            kind = KIND_I, pItem = std::make_unique<CInput>();
        else if (StartsWith(name, "X"))
            kind = KIND_X, pItem = std::make_unique<CX>();
        else if (StartsWith(name, "HS"))
            kind = KIND_HSI, pItem = std::make_unique<CHSInput>();
        else if (StartsWith(name, "Hi"))
            pItem = std::make_unique<CHighInput>();
        else if (StartsWith(name, "Lo"))
            pItem = std::make_unique<CLowInput>();
        if (!pItem)
            continue;
        // The constant blocks keep kind -1, as they take up no operand of the model.
        if (kind >= 0) {
            // Only an operand the model has, and while its group has one left.
            COperandGroup &group = m_table.Group(kind);
            const int nEntry = group.FindIndex(name);
            if (nEntry < 0 || group.m_nFree <= 0)
                continue;
            group.SetUsed(nEntry, true);
        }
        pItem->m_strName = name;
        pItem->m_nInputCount = 1;
        pItem->m_nX = kind == KIND_AI ? 300 : 100;
        // b counts the blocks created so far, which staggers them: the first input stands at y =
        // 100, the second at 150.
        pItem->m_nY = (kind == KIND_AI ? 300 : 100) + 50 * b;
        // Built before pItem is moved into the list, since it still reads the block's position.
        const CPinInfo out = MakePin(base + 1, name, "0", 1, pItem->m_nX + 60, pItem->m_nY + 30);
        items.Add(std::move(pItem));
        pins.Add(out);
        ++b;
    }
}

void CUploadedDiagram::CreateReferencedCoils()
{
    CItemList &items = m_diagram.m_items;
    CPinList &pins = m_diagram.m_pins;
    // Coils the controller sent records for already have a block; what remains was only named as a
    // source.
    std::erase_if(m_referencedNames,
                  [&items](const std::string &name) { return items.FindByName(name) >= 0; });
    for (const std::string &name : m_referencedNames) {
        std::unique_ptr<CItemBase> pItem;
        int kind = -1;
        switch (name.empty() ? '\0' : name[0]) {
        case 'Q':
            kind = KIND_Q, pItem = std::make_unique<COutput>();
            break;
        case 'Y':
            kind = KIND_Y, pItem = std::make_unique<CYOut>();
            break;
        case 'M':
            kind = KIND_M, pItem = std::make_unique<CMarker>();
            break;
        case 'N':
            kind = KIND_N, pItem = std::make_unique<CNMarker>();
            break;
        default:
            break;
        }
        if (!pItem)
            continue;
        COperandGroup &group = m_table.Group(kind);
        if (group.m_nFree <= 0) {
            // No output left: the rest of the list is not created, as the controller's program
            // cannot name more outputs than the model has.
            if (kind == KIND_Q || kind == KIND_Y)
                break;
            continue;
        }
        const int nEntry = group.FindIndex(name);
        // A name the model lacks or one numbered 0 is skipped; "M0F" gives 15 and passes.
        if (nEntry < 0 || GetNameNumber(name) < 1)
            continue;
        group.SetUsed(nEntry, true);
        pItem->m_strName = name;
        pItem->m_nInputCount = 2;
        pItem->m_nX = 100;
        pItem->m_nY = 200;
        pins.Add(MakePin(pins.GetMaxId() + 1, name, "0", 1, 148, 224));
        // The maximum id is asked for again, so this pin gets the id after the output's. It names
        // no peer and therefore gets no wire.
        pins.Add(MakePin(pins.GetMaxId() + 1, name, "1", 0, 100, 224));
        items.Add(std::move(pItem));
    }
}

// Turns each source name into a wire. A pin whose source has no matching output is passed over and
// keeps the name it had.
void CUploadedDiagram::ConnectUploadedPins()
{
    CPinList &pins = m_diagram.m_pins;
    const CItemList &items = m_diagram.m_items;
    for (int p = 0; p < pins.GetCount(); ++p) {
        if (pins[p].m_strPeer.empty() || pins[p].IsOutput())
            continue;
        const std::string peer = pins[p].m_strPeer;
        std::string target = peer;
        // Pin "0" is the source unless a timer or counter value is wanted.
        std::string number = "0";
        if (StartsWith(peer, "T") || StartsWith(peer, "C") || StartsWith(peer, "A")) {
            const int nWanted = peer[0] == 'T' ? ITEM_TIMER : peer[0] == 'C' ? ITEM_COUNTER : ITEM_AINPUT;
            // The third character is the number: "T0C" looks for the timer with number 12.
            const int k = peer.size() > 2 ? CDiagram::HexCharValue(peer[2]) : 0;
            bool found = false;
            for (const auto &pItem : items) {
                if (pItem->m_nType != nWanted)
                    continue;
                if (const auto *pTimer = dynamic_cast<const CTimer *>(pItem.get())) {
                    // The value of a timer's first number is on output "1", that of a mode 6
                    // timer's second number on "2"; a counter's value is on "1".
                    if (pTimer->m_nNumber == k)
                        number = "1", found = true;
                    else if (pTimer->m_nMode == 6 && pTimer->m_nNumber2 == k)
                        number = "2", found = true;
                } else if (const auto *pCounter = dynamic_cast<const CCounter *>(pItem.get())) {
                    if (pCounter->m_nNumber == k)
                        number = "1", found = true;
                } else if (nWanted == ITEM_AINPUT && !pItem->m_strName.empty()) {
                    // Compares the last digit of the block's name, so "A03" finds "Ai03".
                    found = std::atoi(pItem->m_strName.substr(pItem->m_strName.size() - 1).c_str()) == k;
                }
                if (found) {
                    target = pItem->m_strName;
                    break;
                }
            }
            if (!found)
                continue;
        }
        int q = -1;
        for (int i = 0; i < pins.GetCount(); ++i) {
            if (pins[i].m_strOwner == target && pins[i].IsOutput() && pins[i].m_strPin == number) {
                q = i;
                break;
            }
        }
        if (q < 0)
            continue;
        // The name is replaced by the owning block's, so "T0C" becomes the timer block's own name,
        // and the index holds the id of its output pin.
        pins[p].m_strPeer = pins[q].m_strOwner;
        pins[p].m_nPeerIndex = pins[q].m_nId;
        m_diagram.CreateWire(pins[q], pins[p], 1);
    }
}

// The order matters: connecting needs the output pins that the two create steps add, and the
// layout needs the finished wires.
void CUploadedDiagram::Complete()
{
    CreateReferencedInputs();
    CreateReferencedCoils();
    // Clears the wire list first, so that it holds only what the connecting step creates.
    m_diagram.m_wires.RemoveAll();
    ConnectUploadedPins();
    m_diagram.AutoLayout();
    m_diagram.RouteLaidOutWires();
}

// ---- the layout off the window's thread ---------------------------------------------------------

struct CUploadLayout::CShared : comm::CWorkerReply<Done>
{
    using CWorkerReply::CWorkerReply;
    // The worker's until it has laid the diagram out, then the receiver's.
    std::unique_ptr<CUploadedDiagram> pUpload;
};

namespace {

// One thread is enough: a second read's layout waits for the first.
struct CLayoutWorkers : QThreadPool
{
    CLayoutWorkers() { setMaxThreadCount(1); }
};

} // namespace

QThreadPool &CUploadLayout::Workers()
{
    // Created on the first call and kept until the program exits, when the pool's destructor waits
    // for a layout still running.
    static CLayoutWorkers workers;
    return workers;
}

CUploadLayout::CUploadLayout(std::unique_ptr<CUploadedDiagram> pUpload, QObject &receiver, Done done)
    : m_pShared(std::make_shared<CShared>(std::move(done)))
{
    // Moved in before the task is queued, because the worker reads the pointer without a lock.
    m_pShared->pUpload = std::move(pUpload);
    // The task holds its own share of the state, so the diagram stays valid for the worker even
    // when this object goes first.
    Workers().start([shared = m_pShared, pReceiver = &receiver] {
        // A layout abandoned while it waited in the queue is skipped altogether.
        if (shared->Abandoned())
            return;
        shared->pUpload->Complete();
        // The diagram is moved out on the receiver's thread, inside the posted call. If that call
        // is dropped, the diagram goes with the last owner of the shared state.
        CShared::Post(shared, pReceiver, [shared](Done &done) { done(std::move(shared->pUpload)); });
    });
}

// Does not wait for the worker: a layout under way runs to its end and its result is dropped.
CUploadLayout::~CUploadLayout()
{
    m_pShared->Abandon();
}
