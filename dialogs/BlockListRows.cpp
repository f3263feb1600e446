/*
 * Turns diagram blocks into what the block list dialog shows: an order, a label and picture for
 * each row, and the text under the list. BuildOrder works on indices into the item list; MakeRow
 * then reads one block and copies its settings, already formatted, into a record. DetailText works
 * from that record alone, so the text shows the block as it was when its row was made, and an
 * edited block needs a new record. The record's type and, for timers, counters and clocks, its
 * one-based mode number choose the layout. Nothing is kept between calls apart from constant
 * tables, and wording is fetched from the string resources each time.
 */
#include "dialogs/BlockListRows.h"

#include "app/ModelInfo.h"
#include "hmi/HmiRender.h"
#include "model/Blocks.h"
#include "model/Diagram.h"
#include "model/ItemList.h"
#include "model/ItemType.h"
#include "model/OperandTable.h"
#include "platform/CodePage.h"
#include "platform/Numbers.h"
#include "platform/ResourceLibrary.h"

#include <algorithm>

namespace blocklist {

namespace {

QString T(int id)
{
    return platform::LoadResString(id);
}

QString Num(int v)
{
    return QString::number(v);
}

QString Text(const std::string &bytes)
{
    return platform::ToUnicode(bytes);
}

// Picture and type name string of the kinds whose row needs nothing but the name.
struct PlainKind
{
    int nType;
    // Index of a cell in the type picture strip, which the dialog cuts into 48-pixel squares:
    // picture 9 starts at x = 432.
    int nPicture;
    // String resource id, not an index; MakeRow loads it for the record's type name.
    int nTypeName;
};
// Searched by type, so the entries may stand in any order. A kind missing here gets no row at all,
// unless MakeRow treats it specially as it does ITEM_DIF and ITEM_DDIF.
constexpr PlainKind kPlainKinds[] = {
    {ITEM_INPUT, 9, 61561},  {ITEM_AINPUT, 10, 61562},   {ITEM_HSINPUT, 11, 62144},  {ITEM_OUTPUT, 12, 61563},
    {ITEM_X, 17, 61514},     {ITEM_Y, 18, 61515},        {ITEM_MARKER, 13, 61525},   {ITEM_NMARKER, 14, 61571},
    {ITEM_HMI, 19, 61516},   {ITEM_PWM, 20, 61517},      {ITEM_SHIFT, 30, 62169},    {ITEM_LINK, 21, 62139},
    {ITEM_HIGH, 15, 62145},  {ITEM_LOW, 16, 62146},      {ITEM_PULSE, 7, 61527},     {ITEM_RS, 8, 62143},
    {ITEM_TIMER, 0, 61557},  {ITEM_COUNTER, 2, 61558},   {ITEM_RTC, 4, 61560},       {ITEM_ANALOG_COMPARE, 6, 61559},
    {ITEM_AND, 22, 61518},   {ITEM_AND_EDGE, 23, 61520}, {ITEM_NAND, 24, 61519},     {ITEM_NAND_EDGE, 25, 61521},
    {ITEM_OR, 26, 61522},    {ITEM_NOR, 27, 61523},      {ITEM_XOR, 28, 61526},      {ITEM_NOT, 29, 61524},
};

// Text and picture of one operating mode. The mode number is not stored: it is the entry's
// position in its table.
struct ModeEntry
{
    int nText;
    int nPicture;
};
// Position is the zero-based m_nMode, so an entry inserted in the middle would relabel the modes
// after it. Mode 1, for example, reads text 61447 and picture 1. The last entry, mode 6, is the
// one DetailText lays out with two presets.
constexpr ModeEntry kTimerModes[] = {{61566, 0}, {61447, 1}, {61448, 1}, {61449, 0}, {61450, 0}, {61451, 1}, {61452, 0}};
// Mode 7, the last entry, is the only one with picture 3 and has its own layout in DetailText.
constexpr ModeEntry kCounterModes[] = {{61453, 2}, {61454, 2}, {61455, 2}, {61456, 2},
                                       {62100, 2}, {62101, 2}, {61553, 2}, {61552, 3}};
constexpr ModeEntry kRtcModes[] = {{61999, 4}, {61458, 4}, {62001, 4}};
// The picture changes within the table: modes 0 to 2 use 6, modes 3 and 4 use 5.
constexpr ModeEntry kCompareModes[] = {{61459, 6}, {61460, 6}, {61461, 6}, {61462, 5}, {61463, 5}};

// A mode outside its table never comes from the property dialogs; such a block still gets its
// row (with the type's usual picture and no mode text) so rows and records stay paired.
template <std::size_t N>
std::optional<ModeEntry> ModeOf(const ModeEntry (&table)[N], int nMode)
{
    // N is deduced from the array, so the range check follows a table that grows or shrinks.
    if (nMode < 0 || nMode >= static_cast<int>(N))
        return std::nullopt;
    return table[nMode];
}

// Step of a time base with its unit. Bases 0 to 2 share one unit string and differ in the factor;
// any other value takes the second unit.
QString BaseText(int nBase)
{
    switch (nBase) {
    case 0: return "0.01" + T(61471);
    case 1: return "0.1" + T(61471);
    case 2: return "1" + T(61471);
    default: return "1" + T(61479);
    }
}

QString TimeText(float v, int nBase)
{
    switch (nBase) {
    case 0: return CutFloatText(v, v < 10 ? 4 : 5);
    case 1: return CutFloatText(v, v < 10 ? 3 : (v < 100 ? 4 : 5));
    default: return Num(static_cast<int>(v));
    }
}

// Days 0 to 6 map to the consecutive strings 61483 to 61489, which must therefore stay together in
// the resources. A day outside that range shows as its number.
QString DayText(int nDay)
{
    return nDay >= 0 && nDay <= 6 ? T(61483 + nDay) : Num(nDay);
}

// Kinds 0 to 4 rely on consecutive string ids from 61540. An unknown kind gives an empty text, so
// MakeRow then shows the number alone.
QString LinkKindText(int nKind)
{
    // The link dialog offers N markers as a sixth kind, which has no kind text of its own.
    if (nKind >= 0 && nKind <= 4)
        return T(61540 + nKind);
    return nKind == 5 ? QStringLiteral("N") : QString();
}

// Sort key for the constants, taken from at most the last two characters: "High12" gives 12 and
// "Low03" gives 3. Reading stops at the first character that is not a digit, and a tail that
// starts with none counts as 0.
int TrailingNumber(const std::string &name)
{
    const std::string tail = name.size() >= 2 ? name.substr(name.size() - 2) : name;
    int value = 0;
    for (const char c : tail) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
    }
    return value;
}

// The number of a function block's name: "B" followed by digits only; nullopt for any other name.
std::optional<long long> FunctionBlockNumber(const std::string &name)
{
    // With at most 19 characters there are at most 18 digits after the "B", which a long long
    // holds without overflow.
    if (name.size() < 2 || name[0] != 'B' || name.size() > 19)
        return std::nullopt;
    long long value = 0;
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] < '0' || name[i] > '9')
            return std::nullopt;
        // Leading zeros add nothing, so "B007" and "B7" both give 7 and tie in the sort.
        value = value * 10 + (name[i] - '0');
    }
    return value;
}

} // namespace

// Cuts the decimal text to its first n characters; the cut does not round. The point counts as a
// character, so n = 4 leaves two decimals below 10 but only one from 10 on, which is why callers
// choose n by the size of the value.
QString CutFloatText(float v, int n)
{
    return QString::fromStdString(platform::FixedText(static_cast<double>(v), 6)).left(n);
}

// Pads on the right to five characters, so 42 is followed by three spaces. A longer value is kept
// whole. The PWM table in DetailText counts on this width of five.
QString PaddedValue(int v)
{
    return Num(v).leftJustified(5, QLatin1Char(' '));
}

// Builds the name BuildOrder looks for when the operand table has none for a kind. Numbers 10 to
// 15 become the letters A to F, so ITEM_X with 12 gives "X0C". A number outside 0 to 15 adds
// nothing and leaves the bare prefix, "X0"; an unlisted kind returns the digit without a prefix.
std::string MakeOperandName(int nKind, int nNumber)
{
    std::string number;
    if (nNumber >= 0 && nNumber < 10)
        number = std::to_string(nNumber);
    else if (nNumber >= 10 && nNumber <= 15)
        number = std::string(1, static_cast<char>('A' + nNumber - 10));
    switch (nKind) {
    case ITEM_INPUT: return "I0" + number;
    case ITEM_AINPUT: return "Ai0" + number;
    case ITEM_HSINPUT: return "HS-I0" + number;
    case ITEM_OUTPUT: return "Q0" + number;
    case ITEM_X: return "X0" + number;
    case ITEM_Y: return "Y0" + number;
    case ITEM_MARKER: return "M0" + number;
    case ITEM_NMARKER: return "N0" + number;
    case ITEM_HMI: return "H0" + number;
    case ITEM_PWM: return "P0" + number;
    case ITEM_SHIFT: return "S0" + number;
    case ITEM_LINK: return "L0" + number;
    case ITEM_HIGH: return "High0" + number;
    case ITEM_LOW: return "Low0" + number;
    default: return number;
    }
}

// Returns the index in the item list, not the position in the population, or -1 if no block has
// the name. With duplicate names the first in population order wins; BuildOrder's last pass picks
// up the others.
int FindBlock(const CItemList &items, const std::vector<int> &population, const std::string &name)
{
    for (const int index : population) {
        const CItemBase *item = items.GetAt(index);
        if (item && item->m_nType != ITEM_SPLIT && item->m_strName == name)
            return index;
    }
    return -1;
}

// Collects the population in passes: operands by kind, constants, function blocks, then whatever
// is left. Each pass adds only indices not yet in the result, so the passes must run from the most
// specific to the catch-all. Blocks outside the population never enter, which is how the dialog
// limits the list to the selection.
std::vector<int> BuildOrder(const CItemList &items, const std::vector<int> &population, const CModelInfo *pModel,
                            const COperandTable *pTable)
{
    std::vector<int> order;
    const auto append = [&order](int index) {
        // Two blocks can share a name only in a damaged diagram; each is still listed once.
        if (index >= 0 && std::find(order.begin(), order.end(), index) == order.end())
            order.push_back(index);
    };

    struct KindCount
    {
        int nType;
        int nCount;
    };
    // Stands in for a missing model so that the counts below can be read without a null check.
    const CModelInfo none;
    const CModelInfo &model = pModel ? *pModel : none;
    // The sequence of this table is the sequence of the kinds in the list. High-speed inputs have
    // no count of their own and use that of the inputs.
    const KindCount kinds[] = {
        {ITEM_INPUT, model.m_nInputs}, {ITEM_AINPUT, model.m_nAnalogInputs}, {ITEM_HSINPUT, model.m_nInputs},
        {ITEM_OUTPUT, model.m_nOutputs}, {ITEM_X, model.m_nX},                 {ITEM_Y, model.m_nY},
        {ITEM_LINK, model.m_nL},         {ITEM_HMI, model.m_nH},               {ITEM_MARKER, model.m_nMarkers},
        {ITEM_NMARKER, model.m_nNMarkers}, {ITEM_PWM, model.m_nPwm},           {ITEM_SHIFT, model.m_nShift},
    };
    for (const KindCount &kind : kinds) {
        const COperandGroup *group = pTable ? pTable->GroupOfType(kind.nType) : nullptr;
        // Names from the operand table take precedence over the model's count. Without a group, or
        // with an empty one, the names are generated: a count of 2 for ITEM_X looks for "X01" and
        // "X02". A name no block carries yields -1, which append ignores.
        if (group && group->GetCount() > 0) {
            for (const std::string &name : group->m_names)
                append(FindBlock(items, population, name));
        } else {
            for (int n = 1; n <= kind.nCount; ++n)
                append(FindBlock(items, population, MakeOperandName(kind.nType, n)));
        }
    }

    // Constants sort by the number their names end in; equal numbers keep the population order.
    for (const std::string prefix : {"High", "Low"}) {
        // Constants are recognised by the start of their name, not by their type.
        std::vector<int> constants;
        for (const int index : population) {
            const CItemBase *item = items.GetAt(index);
            if (item && item->m_nType != ITEM_SPLIT && item->m_strName.compare(0, prefix.size(), prefix) == 0)
                constants.push_back(index);
        }
        // The comparison uses GetAt without a null check; that holds because only indices with an
        // item were collected above.
        std::stable_sort(constants.begin(), constants.end(), [&items](int a, int b) {
            return TrailingNumber(items.GetAt(a)->m_strName) < TrailingNumber(items.GetAt(b)->m_strName);
        });
        for (const int index : constants)
            append(index);
    }

    // Function blocks by the number their names spell, however many digits it has (a file may
    // name them B001 or B100); equal numbers keep the population order.
    std::vector<std::pair<long long, int>> functions;
    // Names that are not "B" plus digits are passed over here and reach the list through the last
    // pass.
    for (const int index : population) {
        const CItemBase *item = items.GetAt(index);
        if (item && item->m_nType != ITEM_SPLIT)
            if (const std::optional<long long> number = FunctionBlockNumber(item->m_strName))
                functions.emplace_back(*number, index);
    }
    std::stable_sort(functions.begin(), functions.end(),
                     [](const auto &a, const auto &b) { return a.first < b.first; });
    for (const auto &function : functions)
        append(function.second);

    // Every other block of the population follows in its own order: a block the rules above do
    // not reach (a name no pattern makes, an operand beyond the model's count, a second block of
    // one name) is still a block of the diagram, and a list that hides it hides a part of the program.
    for (const int index : population) {
        const CItemBase *item = items.GetAt(index);
        if (item && item->m_nType != ITEM_SPLIT)
            append(index);
    }
    // Each index appears once. Split items and indices without an item are all that the population
    // loses on the way.
    return order;
}

// Builds the label, picture and record of one block, or nullopt for a kind that gets no row; the
// dialog then drops the block from its order too. nIndex is only noted in the record. pDiagram may
// be null, in which case settings show the block's own values.
std::optional<BlockListRow> MakeRow(const CItemBase &item, int nIndex, const CDiagram *pDiagram)
{
    const auto kind = std::find_if(std::begin(kPlainKinds), std::end(kPlainKinds),
                                   [&item](const PlainKind &k) { return k.nType == item.m_nType; });
    // The D and d blocks the panel's programming makes have no picture and no type name of their
    // own: they are listed under the letter the panel shows for them.
    const bool bEdgeBlock = item.m_nType == ITEM_DIF || item.m_nType == ITEM_DDIF;
    if (kind == std::end(kPlainKinds) && !bEdgeBlock)
        return std::nullopt;

    BlockListRow row;
    CItemListRecord &r = row.record;
    // For an edge block kind may be the end iterator, so bEdgeBlock has to be tested before kind
    // is dereferenced, here and for the type name. Picture -1 makes the dialog set no icon.
    row.nPicture = bEdgeBlock ? -1 : kind->nPicture;
    row.strLabel = Text(item.m_strName);
    r.m_nType = item.m_nType;
    r.m_nItem = nIndex;
    r.m_strComment = Text(item.m_strComment);
    r.m_strTypeName =
        bEdgeBlock ? QString(QLatin1Char(item.m_nType == ITEM_DIF ? 'D' : 'd')) : T(kind->nTypeName);
    // A setting another block feeds shows what feeds it, as the LCD and the printout show it.
    const auto setting = [&item, pDiagram](int nPin, const QString &own) {
        // A pin whose source gives no text, like a missing diagram, falls back to the block's own
        // value.
        const std::optional<std::string> fed =
            pDiagram ? hmi::FedSettingText(pDiagram->GetPinSourceName(&item, nPin)) : std::nullopt;
        return fed ? QString::fromStdString(*fed) : own;
    };

    // Stores the mode as a one-based number and, if the table knows it, replaces the kind's usual
    // picture and appends the mode text to the label. Timer mode 2 is stored as "3", takes picture
    // 1 and adds text 61448.
    const auto withMode = [&](std::optional<ModeEntry> mode, int nMode) {
        r.m_strMode = Num(nMode + 1);
        if (mode) {
            row.nPicture = mode->nPicture;
            row.strLabel += ' ' + T(mode->nText);
        }
    };

    // The casts below are unchecked: they depend on m_nType matching the object's real class.
    switch (item.m_nType) {
    case ITEM_HSINPUT:
        r.m_strValue1 = Num(static_cast<const CHSInput &>(item).m_nValue);
        break;
    case ITEM_PWM: {
        const auto &pwm = static_cast<const CPWM &>(item);
        // One pair of values for each of the eight combinations of three bits; DetailText walks
        // them by the same index.
        for (std::size_t i = 0; i < 8; ++i) {
            r.m_strLow[i] = PaddedValue(pwm.m_nLow[i]);
            r.m_strHigh[i] = PaddedValue(pwm.m_nHigh[i]);
        }
        break;
    }
    case ITEM_SHIFT: {
        const auto &shift = static_cast<const CShift &>(item);
        r.m_strShiftKind = shift.m_nOutputKind == 0 ? QStringLiteral("Q") : QStringLiteral("Y");
        r.m_strShiftCount = Num(shift.m_nOutputCount);
        break;
    }
    case ITEM_LINK: {
        const auto &link = static_cast<const CLink &>(item);
        r.m_strMode = link.m_nAddressMode == 0 ? T(61550) : (link.m_nAddressMode == 1 ? T(61551) : QString());
        // Kind and number join without a space, so kind 5 with number 3 reads "N3".
        r.m_strLinkFrom = LinkKindText(link.m_nParam1) + Num(link.m_nParam2);
        r.m_strLinkCount = Num(link.m_nParam3);
        r.m_strLinkAddress = Num(link.m_nAddress);
        break;
    }
    case ITEM_TIMER: {
        const auto &timer = static_cast<const CTimer &>(item);
        // One-based, unlike the block's m_nMode: DetailText compares it with 7 for the layout with
        // two presets.
        r.m_nModeNo = timer.m_nMode + 1;
        withMode(ModeOf(kTimerModes, timer.m_nMode), timer.m_nMode);
        r.m_strBase1 = BaseText(timer.m_nTimeBase1);
        r.m_strBase2 = BaseText(timer.m_nTimeBase2);
        // Each preset is formatted with its own time base. Both are filled in whatever the mode,
        // and DetailText decides which to show.
        r.m_strValue1 = setting(hmi::TimerPresetPin(timer.m_nMode, false),
                                TimeText(timer.m_fPreset1, timer.m_nTimeBase1));
        r.m_strValue2 =
            setting(hmi::TimerPresetPin(timer.m_nMode, true), TimeText(timer.m_fPreset2, timer.m_nTimeBase2));
        break;
    }
    case ITEM_COUNTER: {
        const auto &counter = static_cast<const CCounter &>(item);
        r.m_nModeNo = counter.m_nMode + 1;
        withMode(ModeOf(kCounterModes, counter.m_nMode), counter.m_nMode);
        // The pin behind a setting depends on the counter's mode; param 0 to 3 stand for preset,
        // fixed time, upper and lower value, in that order.
        const auto pin = [&counter](int param) { return hmi::CounterSettingPin(counter.m_nMode, param); };
        r.m_strValue1 = setting(pin(0), Num(counter.m_nPreset));
        r.m_strFixedTime =
            setting(pin(1), CutFloatText(counter.m_fFixedTime, counter.m_fFixedTime < 10 ? 4 : 5));
        r.m_strUpper = setting(pin(2), Num(counter.m_nUpper));
        r.m_strLower = setting(pin(3), Num(counter.m_nLower));
        break;
    }
    case ITEM_RTC: {
        const auto &rtc = static_cast<const CRTC &>(item);
        r.m_nModeNo = rtc.m_nMode + 1;
        withMode(ModeOf(kRtcModes, rtc.m_nMode), rtc.m_nMode);
        // Days, times, years and dates are all recorded regardless of mode; DetailText shows years
        // and dates for mode number 3, days and times otherwise.
        r.m_strDays = DayText(rtc.m_nDayFrom) + '-' + DayText(rtc.m_nDayTo);
        r.m_strOnTime = Num(rtc.m_nOnHour) + ':' + Num(rtc.m_nOnMinute);
        r.m_strOffTime = Num(rtc.m_nOffHour) + ':' + Num(rtc.m_nOffMinute);
        r.m_strYears = Text(rtc.m_strOnYear) + '-' + Text(rtc.m_strOffYear);
        r.m_strOnDate = Num(rtc.m_nOnMonth) + '.' + Num(rtc.m_nOnDay);
        r.m_strOffDate = Num(rtc.m_nOffMonth) + '.' + Num(rtc.m_nOffDay);
        break;
    }
    case ITEM_ANALOG_COMPARE: {
        const auto &compare = static_cast<const CAnalogCompare &>(item);
        // m_nModeNo is not set here, since DetailText has a single layout for this kind.
        withMode(ModeOf(kCompareModes, compare.m_nMode), compare.m_nMode);
        // The reference in the form the LCD and the block's dialog show it.
        r.m_strValue1 = setting(hmi::CompareReferencePin(compare.m_nMode),
                                QString::fromStdString(hmi::ReferenceText(compare.m_fRef)));
        r.m_strValue2 = Num(compare.m_nParam);
        break;
    }
    default: break;
    }
    return row;
}

// Lays out a record as plain text, one setting per line and the comment last. It needs no block or
// diagram, so it can run each time the selection changes.
QString DetailText(const CItemListRecord &r)
{
    const QString LF = QStringLiteral("\n");
    const QString SP = QStringLiteral(" ");
    const QString SP2 = QStringLiteral("  ");
    const QString SP3 = QStringLiteral("   ");
    switch (r.m_nType) {
    case ITEM_HSINPUT:
        return r.m_strTypeName + LF + T(61467) + r.m_strValue1 + LF + T(61482) + LF + SP2 + r.m_strComment;
    case ITEM_PWM: {
        // The step values line up under their headings in a fixed-pitch font, whatever the
        // length of the period heading in the library's code page.
        const int L = static_cast<int>(platform::FromUnicode(T(61538)).size());
        // The gap G after the heading makes L plus G equal W, the width of the column. L = 6 gives
        // 6 + 2 = 8; L = 2 gives 2 + 5 = 7.
        const QString G = L >= 4 ? SP2 : QString(7 - L, QLatin1Char(' '));
        const int W = L >= 4 ? L + 2 : 7;
        // Fills a value of five characters up to W: three spaces for L = 6, two for L = 2. W is at
        // least 6, so the count is never negative. The 5 must change together with the width in
        // PaddedValue.
        const QString F(W - 5, QLatin1Char(' '));
        QString text = r.m_strTypeName + LF + T(61535) + SP + T(61536) + SP + T(61537) + SP2 + T(61538) + G +
                       T(61539) + LF;
        for (int k = 0; k < 8; ++k) {
            // Writes k in binary with the highest bit first: row 5 shows 1, 0, 1.
            const auto bit = [k](int b) { return (k >> b) & 1 ? QStringLiteral("1") : QStringLiteral("0"); };
            text += SP + bit(2) + SP3 + bit(1) + SP3 + bit(0) + SP3 + r.m_strLow[static_cast<std::size_t>(k)] + F +
                    r.m_strHigh[static_cast<std::size_t>(k)] + LF;
        }
        return text + T(61482) + LF + SP2 + r.m_strComment;
    }
    case ITEM_SHIFT:
        return r.m_strTypeName + LF + T(62171) + r.m_strShiftKind + LF + T(62170) + r.m_strShiftCount + LF +
               T(61482) + LF + SP2 + r.m_strComment;
    case ITEM_LINK:
        return r.m_strTypeName + LF + T(61480) + r.m_strMode + LF + T(62142) + r.m_strLinkCount + LF + T(62140) +
               r.m_strLinkFrom + LF + T(62141) + r.m_strLinkAddress + LF + T(61482) + LF + SP2 + r.m_strComment;
    case ITEM_TIMER:
        // Mode number 7 has two time bases and presets, each pair indented under its own heading;
        // the other modes show the first pair only.
        if (r.m_nModeNo == 7)
            return r.m_strTypeName + LF + T(61480) + SP + r.m_strMode + LF + T(61469) + LF + SP2 + T(61468) + SP +
                   r.m_strBase1 + LF + SP2 + T(61467) + SP + r.m_strValue1 + LF + T(61470) + LF + SP2 + T(61468) +
                   SP + r.m_strBase2 + LF + SP2 + T(61467) + SP + r.m_strValue2 + LF + T(61482) + LF + SP2 +
                   r.m_strComment;
        return r.m_strTypeName + LF + T(61480) + SP + r.m_strMode + LF + T(61468) + SP + r.m_strBase1 + LF +
               T(61467) + SP + r.m_strValue1 + LF + T(61482) + LF + SP + r.m_strComment;
    case ITEM_COUNTER:
        // Mode number 8 shows the fixed time with its upper and lower values in place of the
        // preset.
        if (r.m_nModeNo == 8)
            return r.m_strTypeName + LF + T(61480) + SP + r.m_strMode + LF + T(62136) + SP + r.m_strFixedTime + LF +
                   T(62137) + SP + r.m_strUpper + LF + T(62138) + SP + r.m_strLower + LF + T(61482) + LF +
                   r.m_strComment;
        return r.m_strTypeName + LF + T(61480) + SP + r.m_strMode + LF + T(61467) + SP + r.m_strValue1 + LF +
               T(61482) + LF + r.m_strComment;
    case ITEM_RTC:
        if (r.m_nModeNo == 3)
            return r.m_strTypeName + LF + T(61480) + SP + r.m_strMode + LF + T(62205) + SP + r.m_strYears + LF +
                   T(61467) + SP + r.m_strOnDate + LF + T(61467) + SP + r.m_strOffDate + LF + T(61482) + LF +
                   r.m_strComment;
        return r.m_strTypeName + LF + T(61480) + SP + r.m_strMode + LF + T(61570) + SP + r.m_strDays + LF +
               T(61467) + SP + r.m_strOnTime + LF + T(61467) + SP + r.m_strOffTime + LF + T(61482) + LF +
               r.m_strComment;
    case ITEM_ANALOG_COMPARE:
        return r.m_strTypeName + LF + T(61480) + SP + r.m_strMode + LF + T(61467) + SP + r.m_strValue1 + T(61490) +
               LF + T(61482) + LF + SP2 + r.m_strComment;
    // Kinds without settings, the D and d blocks among them, show just the type name and the
    // comment.
    default: return r.m_strTypeName + LF + T(61482) + LF + SP2 + r.m_strComment;
    }
}

} // namespace blocklist
