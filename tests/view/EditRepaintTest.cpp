// What the repaint after an edit shows: wires and junction dots as the diagram now stands, exactly as a
// view that never painted the diagram before draws them, whatever the edit did to the pin and wire
// lists between two repaints.
#include "ViewFixture.h"

#include <functional>
#include <ostream>
#include <vector>

class EditRepaintTest;

namespace {

struct EditCase
{
    const char *name;
    // Edits made one after the other, with a repaint after each.
    std::vector<std::function<void(EditRepaintTest &)>> steps;
};

std::ostream &operator<<(std::ostream &os, const EditCase &c)
{
    return os << c.name;
}

} // namespace

class EditRepaintTest : public ViewFixture, public ::testing::WithParamInterface<EditCase>
{
public:
    void SetUp() override
    {
        ViewFixture::SetUp();
        Place(2, 100, 100); // I01, output at (160, 130)
        Place(5, 400, 100); // Q01
        Place(5, 400, 300); // Q02
        Place(5, 400, 500); // Q03
        Place(2, 100, 400); // I02
        Place(5, 600, 300); // Q04
        AddWire("I01", "Q01");
        AddWire("I01", "Q02");
        AddWire("I02", "Q03");
        m_view->PushUndoState();
    }

    CQuillPCView &View() { return *m_view; }
    // A wire from the block's output to the other's first input, as a file would hold it.
    void AddWire(const char *from, const char *to) { Wire(PinOf(from, "0", 1), PinOf(to, "1", 0)); }
    using ViewFixture::At;
    using ViewFixture::Move;
    using ViewFixture::Press;
    using ViewFixture::Release;

    // Draws the view's diagram in a view of the same size that has never drawn anything, with
    // lists of its own made wire by wire and pin by pin; its junction dots are left in dots.
    QImage FreshPicture(std::array<std::deque<CPoint>, 8> &dots)
    {
        CQuillPCView fresh;
        fresh.setAttribute(Qt::WA_DontShowOnScreen);
        fresh.show();
        const QSize frame = fresh.size() - fresh.viewport()->size();
        fresh.resize(m_view->viewport()->size() + frame);
        QApplication::processEvents();
        static_cast<CDiagram &>(fresh) = static_cast<const CDiagram &>(*m_view);
        for (int i = 0; i < fresh.m_items.GetCount(); ++i)
            fresh.m_items[i]->m_bSelected =
                m_view->m_items[i]->m_bSelected; // copies of blocks start unselected
        CPinList pins;
        for (const CPinInfo &pin : m_view->m_pins)
            pins.Add(pin);
        CWireList wires;
        for (const CWire &wire : m_view->m_wires)
            wires.Add(wire);
        fresh.m_pins = std::move(pins);
        fresh.m_wires = std::move(wires);
        fresh.m_fZoom = m_view->m_fZoom;
        fresh.m_nHoverItem = m_view->m_nHoverItem;
        fresh.UpdateScrollSizes();
        QImage image(fresh.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::magenta);
        {
            QPainter painter(&image);
            CDC dc(painter);
            fresh.InvalidateView();
            fresh.DrawDiagram(&dc);
        }
        dots = fresh.m_junctionDots;
        return image;
    }
};

TEST_P(EditRepaintTest, EachRepaintMatchesAViewThatNeverPaintedBefore)
{
    Render(); // the view's lookups are made for the diagram as it was
    ASSERT_EQ(m_view->m_junctionDots[0].size(), 1u) << "I01's two wires part once";
    int step = 0;
    for (const auto &edit : GetParam().steps) {
        ++step;
        edit(*this);
        const QImage after = Render();
        std::array<std::deque<CPoint>, 8> dots;
        EXPECT_EQ(after, FreshPicture(dots)) << "step " << step;
        EXPECT_EQ(m_view->m_junctionDots, dots) << "step " << step;
    }
}

namespace {

// Pin index of a block's pin, as the wiring operations take it.
int PinIndex(EditRepaintTest &t, const char *owner, const char *number, int direction)
{
    const CPinList &pins = t.View().m_pins;
    for (int i = 0; i < pins.GetCount(); ++i) {
        if (pins[i].m_strOwner == owner && pins[i].m_strPin == number && pins[i].m_nDirection == direction)
            return i;
    }
    return -1;
}

const EditCase kEditCases[] = {
    {"AThirdWireFromTheSamePin", {[](EditRepaintTest &t) { t.AddWire("I01", "Q04"); }}},
    {"AWireDeleted", {[](EditRepaintTest &t) {
         t.View().SelectWire(1);
         t.View().OnEditDelete();
     }}},
    // Same counts, one id changed in place.
    {"AnEndMovedToAnotherPin",
     {[](EditRepaintTest &t) { t.View().ReconnectWire(1, 1, PinIndex(t, "Q04", "1", 0), 0); }}},
    // Undo and redo put lists of the same lengths in place that differ in one id.
    {"AnEndMovedThenUndoneAndRedone",
     {[](EditRepaintTest &t) {
          t.View().ReconnectWire(1, 1, PinIndex(t, "Q04", "1", 0), 0);
          t.View().PushUndoState();
      },
      [](EditRepaintTest &t) { t.View().OnEditUndo(); }, [](EditRepaintTest &t) { t.View().OnEditRedo(); }}},
    {"ABlockDeleted", {[](EditRepaintTest &t) {
         t.View().ClearSelection();
         t.View().SelectItem(1);
         t.View().OnEditDelete();
     }}},
    {"UndoneAndRedone",
     {[](EditRepaintTest &t) {
          t.AddWire("I02", "Q04");
          t.View().PushUndoState();
      },
      [](EditRepaintTest &t) { t.View().OnEditUndo(); }, [](EditRepaintTest &t) { t.View().OnEditRedo(); },
      [](EditRepaintTest &t) { t.View().OnEditUndo(); }}},
    {"ADeleteUndone",
     {[](EditRepaintTest &t) {
          t.View().SelectWire(0);
          t.View().OnEditDelete();
      },
      [](EditRepaintTest &t) { t.View().OnEditUndo(); }}},
    // The undo puts other lists in place while the drag goes on moving the blocks.
    {"AnUndoInTheMiddleOfADrag",
     {[](EditRepaintTest &t) {
          t.Move(t.At(130, 130));
          t.Press(t.At(130, 130));
          t.Move(t.At(140, 135), Qt::LeftButton);
      },
      [](EditRepaintTest &t) { t.Move(t.At(150, 140), Qt::LeftButton); },
      [](EditRepaintTest &t) { t.View().OnEditUndo(); },
      [](EditRepaintTest &t) { t.Move(t.At(160, 145), Qt::LeftButton); },
      [](EditRepaintTest &t) { t.Release(t.At(160, 145)); }}},
};

} // namespace

INSTANTIATE_TEST_SUITE_P(EditRepaint, EditRepaintTest, ::testing::ValuesIn(kEditCases),
                         [](const ::testing::TestParamInfo<EditCase> &info) {
                             return std::string(info.param.name);
                         });
