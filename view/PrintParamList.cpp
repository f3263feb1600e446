// The block parameter list of a printout: which blocks it lists and in what order, how their
// rows fall onto pages, and the texts that describe each block.

#include "app/QuillPCDoc.h"
#include "dialogs/BlockListRows.h"
#include "hmi/HmiRender.h"
#include "model/Blocks.h"
#include "platform/CodePage.h"
#include "platform/ResourceLibrary.h"
#include "view/PrintParamList.h"
#include "view/QuillPCView.h"

#include <algorithm>
#include <numeric>

// These three lists belong together: BuildPrintOrder fills this one, PaginateParamList derives the
// other two from it, and PrintParamList reads the result. The page ranges hold positions in
// g_printOrder, so a rebuilt order must be paginated again before a page is drawn.
std::vector<int> g_printOrder;
std::vector<int> g_paramPageEnds;
std::vector<printing::ParamListPage> g_paramListPages;

namespace {

QString Res(int id)
{
    return platform::LoadResString(id);
}

QString Num(int n)
{
    return QString::number(n);
}

QString Bytes(const std::string &text)
{
    return platform::ToUnicode(text);
}

QString TimerModeText(int mode)
{
    if (mode == 0)
        return Res(61566);
    // Modes 1 to 6 lie in one run of string ids, 61447 to 61452; mode 6, for example, loads 61452.
    // Mode 0 is outside the run and needs its own id.
    if (mode >= 1 && mode <= 6)
        return Res(61446 + mode);
    return Num(mode); // a mode no dialog offers: show the stored value
}

QString CounterModeText(int mode)
{
    // The ids do not follow the mode numbers: modes 3 to 5 share one text, and 6 and 7 run
    // backwards. Each mode is therefore mapped by hand, and an unknown one prints as its number.
    switch (mode) {
    case 0:
        return Res(61453);
    case 1:
        return Res(61454);
    case 2:
        return Res(61455);
    case 3:
    case 4:
    case 5:
        return Res(61456);
    case 6:
        return Res(61553);
    case 7:
        return Res(61552);
    default:
        return Num(mode);
    }
}

QString RtcModeText(int mode)
{
    if (mode == 0)
        return Res(61999);
    // Modes 1 and 2 share this text; MakeParamEntry tells them apart by the settings, printing
    // years and dates for mode 2 and weekdays and times otherwise.
    if (mode == 1 || mode == 2)
        return Res(61458);
    return Num(mode);
}

QString CompareModeText(int mode)
{
    if (mode >= 0 && mode <= 4)
        return Res(61459 + mode);
    return Num(mode);
}

QString WeekdayText(int day)
{
    // A day outside 0 to 6 gives empty text, not its number as the mode texts do.
    return day >= 0 && day <= 6 ? Res(61483 + day) : QString();
}

QString TimeUnitText(int timeBase)
{
    return Res(timeBase == 3 ? 61479 : 61471);
}

QString Preset(float value, int timeBase)
{
    // The number and its unit must come from the same time base, so both calls take the one
    // argument.
    return QString::fromStdString(printing::FormatTimerPreset(value, timeBase)) + TimeUnitText(timeBase);
}

// A setting another block feeds prints what feeds it, as the LCD shows it, in place of the
// block's own value, which the controller does not use.
QString Setting(const CDiagram &diagram, const CItemBase &item, int pin, const QString &own)
{
    // When something feeds the pin, its text replaces the whole of own, including any unit the
    // caller appended, such as the V of an analog comparison.
    const std::optional<std::string> fed = hmi::FedSettingText(diagram.GetPinSourceName(&item, pin));
    return fed ? QString::fromStdString(*fed) : own;
}

// Kind text of the blocks whose kind is one string followed by a colon (or by nothing).
int PlainKindString(int type, bool *colon)
{
    *colon = true;
    // Zero means that the type is not a plain kind and the caller has to build the text itself.
    // The colon flag is set before the switch, so it is written on every path.
    switch (type) {
    case ITEM_INPUT:
        return 61561;
    case ITEM_AINPUT:
        return 61562;
    case ITEM_HSINPUT:
        return 62144;
    case ITEM_OUTPUT:
        return 61563;
    case ITEM_X:
        return 61514;
    case ITEM_Y:
        return 61515;
    case ITEM_MARKER:
        return 61525;
    case ITEM_NMARKER:
        return 61571;
    case ITEM_LINK:
        return 62139;
    case ITEM_HIGH:
        return 62145;
    case ITEM_LOW:
        return 62146;
    case ITEM_PULSE:
        return 61527;
    case ITEM_RS:
        return 62143;
    case ITEM_AND:
        return 61518;
    case ITEM_AND_EDGE:
        return 61520;
    case ITEM_NAND:
        return 61519;
    case ITEM_NAND_EDGE:
        return 61521;
    case ITEM_OR:
        return 61522;
    case ITEM_NOR:
        return 61523;
    case ITEM_XOR:
        return 61526;
    case ITEM_NOT:
        *colon = false;
        return 61524;
    default:
        return 0;
    }
}

bool IsDoubleByteCodePage()
{
    // Every project code page except Windows-1252 counts as double-byte here.
    return platform::ProjectCodePage() != platform::CodePage::Windows1252;
}

} // namespace

namespace printing {

// Pagination calls this to count rows and page drawing calls it again for the texts. Both must get
// the same number of rows for a block, or the stored row ranges no longer fit what is drawn.
ParamEntry MakeParamEntry(const CItemBase &item, const CDiagram &diagram)
{
    ParamEntry e;
    e.name = item.m_strName;
    // The cases below assign settings[0] without a check, so this empty row has to exist first. It
    // also gives blocks without settings their one row.
    e.settings.emplace_back();
    e.comment = SplitCommentLines(item.m_strComment, kCommentBytesPerLine, IsDoubleByteCodePage());
    // This count comes from the byte length, not from the split lines. ParamEntry::Rows takes the
    // larger of the two, so unused rows stay blank.
    e.commentRows = CommentRows(item.m_strComment.size(), kCommentBytesPerLine);

    bool colon = true;
    if (const int id = PlainKindString(item.m_nType, &colon)) {
        e.kind = Res(id) + (colon ? QStringLiteral(":") : QString());
        return e;
    }

    switch (item.m_nType) {
    case ITEM_HMI: {
        const auto &hmi = static_cast<const CHMI &>(item);
        const QString setting = hmi.m_nSetting == 0   ? Res(61533)
                                : hmi.m_nSetting == 1 ? Res(61534)
                                                      : Res(61495);
        e.kind = Res(61516) + "(" + Res(61495) + " " + setting + ")";
        break;
    }
    case ITEM_PWM: {
        const auto &pwm = static_cast<const CPWM &>(item);
        e.kind = Res(61517) + ":";
        // Drops the empty first row, so that the block takes exactly kPwmRows settings rows and
        // not one more.
        e.settings.clear();
        for (int k = 0; k < kPwmRows; ++k)
            e.settings.push_back(QStringLiteral("pwm%1: %2 %3").arg(k + 1).arg(pwm.m_nLow[k]).arg(pwm.m_nHigh[k]));
        break;
    }
    case ITEM_SHIFT: {
        const auto &shift = static_cast<const CShift &>(item);
        e.kind = Res(62169) + ":";
        // Output kind 0 with a count of 4 prints "Q  4"; any other kind prints Y.
        e.settings[0] = (shift.m_nOutputKind == 0 ? QStringLiteral("Q") : QStringLiteral("Y")) + "  " +
                        Num(shift.m_nOutputCount);
        break;
    }
    case ITEM_TIMER: {
        const auto &timer = static_cast<const CTimer &>(item);
        e.kind = Res(61557) + "(" + TimerModeText(timer.m_nMode) + "):";
        // One unit left of the default 24, just right of the column line that DrawParamListPage
        // draws at 22.
        e.kindColumn = 23;
        // The flag passed to TimerPresetPin selects the first or second preset. Only mode 6 prints
        // a second one, which goes on the same row further right.
        e.settings[0] = Setting(diagram, item, hmi::TimerPresetPin(timer.m_nMode, false),
                                Preset(timer.m_fPreset1, timer.m_nTimeBase1));
        if (timer.m_nMode == 6)
            e.settings2 = Setting(diagram, item, hmi::TimerPresetPin(timer.m_nMode, true),
                                  Preset(timer.m_fPreset2, timer.m_nTimeBase2));
        break;
    }
    case ITEM_COUNTER: {
        const auto &counter = static_cast<const CCounter &>(item);
        e.kind = Res(61558) + "(" + CounterModeText(counter.m_nMode) + "):";
        e.kindColumn = 23;
        e.settingsColumn = 231;
        // Parameter 0 is the single preset; 1, 2 and 3 are the time, upper and lower values of
        // mode 7. The number selects the pin that may feed each one, so it must match the value
        // passed with it.
        const auto setting = [&](int param, const QString &own) {
            return Setting(diagram, item, hmi::CounterSettingPin(counter.m_nMode, param), own);
        };
        if (counter.m_nMode == 7) {
            const float t = counter.m_fFixedTime;
            // From 10 on the whole part has one more digit, and the size given to CutFixed grows
            // from 4 to 5 with it.
            e.settings[0] = setting(1, QString::fromStdString(CutFixed(t, t < 10 ? 4 : 5)) + "S") + "  " +
                            setting(2, Num(counter.m_nUpper)) + "  " + setting(3, Num(counter.m_nLower));
        } else {
            e.settings[0] = setting(0, Num(counter.m_nPreset));
        }
        break;
    }
    case ITEM_RTC: {
        const auto &rtc = static_cast<const CRTC &>(item);
        e.kind = Res(61560) + "(" + RtcModeText(rtc.m_nMode) + ")";
        if (rtc.m_nMode == 2) {
            // Dates print as month, dot, day without padding: month 3, day 5 gives "3.5".
            e.settings[0] = Bytes(rtc.m_strOnYear) + "-" + Bytes(rtc.m_strOffYear) + "  " + Num(rtc.m_nOnMonth) +
                            "." + Num(rtc.m_nOnDay) + "  " + Num(rtc.m_nOffMonth) + "." + Num(rtc.m_nOffDay);
        } else {
            e.settings[0] = WeekdayText(rtc.m_nDayFrom) + "-" + WeekdayText(rtc.m_nDayTo) + "  " +
                            Num(rtc.m_nOnHour) + ":" + Num(rtc.m_nOnMinute) + "  " + Num(rtc.m_nOffHour) + ":" +
                            Num(rtc.m_nOffMinute);
        }
        break;
    }
    case ITEM_ANALOG_COMPARE: {
        const auto &cmp = static_cast<const CAnalogCompare &>(item);
        e.kind = Res(61559) + "(" + CompareModeText(cmp.m_nMode) + "):";
        // The reference in the form the LCD and the block's dialog show it.
        e.settings[0] = Setting(diagram, item, hmi::CompareReferencePin(cmp.m_nMode),
                                QString::fromStdString(hmi::ReferenceText(cmp.m_fRef)) + "V");
        break;
    }
    default: // D and d blocks have no kind text
        break;
    }
    return e;
}

ParamHeaders LoadParamHeaders()
{
    // The values fill ParamHeaders in the order its fields are declared, so this order must follow
    // the struct: name, kind, settings.
    return {Res(62195), Res(62196), Res(62197)};
}

} // namespace printing

void CQuillPCView::BuildPrintOrder()
{
    // The list holds every block of the diagram in the block list's order, so paper and the
    // Block List show the same blocks.
    std::vector<int> everything(static_cast<std::size_t>(m_items.GetCount()));
    // Offers every index as a candidate: three blocks give 0, 1, 2. BuildOrder then turns them
    // into list order.
    std::iota(everything.begin(), everything.end(), 0);
    const CQuillPCDoc *doc = GetDocument();
    // Without a document, the model and the operand table are both passed as null.
    g_printOrder = blocklist::BuildOrder(m_items, everything, doc ? doc->m_pModel.get() : nullptr,
                                         doc ? doc->m_pOperandTable.get() : nullptr);
}

void CQuillPCView::PaginateParamList()
{
    g_paramPageEnds.clear();
    std::vector<int> rows;
    rows.reserve(g_printOrder.size());
    for (const int index : g_printOrder) {
        const CItemBase *item = m_items.GetAt(index);
        // A missing block counts as one row. That matches the default ParamEntry which
        // PrintParamList leaves in its place, whose Rows() is also 1.
        rows.push_back(item ? printing::MakeParamEntry(*item, *this).Rows() : 1);
    }
    g_paramListPages = printing::PaginateRows(rows);
    for (const auto &page : g_paramListPages)
        g_paramPageEnds.push_back(page.last);
}

void CQuillPCView::PrintParamList(CDC *pDC, int /*nRightMargin*/, int /*nLeftMargin*/, int /*nTopMargin*/,
                                  int /*nBottomMargin*/, CRect rect, float /*fScale*/)
{
    // m_nParamPage counts from 1. Zero, or a page past the end of the list, draws nothing.
    const int index = m_nParamPage - 1;
    if (!pDC || index < 0 || index >= static_cast<int>(g_paramListPages.size()))
        return;
    printing::ParamListPage page = g_paramListPages[static_cast<std::size_t>(index)];
    // Stops if the print order has become shorter than the one the pages were computed from.
    if (page.last >= static_cast<int>(g_printOrder.size()))
        return;

    // Only the entries of this page are built; the others stay empty placeholders.
    std::vector<printing::ParamEntry> entries(g_printOrder.size());
    // The vector has the full length so that page positions index it directly, without an offset.
    // Both ends of the range are included.
    for (int pos = page.first; pos <= page.last; ++pos)
        if (const CItemBase *item = m_items.GetAt(g_printOrder[static_cast<std::size_t>(pos)]))
            entries[static_cast<std::size_t>(pos)] = printing::MakeParamEntry(*item, *this);

    // The geometry depends only on the right and bottom edges of the rectangle; the margin and
    // scale parameters are not used.
    const printing::PageGeometry g = printing::PageGeometry::FromRect(rect.right, rect.bottom);
    printing::DrawParamListPage(*pDC, g, printing::LoadParamHeaders(), entries, page);
}
