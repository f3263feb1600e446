// The connection's recovery policy on a failed exchange, against the controller emulator: the
// retries, the station check and the request sent once more, another ID number adopted or not,
// the station search of a link set to search, and what each says.
#include "CommTestSupport.h"
#include "emulator/ControllerEmulator.h"

#include "app/QuillPCDoc.h"
#include "comm/Controller.h"
#include "comm/LineExchange.h"
#include "comm/SerialPort.h"
#include "platform/ResourceLibrary.h"
#include "platform/Settings.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

using comm::Outcome;
using commtest::PumpUntil;

namespace {

// Declared ahead because the two types need each other: the case's callbacks take a Recovery, and
// Recovery is a test parameterized with the case.
class Recovery;

// One row of the table. The test runs arrange, sends the request, compares outcome, frame count
// and messages, and then runs check for what is special to the row.
struct RecoveryCase
{
    const char *name;
    std::function<void(Recovery &)> arrange;
    int nIndex;
    // A builder instead of finished bytes: after another ID is adopted, the repeated request has
    // to carry the new number, 07 in place of 01.
    std::function<std::string()> request;
    int nAttempts;
    Outcome expected;
    // Counts the station check's and the search's frames too, not just the request's own attempts.
    int nRequests;         // frames the controller received
    // Compared as a whole, so an empty list demands silence and a surplus message fails the row.
    std::vector<int> said; // string ids of the messages, in order
    std::function<void(Recovery &)> check;
};

// Also used by a plain TEST_F at the end, which has no parameter, so nothing in this fixture may
// call GetParam().
class Recovery : public ::testing::TestWithParam<RecoveryCase>
{
public:
    void SetUp() override
    {
        ASSERT_TRUE(m_emu.IsValid());
        // Port 1 has to be pointed at the emulator's device before "COM1" is opened, or the open
        // would go to a different device.
        comm::SetPortDevice(1, QString::fromStdString(m_emu.SlavePath()));
        ASSERT_EQ(CProtocol::Port().Open("COM1", 2048, 2048), CSerialPort::kOk);
        ASSERT_EQ(CProtocol::Port().Setup(19200, 8, 0, 0), CSerialPort::kOk);
        CProtocol::Port().m_strPort = QStringLiteral("COM1");
        // The project's number and g_nStationId start out equal, so when a row finds 6 or 7 in
        // them, the recovery put it there.
        m_doc.m_nStationNo = 1;
        m_view = std::make_unique<CQuillPCView>();
        m_view->SetDocument(&m_doc);
        g_pCommView = m_view.get();
        g_nStationId = 1;
        // The port was opened directly and not through the view, so the flag is set by hand. The
        // recovery consults it: with 0 the station search is skipped.
        m_view->m_bPortOpen = 1;
        CController &c = m_view->Controller();
        // Short read limits, with room for a busy machine: the cases count the frames sent.
        c.Line().m_total = std::chrono::milliseconds(400);
        c.Line().m_lateQuiet = std::chrono::milliseconds(20);
        c.Line().m_lateWindow = std::chrono::milliseconds(300);
        c.m_showMessage = [](const QString &) {};
        // Records string ids in the order they are said; the table then does not depend on the
        // wording of the messages.
        c.m_messageSaid = [this](int nId) { m_said.push_back(nId); };
        // Answers the adoption question with m_bConfirm. The hook runs before the answer is given,
        // which is when a real dialog would be running its event loop.
        c.m_confirm = [this](const QString &text) {
            ++m_nConfirms;
            m_strQuestion = text;
            if (m_duringConfirm)
                m_duringConfirm();
            return m_bConfirm;
        };
        c.m_enableOnlineMenus = [](bool) {};
    }
    void TearDown() override
    {
        m_view->KillAllTimers();
        // Several rows end with the recovery having closed the port itself.
        if (CProtocol::Port().IsOpen())
            CProtocol::Port().Close();
        m_view.reset();
        // The station number is global and some rows leave 6 or 7 in it, which would otherwise
        // carry over into the next test.
        g_nStationId = 0;
    }
    // Queues one request and pumps events until its callback has delivered the final result, with
    // retries, station check and repeat all behind it.
    comm::CExchangeResult Run(int nIndex, std::function<std::string()> build, int nAttempts)
    {
        std::optional<comm::CExchangeResult> result;
        // With a transfer pending the request is one of the transfer's: nothing else goes out.
        comm::CExchangeOptions options;
        // Taken from the view's flags, so a row that wants its request treated as part of a
        // transfer must set the flag in arrange.
        options.bTransfer = m_view->m_bUploadPending || m_view->m_bDownloadPending;
        m_view->Controller().Enqueue(comm::Req(nIndex, std::move(build), nAttempts),
                                     [&result](const comm::CExchangeResult &r) { result = r; }, options);
        // The limit covers the whole recovery and not one attempt. With 400 ms reads, even the row
        // with nine frames stays far below 20 seconds.
        EXPECT_TRUE(PumpUntil([&] { return result.has_value(); }, 20000));
        // On a timeout the failure is already recorded, and a default result lets the test carry
        // on to its other checks.
        return result.value_or(comm::CExchangeResult{});
    }

    // Members are built in this order and destroyed in reverse, so the test settings are in place
    // before the document exists and outlast it.
    platform::ScopedTestSettings m_settings;
    emu::CControllerEmulator m_emu;
    CQuillPCDoc m_doc;
    std::unique_ptr<CQuillPCView> m_view;
    std::vector<int> m_said;
    int m_nConfirms = 0;
    QString m_strQuestion; // the last one asked
    // Rows accept another ID unless their arrange step says otherwise.
    bool m_bConfirm = true;
    std::function<void()> m_duringConfirm;
};

// A parameter write for timer 1 with no values in it. That is enough, because its row silences the
// controller: what counts is that a single frame goes out, with no retry and no station check
// after it.
std::string ParamWrite()
{
    std::string f = CProtocol::NewRequest(comm::CMD_PW_TIMER, "PWT01");
    CProtocol::AppendChecksum(f, static_cast<int>(f.size()));
    return f;
}

} // namespace

TEST_P(Recovery, EndsWithItsOutcomeAndSaysWhatItMust)
{
    const RecoveryCase &c = GetParam();
    if (c.arrange)
        c.arrange(*this);
    // Cleared after arrange, so the log positions used by the checks count from the first frame of
    // this exchange.
    m_emu.ClearLog();
    const comm::CExchangeResult r = Run(c.nIndex, c.request, c.nAttempts);
    EXPECT_EQ(r.outcome, c.expected) << comm::OutcomeName(r.outcome);
    EXPECT_EQ(m_emu.Requests(), c.nRequests);
    EXPECT_EQ(m_said, c.said);
    if (c.check)
        c.check(*this);
}

// The counts add up from the steps. Two silent MR frames and an answered third make 3. Three
// silent ones, the IR station check and the repeated MR make 5, and that stays 5 when the repeat
// is silent too, since the recovery is not started a second time.
INSTANTIATE_TEST_SUITE_P(
    Cases, Recovery,
    ::testing::Values(
        RecoveryCase{"AnsweredAfterTwoSilentAttempts",
                     [](Recovery &f) { f.m_emu.InjectFault(emu::Fault::Silence, 2, '1', "MR"); }, comm::CMD_MR,
                     &CProtocol::BuildMR, 3, Outcome::Accepted, 3, {}, nullptr},
        RecoveryCase{"StationCheckWithTheSameIdSendsTheRequestOnceMore",
                     [](Recovery &f) { f.m_emu.InjectFault(emu::Fault::Silence, 3, '1', "MR"); }, comm::CMD_MR,
                     &CProtocol::BuildMR, 3, Outcome::Accepted, 5, {},
                     [](Recovery &f) {
                         const auto log = f.m_emu.Log();
                         std::vector<std::string> sent;
                         // The log holds both directions. In a request, STX and '#' are followed
                         // by the ID at offsets 2 and 3, one more character, and the command at
                         // offsets 5 and 6.
                         for (const emu::LogEntry &e : log) {
                             if (e.bFromHost)
                                 sent.push_back(e.bytes.substr(5, 2));
                         }
                         EXPECT_EQ(sent, (std::vector<std::string>{"MR", "MR", "MR", "IR", "MR"}));
                         // The ID that answered is the project's own, so there is nothing to ask
                         // and nothing to change in the project.
                         EXPECT_EQ(f.m_nConfirms, 0);
                         EXPECT_FALSE(f.m_doc.IsModified());
                     }},
        // Said by the command that sent it, not by the recovery.
        RecoveryCase{"RecoveredLinkWhoseRequestFailsAgainIsAFailure",
                     [](Recovery &f) { f.m_emu.InjectFault(emu::Fault::Silence, 4, '1', "MR"); }, comm::CMD_MR,
                     &CProtocol::BuildMR, 3, Outcome::Silence, 5, {},
                     [](Recovery &f) { EXPECT_TRUE(f.m_view->m_bPortOpen); }},
        RecoveryCase{"NobodyAnsweringClosesTheLinkAndSaysSo",
                     [](Recovery &f) {
                         // Started so that its absence afterwards proves that closing the link
                         // stopped it.
                         f.m_view->StartViewTimer(TIMER_CONNECTION);
                         // No command is named, so the station check is silenced as well: three MR
                         // and three IR frames make the 6 requests.
                         f.m_emu.InjectFault(emu::Fault::Silence, 1000);
                     },
                     comm::CMD_MR, &CProtocol::BuildMR, 3, Outcome::Silence, 6, {IDS_CONTROLLER_NOT_FOUND},
                     [](Recovery &f) {
                         // The view's flag and the serial port are separate states, and both have
                         // to change when the link is given up.
                         EXPECT_FALSE(f.m_view->m_bPortOpen);
                         EXPECT_FALSE(CProtocol::Port().IsOpen());
                         EXPECT_FALSE(f.m_view->IsTimerSet(TIMER_CONNECTION));
                     }},
        RecoveryCase{"AnotherIdAdoptedOnOkIsAddressedAtOnce",
                     [](Recovery &f) {
                         // Frames to 01 now go unheard, yet the station check is answered with 7.
                         // Three MR, one IR and the MR sent to 07 make 5.
                         f.m_emu.SetStationId(7);
                         f.m_view->StartViewTimer(TIMER_CONNECTION);
                     },
                     comm::CMD_MR, &CProtocol::BuildMR, 3, Outcome::Accepted, 5, {},
                     [](Recovery &f) {
                         EXPECT_EQ(f.m_nConfirms, 1);
                         // The ID that answered, then the project's.
                         EXPECT_EQ(f.m_strQuestion, platform::LoadResString(IDS_ADOPT_STATION).arg(7).arg(1));
                         EXPECT_EQ(f.m_doc.m_nStationNo, 7);
                         EXPECT_TRUE(f.m_doc.IsModified()) << "the project took another ID number";
                         EXPECT_EQ(g_nStationId, 7);
                         const auto log = f.m_emu.Log();
                         ASSERT_FALSE(log.empty());
                         // The last entry is the controller's reply, so the one before it is the
                         // repeated request, addressed to 07.
                         EXPECT_EQ(log[log.size() - 2].bytes.substr(2, 2), "07");
                         EXPECT_TRUE(f.m_view->IsTimerSet(TIMER_CONNECTION));
                     }},
        // The controller took the new ID and its reply was lost: the frames sent again go to the
        // old ID, and the station check finds it at the new one, which the user asked for.
        RecoveryCase{"NewIdWhoseReplyWasLostIsTakenWithoutAQuestion",
                     [](Recovery &f) { f.m_emu.InjectFault(emu::Fault::Silence, 1, '1', "IW"); }, comm::CMD_IW,
                     [] { return CProtocol::BuildIW(7); }, 3, Outcome::Accepted, 5, {},
                     [](Recovery &f) {
                         // The number found, 7, is the one the request itself was setting, so
                         // asking would make the user confirm the same choice twice. Three IW
                         // frames, the check and the repeat make 5.
                         EXPECT_EQ(f.m_nConfirms, 0);
                         EXPECT_EQ(f.m_emu.StationId(), 7);
                         EXPECT_EQ(f.m_doc.m_nStationNo, 7);
                         EXPECT_TRUE(f.m_doc.IsModified()) << "the project took another ID number";
                         EXPECT_EQ(g_nStationId, 7);
                         EXPECT_TRUE(f.m_view->m_bPortOpen);
                     }},
        RecoveryCase{"AnotherIdDeclinedClosesTheLinkWithoutAWord",
                     [](Recovery &f) {
                         // Three MR and the IR make 4: after a refusal by the user the request is
                         // not repeated.
                         f.m_emu.SetStationId(7);
                         f.m_bConfirm = false;
                     },
                     comm::CMD_MR, &CProtocol::BuildMR, 3, Outcome::Silence, 4, {},
                     [](Recovery &f) {
                         EXPECT_EQ(f.m_nConfirms, 1);
                         EXPECT_EQ(f.m_doc.m_nStationNo, 1);
                         EXPECT_FALSE(f.m_doc.IsModified());
                         EXPECT_FALSE(f.m_view->m_bPortOpen);
                         EXPECT_FALSE(CProtocol::Port().IsOpen());
                     }},
        RecoveryCase{"BrandRefusalsOfTheStationCheckAreSaidEachTime",
                     [](Recovery &f) {
                         // Each fault is tied to one command, so the silent MR frames do not use
                         // up the refusals meant for IR. Code 'A' lets the check try again, which
                         // gives three messages before the search for the controller ends in the
                         // fourth.
                         f.m_emu.InjectFault(emu::Fault::Silence, 3, '1', "MR");
                         f.m_emu.InjectFault(emu::Fault::Refuse, 3, 'A', "IR");
                     },
                     comm::CMD_MR, &CProtocol::BuildMR, 3, Outcome::Silence, 6,
                     {IDS_CTRL_ERROR_BRAND, IDS_CTRL_ERROR_BRAND, IDS_CTRL_ERROR_BRAND, IDS_CONTROLLER_NOT_FOUND},
                     nullptr},
        RecoveryCase{"OtherRefusalOfTheStationCheckStopsAPendingRead",
                     [](Recovery &f) {
                         // The flag makes Run send the request as part of a transfer, and the
                         // recovery then has a read to stop.
                         f.m_view->m_bUploadPending = 1;
                         // 100 seconds is longer than Run waits, so the timer cannot fire during
                         // the test; it is there only to be found stopped.
                         f.m_view->SetTimer(TIMER_UPLOAD, 100000);
                         f.m_emu.InjectFault(emu::Fault::Silence, 3, '1', "MR");
                         // Unlike 'A', code '3' ends the check at the first refusal: three MR and
                         // one IR make 4.
                         f.m_emu.InjectFault(emu::Fault::Refuse, 1, '3', "IR");
                     },
                     comm::CMD_MR, &CProtocol::BuildMR, 3, Outcome::Silence, 4, {IDS_CTRL_ERROR_3},
                     [](Recovery &f) {
                         EXPECT_EQ(f.m_view->m_bUploadPending, 0);
                         EXPECT_FALSE(f.m_view->IsTimerSet(TIMER_UPLOAD));
                         // A refusal is still an answer, so the controller is there and the link
                         // stays open although the read is dropped.
                         EXPECT_TRUE(f.m_view->m_bPortOpen);
                     }},
        // A refusal is said with the controller's text; what becomes of a transfer is its own
        // business (it may skip the record).
        RecoveryCase{"RefusedThreeTimesIsSaidAndLeavesATransferAlone",
                     [](Recovery &f) {
                         f.m_view->m_bDownloadPending = 1;
                         // Three refusals use up the attempts, but the text is said once. No
                         // station check follows, because a controller that refuses has been
                         // reached.
                         f.m_emu.InjectFault(emu::Fault::Refuse, 3, '2', "CL");
                     },
                     comm::CMD_CL, &CProtocol::BuildCL, 3, Outcome::Refused, 3, {IDS_CTRL_ERROR_2},
                     [](Recovery &f) {
                         EXPECT_EQ(f.m_view->m_bDownloadPending, 1);
                         EXPECT_TRUE(f.m_view->m_bPortOpen);
                         // No real download stands behind the flag, so it is cleared before the
                         // view is taken down.
                         f.m_view->m_bDownloadPending = 0;
                     }},
        RecoveryCase{"ParameterWriteGetsOneAttemptAndNothingElse",
                     [](Recovery &f) { f.m_emu.InjectFault(emu::Fault::Silence, 1000); }, comm::CMD_PW_TIMER,
                     &ParamWrite, 1, Outcome::Silence, 1, {},
                     [](Recovery &) { EXPECT_TRUE(CProtocol::Port().IsOpen()); }},
        RecoveryCase{"SearchIsSkippedWhenThePortIsMarkedClosed",
                     [](Recovery &f) {
                         f.m_view->Controller().m_bSearchChosen = true;
                         // Only the view's flag is cleared; the serial port is still open, so the
                         // three MR frames do go out. Then the search is skipped without a
                         // message.
                         f.m_view->m_bPortOpen = 0;
                         f.m_emu.InjectFault(emu::Fault::Silence, 3, '1', "MR");
                     },
                     comm::CMD_MR, &CProtocol::BuildMR, 3, Outcome::Silence, 3, {}, nullptr},
        RecoveryCase{"SearchAdoptsTheIdThatAnswers",
                     [](Recovery &f) {
                         f.m_view->Controller().m_bSearchChosen = true;
                         f.m_view->m_nSearchFromId = 6;
                         f.m_view->m_nSearchToId = 5; // either order
                         f.m_emu.SetStationId(6);
                     },
                     comm::CMD_MR, &CProtocol::BuildMR, 3, Outcome::Accepted, 8, {},
                     [](Recovery &f) {
                         // The request goes once more to the number found, and is answered.
                         const auto log = f.m_emu.Log();
                         // Entries 0 to 2 are the silent MR frames to 01. Number 05 is tried three
                         // times, at 3 to 5; 06 is sent at 6 and answered at 7. The repeat and its
                         // reply are entries 8 and 9, so 8 of the 10 entries are requests.
                         EXPECT_EQ(log[3].bytes.substr(2, 2), "05");
                         EXPECT_EQ(log[6].bytes.substr(2, 2), "06");
                         ASSERT_EQ(log.size(), 10u);
                         EXPECT_TRUE(log[8].bFromHost);
                         EXPECT_EQ(log[8].bytes.substr(2, 5), "061MR");
                         EXPECT_EQ(f.m_doc.m_nStationNo, 6);
                         EXPECT_TRUE(f.m_doc.IsModified()) << "the project took another ID number";
                         EXPECT_EQ(g_nStationId, 6);
                         EXPECT_TRUE(f.m_view->m_bPortOpen);
                         // Neither SetUp nor this row starts the timer, so finding it with a
                         // period of 400 shows that a successful search sets it going.
                         EXPECT_EQ(f.m_view->TimerPeriod(TIMER_CONNECTION), 400);
                     }},
        RecoveryCase{"SearchWithoutAnAnswerClosesAndSaysSo",
                     [](Recovery &f) {
                         f.m_view->Controller().m_bSearchChosen = true;
                         // The same number at both ends is a valid range of one station. The
                         // emulator's ID is left alone, so nothing answers at 9.
                         f.m_view->m_nSearchFromId = 9;
                         f.m_view->m_nSearchToId = 9;
                         f.m_emu.InjectFault(emu::Fault::Silence, 1000, '1', "MR");
                     },
                     comm::CMD_MR, &CProtocol::BuildMR, 3, Outcome::Silence, 9, {IDS_CONTROLLER_NOT_FOUND},
                     [](Recovery &f) {
                         EXPECT_FALSE(f.m_view->m_bPortOpen);
                         EXPECT_FALSE(f.m_view->IsTimerSet(TIMER_CONNECTION));
                         EXPECT_FALSE(CProtocol::Port().IsOpen());
                     }}),
    [](const ::testing::TestParamInfo<RecoveryCase> &info) { return std::string(info.param.name); });

// The question whether to take another ID runs the event loop: a request queued meanwhile (a
// poll, a dialog's) waits until the request being recovered has been sent once more.
TEST_F(Recovery, NothingGetsBetweenTheStationCheckAndTheRequestSentAgain)
{
    // A different ID is what makes the recovery ask, and so opens the gap that this test is about.
    m_emu.SetStationId(7);
    std::optional<comm::CExchangeResult> clock;
    // Queues a second request while the question is still open, after the station check and before
    // the repeat.
    m_duringConfirm = [this, &clock] {
        m_view->Controller().Enqueue(comm::Req(comm::CMD_BRR, &CProtocol::BuildBRR),
                                     [&clock](const comm::CExchangeResult &r) { clock = r; });
        // The condition is never true, so events are pumped for the full 100 ms. That gives the
        // queued request every chance to go out too early.
        PumpUntil([] { return false; }, 100);
    };
    m_emu.ClearLog();
    const comm::CExchangeResult r = Run(comm::CMD_MR, &CProtocol::BuildMR, 3);
    EXPECT_EQ(r.outcome, Outcome::Accepted);
    // Run returns when the MR is done; the BR request goes out after that and needs its own wait.
    ASSERT_TRUE(PumpUntil([&] { return clock.has_value(); }));
    EXPECT_EQ(clock->outcome, Outcome::Accepted);
    std::vector<std::string> sent;
    for (const emu::LogEntry &e : m_emu.Log()) {
        if (e.bFromHost)
            sent.push_back(e.bytes.substr(5, 2));
    }
    // BR was queued before the fifth frame was sent and must still come last. Had it slipped in,
    // it would stand between IR and the repeated MR.
    EXPECT_EQ(sent, (std::vector<std::string>{"MR", "MR", "MR", "IR", "MR", "BR"}));
}
