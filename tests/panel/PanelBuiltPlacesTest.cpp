// Blocks built from the panel's keys, with the layout declined on leaving: each gets a place of its
// own between the blocks it is wired to, clear of the other blocks' texts and of the wires that
// were there, and only its own wires run anew; every other wire keeps the bends it had.
#include "PanelViewFixture.h"

#include "app/MessageDlg.h"
#include "support/DiagramPicture.h"
#include "support/EditProject.h"

#include <gtest/gtest.h>

#include <map>
#include <numeric>
#include <ostream>

namespace {

enum : int { Select = 1, Back = 2, Ok = 3, Plus = 4, Minus = 5, Left = 6 };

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

class PanelBuiltPlaces : public PanelViewFixture, public ::testing::WithParamInterface<BuiltCase>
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

} // namespace
