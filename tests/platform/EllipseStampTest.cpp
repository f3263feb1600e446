// Ellipses copied from a stamp land on exactly the pixels the paint engine draws for them: at any
// whole-pixel place, in every size a diagram uses, with or without outline or inside, clipped or
// not, over any background.
#include "platform/Dc.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <random>

namespace {

QImage Noise(QSize size, unsigned seed)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    std::mt19937 random(seed);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixel(x, y, 0xFF000000u | (random() & 0xFFFFFFu));
    return image;
}

struct Style
{
    const char *name;
    QPen pen;
    QBrush brush;
};

TEST(EllipseStamp, CopiesLandOnThePixelsTheEngineDraws)
{
    const Style styles[] = {
        {"black dot", platform::SolidPen(1, Qt::black), platform::SolidBrush(Qt::black)},
        {"outline only", platform::SolidPen(1, QColor(0, 0, 255)), platform::NullBrush()},
        {"inside only (drawn, not stamped)", platform::NullPen(), platform::SolidBrush(QColor(250, 0, 0))},
        {"two colours", platform::SolidPen(1, Qt::black), platform::SolidBrush(Qt::white)},
    };
    const QSize canvas(160, 120);
    std::mt19937 random(5);
    std::uniform_int_distribution<int> place(2, 100);
    std::uniform_int_distribution<int> extent(1, 40);
    const long long stampedBefore = platform::EllipseStampsDrawn();
    for (const Style &style : styles) {
        for (int round = 0; round < 60; ++round) {
            const int left = place(random);
            const int top = place(random) * 3 / 4;
            const int right = left + extent(random);
            const int bottom = top + extent(random);
            const int clip = round % 3; // none, a rectangle, a region
            const auto paint = [&](bool throughCdc) {
                QImage image = Noise(canvas, static_cast<unsigned>(round));
                QPainter painter(&image);
                if (clip == 1)
                    painter.setClipRect(QRect(left + 3, top - 2, 9, 30));
                if (clip == 2)
                    painter.setClipRegion(QRegion(left, top, 6, 6) + QRegion(left + 8, top + 4, 20, 3));
                if (throughCdc) {
                    CDC dc(painter);
                    dc.SelectPen(style.pen);
                    dc.SelectBrush(style.brush);
                    dc.Ellipse(left, top, right, bottom);
                } else {
                    painter.setRenderHint(QPainter::Antialiasing, false);
                    painter.setPen(style.pen);
                    painter.setBrush(style.brush);
                    painter.drawEllipse(QRect(left, top, right - left - 1, bottom - top - 1));
                }
                return image;
            };
            // Twice: the second ellipse of a size is copied from the stamp the first one made.
            EXPECT_EQ(paint(true), paint(false)) << style.name << " round " << round;
            EXPECT_EQ(paint(true), paint(false)) << style.name << " round " << round << ", again";
        }
    }
    // Three of the four styles, twice per round, come from stamps, but for the few that reach the
    // canvas's top edge.
    EXPECT_GT(platform::EllipseStampsDrawn() - stampedBefore, 3 * 60 * 2 * 9 / 10);
}

} // namespace
