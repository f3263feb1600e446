/*
 * Turns a project into the bytes of its file and back, and makes byte strings by which two states
 * of a diagram can be compared. Both directions run header, text boxes, blocks, wires and pins in
 * one fixed order without tags, so a field moved on one side must move on the other. Reading fills
 * a new CLoadedProject, whose operand table is built before the blocks claim numbers and names in
 * it. The first failure ends the read and leaves its kind, offset and value in the LoadResult,
 * which LoadErrorText words for the user; a refused file yields no project.
 */
#include "app/ProjectFile.h"

#include "model/Blocks.h"
#include "model/DrawHelpers.h"
#include "model/ItemFactory.h"
#include "model/ItemType.h"
#include "platform/Archive.h"
#include "platform/CodePage.h"
#include "platform/Numbers.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <algorithm>
#include <unordered_set>

namespace projectfile {

namespace {

// Smallest record of each section (every string empty), to tell a count that cannot fit.
constexpr std::size_t kMinTextBoxRecord = 4 + 4 + 1 + 16 + 4 + 4 + 4 + 4;
// 26 bytes: the common fields with an empty name and comment. The fields of the block's type are
// not counted, because some types store none.
constexpr std::size_t kMinBlockRecord = 4 + 4 + 4 + 4 + 4 + 4 + 1 + 1;
// Also 26 bytes: two empty names, two pin numbers and the two points the file holds for a wire.
constexpr std::size_t kMinWireRecord = 1 + 4 + 1 + 4 + 8 + 8;
// 31 bytes: three empty strings and seven 32-bit numbers. A field added to a record in the file
// has to be added to its sum here as well, or the count test grows too lenient.
constexpr std::size_t kMinPinRecord = 4 + 1 + 1 + 1 + 4 + 4 + 8 + 4 + 4;
// No block of any type has more inputs than this.
constexpr int kMaxInputCount = 64;
// The last mode of each kind that has modes: what its dialog offers, its evaluator runs and the
// controller's records carry. A link's address mode is one digit of its record.
constexpr int kLastTimerMode = 6;
// The limits are inclusive and modes start at 0, so a counter may have modes 0 to 7. A new mode
// needs its limit raised here, or files that use it are refused as BadMode.
constexpr int kLastCounterMode = 7;
constexpr int kLastRtcMode = 2;
constexpr int kLastCompareMode = 4;
constexpr int kLastLinkAddressMode = 8;

// Calls f with the block as its class; a block whose class does not match its type code (which
// nothing creates) is written with its class's construction values so the record keeps its shape.
template <class T, class F>
void AsClass(const CItemBase &item, F &&f)
{
    // The pointer form of the cast gives null on a mismatch, where the reference casts in
    // ReadTypeFields would throw.
    if (const auto *p = dynamic_cast<const T *>(&item)) {
        f(*p);
    } else {
        // The reader picks the fields by type code alone, so skipping them here would shift every
        // byte that follows in the file.
        const T fallback;
        f(fallback);
    }
}

// Writes what follows the common part of a block's record. The order of the fields matches
// ReadTypeFields case by case, and a type without a case adds nothing. No length is stored, so a
// field added on one side only would make the reader take the next block from the wrong byte.
void WriteTypeFields(CArchiveWriter &ar, const CItemBase &item)
{
    switch (item.m_nType) {
    case ITEM_AINPUT:
        AsClass<CAinput>(item, [&](const CAinput &b) { ar.WriteFloat(b.m_fValue); });
        break;
    case ITEM_HSINPUT:
        AsClass<CHSInput>(item, [&](const CHSInput &b) { ar.WriteInt32(b.m_nValue); });
        break;
    case ITEM_HMI:
        AsClass<CHMI>(item, [&](const CHMI &b) {
            ar.WriteInt32(b.m_nSetting);
            // Character and attribute alternate, cell by cell; the two arrays are not stored one
            // after the other.
            for (int k = 0; k < CHMI::kCells; ++k) {
                ar.WriteByte(b.m_cellChar[static_cast<std::size_t>(k)]);
                ar.WriteInt32(b.m_cellAttr[static_cast<std::size_t>(k)]);
            }
        });
        break;
    case ITEM_PWM:
        AsClass<CPWM>(item, [&](const CPWM &b) {
            // All high values come before the low ones. No count is stored: the array lengths in
            // CPWM fix how many numbers are written and read, so changing them changes the file
            // format.
            for (int v : b.m_nHigh)
                ar.WriteInt32(v);
            for (int v : b.m_nLow)
                ar.WriteInt32(v);
        });
        break;
    case ITEM_SHIFT:
        AsClass<CShift>(item, [&](const CShift &b) {
            ar.WriteInt32(b.m_nOutputKind);
            ar.WriteInt32(b.m_nOutputCount);
        });
        break;
    case ITEM_LINK:
        AsClass<CLink>(item, [&](const CLink &b) {
            ar.WriteInt32(b.m_nAddressMode);
            ar.WriteInt32(b.m_nParam1);
            ar.WriteInt32(b.m_nParam2);
            // The station stands between the second and third parameter in the record, and the
            // reader expects it there.
            ar.WriteInt32(b.m_nStation);
            ar.WriteInt32(b.m_nParam3);
            ar.WriteInt32(b.m_nAddress);
        });
        break;
    case ITEM_TIMER:
        AsClass<CTimer>(item, [&](const CTimer &b) {
            ar.WriteInt32(b.m_nMode);
            ar.WriteInt32(b.m_nTimeBase1);
            ar.WriteInt32(b.m_nTimeBase2);
            ar.WriteFloat(b.m_fPreset1);
            ar.WriteFloat(b.m_fPreset2);
            ar.WriteInt32(b.m_nNumber);
            ar.WriteInt32(b.m_nNumber2);
        });
        break;
    case ITEM_COUNTER:
        AsClass<CCounter>(item, [&](const CCounter &b) {
            ar.WriteInt32(b.m_nMode);
            ar.WriteInt32(b.m_nPreset);
            ar.WriteInt32(b.m_nUpper);
            ar.WriteInt32(b.m_nLower);
            ar.WriteFloat(b.m_fFixedTime);
            ar.WriteInt32(b.m_nNumber);
        });
        break;
    case ITEM_RTC:
        AsClass<CRTC>(item, [&](const CRTC &b) {
            ar.WriteInt32(b.m_nMode);
            ar.WriteInt32(b.m_nDayFrom);
            ar.WriteInt32(b.m_nDayTo);
            // The off time comes before the on time, and minutes before hours. The two years are
            // strings, so the length of this record varies with its contents.
            ar.WriteInt32(b.m_nOffMinute);
            ar.WriteInt32(b.m_nOffHour);
            ar.WriteInt32(b.m_nOnMinute);
            ar.WriteInt32(b.m_nOnHour);
            ar.WriteInt32(b.m_nOffDay);
            ar.WriteInt32(b.m_nOffMonth);
            ar.WriteString(b.m_strOffYear);
            ar.WriteInt32(b.m_nOnDay);
            ar.WriteInt32(b.m_nOnMonth);
            ar.WriteString(b.m_strOnYear);
            ar.WriteInt32(b.m_nNumber);
        });
        break;
    case ITEM_ANALOG_COMPARE:
        AsClass<CAnalogCompare>(item, [&](const CAnalogCompare &b) {
            ar.WriteInt32(b.m_nMode);
            ar.WriteFloat(b.m_fRef);
            ar.WriteInt32(b.m_nParam);
            ar.WriteInt32(b.m_nNumber);
        });
        break;
    case ITEM_SPLIT:
        AsClass<CSplitBlock>(item, [&](const CSplitBlock &b) { ar.WriteInt32(b.m_nValue); });
        break;
    default:
        break;
    }
}

// Reading ------------------------------------------------------------------------------------

class CProjectReader
{
public:
    CProjectReader(const QByteArray &data, const std::vector<CModelInfo> &catalogue)
        : m_ar(data), m_catalogue(catalogue)
    {
    }

    // Runs the steps in file order and stops at the first that fails. The order also carries data:
    // the header gives the model number, the model gives the operand table that ReadBlocks and
    // MarkOperands mark, and ReadBlocks leaves the offsets MarkOperands reports. The result is
    // moved out at the end, so a reader serves for one run.
    LoadResult Run()
    {
        auto project = std::make_unique<CLoadedProject>();
        if (ReadHeader(*project) && ReadModel(*project) && ReadTextBoxes(*project) && ReadBlocks(*project) &&
            MarkOperands(*project) && ReadWires(*project) && ReadPins(*project) && CheckEnd()) {
            // Has to wait for the pins, which stand after the wires in the file.
            DropDanglingWires(*project);
            // The page count and the user glyphs are stored in the header but are part of the
            // diagram as well, so the diagram gets its own copy.
            project->diagram.m_nPages = project->header.nPages;
            project->diagram.m_userGlyphs = project->header.userGlyphs;
            // The project enters the result only after every step has succeeded; until then a
            // failure drops it with its half-set marks and values.
            m_result.project = std::move(project);
        }
        return std::move(m_result);
    }

private:
    // Records a failure and returns false, so a step can end with "return Fail(...)". Only the
    // first failure is kept: later ones may be mere consequences of it, and the user should be
    // told the cause.
    bool Fail(LoadError error, std::size_t offset, std::string detail = {})
    {
        if (m_result.error == LoadError::None) {
            m_result.error = error;
            m_result.nErrorOffset = offset;
            m_result.strDetail = std::move(detail);
        }
        return false;
    }

    // After a run of reads: turns a failed archive into the matching error.
    bool Check()
    {
        // The steps read a whole run of fields and ask once afterwards. Values from the run must
        // not be judged before this test, or a file that ends early would be reported as holding a
        // bad mode or page count.
        if (m_ar.Ok())
            return true;
        return Fail(m_ar.Error() == ArchiveError::BadStringLength ? LoadError::BadString : LoadError::Truncated,
                    m_ar.ErrorOffset());
    }

    // A coordinate or size with where it stands in the file, checked once the record is read.
    struct Placed
    {
        std::size_t at = 0;
        std::int32_t value = 0;
    };

    Placed ReadPlaced()
    {
        // Taken before the read, so that an error names the first byte of the value and not the
        // byte after it.
        const std::size_t at = m_ar.Position();
        return {at, m_ar.ReadInt32()};
    }

    // Checks the fields in the order given and reports the first that lies outside -limit to
    // limit, both ends allowed. The default limit is for positions on the diagram; text frames
    // pass their own.
    bool InRange(std::initializer_list<Placed> fields, int limit = kMaxCoordinate)
    {
        for (const Placed &f : fields) {
            if (f.value < -limit || f.value > limit)
                return Fail(LoadError::OutOfRange, f.at, std::to_string(f.value));
        }
        return true;
    }

    // Reads the record count that opens a section, or returns -1 with the error recorded. A count
    // of 0 is valid and makes the section empty.
    int ReadCount(std::size_t minRecord)
    {
        const std::size_t at = m_ar.Position();
        const std::int32_t count = m_ar.ReadInt32();
        if (!Check())
            return -1;
        // The division keeps the test free of overflow, which count times minRecord could run
        // into. With 100 bytes left and text boxes of at least 41, 100 / 41 gives 2, so a count of
        // 3 is refused before a single record is read. The sign is tested first because a negative
        // count would turn huge in the cast.
        if (count < 0 || static_cast<std::size_t>(count) > m_ar.Remaining() / minRecord) {
            Fail(LoadError::CountTooLarge, at, std::to_string(count));
            return -1;
        }
        return count;
    }

    // Reads the fields in the order WriteProject writes them. The device settings are not stored
    // by index: 3, 5 and 4 come first, 0 and 2 follow the station number, and index 1 is not in
    // the file, so it keeps its construction value.
    bool ReadHeader(CLoadedProject &p)
    {
        CProjectHeader &h = p.header;
        h.strVersion = m_ar.ReadString();
        h.nPassword = m_ar.ReadInt32();
        const std::size_t pagesAt = m_ar.Position();
        h.nPages = m_ar.ReadInt32();
        h.deviceSettings[3] = m_ar.ReadInt32();
        h.deviceSettings[5] = m_ar.ReadInt32();
        h.deviceSettings[4] = m_ar.ReadInt32();
        // Kept for ReadModel, which judges the model number after the header has been read to its
        // end.
        m_nModelAt = m_ar.Position();
        h.nModel = m_ar.ReadInt32();
        h.nStationNo = m_ar.ReadInt32();
        h.deviceSettings[0] = m_ar.ReadInt32();
        h.deviceSettings[2] = m_ar.ReadInt32();
        // The twelve analog settings are stored as four groups of three: indexes 0, 4, 8, then 1,
        // 5, 9, then 2, 6, 10, then 3, 7, 11.
        for (int i = 0; i < 4; ++i) {
            h.analogSettings[static_cast<std::size_t>(i)] = m_ar.ReadInt32();
            h.analogSettings[static_cast<std::size_t>(4 + i)] = m_ar.ReadInt32();
            h.analogSettings[static_cast<std::size_t>(8 + i)] = m_ar.ReadInt32();
        }
        for (auto &glyph : h.userGlyphs)
            m_ar.ReadBytes(glyph.data(), glyph.size());
        // Comes before the page count is judged, so a file cut off inside the header is reported
        // as truncated.
        if (!Check())
            return false;
        if (h.nPages < 1 || h.nPages > kMaxStoredPages)
            return Fail(LoadError::BadPageCount, pagesAt, std::to_string(h.nPages));
        return true;
    }

    bool ReadModel(CLoadedProject &p)
    {
        // The project gets its own copy of the catalogue entry, and the operand table is built
        // from that copy. Both have to exist before ReadBlocks, which looks up number pools
        // through the table.
        p.pModel = CopyCatalogueEntry(m_catalogue, p.header.nModel);
        if (!p.pModel)
            return Fail(LoadError::ModelOutOfRange, m_nModelAt, std::to_string(p.header.nModel));
        p.pOperandTable = BuildOperandTable(*p.pModel);
        return true;
    }

    bool ReadTextBoxes(CLoadedProject &p)
    {
        const int count = ReadCount(kMinTextBoxRecord);
        if (count < 0)
            return false;
        // One box serves for all records. Each pass overwrites every field that is stored, so
        // nothing carries over from the record before.
        CTextBox box; // fields the record does not hold keep their construction values
        for (int i = 0; i < count; ++i) {
            const Placed x = ReadPlaced();
            const Placed y = ReadPlaced();
            // The text stands between the position and the frame, so the four frame values start
            // at a different distance in each record; ReadPlaced notes where each one was found.
            box.m_strText = m_ar.ReadString();
            const Placed l = ReadPlaced();
            const Placed t = ReadPlaced();
            const Placed r = ReadPlaced();
            const Placed b = ReadPlaced();
            box.m_nExtra2 = m_ar.ReadInt32();
            box.m_nExtra1 = m_ar.ReadInt32();
            box.m_nPage = m_ar.ReadInt32();
            const std::size_t zoomAt = m_ar.Position();
            box.m_fZoom = m_ar.ReadFloat();
            if (!Check() || !InRange({x, y}) || !InRange({l, t, r, b}, kMaxTextFrame))
                return false;
            // The zoom divides the stored extent when the box is hit-tested before its first
            // drawing; 0 is a box that was never measured.
            if (!(box.m_fZoom == 0.0f || (box.m_fZoom >= kMinTextZoom && box.m_fZoom <= kMaxTextZoom)))
                return Fail(LoadError::OutOfRange, zoomAt, platform::FixedText(static_cast<double>(box.m_fZoom), 6));
            box.m_nX = x.value;
            box.m_nY = y.value;
            box.m_rect = CRect{l.value, t.value, r.value, b.value};
            p.texts.Add(box);
        }
        return true;
    }

    // Marks a block's number used. The free count is the caller's: it drops per block (by two
    // for a timer in mode 6), numbered or not, as the editor and undo count it.
    bool MarkPoolNumber(CLoadedProject &p, int nType, int nNumber, std::size_t at)
    {
        // Number 0 is a block that never got a number: nothing to mark.
        if (nNumber == 0)
            return true;
        // Number 0 has already returned above. The pool must accept the number before it is used
        // as an index; a type without a pool cannot hold a numbered block and gets the same error.
        COperandPool *pool = p.pOperandTable->PoolOfType(nType);
        if (!pool || !pool->IsValidNumber(nNumber))
            return Fail(LoadError::NumberOutsideModel, at, std::to_string(nNumber));
        // The editor never gives one number to two blocks: the controller would run both on one
        // timer, and deleting either would free a number the other still holds.
        if (pool->IsUsed(nNumber))
            return Fail(LoadError::NumberUsedTwice, at, std::to_string(nNumber));
        // Numbers count from 1 and the marks from 0: number 1 sets m_used[0].
        pool->m_used[static_cast<std::size_t>(nNumber - 1)] = 1;
        return true;
    }

    // A mode beyond its kind's would make the evaluator read another pin as the preset or the
    // reference and store that reading, and the dialogs would show a different mode.
    bool CheckMode(int nMode, int nLast, std::size_t at)
    {
        // Both ends are allowed: with a last mode of 6, the values 0 to 6 pass, while -1 and 7 are
        // refused.
        if (nMode < 0 || nMode > nLast)
            return Fail(LoadError::BadMode, at, std::to_string(nMode));
        return true;
    }

    // Lowers the free count of the type's pool by nBlocks; a type without a pool is left alone.
    // Called after the block's numbers were accepted, so a timer in mode 6 takes a pool with 10
    // free to 8, and any other timer takes it to 9.
    static void TakeFromPool(CLoadedProject &p, int nType, int nBlocks)
    {
        if (COperandPool *pool = p.pOperandTable->PoolOfType(nType))
            pool->m_nFree -= nBlocks;
    }

    // Reads the fields WriteTypeFields wrote for this type into the block just made for it. Mode
    // errors carry the offset of the mode itself, number errors the offset of the block's record
    // in "at". Besides filling the block it updates the project: input values, number pools and
    // the count of high-mode counters.
    bool ReadTypeFields(CLoadedProject &p, CItemBase &item, int nType, const std::string &name, std::size_t at)
    {
        switch (nType) {
        case ITEM_AINPUT: {
            auto &b = dynamic_cast<CAinput &>(item);
            b.m_fValue = m_ar.ReadFloat();
            // The last character of the name picks the slot, counted from 1: a result of 3 fills
            // analogIn[2]. An empty name gives 0 and fills none; the block keeps its value either
            // way.
            const int n = name.empty() ? 0 : ParseIoNumber(name.substr(name.size() - 1));
            if (n >= 1 && n <= kAnalogInputs)
                p.analogIn[static_cast<std::size_t>(n - 1)] = b.m_fValue;
            break;
        }
        case ITEM_HSINPUT: {
            auto &b = dynamic_cast<CHSInput &>(item);
            b.m_nValue = m_ar.ReadInt32();
            // Here too the last character picks the slot. A name ending in 2 fills
            // hsInputSetting[1]; one ending in 0 or a letter gives n = 0 and fills none.
            const char last = name.empty() ? '\0' : name.back();
            const int n = last >= '0' && last <= '9' ? last - '0' : 0;
            if (n >= 1 && n <= kHSInputs)
                p.hsInputSetting[static_cast<std::size_t>(n - 1)] = b.m_nValue;
            break;
        }
        case ITEM_HMI: {
            auto &b = dynamic_cast<CHMI &>(item);
            b.m_nSetting = m_ar.ReadInt32();
            for (int k = 0; k < CHMI::kCells; ++k) {
                b.m_cellChar[static_cast<std::size_t>(k)] = m_ar.ReadByte();
                b.m_cellAttr[static_cast<std::size_t>(k)] = m_ar.ReadInt32();
            }
            break;
        }
        case ITEM_PWM: {
            auto &b = dynamic_cast<CPWM &>(item);
            for (int &v : b.m_nHigh)
                v = m_ar.ReadInt32();
            for (int &v : b.m_nLow)
                v = m_ar.ReadInt32();
            b.m_nMode = 0; // the selected step is not stored
            break;
        }
        case ITEM_SHIFT: {
            auto &b = dynamic_cast<CShift &>(item);
            b.m_nOutputKind = m_ar.ReadInt32();
            b.m_nOutputCount = m_ar.ReadInt32();
            break;
        }
        case ITEM_LINK: {
            auto &b = dynamic_cast<CLink &>(item);
            // Noted before the read, as in the other cases with a mode, so that BadMode can point
            // at the mode and not at the start of the block.
            const std::size_t modeAt = m_ar.Position();
            b.m_nAddressMode = m_ar.ReadInt32();
            b.m_nParam1 = m_ar.ReadInt32();
            b.m_nParam2 = m_ar.ReadInt32();
            b.m_nStation = m_ar.ReadInt32();
            b.m_nParam3 = m_ar.ReadInt32();
            b.m_nAddress = m_ar.ReadInt32();
            if (!Check() || !CheckMode(b.m_nAddressMode, kLastLinkAddressMode, modeAt))
                return false;
            break;
        }
        case ITEM_TIMER: {
            auto &b = dynamic_cast<CTimer &>(item);
            const std::size_t modeAt = m_ar.Position();
            b.m_nMode = m_ar.ReadInt32();
            b.m_nTimeBase1 = m_ar.ReadInt32();
            b.m_nTimeBase2 = m_ar.ReadInt32();
            b.m_fPreset1 = m_ar.ReadFloat();
            b.m_fPreset2 = m_ar.ReadFloat();
            b.m_nNumber = m_ar.ReadInt32();
            b.m_nNumber2 = m_ar.ReadInt32();
            // The order matters: the reads must have succeeded before the mode is judged, and the
            // mode must be valid before a number is marked.
            if (!Check() || !CheckMode(b.m_nMode, kLastTimerMode, modeAt) || !MarkPoolNumber(p, nType, b.m_nNumber, at))
                return false;
            // Mode 6 is the one that uses a second number, from the same pool. The first is
            // already marked here, so a timer that names number 5 for both is refused as
            // NumberUsedTwice. In the other modes the second number is read and kept but claims
            // nothing.
            if (b.m_nMode == 6 && !MarkPoolNumber(p, nType, b.m_nNumber2, at))
                return false;
            TakeFromPool(p, nType, b.m_nMode == 6 ? 2 : 1);
            break;
        }
        case ITEM_COUNTER: {
            auto &b = dynamic_cast<CCounter &>(item);
            const std::size_t modeAt = m_ar.Position();
            b.m_nMode = m_ar.ReadInt32();
            b.m_nPreset = m_ar.ReadInt32();
            b.m_nUpper = m_ar.ReadInt32();
            b.m_nLower = m_ar.ReadInt32();
            b.m_fFixedTime = m_ar.ReadFloat();
            b.m_nNumber = m_ar.ReadInt32();
            if (!Check() || !CheckMode(b.m_nMode, kLastCounterMode, modeAt) ||
                !MarkPoolNumber(p, nType, b.m_nNumber, at))
                return false;
            TakeFromPool(p, nType, 1);
            // Modes 6 and 7 are counted for the whole project while its blocks are read.
            if (b.m_nMode >= 6)
                ++p.nHighModeCounters;
            break;
        }
        case ITEM_RTC: {
            auto &b = dynamic_cast<CRTC &>(item);
            const std::size_t modeAt = m_ar.Position();
            b.m_nMode = m_ar.ReadInt32();
            b.m_nDayFrom = m_ar.ReadInt32();
            b.m_nDayTo = m_ar.ReadInt32();
            b.m_nOffMinute = m_ar.ReadInt32();
            b.m_nOffHour = m_ar.ReadInt32();
            b.m_nOnMinute = m_ar.ReadInt32();
            b.m_nOnHour = m_ar.ReadInt32();
            b.m_nOffDay = m_ar.ReadInt32();
            b.m_nOffMonth = m_ar.ReadInt32();
            // The year strings sit in the middle of the numbers, so these reads cannot be
            // regrouped by kind.
            b.m_strOffYear = m_ar.ReadString();
            b.m_nOnDay = m_ar.ReadInt32();
            b.m_nOnMonth = m_ar.ReadInt32();
            b.m_strOnYear = m_ar.ReadString();
            b.m_nNumber = m_ar.ReadInt32();
            if (!Check() || !CheckMode(b.m_nMode, kLastRtcMode, modeAt) || !MarkPoolNumber(p, nType, b.m_nNumber, at))
                return false;
            TakeFromPool(p, nType, 1);
            break;
        }
        case ITEM_ANALOG_COMPARE: {
            auto &b = dynamic_cast<CAnalogCompare &>(item);
            const std::size_t modeAt = m_ar.Position();
            b.m_nMode = m_ar.ReadInt32();
            b.m_fRef = m_ar.ReadFloat();
            b.m_nParam = m_ar.ReadInt32();
            b.m_nNumber = m_ar.ReadInt32();
            if (!Check() || !CheckMode(b.m_nMode, kLastCompareMode, modeAt) ||
                !MarkPoolNumber(p, nType, b.m_nNumber, at))
                return false;
            TakeFromPool(p, nType, 1);
            break;
        }
        case ITEM_SPLIT:
            dynamic_cast<CSplitBlock &>(item).m_nValue = m_ar.ReadInt32();
            break;
        default:
            break;
        }
        // Covers the cases that have no check of their own. Where a case has already checked,
        // asking again changes nothing.
        return Check();
    }

    // Reads each record's common part, makes a block of the right class, lets ReadTypeFields read
    // the rest, and then hands the block to the list. A block that fails part way never reaches
    // the list.
    bool ReadBlocks(CLoadedProject &p)
    {
        const int count = ReadCount(kMinBlockRecord);
        if (count < 0)
            return false;
        std::unordered_set<std::string> names;
        for (int i = 0; i < count; ++i) {
            // Start of the whole record. Errors about the block's input count, numbers, name or
            // operand use this offset, because they concern the block rather than one field.
            const std::size_t at = m_ar.Position();
            const int nPage = m_ar.ReadInt32();
            const std::size_t typeAt = m_ar.Position();
            const int nType = m_ar.ReadInt32();
            const int nInputCount = m_ar.ReadInt32();
            const float fFactor = m_ar.ReadFloat();
            const Placed x = ReadPlaced();
            const Placed y = ReadPlaced();
            std::string name = m_ar.ReadString();
            std::string comment = m_ar.ReadString();
            if (!Check() || !InRange({x, y}))
                return false;
            // The type code comes straight from the file, so it is tested before a block is made
            // from it. The class made here is what the reference casts in ReadTypeFields rely on.
            std::unique_ptr<CItemBase> item = IsBlockType(nType) ? NewBlockOfType(nType) : nullptr;
            if (!item)
                return Fail(LoadError::UnknownBlockType, typeAt, std::to_string(nType));
            if (nInputCount < 0 || nInputCount > kMaxInputCount)
                return Fail(LoadError::BadInputCount, at, std::to_string(nInputCount));
            // Gets the name before it is moved into the block below, because input blocks derive
            // their slot from it.
            if (!ReadTypeFields(p, *item, nType, name, at))
                return false;
            // Wires, pins, junction partners and the evaluator find a block by its name: a second
            // block of one name would be drawn and run but never reached, and deleting either
            // would take the other's wires. The editor never gives one name twice.
            if (!names.insert(name).second)
                return Fail(LoadError::NameUsedTwice, at, name);
            item->m_nPage = nPage;
            item->m_nType = nType;
            item->m_nInputCount = nInputCount;
            item->m_fFactor = fFactor;
            item->m_nX = x.value;
            item->m_nY = y.value;
            item->m_strName = std::move(name);
            item->m_strComment = std::move(comment);
            // Not part of the record.
            item->m_strExtra.clear();
            // Pushed together with the block, so that entry i of the offsets belongs to item i;
            // MarkOperands depends on this pairing.
            m_blockOffsets.push_back(at);
            p.items.Add(std::move(item));
        }
        return true;
    }

    // Operand blocks (types 2 to 13) take their entry of the model's operand table by name; a name
    // the model does not offer cannot be placed, monitored or downloaded, so the file is refused.
    bool MarkOperands(CLoadedProject &p)
    {
        for (int i = 0; i < p.items.GetCount(); ++i) {
            const CItemBase &item = *p.items.GetAt(i);
            // Types without a group, such as timers with their numbered pools, are passed over
            // here.
            COperandGroup *group = p.pOperandTable->GroupOfType(item.m_nType);
            if (!group)
                continue;
            // The archive is already past the blocks, so the offset comes from the list kept while
            // reading.
            const std::size_t at = m_blockOffsets[static_cast<std::size_t>(i)];
            const int entry = group->FindIndex(item.m_strName);
            if (entry < 0)
                return Fail(LoadError::OperandOutsideModel, at, item.m_strName);
            // One operand is one terminal of the controller; ReadBlocks has refused a name given
            // twice, so no entry is taken twice here.
            group->SetUsed(entry, true);
        }
        return true;
    }

    bool ReadWires(CLoadedProject &p)
    {
        const int count = ReadCount(kMinWireRecord);
        if (count < 0)
            return false;
        CWire wire;
        for (int i = 0; i < count; ++i) {
            // The wire is reused for each record and points are appended to it. Without this the
            // second wire would hold four points, the first two of them from the wire before.
            wire.ClearPoints();
            // The target end is stored before the source end. Whether the two pins exist cannot be
            // told yet, because the pins come after the wires; DropDanglingWires settles it.
            wire.m_strTo = m_ar.ReadString();
            wire.m_nToPin = m_ar.ReadInt32();
            wire.m_strFrom = m_ar.ReadString();
            wire.m_nFromPin = m_ar.ReadInt32();
            const Placed x0 = ReadPlaced();
            const Placed y0 = ReadPlaced();
            const Placed x1 = ReadPlaced();
            const Placed y1 = ReadPlaced();
            if (!Check() || !InRange({x0, y0, x1, y1}))
                return false;
            wire.m_points.push_back(CPoint{x0.value, y0.value});
            wire.m_points.push_back(CPoint{x1.value, y1.value});
            p.wires.Add(wire);
        }
        return true;
    }

    bool ReadPins(CLoadedProject &p)
    {
        const int count = ReadCount(kMinPinRecord);
        if (count < 0)
            return false;
        // Reused like the text box above; every field the record holds is set anew in each pass.
        CPinInfo pin;
        for (int i = 0; i < count; ++i) {
            pin.m_nDirection = m_ar.ReadInt32();
            pin.m_strOwner = m_ar.ReadString();
            pin.m_strPin = m_ar.ReadString();
            pin.m_strPeer = m_ar.ReadString();
            pin.m_nPeerPin = m_ar.ReadInt32();
            pin.m_nId = m_ar.ReadInt32();
            const Placed x = ReadPlaced();
            const Placed y = ReadPlaced();
            pin.m_nLinkCount = m_ar.ReadInt32();
            pin.m_nPeerIndex = m_ar.ReadInt32();
            if (!Check() || !InRange({x, y}))
                return false;
            pin.m_nX = x.value;
            pin.m_nY = y.value;
            p.pins.Add(pin);
        }
        return true;
    }

    bool CheckEnd()
    {
        // The pins are the last section. Bytes left over mean that the counts and the contents
        // disagree, so the file is refused, with the offset of the first extra byte.
        if (!m_ar.AtEnd())
            return Fail(LoadError::TrailingData, m_ar.Position());
        return true;
    }

    // A wire is drawn, hit-tested and routed between its two pins; one that names a pin the file
    // does not hold cannot be shown or edited, so it is left out.
    static void DropDanglingWires(CLoadedProject &p)
    {
        // Runs backwards because removing a wire shifts those after it: with wires 0, 1 and 2,
        // dropping 1 moves 2 into its place, and 2 has been looked at already. A forward loop
        // would skip it.
        for (int i = p.wires.GetCount() - 1; i >= 0; --i) {
            const CWire &wire = p.wires.GetAt(i);
            if (!p.pins.FindById(wire.m_nFromPin) || !p.pins.FindById(wire.m_nToPin)) {
                p.wires.RemoveAt(i);
                // The file still loads without these wires; the count is left in the project for
                // whoever asked for the load.
                ++p.nDroppedWires;
            }
        }
    }

    CArchiveReader m_ar;
    // Only a reference: the caller's catalogue has to outlive the reader.
    const std::vector<CModelInfo> &m_catalogue;
    LoadResult m_result;
    // Offset of the model number in the header, handed from ReadHeader to ReadModel.
    std::size_t m_nModelAt = 0;
    // Start offset of each block's record, in the order of the project's items.
    std::vector<std::size_t> m_blockOffsets;
};

} // namespace

// Writing ------------------------------------------------------------------------------------

void WriteTextBoxes(CArchiveWriter &ar, const CTextBoxList &texts)
{
    // Each section opens with its count, which ReadCount tests against the bytes that remain.
    ar.WriteInt32(texts.GetCount());
    for (const CTextBox &box : texts) {
        ar.WriteInt32(box.m_nX);
        ar.WriteInt32(box.m_nY);
        ar.WriteString(box.m_strText);
        ar.WriteInt32(box.m_rect.left);
        ar.WriteInt32(box.m_rect.top);
        ar.WriteInt32(box.m_rect.right);
        ar.WriteInt32(box.m_rect.bottom);
        // Extra2 goes before Extra1, as ReadTextBoxes takes them.
        ar.WriteInt32(box.m_nExtra2);
        ar.WriteInt32(box.m_nExtra1);
        ar.WriteInt32(box.m_nPage);
        ar.WriteFloat(box.m_fZoom);
    }
}

namespace {

// A block's record with the page given: the one it stands on for the file, 0 for comparing
// contents.
void WriteBlock(CArchiveWriter &ar, const CItemBase &item, int nPage)
{
    ar.WriteInt32(nPage);
    ar.WriteInt32(item.m_nType);
    ar.WriteInt32(item.m_nInputCount);
    ar.WriteFloat(item.m_fFactor);
    ar.WriteInt32(item.m_nX);
    ar.WriteInt32(item.m_nY);
    ar.WriteString(item.m_strName);
    ar.WriteString(item.m_strComment);
    // Comes last because the reader needs the type, to know which fields follow, and the name, to
    // place input values.
    WriteTypeFields(ar, item);
}

} // namespace

void WriteBlocks(CArchiveWriter &ar, const CItemList &items)
{
    ar.WriteInt32(items.GetCount());
    // The page follows from where the block stands: one moved and not drawn since still holds the
    // page it left, and a drawing, a zoom or a run would otherwise change the file unseen.
    for (const auto &pItem : items)
        WriteBlock(ar, *pItem, modeldraw::PageAtY(pItem->m_nY));
}

// Takes the pins only to work out a route for wires that lack one. The wires themselves stay
// unchanged: the route is made on a copy and goes to the archive alone.
void WriteWires(CArchiveWriter &ar, const CWireList &wires, const CPinList &pins)
{
    ar.WriteInt32(wires.GetCount());
    for (const CWire &wire : wires) {
        ar.WriteString(wire.m_strTo);
        ar.WriteInt32(wire.m_nToPin);
        ar.WriteString(wire.m_strFrom);
        ar.WriteInt32(wire.m_nFromPin);
        // The file holds two points. A wire that was never drawn has no route yet: give it the
        // route its first drawing would, so what is stored is what the user will see.
        std::vector<CPoint> points = wire.m_points;
        if (points.size() < 2) {
            const CPinInfo *start = pins.FindById(wire.m_nFromPin);
            const CPinInfo *end = pins.FindById(wire.m_nToPin);
            if (start && end) {
                CWire routed = wire;
                routed.ApplyDefaultRoute(*start, *end);
                points = routed.m_points;
            }
            // Pads when a pin is missing or the route came out short. A single point is repeated,
            // and an empty route gets two default points, so the record keeps its fixed two
            // points.
            while (points.size() < 2)
                points.push_back(points.empty() ? CPoint{} : points.back());
        }
        // A longer route is cut here: of four points the first two are stored, and a reloaded wire
        // starts with just those.
        for (int k = 0; k < 2; ++k) {
            ar.WriteInt32(points[static_cast<std::size_t>(k)].x);
            ar.WriteInt32(points[static_cast<std::size_t>(k)].y);
        }
    }
}

// The field order is that of ReadPins. Values go out as they stand; the tidying of open inputs in
// StoredContent does not apply to the file.
void WritePins(CArchiveWriter &ar, const CPinList &pins)
{
    ar.WriteInt32(pins.GetCount());
    for (const CPinInfo &pin : pins) {
        ar.WriteInt32(pin.m_nDirection);
        ar.WriteString(pin.m_strOwner);
        ar.WriteString(pin.m_strPin);
        ar.WriteString(pin.m_strPeer);
        ar.WriteInt32(pin.m_nPeerPin);
        ar.WriteInt32(pin.m_nId);
        ar.WriteInt32(pin.m_nX);
        ar.WriteInt32(pin.m_nY);
        ar.WriteInt32(pin.m_nLinkCount);
        ar.WriteInt32(pin.m_nPeerIndex);
    }
}

// Counterpart of CProjectReader: header fields first, in the order of ReadHeader with its
// scattered setting indexes, then the four sections. No end mark is written; the reader takes the
// end of the pins as the end of the file.
QByteArray WriteProject(const CProjectHeader &h, const CTextBoxList &texts, const CItemList &items,
                        const CWireList &wires, const CPinList &pins)
{
    CArchiveWriter ar;
    ar.WriteString(h.strVersion);
    ar.WriteInt32(h.nPassword);
    ar.WriteInt32(h.nPages);
    ar.WriteInt32(h.deviceSettings[3]);
    ar.WriteInt32(h.deviceSettings[5]);
    ar.WriteInt32(h.deviceSettings[4]);
    ar.WriteInt32(h.nModel);
    ar.WriteInt32(h.nStationNo);
    ar.WriteInt32(h.deviceSettings[0]);
    ar.WriteInt32(h.deviceSettings[2]);
    for (std::size_t i = 0; i < 4; ++i) {
        ar.WriteInt32(h.analogSettings[i]);
        ar.WriteInt32(h.analogSettings[4 + i]);
        ar.WriteInt32(h.analogSettings[8 + i]);
    }
    for (const auto &glyph : h.userGlyphs)
        ar.WriteBytes(glyph.data(), glyph.size());
    WriteTextBoxes(ar, texts);
    WriteBlocks(ar, items);
    WriteWires(ar, wires, pins);
    WritePins(ar, pins);
    return ar.Data();
}

// The page count and the user glyphs are taken from the header, not from the diagram's own copies,
// so a caller that changed them in the diagram has to bring the header up to date first.
QByteArray WriteProject(const CProjectHeader &header, const CDiagram &diagram)
{
    return WriteProject(header, diagram.m_texts, diagram.m_items, diagram.m_wires, diagram.m_pins);
}

// Gives the bytes to compare two states of a diagram: equal content gives equal bytes. What mere
// drawing changes is left out or brought to one form first. Of the header only the page count and
// the glyphs are included, so a changed password or station number does not show. The result is no
// project file and cannot be read back by ReadProject.
QByteArray StoredContent(const CTextBoxList &texts, const CItemList &items, const CWireList &wires,
                         const CPinList &pins, int nPages, const std::array<Glyph16, kUserGlyphs> &userGlyphs)
{
    CArchiveWriter ar;
    ar.WriteInt32(nPages);
    for (const Glyph16 &glyph : userGlyphs)
        ar.WriteBytes(glyph.data(), glyph.size());
    // A text box's frame, zoom and page are those of its last drawing, at the zoom and scroll of
    // that moment.
    ar.WriteInt32(texts.GetCount());
    // Position, text and the two extra values remain, so moving or editing a box still shows as a
    // change.
    for (const CTextBox &box : texts) {
        ar.WriteInt32(box.m_nX);
        ar.WriteInt32(box.m_nY);
        ar.WriteString(box.m_strText);
        ar.WriteInt32(box.m_nExtra2);
        ar.WriteInt32(box.m_nExtra1);
    }
    // A block's page follows from where it stands.
    ar.WriteInt32(items.GetCount());
    for (const auto &pItem : items)
        WriteBlock(ar, *pItem, 0);
    // A wire as the next drawing leaves it: a route for one that has none yet, its first run kept
    // on the heights of pins that moved.
    CWireList drawn;
    for (const CWire &wire : wires) {
        CWire copy = wire;
        const CPinInfo *start = pins.FindById(wire.m_nFromPin);
        const CPinInfo *end = pins.FindById(wire.m_nToPin);
        if (start && end) {
            // The route has to exist before FollowMovedPins adjusts it. The work is done on a
            // copy, so comparing never alters the diagram.
            if (copy.m_points.empty())
                copy.ApplyDefaultRoute(*start, *end);
            copy.FollowMovedPins(*start, *end);
        }
        // A wire with a missing pin is added as it is; WriteWires then pads it if it has fewer
        // than two points.
        drawn.Add(copy);
    }
    WriteWires(ar, drawn, pins);
    // An input that names no source has no source pin either, whatever number it last held.
    CPinList open = pins;
    // Two inputs without a source, one holding index 7 from an earlier wire and one holding -1,
    // both come out as -1 and compare equal. The change is made on a copy of the pins.
    for (CPinInfo &pin : open) {
        if (pin.m_nDirection == 0 && pin.m_strPeer.empty())
            pin.m_nPeerIndex = -1;
    }
    WritePins(ar, open);
    return ar.Data();
}

QByteArray StoredContent(const CDiagram &diagram)
{
    return StoredContent(diagram.m_texts, diagram.m_items, diagram.m_wires, diagram.m_pins, diagram.m_nPages,
                         diagram.m_userGlyphs);
}

// The same for a single block. The page is written as 0, but the position is included, so a moved
// block still compares as different.
QByteArray StoredContent(const CItemBase &item)
{
    CArchiveWriter ar;
    WriteBlock(ar, item, 0);
    return ar.Data();
}

// The reader is a temporary for this one call; its result is moved out before it goes.
LoadResult ReadProject(const QByteArray &data, const std::vector<CModelInfo> &catalogue)
{
    return CProjectReader(data, catalogue).Run();
}

// Returns null for a number outside the catalogue, which ReadModel reports as ModelOutOfRange.
// With five entries, 0 to 4 are valid.
std::unique_ptr<CModelInfo> CopyCatalogueEntry(const std::vector<CModelInfo> &catalogue, int nModel)
{
    if (nModel < 0 || nModel >= static_cast<int>(catalogue.size()))
        return nullptr;
    auto copy = catalogue[static_cast<std::size_t>(nModel)].Clone();
    // The copy carries its position in the catalogue, the same number the header stores as the
    // model.
    copy->m_nIndex = nModel;
    return copy;
}

// Makes a new table on each call, so marks set for one project do not reach another. The arguments
// are matched by position, so their order must follow the COperandTable constructor.
std::unique_ptr<COperandTable> BuildOperandTable(const CModelInfo &m)
{
    return std::make_unique<COperandTable>(m.m_nInputs, m.m_nAnalogInputs, m.m_nOutputs, m.m_nX, m.m_nY, m.m_nH,
                                           m.m_nFastInputs, m.m_nL, m.m_nMarkers, m.m_nNMarkers, m.m_nPwm,
                                           m.m_nShift, m.m_nTimers, m.m_nCounters, m.m_nRtc,
                                           m.m_nAnalogComparators);
}

// Picks a sentence for the error, in the language in use if it has one, and fills in the detail
// for %1 and the byte offset for %2. No error gives an empty string. A new LoadError value needs a
// case here, or its message stays empty apart from what string 0 may hold.
QString LoadErrorText(const LoadResult &r)
{
    struct Text
    {
        int nId;
        const char *english; // when the language library in use has no such string
    };
    Text text{0, ""};
    switch (r.error) {
    case LoadError::None:
        return {};
    case LoadError::Truncated:
        text = {IDS_LOAD_TRUNCATED, "The file ends early (at byte %2): it is incomplete or damaged."};
        break;
    case LoadError::BadString:
        text = {IDS_LOAD_BAD_STRING, "The file holds an invalid text length at byte %2: it is damaged."};
        break;
    case LoadError::CountTooLarge:
        text = {IDS_LOAD_COUNT_TOO_LARGE,
                "The file announces %1 records at byte %2, more than it holds: it is damaged."};
        break;
    case LoadError::BadPageCount:
        text = {IDS_LOAD_BAD_PAGE_COUNT, "The file holds a page count of %1, which no project has: it is damaged."};
        break;
    case LoadError::ModelOutOfRange:
        text = {IDS_LOAD_BAD_MODEL, "The file names controller model %1, which is not in the model list."};
        break;
    case LoadError::UnknownBlockType:
        text = {IDS_LOAD_UNKNOWN_TYPE, "The file holds a block of unknown type %1 at byte %2."};
        break;
    case LoadError::BadInputCount:
        text = {IDS_LOAD_BAD_INPUT_COUNT, "The file holds a block with %1 inputs at byte %2: it is damaged."};
        break;
    case LoadError::OperandOutsideModel:
        text = {IDS_LOAD_BAD_OPERAND, "The block \"%1\" is not available on the project's controller model."};
        break;
    case LoadError::NumberOutsideModel:
        text = {IDS_LOAD_BAD_NUMBER, "A block uses number %1, which the project's controller model does not have."};
        break;
    case LoadError::NumberUsedTwice:
        text = {IDS_LOAD_NUMBER_TWICE, "Two blocks of one kind use number %1 (byte %2): the file is damaged."};
        break;
    case LoadError::NameUsedTwice:
        text = {IDS_LOAD_NAME_TWICE, "Two blocks are named \"%1\" (byte %2): the file is damaged."};
        break;
    case LoadError::BadMode:
        text = {IDS_LOAD_BAD_MODE, "The file holds mode %1 at byte %2 for a block that has no such mode: it is damaged."};
        break;
    case LoadError::OutOfRange:
        text = {IDS_LOAD_OUT_OF_RANGE,
                "The file holds the value %1 at byte %2 as a position, size or zoom, far outside any diagram: it "
                "is damaged."};
        break;
    case LoadError::TrailingData:
        text = {IDS_LOAD_TRAILING_DATA, "The file holds unexpected data after its end (byte %2): it is damaged."};
        break;
    }
    QString message = platform::LoadResString(text.nId);
    // Not every language library has to hold these strings; the English text stands in for one
    // that is absent.
    if (message.isEmpty())
        message = QString::fromLatin1(text.english);
    // Each language places the two values where its sentence needs them, or leaves one out. One
    // pass, so that a name read from the file is never taken for a place holder.
    const QString values[2] = {platform::ToUnicode(r.strDetail), QString::number(r.nErrorOffset)};
    QString filled;
    for (qsizetype i = 0; i < message.size(); ++i) {
        // The bound is tested before the next character is read, so a '%' at the very end is
        // copied as it stands, as is one followed by anything but 1 or 2.
        if (message[i] == QLatin1Char('%') && i + 1 < message.size() &&
            (message[i + 1] == QLatin1Char('1') || message[i + 1] == QLatin1Char('2'))) {
            // Inserted text is not scanned again: with the detail M%2 and offset 40, the template
            // "%1" (byte %2) becomes "M%2" (byte 40).
            filled += values[message[i + 1] == QLatin1Char('1') ? 0 : 1];
            // Steps over the digit; the loop's own increment steps over the '%'.
            ++i;
        } else {
            filled += message[i];
        }
    }
    return filled;
}

} // namespace projectfile
