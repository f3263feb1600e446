// Blocks built from the panel's keys, with the layout declined on leaving: each gets a place of its
// own between the blocks it is wired to, clear of the other blocks' texts and of the wires that
// were there, and only its own wires run anew; every other wire keeps the bends it had.
#include "PanelViewFixture.h"

#include "app/MessageDlg.h"
#include "model/Blocks.h"
#include "support/DiagramPicture.h"
#include "support/EditProject.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace {

enum : int { Select = 1, Back = 2, Ok = 3, Plus = 4, Minus = 5, Left = 6, Right = 7 };

struct BuiltCase
{
    const char *name;
    // The diagram drawn in the editor: blocks at cells of the layout's grid and their wires.
    std::vector<std::tuple<int, const char *, int, int>> blocks;
    std::vector<std::pair<const char *, std::pair<const char *, const char *>>> wires;
    // A wire of the user's, from and to, with the two bends the user dragged; none when empty.
    std::pair<const char *, const char *> userWire;
    std::vector<CPoint> userBends;
    std::vector<int> keys;   // from the panel's first page
    const char *built;       // the block the keys build
    const char *source;      // the block that feeds it
    const char *fed;         // the block it feeds
    int nWires;              // wires of the diagram in the end
};

void PrintTo(const BuiltCase &c, std::ostream *os)
{
    *os << c.name;
}

class PanelBuiltBlocks : public PanelViewFixture
{
protected:
    const CItemBase &Block(const std::string &name) const
    {
        const CItemBase *pItem = m_view->m_items.GetAt(m_view->m_items.FindByName(name));
        EXPECT_NE(pItem, nullptr) << name;
        return pItem ? *pItem : *m_view->m_items[0];
    }
    int WireBetween(const std::string &from, const std::string &to) const
    {
        for (int w = 0; w < m_view->m_wires.GetCount(); ++w) {
            if (m_view->m_wires[w].m_strFrom == from && m_view->m_wires[w].m_strTo == to)
                return w;
        }
        return -1;
    }
    void RouteEveryWire()
    {
        std::vector<int> all(static_cast<std::size_t>(m_view->m_wires.GetCount()));
        std::iota(all.begin(), all.end(), 0);
        m_view->RouteWires(all);
    }
    // The diagram as drawn is an undo step; the keys then build on the panel, and leaving it the
    // user declines the layout, so that each new block takes a free place of its own.
    void BuildFromTheKeysWithoutLayout(const std::vector<int> &keys)
    {
        m_view->PushUndoState();
        m_view->OnCommand(ID_VIEW_PANEL);
        ASSERT_TRUE(m_view->m_bPanelMode);
        for (const int key : keys)
            m_view->m_panel.RunKey(key, 0, {});
        platform::ScopedDialogScript script;
        script.Reject();
        m_view->OnCommand(ID_VIEW_DIAGRAM);
        ASSERT_EQ(script.Dialogs().size(), 1);
    }
    // The key-built gate on Q01 and its new input I05 wired, each on the page of what it is wired to.
    void ExpectTheGateAndI05OnQ01sPage()
    {
        for (const auto &[from, to] : {std::pair{"I01", "B01"}, {"I05", "B01"}, {"B01", "Q01"}})
            ASSERT_GE(WireBetween(from, to), 0) << from << ">" << to;
        const auto page = [&](const char *name) { return Block(name).m_nY / g_nPageHeight; };
        EXPECT_EQ(page("B01"), page("Q01")) << "B01 at y " << Block("B01").m_nY;
        EXPECT_EQ(page("I05"), page("B01")) << "I05 at (" << Block("I05").m_nX << ", " << Block("I05").m_nY << ")";
    }
};

class PanelBuiltPlaces : public PanelBuiltBlocks, public ::testing::WithParamInterface<BuiltCase>
{
};

TEST_P(PanelBuiltPlaces, ABlockBuiltFromTheKeysStandsBetweenItsNeighboursAndRunsOnlyItsOwnWires)
{
    const BuiltCase &c = GetParam();
    *m_doc.m_pModel = MakeTestModel(8, 4); // the panel offers the model's timers
    for (const auto &[type, name, x, y] : c.blocks)
        ASSERT_GE(AddTestBlock(*m_view, type, name, x, y, type == ITEM_TIMER ? 1 : 0), 0) << name;
    for (const auto &[from, to] : c.wires)
        ASSERT_GE(AddTestWire(*m_view, from, "0", to.first, to.second), 0) << from << ">" << to.first;
    m_view->RebuildOperandUsage();
    // Each wire as the wire tool draws it.
    std::vector<int> all(static_cast<std::size_t>(m_view->m_wires.GetCount()));
    std::iota(all.begin(), all.end(), 0);
    m_view->RouteWires(all);
    int user = -1;
    if (!c.userBends.empty()) {
        user = WireBetween(c.userWire.first, c.userWire.second);
        ASSERT_GE(user, 0);
        m_view->m_wires[user].m_points = c.userBends;
    }
    std::map<std::string, CPoint> before;
    for (const auto &pItem : m_view->m_items)
        before[pItem->m_strName] = {pItem->m_nX, pItem->m_nY};
    m_view->PushUndoState();

    m_view->OnCommand(ID_VIEW_PANEL);
    ASSERT_TRUE(m_view->m_bPanelMode);
    for (const int key : c.keys)
        m_view->m_panel.RunKey(key, 0, {});
    ASSERT_EQ(m_view->m_panel.m_bPanelEdited, 1);
    {
        platform::ScopedDialogScript script;
        script.Reject(); // no layout
        m_view->OnCommand(ID_VIEW_DIAGRAM);
        ASSERT_EQ(script.Dialogs().size(), 1);
    }
    ASSERT_FALSE(m_view->m_bPanelMode);

    // The block built stands right of its source and left of the block it feeds.
    const CItemBase &built = Block(c.built);
    ASSERT_GE(WireBetween(c.source, c.built), 0);
    ASSERT_GE(WireBetween(c.built, c.fed), 0);
    EXPECT_GT(built.m_nX, Block(c.source).m_nX + 60) << "right of " << c.source;
    EXPECT_LT(built.m_nX + 60, Block(c.fed).m_nX) << "left of " << c.fed;
    for (const auto &[name, place] : before)
        EXPECT_EQ((CPoint{Block(name).m_nX, Block(name).m_nY}), place) << name << " stays where it stood";
    if (user >= 0) {
        user = WireBetween(c.userWire.first, c.userWire.second);
        ASSERT_GE(user, 0);
        EXPECT_EQ(m_view->m_wires[user].m_points, c.userBends) << "the user's bends stay";
    }
    // Nothing the built block or its wires show touches what they do not join.
    EXPECT_EQ(picture::CheckedWires(*m_view), c.nWires);
    std::vector<std::string> faults;
    const std::string userName = user >= 0 ? std::string(c.userWire.first) + ">" + c.userWire.second : "-";
    for (const std::string &fault : picture::Faults(*m_view)) {
        // A route the user chose for a wire of their own is theirs.
        if (fault.rfind(userName + ":", 0) != 0)
            faults.push_back(fault);
    }
    EXPECT_EQ(faults, std::vector<std::string>{});
}

// On Q01's input, fed by I01: a timer in mode 1 between them.
const std::vector<int> kTimerOnQ01{Back, Ok, Left, Select, Plus, Plus, Ok, Plus, Ok};

INSTANTIATE_TEST_SUITE_P(
    Panel, PanelBuiltPlaces,
    ::testing::Values(
        // A key-built timer whose caption covered the name of the block below: the free place was
        // tested against the blocks' pictures only.
        BuiltCase{"TheTimersCaptionCoversNoName",
                  {{ITEM_INPUT, "I01", 65, 40}, {ITEM_OUTPUT, "Q01", 577, 40}, {ITEM_INPUT, "I02", 65, 164},
                   {ITEM_MARKER, "M01", 321, 164}},
                  {{"I01", {"Q01", "1"}}, {"I02", {"M01", "1"}}},
                  {},
                  {},
                  kTimerOnQ01,
                  "B01",
                  "I01",
                  "Q01",
                  3},
        // A wire of the user's ran where the timer went: it was struck through the timer's caption,
        // then routed anew although its bends were the user's.
        BuiltCase{"AWireOfTheUsersKeepsItsBendsAndTheTimerKeepsOffIt",
                  {{ITEM_INPUT, "I01", 65, 40}, {ITEM_OUTPUT, "Q01", 577, 40}, {ITEM_INPUT, "I03", 65, 288},
                   {ITEM_OUTPUT, "Q03", 705, 288}},
                  {{"I01", {"Q01", "1"}}, {"I03", {"Q03", "1"}}},
                  {"I03", "Q03"},
                  {{125, 120}, {705, 120}},
                  kTimerOnQ01,
                  "B01",
                  "I01",
                  "Q01",
                  3},
        // The user's wire runs through M02's name, as they dragged it; it stays so.
        BuiltCase{"AUsersRouteThatTouchesANameStaysTheirs",
                  {{ITEM_INPUT, "I01", 65, 40}, {ITEM_OUTPUT, "Q01", 577, 40}, {ITEM_INPUT, "I03", 65, 412},
                   {ITEM_OUTPUT, "Q03", 705, 412}, {ITEM_MARKER, "M02", 321, 412}, {ITEM_INPUT, "I04", 193, 536}},
                  {{"I01", {"Q01", "1"}}, {"I03", {"Q03", "1"}}, {"I04", {"M02", "1"}}},
                  {"I03", "Q03"},
                  {{125, 404}, {705, 404}},
                  kTimerOnQ01,
                  "B01",
                  "I01",
                  "Q01",
                  4},
        // A new gate on the middle input of an OR whose sources fill the column between: it went
        // above the OR, and its wire came down the OR's left side over the tip of its first
        // input.
        BuiltCase{"ANewGateStandsLeftOfTheBlockItFeeds",
                  {{ITEM_INPUT, "I01", 65, 40}, {ITEM_INPUT, "I02", 65, 164}, {ITEM_INPUT, "I03", 65, 288},
                   {ITEM_OUTPUT, "Q02", 193, 40}, {ITEM_OUTPUT, "Q03", 193, 164}, {ITEM_OUTPUT, "Q04", 193, 288},
                   {ITEM_OR, "B01", 321, 164}, {ITEM_OUTPUT, "Q01", 577, 164}},
                  {{"I01", {"B01", "1"}},
                   {"I02", {"B01", "2"}},
                   {"I03", {"B01", "3"}},
                   {"B01", {"Q01", "1"}},
                   {"I01", {"Q02", "1"}},
                   {"I02", {"Q03", "1"}},
                   {"I03", {"Q04", "1"}}},
                  {},
                  {},
                  {Back, Ok, Left, Left, Left, Minus, Select, Plus, Ok},
                  "B02",
                  "I02",
                  "B01",
                  8}),
    [](const auto &info) { return std::string(info.param.name); });

// Blocks built from the keys beside a diagram the user drew, the layout declined: each stands on
// the page of the blocks it is wired to, and where its wires run clear of every block, text and
// pin they do not join, as every zoom step draws them, though the place nearest its neighbours
// has none.
struct KeyBuiltCase
{
    const char *name;
    int nPages;
    // Blocks at cells of the layout's grid (a comparator in mode 3, reading its analog input
    // only) and their wires.
    std::vector<std::tuple<int, const char *, int, int>> blocks;
    std::vector<std::pair<const char *, std::pair<const char *, const char *>>> wires;
    int nWires; // wires of the diagram in the end
};

void PrintTo(const KeyBuiltCase &c, std::ostream *os)
{
    *os << c.name;
}

class PanelKeyBuiltPictures : public PanelBuiltBlocks, public ::testing::WithParamInterface<KeyBuiltCase>
{
};

// The gate the keys put on Q01's input takes I01 on its first input; the keys then give its
// second input a new input, I05.
const std::vector<int> kGateAndI05OnQ01{Back, Ok, Left, Select, Plus, Ok, Left, Minus, Select, Ok, Plus, Right,
                                        Plus, Plus, Plus, Plus, Ok};

TEST_P(PanelKeyBuiltPictures, KeyBuiltBlocksStandOnTheirNeighboursPageWithClearWires)
{
    const KeyBuiltCase &c = GetParam();
    *m_doc.m_pModel = MakeTestModel(8, 4);
    m_view->m_nPages = c.nPages;
    for (const auto &[type, name, x, y] : c.blocks) {
        const int n = AddTestBlock(*m_view, type, name, x, y, 1);
        ASSERT_GE(n, 0) << name;
        if (type == ITEM_ANALOG_COMPARE)
            static_cast<CAnalogCompare &>(*m_view->m_items[n]).m_nMode = 3;
    }
    for (const auto &[from, to] : c.wires)
        ASSERT_GE(AddTestWire(*m_view, from, "0", to.first, to.second), 0) << from << ">" << to.first;
    m_view->RebuildOperandUsage();
    RouteEveryWire();
    ASSERT_EQ(picture::Faults(*m_view), std::vector<std::string>{}) << "the diagram drawn is clean";
    ASSERT_NO_FATAL_FAILURE(BuildFromTheKeysWithoutLayout(kGateAndI05OnQ01));

    ASSERT_NO_FATAL_FAILURE(ExpectTheGateAndI05OnQ01sPage());
    EXPECT_EQ(picture::CheckedWires(*m_view), c.nWires);
    EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});
    EXPECT_EQ(picture::FaultsAtEveryZoom(*m_view), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(
    Panel, PanelKeyBuiltPictures,
    ::testing::Values(
        // The gate's wire to Q01 climbed five units right of the comparator's caption: clear of
        // the caption's box, but the default zoom draws the caption wider than its box, and the
        // wire ran through its letters.
        KeyBuiltCase{"AWireClimbsPastAComparatorsCaptionAsTheDefaultZoomDrawsIt",
                     1,
                     {{ITEM_OUTPUT, "Q01", 833, 40},
                      {ITEM_INPUT, "I01", 577, 536},
                      {ITEM_ANALOG_COMPARE, "B05", 705, 164},
                      {ITEM_AINPUT, "Ai01", 577, 164},
                      {ITEM_MARKER, "M01", 65, 288},
                      {ITEM_INPUT, "I02", 449, 164},
                      {ITEM_MARKER, "M02", 321, 288}},
                     {{"I01", {"Q01", "1"}}, {"Ai01", {"B05", "2"}}, {"B05", {"M01", "1"}}, {"I02", {"M02", "1"}}},
                     6},
        // I01 stands right of Q01, so a wire of the gate runs back; the one I01 got ran through
        // the comparator's caption.
        KeyBuiltCase{"AWireThatRunsBackKeepsOffAComparatorsCaption",
                     1,
                     {{ITEM_OUTPUT, "Q01", 321, 536},
                      {ITEM_INPUT, "I01", 833, 536},
                      {ITEM_ANALOG_COMPARE, "B05", 577, 412},
                      {ITEM_AINPUT, "Ai01", 65, 412},
                      {ITEM_MARKER, "M01", 833, 412}},
                     {{"I01", {"Q01", "1"}}, {"Ai01", {"B05", "2"}}, {"B05", {"M01", "1"}}},
                     5},
        // The gate went where I01's wire could reach its first input only past the tips of the
        // other two.
        KeyBuiltCase{"AWireRunsPastNoOtherPinsTip",
                     1,
                     {{ITEM_OUTPUT, "Q01", 833, 288},
                      {ITEM_INPUT, "I01", 705, 536},
                      {ITEM_ANALOG_COMPARE, "B05", 577, 412},
                      {ITEM_AINPUT, "Ai01", 449, 536},
                      {ITEM_MARKER, "M01", 577, 288}},
                     {{"I01", {"Q01", "1"}}, {"Ai01", {"B05", "2"}}, {"B05", {"M01", "1"}}},
                     5},
        // Q01 and I01 stand side by side in the top row, I01 on the right: the wire the gate
        // between them got from I01 runs back, and it went round above the first page, where
        // neither the screen nor the printout shows it.
        KeyBuiltCase{"AWireThatRunsBackStaysOnThePage",
                     1,
                     {{ITEM_OUTPUT, "Q01", 449, 40},
                      {ITEM_INPUT, "I01", 577, 40},
                      {ITEM_ANALOG_COMPARE, "B05", 449, 536},
                      {ITEM_AINPUT, "Ai01", 321, 536},
                      {ITEM_MARKER, "M01", 833, 412},
                      {ITEM_ANALOG_COMPARE, "B06", 705, 40},
                      {ITEM_AINPUT, "Ai02", 577, 288},
                      {ITEM_MARKER, "M02", 321, 412}},
                     {{"I01", {"Q01", "1"}},
                      {"Ai01", {"B05", "2"}},
                      {"B05", {"M01", "1"}},
                      {"Ai02", {"B06", "2"}},
                      {"B06", {"M02", "1"}}},
                     7},
        // Q01 stands at the foot of the first page and every cell left of the gate's place there
        // is taken: the nearest place left of the gate was at the top of the second page, I05
        // went there, and the printout showed its wire as two ends that join nothing.
        KeyBuiltCase{"AKeyBuiltInputStandsOnThePageOfTheGateItFeeds",
                     2,
                     {{ITEM_INPUT, "I01", 65, 536},  {ITEM_OUTPUT, "Q01", 577, 536}, {ITEM_INPUT, "I02", 193, 536},
                      {ITEM_OUTPUT, "Q02", 321, 536}, {ITEM_MARKER, "M01", 65, 40},   {ITEM_MARKER, "M02", 193, 40},
                      {ITEM_NMARKER, "N01", 321, 40}, {ITEM_NMARKER, "N02", 449, 40}, {ITEM_MARKER, "M03", 65, 164},
                      {ITEM_MARKER, "M04", 193, 164}, {ITEM_NMARKER, "N03", 321, 164}, {ITEM_NMARKER, "N04", 449, 164},
                      {ITEM_MARKER, "M05", 65, 288},  {ITEM_MARKER, "M06", 193, 288}, {ITEM_NMARKER, "N05", 321, 288},
                      {ITEM_NMARKER, "N06", 449, 288}, {ITEM_MARKER, "M07", 65, 412}, {ITEM_MARKER, "M08", 193, 412},
                      {ITEM_NMARKER, "N07", 321, 412}, {ITEM_NMARKER, "N08", 449, 412}},
                     {{"I01", {"Q01", "1"}},
                      {"I02", {"Q02", "1"}},
                      {"M01", {"M02", "1"}},
                      {"N01", {"N02", "1"}},
                      {"M03", {"M04", "1"}},
                      {"N03", {"N04", "1"}},
                      {"M05", {"M06", "1"}},
                      {"N05", {"N06", "1"}},
                      {"M07", {"M08", "1"}},
                      {"N07", {"N08", "1"}}},
                     12}),
    [](const auto &info) { return std::string(info.param.name); });

// The first page is full but for two gaps in its bottom row, one each side of Q01; the second
// page is empty, and its top lies nearer the gate's places than most of the first page. A wire to
// another page is printed as two ends that join nothing: the gate and its new input stand in the
// gaps on Q01's page, not at the top of the next, though the places there are nearer.
TEST_F(PanelBuiltBlocks, KeyBuiltBlocksTakeTheLastRoomOnTheirNeighboursPageBeforeNearerRoomOnTheNext)
{
    *m_doc.m_pModel = MakeTestModel(20, 4);
    m_view->m_nPages = 2;
    std::vector<std::tuple<int, std::string, int, int>> blocks{
        {ITEM_INPUT, "I01", 65, 580}, {ITEM_INPUT, "I02", 193, 580},  {ITEM_OUTPUT, "Q02", 321, 580},
        {ITEM_OUTPUT, "Q01", 577, 580}, {ITEM_MARKER, "M17", 705, 580}, {ITEM_MARKER, "M18", 961, 580}};
    std::vector<std::pair<std::string, std::string>> wires{{"I01", "Q01"}, {"I02", "Q02"}, {"M17", "M18"}};
    // Rows 0 to 3: markers wired in pairs side by side, the fourth so low that no block fits
    // between it and the bottom row.
    for (int nRow = 0; nRow < 4; ++nRow) {
        for (int nPair = 0; nPair < 4; ++nPair) {
            const bool bM = nPair % 2 == 0;
            const int n = nRow * 2 + nPair / 2;
            const auto name = [&](int k) {
                const int m = 2 * n + k;
                return std::string(bM ? "M" : "N") + (m < 10 ? "0" : "") + std::to_string(m);
            };
            const int x = 65 + 256 * nPair;
            const int y = nRow < 3 ? 40 + 124 * nRow : 440;
            blocks.emplace_back(bM ? ITEM_MARKER : ITEM_NMARKER, name(1), x, y);
            blocks.emplace_back(bM ? ITEM_MARKER : ITEM_NMARKER, name(2), x + 128, y);
            wires.emplace_back(name(1), name(2));
        }
    }
    for (const auto &[type, name, x, y] : blocks)
        ASSERT_GE(AddTestBlock(*m_view, type, name, x, y, 1), 0) << name;
    for (const auto &[from, to] : wires)
        ASSERT_GE(AddTestWire(*m_view, from, "0", to, "1"), 0) << from << ">" << to;
    m_view->RebuildOperandUsage();
    RouteEveryWire();
    ASSERT_NO_FATAL_FAILURE(BuildFromTheKeysWithoutLayout(kGateAndI05OnQ01));

    ASSERT_NO_FATAL_FAILURE(ExpectTheGateAndI05OnQ01sPage());
    EXPECT_EQ(picture::CrossPageWires(*m_view), std::vector<std::string>{});
}

} // namespace
