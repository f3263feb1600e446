// Programming a diagram from the panel keys: key sequences that build, rewire and walk blocks,
// each checked in the blocks, pin records and wires of the diagram it leaves.
#include "PanelKeysFixture.h"

#include "app/ProjectFile.h"
#include "comm/ProgramImage.h"
#include "model/Blocks.h"
#include "model/DiagramSupport.h"

#include <algorithm>
#include <set>
#include <tuple>

namespace {

using namespace paneltest;
using namespace projectfile;

class ProgramKeys : public PanelKeys
{
protected:
    // The main menu, then its first line: the page of output Q01.
    void StartProgramming() { Press({Back, Ok}); }

    // Starts a source change at the cursor's input, steps the class and confirms it.
    void ChooseClass(int nClass)
    {
        Press({Select});
        for (int k = 0; k < nClass; ++k)
            Press({Plus});
        Press({Ok});
    }

    // The source of an input as the diagram's pin records hold it; "-" when the pin is missing.
    std::string Source(const std::string &owner, const std::string &pin) const
    {
        for (const CPinInfo &record : m_diagram.m_pins) {
            if (record.IsInput() && record.m_strOwner == owner && record.m_strPin == pin)
                return record.m_strPeer;
        }
        return "-";
    }

    std::set<std::string> Names() const
    {
        std::set<std::string> names;
        for (const auto &pItem : m_diagram.m_items)
            names.insert(pItem->m_strName);
        return names;
    }

    // Every wire as (from, to, input pin number).
    std::set<std::tuple<std::string, std::string, std::string>> Wires() const
    {
        std::set<std::tuple<std::string, std::string, std::string>> wires;
        for (const CWire &wire : m_diagram.m_wires) {
            const CPinInfo *pTo = m_diagram.m_pins.FindById(wire.m_nToPin);
            const CPinInfo *pFrom = m_diagram.m_pins.FindById(wire.m_nFromPin);
            EXPECT_NE(pFrom, nullptr);
            EXPECT_NE(pTo, nullptr);
            if (pFrom != nullptr && pTo != nullptr)
                wires.insert({pFrom->m_strOwner, pTo->m_strOwner, pTo->m_strPin});
        }
        return wires;
    }

    const CItemBase *Block(const std::string &name) const
    {
        return m_diagram.m_items.GetAt(m_diagram.m_items.FindByName(name));
    }

    // Q01 <- B01 = AND(I01, I02), entirely from the keys.
    void BuildAndOfTwoInputs()
    {
        StartProgramming();
        Press({Left});       // Q01's input
        ChooseClass(1);      // a new gate on it
        Press({Left});       // the gate's first input
        ChooseClass(0);      // an operand
        Press({Plus, Ok});   // I01
        Press({Minus});      // the second input
        ChooseClass(0);
        Press({Plus, Right, Plus, Ok}); // I01, then its number up to I02
    }
};

TEST_F(ProgramKeys, ANewDiagramShowsQ01WithNop)
{
    StartProgramming();
    EXPECT_EQ(m_panel.m_nLcdMenuPage, 1);
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    EXPECT_EQ(m_panel.m_nLcdCursor, 28);
    EXPECT_EQ(Cells(28, 3), Text("Q01"));
    EXPECT_EQ(Cells(24, 3), Text("Nop"));
    EXPECT_TRUE(m_diagram.m_items.IsEmpty()) << "nothing is committed by looking";
}

TEST_F(ProgramKeys, BuildsAnAndOfTwoInputsIntoQ01)
{
    BuildAndOfTwoInputs();
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    ASSERT_NE(Block("B01"), nullptr);
    EXPECT_EQ(Block("B01")->m_nType, ITEM_AND);
    EXPECT_EQ(Names(), (std::set<std::string>{"Q01", "B01", "I01", "I02"}));
    EXPECT_EQ(Source("Q01", "1"), "B01");
    EXPECT_EQ(Source("B01", "1"), "I01");
    EXPECT_EQ(Source("B01", "2"), "I02");
    EXPECT_EQ(Source("B01", "3"), "");
    using W = std::tuple<std::string, std::string, std::string>;
    EXPECT_EQ(Wires(), (std::set<W>{W{"I01", "B01", "1"}, W{"I02", "B01", "2"}, W{"B01", "Q01", "1"}}));
    EXPECT_TRUE(m_diagram.CheckDiagram());
    EXPECT_TRUE(m_panel.m_bPanelEdited);
    EXPECT_GT(m_host.m_nModified, 0);
    // The page shows the gate with its sources and the output it feeds.
    EXPECT_EQ(Cells(12, 3), Text("I01"));
    EXPECT_EQ(Cells(24, 3), Text("I02"));
    EXPECT_EQ(Cells(33, 3), Text("Q01"));
}

TEST_F(ProgramKeys, PlacesATimerAndChoosesItsMode)
{
    StartProgramming();
    Press({Left});
    ChooseClass(2);
    EXPECT_EQ(m_panel.m_nPanelEditState, 1);
    EXPECT_EQ(m_panel.m_nLcdCursor, 9);
    Press({Plus}); // mode 1
    Press({Ok});
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    const auto *pTimer = dynamic_cast<const CTimer *>(Block("B01"));
    ASSERT_NE(pTimer, nullptr);
    EXPECT_EQ(pTimer->m_nMode, 1);
    EXPECT_EQ(pTimer->m_nInputCount, 5) << "the editor's count: two outputs, three inputs";
    EXPECT_EQ(pTimer->m_nNumber, 1);
    EXPECT_EQ(Source("Q01", "1"), "B01") << "the new timer feeds the input it was placed on";
    EXPECT_EQ(Source("B01", "2"), "");
    EXPECT_EQ(Source("B01", "3"), "") << "a mode-1 timer's preset input, open";
    EXPECT_EQ(Source("B01", "4"), "-");
    using W = std::tuple<std::string, std::string, std::string>;
    EXPECT_EQ(Wires(), (std::set<W>{W{"B01", "Q01", "1"}}));
    EXPECT_TRUE(m_diagram.CheckDiagram());
}

TEST_F(ProgramKeys, ATimerPlacedOnAWiredInputTakesItsSource)
{
    StartProgramming();
    Press({Left});
    ChooseClass(0);
    Press({Plus, Ok}); // Q01 <- I01
    ChooseClass(2);    // a timer between them
    Press({Plus, Plus, Ok}); // mode 2
    EXPECT_EQ(Source("Q01", "1"), "B01");
    EXPECT_EQ(Source("B01", "1"), "I01");
    const auto *pTimer = dynamic_cast<const CTimer *>(Block("B01"));
    ASSERT_NE(pTimer, nullptr);
    EXPECT_EQ(pTimer->m_nMode, 2);
}

TEST_F(ProgramKeys, AModeChangeKeepsTheTimersOwnSources)
{
    StartProgramming();
    Press({Left});
    ChooseClass(0);
    Press({Plus, Ok}); // Q01 <- I01
    ChooseClass(2);
    Press({Ok});       // Q01 <- B01 (timer, mode 0) <- I01
    Press({Left});
    ChooseClass(0);
    Press({Minus, Ok}); // the timer's trigger open again
    ASSERT_EQ(Source("B01", "1"), "");
    Press({Right, Select, Plus, Ok}); // mode 1
    const auto *pTimer = dynamic_cast<const CTimer *>(Block("B01"));
    ASSERT_NE(pTimer, nullptr);
    EXPECT_EQ(pTimer->m_nMode, 1);
    EXPECT_EQ(Source("B01", "1"), "") << "an earlier input change leaves no source behind";
    EXPECT_EQ(Source("Q01", "1"), "B01");
}

TEST_F(ProgramKeys, ATimersParameterPageOpensFromItsPageAndReturnsThere)
{
    StartProgramming();
    Press({Left});
    ChooseClass(2);
    Press({Ok});          // a timer in mode 0 on Q01
    Press({Left, Plus});  // its input, then the parameter cell
    ASSERT_EQ(m_panel.m_nLcdCursor, 36);
    Press({Ok});
    EXPECT_EQ(m_panel.m_nLcdMenuPage, 2);
    EXPECT_TRUE(m_panel.m_bParamFromProgram);
    EXPECT_EQ(m_panel.m_nPanelItem, Block("B01"));
    Press({Back});
    EXPECT_EQ(m_panel.m_nLcdMenuPage, 1);
    EXPECT_EQ(m_panel.m_nLcdCursor, 9);
    EXPECT_EQ(Cells(9, 3), Text("B01"));
    EXPECT_EQ(Cells(33, 3), Text("Q01"));
}

TEST_F(ProgramKeys, RewiresAnInput)
{
    StartProgramming();
    Press({Left});
    ChooseClass(0);
    Press({Plus, Ok}); // Q01 <- I01
    ASSERT_EQ(Source("Q01", "1"), "I01");
    ChooseClass(0);
    EXPECT_EQ(Cells(24, 3), Text("I01")) << "the change starts from the present source";
    Press({Plus, Plus, Plus, Plus}); // X, Q, Y, M
    Press({Right, Plus, Plus, Ok});  // M03
    EXPECT_EQ(Source("Q01", "1"), "M03");
    EXPECT_EQ(Names(), (std::set<std::string>{"Q01", "M03"})) << "I01 serves nothing any more";
    using W = std::tuple<std::string, std::string, std::string>;
    EXPECT_EQ(Wires(), (std::set<W>{W{"M03", "Q01", "1"}}));
}

TEST_F(ProgramKeys, BackDropsAnOpenChange)
{
    StartProgramming();
    Press({Left});
    ChooseClass(0);
    Press({Plus, Ok}); // Q01 <- I01
    ChooseClass(0);
    Press({Plus, Plus, Back});
    EXPECT_EQ(m_panel.m_nPanelEditState, 0);
    EXPECT_EQ(Source("Q01", "1"), "I01");
    EXPECT_EQ(Cells(24, 3), Text("I01"));
}

TEST_F(ProgramKeys, WalksIntoTheFeedingBlockAndBack)
{
    BuildAndOfTwoInputs();
    Press({Right}); // from the gate's input to its number
    Press({Right}); // up to Q01
    EXPECT_EQ(m_panel.m_nPanelItem, Block("Q01"));
    EXPECT_EQ(m_panel.m_nLcdCursor, 28);
    EXPECT_TRUE(m_panel.m_panelPath.empty());
    Press({Left});  // Q01's input
    Press({Left});  // into B01
    EXPECT_EQ(m_panel.m_nPanelItem, Block("B01"));
    EXPECT_EQ(m_panel.m_nLcdCursor, 9);
    EXPECT_EQ(m_panel.m_panelPath, std::deque<std::string>{"Q01"});
    Press({Left, Left}); // I01 is an input point: nothing to walk into
    EXPECT_EQ(m_panel.m_nPanelItem, Block("B01"));
}

TEST_F(ProgramKeys, ChangesTheGateTypeThroughItsRing)
{
    BuildAndOfTwoInputs();
    Press({Right});         // the gate's number cell
    Press({Select});        // its type
    Press({Plus, Plus, Plus, Plus}); // AND edge, NAND, NAND edge, OR
    EXPECT_EQ(Cells(9, 3), Text("B01"));
    Press({Ok});
    ASSERT_NE(Block("B01"), nullptr);
    EXPECT_EQ(Block("B01")->m_nType, ITEM_OR);
    EXPECT_EQ(m_diagram.m_items.GetCount(), 4);
    EXPECT_EQ(Source("B01", "1"), "I01") << "the new type keeps the sources";
    EXPECT_EQ(Source("B01", "2"), "I02");
    EXPECT_EQ(Source("Q01", "1"), "B01");
    EXPECT_TRUE(m_diagram.CheckDiagram());
}

TEST_F(ProgramKeys, OwnOperandStepsThroughTheKindsTheModelHas)
{
    StartProgramming();
    // Model flags without L and P: Q, Y, M, N, H, S and back to Q; the number restarts at 1.
    std::vector<std::string> shown;
    for (int k = 0; k < 6; ++k) {
        Press({Plus});
        shown.push_back(m_panel.m_nPanelItem->m_strName);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"Y01", "M01", "N01", "H01", "S01", "Q01"}));
    Press({Right, Plus, Plus});
    EXPECT_EQ(m_panel.m_nPanelItem->m_strName, "Q03");
    Press({Minus, Minus, Minus});
    EXPECT_EQ(m_panel.m_nPanelItem->m_strName, "Q08") << "the number wraps at the model's count";
    EXPECT_EQ(Cells(28, 3), Text("Q08"));
}

TEST_F(ProgramKeys, ALoopBuiltFromTheKeysDoesNotStopTheEvaluator)
{
    BuildAndOfTwoInputs();
    Press({Minus}); // from the second input to the third
    ASSERT_EQ(m_panel.m_nLcdCursor, 36);
    ChooseClass(3); // an existing function block: the gate itself
    Press({Ok});
    ASSERT_EQ(Source("B01", "3"), "B01");
    EXPECT_FALSE(m_diagram.FindFeedbackLoop().empty());
    m_sim.Enter();
    for (const char *name : {"I01", "I02"})
        const_cast<CItemBase *>(Block(name))->m_nState = 1;
    m_sim.Step();
    m_sim.Step();
    // The loop is cut where it closes: the gate reads its own previous state, which starts off.
    EXPECT_EQ(Block("Q01")->m_nState, 0);
    m_sim.Leave();
}

// A host whose project has a small controller model.
class SmallModelHost final : public panel::CPanelHost
{
public:
    bool IsSimulating() const override { return false; }
    bool IsOnline() const override { return false; }
    bool IsRunning() const override { return false; }
    void StartTimer(int, bool) override {}
    void StopTimer(int) override {}
    void SetPanelCursor(int) override {}
    void MarkModified() override {}
    void Repaint() override {}
    int ModelFlags() const override { return 0x20 | 0x04; }
    CModelInfo ModelCounts() const override { return m_model; }
    CModelInfo m_model = panel::BiggestModel();
};

TEST(ProgramKeysModel, KindsTheModelDoesNotHaveAreNotOffered)
{
    CDiagram diagram;
    CSimulator sim(diagram);
    SmallModelHost host;
    host.m_model.m_nY = 0;
    host.m_model.m_nH = 0;
    host.m_model.m_nTimers = 1;
    CFrontPanel panel(diagram, sim, &host);
    for (const int key : {Back, Ok})
        panel.RunKey(key, 0, {});
    std::vector<std::string> shown;
    for (int k = 0; k < 6; ++k) {
        panel.RunKey(Plus, 0, {});
        shown.push_back(panel.m_nPanelItem->m_strName);
    }
    // L and P by the model's flags; no Y and no HMI on this model.
    EXPECT_EQ(shown, (std::vector<std::string>{"M01", "N01", "L01", "P01", "S01", "Q01"}));

    // With one timer, mode 6 (which takes two timer numbers) is not offered.
    panel.RunKey(Left, 0, {});
    for (const int key : {Select, Plus, Plus, Ok})
        panel.RunKey(key, 0, {});
    std::vector<int> modes;
    for (int k = 0; k < 6; ++k) {
        panel.RunKey(Plus, 0, {});
        modes.push_back(diagram::ItemMode(panel.m_nPanelItem));
    }
    EXPECT_EQ(modes, (std::vector<int>{1, 2, 3, 4, 5, 0}));
}

// ===== Blocks built or changed from the keys are the editor's blocks =====

// The pins of a block as (number, direction), sorted.
std::vector<std::pair<std::string, int>> PinsOf(const CDiagram &diagram, const std::string &owner)
{
    std::vector<std::pair<std::string, int>> pins;
    for (const CPinInfo &pin : diagram.m_pins)
        if (pin.m_strOwner == owner)
            pins.emplace_back(pin.m_strPin, pin.m_nDirection);
    std::sort(pins.begin(), pins.end());
    return pins;
}

// The output pin an input reads: "0" the on/off output, "1" a timer's or counter's value; "-"
// when it reads none.
std::string SourcePin(const CDiagram &diagram, const std::string &owner, const std::string &pin)
{
    const int n = diagram::FindOwnPin(diagram.m_pins, owner, pin, 0);
    const CPinInfo *pOut = n < 0 ? nullptr : diagram.m_pins.FindById(diagram.m_pins[n].m_nPeerIndex);
    return pOut != nullptr && pOut->IsOutput() ? pOut->m_strPin : "-";
}

bool Downloads(const CDiagram &diagram, std::string &error)
{
    comm::CRecordError failure;
    std::array<comm::Glyph32, 40> glyphs{};
    const auto image =
        comm::BuildProgramImage(diagram.m_items, diagram.m_pins, glyphs, CProjectHeader{}.analogSettings, 1, 0, &failure);
    error = failure.text.toStdString();
    return image.has_value();
}

TEST_F(ProgramKeys, AModeChangeFromTheKeysMovesThePinsAndWiresAsTheEditorDoes)
{
    // Q01 <- editor timer B01 (mode 0: trigger I01, preset Ai01); counter B02 reads the
    // timer's value as its preset and drives Q02.
    AddEditorBlock(ITEM_INPUT, "I01");
    AddEditorBlock(ITEM_INPUT, "I02");
    AddEditorBlock(ITEM_AINPUT, "Ai01");
    AddEditorBlock(ITEM_TIMER, "B01", 0, 1);
    AddEditorBlock(ITEM_COUNTER, "B02", 0, 1);
    AddEditorBlock(ITEM_OUTPUT, "Q01");
    AddEditorBlock(ITEM_OUTPUT, "Q02");
    Connect("I01", "0", "B01", "1");
    Connect("Ai01", "0", "B01", "2");
    Connect("B01", "0", "Q01", "1");
    Connect("I02", "0", "B02", "1");
    Connect("B01", "1", "B02", "4");
    Connect("B02", "0", "Q02", "1");
    ASSERT_TRUE(m_diagram.CheckDiagram());

    StartProgramming();
    Press({Left, Left}); // Q01's input, then into the timer
    ASSERT_EQ(m_panel.m_nPanelItem, Block("B01"));
    Press({Select, Plus, Ok}); // mode 1
    const auto *pTimer = dynamic_cast<const CTimer *>(Block("B01"));
    ASSERT_NE(pTimer, nullptr);
    EXPECT_EQ(pTimer->m_nMode, 1);
    EXPECT_EQ(pTimer->m_nInputCount, 5);
    using P = std::pair<std::string, int>;
    EXPECT_EQ(PinsOf(m_diagram, "B01"), (std::vector<P>{{"0", 1}, {"1", 0}, {"1", 1}, {"2", 0}, {"3", 0}}));
    EXPECT_EQ(Source("B01", "1"), "I01");
    EXPECT_EQ(Source("B01", "2"), "") << "the new logic input starts open";
    EXPECT_EQ(Source("B01", "3"), "Ai01") << "the preset keeps its source on its new pin";
    EXPECT_EQ(Source("B02", "4"), "B01");
    EXPECT_EQ(SourcePin(m_diagram, "B02", "4"), "1") << "the counter still reads the timer's value";
    EXPECT_EQ(SourcePin(m_diagram, "Q01", "1"), "0");
    using W = std::tuple<std::string, std::string, std::string>;
    EXPECT_EQ(Wires(), (std::set<W>{W{"I01", "B01", "1"}, W{"Ai01", "B01", "3"}, W{"B01", "Q01", "1"},
                                    W{"I02", "B02", "1"}, W{"B01", "B02", "4"}, W{"B02", "Q02", "1"}}));
    EXPECT_TRUE(m_diagram.CheckDiagram());
    std::string error;
    EXPECT_TRUE(Downloads(m_diagram, error)) << error;
}

TEST_F(ProgramKeys, ATimerBuiltFromTheKeysHasTheEditorsPinsAndTakesAnAnalogPreset)
{
    StartProgramming();
    Press({Left});
    ChooseClass(2);
    Press({Ok}); // Q01 <- B01, a timer in mode 0
    const auto *pTimer = dynamic_cast<const CTimer *>(Block("B01"));
    ASSERT_NE(pTimer, nullptr);
    EXPECT_EQ(pTimer->m_nInputCount, 4);
    using P = std::pair<std::string, int>;
    EXPECT_EQ(PinsOf(m_diagram, "B01"), (std::vector<P>{{"0", 1}, {"1", 0}, {"1", 1}, {"2", 0}}));
    // The A1 reference a parameter page or an HMI line gives the preset.
    m_diagram.ConnectValueSource(const_cast<CItemBase *>(Block("B01")), 2, ITEM_AINPUT, 1);
    m_diagram.ResolveWireEnds();
    EXPECT_EQ(Source("B01", "2"), "Ai01");
    using W = std::tuple<std::string, std::string, std::string>;
    EXPECT_EQ(Wires(), (std::set<W>{W{"Ai01", "B01", "2"}, W{"B01", "Q01", "1"}}));
    EXPECT_TRUE(m_diagram.CheckDiagram());
    std::string error;
    EXPECT_TRUE(Downloads(m_diagram, error)) << error;
}

TEST_F(ProgramKeys, AComparatorsOpenReferenceStaysItsOwnValueAfterAModeChange)
{
    // Editor comparator B01 in mode 3: input Ai01 on pin 2, its reference (pin 3) a constant.
    AddEditorBlock(ITEM_INPUT, "I01");
    AddEditorBlock(ITEM_AINPUT, "Ai01");
    AddEditorBlock(ITEM_ANALOG_COMPARE, "B01", 3, 1);
    AddEditorBlock(ITEM_OUTPUT, "Q01");
    Connect("I01", "0", "B01", "1");
    Connect("Ai01", "0", "B01", "2");
    Connect("B01", "0", "Q01", "1");
    StartProgramming();
    Press({Left, Left});
    ASSERT_EQ(m_panel.m_nPanelItem, Block("B01"));
    Press({Select, Plus, Ok}); // mode 4
    ASSERT_EQ(diagram::ItemMode(Block("B01")), 4);
    EXPECT_EQ(Source("B01", "2"), "Ai01");
    EXPECT_EQ(Source("B01", "3"), "") << "the reference is not an analog input";
    EXPECT_TRUE(m_diagram.CheckDiagram());
    std::string error;
    EXPECT_TRUE(Downloads(m_diagram, error)) << error;
}

// Mode 6 runs two timers: the keys offer it to a timer only while the model has a number free for
// its second one, counting the number the timer already holds.
TEST_F(ProgramKeys, ModeSixIsOfferedOnlyWhileASecondTimerNumberIsFree)
{
    struct Case
    {
        const char *name;
        int timers;     // the model's timer numbers
        int others;     // timers of the diagram besides B01 (numbers 2, 3, ...)
        bool bOffered;
    };
    for (const Case c : {Case{"one number free", 3, 1, true}, Case{"every number taken", 3, 2, false},
                         Case{"a two-timer model", 2, 0, true}, Case{"a two-timer model, both taken", 2, 1, false}}) {
        SCOPED_TRACE(c.name);
        m_diagram.m_items.RemoveAll();
        m_diagram.m_pins.RemoveAll();
        m_diagram.m_wires.RemoveAll();
        m_host.m_model.m_nTimers = c.timers;
        AddEditorBlock(ITEM_INPUT, "I01");
        AddEditorBlock(ITEM_TIMER, "B01", 0, 1);
        AddEditorBlock(ITEM_OUTPUT, "Q01");
        for (int k = 0; k < c.others; ++k)
            AddEditorBlock(ITEM_TIMER, "B0" + std::to_string(k + 2), 0, k + 2);
        Connect("I01", "0", "B01", "1");
        Connect("B01", "0", "Q01", "1");
        m_panel.m_nLcdScreen = 1;
        StartProgramming();
        Press({Left, Left});
        ASSERT_EQ(m_panel.m_nPanelItem, Block("B01"));
        Press({Select});
        std::vector<int> modes;
        for (int k = 0; k < 7; ++k) {
            Press({Plus});
            modes.push_back(diagram::ItemMode(m_panel.m_nPanelItem));
        }
        EXPECT_EQ(std::count(modes.begin(), modes.end(), 6), c.bOffered ? 1 : 0);
        if (c.bOffered && std::count(modes.begin(), modes.end(), 6) == 1) {
            for (int k = 0; k < 7 && diagram::ItemMode(m_panel.m_nPanelItem) != 6; ++k)
                Press({Plus});
            Press({Ok});
            const auto *pTimer = dynamic_cast<const CTimer *>(Block("B01"));
            ASSERT_NE(pTimer, nullptr);
            EXPECT_EQ(pTimer->m_nMode, 6);
            EXPECT_EQ(pTimer->m_nNumber, 1);
            EXPECT_EQ(pTimer->m_nNumber2, c.others + 2) << "the free number";
        }
        Press({Back, Back, Back, Back});
    }
}

// A high-speed counter changed from mode 6 to mode 7 on its page: the pins become the editor's
// for mode 7, the counted input and the preset keep their sources, the input whose meaning
// changes is left open, as the editor's mode change leaves them.
TEST_F(ProgramKeys, ACounterModeChangeFromTheKeysMovesThePinsAsTheEditorDoes)
{
    AddEditorBlock(ITEM_HSINPUT, "HS-I01");
    AddEditorBlock(ITEM_INPUT, "I02");
    AddEditorBlock(ITEM_INPUT, "I03");
    AddEditorBlock(ITEM_AINPUT, "Ai01");
    AddEditorBlock(ITEM_COUNTER, "B01", 6, 1);
    AddEditorBlock(ITEM_OUTPUT, "Q01");
    Connect("HS-I01", "0", "B01", "1");
    Connect("I02", "0", "B01", "2");
    Connect("I03", "0", "B01", "3");
    Connect("Ai01", "0", "B01", "4");
    Connect("B01", "0", "Q01", "1");
    ASSERT_TRUE(m_diagram.CheckDiagram());

    StartProgramming();
    Press({Left, Left});
    ASSERT_EQ(m_panel.m_nPanelItem, Block("B01"));
    Press({Select, Plus, Ok}); // mode 7
    const auto *pCounter = dynamic_cast<const CCounter *>(Block("B01"));
    ASSERT_NE(pCounter, nullptr);
    EXPECT_EQ(pCounter->m_nMode, 7);
    EXPECT_EQ(pCounter->m_nInputCount, 7);
    EXPECT_EQ(pCounter->m_nNumber, 1);
    std::vector<std::pair<std::string, int>> editorPins;
    for (const view::NewPin &np : view::PlacementPins(ITEM_COUNTER, 7, 7, 0, 0))
        editorPins.emplace_back(np.number, np.direction);
    std::sort(editorPins.begin(), editorPins.end());
    EXPECT_EQ(PinsOf(m_diagram, "B01"), editorPins);
    EXPECT_EQ(Source("B01", "1"), "HS-I01");
    EXPECT_EQ(Source("B01", "2"), "I02");
    EXPECT_EQ(Source("B01", "3"), "") << "the fixed time is not the direction input";
    EXPECT_EQ(Source("B01", "4"), "Ai01");
    EXPECT_EQ(Source("B01", "5"), "") << "the new lower limit starts open";
    EXPECT_EQ(Source("Q01", "1"), "B01");
    EXPECT_TRUE(m_diagram.CheckDiagram());
    std::string error;
    EXPECT_TRUE(Downloads(m_diagram, error)) << error;
}

TEST_F(ProgramKeys, TheSourceRingOffersOnlyTheModelsOperands)
{
    // Eight inputs (I01 to I06, I09, I0A), no X and no Y.
    m_host.m_model.m_nInputs = 8;
    m_host.m_model.m_nX = 0;
    m_host.m_model.m_nY = 0;
    StartProgramming();
    Press({Left});
    ChooseClass(0);
    ASSERT_EQ(Cells(24, 3), Text("Nop"));
    std::vector<std::vector<int>> kinds;
    for (int k = 0; k < 7; ++k) {
        Press({Plus});
        kinds.push_back(Cells(24, 3));
    }
    EXPECT_EQ(kinds, (std::vector<std::vector<int>>{Text("I01"), Text("Q01"), Text("M01"), Text("N01"), Text("Hi "),
                                                     Text("Lo "), Text("Nop")}));
    Press({Plus, Right}); // I01, its number
    std::vector<int> numbers;
    for (int k = 0; k < 8; ++k) {
        Press({Plus});
        numbers.push_back(Cell(26));
    }
    EXPECT_EQ(numbers, Text("234569A1")) << "no I07 or I08";
    Press({Minus, Minus, Ok}); // I09
    EXPECT_EQ(Source("Q01", "1"), "I09");
}

TEST_F(ProgramKeys, ANewBlockWithoutRoomIsRefusedAndTheChoiceStaysOpen)
{
    struct Case
    {
        const char *name;
        int nClass; // 1 a new gate, 2 a new timer
        int timers; // the model's timer numbers
        int gates;  // AND gates already in the diagram
    };
    for (const Case c : {Case{"the timer numbers are all taken", 2, 1, 0}, Case{"99 function blocks", 1, 15, 98},
                         Case{"99 function blocks, no room for a timer", 2, 15, 98}}) {
        SCOPED_TRACE(c.name);
        m_diagram.m_items.RemoveAll();
        m_diagram.m_pins.RemoveAll();
        m_diagram.m_wires.RemoveAll();
        m_host.m_model.m_nTimers = c.timers;
        AddEditorBlock(ITEM_TIMER, "B01", 0, 1);
        for (int n = 0; n < c.gates; ++n)
            AddEditorBlock(ITEM_AND, "B" + std::to_string(n + 2));
        const int before = m_diagram.m_items.GetCount();
        m_panel.m_nLcdScreen = 1;
        StartProgramming();
        Press({Left});
        ChooseClass(c.nClass);
        EXPECT_EQ(m_panel.m_nPanelEditState, 1) << "the class stays chosen";
        EXPECT_EQ(m_diagram.m_items.GetCount(), before) << "nothing was built";
        EXPECT_EQ(m_panel.m_bPanelEdited, 0);
        for (const auto &pItem : m_diagram.m_items) {
            if (const auto *pTimer = dynamic_cast<const CTimer *>(pItem.get())) {
                EXPECT_GE(pTimer->m_nNumber, 1);
            }
        }
        Press({Back, Back, Back});
    }
}

// ===== What the panel leaves behind =====

CModelInfo FileModel()
{
    CModelInfo model = panel::BiggestModel();
    model.m_strName = "QX-12";
    return model;
}

TEST_F(ProgramKeys, ABuiltDiagramSavesAndLoadsByteExactlyAndPassesTheDownloadCheck)
{
    BuildAndOfTwoInputs();
    Press({Minus}); // third input: a timer in mode 0 on it
    ChooseClass(2);
    Press({Ok});
    ASSERT_NE(dynamic_cast<const CTimer *>(Block("B02")), nullptr);
    m_diagram.AutoLayout();

    CProjectHeader header;
    const QByteArray bytes = WriteProject(header, m_diagram);
    const LoadResult loaded = ReadProject(bytes, {FileModel()});
    ASSERT_NE(loaded.project, nullptr) << static_cast<int>(loaded.error) << " " << loaded.strDetail;
    EXPECT_EQ(loaded.project->nDroppedWires, 0);
    EXPECT_EQ(WriteProject(loaded.project->header, loaded.project->diagram), bytes);

    EXPECT_TRUE(m_diagram.CheckDiagram());
    comm::CRecordError error;
    std::array<comm::Glyph32, 40> glyphs{};
    const auto image = comm::BuildProgramImage(m_diagram.m_items, m_diagram.m_pins, glyphs, header.analogSettings, 1,
                                               0, &error);
    EXPECT_TRUE(image.has_value()) << error.text.toStdString();
}

} // namespace

// An output-side HMI or shift block opens its own parameter page from its operand cell.
TEST_F(ProgramKeys, ASpecialBlocksParameterPageOpensFromItsOperand)
{
    struct Case
    {
        int nType;
        int nCursor;
    };
    // The test model has no L or P operands, so the panel offers only these two of the four.
    for (const Case c : {Case{ITEM_HMI, 18}, Case{ITEM_SHIFT, 18}}) {
        SCOPED_TRACE(c.nType);
        m_panel.m_nLcdScreen = 1;
        StartProgramming();
        for (int k = 0; k < 40 && (m_panel.m_nPanelItem == nullptr || m_panel.m_nPanelItem->m_nType != c.nType); ++k)
            Press({Plus});
        ASSERT_NE(m_panel.m_nPanelItem, nullptr);
        ASSERT_EQ(m_panel.m_nPanelItem->m_nType, c.nType);
        const CItemBase *pBlock = m_panel.m_nPanelItem;
        Press({Ok});
        EXPECT_EQ(m_panel.m_nLcdMenuPage, 2);
        EXPECT_TRUE(m_panel.m_bParamFromProgram);
        EXPECT_EQ(m_panel.m_nPanelItem, pBlock);
        EXPECT_EQ(m_panel.m_nLcdCursor, c.nCursor);
        Press({Back});
        EXPECT_EQ(m_panel.m_nLcdMenuPage, 1);
        Press({Back, Back});
    }
}
