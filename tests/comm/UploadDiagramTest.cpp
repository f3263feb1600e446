/*
 * Feeds hand-built controller replies to CUploadedDiagram and checks the blocks, pins and wires
 * that come out. Work goes in two stages: AddBlockRecord and AddOperandRecord first store blocks
 * whose input pins hold their peers as plain names. Complete, or CreateReferencedInputs,
 * CreateReferencedCoils and ConnectUploadedPins called one by one, then supplies blocks that were
 * only referred to and joins the pins with wires. Refused records have to leave the diagram and
 * the count of free timers as they were. The last test uses no hand-built text: it writes a whole
 * diagram over the line and compares what is read back.
 */
#include "CommTestSupport.h"
#include "emulator/ControllerEmulator.h"

#include "comm/UploadDiagram.h"
#include "model/Blocks.h"
#include "platform/Settings.h"
#include "res/resource.h"

#include <gtest/gtest.h>


namespace {

// I, Ai, Q, X, Y, H, HS-I, L, M, N, P, S, timers, counters, RTC, comparators.
COperandTable ModelTable()
{
    // Tests rely on these limits: four Q outputs make Q09 impossible, and four timers leave three
    // free after one timer record.
    return COperandTable(8, 4, 4, 4, 4, 2, 2, 2, 15, 15, 2, 1, 4, 4, 2, 2);
}

// A reply from byte 7 on, padded with "0" to its length, with ID 01 and its checksum.
std::string BlockReply(const std::string &from7, int nLength)
{
    // STX and the six characters after it fill bytes 0 to 6, so the caller's text starts at byte
    // 7.
    std::string r = std::string(1, comm::kStx) + "#011DR" + from7;
    // Padding comes before the checksum, which has to cover the zeros too. A text too long for
    // nLength would be cut here without notice.
    r.resize(static_cast<std::size_t>(nLength), '0');
    CProtocol::AppendChecksum(r, nLength);
    return r;
}

// Differs from BlockReply only in the OR command; Operand takes the length from g_anReplyLen by
// command index.
std::string OperandReply(const std::string &from7, int nLength)
{
    std::string r = std::string(1, comm::kStx) + "#011OR" + from7;
    r.resize(static_cast<std::size_t>(nLength), '0');
    CProtocol::AppendChecksum(r, nLength);
    return r;
}

// GoogleTest builds a new fixture object for each test, so every test starts with an empty upload
// and a fully free operand table.
class UploadFixture : public ::testing::Test
{
protected:
    // A failed ASSERT returns from this helper only; the calling test goes on with its next line.
    // The macro also requires the function to return void.
    void Block(const std::string &from7, int nLength)
    {
        comm::CRecordError error;
        ASSERT_TRUE(m_upload.AddBlockRecord(BlockReply(from7, nLength), &error)) << error.text.toStdString();
    }
    void Operand(const std::string &from7, int nIndex)
    {
        comm::CRecordError error;
        ASSERT_TRUE(m_upload.AddOperandRecord(
            OperandReply(from7, g_anReplyLen[static_cast<std::size_t>(nIndex)]), nIndex, &error))
            << error.text.toStdString();
    }
    const CDiagram &D() const { return m_upload.Diagram(); }
    // Null means that there is no such input pin; an open pin is found and has an empty peer. The
    // IsInput test is needed because pin names repeat within a block: a timer can have an output
    // "1" and an input "1".
    const CPinInfo *Input(const std::string &owner, const std::string &pin) const
    {
        for (const CPinInfo &p : D().m_pins) {
            if (p.m_strOwner == owner && p.m_strPin == pin && p.IsInput())
                return &p;
        }
        return nullptr;
    }
    // Counts wires from all outputs of the owner together, whichever pin they leave.
    int WiresFrom(const std::string &owner) const
    {
        int n = 0;
        for (const CWire &w : D().m_wires)
            n += w.m_strFrom == owner ? 1 : 0;
        return n;
    }
    // Counts instead of searching, so that a block created twice under one name shows up.
    int CountNamed(const std::string &name) const
    {
        int n = 0;
        for (const auto &p : D().m_items)
            n += p->m_strName == name ? 1 : 0;
        return n;
    }

    // Must stay declared before m_upload, which is constructed from it: members are initialised in
    // declaration order.
    COperandTable m_model = ModelTable();
    CUploadedDiagram m_upload{m_model};
};

} // namespace

TEST_F(UploadFixture, GateGetsItsOutputAndThreeInputsWithOnlyTheNamedOneFed)
{
    // The literals join to 14 characters: block B01, type 1 and three references of three
    // characters, blanks meaning unconnected. With the 7 bytes in front that makes 21, so three
    // zeros of padding follow.
    Block("B010"
          "1"
          "I01"
          "   "
          "   ",
          24);
    ASSERT_EQ(D().m_pins.GetCount(), 4);
    EXPECT_EQ(D().m_pins[0].m_strPin, "0");
    EXPECT_TRUE(D().m_pins[0].IsOutput());
    EXPECT_EQ(Input("B01", "1")->m_strPeer, "I01");
    EXPECT_EQ(Input("B01", "2")->m_strPeer, "");
    EXPECT_EQ(Input("B01", "3")->m_strPeer, "");
    // Ids continue after every id already there.
    EXPECT_EQ(D().m_pins[3].m_nId, 4);
}

TEST_F(UploadFixture, NotAndPulseReadOnlyTheFirstReference)
{
    // All three reference fields are filled, yet types 9 and A use the first one only. The others
    // must give neither pins nor entries in ReferencedNames.
    Block("B020"
          "9"
          "I01"
          "I02"
          "I03",
          24);
    Block("B030"
          "A"
          "I04"
          "I05"
          "I06",
          24);
    EXPECT_EQ(Input("B02", "1")->m_strPeer, "I01");
    EXPECT_EQ(Input("B02", "2"), nullptr);
    EXPECT_EQ(Input("B03", "1")->m_strPeer, "I04");
    EXPECT_EQ(m_upload.ReferencedNames(), (std::deque<std::string>{"I01", "I04"}));
}

TEST_F(UploadFixture, TimerPresetDigitsLeaveThePinOpenAndAReferenceFeedsIt)
{
    // The field after the 2 holds either digits, here 0150, or a reference such as C01 in the next
    // record. Digits are a fixed preset, so pin 2 has no peer.
    Block("B041T101  I01   20150", 31);
    EXPECT_EQ(Input("B04", "2")->m_strPeer, "");
    Block("B051T102  I01   2C01", 31);
    EXPECT_EQ(Input("B05", "2")->m_strPeer, "C01");
    // This counter arrives after the timer that refers to it. Until Complete the timer's pin keeps
    // the name C01; afterwards its peer is the block that owns counter 1, B06.
    Block("B061C101I02      000010", 33);
    m_upload.Complete();
    const CPinInfo *pPreset = Input("B05", "2");
    EXPECT_EQ(pPreset->m_strPeer, "B06");
    // m_nPeerIndex holds the id of the peer pin, not a position in the list, so it is looked up
    // with FindById.
    const CPinInfo *pSource = D().m_pins.FindById(pPreset->m_nPeerIndex);
    ASSERT_NE(pSource, nullptr);
    EXPECT_EQ(pSource->m_strOwner, "B06");
    EXPECT_EQ(pSource->m_strPin, "1");
}

TEST_F(UploadFixture, HighSpeedCounterInputNamesTheHighSpeedInput)
{
    // H02 in this input field means high-speed input 2 and is renamed HS-I02 at once; in operand
    // records H01 is the name of a different kind of block.
    Block("B071C801   H02", 41);
    EXPECT_EQ(Input("B07", "1")->m_strPeer, "HS-I02");
    m_upload.Complete();
    ASSERT_EQ(CountNamed("HS-I02"), 1);
    EXPECT_EQ(D().m_items[D().m_items.FindByName("HS-I02")]->m_nType, ITEM_HSINPUT);
    EXPECT_EQ(WiresFrom("HS-I02"), 1);
}

TEST_F(UploadFixture, ConstantsGoToOneSharedBlockEach)
{
    Block("B080"
          "1"
          "HHH"
          "LLL"
          "   ",
          24);
    Block("B090"
          "5"
          "HHH"
          "HHH"
          "LLL",
          24);
    // The pins carry the constant's block name before Complete runs, and the constants stay out of
    // ReferencedNames.
    EXPECT_EQ(Input("B08", "1")->m_strPeer, CUploadedDiagram::kHighName);
    EXPECT_EQ(Input("B09", "3")->m_strPeer, CUploadedDiagram::kLowName);
    EXPECT_TRUE(m_upload.ReferencedNames().empty());
    m_upload.Complete();
    EXPECT_EQ(CountNamed("High01"), 1);
    EXPECT_EQ(CountNamed("Low01"), 1);
    // High feeds B08 pin 1 and B09 pins 1 and 2, which makes three wires; Low feeds B08 pin 2 and
    // B09 pin 3, which makes two.
    EXPECT_EQ(WiresFrom("High01"), 3);
    EXPECT_EQ(WiresFrom("Low01"), 2);
}

TEST_F(UploadFixture, NamesAreListedOnceAndValueReferencesNever)
{
    Block("B010"
          "1"
          "I01"
          "I01"
          "   ",
          24);
    Block("B020"
          "9"
          "I01"
          "   "
          "   ",
          24);
    // I02 is an ordinary input reference and is listed; T01, A03 and C02 stand in value fields and
    // are not.
    Block("B031G101I02T01A03C02", 31);
    EXPECT_EQ(m_upload.ReferencedNames(), (std::deque<std::string>{"I01", "I02"}));
}

TEST_F(UploadFixture, ThreeGatesOnOneInputGiveOneInputBlockAndThreeWires)
{
    // The text stops after the first reference, so the other two fields are filled with padding
    // zeros. Type 9 does not read them.
    Block("B010"
          "9"
          "I01",
          24);
    Block("B020"
          "9"
          "I01",
          24);
    Block("B030"
          "9"
          "I01",
          24);
    m_upload.Complete();
    EXPECT_EQ(CountNamed("I01"), 1);
    EXPECT_EQ(WiresFrom("I01"), 3);
    EXPECT_EQ(D().m_wires.GetCount(), 3);
}

TEST_F(UploadFixture, AnalogValueReferenceCreatesTheAnalogInput)
{
    Block("B011T101  I01   2A02", 31);
    // Creates blocks for I01 and for A02, which is named Ai02 in the diagram, although value
    // references do not appear in ReferencedNames.
    m_upload.CreateReferencedInputs();
    const int n = D().m_items.FindByName("Ai02");
    ASSERT_GE(n, 0);
    // I01 came first: the analog input is the second input block created.
    EXPECT_EQ(D().m_items[n]->m_nX, 300);
    EXPECT_EQ(D().m_items[n]->m_nY, 350);
    m_upload.ConnectUploadedPins();
    EXPECT_EQ(Input("B01", "2")->m_strPeer, "Ai02");
    EXPECT_EQ(WiresFrom("Ai02"), 1);
    // Group indexes start at 0, so Ai02 is index 1.
    EXPECT_TRUE(m_upload.OperandTable().Group(KIND_AI).IsUsed(1));
}

TEST_F(UploadFixture, SecondNumberOfATwoTimeTimerFeedsAPreset)
{
    // T7 is followed by two timer numbers, 02 and 03, so this one block answers to both T02 and
    // T03.
    Block("B011T70203"
          "I01"
          "2"
          "0010"
          "3"
          "0005",
          33);
    Block("B021C101I02      T03", 33);
    m_upload.Complete();
    const CPinInfo *pPreset = Input("B02", "4");
    ASSERT_NE(pPreset, nullptr);
    EXPECT_EQ(pPreset->m_strPeer, "B01");
    // T03 is the block's second number, so the preset is fed from output pin 2 of B01.
    EXPECT_EQ(D().m_pins.FindById(pPreset->m_nPeerIndex)->m_strPin, "2");
}

TEST_F(UploadFixture, ValueReferenceToAMissingTimerStaysOpen)
{
    Block("B021C101I02      T07", 33);
    m_upload.Complete();
    // No record owns timer 7, so the pin keeps the unresolved name and peer pin 0. Complete still
    // finishes.
    const CPinInfo *pPreset = Input("B02", "4");
    EXPECT_EQ(pPreset->m_strPeer, "T07");
    EXPECT_EQ(pPreset->m_nPeerPin, 0);
}

TEST_F(UploadFixture, MarkerReadButNotWrittenIsCreatedWithAnOpenInput)
{
    Block("B010"
          "9"
          "M05",
          24);
    m_upload.CreateReferencedInputs();
    // M05 is read by B01 but has no operand record of its own, so this step has to create it. With
    // no record there is no source either, which leaves its input open.
    m_upload.CreateReferencedCoils();
    const int n = D().m_items.FindByName("M05");
    ASSERT_GE(n, 0);
    EXPECT_EQ(D().m_items[n]->m_nType, ITEM_MARKER);
    EXPECT_EQ(D().m_items[n]->m_nX, 100);
    EXPECT_EQ(D().m_items[n]->m_nY, 200);
    m_upload.ConnectUploadedPins();
    EXPECT_EQ(Input("M05", "1")->m_strPeer, "");
    EXPECT_EQ(WiresFrom("M05"), 1);
}

TEST_F(UploadFixture, OutputsBeyondTheModelEndTheCoilStep)
{
    // The model has four Q outputs: all are taken by records.
    for (const char *q : {"Q01I01", "Q02I01", "Q03I01", "Q04I01"})
        Operand(q, comm::CMD_OR_Q);
    // The names are taken in order: Q01 already has its block, Q09 is past the model's four
    // outputs and ends the step. M01 is therefore not created, although the model has room for it.
    Block("B010"
          "1"
          "Q01"
          "Q09"
          "M01",
          24);
    m_upload.CreateReferencedInputs();
    m_upload.CreateReferencedCoils();
    EXPECT_EQ(CountNamed("Q09"), 0);
    EXPECT_EQ(CountNamed("M01"), 0); // after the output that stopped the step
}

TEST_F(UploadFixture, OperandRecordsBecomeBlocksWithTheirSource)
{
    // The marker names B01 as its source before B01 has been read; the name is matched to the
    // block in Complete.
    Operand("M0AB01", comm::CMD_OR_M);
    Operand("H01I02"
            "1" +
                std::string(48, 'x'),
            comm::CMD_OR_H);
    Block("B010"
          "9"
          "I01",
          24);
    m_upload.Complete();
    EXPECT_EQ(Input("M0A", "1")->m_strPeer, "B01");
    EXPECT_EQ(Input("H01", "1")->m_strPeer, "I02");
    EXPECT_EQ(WiresFrom("B01"), 1);
    // Marker numbers are hexadecimal: 0A is 10, which is index 9.
    EXPECT_TRUE(m_upload.OperandTable().Group(KIND_M).IsUsed(9));
}

// The name becomes part of the test's name, so it must be unique and made of letters, digits or
// underscores. The reply is complete with its checksum, so the refusal comes from its content.
struct RefusedRecord
{
    const char *name;
    std::string reply;
};

class RefusedRecords : public ::testing::TestWithParam<RefusedRecord>
{
};

TEST_P(RefusedRecords, ChangeNothing)
{
    const COperandTable model = ModelTable();
    CUploadedDiagram upload(model);
    comm::CRecordError error;
    // This accepted record takes block name B01 and timer 1, which the first two refused cases
    // then collide with.
    ASSERT_TRUE(upload.AddBlockRecord(BlockReply("B011T101  I01   20150", 31), &error));
    const int nItems = upload.Diagram().m_items.GetCount();
    const int nPins = upload.Diagram().m_pins.GetCount();
    EXPECT_FALSE(upload.AddBlockRecord(GetParam().reply, &error));
    EXPECT_EQ(error.nStringId, IDS_RECORD_INVALID);
    EXPECT_EQ(upload.Diagram().m_items.GetCount(), nItems);
    EXPECT_EQ(upload.Diagram().m_pins.GetCount(), nPins);
    // Four timers less the one accepted. Some refused records name a timer that is still free,
    // such as T102 with the unknown reference K01, and they must not use it up.
    EXPECT_EQ(upload.OperandTable().m_timers.m_nFree, 3);
}

// Apart from its one fault each record is acceptable: the repeated B01 comes with a free timer,
// and the repeated timer 1 with a new block name.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedRecords,
    ::testing::Values(RefusedRecord{"SameBlockNameTwice", BlockReply("B011T102  I01   20150", 31)},
                      RefusedRecord{"TimerNumberTaken", BlockReply("B021T101  I01   20150", 31)},
                      RefusedRecord{"SourceThatCannotExist", BlockReply("B030"
                                                                        "1"
                                                                        "Z01",
                                                                        24)},
                      RefusedRecord{"ValueReferenceToNoKind", BlockReply("B041T102  I01   2K01", 31)},
                      RefusedRecord{"SecondNumberEqualsTheFirst", BlockReply("B051T70303"
                                                                             "I01"
                                                                             "2"
                                                                             "0010"
                                                                             "3"
                                                                             "0005",
                                                                             33)}),
    [](const ::testing::TestParamInfo<RefusedRecord> &info) { return std::string(info.param.name); });

// ---- a known program through the line and back --------------------------------------------------

TEST(UploadThroughTheLine, RebuildsTheBlocksPinsAndWiresOfAWrittenProgram)
{
    const commtest::ControllerOnTheLine line;
    ASSERT_TRUE(line.IsOpen());

    // I01 and the constant High feed an AND; its output and timer T2's value feed a counter
    // whose output drives Q01.
    CDiagram source;
    // The return type is spelled out because a lambda would otherwise deduce a value, not a
    // reference. Callers set fields on the block through it after the diagram has taken ownership.
    const auto add = [&source](std::unique_ptr<CItemBase> p, const std::string &name,
                               const std::vector<std::string> &outs, int nInputs) -> CItemBase & {
        return commtest::AddViewBlock(source, std::move(p), name, outs, nInputs);
    };
    const auto wire = [&source](const std::string &from, const std::string &pinFrom, const std::string &to,
                                int nPin) { commtest::WireViewBlocks(source, from, to, nPin, pinFrom); };
    add(std::make_unique<CInput>(), "I01", {"0"}, 0);
    add(std::make_unique<CHighInput>(), "High01", {"0"}, 0);
    add(std::make_unique<CAnd>(), "B01", {"0"}, 3);
    // A cast to a reference throws std::bad_cast on a wrong type, so there is no null to check.
    auto &timer = dynamic_cast<CTimer &>(add(std::make_unique<CTimer>(), "B02", {"0", "1"}, 2));
    timer.m_nNumber = 2;
    timer.m_nTimeBase1 = 1;
    timer.m_fPreset1 = 3.5f;
    auto &counter = dynamic_cast<CCounter &>(add(std::make_unique<CCounter>(), "B03", {"0", "1"}, 4));
    counter.m_nNumber = 1;
    add(std::make_unique<COutput>(), "Q01", {"0"}, 1);
    wire("I01", "0", "B01", 1);
    wire("High01", "0", "B01", 2);
    wire("I01", "0", "B02", 1);
    wire("B01", "0", "B03", 1);
    // Output 1 of the timer carries its value, and input 4 of the counter is its preset, so this
    // wire has to survive the trip as a value reference.
    wire("B02", "1", "B03", 4);
    wire("B03", "0", "Q01", 1);

    const COperandTable model = ModelTable();
    CUploadedDiagram upload(model);
    // A fatal failure inside the helper would only return from the helper; the macro ends this
    // test as well, before an incomplete upload is examined.
    ASSERT_NO_FATAL_FAILURE(commtest::WriteAndReadBack(source, 5, 4, upload));

    const CDiagram &d = upload.Diagram();
    std::vector<std::string> names;
    for (const auto &p : d.m_items)
        names.push_back(p->m_strName);
    // Sorted because the order in which blocks are created is not part of what is checked.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B01", "B02", "B03", "High01", "I01", "Q01"}));
    const auto peerOf = [&d](const std::string &owner, const std::string &pin) {
        for (const CPinInfo &p : d.m_pins) {
            if (p.m_strOwner == owner && p.m_strPin == pin && p.IsInput())
                return p.m_strPeer;
        }
        // Tells a missing pin from an open one, whose peer is the empty string.
        return std::string("?");
    };
    EXPECT_EQ(peerOf("B01", "1"), "I01");
    EXPECT_EQ(peerOf("B01", "2"), "High01");
    EXPECT_EQ(peerOf("B01", "3"), "");
    EXPECT_EQ(peerOf("B02", "1"), "I01");
    EXPECT_EQ(peerOf("B03", "1"), "B01");
    EXPECT_EQ(peerOf("B03", "4"), "B02");
    EXPECT_EQ(peerOf("Q01", "1"), "B03");
    // One wire for each of the six wire calls above.
    EXPECT_EQ(d.m_wires.GetCount(), 6);
    const auto &t = dynamic_cast<const CTimer &>(*d.m_items[d.m_items.FindByName("B02")]);
    EXPECT_FLOAT_EQ(t.m_fPreset1, 3.5f);
    EXPECT_EQ(t.m_nNumber, 2);
    // The program's own diagram was only read.
    EXPECT_EQ(source.m_items.GetCount(), 6);
}
