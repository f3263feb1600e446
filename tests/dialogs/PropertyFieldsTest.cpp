// Every field the property dialogs show, driven through the real widgets from a block on the
// diagram: the block's value appears in the control, a changed control lands in the block on OK,
// and Cancel leaves the block as it was.
#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "model/Blocks.h"
#include "platform/DialogRunner.h"
#include "platform/Numbers.h"
#include "res/resource.h"
#include "view/ViewFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

#include <functional>
#include <vector>

namespace {

using platform::ScopedDialogScript;

QString Str(int nStringId)
{
    return app::LoadString(nStringId);
}

// Two fixed decimals, so 3.75f gives "3.75" and 7.0f gives "7.00". Expected texts for float fields
// must be written that way even where the control shows fewer digits, as with "1.5" shown and
// "1.50" stored.
std::string Num(float value)
{
    return platform::FixedText(static_cast<double>(value), 2);
}

std::string Num(int value)
{
    return std::to_string(value);
}

// Lets Field work on string members too. A year such as CRTC::m_strOnYear passes through unchanged
// and keeps its leading zero, "04".
std::string Num(const std::string &value)
{
    return value;
}

// What a control shows: an edit its text, a list its chosen entry, a radio button whether it is on.
QString Shown(QWidget *w)
{
    // qobject_cast yields null both for a widget of another class and for a null pointer, so the
    // casts can be tried one after the other on whatever findChild returned.
    if (auto *edit = qobject_cast<QLineEdit *>(w))
        return edit->text();
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return combo->currentText();
    if (auto *button = qobject_cast<QAbstractButton *>(w))
        return button->isChecked() ? QStringLiteral("on") : QStringLiteral("off");
    // A null widget also ends here, so a control that the dialog lacks shows up in Run as a
    // mismatch of texts and not as a crash.
    return QStringLiteral("<no control>");
}

// Puts a value in as a user does: an edit is emptied with the keys and typed into, an entry of a
// list is chosen, a radio button is clicked.
void Enter(QWidget *w, const QString &value)
{
    if (auto *edit = qobject_cast<QLineEdit *>(w)) {
        // sendEvent delivers the key press before it returns, so the characters arrive in order.
        // They pass through the edit's own key handling, including a validator, which setText
        // would bypass.
        const auto key = [edit](int code, const QString &text) {
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
            QApplication::sendEvent(edit, &press);
        };
        // Without the selection, Delete would take away just the character after the cursor and
        // the old value would mix with the new one.
        edit->selectAll();
        key(Qt::Key_Delete, {});
        // Qt's key codes for letters and digits equal their upper-case character codes, while the
        // text keeps the case: 'p' is sent as Key_P with the text "p".
        for (const QChar c : value)
            key(c == QLatin1Char('.') ? int(Qt::Key_Period) : int(c.toUpper().unicode()), QString(c));
        return;
    }
    if (auto *combo = qobject_cast<QComboBox *>(w)) {
        // findText gives -1 when no entry matches. The assertion then leaves Enter only, and the
        // calling script goes on to close the dialog.
        const int index = combo->findText(value);
        ASSERT_GE(index, 0) << "no entry " << value.toStdString();
        // Setting the index signals currentIndexChanged when the entry differs from the current
        // one, but not activated, which Qt keeps for a choice made by the user.
        combo->setCurrentIndex(index);
        return;
    }
    if (auto *button = qobject_cast<QAbstractButton *>(w)) {
        // The value is not read for a button: the click itself is the entry. Clicking a radio
        // button that is off turns it on and turns off the others of its exclusive group.
        button->click();
        return;
    }
    FAIL() << "no control to enter " << value.toStdString();
}

// A cast of a reference throws std::bad_cast if the block has another class, so a table row whose
// type code and class disagree fails at once.
template <class T>
const T &As(const CItemBase &item)
{
    return dynamic_cast<const T &>(item);
}

template <class T>
T &As(CItemBase &item)
{
    return dynamic_cast<T &>(item);
}

// A field of a block as text, for comparing what the dialog wrote with what it should have.
template <class T, class M>
std::function<std::string(const CItemBase &)> Field(M T::*member)
{
    // The member's type picks the overload of Num at compile time: an int mode of 3 becomes "3", a
    // float preset of 5.5 becomes "5.50", a string stays as it is.
    return [member](const CItemBase &item) { return Num(As<T>(item).*member); };
}

// One row of a table that Run plays through. The control's text and the stored value are kept
// apart because they often differ: a timer mode stored as 1 is shown as "2".
struct FieldCase
{
    std::string what;
    // The type code that the placing tool gets. It has to fit the class that prepare and stored
    // cast to.
    int type;
    std::function<void(CItemBase &)> prepare; // the block's values before the dialog opens
    // A resource number. The dialogs use its decimal text as the widget's object name, and Run
    // finds the control by that.
    int control;
    QString shown; // what the control shows for them
    // The keys for an edit or the entry of a list. For a button it has no effect, because Enter
    // just clicks.
    QString entered;
    std::function<std::string(const CItemBase &)> stored;
    std::string before; // the field as prepared, and after Cancel
    std::string after;  // after OK
};

// Run takes one row through two dialogs on the same block, first cancelled and then accepted. The
// tests below are mostly tables of rows for it.
class PropertyFieldsTest : public ViewFixture
{
protected:
    // A fresh diagram for each case, with the block placed by its tool.
    int PlaceFresh(int type)
    {
        // The framework has already called SetUp for this test and will call TearDown at its end.
        // Ending the current diagram before starting the next keeps these calls paired, and
        // numbering starts again, so a first input is "I01" in each case.
        TearDown();
        SetUp();
        return Place(type, 200, 200);
    }

    // The cancelled dialog has to come first: once OK has stored the new value, the comparison
    // with the prepared one would fail. A failed assertion leaves Run only, so the remaining rows
    // of the table are still played.
    void Run(const FieldCase &c)
    {
        const int index = PlaceFresh(c.type);
        CItemBase *pItem = m_view->m_items.GetAt(index);
        ASSERT_NE(pItem, nullptr) << c.what;
        if (c.prepare)
            c.prepare(*pItem);
        // Guards the row itself. If prepare did not produce the expected start value, the check
        // after Cancel would prove nothing.
        ASSERT_EQ(c.stored(*pItem), c.before) << c.what << ": the case prepares the block";
        const QString control = QString::number(c.control);

        QString shown;
        // The script has to be in place before EditItemProperties, since the dialog opens and
        // closes inside that call. The lambda writes to locals by reference, and they are read
        // after the call returns.
        ScopedDialogScript cancelled;
        cancelled.Then([&](QDialog &d) {
            QWidget *w = d.findChild<QWidget *>(control);
            shown = Shown(w);
            if (w)
                Enter(w, c.entered);
            // The new value is already in the control at this point, so the check below shows that
            // Cancel discards a real change and not just an untouched dialog.
            d.reject();
        });
        m_view->EditItemProperties(index);
        EXPECT_EQ(shown, c.shown) << c.what;
        // The block is fetched again by its index, so the check reads what the diagram holds now
        // and does not lean on pItem still pointing at it.
        EXPECT_EQ(c.stored(*m_view->m_items.GetAt(index)), c.before) << c.what << ": Cancel";

        ScopedDialogScript accepted;
        accepted.Then([&](QDialog &d) {
            if (QWidget *w = d.findChild<QWidget *>(control))
                Enter(w, c.entered);
            d.accept();
        });
        m_view->EditItemProperties(index);
        // A message box would count as a further dialog. Exactly one therefore means that the
        // entered value was taken without complaint.
        EXPECT_EQ(accepted.Dialogs().size(), 1) << c.what << ": refused with a message";
        EXPECT_EQ(c.stored(*m_view->m_items.GetAt(index)), c.after) << c.what << ": OK";
    }
};

// Each type runs twice on a fresh diagram, once for the name and once for the comment, because the
// comment's control number differs between the dialogs.
TEST_F(PropertyFieldsTest, OperandNamesAndCommentsOfEveryKind)
{
    // Types 2..13 and the name each block gets first, then the one chosen instead.
    struct Operand
    {
        int type;
        const char *first;
        const char *other;
        int comment;
    };
    // The row for type 12 has the same name twice, so its name case can only show that the name
    // survives both Cancel and OK.
    const Operand operands[] = {
        {2, "I01", "I03", IDC_INPUT_COMMENT}, {3, "Ai01", "Ai04", IDC_OPERAND_COMMENT},
        {4, "HS-I01", "HS-I02", IDC_HSINPUT_COMMENT}, {5, "Q01", "Q02", IDC_OPERAND_COMMENT},
        {6, "X01", "X04", IDC_OPERAND_COMMENT}, {7, "Y01", "Y03", IDC_OPERAND_COMMENT},
        {8, "M01", "M0F", IDC_OPERAND_COMMENT}, {9, "N01", "N02", IDC_NMARKER_COMMENT},
        {10, "H01", "H02", IDC_OPERAND_COMMENT}, {11, "P01", "P02", IDC_FUNCTION_COMMENT},
        {12, "S01", "S01", IDC_SHIFT_COMMENT}, {13, "L01", "L02", IDC_FUNCTION_COMMENT},
    };
    const auto name = [](const CItemBase &item) { return item.m_strName; };
    const auto comment = [](const CItemBase &item) { return item.m_strComment; };
    const auto withComment = [](CItemBase &item) { item.m_strComment = "was"; };
    for (const Operand &o : operands) {
        const std::string kind = "type " + std::to_string(o.type);
        // Nothing is prepared here: the name under test is the one that placing gave the block, so
        // it serves both as the text shown and as the value before.
        Run({kind + " name", o.type, nullptr, IDC_OPERAND_NAME, o.first, o.other, name, o.first, o.other});
        Run({kind + " comment", o.type, withComment, o.comment, "was", "pump 2", comment, "was", "pump 2"});
    }
}

TEST_F(PropertyFieldsTest, OperandValues)
{
    // A period lives in m_nLow and a pulse in m_nHigh, one element per step. The index is captured
    // by value because the reader outlives this call.
    const auto pwmPeriod = [](int k) {
        return [k](const CItemBase &item) { return Num(As<CPWM>(item).m_nLow[static_cast<std::size_t>(k)]); };
    };
    const auto pwmPulse = [](int k) {
        return [k](const CItemBase &item) { return Num(As<CPWM>(item).m_nHigh[static_cast<std::size_t>(k)]); };
    };
    // Each step gets numbers of its own, periods 100 to 107 and pulses 10 to 17, so a control tied
    // to the wrong step or to the wrong array shows a wrong number.
    const auto pwmSteps = [](CItemBase &item) {
        for (std::size_t k = 0; k < 8; ++k) {
            As<CPWM>(item).m_nLow[k] = 100 + static_cast<int>(k);
            As<CPWM>(item).m_nHigh[k] = 10 + static_cast<int>(k);
        }
    };
    // A two-way choice has one row per direction, so each row starts from the opposite value and
    // has a change to show. The analog value is typed as "375" without a point and must be stored
    // as 3.75.
    std::vector<FieldCase> cases = {
        {"analog value", 3, [](CItemBase &i) { As<CAinput>(i).m_fValue = 1.25f; }, IDC_AINPUT_VALUE, "1.25",
         "375", Field(&CAinput::m_fValue), "1.25", "3.75"},
        {"high-speed value", 4, [](CItemBase &i) { As<CHSInput>(i).m_nValue = 250; }, IDC_HSINPUT_VALUE, "250",
         "1000", Field(&CHSInput::m_nValue), "250", "1000"},
        {"HMI screen off", 10, [](CItemBase &i) { As<CHMI>(i).m_nSetting = 1; }, IDC_HMI_OPTION,
         Str(IDS_HMI_OPTION_OFF), Str(IDS_HMI_OPTION_SHOWN), Field(&CHMI::m_nSetting), "1", "0"},
        {"HMI screen shown", 10, nullptr, IDC_HMI_OPTION, Str(IDS_HMI_OPTION_SHOWN), Str(IDS_HMI_OPTION_OFF),
         Field(&CHMI::m_nSetting), "0", "1"},
        {"shift count", 12, [](CItemBase &i) { As<CShift>(i).m_nOutputCount = 5; }, IDC_SHIFT_COUNT, "5", "3",
         Field(&CShift::m_nOutputCount), "5", "3"},
        {"shift to Q", 12, [](CItemBase &i) { As<CShift>(i).m_nOutputKind = 1; }, IDC_SHIFT_OUTPUT_Q, "off", "on",
         Field(&CShift::m_nOutputKind), "1", "0"},
        {"shift to Y", 12, [](CItemBase &i) { As<CShift>(i).m_nOutputKind = 0; }, IDC_SHIFT_OUTPUT_Y, "off", "on",
         Field(&CShift::m_nOutputKind), "0", "1"},
        {"link kind", 13, [](CItemBase &i) { As<CLink>(i).m_nParam1 = 2; }, IDC_LINK_KIND, Str(IDS_LINK_KIND_Q),
         Str(IDS_LINK_KIND_M), Field(&CLink::m_nParam1), "2", "4"},
        {"link manual address", 13, [](CItemBase &i) { As<CLink>(i).m_nAddressMode = 0; }, IDC_LINK_MANUAL, "off",
         "on", Field(&CLink::m_nAddressMode), "0", "1"},
        {"link station address", 13,
         [](CItemBase &i) {
             // The block starts in mode 1 with an address, so clicking the other button has to
             // bring the mode back to 0.
             As<CLink>(i).m_nAddressMode = 1;
             As<CLink>(i).m_nAddress = 17;
         },
         IDC_LINK_AUTO, "off", "on", Field(&CLink::m_nAddressMode), "1", "0"},
        {"link group", 13,
         [](CItemBase &i) {
             // The list shows a group of eight stations, while the block stores the first of them:
             // 17 appears as "17-24", and choosing "33-40" stores 33.
             As<CLink>(i).m_nAddressMode = 1;
             As<CLink>(i).m_nAddress = 17;
         },
         IDC_LINK_GROUP, "17-24", "33-40", Field(&CLink::m_nAddress), "17", "33"},
        {"link first", 13,
         [](CItemBase &i) {
             // The first point and the count are set together, so the block starts with a definite
             // range of two points, 3 and 4.
             As<CLink>(i).m_nParam2 = 3;
             As<CLink>(i).m_nParam3 = 2;
         },
         IDC_LINK_FIRST, "3", "5", Field(&CLink::m_nParam2), "3", "5"},
        {"link count", 13, [](CItemBase &i) { As<CLink>(i).m_nParam3 = 4; }, IDC_LINK_COUNT, "4", "6",
         Field(&CLink::m_nParam3), "4", "6"},
    };
    // The control numbers are counted on from the first step's, so the eight period controls and
    // the eight pulse controls must each stay consecutive in the resource header. The loop adds
    // sixteen rows.
    for (int k = 0; k < 8; ++k) {
        const std::string step = "PWM step " + std::to_string(k + 1);
        cases.push_back({step + " period", 11, pwmSteps, IDC_PWM_T1 + k, QString::number(100 + k), "2000",
                         pwmPeriod(k), Num(100 + k), "2000"});
        cases.push_back({step + " pulse", 11, pwmSteps, IDC_PWM_SMALL_T1 + k, QString::number(10 + k), "50",
                         pwmPulse(k), Num(10 + k), "50"});
    }
    for (const FieldCase &c : cases)
        Run(c);
}

TEST_F(PropertyFieldsTest, TimerFields)
{
    const QString seconds = Str(IDS_UNIT_SECONDS);
    // Mode 6 is the one with a second time. Time base 2 means whole seconds, so the preset 7.0 is
    // shown as "0007" without decimals, and "0042" is stored as 42.
    const auto modeSix = [](CItemBase &i) {
        auto &timer = As<CTimer>(i);
        timer.m_nMode = 6;
        timer.m_nTimeBase2 = 2;
        timer.m_fPreset2 = 7.0f;
        timer.m_fCurrent2 = 4.5f;
    };
    // Modes are stored from 0 and listed from 1: stored 1 shows "2", and choosing "4" stores 3.
    // Time bases are stored as 0 for 0.01 s, 1 for 0.1 s, 2 for 1 s and 3 for one minute.
    const FieldCase cases[] = {
        {"mode", 20, [](CItemBase &i) { As<CTimer>(i).m_nMode = 1; }, IDC_TIMER_MODE, "2", "4",
         Field(&CTimer::m_nMode), "1", "3"},
        {"time 1", 20,
         [](CItemBase &i) {
             // With base 0 the preset has two decimals. The typed digits "0550" carry no point and
             // must come out as 5.50.
             As<CTimer>(i).m_fPreset1 = 12.34f;
             As<CTimer>(i).m_nTimeBase1 = 0;
         },
         IDC_TIMER_TIME1, "12.34", "0550", Field(&CTimer::m_fPreset1), "12.34", "5.50"},
        {"time base 1", 20, [](CItemBase &i) { As<CTimer>(i).m_nTimeBase1 = 2; }, IDC_TIMER_BASE1,
         "1 " + seconds, "0.01 " + seconds, Field(&CTimer::m_nTimeBase1), "2", "0"},
        {"time base 1 in minutes", 20, nullptr, IDC_TIMER_BASE1, "0.01 " + seconds, "1 " + Str(IDS_UNIT_MINUTES),
         Field(&CTimer::m_nTimeBase1), "0", "3"},
        {"current time 1", 20, [](CItemBase &i) { As<CTimer>(i).m_fCurrent1 = 1.5f; }, IDC_TIMER_VALUE1, "1.5",
         "2.25", Field(&CTimer::m_fCurrent1), "1.50", "2.25"},
        {"time 2", 20, modeSix, IDC_TIMER_TIME2, "0007", "0042", Field(&CTimer::m_fPreset2), "7.00", "42.00"},
        {"time base 2", 20, modeSix, IDC_TIMER_BASE2, "1 " + seconds, "0.1 " + seconds,
         Field(&CTimer::m_nTimeBase2), "2", "1"},
        {"current time 2", 20, modeSix, IDC_TIMER_VALUE2, "4.5", "3", Field(&CTimer::m_fCurrent2), "4.50",
         "3.00"},
        {"comment", 20, [](CItemBase &i) { i.m_strComment = "was"; }, IDC_FUNCTION_COMMENT, "was", "stairs",
         [](const CItemBase &i) { return i.m_strComment; }, "was", "stairs"},
    };
    for (const FieldCase &c : cases)
        Run(c);
}

TEST_F(PropertyFieldsTest, CounterFields)
{
    // Builds a prepare step for the mode stored as 7 and listed as 8, which has a fixed time and
    // two limits. The limits are captured by value since the inner lambda outlives this call.
    const auto modeEight = [](int upper, int lower) {
        return [upper, lower](CItemBase &i) {
            auto &counter = As<CCounter>(i);
            counter.m_nMode = 7;
            counter.m_fFixedTime = 5.0f;
            counter.m_nUpper = upper;
            counter.m_nLower = lower;
        };
    };
    // The preset is shown with six digits, 42 as "000042", while the current value is shown bare.
    // The fixed time has two decimals, so "1250" typed is stored as 12.50. Both new limits keep
    // the lower one, 20 or 100, below the upper one.
    const FieldCase cases[] = {
        {"mode", 21, [](CItemBase &i) { As<CCounter>(i).m_nMode = 2; }, IDC_COUNTER_MODE, "3", "5",
         Field(&CCounter::m_nMode), "2", "4"},
        {"preset", 21, [](CItemBase &i) { As<CCounter>(i).m_nPreset = 42; }, IDC_COUNTER_PRESET, "000042",
         "000100", Field(&CCounter::m_nPreset), "42", "100"},
        {"current value", 21, [](CItemBase &i) { As<CCounter>(i).m_nCurrent = 7; }, IDC_COUNTER_CURRENT, "7", "9",
         Field(&CCounter::m_nCurrent), "7", "9"},
        {"fixed time", 21, modeEight(900, 100), IDC_COUNTER_FIXED_TIME, "05.00", "1250",
         Field(&CCounter::m_fFixedTime), "5.00", "12.50"},
        {"upper limit", 21, modeEight(900, 100), IDC_COUNTER_UPPER, "900", "950", Field(&CCounter::m_nUpper),
         "900", "950"},
        {"lower limit", 21, modeEight(900, 100), IDC_COUNTER_LOWER, "100", "20", Field(&CCounter::m_nLower),
         "100", "20"},
        {"comment", 21, [](CItemBase &i) { i.m_strComment = "was"; }, IDC_FUNCTION_COMMENT, "was", "boxes",
         [](const CItemBase &i) { return i.m_strComment; }, "was", "boxes"},
    };
    for (const FieldCase &c : cases)
        Run(c);
}

TEST_F(PropertyFieldsTest, ClockSwitchFields)
{
    // Relies on the weekday names having consecutive string numbers that start at IDS_WEEKDAY_0.
    const auto day = [](int d) { return Str(IDS_WEEKDAY_0 + d); };
    // Mode 1 switches by weekday and time. The six values all differ, so a control tied to the
    // wrong field cannot pass by chance.
    const auto weekly = [](CItemBase &i) {
        auto &rtc = As<CRTC>(i);
        rtc.m_nMode = 1;
        rtc.m_nDayFrom = 2;
        rtc.m_nDayTo = 5;
        rtc.m_nOnHour = 7;
        rtc.m_nOnMinute = 30;
        rtc.m_nOffHour = 18;
        rtc.m_nOffMinute = 5;
    };
    // Mode 2 switches by date. Changing one field at a time still leaves a real date: 28 February
    // becomes 28 March, and 3 November becomes 3 December.
    const auto dated = [](CItemBase &i) {
        auto &rtc = As<CRTC>(i);
        rtc.m_nMode = 2;
        rtc.m_strOnYear = "04";
        rtc.m_nOnMonth = 2;
        rtc.m_nOnDay = 28;
        rtc.m_strOffYear = "06";
        rtc.m_nOffMonth = 11;
        rtc.m_nOffDay = 3;
    };
    // Minutes are numbers and appear without padding, 5 as "5". Years are strings and keep both
    // digits, "04".
    const FieldCase cases[] = {
        {"mode", 22, weekly, IDC_RTC_MODE, "2", "1", Field(&CRTC::m_nMode), "1", "0"},
        {"first day", 22, weekly, IDC_RTC_DAY1, day(2), day(4), Field(&CRTC::m_nDayFrom), "2", "4"},
        {"last day", 22, weekly, IDC_RTC_DAY2, day(5), day(6), Field(&CRTC::m_nDayTo), "5", "6"},
        {"on hour", 22, weekly, IDC_RTC_ON_HOUR, "7", "8", Field(&CRTC::m_nOnHour), "7", "8"},
        {"on minute", 22, weekly, IDC_RTC_ON_MINUTE, "30", "45", Field(&CRTC::m_nOnMinute), "30", "45"},
        {"off hour", 22, weekly, IDC_RTC_OFF_HOUR, "18", "19", Field(&CRTC::m_nOffHour), "18", "19"},
        {"off minute", 22, weekly, IDC_RTC_OFF_MINUTE, "5", "15", Field(&CRTC::m_nOffMinute), "5", "15"},
        {"on year", 22, dated, IDC_RTC_ON_YEAR, "04", "05", Field(&CRTC::m_strOnYear), "04", "05"},
        {"on month", 22, dated, IDC_RTC_ON_MONTH, "2", "3", Field(&CRTC::m_nOnMonth), "2", "3"},
        {"on day", 22, dated, IDC_RTC_ON_DAY, "28", "15", Field(&CRTC::m_nOnDay), "28", "15"},
        {"off year", 22, dated, IDC_RTC_OFF_YEAR, "06", "07", Field(&CRTC::m_strOffYear), "06", "07"},
        {"off month", 22, dated, IDC_RTC_OFF_MONTH, "11", "12", Field(&CRTC::m_nOffMonth), "11", "12"},
        {"off day", 22, dated, IDC_RTC_OFF_DAY, "3", "9", Field(&CRTC::m_nOffDay), "3", "9"},
        {"comment", 22, [](CItemBase &i) { i.m_strComment = "was"; }, IDC_FUNCTION_COMMENT, "was", "lights",
         [](const CItemBase &i) { return i.m_strComment; }, "was", "lights"},
    };
    for (const FieldCase &c : cases)
        Run(c);
}

TEST_F(PropertyFieldsTest, ComparatorFields)
{
    // Fills all the values and leaves the mode to the row, since which fields matter depends on
    // it. The reference is tested in mode 3, the parameter and the two values in mode 0.
    const auto values = [](int mode) {
        return [mode](CItemBase &i) {
            auto &compare = As<CAnalogCompare>(i);
            compare.m_nMode = mode;
            compare.m_fRef = 12.5f;
            compare.m_nParam = 7;
            compare.m_fValue1 = 1.5f;
            compare.m_fValue2 = 4.5f;
        };
    };
    // The reference is shown with two decimals and typed without a point, so "0325" is stored as
    // 3.25. The two values are typed as plain numbers, "2" giving 2.00.
    const FieldCase cases[] = {
        {"mode", 23, values(1), IDC_COMPARE_MODE, "2", "3", Field(&CAnalogCompare::m_nMode), "1", "2"},
        {"reference", 23, values(3), IDC_COMPARE_REF, "12.50", "0325", Field(&CAnalogCompare::m_fRef), "12.50",
         "3.25"},
        {"parameter", 23, values(0), IDC_COMPARE_PARAM, "7", "12", Field(&CAnalogCompare::m_nParam), "7", "12"},
        {"value 1", 23, values(0), IDC_COMPARE_VALUE1, "1.5", "2", Field(&CAnalogCompare::m_fValue1), "1.50",
         "2.00"},
        {"value 2", 23, values(0), IDC_COMPARE_VALUE2, "4.5", "6", Field(&CAnalogCompare::m_fValue2), "4.50",
         "6.00"},
        {"comment", 23, [](CItemBase &i) { i.m_strComment = "was"; }, IDC_FUNCTION_COMMENT, "was", "level",
         [](const CItemBase &i) { return i.m_strComment; }, "was", "level"},
    };
    for (const FieldCase &c : cases)
        Run(c);
}

// The edit of a value whose block input is wired shows the value but cannot be changed: which
// input supplies which value depends on the block and its mode.
TEST_F(PropertyFieldsTest, WiredInputLocksTheEditOfItsValue)
{
    struct Case
    {
        int type;
        int mode;
        std::vector<std::pair<int, int>> locks; // input pin, the edit it locks
    };
    // The same edit can hang on different pins: the timer's first time is locked by pin 2 in modes
    // 0, 4 and 6 but by pin 3 in modes 1, 2, 3 and 5. Modes are the stored numbers, counted from
    // 0.
    const Case cases[] = {
        {20, 0, {{2, IDC_TIMER_TIME1}}},
        {20, 1, {{3, IDC_TIMER_TIME1}}},
        {20, 2, {{3, IDC_TIMER_TIME1}}},
        {20, 3, {{3, IDC_TIMER_TIME1}}},
        {20, 4, {{2, IDC_TIMER_TIME1}}},
        {20, 5, {{3, IDC_TIMER_TIME1}}},
        {20, 6, {{2, IDC_TIMER_TIME1}, {3, IDC_TIMER_TIME2}}},
        {21, 0, {{4, IDC_COUNTER_PRESET}}},
        {21, 3, {{4, IDC_COUNTER_PRESET}}},
        {21, 6, {{4, IDC_COUNTER_PRESET}}},
        {21, 7, {{3, IDC_COUNTER_FIXED_TIME}, {4, IDC_COUNTER_UPPER}, {5, IDC_COUNTER_LOWER}}},
        {23, 0, {{4, IDC_COMPARE_REF}}},
        {23, 1, {{4, IDC_COMPARE_REF}}},
        {23, 2, {{4, IDC_COMPARE_REF}}},
        {23, 3, {{3, IDC_COMPARE_REF}}},
        {23, 4, {{3, IDC_COMPARE_REF}}},
    };
    for (const Case &c : cases) {
        // The edits to look at are those that the row names. In timer mode 6 both times are
        // examined for each pin, so a pin that locks the wrong one of them is noticed.
        std::vector<int> edits;
        for (const auto &lock : c.locks)
            edits.push_back(lock.second);
        // Each input wired alone; pin 0 stands for none.
        for (int pin = 0; pin <= 6; ++pin) {
            // A new block for each pin keeps the wires of earlier rounds out, so at most one input
            // is wired by this loop.
            const int index = PlaceFresh(c.type);
            CItemBase &item = *m_view->m_items.GetAt(index);
            if (c.type == 20)
                As<CTimer>(item).m_nMode = c.mode;
            else if (c.type == 21)
                As<CCounter>(item).m_nMode = c.mode;
            else
                As<CAnalogCompare>(item).m_nMode = c.mode;
            if (pin > 0) {
                // A wire ends on the pin: its peer is the block that drives it. (The pin is
                // added where the block's placed mode has none.)
                CPinInfo input;
                // One above the highest number in use, so the added pin cannot share its number
                // with a pin the block already has.
                input.m_nId = m_view->m_pins.GetMaxId() + 1;
                input.m_nDirection = 0;
                // Pins are tied to their block by its name, and the pin's number is kept as text.
                input.m_strOwner = item.m_strName;
                input.m_strPin = std::to_string(pin);
                input.m_strPeer = "I01";
                m_view->m_pins.Add(input);
            }
            std::vector<int> locked;
            ScopedDialogScript script;
            script.Then([&](QDialog &d) {
                for (const int id : edits) {
                    auto *edit = d.findChild<QLineEdit *>(QString::number(id));
                    ASSERT_NE(edit, nullptr) << id;
                    if (!edit->isEnabled())
                        locked.push_back(id);
                }
                d.reject();
            });
            m_view->EditItemProperties(index);
            // Both lists follow the order of the row's locks, so they can be compared directly.
            // For counter mode 7 and pin 3 the result is just the fixed time edit; for pin 0 or a
            // pin that the row does not name it is empty.
            std::vector<int> expected;
            for (const auto &[lockPin, edit] : c.locks) {
                if (lockPin == pin)
                    expected.push_back(edit);
            }
            EXPECT_EQ(locked, expected) << "type " << c.type << " mode " << c.mode << " input " << pin;
        }
    }
}

// A block without parameters names its kind after its name in the comment dialog.
TEST_F(PropertyFieldsTest, KindTextOfEveryTypeCode)
{
    struct Case
    {
        int type;
        QString kind;
    };
    const QString constant = Str(62232);
    // Types 18 and 19 have no kind text, so the expected line is the block's name followed by a
    // single space.
    const Case cases[] = {
        {14, "1 " + constant}, {15, "0 " + constant}, {16, Str(61527)}, {17, Str(62143)}, {18, {}},
        {19, {}},              {24, Str(61518)},      {25, Str(61520)}, {26, Str(61519)}, {27, Str(61521)},
        {28, Str(61522)},      {29, Str(61523)},      {30, Str(61526)}, {31, Str(61524)},
    };
    for (const Case &c : cases) {
        TearDown();
        SetUp();
        // The block is created and added directly instead of being placed by a tool, so the test
        // gives it a name itself.
        std::unique_ptr<CItemBase> pItem = m_view->CreateItem(c.type);
        ASSERT_NE(pItem, nullptr) << c.type;
        pItem->m_strName = "B07";
        // Moving the unique_ptr hands over ownership but leaves the object where it is, so this
        // reference stays good while the diagram holds the block. pItem itself is null after the
        // move.
        const CItemBase &item = *pItem;
        m_view->m_items.Add(std::move(pItem));
        // Relies on Add appending, which makes the new block the last one. The type check that
        // follows confirms that creation gave the wanted kind.
        const int index = m_view->m_items.GetCount() - 1;
        ASSERT_EQ(item.m_nType, c.type);
        QString info;
        QString caption;
        ScopedDialogScript script;
        script.Then([&](QDialog &d) {
            // Without the edit, info stays empty and the comparison fails, because the expected
            // text holds at least a name and a space.
            if (auto *edit = d.findChild<QLineEdit *>(QString::number(IDC_BLOCK_COMMENT_INFO)))
                info = edit->text();
            caption = d.windowTitle();
            d.reject();
        });
        m_view->EditItemProperties(index);
        EXPECT_EQ(info, QString::fromStdString(item.m_strName) + " " + c.kind) << "type " << c.type;
        // The window title is compared for the two constants alone, which have titles of their
        // own.
        if (c.type == 14 || c.type == 15) {
            EXPECT_EQ(caption, Str(c.type == 14 ? IDS_KIND_HIGH : IDS_KIND_LOW)) << "type " << c.type;
        }
    }
}

} // namespace
