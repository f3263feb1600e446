// In a real view: clicks on the painted panel's keys reach the menus, and the pages edit the
// view's and document's own settings and blocks.
#include "PanelViewFixture.h"

#include "app/MessageDlg.h"
#include "model/Blocks.h"
#include "model/DiagramSupport.h"
#include "support/DiagramPicture.h"
#include "support/EditProject.h"

#include <QScrollBar>
#include <gtest/gtest.h>

#include <map>

namespace {

class PanelMenuView : public PanelViewFixture
{
protected:
    void EnterPanel()
    {
        m_view->OnCommand(ID_VIEW_PANEL);
        ASSERT_TRUE(m_view->m_bPanelMode);
    }
    void Key(int key) { ClickKey(key); }
    void Keys(std::initializer_list<int> keys) { ClickKeys(keys); }
};

enum : int { Select = 1, Back = 2, Ok = 3, Plus = 4, Minus = 5, Left = 6, Right = 7 };

TEST_F(PanelMenuView, TheLanguagePageEditsTheControllerAndThePasswordPageTheProject)
{
    // I01 and I02 into an AND, the AND into Q01: a diagram the panel accepts.
    AddTestBlock(*m_view, ITEM_INPUT, "I01", 100, 100);
    AddTestBlock(*m_view, ITEM_INPUT, "I02", 100, 220);
    AddTestBlock(*m_view, ITEM_AND, "B01", 300, 160);
    AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 500, 160);
    Wire(PinOf("I01", "0", 1), PinOf("B01", "1", 0));
    Wire(PinOf("I02", "0", 1), PinOf("B01", "2", 0));
    Wire(PinOf("B01", "0", 1), PinOf("Q01", "1", 0));
    EnterPanel();
    Key(Back);
    ASSERT_EQ(m_view->m_panel.m_nLcdScreen, 2);
    for (int k = 0; k < 10; ++k)
        Key(Minus);
    Keys({Ok, Minus, Ok});
    EXPECT_EQ(m_view->m_nLcdLanguage, 2);
    EXPECT_FALSE(m_doc.IsModified()) << "the language is the controller's, not the project's";
    Keys({Back, Plus, Ok, Select, Plus, Ok});
    EXPECT_EQ(m_view->m_panel.m_nLcdMenuPage, 10);
    EXPECT_EQ(m_view->m_nPassword, 1);
    EXPECT_TRUE(m_doc.IsModified());
}

TEST_F(PanelMenuView, ATimerPresetEditedOnThePanelReachesTheDiagramAndMarksTheProject)
{
    AddTestBlock(*m_view, ITEM_TIMER, "B01", 300, 160);
    auto &timer = static_cast<CTimer &>(*m_view->m_items.GetAt(m_view->m_items.FindByName("B01")));
    timer.m_fPreset1 = 1.0f;
    // The view's own panel state and host, driven by its key handlers.
    for (const int key : {Back, Minus, Ok})
        m_view->m_panel.RunKey(key, 0, {});
    ASSERT_EQ(m_view->m_panel.m_nLcdMenuPage, 2);
    for (const int key : {Minus, Select, Plus, Ok})
        m_view->m_panel.RunKey(key, 0, {});
    EXPECT_FLOAT_EQ(timer.m_fPreset1, 11.0f);
    EXPECT_TRUE(m_doc.IsModified());
    EXPECT_EQ(m_view->m_panel.m_bParamEdited, 1);
}

// I01 into timer B01 at (400, 300), the timer into Q01: a diagram the panel accepts, with its
// first undo step taken as the editor would have.
class PanelLeaveView : public PanelMenuView
{
protected:
    void SetUp() override
    {
        PanelMenuView::SetUp();
        AddTestBlock(*m_view, ITEM_INPUT, "I01", 100, 300);
        AddTestBlock(*m_view, ITEM_TIMER, "B01", 400, 300, 1);
        AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 700, 300);
        Wire(PinOf("I01", "0", 1), PinOf("B01", "1", 0));
        Wire(PinOf("B01", "0", 1), PinOf("Q01", "1", 0));
        Timer().m_fPreset1 = 1.0f;
        m_view->PushUndoState();
    }
    CTimer &Timer() { return static_cast<CTimer &>(*m_view->m_items.GetAt(m_view->m_items.FindByName("B01"))); }
    std::map<std::string, CPoint> Places() const
    {
        std::map<std::string, CPoint> places;
        for (const auto &pItem : m_view->m_items)
            places[pItem->m_strName] = {pItem->m_nX, pItem->m_nY};
        return places;
    }
    // Leaves the panel with the layout question answered by the step; the string ids of the
    // boxes shown.
    std::vector<int> Leave(const platform::DialogStep &answer)
    {
        std::vector<int> asked;
        platform::ScopedDialogScript script;
        script.Then([&](QDialog &box) {
            asked.push_back(static_cast<CMessageBoxWindow &>(box).StringId());
            answer(box);
        });
        m_view->OnCommand(ID_VIEW_DIAGRAM);
        EXPECT_FALSE(m_view->m_bPanelMode);
        return asked;
    }
};

TEST_F(PanelLeaveView, AParameterEditKeepsTheLayoutAndIsOneUndoStep)
{
    const auto before = Places();
    EnterPanel();
    // The timer's parameter page: its preset's tens digit up.
    for (const int key : {Back, Minus, Ok, Minus, Select, Plus, Ok})
        m_view->m_panel.RunKey(key, 0, {});
    ASSERT_FLOAT_EQ(Timer().m_fPreset1, 11.0f);
    EXPECT_TRUE(Leave([](QDialog &box) { box.reject(); }).empty()) << "nothing to lay out, nothing to ask";
    EXPECT_EQ(Places(), before);
    m_view->OnEditUndo();
    EXPECT_FLOAT_EQ(Timer().m_fPreset1, 1.0f) << "the edit is one undo step";
    EXPECT_EQ(Places(), before);
}

// Leaving the panel asks whether to lay the diagram out. Declined, every block that was there
// stays where it stood, and each block built from the keys gets a free place of its own on the
// page, clear of the frame, with its wires routed around the blocks; no two blocks share a place.
// Agreed, the layout moves the blocks.
TEST_F(PanelLeaveView, BlocksBuiltFromTheKeysAreLaidOutOnlyWhenTheUserAgrees)
{
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "OK" : "Cancel");
        const auto entry = Places();
        EnterPanel();
        // Programming from the keys: a new gate on Q01's input.
        for (const int key : {Back, Ok, Left, Select, Plus, Ok})
            m_view->m_panel.RunKey(key, 0, {});
        ASSERT_EQ(m_view->m_panel.m_bPanelEdited, 1);
        const auto before = Places();
        ASSERT_GT(before.size(), entry.size()) << "the keys built a block";
        const std::vector<int> asked =
            Leave([agree](QDialog &box) { agree ? box.accept() : box.reject(); });
        EXPECT_EQ(asked, std::vector<int>{IDS_PANEL_LAYOUT});
        if (agree) {
            EXPECT_NE(Places(), before);
            continue;
        }
        const auto after = Places();
        std::vector<std::string> built;
        for (const auto &[name, place] : after) {
            const auto it = entry.find(name);
            if (it != entry.end())
                EXPECT_EQ(place, it->second) << name << " stays where it stood";
            else
                built.push_back(name);
        }
        ASSERT_FALSE(built.empty());
        for (const auto &pItem : m_view->m_items) {
            for (const auto &pOther : m_view->m_items) {
                if (pItem != pOther) {
                    EXPECT_FALSE(pItem->HitTestRect({pOther->m_nX, pOther->m_nY, pOther->m_nX + pOther->Width(),
                                                     pOther->m_nY + pOther->Height()}))
                        << pItem->m_strName << " stands on " << pOther->m_strName;
                }
            }
        }
        for (const std::string &name : built) {
            const CItemBase &item = *m_view->m_items.GetAt(m_view->m_items.FindByName(name));
            EXPECT_GE(item.m_nX, 20) << name << " keeps clear of the page frame";
            EXPECT_GE(item.m_nY, 20) << name;
            for (const CPinInfo &pin : m_view->m_pins) {
                if (pin.m_strOwner == name) {
                    EXPECT_TRUE(pin.m_nX == item.m_nX || pin.m_nX == item.m_nX + item.Width())
                        << name << "'s pins are at its new place";
                }
            }
            for (const CWire &wire : m_view->m_wires) {
                if (wire.m_strFrom != name && wire.m_strTo != name)
                    continue;
                ASSERT_EQ(wire.m_points.size(), 2u) << "a wire of " << name << " is routed";
                const CPinInfo *pFrom = m_view->m_pins.FindById(wire.m_nFromPin);
                const CPinInfo *pTo = m_view->m_pins.FindById(wire.m_nToPin);
                ASSERT_TRUE(pFrom && pTo);
                const CPoint route[] = {{pFrom->m_nX, pFrom->m_nY}, wire.m_points[0], wire.m_points[1],
                                        {pTo->m_nX, pTo->m_nY}};
                for (int k = 0; k + 1 < 4; ++k) {
                    const CRect run{std::min(route[k].x, route[k + 1].x), std::min(route[k].y, route[k + 1].y),
                                    std::max(route[k].x, route[k + 1].x) + 1, std::max(route[k].y, route[k + 1].y) + 1};
                    EXPECT_GT(run.left, 0) << "a wire of " << name << " runs along the page frame";
                    for (const auto &pBlock : m_view->m_items) {
                        // Inside a block's box, away from its pins' edges.
                        const CRect inside{pBlock->m_nX + 11, pBlock->m_nY + 1, pBlock->m_nX + pBlock->Width() - 11,
                                           pBlock->m_nY + pBlock->Height() - 1};
                        EXPECT_FALSE(run.Intersects(inside)) << "a wire of " << name << " crosses " << pBlock->m_strName;
                    }
                }
            }
        }
        // Nothing it shows is on the page frame or a page boundary, touches what it does not join
        // or runs along another wire.
        EXPECT_EQ(picture::CheckedWires(*m_view), 3);
        EXPECT_EQ(picture::Faults(*m_view), std::vector<std::string>{});
        // On the screen: nothing is drawn along the inside of the page's left edge.
        const QImage picture = Render().convertToFormat(QImage::Format_RGB32);
        int inked = 0;
        // Down to the strip the printed title block covers, which is shown there, and a pixel's
        // rounding clear of it.
        for (int y = 10; y < g_nPageHeight - diagram::kTitleStripHeight - 2; ++y) {
            for (int x = 1; x < 6; ++x) {
                const view::Pt c = m_view->Mapping().PageToClient(x, y);
                inked += picture.pixel(c.x, c.y) != qRgb(255, 255, 255) ? 1 : 0;
            }
        }
        EXPECT_EQ(inked, 0) << "pixels drawn along the page frame";
    }
}

} // namespace
