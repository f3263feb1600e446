/*
 * Runs the dialogs for timers, counters, the real-time clock and the analog comparator, each built
 * on a mode combo with an explaining text. The caller fills the public members, OnInitDialog
 * copies them into the controls, and OnSelChangeMode then shows, hides or locks fields for the
 * chosen mode. accept reads the fields through Take functions that return nothing when a field is
 * refused, in which case the dialog stays open. m_nMode follows the combo at once through
 * TakeMode, whereas most other values reach the members during accept. Formatting, offered modes
 * and date rules come from the dialogs namespace.
 */
#include "dialogs/FunctionDlgs.h"

#include "dialogs/DialogLogic.h"
#include "dialogs/MaskedEdit.h"
#include "platform/Numbers.h"
#include "res/resource.h"
#include "sim/PanelLogic.h"

#include <QComboBox>
#include <QDateTime>
#include <QLineEdit>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace {

QString Latin(const std::string &text)
{
    return QString::fromLatin1(text.c_str());
}

// The number is in the unit of the time base now chosen, since the edit's text is written for that
// base.
float ToFloat(const CMaskedEdit *pEdit)
{
    return static_cast<float>(platform::ReadNumber(pEdit->GetText().toLatin1().toStdString()));
}

// A plain number field shows a float as the data exchange writes it.
QString FloatText(float fValue)
{
    // Six significant digits hide the float's conversion error: 0.1f shows as 0.1 and not as
    // 0.100000001.
    return QString::number(static_cast<double>(fValue), 'g', 6);
}

// Mode entries are the numbers users know from the controller: "1" for mode index 0.
QStringList ModeEntries(int nCount)
{
    QStringList entries;
    for (int i = 1; i <= nCount; ++i)
        entries << QString::number(i);
    return entries;
}

// The position in the list is the time base index that TimeBaseMask and TimeBaseScale take, so the
// order must not change.
QStringList TimeBaseEntries()
{
    const QString seconds = LoadDlgString(IDS_UNIT_SECONDS);
    return {QStringLiteral("0.01 ") + seconds, QStringLiteral("0.1 ") + seconds,
            QStringLiteral("1 ") + seconds, QStringLiteral("1 ") + LoadDlgString(IDS_UNIT_MINUTES)};
}

} // namespace

// The combo gets its entries before the signal is connected, so filling it here does not run the
// mode handler. Later changes of the index do, unless the caller blocks the combo's signals.
void CModeDlg::AddModeControls(int nComboId, const QStringList &entries)
{
    m_cbMode = AddCombo(nComboId, entries);
    AddEdit(IDC_MODE_TEXT)->setReadOnly(true);
    connect(m_cbMode, &QComboBox::currentIndexChanged, this, [this] { OnSelChangeMode(); });
}

// Stores the chosen mode in m_nMode and returns false, leaving it alone, when nothing is selected.
// The mode handlers call this first and stop on false.
bool CModeDlg::TakeMode()
{
    const int sel = m_cbMode->currentIndex();
    if (sel < 0)
        return false;
    // An entry may carry its mode index when the list leaves modes out.
    const QVariant mode = m_cbMode->currentData();
    // A counter in mode 7 on a model without high modes has its entry at index 6, after 0 to 5;
    // the entry's data still says 7. Lists without data use the index itself.
    m_nMode = mode.isValid() ? mode.toInt() : sel;
    return true;
}

void CModeDlg::ShowModeText(int nStringId)
{
    m_strModeText = LoadDlgString(nStringId);
    SetControlText(IDC_MODE_TEXT, m_strModeText);
}

// Reads the first value, the second, then the comment, and stops at the first refusal, so the user
// is sent to one field at a time. The results are handed back together and no member is written
// here, which lets the caller store everything or nothing.
std::optional<CModeDlg::CValuesAndComment> CModeDlg::TakeValuesAndComment(int nValue1Id, int nValue2Id,
                                                                          float fKept1, float fKept2,
                                                                          float fMin, float fMax)
{
    const auto value1 = TakeFloat(nValue1Id, fMin, fMax, fKept1);
    if (!value1)
        return std::nullopt;
    const auto value2 = TakeFloat(nValue2Id, fMin, fMax, fKept2);
    if (!value2)
        return std::nullopt;
    auto comment = TakeTypedText(IDC_FUNCTION_COMMENT);
    if (!comment)
        return std::nullopt;
    return CValuesAndComment{*value1, *value2, std::move(*comment)};
}

// ---------------------------------------------------------------------------------------------
// Timer
// ---------------------------------------------------------------------------------------------
CTimerDlg::CTimerDlg(QWidget *parent) : CModeDlg(IDD_TIMER, parent)
{
    AddModeControls(IDC_TIMER_MODE, ModeEntries(7));
    AddStatic(IDC_TIMER_MODE6_1);
    m_cbTimeBase1 = AddCombo(IDC_TIMER_BASE1, TimeBaseEntries());
    m_editTime1 = AddMaskedEdit(IDC_TIMER_TIME1);
    AddStatic(IDC_TIMER_UNIT1, true);
    AddEdit(IDC_TIMER_VALUE1);
    AddStatic(IDC_TIMER_UNIT1B, true);
    AddStatic(IDC_TIMER_MODE6_2);
    m_cbTimeBase2 = AddCombo(IDC_TIMER_BASE2, TimeBaseEntries());
    m_editTime2 = AddMaskedEdit(IDC_TIMER_TIME2);
    AddStatic(IDC_TIMER_UNIT2, true);
    AddEdit(IDC_TIMER_VALUE2);
    AddStatic(IDC_TIMER_UNIT2B, true);
    AddEdit(IDC_FUNCTION_COMMENT);
    AddButtons();
    // In mode 7 the two times stand under headings of their own.
    for (const int id : {IDC_TIMER_MODE6_1, IDC_TIMER_MODE6_2}) {
        QWidget *heading = Control(id);
        QFont font = heading->font();
        font.setBold(true);
        heading->setFont(font);
    }
    connect(m_cbTimeBase1, &QComboBox::currentIndexChanged, this, [this] { OnSelChangeTimeBase1(); });
    connect(m_cbTimeBase2, &QComboBox::currentIndexChanged, this, [this] { OnSelChangeTimeBase2(); });
    // textChanged also reports texts set by the program, so m_fCurTime1 and m_fCurTime2 follow the
    // rewriting done by ChangeTimeBase as well as the user's typing.
    connect(m_editTime1, &QLineEdit::textChanged, this, [this] { OnChangeTime1(); });
    connect(m_editTime2, &QLineEdit::textChanged, this, [this] { OnChangeTime2(); });
}

void CTimerDlg::OnInitDialog()
{
    SetControlText(IDC_TIMER_VALUE1, FloatText(m_fValue1));
    SetControlText(IDC_TIMER_VALUE2, FloatText(m_fValue2));
    SetControlText(IDC_FUNCTION_COMMENT, ToDisplay(m_strComment));
    // The dialog works on copies of the times and bases; the members keep the timer's own values
    // until accept has passed every check. The copies must be set before the handlers below run,
    // which read them.
    m_fCurTime1 = m_fTime1;
    m_fCurTime2 = m_fTime2;
    m_nCurBase1 = m_nTimeBase1;
    m_nCurBase2 = m_nTimeBase2;
    // Without the blockers the handlers would run while only some of the combos are set. They are
    // called by hand below instead, which also covers an index that does not change and so would
    // send no signal.
    const QSignalBlocker b1(m_cbTimeBase1);
    const QSignalBlocker b2(m_cbTimeBase2);
    const QSignalBlocker b3(m_cbMode);
    m_cbTimeBase1->setCurrentIndex(m_nTimeBase1);
    m_cbTimeBase2->setCurrentIndex(m_nTimeBase2);
    m_cbMode->setCurrentIndex(m_nMode);
    OnSelChangeMode();
    // The old and the new base are equal here, so nothing is rescaled and the call only writes
    // mask, units and text: 12.5 at base 1 shows as "012.5".
    OnSelChangeTimeBase1();
    OnSelChangeTimeBase2();
    m_cbMode->setEnabled(m_bEditable != 0);
    m_editTime1->setEnabled(m_bTime1Wired == 0);
    m_editTime2->setEnabled(m_bTime2Wired == 0);
}

// The table of texts needs one entry for each mode the combo offers, because the mode is used as
// its index unchecked.
void CTimerDlg::OnSelChangeMode()
{
    static constexpr std::array<int, 7> kModeTexts = {IDS_TIMER_MODE_0, IDS_TIMER_MODE_1, IDS_TIMER_MODE_2,
                                                      IDS_TIMER_MODE_3, IDS_TIMER_MODE_4, IDS_TIMER_MODE_5,
                                                      IDS_TIMER_MODE_6};
    if (!TakeMode())
        return;
    const int sel = m_nMode;
    ShowModeText(kModeTexts[static_cast<std::size_t>(sel)]);
    // Mode index 6, shown to the user as 7, is the one with a second time; the headings and the
    // second set of fields appear with it.
    const bool second = sel == 6;
    for (const int id : {IDC_TIMER_BASE2, IDC_TIMER_VALUE2, IDC_TIMER_TIME2, IDC_TIMER_MODE6_1,
                         IDC_TIMER_MODE6_2, IDC_TIMER_UNIT2, IDC_TIMER_UNIT2B})
        ShowControl(id, second);
}

// Keeps the digits and moves the point when the time base changes. nCurBase is a reference and
// holds the old base on entry and the new one on return, so two calls in a row do not rescale
// twice.
void CTimerDlg::ChangeTimeBase(QComboBox *pCombo, CMaskedEdit *pEdit, int &nCurBase, float fCurTime,
                               int nUnit1, int nUnit2)
{
    const int oldBase = nCurBase;
    // No selection counts as base 0.
    nCurBase = std::max(0, pCombo->currentIndex());
    const QString unit = LoadDlgString(nCurBase == 3 ? IDS_UNIT_MINUTES : IDS_UNIT_SECONDS);
    SetControlText(nUnit1, unit);
    SetControlText(nUnit2, unit);
    // Converted before the edit is touched: its textChanged handler overwrites the working time,
    // and the conversion needs the old one. fCurTime is a copy for the same reason.
    const std::string text = dialogs::ConvertTime(fCurTime, oldBase, nCurBase);
    // The mask goes first, so that the text meets the mask it was written for.
    pEdit->SetMask(QString::fromLatin1(dialogs::TimeBaseMask(nCurBase)));
    pEdit->SetText(Latin(text));
}

void CTimerDlg::OnSelChangeTimeBase1()
{
    ChangeTimeBase(m_cbTimeBase1, m_editTime1, m_nCurBase1, m_fCurTime1, IDC_TIMER_UNIT1, IDC_TIMER_UNIT1B);
}

void CTimerDlg::OnSelChangeTimeBase2()
{
    ChangeTimeBase(m_cbTimeBase2, m_editTime2, m_nCurBase2, m_fCurTime2, IDC_TIMER_UNIT2, IDC_TIMER_UNIT2B);
}

void CTimerDlg::OnChangeTime1()
{
    m_fCurTime1 = ToFloat(m_editTime1);
}

void CTimerDlg::OnChangeTime2()
{
    m_fCurTime2 = ToFloat(m_editTime2);
}

// Everything is read into locals and stored only after the last check, so a refusal leaves the
// timer's times, bases, values and comment as they were.
void CTimerDlg::accept()
{
    // The value to keep is the working time, not m_fTime1: it belongs to the base now chosen,
    // which is the base stored with it below.
    const auto time1 = TakeMaskedValue(IDC_TIMER_TIME1, m_fCurTime1);
    if (!time1)
        return;
    const auto time2 = TakeMaskedValue(IDC_TIMER_TIME2, m_fCurTime2);
    if (!time2)
        return;
    // The current values are times of the run in the unit of their time base as now chosen: from
    // 0 to the longest preset that base holds, as the run shows them. The second one is read only
    // where the mode shows it.
    const auto current = [this](int nId, int nBase, float fKept) {
        return TakeFloat(nId, 0.0f, static_cast<float>(dialogs::TimeBaseLargest(nBase)), fKept,
                         dialogs::TimeBaseDecimals(nBase));
    };
    const auto value1 = current(IDC_TIMER_VALUE1, m_nCurBase1, m_fValue1);
    if (!value1)
        return;
    const auto value2 = current(IDC_TIMER_VALUE2, m_nCurBase2, m_fValue2);
    if (!value2)
        return;
    auto comment = TakeTypedText(IDC_FUNCTION_COMMENT);
    if (!comment)
        return;
    // Refused here, before the caller writes anything, so that the user can choose another mode.
    if (m_nMode == 6 && !m_bSecondNumberFree) {
        RefuseField(IDC_TIMER_MODE, IDS_TIMER_NONE_FREE);
        return;
    }
    m_fTime1 = static_cast<float>(*time1);
    m_fTime2 = static_cast<float>(*time2);
    m_nTimeBase1 = m_nCurBase1;
    m_nTimeBase2 = m_nCurBase2;
    m_fValue1 = *value1;
    m_fValue2 = *value2;
    m_strComment = std::move(*comment);
    CModeDlg::accept();
}

// ---------------------------------------------------------------------------------------------
// Counter
// ---------------------------------------------------------------------------------------------
CCounterDlg::CCounterDlg(QWidget *parent) : CModeDlg(IDD_COUNTER, parent)
{
    // The combo starts without entries: which modes it offers depends on the model flags and the
    // fast count, which OnInitDialog reads.
    AddModeControls(IDC_COUNTER_MODE);
    m_editPreset = AddMaskedEdit(IDC_COUNTER_PRESET);
    AddStaticRow({IDC_COUNTER_STATIC_1, IDC_COUNTER_STATIC_2, IDC_COUNTER_STATIC_3});
    // The limit edits carry these texts as their own labels: shown as a row of their own, the
    // statics would stand alone in the modes without limits and twice in the mode with them.
    for (const int id : {IDC_COUNTER_STATIC_1, IDC_COUNTER_STATIC_2, IDC_COUNTER_STATIC_3})
        ShowControl(id, false);
    m_editFixedTime = AddMaskedEdit(IDC_COUNTER_FIXED_TIME);
    m_editUpper = AddMaskedEdit(IDC_COUNTER_UPPER);
    m_editLower = AddMaskedEdit(IDC_COUNTER_LOWER);
    AddEdit(IDC_COUNTER_CURRENT);
    AddEdit(IDC_FUNCTION_COMMENT);
    AddButtons();
}

// The masks are set before OnSelChangeMode, which writes the texts into the masked edits. The
// current value and the comment do not depend on the mode and are written once here.
void CCounterDlg::OnInitDialog()
{
    SetControlText(IDC_COUNTER_CURRENT, QString::number(m_nCurValue));
    SetControlText(IDC_FUNCTION_COMMENT, ToDisplay(m_strComment));
    m_editPreset->SetMask(QStringLiteral("######"));
    m_editFixedTime->SetMask(QStringLiteral("##.##"));
    m_editLower->SetMask(QStringLiteral("######"));
    m_editUpper->SetMask(QStringLiteral("######"));
    // Adding the first entry to the emptied combo selects it. With signals on, that would run
    // TakeMode and overwrite m_nMode before findData below looks for it.
    const QSignalBlocker blocker(m_cbMode);
    m_cbMode->clear();
    for (const int mode : dialogs::OfferedCounterModes(m_nModelFlags, m_nFastCount, m_nMode))
        m_cbMode->addItem(QString::number(mode + 1), mode);
    // findData gives -1 for a mode that is not on offer, and the first entry is taken then.
    // OnSelChangeMode, called next, stores the mode that was really selected.
    m_cbMode->setCurrentIndex(std::max(0, m_cbMode->findData(m_nMode)));
    OnSelChangeMode();
    m_cbMode->setEnabled(m_bEditable != 0);
}

// Texts are written again from the members on every mode change, so digits typed into these fields
// before the change and not yet accepted are replaced by the counter's own values.
void CCounterDlg::OnSelChangeMode()
{
    static constexpr std::array<int, 8> kModeTexts = {
        IDS_COUNTER_MODE_0, IDS_COUNTER_MODE_1, IDS_COUNTER_MODE_2, IDS_COUNTER_MODE_3,
        IDS_COUNTER_MODE_4, IDS_COUNTER_MODE_5, IDS_COUNTER_MODE_6, IDS_COUNTER_MODE_7};
    if (!TakeMode())
        return;
    const int sel = m_nMode;
    ShowModeText(kModeTexts[static_cast<std::size_t>(sel)]);
    // Only mode index 7 works with a fixed time and two limits; the other modes use the preset.
    const bool limits = sel == 7;
    for (const int id : {IDC_COUNTER_FIXED_TIME, IDC_COUNTER_UPPER, IDC_COUNTER_LOWER})
        ShowControl(id, limits);
    // The three statics belong to the preset: they follow its enabled state both ways.
    for (const int id : {IDC_COUNTER_STATIC_1, IDC_COUNTER_STATIC_2, IDC_COUNTER_STATIC_3})
        EnableControl(id, !limits);
    if (limits) {
        // The fixed time obeys the preset's wired flag: in this mode it takes the preset's place.
        m_editFixedTime->setEnabled(m_bPresetWired == 0);
        m_editUpper->setEnabled(m_bUpperWired == 0);
        m_editLower->setEnabled(m_bLowerWired == 0);
        m_editPreset->setEnabled(false);
        m_editFixedTime->SetText(Latin(dialogs::FormatFixedTime(m_fFixedTime)));
        m_editUpper->SetText(QString::number(m_nUpper));
        m_editLower->SetText(QString::number(m_nLower));
    } else {
        m_editPreset->setEnabled(m_bPresetWired == 0);
        m_editPreset->SetText(Latin(dialogs::FormatPreset(m_nPreset)));
    }
}

void CCounterDlg::accept()
{
    // The fields of the mode in the dialog's order; those the mode hides or a wire locks keep
    // the counter's values.
    const auto preset = TakeMaskedValue(IDC_COUNTER_PRESET, m_nPreset);
    if (!preset)
        return;
    const auto fixedTime = TakeMaskedValue(IDC_COUNTER_FIXED_TIME, m_fFixedTime);
    if (!fixedTime)
        return;
    const auto upper = TakeMaskedValue(IDC_COUNTER_UPPER, m_nUpper);
    if (!upper)
        return;
    const auto lower = TakeMaskedValue(IDC_COUNTER_LOWER, m_nLower);
    if (!lower)
        return;
    // The count is a plain edit with no mask to bound it, so its range is given here: 0 to 999999.
    const auto current = TakeInt(IDC_COUNTER_CURRENT, 0, dialogs::kCounterValueMax);
    if (!current)
        return;
    const auto comment = TakeTypedText(IDC_FUNCTION_COMMENT);
    if (!comment)
        return;
    // The first write to the counter's values; each refusal above has left them untouched.
    m_nPreset = static_cast<int>(*preset);
    m_fFixedTime = static_cast<float>(*fixedTime);
    m_nUpper = static_cast<int>(*upper);
    m_nLower = static_cast<int>(*lower);
    m_nCurValue = *current;
    m_strComment = *comment;
    CModeDlg::accept();
}

// ---------------------------------------------------------------------------------------------
// Real-time clock
// ---------------------------------------------------------------------------------------------
CRTCDlg::CRTCDlg(QWidget *parent) : CModeDlg(IDD_RTC, parent)
{
    QStringList days;
    // Needs the seven weekday strings to have consecutive ids in order, because the position in
    // the list is the day number kept in m_nDayFrom and m_nDayTo.
    for (int id = IDS_WEEKDAY_0; id <= IDS_WEEKDAY_6; ++id)
        days << LoadDlgString(id);
    AddModeControls(IDC_RTC_MODE, ModeEntries(3));
    AddEdit(IDC_RTC_NOW)->setReadOnly(true);
    AddStatic(IDC_RTC_LABEL1);
    m_cbDayFrom = AddCombo(IDC_RTC_DAY1, days);
    m_cbDayTo = AddCombo(IDC_RTC_DAY2, days);
    m_editOnYear = AddMaskedEdit(IDC_RTC_ON_YEAR);
    // The minute stands beside its hour, each with its own label.
    m_editOnHour = AddMaskedEdit(IDC_RTC_ON_HOUR);
    // The second argument sets the edit beside the previous one instead of in a new row.
    m_editOnMinute = AddMaskedEdit(IDC_RTC_ON_MINUTE, true);
    AddStatic(IDC_RTC_SEPARATOR1, true);
    m_editOnMonth = AddMaskedEdit(IDC_RTC_ON_MONTH);
    m_editOnDay = AddMaskedEdit(IDC_RTC_ON_DAY);
    AddStatic(IDC_RTC_LABEL2);
    m_editOffYear = AddMaskedEdit(IDC_RTC_OFF_YEAR);
    m_editOffHour = AddMaskedEdit(IDC_RTC_OFF_HOUR);
    m_editOffMinute = AddMaskedEdit(IDC_RTC_OFF_MINUTE, true);
    AddStatic(IDC_RTC_SEPARATOR2, true);
    m_editOffMonth = AddMaskedEdit(IDC_RTC_OFF_MONTH);
    m_editOffDay = AddMaskedEdit(IDC_RTC_OFF_DAY);
    AddEdit(IDC_FUNCTION_COMMENT);
    AddButtons();
    // The headings and separators keep the texts of the mode, but every field carries its own
    // label: shown, the headings would stand alone in rows of their own and the separators
    // after the minute, beside nothing they separate.
    for (const int id : {IDC_RTC_LABEL1, IDC_RTC_LABEL2, IDC_RTC_SEPARATOR1, IDC_RTC_SEPARATOR2})
        ShowControl(id, false);
}

void CRTCDlg::OnInitDialog()
{
    SetControlText(IDC_FUNCTION_COMMENT, ToDisplay(m_strComment));
    m_cbDayFrom->setCurrentIndex(m_nDayFrom);
    m_cbDayTo->setCurrentIndex(m_nDayTo);
    const QSignalBlocker blocker(m_cbMode);
    // These edits hold two digits each and get their mask before OnSelChangeMode fills in the
    // texts.
    for (CMaskedEdit *pEdit : {m_editOffHour, m_editOnYear, m_editOnMonth, m_editOnMinute, m_editOnHour,
                               m_editOnDay, m_editOffMonth, m_editOffMinute, m_editOffDay, m_editOffYear})
        pEdit->SetMask(QStringLiteral("##"));
    // A stored mode outside 0 to 2 opens as mode 0, and TakeMode then writes that 0 to m_nMode.
    m_cbMode->setCurrentIndex(m_nMode >= 0 && m_nMode < 3 ? m_nMode : 0);
    OnSelChangeMode();
    m_cbMode->setEnabled(m_bEditable != 0);
}

// Modes 0 and 1 switch by weekday and time, mode 2 by date. The two sets of fields exclude each
// other, and only the set being shown gets its texts from the members.
void CRTCDlg::OnSelChangeMode()
{
    if (!TakeMode())
        return;
    const int sel = m_nMode;
    ShowModeText(sel == 0 ? IDS_RTC_MODE_0 : sel == 1 ? IDS_RTC_MODE_1 : IDS_RTC_MODE_2);
    const bool dated = sel == 2;
    SetControlText(IDC_RTC_LABEL1, LoadDlgString(dated ? IDS_RTC_DATED_ON : IDS_RTC_WEEKLY_ON));
    SetControlText(IDC_RTC_LABEL2, LoadDlgString(dated ? IDS_RTC_DATED_OFF : IDS_RTC_WEEKLY_OFF));
    const QString separator = dated ? QStringLiteral(".") : QStringLiteral(":");
    SetControlText(IDC_RTC_SEPARATOR1, separator);
    SetControlText(IDC_RTC_SEPARATOR2, separator);
    // The clock is read once per mode change, so the field shows the moment the mode was chosen,
    // as a date or as a time to match the fields below.
    const QDateTime now = QDateTime::currentDateTime();
    m_strNow = dated ? now.toString(QStringLiteral("yy.MM.dd")) : now.toString(QStringLiteral("HH:mm"));
    SetControlText(IDC_RTC_NOW, m_strNow);
    for (const int id : {IDC_RTC_DAY1, IDC_RTC_DAY2, IDC_RTC_ON_HOUR, IDC_RTC_ON_MINUTE, IDC_RTC_OFF_HOUR,
                         IDC_RTC_OFF_MINUTE})
        ShowControl(id, !dated);
    for (const int id : {IDC_RTC_OFF_YEAR, IDC_RTC_ON_YEAR, IDC_RTC_ON_MONTH, IDC_RTC_ON_DAY,
                         IDC_RTC_OFF_MONTH, IDC_RTC_OFF_DAY})
        ShowControl(id, dated);
    if (dated) {
        // The years are kept as two-digit strings, the other parts as numbers.
        m_editOnYear->SetText(Latin(m_strOnYear));
        m_editOffYear->SetText(Latin(m_strOffYear));
        m_editOnMonth->SetText(QString::number(m_nOnMonth));
        m_editOnDay->SetText(QString::number(m_nOnDay));
        m_editOffMonth->SetText(QString::number(m_nOffMonth));
        m_editOffDay->SetText(QString::number(m_nOffDay));
    } else {
        m_editOnHour->SetText(QString::number(m_nOnHour));
        m_editOnMinute->SetText(QString::number(m_nOnMinute));
        m_editOffHour->SetText(QString::number(m_nOffHour));
        m_editOffMinute->SetText(QString::number(m_nOffMinute));
    }
}

void CRTCDlg::accept()
{
    const auto comment = TakeTypedText(IDC_FUNCTION_COMMENT);
    if (!comment)
        return;
    // Only the fields of the chosen mode are read; the other set is hidden and its members stay as
    // they are.
    if (m_nMode == 2) {
        // The results come back in the order of this list: index 0 is the first year and index 3
        // the second. A new entry in the middle would shift the indices used below.
        const auto dates = TakeMaskedInts({{IDC_RTC_ON_YEAR, std::atoi(m_strOnYear.c_str())},
                                           {IDC_RTC_ON_MONTH, m_nOnMonth},
                                           {IDC_RTC_ON_DAY, m_nOnDay},
                                           {IDC_RTC_OFF_YEAR, std::atoi(m_strOffYear.c_str())},
                                           {IDC_RTC_OFF_MONTH, m_nOffMonth},
                                           {IDC_RTC_OFF_DAY, m_nOffDay}});
        if (!dates)
            return;
        const int onYear = (*dates)[0];
        const int offYear = (*dates)[3];
        char text[16];
        // Brings back the leading zero that atoi dropped: year 5 is stored as "05".
        std::snprintf(text, sizeof text, "%02d", onYear);
        m_strOnYear = text;
        std::snprintf(text, sizeof text, "%02d", offYear);
        m_strOffYear = text;
        m_nOnMonth = (*dates)[1];
        m_nOnDay = (*dates)[2];
        m_nOffMonth = (*dates)[4];
        m_nOffDay = (*dates)[5];
        // The month named when no day could make the date valid, else the day.
        const auto badDate = [](int nYear, int nMonth, int nDay, int nMonthId, int nDayId) {
            if (dialogs::IsValidDate(nYear, nMonth, nDay))
                return 0;
            return dialogs::DaysInMonth(nYear, nMonth) == 0 ? nMonthId : nDayId;
        };
        int nField = badDate(onYear, m_nOnMonth, m_nOnDay, IDC_RTC_ON_MONTH, IDC_RTC_ON_DAY);
        // The second date is looked at only when the first is valid, so one field is refused at a
        // time. Whether the second lies after the first is not tested.
        if (nField == 0)
            nField = badDate(offYear, m_nOffMonth, m_nOffDay, IDC_RTC_OFF_MONTH, IDC_RTC_OFF_DAY);
        if (nField != 0) {
            RefuseField(nField, IDS_RTC_BAD_DATE);
            return;
        }
    } else {
        const auto times = TakeMaskedInts({{IDC_RTC_ON_HOUR, m_nOnHour},
                                           {IDC_RTC_ON_MINUTE, m_nOnMinute},
                                           {IDC_RTC_OFF_HOUR, m_nOffHour},
                                           {IDC_RTC_OFF_MINUTE, m_nOffMinute}});
        if (!times)
            return;
        m_nOnHour = (*times)[0];
        m_nOnMinute = (*times)[1];
        m_nOffHour = (*times)[2];
        m_nOffMinute = (*times)[3];
        // Each part is tested with 0 for its partner, which is valid, so a failure belongs to that
        // field alone: 24:10 names the hour and leaves the minute out of it. The array's order
        // decides which field is named first.
        const std::pair<int, bool> fields[] = {{IDC_RTC_ON_HOUR, dialogs::IsValidTime(m_nOnHour, 0)},
                                               {IDC_RTC_ON_MINUTE, dialogs::IsValidTime(0, m_nOnMinute)},
                                               {IDC_RTC_OFF_HOUR, dialogs::IsValidTime(m_nOffHour, 0)},
                                               {IDC_RTC_OFF_MINUTE, dialogs::IsValidTime(0, m_nOffMinute)}};
        for (const auto &[nField, bValid] : fields) {
            if (!bValid) {
                RefuseField(nField, IDS_RTC_BAD_TIME);
                return;
            }
        }
        // Reached only in the weekly modes; a dated clock keeps its weekdays.
        m_nDayFrom = m_cbDayFrom->currentIndex();
        m_nDayTo = m_cbDayTo->currentIndex();
    }
    m_strComment = *comment;
    CModeDlg::accept();
}

// ---------------------------------------------------------------------------------------------
// Analog comparator
// ---------------------------------------------------------------------------------------------
CAnalogCompareDlg::CAnalogCompareDlg(QWidget *parent) : CModeDlg(IDD_ANALOG_COMPARE, parent)
{
    // Five entries, mode indices 0 to 4; OnInitDialog and the ids of the mode texts rely on the
    // same count.
    AddModeControls(IDC_COMPARE_MODE, ModeEntries(5));
    m_editRef = AddMaskedEdit(IDC_COMPARE_REF);
    m_editParam = AddMaskedEdit(IDC_COMPARE_PARAM);
    AddEdit(IDC_COMPARE_VALUE1);
    AddEdit(IDC_COMPARE_VALUE2);
    AddStatic(IDC_COMPARE_STATIC, true);
    AddEdit(IDC_FUNCTION_COMMENT);
    AddButtons();
}

void CAnalogCompareDlg::OnInitDialog()
{
    SetControlText(IDC_COMPARE_VALUE1, FloatText(m_fValue1));
    SetControlText(IDC_COMPARE_VALUE2, FloatText(m_fValue2));
    SetControlText(IDC_FUNCTION_COMMENT, ToDisplay(m_strComment));
    // Both masks stand before the texts are set. Parameter and reference are written here once and
    // not in OnSelChangeMode, so what the user typed survives a change of mode.
    m_editParam->SetMask(QStringLiteral("###"));
    m_editRef->SetMask(QStringLiteral("##.##"));
    m_editParam->SetText(QString::number(m_nParam));
    m_editRef->SetText(Latin(dialogs::FormatReference(m_fRefValue)));
    const QSignalBlocker blocker(m_cbMode);
    // A mode outside 0 to 4 opens as the first one, which keeps the text id computed from it
    // within the five mode strings.
    m_cbMode->setCurrentIndex(m_nMode >= 0 && m_nMode < 5 ? m_nMode : 0);
    OnSelChangeMode();
    m_cbMode->setEnabled(m_bEditable != 0);
}

void CAnalogCompareDlg::OnSelChangeMode()
{
    if (!TakeMode())
        return;
    const int sel = m_nMode;
    // The texts are found by adding the mode to the first id, so the five string ids must be
    // consecutive and in mode order.
    ShowModeText(IDS_COMPARE_MODE_0 + sel);
    // Modes 0 to 2 compare two inputs. This is the same border at which ComparatorModePlan adds or
    // removes a pin, so the two must be changed together.
    ShowControl(IDC_COMPARE_VALUE2, sel <= 2);
    ShowControl(IDC_COMPARE_STATIC, sel <= 2);
    // The locks depend on the wiring and on m_bRunValues, not on the mode. They are set here
    // because OnInitDialog calls this method too, before the dialog is used.
    m_editRef->setEnabled(m_bRefWired == 0);
    EnableControl(IDC_COMPARE_VALUE1, m_bRunValues == 0);
    EnableControl(IDC_COMPARE_VALUE2, m_bRunValues == 0);
}

// Reads the reference, the parameter, the two values and the comment in that order; a refusal of
// any of them returns before the first member is written.
void CAnalogCompareDlg::accept()
{
    // A wired reference is locked and keeps the block's own.
    const auto ref = TakeMaskedValue(IDC_COMPARE_REF, m_fRefValue);
    if (!ref)
        return;
    const auto param = TakeMaskedValue(IDC_COMPARE_PARAM, m_nParam);
    if (!param)
        return;
    // Ax and Ay are analog values; Ay, hidden in the modes with one input, keeps its own.
    auto taken = TakeValuesAndComment(IDC_COMPARE_VALUE1, IDC_COMPARE_VALUE2, m_fValue1, m_fValue2, 0.0f,
                                      simpanels::kAnalogMax);
    if (!taken)
        return;
    // The masked values come back wider than the members and are narrowed here.
    m_nParam = static_cast<int>(*param);
    m_fRefValue = static_cast<float>(*ref);
    m_fValue1 = taken->fValue1;
    m_fValue2 = taken->fValue2;
    m_strComment = std::move(taken->strComment);
    CModeDlg::accept();
}
