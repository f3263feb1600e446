// The device dialogs with a scripted link: what each sends, what it stores and when it stays open.
#include "CommTestSupport.h"

#include "app/QuillPCDoc.h"
#include "comm/DeviceDialogs.h"
#include "model/Blocks.h"
#include "platform/DialogRunner.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <gtest/gtest.h>

#include <deque>

using commtest::Frame;
using devdlg::CLinkResult;

namespace {

// Answers requests from a script, one reply per request, from the event loop; a missing reply is
// a failed exchange.
class ScriptedLink
{
public:
    devdlg::LinkSend Send()
    {
        return [this](int nIndex, std::function<std::string()> build, devdlg::LinkDone done, std::function<bool()>) {
            const std::string frame = build();
            m_sent.push_back(frame);
            m_indices.push_back(nIndex);
            CLinkResult r;
            if (!m_replies.empty()) {
                const std::optional<std::string> next = m_replies.front();
                m_replies.pop_front();
                if (next) {
                    r.bOk = true;
                    r.reply = *next;
                }
            }
            QTimer::singleShot(0, [done, r] { done(r); });
            return true;
        };
    }
    // The letters of each request sent (bytes 5, 6) with their data up to the checksum.
    std::vector<std::string> Sent() const
    {
        std::vector<std::string> out;
        for (const std::string &f : m_sent)
            out.push_back(f.substr(5, f.size() - 8));
        return out;
    }
    std::deque<std::optional<std::string>> m_replies;
    std::vector<std::string> m_sent;
    std::vector<int> m_indices;
};

void WaitIdle(const CDeviceDialog &dlg)
{
    QElapsedTimer t;
    t.start();
    do
        QCoreApplication::processEvents();
    while (dlg.IsBusy() && t.elapsed() < 2000);
    QCoreApplication::processEvents();
}

class DeviceDialogs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_doc.m_nStationNo = 1;
        m_view = std::make_unique<CQuillPCView>();
        // The project's settings a save writes are its document's and its view's.
        m_doc.AttachView(m_view.get(), nullptr);
        m_view->m_bPortOpen = 1;
        g_nStationId = 1;
    }
    void TearDown() override
    {
        m_doc.AttachView(nullptr, nullptr);
        g_nStationId = 0;
    }

    // OK pressed on a controller that does not take the password; how many messages it showed.
    template <class Dialog>
    auto OkRefused(Dialog &dlg)
    {
        platform::ScopedDialogScript script;
        script.Accept();
        m_link.m_replies = {kPaRefused};
        dlg.OnOK();
        WaitIdle(dlg);
        return script.Dialogs().size();
    }

    const std::string kPaAccepted = Frame("#011PA0");
    const std::string kPaRefused = Frame("#011PA1");
    const std::string kAck = Frame("#011XX");

    CQuillPCDoc m_doc;
    std::unique_ptr<CQuillPCView> m_view;
    ScriptedLink m_link;
};

} // namespace

TEST_F(DeviceDialogs, SetPasswordSendsItAndClosesOnlyWhenTaken)
{
    CSetPasswordDlg dlg(m_view.get(), m_link.Send());
    dlg.Edit()->setText(QStringLiteral("123456"));
    dlg.OnChangePassword();
    EXPECT_EQ(dlg.Edit()->text(), QStringLiteral("1234"));
    m_link.m_replies = {std::nullopt};
    dlg.OnOK();
    WaitIdle(dlg);
    EXPECT_EQ(dlg.result(), 0); // failed: still open
    EXPECT_FALSE(m_doc.IsModified());
    // A controller that does not take the password: said, and the project keeps its own.
    EXPECT_EQ(OkRefused(dlg), 1u);
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(m_view->m_nPassword, 0);
    EXPECT_FALSE(m_doc.IsModified());
    m_link.m_replies = {kPaAccepted};
    dlg.OnOK();
    WaitIdle(dlg);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_view->m_nPassword, 1234);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_link.Sent(), (std::vector<std::string>{"PA1234", "PA1234", "PA1234"}));
}

TEST_F(DeviceDialogs, ChangePasswordAsksForTheOldOneOnlyWhenTheControllerHasOne)
{
    CChangePasswordDlg dlg(m_view.get(), m_link.Send());
    m_link.m_replies = {Frame("#041IR0400"), Frame("#041MR012081")};
    dlg.OnInitDialog();
    WaitIdle(dlg);
    WaitIdle(dlg);
    EXPECT_EQ(g_nStationId, 4);
    EXPECT_EQ(dlg.m_bOldRequired, 1);
    EXPECT_TRUE(dlg.OldEdit()->isEnabled());

    // "0" in the second place and a leading zero are passwords like any other; signs are not.
    dlg.OldEdit()->setText(QStringLiteral("1034"));
    dlg.OnChangeOldPassword();
    EXPECT_EQ(dlg.OldEdit()->text(), QStringLiteral("1034"));
    dlg.OldEdit()->setText(QStringLiteral("+1"));
    dlg.OnChangeOldPassword();
    EXPECT_EQ(dlg.OldEdit()->text(), QStringLiteral("1034"));

    dlg.NewEdit()->setText(QStringLiteral("77"));
    m_link.m_replies = {kPaAccepted, kPaAccepted};
    dlg.OnOK();
    WaitIdle(dlg);
    WaitIdle(dlg);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_view->m_nPassword, 77);
    EXPECT_EQ(m_link.Sent(), (std::vector<std::string>{"IR", "MR", "PA1034", "PA0077"}));
}

TEST_F(DeviceDialogs, ChangePasswordWithARefusedOldOneSaysSoAndSendsNoNewOne)
{
    CChangePasswordDlg dlg(m_view.get(), m_link.Send());
    dlg.m_bOldRequired = 1;
    dlg.OldEdit()->setText(QStringLiteral("1111"));
    dlg.NewEdit()->setText(QStringLiteral("2222"));
    m_view->m_nPassword = 5;
    EXPECT_EQ(OkRefused(dlg), 1u); // the wrong-password message
    EXPECT_EQ(dlg.result(), QDialog::Rejected);
    EXPECT_EQ(m_view->m_nPassword, 5);
    EXPECT_EQ(m_link.Sent(), (std::vector<std::string>{"PA1111"}));
}

TEST_F(DeviceDialogs, ChangePasswordTheControllerDoesNotTakeLeavesTheProjectsOwn)
{
    CChangePasswordDlg dlg(m_view.get(), m_link.Send());
    dlg.NewEdit()->setText(QStringLiteral("2222"));
    m_view->m_nPassword = 5;
    EXPECT_EQ(OkRefused(dlg), 1u);
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(m_view->m_nPassword, 5);
    EXPECT_FALSE(m_doc.IsModified());
}

TEST_F(DeviceDialogs, ChangePasswordOutsideItsRangeSendsNothing)
{
    CChangePasswordDlg dlg(m_view.get(), m_link.Send());
    dlg.NewEdit()->setText(QString());
    platform::ScopedDialogScript script;
    script.Accept();
    dlg.OnOK();
    WaitIdle(dlg);
    EXPECT_TRUE(m_link.Sent().empty());
    EXPECT_EQ(script.Dialogs().size(), 1u);
}

TEST_F(DeviceDialogs, PasswordPresentation)
{
    // Verify-only: the box is disabled and a refused password still closes the dialog.
    CPasswordDlg verify(m_view.get(), m_link.Send(), true);
    EXPECT_FALSE(verify.NoPassword()->isEnabled());
    verify.Edit()->setText(QStringLiteral("42"));
    m_link.m_replies = {kPaRefused};
    verify.OnOK();
    WaitIdle(verify);
    EXPECT_EQ(verify.result(), QDialog::Accepted);
    EXPECT_EQ(verify.m_bAccepted, 0);

    // Normal mode with the box ticked: done without a request.
    CPasswordDlg normal(m_view.get(), m_link.Send(), false);
    normal.NoPassword()->setChecked(true);
    normal.OnNoPassword();
    EXPECT_FALSE(normal.Edit()->isEnabled());
    normal.OnOK();
    EXPECT_EQ(normal.m_bDone, 1);
    EXPECT_EQ(m_link.Sent().size(), 1u);

    CPasswordDlg taken(m_view.get(), m_link.Send(), false);
    taken.Edit()->setText(QStringLiteral("9876"));
    m_link.m_replies = {kPaAccepted};
    taken.OnOK();
    WaitIdle(taken);
    EXPECT_EQ(taken.m_bDone, 1);
    EXPECT_EQ(taken.m_nPassword, 9876);
}

TEST_F(DeviceDialogs, ClockIsReadOnOpeningAndAFailedWriteKeepsTheDialogOpen)
{
    g_nClockMonth = 4;
    g_nClockDay = 9;
    CSetClockDlg dlg(m_view.get(), m_link.Send());
    // The controller reports month "00": it is not taken.
    m_link.m_replies = {Frame("#011BR0213450024" "00" "15")};
    dlg.OnInitDialog();
    WaitIdle(dlg);
    EXPECT_TRUE(dlg.m_bRead);
    EXPECT_EQ(dlg.Field(IDC_CLOCK_HOUR)->text(), QStringLiteral("13"));
    EXPECT_EQ(dlg.Field(IDC_CLOCK_MONTH)->text(), QStringLiteral("4"));
    EXPECT_EQ(dlg.Field(IDC_CLOCK_DAY)->text(), QStringLiteral("15"));

    // Hour 24 becomes 0; January 31st then April: the 30th, a Tuesday in 2024.
    dlg.Field(IDC_CLOCK_HOUR)->setText(QStringLiteral("24"));
    dlg.OnChangeHour();
    EXPECT_EQ(dlg.Field(IDC_CLOCK_HOUR)->text(), QStringLiteral("0"));
    dlg.Field(IDC_CLOCK_MONTH)->setText(QStringLiteral("1"));
    dlg.Field(IDC_CLOCK_DAY)->setText(QStringLiteral("31"));
    dlg.OnChangeDay();
    dlg.Field(IDC_CLOCK_MONTH)->setText(QStringLiteral("4"));
    dlg.OnChangeMonth();
    EXPECT_EQ(dlg.Field(IDC_CLOCK_DAY)->text(), QStringLiteral("30"));
    EXPECT_EQ(dlg.Weekday()->currentIndex(), 2);

    // "IR" answers, the clock write does not: the dialog stays open.
    m_link.m_replies = {Frame("#031IR0300"), std::nullopt};
    dlg.OnOK();
    WaitIdle(dlg);
    WaitIdle(dlg);
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(g_nStationId, 3);
    m_link.m_replies = {Frame("#031IR0300"), Frame("#031BW000")};
    dlg.OnOK();
    WaitIdle(dlg);
    WaitIdle(dlg);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_link.Sent().back(), "BWR0102004500240430");
}

// The clock goes to the ID that answers "IR": without an answer there is no ID to send it to, so
// nothing more is sent and the dialog stays open.
TEST_F(DeviceDialogs, ClockSendsNothingWhenTheStationReadFails)
{
    CSetClockDlg dlg(m_view.get(), m_link.Send());
    m_link.m_replies = {std::nullopt, Frame("#011BW000")};
    dlg.OnOK();
    WaitIdle(dlg);
    WaitIdle(dlg);
    EXPECT_EQ(m_link.Sent(), (std::vector<std::string>{"IR"}));
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(g_nStationId, 1);
}

TEST_F(DeviceDialogs, ChannelsAreStoredAndSentUntilTheFirstFailure)
{
    m_doc.m_nStationNo = 6;
    CChannelSetDlg dlg(m_view.get(), m_link.Send());
    dlg.Gain(1)->setText(QStringLiteral("120"));
    dlg.OnChangeGain(1);
    dlg.Offset(1)->setText(QStringLiteral("-5"));
    dlg.OnChangeOffset(1);
    dlg.Gain(0)->setText(QStringLiteral("1000"));
    dlg.OnChangeGain(0);
    EXPECT_EQ(dlg.Gain(0)->text(), QStringLiteral("10"));
    dlg.Offset(2)->setText(QStringLiteral("+51"));
    dlg.OnChangeOffset(2);
    EXPECT_EQ(dlg.Offset(2)->text(), QStringLiteral("-0"));
    m_link.m_replies = {kAck, std::nullopt};
    dlg.OnOK();
    for (int i = 0; i < 4; ++i)
        WaitIdle(dlg);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_view->m_analogSettings[1], 120);
    EXPECT_EQ(m_view->m_analogSettings[5], -5);
    EXPECT_EQ(m_view->m_analogSettings[9], 0);
    EXPECT_EQ(g_nStationId, 6);
    EXPECT_EQ(m_link.Sent(), (std::vector<std::string>{"AW1010-00", "AW2120-05"}));
}

TEST_F(DeviceDialogs, LanguageKeepsTheControllersOtherSettings)
{
    CDeviceOptionDlg dlg(m_view.get(), m_link.Send());
    dlg.Languages()->button(2)->setChecked(true);
    m_link.m_replies = {Frame("#011SR11" "1021" "0"), kAck};
    dlg.OnOK();
    WaitIdle(dlg);
    WaitIdle(dlg);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    EXPECT_EQ(m_view->m_nLcdLanguage, 3);
    EXPECT_EQ(m_link.Sent(), (std::vector<std::string>{"SR", "SW311021"}));

    // Without a controller the project keeps the language and nothing is sent.
    m_view->m_bPortOpen = 0;
    CDeviceOptionDlg offline(m_view.get(), m_link.Send());
    offline.Languages()->button(0)->setChecked(true);
    offline.OnOK();
    EXPECT_EQ(offline.result(), QDialog::Accepted);
    EXPECT_EQ(m_view->m_nLcdLanguage, 1);
    EXPECT_EQ(m_link.Sent().size(), 2u);
}

// The ID number the project and the program use follows the controller's, which the link keeps
// (the connection's tests show it): the dialog itself sends and closes.
TEST_F(DeviceDialogs, SetupSendsTheNewIdThenTheSettingsAndClosesWhenAllAreTaken)
{
    auto counter = std::make_unique<CCounter>();
    counter->m_strName = "B01";
    counter->m_nCurrent = 7;
    CCounter &c = *counter;
    m_view->m_items.Add(std::move(counter));
    m_doc.m_nStationNo = 4;
    g_nStationId = 4;
    CDeviceSetupDlg dlg(m_view.get(), m_link.Send());
    dlg.IdEdit()->setText(QStringLiteral("150"));
    dlg.OnChangeId();
    EXPECT_EQ(dlg.IdEdit()->text(), QStringLiteral("99"));
    dlg.Check(IDC_SETUP_CHECK_1329)->setChecked(false);
    // "IW" fails: the project keeps its ID and the dialog stays open.
    m_link.m_replies = {std::nullopt};
    dlg.OnOK();
    WaitIdle(dlg);
    EXPECT_EQ(dlg.result(), 0);
    EXPECT_EQ(m_doc.m_nStationNo, 4);
    EXPECT_EQ(g_nStationId, 4);
    m_link.m_replies = {kAck, kAck, kAck};
    dlg.OnOK();
    for (int i = 0; i < 3; ++i)
        WaitIdle(dlg);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // "IW" went to the old ID; "SW" and "XW" follow.
    ASSERT_EQ(m_link.m_sent.size(), 4u);
    EXPECT_EQ(m_link.m_sent[1].substr(2, 7), "041IW99");
    EXPECT_EQ(m_link.m_sent[2].substr(5, 2), "SW");
    EXPECT_EQ(m_link.m_sent[3].substr(5, 2), "XW");
    EXPECT_EQ(m_view->m_deviceSettings[3], 0);
    EXPECT_EQ(c.m_nCurrent, 0);
}

TEST_F(DeviceDialogs, SetupCommandReaddressesLinkBlocksWhateverThePanelShows)
{
    m_view->m_bPortOpen = 0;
    m_view->m_deviceLink = m_link.Send();
    auto follows = std::make_unique<CLink>();
    follows->m_strName = "L01";
    follows->m_nAddressMode = 0;
    CLink &l1 = *follows;
    auto fixed = std::make_unique<CLink>();
    fixed->m_strName = "L02";
    fixed->m_nAddressMode = 1;
    fixed->m_nAddress = 5;
    CLink &l2 = *fixed;
    m_view->m_items.Add(std::move(follows));
    m_view->m_items.Add(std::move(fixed));
    platform::ScopedDialogScript script;
    script.SetText(QString::number(IDC_SETUP_ID), QStringLiteral("11")).Click(QStringLiteral("1"));
    m_view->OnDeviceSetup();
    EXPECT_EQ(script.Misses(), 0);
    EXPECT_EQ(m_doc.m_nStationNo, 11);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(l1.m_nStation, 3);
    EXPECT_EQ(l1.m_nAddress, 25);
    EXPECT_EQ(l2.m_nAddress, 5);
    EXPECT_TRUE(m_link.Sent().empty());
}

TEST_F(DeviceDialogs, SetupCommandShowsTheNewIdOnTheFrontPanelsPage)
{
    m_view->m_bPortOpen = 0;
    m_view->m_deviceLink = m_link.Send();
    auto link = std::make_unique<CLink>();
    link->m_strName = "L01";
    link->m_nAddressMode = 0;
    CLink &l1 = *link;
    m_view->m_items.Add(std::move(link));
    m_view->UpdateLinkAddresses();
    CFrontPanel &panel = m_view->m_panel;
    // The page the panel shows, as the panel builds it from the project now.
    const auto fresh = [&panel](const std::function<void()> &build) {
        const auto shown = panel.m_lcd;
        build();
        const auto built = panel.m_lcd;
        panel.m_lcd = shown;
        return built;
    };
    struct Case
    {
        const char *what;
        int nPage;
        std::function<void()> build;
    };
    const std::vector<Case> cases = {
        {"station page", 7, [&panel] { panel.BuildStationPage(); }},
        {"link block page", 2, [&panel, &l1] { panel.BuildParamScreen(&l1, -1, -1); }},
    };
    int nId = 11;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        panel.m_nLcdScreen = 2;
        panel.m_nLcdMenuPage = c.nPage;
        panel.m_nPanelItem = c.nPage == 2 ? &l1 : nullptr;
        panel.m_nStationScreen = 1;
        c.build();
        const auto before = panel.m_lcd;
        platform::ScopedDialogScript script;
        script.SetText(QString::number(IDC_SETUP_ID), QString::number(nId)).Click(QStringLiteral("1"));
        m_view->OnDeviceSetup();
        ASSERT_EQ(m_doc.m_nStationNo, nId);
        EXPECT_NE(panel.m_lcd, before);
        EXPECT_EQ(panel.m_lcd, fresh(c.build));
        nId += 12;
    }
    panel.m_nPanelItem = nullptr;
}
