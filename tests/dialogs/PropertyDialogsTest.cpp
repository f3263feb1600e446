#include "app/MessageDlg.h"
#include "dialogs/FunctionDlgs.h"
#include "dialogs/MaskedEdit.h"
#include "dialogs/NamedFunctionDlgs.h"
#include "dialogs/OperandDlgs.h"
#include "dialogs/TextEntryDlg.h"
#include "platform/CodePage.h"
#include "platform/DialogRunner.h"
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "support/WiredDiagram.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

using platform::ScopedDialogScript;

QString Text(const QDialog &d, int id)
{
    if (auto *edit = d.findChild<QLineEdit *>(QString::number(id)))
        return edit->text();
    if (auto *label = d.findChild<QLabel *>(QString::number(id)))
        return label->text();
    return {};
}

QWidget *Control(const QDialog &d, int id)
{
    return d.findChild<QWidget *>(QString::number(id));
}

// Each dialog builds its caption and every control of its template from the language library in
// use, for all three libraries: a control missing from the code, or one the template lacks, shows.
TEST(PropertyDialogTemplatesTest, EveryDialogShowsItsTemplateInEachLibrary)
{
    using Factory = std::function<std::unique_ptr<CPropertyDlg>()>;
    const std::vector<Factory> factories = {
        [] { return std::make_unique<CInputDlg>(); },   [] { return std::make_unique<CAinputDlg>(); },
        [] { return std::make_unique<CHSInputDlg>(); }, [] { return std::make_unique<COutputDlg>(); },
        [] { return std::make_unique<CXDlg>(); },       [] { return std::make_unique<CYOutDlg>(); },
        [] { return std::make_unique<CMarkerDlg>(); },  [] { return std::make_unique<CNMarkerDlg>(); },
        [] { return std::make_unique<CHMIDlg>(); },     [] { return std::make_unique<CBlockCommentDlg>(); },
        [] { return std::make_unique<CTimerDlg>(); },   [] { return std::make_unique<CCounterDlg>(); },
        [] { return std::make_unique<CRTCDlg>(); },     [] { return std::make_unique<CAnalogCompareDlg>(); },
        [] { return std::make_unique<CPWMDlg>(); },     [] { return std::make_unique<CShiftDlg>(); },
        [] { return std::make_unique<CLinkDlg>(); },    [] { return std::make_unique<CHSInputSetDlg>(); },
    };
    for (const char *library : {"FBDsrc_Simplified.dll", "FBDsrc_Traditional.dll", "FBDsrc.dll"}) {
        ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), library));
        for (const Factory &make : factories) {
            const std::unique_ptr<CPropertyDlg> dlg = make();
            const auto texts = platform::CurrentLibrary().LoadDialog(dlg->TemplateId());
            ASSERT_TRUE(texts) << library << " " << dlg->TemplateId();
            dlg->show();
            QApplication::processEvents();
            const std::string where = std::string(library) + " " + std::to_string(dlg->TemplateId());
            if (dlg->TemplateId() != IDD_BLOCK_COMMENT) {
                EXPECT_EQ(dlg->windowTitle(), texts->caption) << where;
            }
            for (const auto &[id, text] : texts->controls) {
                QWidget *w = dlg->findChild<QWidget *>(QString::number(id));
                ASSERT_NE(w, nullptr) << where << " control " << id;
                if (auto *button = qobject_cast<QAbstractButton *>(w)) {
                    EXPECT_EQ(button->text(), text) << where << " control " << id;
                } else if (qobject_cast<QLineEdit *>(w) || qobject_cast<QComboBox *>(w)) {
                    // An input shows the template's text as its label.
                    bool labelled = text.isEmpty();
                    for (const QLabel *label : dlg->findChildren<QLabel *>())
                        labelled = labelled || (label->buddy() == w && label->text() == text);
                    EXPECT_TRUE(labelled) << where << " control " << id;
                }
            }
            dlg->hide();
        }
    }
}

TEST(TimerDlgTest, TimeBaseRescalesThePresetAndModeSixShowsTheSecondTime)
{
    CTimerDlg dlg;
    dlg.m_fTime1 = 12.34f;
    dlg.m_nTimeBase1 = 0;
    dlg.m_fTime2 = 7.0f;
    dlg.m_nTimeBase2 = 2;
    dlg.m_bTime2Wired = 1;
    dlg.show();
    EXPECT_EQ(Text(dlg, IDC_TIMER_TIME1), QStringLiteral("12.34"));
    EXPECT_EQ(Text(dlg, IDC_TIMER_TIME2), QStringLiteral("0007"));
    EXPECT_FALSE(dlg.IsControlShown(IDC_TIMER_TIME2));

    dlg.findChild<QLineEdit *>(QString::number(IDC_FUNCTION_COMMENT))->setText("pump delay");
    dlg.m_cbTimeBase1->setCurrentIndex(2);
    EXPECT_EQ(Text(dlg, IDC_TIMER_TIME1), QStringLiteral("1234"));
    EXPECT_EQ(dlg.m_editTime1->Mask(), QStringLiteral("####"));
    dlg.m_cbTimeBase1->setCurrentIndex(3);
    EXPECT_EQ(Text(dlg, IDC_TIMER_TIME1), QStringLiteral("1234"));
    EXPECT_EQ(Text(dlg, IDC_TIMER_UNIT1), platform::LoadResString(IDS_UNIT_MINUTES));
    dlg.m_cbTimeBase1->setCurrentIndex(0);
    EXPECT_EQ(Text(dlg, IDC_TIMER_TIME1), QStringLiteral("12.34"));
    EXPECT_EQ(Text(dlg, IDC_FUNCTION_COMMENT), QStringLiteral("pump delay"));

    dlg.m_cbMode->setCurrentIndex(6);
    EXPECT_TRUE(dlg.IsControlShown(IDC_TIMER_TIME2));
    EXPECT_TRUE(dlg.IsControlShown(IDC_TIMER_MODE6_2));
    EXPECT_FALSE(dlg.m_editTime2->isEnabled()); // wired: visible, not editable
    EXPECT_TRUE(dlg.m_editTime1->isEnabled());
    dlg.m_cbMode->setCurrentIndex(1);
    EXPECT_FALSE(dlg.IsControlShown(IDC_TIMER_BASE2));

    dlg.m_editTime1->setText("0550");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nMode, 1);
    EXPECT_FLOAT_EQ(dlg.m_fTime1, 5.5f);
    EXPECT_FLOAT_EQ(dlg.m_fTime2, 7.0f); // hidden, still returned
    EXPECT_EQ(dlg.m_strComment, "pump delay");
}

TEST(CounterDlgTest, ModesOfferedAndTheFieldsOfModeSeven)
{
    struct Case
    {
        int flags;
        int fastCount;
        int mode;
        int entries;
    };
    // The high modes are offered on the models with high-speed inputs (flag 8). The last cases
    // are projects from such a model opened on one without: the block's own high mode stays on
    // offer, the other one does not.
    const Case cases[] = {{8, 0, 0, 8}, {0, 0, 0, 6}, {8, 2, 0, 6}, {8, 2, 6, 8}, {0, 1, 7, 7}, {0, 0, 6, 7}};
    for (const Case &c : cases) {
        const std::string where =
            std::to_string(c.flags) + " " + std::to_string(c.fastCount) + " " + std::to_string(c.mode);
        CCounterDlg dlg;
        dlg.m_nModelFlags = c.flags;
        dlg.m_nFastCount = c.fastCount;
        dlg.m_nMode = c.mode;
        dlg.show();
        ASSERT_EQ(dlg.m_cbMode->count(), c.entries) << where;
        QStringList entries;
        for (int i = 0; i < dlg.m_cbMode->count(); ++i)
            entries << dlg.m_cbMode->itemText(i);
        EXPECT_TRUE(entries.contains(QString::number(c.mode + 1))) << where;
        EXPECT_EQ(dlg.m_cbMode->currentText(), QString::number(c.mode + 1)) << where;
        if (!(c.flags & 8)) {
            EXPECT_EQ(entries.mid(0, 6), (QStringList{"1", "2", "3", "4", "5", "6"})) << where;
            EXPECT_EQ(entries.contains("7"), c.mode == 6) << where;
            EXPECT_EQ(entries.contains("8"), c.mode == 7) << where;
        }
        dlg.accept();
        EXPECT_EQ(dlg.m_nMode, c.mode) << where;
        // A lower mode chosen from the list is the mode of its text.
        dlg.m_cbMode->setCurrentIndex(dlg.m_cbMode->findText("4"));
        EXPECT_EQ(dlg.m_nMode, 3) << where;
        EXPECT_EQ(Text(dlg, IDC_MODE_TEXT), platform::LoadResString(IDS_COUNTER_MODE_3)) << where;
    }

    CCounterDlg dlg;
    dlg.m_nModelFlags = 8;
    dlg.m_nPreset = 42;
    dlg.m_fFixedTime = 5.0f;
    dlg.m_nUpper = 900;
    dlg.m_bUpperWired = 1;
    dlg.show();
    EXPECT_EQ(Text(dlg, IDC_COUNTER_PRESET), QStringLiteral("000042"));
    dlg.m_cbMode->setCurrentIndex(7);
    EXPECT_EQ(Text(dlg, IDC_COUNTER_FIXED_TIME), QStringLiteral("05.00"));
    EXPECT_EQ(Text(dlg, IDC_COUNTER_UPPER), QStringLiteral("900"));
    EXPECT_FALSE(dlg.m_editUpper->isEnabled());
    EXPECT_FALSE(dlg.m_editPreset->isEnabled());
    EXPECT_FALSE(Control(dlg, IDC_COUNTER_STATIC_1)->isEnabled());
    dlg.m_cbMode->setCurrentIndex(2);
    EXPECT_FALSE(dlg.IsControlShown(IDC_COUNTER_UPPER));
    EXPECT_TRUE(dlg.m_editPreset->isEnabled());
    // The three statics follow the preset back.
    EXPECT_TRUE(Control(dlg, IDC_COUNTER_STATIC_1)->isEnabled());
    EXPECT_EQ(Text(dlg, IDC_COUNTER_PRESET), QStringLiteral("000042"));
}

// A mode that shows fewer controls gives the dialog back their room, so no gap is left between
// the rows; and no label stands without the field it names.
TEST(ModeDialogLayoutTest, DialogShrinksToTheControlsOfItsMode)
{
    struct Case
    {
        std::function<std::unique_ptr<QDialog>()> make;
        int modeCombo;
        int largeMode;
        int smallMode;
        bool fewerRows; // the small mode shows fewer rows, not only other ones
    };
    const Case cases[] = {
        {[] { return std::make_unique<CTimerDlg>(); }, IDC_TIMER_MODE, 6, 0, true},
        {[] {
             auto counter = std::make_unique<CCounterDlg>();
             counter->m_nModelFlags = 8; // mode 8 is offered where the model has high-speed inputs
             return counter;
         },
         IDC_COUNTER_MODE, 7, 0, true},
        {[] { return std::make_unique<CRTCDlg>(); }, IDC_RTC_MODE, 2, 0, false},
        {[] { return std::make_unique<CAnalogCompareDlg>(); }, IDC_COMPARE_MODE, 0, 3, true},
    };
    for (const Case &c : cases) {
        const std::unique_ptr<QDialog> dlg = c.make();
        dlg->show();
        auto *combo = dlg->findChild<QComboBox *>(QString::number(c.modeCombo));
        ASSERT_NE(combo, nullptr);
        combo->setCurrentIndex(c.largeMode);
        QApplication::processEvents();
        const int large = dlg->height();
        combo->setCurrentIndex(c.smallMode);
        QApplication::processEvents();
        const char *where = dlg->metaObject()->className();
        if (c.fewerRows) {
            EXPECT_LT(dlg->height(), large) << where;
        }
        EXPECT_EQ(dlg->height(), dlg->sizeHint().height()) << where;
    }

    CRTCDlg rtc;
    rtc.show();
    for (const int mode : {0, 2}) {
        rtc.m_cbMode->setCurrentIndex(mode);
        QApplication::processEvents();
        // Each minute stands in the row of its hour; the headings and separators, which would
        // stand beside nothing, do not show.
        for (const auto &[hour, minute] : {std::pair{IDC_RTC_ON_HOUR, IDC_RTC_ON_MINUTE},
                                           std::pair{IDC_RTC_OFF_HOUR, IDC_RTC_OFF_MINUTE}}) {
            EXPECT_EQ(Control(rtc, minute)->isVisible(), mode == 0) << mode;
            EXPECT_EQ(Control(rtc, minute)->geometry().center().y(), Control(rtc, hour)->geometry().center().y())
                << mode;
        }
        for (const int id : {IDC_RTC_SEPARATOR1, IDC_RTC_SEPARATOR2, IDC_RTC_LABEL1, IDC_RTC_LABEL2}) {
            EXPECT_FALSE(Control(rtc, id)->isVisible()) << mode << " " << id;
        }
    }

    CCounterDlg counter;
    counter.m_nModelFlags = 8; // a model with high-speed inputs: all eight modes
    counter.show();
    for (const int mode : {0, 7}) {
        counter.m_cbMode->setCurrentIndex(mode);
        for (const int id : {IDC_COUNTER_STATIC_1, IDC_COUNTER_STATIC_2, IDC_COUNTER_STATIC_3}) {
            EXPECT_FALSE(Control(counter, id)->isVisible()) << mode << " " << id;
        }
    }
}

TEST(RtcDlgTest, DatedModeStoresTwoDigitYearsAndRefusesImpossibleDates)
{
    CRTCDlg dlg;
    dlg.m_nMode = 2;
    dlg.m_nOnHour = 7;
    dlg.show();
    EXPECT_EQ(Text(dlg, IDC_RTC_SEPARATOR1), QStringLiteral("."));
    EXPECT_TRUE(dlg.IsControlShown(IDC_RTC_ON_YEAR));
    EXPECT_FALSE(dlg.IsControlShown(IDC_RTC_ON_HOUR));

    ScopedDialogScript script;
    script.Then([](QDialog &box) { box.reject(); });
    dlg.m_editOnYear->setText("3");
    dlg.m_editOnMonth->setText("2");
    dlg.m_editOnDay->setText("29");
    dlg.accept();
    EXPECT_EQ(script.Dialogs().size(), 1);
    EXPECT_NE(dlg.result(), QDialog::Accepted);

    dlg.m_editOnYear->setText("4");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_strOnYear, "04");
    EXPECT_EQ(dlg.m_strOffYear, "03");
    EXPECT_EQ(dlg.m_nOnHour, 7); // the weekly fields are neither read nor checked
}

TEST(AnalogCompareDlgTest, ReferenceIsCutToTheMaskAndOneInputModesHideTheSecondValue)
{
    CAnalogCompareDlg dlg;
    dlg.m_fRefValue = 12.349f;
    dlg.m_nParam = 7;
    dlg.m_nMode = 3;
    dlg.m_fValue2 = 4.5f;
    dlg.m_bRefWired = 1;
    dlg.show();
    EXPECT_EQ(Text(dlg, IDC_COMPARE_REF), QStringLiteral("12.34"));
    EXPECT_EQ(Text(dlg, IDC_COMPARE_PARAM), QStringLiteral("7"));
    EXPECT_FALSE(dlg.IsControlShown(IDC_COMPARE_VALUE2));
    EXPECT_FALSE(dlg.m_editRef->isEnabled());
    dlg.m_cbMode->setCurrentIndex(0);
    EXPECT_TRUE(dlg.IsControlShown(IDC_COMPARE_VALUE2));
    dlg.accept();
    EXPECT_FLOAT_EQ(dlg.m_fRefValue, 12.349f) << "the wire locks the reference: OK keeps the block's own";
    EXPECT_FLOAT_EQ(dlg.m_fValue2, 4.5f);
}

TEST(LinkDlgTest, CountAndFirstAreClampedAsTypedAndAutoModeTakesTheStationGroup)
{
    CWiredDiagram d;
    d.SetModelCounts(6, 0, 4, 4, 4, 0, 0, 2, 8, 8, 0, 0, 0, 0, 0, 0);
    CLinkDlg dlg;
    dlg.m_pUsage = d.Doc().m_pOperandTable.get();
    dlg.m_strName = "L01";
    dlg.m_nAddressMode = 1;
    dlg.m_nAddress = 57;
    dlg.m_nStationGroup = 2;
    dlg.show();
    EXPECT_EQ(dlg.m_cbGroup->currentIndex(), 7);
    EXPECT_EQ(dlg.m_nKindCount, 6);

    auto *count = dlg.findChild<QLineEdit *>(QString::number(IDC_LINK_COUNT));
    auto *first = dlg.findChild<QLineEdit *>(QString::number(IDC_LINK_FIRST));
    count->setFocus();
    QKeyEvent nine(QEvent::KeyPress, Qt::Key_9, Qt::NoModifier, "9");
    count->selectAll();
    QApplication::sendEvent(count, &nine);
    EXPECT_EQ(count->text(), QStringLiteral("8"));
    first->selectAll();
    QApplication::sendEvent(first, &nine);
    EXPECT_EQ(first->text(), QStringLiteral("6"));

    dlg.findChild<QAbstractButton *>(QString::number(IDC_LINK_AUTO))->click();
    EXPECT_EQ(dlg.m_nAddress, 17);
    EXPECT_EQ(dlg.m_cbGroup->currentIndex(), 2);
    EXPECT_FALSE(dlg.m_cbGroup->isEnabled());

    first->setText("3");
    count->setText("4");
    dlg.accept();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(dlg.m_nFirst, 3);
    EXPECT_EQ(dlg.m_nCount, 4);
    EXPECT_EQ(dlg.m_strName, "L01");
}

TEST(HSInputSetDlgTest, ApplyStoresTheValuesInTheViewAndTheBlocks)
{
    CWiredDiagram d;
    d.Add(4, "HS-I01");
    d.Add(4, "HS-I02");
    CHSInputSetDlg dlg;
    dlg.m_pView = &d.View();
    dlg.show();
    dlg.UpdateControls();
    auto *first = dlg.findChild<QLineEdit *>(QString::number(IDC_HSSET_VALUE1));
    auto *second = dlg.findChild<QLineEdit *>(QString::number(IDC_HSSET_VALUE2));
    first->setText("250");
    second->setText("40");
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &enter);
    EXPECT_EQ(d.View().m_sim.m_nHSInputSetting, (std::array<int, 2>{250, 40}));
    EXPECT_EQ(d.Block<CHSInput>("HS-I01").m_nValue, 250);
    EXPECT_EQ(d.Block<CHSInput>("HS-I02").m_nValue, 40);

    ScopedDialogScript script;
    script.Then([](QDialog &box) { box.reject(); });
    second->setText("1001");
    EXPECT_FALSE(dlg.OnApply());
    EXPECT_EQ(script.Dialogs().size(), 1);
    EXPECT_EQ(d.Block<CHSInput>("HS-I02").m_nValue, 40);

    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &escape);
    EXPECT_TRUE(dlg.isVisible());
}

TEST(OperandDlgTest, HmiOptionTextFollowsTheCombo)
{
    CHMIDlg dlg;
    dlg.m_nOption = 1;
    dlg.m_strName = "H01";
    dlg.show();
    EXPECT_EQ(dlg.m_cbOption->currentIndex(), 1);
    EXPECT_EQ(Text(dlg, IDC_HMI_OPTION_TEXT), platform::LoadResString(IDS_HMI_OFF));
    dlg.m_cbOption->setCurrentIndex(0);
    EXPECT_EQ(Text(dlg, IDC_HMI_OPTION_TEXT), platform::LoadResString(IDS_HMI_SHOWN));
    dlg.accept();
    EXPECT_EQ(dlg.m_nOption, 0);
    EXPECT_EQ(dlg.m_strName, "H01"); // no operand table: the own name stays
}

TEST(BlockCommentDlgTest, ConstantBlocksShowTheirOwnCaption)
{
    CBlockCommentDlg high;
    high.m_nType = 14;
    high.m_strInfo = "High01 1 constant";
    high.show();
    EXPECT_EQ(high.windowTitle(), platform::LoadResString(IDS_KIND_HIGH));
    EXPECT_EQ(Text(high, IDC_BLOCK_COMMENT_INFO), QStringLiteral("High01 1 constant"));
    CBlockCommentDlg gate;
    gate.show();
    EXPECT_EQ(gate.windowTitle(), platform::CurrentLibrary().LoadDialog(IDD_BLOCK_COMMENT)->caption);
}

// A double click on a gate is made to write its comment: the keys go there at once, not to the
// read-only line that names the block.
TEST(BlockCommentDlgTest, OpensWithTheCommentToType)
{
    CBlockCommentDlg dlg;
    dlg.m_strInfo = "B01 AND";
    dlg.show();
    QApplication::setActiveWindow(&dlg);
    QApplication::processEvents();
    EXPECT_EQ(dlg.focusWidget(), Control(dlg, IDC_BLOCK_COMMENT));
}

// The text of a text box: refused while the project's code page cannot hold it, kept as typed
// when it can; Cancel leaves the caller's text.
TEST(TextEntryDlgCodePageTest, RefusesTextTheCodePageCannotHold)
{
    struct Case
    {
        platform::CodePage codePage;
        bool accepted;
        const char *stored;
    };
    const Case cases[] = {{platform::CodePage::Windows1252, false, "before"},
                          {platform::CodePage::Gbk, true, "\xB1\xC3 Pump"}};
    for (const Case &c : cases) {
        platform::SetProjectCodePage(c.codePage);
        CTextEntryDlg dlg;
        dlg.m_strText = "before";
        ScopedDialogScript script;
        script.SetText(QString::number(IDC_TEXT_ENTRY), QString::fromUtf8("泵 Pump")).Accept();
        if (!c.accepted)
            script.Then([](QDialog &box) { box.reject(); }).Reject();
        EXPECT_EQ(platform::RunModal(dlg) == QDialog::Accepted, c.accepted);
        EXPECT_EQ(dlg.m_strText, c.stored);
        EXPECT_EQ(script.Dialogs().size(), c.accepted ? 1 : 2);
    }
    platform::SetProjectCodePage(platform::CodePage::Windows1252);
}

} // namespace
