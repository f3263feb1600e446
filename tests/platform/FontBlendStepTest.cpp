// Learning how the engine blends a font is work the event loop does between paints, so it comes in
// parts small enough for one turn of the loop, and the parts add up to the answer learnt at once.
#include "platform/TextSprites.h"

#include <QFont>
#include <QGlyphRun>
#include <QRawFont>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <optional>

namespace {

// A font at the size the largest zoom draws block names in, where learning it at once costs most.
QFont LargeFont()
{
    QFont font;
    font.setPixelSize(64);
    return font;
}

QList<QGlyphRun> Shaped(const QString &text, const QFont &font)
{
    QTextLayout layout(text, font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    return layout.glyphRuns();
}

TEST(FontBlendStep, ALargeFontIsLearntInManySmallStepsWithTheAnswerOfOneGo)
{
    const QList<QGlyphRun> runs = Shaped(QStringLiteral("Timer T01"), LargeFont());
    ASSERT_FALSE(runs.isEmpty());
    const QRawFont font = runs.front().rawFont();

    platform::ForgetTextPictures();
    ASSERT_FALSE(platform::FontBlendKnown(font));
    EXPECT_FALSE(platform::LearnFontBlendStep(font)) << "the whole sample learnt in one step";
    EXPECT_FALSE(platform::FontBlendKnown(font));
    int steps = 1;
    while (!platform::LearnFontBlendStep(font) && steps < 10000)
        ++steps;
    EXPECT_TRUE(platform::FontBlendKnown(font));
    EXPECT_GT(steps, 2);
    EXPECT_TRUE(platform::LearnFontBlendStep(font)) << "a learnt font has nothing left to learn";
    const std::optional<platform::TextSprite> stepwise = platform::MakeTextSprite(runs, QPointF(0.25, 0));

    platform::ForgetTextPictures();
    platform::LearnFontBlend(font);
    EXPECT_TRUE(platform::FontBlendKnown(font));
    const std::optional<platform::TextSprite> atOnce = platform::MakeTextSprite(runs, QPointF(0.25, 0));
    ASSERT_EQ(stepwise.has_value(), atOnce.has_value());
    if (atOnce) {
        EXPECT_EQ(stepwise->image, atOnce->image);
        EXPECT_EQ(stepwise->offset, atOnce->offset);
    }
}

} // namespace
