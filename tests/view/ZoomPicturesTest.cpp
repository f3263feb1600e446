// After a zoom step every name and caption in view is met in a font of a new size. The first paint
// draws them glyph by glyph and makes no pictures of them, however often it draws a line; the event
// loop makes the pictures after it, and the paints after that blend them, on the very pixels the
// glyphs gave.
#include "platform/TextSprites.h"
#include "support/EditProject.h"
#include "support/LargeDiagram.h"
#include "view/QuillPCView.h"

#include <QCoreApplication>
#include <QImage>
#include <QScrollBar>

#include <gtest/gtest.h>

#include <chrono>

namespace {

QImage Shown(CQuillPCView &view)
{
    return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(ZoomPictures, PaintsAfterAZoomStepLeaveThePicturesToTheEventLoop)
{
    EditProject p = MakeEditProject(MakeTestModel(15, 16));
    CQuillPCView &view = *p.view;
    InstallLargeDiagram(view);
    view.setAttribute(Qt::WA_DontShowOnScreen);
    view.show();
    const QSize frame = view.size() - view.viewport()->size();
    view.resize(QSize(1200, 800) + frame);
    QCoreApplication::processEvents();
    while (platform::MakePendingTextPictures(std::chrono::seconds(10))) {
    }

    for (int step = 0; step < 2 && view.CanZoomIn(); ++step)
        view.OnZoomIn();
    ASSERT_GT(view.m_fZoom, 1.2f);
    if (const CItemBase *pItem = view.m_items[view.m_items.GetCount() / 2]) {
        view.horizontalScrollBar()->setValue(static_cast<int>(pItem->m_nX * view.m_fZoom) - 500);
        view.verticalScrollBar()->setValue(static_cast<int>(pItem->m_nY * view.m_fZoom) - 300);
    }
    // The scroll ranges follow the zoom on the paints: settled first, so that every paint below
    // shows the same part of the diagram.
    Shown(view);
    QCoreApplication::processEvents();
    platform::ForgetTextPictures(); // as a zoom met for the first time

    const platform::TextSpriteCounters before = platform::TextSpriteStatistics();
    const QImage first = Shown(view);
    EXPECT_EQ(platform::TextSpriteStatistics().made, before.made) << "pictures made on the paints";
    const std::size_t waiting = platform::PendingTextPictures();
    EXPECT_GT(waiting, 10u);

    for (int slice = 0; slice < 2000 && platform::PendingTextPictures() > 0; ++slice)
        QCoreApplication::processEvents();
    EXPECT_EQ(platform::PendingTextPictures(), 0u);
    const platform::TextSpriteCounters made = platform::TextSpriteStatistics();
    EXPECT_GT(made.made - before.made, static_cast<long long>(waiting) / 2);

    EXPECT_EQ(Shown(view), first);
    const platform::TextSpriteCounters after = platform::TextSpriteStatistics();
    EXPECT_GT(after.drawn - made.drawn, static_cast<long long>(waiting) / 2) << "lines blended from their pictures";
    EXPECT_EQ(after.made, made.made);
}

} // namespace
