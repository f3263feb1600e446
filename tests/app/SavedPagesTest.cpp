// The saved file holds what the project holds: drawing the diagram at any zoom, running and
// stopping the simulation, or moving a block that is not drawn again before the save, never
// leaves the file with a page that the block's place does not give.
#include "app/ProjectFile.h"
#include "app/QuillPCDoc.h"
#include "model/DrawHelpers.h"
#include "platform/Dc.h"
#include "platform/DialogRunner.h"
#include "support/EditProject.h"
#include "view/QuillPCView.h"
#include "view/ViewGeometry.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

class SavedPagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_project = MakeEditProject(MakeTestModel(4, 4));
        m_project.doc->AttachView(m_project.view.get(), nullptr);
        CQuillPCView &v = View();
        v.setAttribute(Qt::WA_DontShowOnScreen);
        v.show();
        v.UseManualClock();
        v.m_nPages = 3;
        // I01 -> B01 -> Q01 across pages 1, 2 and 3; no block has been drawn yet.
        AddTestBlock(v, ITEM_INPUT, "I01", 100, 100);
        AddTestBlock(v, ITEM_AND, "B01", 300, 800);
        AddTestBlock(v, ITEM_OUTPUT, "Q01", 500, 1500);
        AddTestWire(v, "I01", "0", "B01", "1");
        AddTestWire(v, "B01", "0", "Q01", "1");
        v.RebuildOperandUsage();
    }

    CQuillPCView &View() { return *m_project.view; }
    QByteArray Saved() const { return m_project.doc->Serialize(); }

    // Paints the diagram as the window does, at that zoom, scrolled to the top or the bottom.
    void Paint(float zoom, bool bBottom)
    {
        CQuillPCView &v = View();
        v.m_fZoom = zoom;
        v.UpdateScrollSizes();
        QScrollBar *bar = v.verticalScrollBar();
        bar->setValue(bBottom ? bar->maximum() : 0);
        QImage image(v.viewport()->size(), QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&image);
        CDC dc(painter);
        v.InvalidateView();
        v.DrawDiagram(&dc);
    }

    void PaintAtEveryZoomStep()
    {
        float zoom = static_cast<float>(view::kZoomOutLimit);
        for (;;) {
            Paint(zoom, false);
            Paint(zoom, true);
            if (!view::CanZoomIn(zoom))
                break;
            zoom = view::ZoomInStep(zoom);
        }
        Paint(view::kZoomDefault, false);
    }

    // The page each block's record holds, by name.
    static std::map<std::string, int> StoredPages(const QByteArray &bytes)
    {
        std::map<std::string, int> pages;
        const projectfile::LoadResult loaded = projectfile::ReadProject(bytes, {MakeTestModel(4, 4)});
        EXPECT_TRUE(loaded.project) << projectfile::LoadErrorText(loaded).toStdString();
        if (loaded.project) {
            for (const auto &pItem : loaded.project->items)
                pages[pItem->m_strName] = pItem->m_nPage;
        }
        return pages;
    }

    platform::ScopedDialogScript m_script; // any message closes at once
    EditProject m_project;
};

using Pages = std::map<std::string, int>;

TEST_F(SavedPagesTest, DrawingAtEveryZoomChangesNothingSaved)
{
    const QByteArray before = Saved();
    EXPECT_EQ(StoredPages(before), (Pages{{"I01", 1}, {"B01", 2}, {"Q01", 3}})) << "saved before any drawing";
    PaintAtEveryZoomStep();
    EXPECT_EQ(Saved(), before);
}

TEST_F(SavedPagesTest, RunningAndStoppingTheSimulationChangesNothingSaved)
{
    const QByteArray before = Saved();
    View().OnSimulation();
    ASSERT_TRUE(View().m_bSimulate);
    View().AdvanceClock(2000); // five steps of the run
    Paint(view::kZoomDefault, false);
    Paint(view::kZoomDefault, true);
    View().OnSimulation();
    ASSERT_FALSE(View().m_bSimulate);
    Paint(view::kZoomDefault, false);
    EXPECT_EQ(Saved(), before);
}

TEST_F(SavedPagesTest, BlockMovedWithoutADrawingIsSavedWithThePageItStandsOn)
{
    PaintAtEveryZoomStep();
    // Q01 moves up to I01's line on page 1 and is not drawn there before the save.
    CQuillPCView &v = View();
    v.ClearSelection();
    v.SelectItem(v.m_items.FindByName("I01"));
    v.SelectItem(v.m_items.FindByName("Q01"));
    v.OnAlignTop();
    const CItemBase &moved = *v.m_items[v.m_items.FindByName("Q01")];
    ASSERT_EQ(modeldraw::PageAtY(moved.m_nY), 1) << "the move reaches page 1";
    const QByteArray saved = Saved();
    EXPECT_EQ(StoredPages(saved), (Pages{{"I01", 1}, {"B01", 2}, {"Q01", 1}}));
    PaintAtEveryZoomStep();
    EXPECT_EQ(Saved(), saved) << "drawing the moved block changes nothing saved";
}

} // namespace
