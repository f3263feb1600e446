/*
 * Runs CProtocol's exchanges with a controller against a scripted port and checks the result code,
 * the number of frames written, the message boxes and the state left in the view, the document and
 * the globals. Each test builds a Fixture, puts its scripted port in place, queues replies and
 * then starts an exchange; boxes that open on the way are answered by a dialog script. A table
 * covers single Transact calls with their retries, the station check and the id search. Separate
 * tests cover nested exchanges, the busy mark, clock reads and writes, and the error texts.
 * Station id, search flag and view pointer are globals, so the Fixture sets them before and resets
 * them after each test.
 */
#include "CommTestSupport.h"

#include "app/MessageDlg.h"
#include "app/QuillPCDoc.h"
#include "platform/DialogRunner.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using commtest::CScriptedPort;
using commtest::Frame;
using commtest::Show;

namespace {

using Script = std::vector<std::optional<std::string>>;
// An empty optional in a script stands for an attempt that gets no answer, as opposed to an answer
// with wrong content.
const std::optional<std::string> kSilence;

// Changes the last checksum digit, which sits just before the end byte. A '0' becomes '1' and
// anything else becomes '0', so the result differs from the input whatever the digit was. The
// frame must hold at least two bytes.
std::string WithBadChecksum(std::string frame)
{
    frame[frame.size() - 2] = frame[frame.size() - 2] == '0' ? '1' : '0';
    return frame;
}

// A refusal starts with "%" where a normal reply has "#". Code '2' from station "01" gives the
// text "%0112" inside the frame.
std::string Refusal(char code, const char *id = "01")
{
    return Frame(std::string("%") + id + "1" + code);
}

// The id goes in twice, as the sender's address and as the first two data digits: "07" gives
// "#071IR0700".
std::string IrReply(const char *id)
{
    return Frame(std::string("#") + id + "1IR" + id + "00");
}

// Comes from station 01, the id the Fixture sets, so it counts as the addressed station's answer
// until another id is adopted.
const std::string kMrReply = Frame("#011MR012080");

// A block reply: bytes from 7 on, padded with "0", its checksum taken at nChecksumAt bytes.
std::string BlockReply(const std::string &from7, int nLength, int nChecksumAt)
{
    // The start byte and "#011DR" fill indexes 0 to 6, so from7 begins at index 7.
    std::string frame = std::string(1, comm::kStx) + "#011DR" + from7;
    // Fixes the total length before the checksum is placed. "B0500" ends at index 11, so a 24-byte
    // frame gets twelve zeros after it; text beyond nLength would be cut off.
    frame.resize(static_cast<std::size_t>(nLength), '0');
    CProtocol::AppendChecksum(frame, nChecksumAt);
    // The end byte goes in after the checksum, over whatever stands at the last index.
    frame[static_cast<std::size_t>(nLength - 1)] = comm::kEtx;
    return frame;
}

// The command index is what marks this as a parameter write; the table passes the same index to
// Transact, and the two must agree.
std::string PwRequest()
{
    std::string f = CProtocol::NewRequest(comm::CMD_PW_TIMER, "PWT01");
    CProtocol::AppendChecksum(f, static_cast<int>(f.size()));
    return f;
}

// what carries the command and its operand, as in "BRT01". The checksum covers the request as
// built so far, so it has to come last.
std::string LiveRequest(const char *what, int nIndex)
{
    std::string f = CProtocol::NewRequest(nIndex, what);
    CProtocol::AppendChecksum(f, static_cast<int>(f.size()));
    return f;
}

// Declared ahead because the setup and check callbacks of a case take a Fixture, which is defined
// further down.
struct Fixture;

// One row of the table: what is sent, what the port answers, and what must be seen afterwards.
// Fields from setup on have defaults, so simple rows stop at messages.
struct TransactCase
{
    // Becomes part of the test's name, so it has to be unique in the table and made of letters and
    // digits.
    const char *name;
    // A builder rather than a finished frame, so that the request is made while the case runs,
    // after the globals have been set.
    std::function<std::string()> request;
    int nIndex;
    // Taken in order, one for each attempt that waits for an answer. Attempts beyond the end of
    // the list count as silence.
    Script replies;
    // In this table 3 is an accepted reply, 1 an empty block, 0 a failure, and 11 a live read that
    // failed while the view was online.
    int nExpected;
    // Counts all frames of the exchange: retries, station checks and search frames. A write that
    // times out counts too, so one failed write followed by a good reply gives 2.
    int nWrites;
    std::vector<int> messages; // string ids of the boxes shown, in order (0: the brand text)
    // Runs after the replies are queued and before the exchange, so it may change replies as well
    // as flags and timers.
    std::function<void(Fixture &)> setup = nullptr;
    // Runs after the common expectations, with the Fixture still alive, to look at what the
    // exchange left behind.
    std::function<void(Fixture &)> check = nullptr;
    bool bConfirm = false; // answer of the confirm box 62157
};

// The state of a connected program: station 1, port marked open, connection timer running, no
// automatic search. The document is declared before the view that points to it, so it is destroyed
// after the view.
struct Fixture
{
    Fixture()
    {
        // The id is held both here and in g_nStationId. Both start at 1, so a test can tell which
        // of the two an exchange changed.
        m_doc.m_nStationNo = 1;
        m_view = std::make_unique<CQuillPCView>();
        m_view->SetDocument(&m_doc);
        g_pCommView = m_view.get();
        g_nStationId = 1;
        g_bAutoStationSearch = 0;
        m_view->m_bPortOpen = 1;
        // The running timer is part of the connected state; tests look at it afterwards to tell a
        // kept link from a dropped one.
        m_view->SetTimer(TIMER_CONNECTION, 400);
    }
    // The globals outlive the Fixture, so they are reset here; otherwise a case that turns the
    // search on would change the ones after it. The view pointer is cleared before the view itself
    // is destroyed.
    ~Fixture()
    {
        g_pCommView = nullptr;
        g_bAutoStationSearch = 0;
        g_nStationId = 0;
        m_view->KillAllTimers();
    }

    CQuillPCDoc m_doc;
    std::unique_ptr<CQuillPCView> m_view;
    CScriptedPort m_port;
};

class TransactTable : public ::testing::TestWithParam<TransactCase>
{
};

} // namespace

TEST_P(TransactTable, EndsWithThePartsOutcome)
{
    const TransactCase &c = GetParam();
    Fixture f;
    commtest::ScopedPort scopedPort(f.m_port);
    // Queued before setup runs, because the lower-case checksum case edits the queued replies in
    // its setup.
    for (const auto &r : c.replies)
        f.m_port.m_replies.push_back(r);
    if (c.setup)
        c.setup(f);

    // Declared before the script, whose handlers keep a reference to it, so that it outlives them.
    std::vector<QString> shown;
    platform::ScopedDialogScript script;
    // Twelve handlers leave room to spare, as the longest list of boxes in the table has four. A
    // surplus box is thus still recorded and makes the comparison below fail.
    for (int i = 0; i < 12; ++i) {
        script.Then([&shown, &c](QDialog &dialog) {
            // The cast to a reference throws if some other kind of dialog opens, so an unexpected
            // dialog cannot pass as a message box.
            auto &box = dynamic_cast<CMessageBoxWindow &>(dialog);
            shown.push_back(box.Text());
            // Only the box with this template depends on bConfirm; other boxes are accepted, since
            // they just report something.
            if (box.TemplateId() == 775 && !c.bConfirm)
                dialog.reject();
            else
                dialog.accept();
        });
    }

    CProtocol protocol;
    std::string reply;
    const int result = protocol.Transact(c.request(), c.nIndex, reply);
    EXPECT_EQ(result, c.nExpected);
    EXPECT_EQ(static_cast<int>(f.m_port.m_writes.size()), c.nWrites);
    std::vector<QString> expected;
    // The ids are turned into texts after the exchange has run. An id of 0 takes the brand text
    // from the error table instead of the resources.
    for (const int id : c.messages)
        expected.push_back(id == 0 ? g_astrCommError[9] : platform::LoadResString(id));
    // Compares texts, number and order at once, so a missing, extra or repeated box fails the
    // case.
    EXPECT_EQ(shown, expected);
    if (c.check)
        c.check(f);
}

// Write counts follow from the replies. An ordinary request gets three attempts; if all stay
// silent, an "IR" station check follows, so three silences, an "IR" reply with the same id and a
// good reply make 3 + 1 + 1 = 5 writes. A block reply is checked at a length that depends on its
// content: "B051C801" goes with 41 bytes, "B051C501" and "B051T7010" with 33. A checksum looked
// for at the wrong length would turn the expected 3 into a failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransactTable,
    ::testing::Values(TransactCase{"AcceptedAtOnce", CProtocol::BuildMR, comm::CMD_MR, {kMrReply}, 3, 1, {}},
                      TransactCase{"AcceptedOnSecondAttemptAfterSilence",
                                   CProtocol::BuildMR,
                                   comm::CMD_MR,
                                   {kSilence, kMrReply},
                                   3,
                                   2,
                                   {}},
                      TransactCase{"AcceptedAfterAWriteTimeout",
                                   CProtocol::BuildMR,
                                   comm::CMD_MR,
                                   {kMrReply},
                                   3,
                                   2,
                                   {},
                                   [](Fixture &f) { f.m_port.m_nFailWrites = 1; }},
                      TransactCase{"RefusedThreeTimesEndsSilentlyAndStopsTheDownload",
                                   CProtocol::BuildCL,
                                   comm::CMD_CL,
                                   {Refusal('2'), Refusal('2'), Refusal('2')},
                                   0,
                                   3,
                                   {},
                                   [](Fixture &f) {
                                       // A download in progress needs both its flag and its timer,
                                       // so both are set for the check to see them cleared.
                                       f.m_view->m_bDownloadPending = 1;
                                       f.m_view->SetTimer(TIMER_DOWNLOAD, 400);
                                   },
                                   [](Fixture &f) {
                                       // Three refusals end the download but not the link. The
                                       // station did answer, so there is no station check, which
                                       // is why the case expects three writes and no box.
                                       EXPECT_EQ(f.m_view->m_bDownloadPending, 0);
                                       EXPECT_FALSE(f.m_view->IsTimerSet(TIMER_DOWNLOAD));
                                       EXPECT_TRUE(f.m_view->IsTimerSet(TIMER_CONNECTION));
                                       EXPECT_EQ(f.m_view->m_bPortOpen, 1);
                                   }},
                      TransactCase{"EmptyBlockCountsEvenWithAWrongChecksum",
                                   [] { return CProtocol::BuildDRB(5); },
                                   comm::CMD_DRB,
                                   {WithBadChecksum(BlockReply("B0500", 24, 24))},
                                   1,
                                   1,
                                   {}},
                      TransactCase{"CounterModeEightReplyIsCheckedAt41Bytes",
                                   [] { return CProtocol::BuildDRB(5); },
                                   comm::CMD_DRB,
                                   {BlockReply("B051C801", 41, 41)},
                                   3,
                                   1,
                                   {}},
                      TransactCase{"CounterModeFiveReplyIsCheckedAt33Bytes",
                                   [] { return CProtocol::BuildDRB(5); },
                                   comm::CMD_DRB,
                                   {BlockReply("B051C501", 33, 33)},
                                   3,
                                   1,
                                   {}},
                      TransactCase{"TwoPresetTimerReplyIsCheckedAt33Bytes",
                                   [] { return CProtocol::BuildDRB(5); },
                                   comm::CMD_DRB,
                                   {BlockReply("B051T7010", 33, 33)},
                                   3,
                                   1,
                                   {}},
                      TransactCase{"ParameterWriteGetsOneAttemptAndNothingElse",
                                   PwRequest,
                                   comm::CMD_PW_TIMER,
                                   {kSilence},
                                   0,
                                   1,
                                   {},
                                   nullptr,
                                   [](Fixture &f) {
                                       // One silent attempt ends a parameter write with neither
                                       // retry nor station check, and the link stays up: the timer
                                       // runs on and the port is not closed.
                                       EXPECT_TRUE(f.m_view->IsTimerSet(TIMER_CONNECTION));
                                       EXPECT_EQ(f.m_view->m_bPortOpen, 1);
                                       EXPECT_EQ(f.m_port.m_nCloses, 0);
                                   }},
                      TransactCase{"LiveReadWhileOnlineFailsAfterOneAttempt",
                                   [] { return LiveRequest("BRT01", comm::CMD_BRT); },
                                   comm::CMD_BRT,
                                   {kSilence},
                                   11,
                                   1,
                                   {},
                                   [](Fixture &f) { f.m_view->m_bOnline = 1; }},
                      TransactCase{"LiveCounterShortFormIsCheckedAt16Bytes",
                                   [] { return LiveRequest("BRC01", comm::CMD_BRC_LONG); },
                                   comm::CMD_BRC_LONG,
                                   {Frame("#011BR001234")},
                                   3,
                                   1,
                                   {},
                                   [](Fixture &f) { f.m_view->m_bOnline = 1; }},
                      TransactCase{"LiveCounterLongFormIsCheckedAt20Bytes",
                                   [] { return LiveRequest("BRC01", comm::CMD_BRC_LONG); },
                                   comm::CMD_BRC_LONG,
                                   {Frame("#011BR0150001234")},
                                   3,
                                   1,
                                   {},
                                   [](Fixture &f) { f.m_view->m_bOnline = 1; }},
                      TransactCase{"LiveCounterWithAWrongChecksumIsNotRetried",
                                   [] { return LiveRequest("BRC01", comm::CMD_BRC_LONG); },
                                   comm::CMD_BRC_LONG,
                                   {WithBadChecksum(Frame("#011BR001234"))},
                                   11,
                                   1,
                                   {},
                                   [](Fixture &f) { f.m_view->m_bOnline = 1; }},
                      TransactCase{"StationCheckWithTheSameIdSendsTheRequestOnceMore",
                                   CProtocol::BuildMR,
                                   comm::CMD_MR,
                                   {kSilence, kSilence, kSilence, IrReply("01"), kMrReply},
                                   3,
                                   5,
                                   {},
                                   nullptr,
                                   [](Fixture &f) {
                                       // Indexes 0 to 2 are the attempts that got no answer, so
                                       // index 3 is the station check. In a request the start
                                       // byte, "?", two id digits and "1" come first, which puts
                                       // the command at indexes 5 and 6.
                                       EXPECT_EQ(f.m_port.m_writes[3].substr(5, 2), "IR");
                                       // The id did not change, so the request is sent again byte
                                       // for byte.
                                       EXPECT_EQ(f.m_port.m_writes[4], CProtocol::BuildMR());
                                   }},
                      TransactCase{"RecoveredLinkWhoseRequestFailsAgainIsAFailure",
                                   CProtocol::BuildMR,
                                   comm::CMD_MR,
                                   {kSilence, kSilence, kSilence, IrReply("01"), kSilence},
                                   0,
                                   5,
                                   {}},
                      TransactCase{"LowerCaseChecksumsAreNeverAcceptedAndTheLinkIsDropped",
                                   CProtocol::BuildIR,
                                   comm::CMD_IR,
                                   {Frame("#011IR0900"), Frame("#011IR0900"), Frame("#011IR0900")},
                                   0,
                                   6,
                                   {IDS_CONTROLLER_NOT_FOUND},
                                   [](Fixture &f) {
                                       // The checksum of these replies is "1B"; lower its letter.
                                       for (auto &r : f.m_port.m_replies)
                                           (*r)[12] = 'b';
                                   },
                                   [](Fixture &f) {
                                       // Three rejected replies and three silent station checks
                                       // make the six writes. After them the link is dropped as a
                                       // whole: flag cleared, timer stopped and port closed once.
                                       EXPECT_EQ(f.m_view->m_bPortOpen, 0);
                                       EXPECT_FALSE(f.m_view->IsTimerSet(TIMER_CONNECTION));
                                       EXPECT_EQ(f.m_port.m_nCloses, 1);
                                   }},
                      TransactCase{"AnotherIdAdoptedOnOkIsAddressedAtOnce",
                                   CProtocol::BuildMR,
                                   comm::CMD_MR,
                                   {kSilence, kSilence, kSilence, IrReply("07"), Frame("#071MR012080")},
                                   3,
                                   5,
                                   {IDS_ADOPT_STATION},
                                   nullptr,
                                   [](Fixture &f) {
                                       // Confirming the box stores the new id in the document as
                                       // well as in the global; later requests and the saved state
                                       // would disagree if just one of them changed.
                                       EXPECT_EQ(f.m_doc.m_nStationNo, 7);
                                       EXPECT_EQ(g_nStationId, 7);
                                       // The request that failed for station 01 goes out again
                                       // with the new id at indexes 2 and 3, without the caller
                                       // having to rebuild it.
                                       EXPECT_EQ(f.m_port.m_writes[4].substr(2, 2), "07");
                                       // The id is part of the checksum, so re-addressing needs a
                                       // new one: "?011MR" carries "72", and the id 07 raises the
                                       // sum by 6 to "78". The 10 is the frame's full length:
                                       // start byte, six characters, two checksum digits and end
                                       // byte.
                                       EXPECT_TRUE(CProtocol::ChecksumMatches(f.m_port.m_writes[4], 10));
                                       EXPECT_TRUE(f.m_view->IsTimerSet(TIMER_CONNECTION));
                                   },
                                   true},
                      TransactCase{"AnotherIdCancelledClosesTheLink",
                                   CProtocol::BuildMR,
                                   comm::CMD_MR,
                                   {kSilence, kSilence, kSilence, IrReply("07")},
                                   0,
                                   4,
                                   {IDS_ADOPT_STATION},
                                   [](Fixture &f) { f.m_view->m_bOnline = 1; },
                                   [](Fixture &f) {
                                       // Declining the other id leaves the document's own id
                                       // alone, but the link is closed and online mode, switched
                                       // on in setup, ends with it.
                                       EXPECT_EQ(f.m_doc.m_nStationNo, 1);
                                       EXPECT_EQ(f.m_view->m_bPortOpen, 0);
                                       EXPECT_EQ(f.m_view->m_bOnline, 0);
                                       EXPECT_EQ(f.m_view->m_bSkipStopOnOffline, 0);
                                       EXPECT_EQ(f.m_port.m_nCloses, 1);
                                   }},
                      TransactCase{"BrandRefusalOfTheStationCheckShowsItsOwnText",
                                   CProtocol::BuildMR,
                                   comm::CMD_MR,
                                   {kSilence, kSilence, kSilence, Refusal('A'), Refusal('A'), Refusal('A')},
                                   0,
                                   6,
                                   {0, 0, 0, IDS_CONTROLLER_NOT_FOUND}},
                      TransactCase{"OtherRefusalOfTheStationCheckStopsTheUpload",
                                   CProtocol::BuildMR,
                                   comm::CMD_MR,
                                   {kSilence, kSilence, kSilence, Refusal('3')},
                                   0,
                                   4,
                                   {IDS_CTRL_ERROR_3, IDS_CONTROLLER_NOT_FOUND},
                                   [](Fixture &f) {
                                       // Flag and timer together stand for an upload in progress,
                                       // which the refusal has to end.
                                       f.m_view->m_bUploadPending = 1;
                                       f.m_view->SetTimer(TIMER_UPLOAD, 200);
                                   },
                                   [](Fixture &f) {
                                       // A refusal with code '3' ends the station check after one
                                       // attempt, hence 3 + 1 = 4 writes, and takes the pending
                                       // upload and its timer with it.
                                       EXPECT_EQ(f.m_view->m_bUploadPending, 0);
                                       EXPECT_FALSE(f.m_view->IsTimerSet(TIMER_UPLOAD));
                                   }},
                      TransactCase{"SearchIsSkippedWhenThePortIsMarkedClosed",
                                   CProtocol::BuildMR,
                                   comm::CMD_MR,
                                   {kSilence, kSilence, kSilence},
                                   0,
                                   3,
                                   {},
                                   [](Fixture &f) {
                                       g_bAutoStationSearch = 1;
                                       // With the port marked closed, neither search nor station
                                       // check follows the three attempts, so three writes and no
                                       // box are expected even though the search is switched on.
                                       f.m_view->m_bPortOpen = 0;
                                   }},
                      TransactCase{
                          "SearchAdoptsTheIdThatAnswers",
                          CProtocol::BuildMR,
                          comm::CMD_MR,
                          {kSilence, kSilence, kSilence, kSilence, kSilence, kSilence, Frame("#061MR012080")},
                          0,
                          7,
                          {},
                          [](Fixture &f) {
                              g_bAutoStationSearch = 1;
                              // The bounds are given high to low; the frames checked below show
                              // that the search still starts at 5 and goes up to 6.
                              f.m_view->m_nSearchFromId = 6;
                              f.m_view->m_nSearchToId = 5; // either order
                          },
                          [](Fixture &f) {
                              // After the three attempts at the request, id 05 gets writes 3 to 5
                              // and stays silent, then id 06 answers at write 6. That makes seven
                              // writes. The result is still 0: the search finds the station but
                              // the original request counts as failed.
                              EXPECT_EQ(f.m_port.m_writes[3].substr(2, 2), "05");
                              EXPECT_EQ(f.m_port.m_writes[6].substr(2, 2), "06");
                              EXPECT_EQ(f.m_doc.m_nStationNo, 6);
                              EXPECT_EQ(g_nStationId, 6);
                              EXPECT_EQ(f.m_view->m_bPortOpen, 1);
                              // The period must be the one the Fixture started with, so the
                              // connection goes on being polled at its usual pace after the
                              // search.
                              EXPECT_EQ(f.m_view->TimerPeriod(TIMER_CONNECTION), 400);
                          }},
                      TransactCase{"SearchWithoutAnAnswerClosesAndSaysSo",
                                   CProtocol::BuildMR,
                                   comm::CMD_MR,
                                   {kSilence, kSilence, kSilence},
                                   0,
                                   6,
                                   {IDS_CONTROLLER_NOT_FOUND},
                                   [](Fixture &f) {
                                       g_bAutoStationSearch = 1;
                                       // Equal bounds make a search of one id. It gets three
                                       // attempts, which with the three of the request itself
                                       // gives six writes.
                                       f.m_view->m_nSearchFromId = 9;
                                       f.m_view->m_nSearchToId = 9;
                                   },
                                   [](Fixture &f) {
                                       // A search that finds nobody ends like a failed station
                                       // check, with the link dropped and the port closed once.
                                       EXPECT_EQ(f.m_view->m_bPortOpen, 0);
                                       EXPECT_FALSE(f.m_view->IsTimerSet(TIMER_CONNECTION));
                                       EXPECT_EQ(f.m_port.m_nCloses, 1);
                                   }}),
    [](const ::testing::TestParamInfo<TransactCase> &info) { return std::string(info.param.name); });

namespace {

// For tests that need more than one call or a dialog handler of their own. m_scoped is declared
// after m_f, so it is destroyed while the scripted port it refers to still exists.
class TransactFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const auto &r : m_replies)
            m_f.m_port.m_replies.push_back(r);
    }
    Fixture m_f;
    Script m_replies;
    commtest::ScopedPort m_scoped{m_f.m_port};
    CProtocol m_protocol;
};

} // namespace

TEST_F(TransactFixture, NestedExchangeFromARecoveryDialogIsRefused)
{
    // The confirm box of the station check runs an event loop; a poll firing there must not put
    // its own frame on the line between the check and the re-sent request.
    for (const auto &r : Script{kSilence, kSilence, kSilence, IrReply("07"), Frame("#071MR012080")})
        m_f.m_port.m_replies.push_back(r);
    // Starts at a value the test does not expect, so that a handler that never ran cannot look
    // like a refused request.
    int nested = -1;
    std::size_t writesSeen = 0;
    bool busyInside = false;
    platform::ScopedDialogScript script;
    script.Then([&](QDialog &dialog) {
        // Recorded here and compared after the exchange, since the mark is gone again once
        // Transact returns.
        busyInside = CProtocol::IsExchangeBusy();
        writesSeen = m_f.m_port.m_writes.size();
        std::string reply;
        // A second CProtocol object, as a poll would have. Its request must be refused all the
        // same, so the busy state has to be shared between objects rather than kept in each.
        CProtocol poll;
        nested = poll.Transact(CProtocol::BuildBRR(), comm::CMD_BRR, reply);
        // Accepting adopts id 07, which lets the outer exchange go on and take the last queued
        // reply.
        dialog.accept();
    });
    std::string reply;
    EXPECT_EQ(m_protocol.Transact(CProtocol::BuildMR(), comm::CMD_MR, reply), 3);
    EXPECT_TRUE(busyInside);
    EXPECT_EQ(nested, 0);
    // Three silent attempts and one station check were on the line when the box opened. The
    // re-sent request brings the total to five, leaving no room for a nested frame.
    EXPECT_EQ(writesSeen, 4u);
    EXPECT_EQ(m_f.m_port.m_writes.size(), 5u); // the nested request never went out
    EXPECT_FALSE(CProtocol::IsExchangeBusy());
}

TEST_F(TransactFixture, ExchangeScopeMarksTheLineBusyWithoutBlockingItsOwnExchanges)
{
    m_f.m_port.m_replies.push_back(kMrReply);
    {
        // Holds the line over several exchanges, as a transfer does. Unlike an exchange started
        // from within another, one started directly under the scope goes through and returns 3.
        CExchangeScope transfer;
        EXPECT_TRUE(CProtocol::IsExchangeBusy());
        std::string reply;
        EXPECT_EQ(m_protocol.Transact(CProtocol::BuildMR(), comm::CMD_MR, reply), 3);
    }
    // The mark ends with the scope's block, not with the exchange inside it; the check before the
    // exchange shows it was set by the scope alone.
    EXPECT_FALSE(CProtocol::IsExchangeBusy());
}

TEST_F(TransactFixture, ClockReadTakesOnlyFieldsInRange)
{
    // Known valid values, so that a field left alone can be told from one overwritten with the
    // reply's digits.
    g_nClockMonth = 4;
    g_nClockDay = 9;
    // weekday 2, 13:45, year 24, month "13" and day "00": no calendar has them, both kept.
    m_f.m_port.m_replies.push_back(Frame("#011BR0213450024"
                                         "13"
                                         "00"));
    m_protocol.ReadClock();
    EXPECT_EQ(g_nClockWeekday, 2);
    EXPECT_EQ(g_nClockHour, 13);
    EXPECT_EQ(g_nClockMinute, 45);
    EXPECT_EQ(g_nClockYear, 24);
    // The fields before the month are taken although month and day are not: each field is judged
    // by itself, and a bad one does not discard the reply.
    EXPECT_EQ(g_nClockMonth, 4);
    EXPECT_EQ(g_nClockDay, 9);
    // Month "00" is not taken either.
    m_f.m_port.m_replies.push_back(Frame("#011BR0213450024"
                                         "00"
                                         "31"));
    m_protocol.ReadClock();
    EXPECT_EQ(g_nClockMonth, 4);
    // The day is now in range and is taken even though the month beside it is refused again.
    EXPECT_EQ(g_nClockDay, 31);
}

TEST_F(TransactFixture, FailedClockReadWhileOnlineChangesNothing)
{
    // Being online limits the clock read to one attempt, which the single write at the end
    // confirms.
    m_f.m_view->m_bOnline = 1;
    g_nClockHour = 7;
    m_f.m_port.m_replies.push_back(WithBadChecksum(Frame("#011BR0213450024"
                                                         "12"
                                                         "01")));
    m_protocol.ReadClock();
    // The reply holds hour 13 and is well formed but for its checksum, so a 7 here shows that
    // nothing is taken from a reply before its checksum has passed.
    EXPECT_EQ(g_nClockHour, 7);
    EXPECT_EQ(m_f.m_port.m_writes.size(), 1u);
}

TEST_F(TransactFixture, ClockWriteAddressesTheIdThatAnswered)
{
    // One-digit values on purpose: the frame must carry them padded to two digits.
    g_nClockWeekday = 1;
    g_nClockHour = 8;
    g_nClockMinute = 5;
    g_nClockYear = 25;
    g_nClockMonth = 2;
    g_nClockDay = 28;
    // WriteClock first asks for the station's id. The answer names 04 while the Fixture is set to
    // 1, so the test can see which id the write uses.
    m_f.m_port.m_replies.push_back(IrReply("04"));
    m_f.m_port.m_replies.push_back(Frame("#041BW000"));
    m_protocol.WriteClock();
    // Stops the test if the second frame is missing, because it is indexed below.
    ASSERT_EQ(m_f.m_port.m_writes.size(), 2u);
    EXPECT_EQ(g_nStationId, 4);
    // Unlike an id confirmed in the adoption box, the one read here changes the global but not the
    // document.
    EXPECT_EQ(m_f.m_doc.m_nStationNo, 1);
    const std::string &w = m_f.m_port.m_writes[1];
    // After "?041BW" and "R01" come weekday 01, hour 08, minute 05, a fixed "00", year 25, month
    // 02 and day 28. The comparison leaves out the start byte, the checksum and the end byte.
    EXPECT_EQ(w.substr(1, 23), "?041BWR0101080500250228") << Show(w);
}

TEST_F(TransactFixture, ClockWriteAfterAFailedIdReadSendsNothingMore)
{
    // Three silent attempts, then the station check finds nobody.
    platform::ScopedDialogScript script;
    // Answers the one box of this run, which says that no controller was found.
    script.Accept();
    m_protocol.WriteClock();
    // No seventh frame may follow: without an answer to the id read there is no station to address
    // the clock write to.
    EXPECT_EQ(m_f.m_port.m_writes.size(), 6u); // 3 "IR" of the exchange, 3 of the station check
    for (const std::string &w : m_f.m_port.m_writes)
        EXPECT_EQ(w.substr(5, 2), "IR");
}

TEST_F(TransactFixture, BrandRefusalTextIsNotTheIdNumberText)
{
    m_f.m_port.m_replies.push_back(kMrReply);
    std::string reply;
    // Its result does not matter here; an exchange is run first so that the error table is looked
    // at after the protocol has been used.
    m_protocol.Transact(CProtocol::BuildMR(), comm::CMD_MR, reply);
    EXPECT_EQ(g_astrCommError[9], platform::LoadResString(IDS_CTRL_ERROR_BRAND));
    EXPECT_NE(g_astrCommError[9], g_astrCommError[8]);
    // The text for error 9 is at index 8, so index 9 is easily mistaken for it. Index 9 holds the
    // brand text, the one the table above refers to with id 0.
    EXPECT_EQ(g_astrCommError[8], platform::LoadResString(IDS_CTRL_ERROR_9));
}
