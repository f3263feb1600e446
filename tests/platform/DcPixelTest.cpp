// Text drawn through the device context lands on exactly the pixels a plain QPainter draw gives,
// the first time and every time after, in every font, size and pixel ratio the diagram uses.
#include "platform/CodePage.h"
#include "platform/Dc.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <string>

namespace {

struct TextCase
{
    const char *face;
    int tenths;
    qreal pixelRatio;
    const char *utf8;
};

std::ostream &operator<<(std::ostream &os, const TextCase &c)
{
    return os << c.face << " " << c.tenths << " x" << c.pixelRatio;
}

QImage Canvas(qreal pixelRatio)
{
    QImage image(QSize(900, 60) * pixelRatio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(pixelRatio);
    image.fill(Qt::white);
    return image;
}

// Black text at (7, 5) drawn by a plain QPainter.
QImage PlainBlackText(const QFont &font, const QString &text)
{
    QImage image = Canvas(1.0);
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(7, 5 + painter.fontMetrics().ascent()), text);
    return image;
}

constexpr QRgb kBlue = qRgb(0, 0, 250);

// Blue text at (7, 5) on the canvas, drawn by a plain QPainter.
QImage PlainBlueText(QImage canvas, const QFont &font, const QString &text)
{
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setPen(QColor(kBlue));
    painter.drawText(QPoint(7, 5 + painter.fontMetrics().ascent()), text);
    painter.end();
    return canvas;
}

// The same through the device context.
QImage DcBlueText(QImage canvas, const QFont &font, const QString &text)
{
    {
        QPainter painter(&canvas);
        CDC dc(painter);
        dc.SelectFont(font);
        dc.SetBkMode(BkMode::Transparent);
        dc.SetTextColor(QColor(kBlue));
        dc.TextOut(7, 5, text);
    }
    return canvas;
}

class DcTextPixels : public ::testing::TestWithParam<TextCase>
{
};

TEST_P(DcTextPixels, TextOutMatchesAPlainDrawEveryTime)
{
    const TextCase &c = GetParam();
    const QString text = QString::fromUtf8(c.utf8);
    const QFont font = platform::PointFont(QString::fromLatin1(c.face), c.tenths);

    const QImage expected = PlainBlueText(Canvas(c.pixelRatio), font, text);
    // Twice: the second draw takes the laid-out text kept from the first.
    for (int round = 0; round < 2; ++round)
        EXPECT_EQ(DcBlueText(Canvas(c.pixelRatio), font, text), expected) << "round " << round;
}

const TextCase kTextCases[] = {
    {"Courier New", 24, 1.0, "B01"},
    {"Courier New", 80, 1.0, "Conveyor 3 start interlock: runs while the guard is closed"},
    {"Courier New", 100, 1.0, "T:00.00s  Ai01 = 10.00V"},
    {"Courier New", 476, 1.0, "Q0A"},
    {"Courier New", 80, 2.0, "Conveyor 3 start interlock"},
    {"Courier New", 80, 1.5, "\xC3\x84 \xC3\xB6 \xC3\xBC \xC3\x9F"},
    // Chinese comes from a fallback font whose line is taller than the block font's.
    {"Courier New", 80, 1.0, "\xE6\xB0\xB4\xE6\xB3\xB5\xE7\xAB\x99\xE6\x8E\xA7\xE5\x88\xB6 pump 3"},
    {"Courier New", 24, 1.0, "\xE6\xB0\xB4\xE6\xB3\xB5\xE7\xAB\x99\xE6\x8E\xA7\xE5\x88\xB6"},
    {"Times New Roman", 100, 1.0, "Pulse 12"},
    {"Times New Roman", 80, 2.0, "\xE6\xB3\xA8\xE6\x84\x8F: check the stop chain"},
    // Text that is no single line is drawn as it stands.
    {"Courier New", 80, 1.0, "two\tcolumns"},
    {"Courier New", 80, 1.0, "line\nbreak"},
};

INSTANTIATE_TEST_SUITE_P(Dc, DcTextPixels, ::testing::ValuesIn(kTextCases));

// Lines are found again by where their characters lie: characters that change under a string that
// does not own them, and new strings that may take the place of freed ones, still draw their own text.
TEST(DcText, TextOverChangedOrReusedCharactersDrawsItsOwnText)
{
    const QFont font = platform::PointFont(QStringLiteral("Courier New"), 100);
    const auto plain = [&](const QString &text) { return PlainBlackText(font, text); };
    const auto drawn = [&](const QString &text) {
        QImage image = Canvas(1.0);
        QPainter painter(&image);
        CDC dc(painter);
        dc.SelectFont(font);
        dc.SetBkMode(BkMode::Transparent);
        dc.TextOut(7, 5, text);
        return image;
    };
    // Three times each, so that the line is also drawn from its picture.
    QChar buffer[] = {u'A', u'l', u'a', u'r', u'm', u' ', u'1'};
    const QString raw = QString::fromRawData(buffer, std::size(buffer));
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(drawn(raw), plain(QStringLiteral("Alarm 1"))) << round;
    buffer[0] = u'W';
    buffer[6] = u'7';
    for (int round = 0; round < 3; ++round)
        EXPECT_EQ(drawn(raw), plain(QStringLiteral("Wlarm 7"))) << round;
    for (int i = 0; i < 20; ++i) {
        // Made and freed in turn: the allocator is free to hand out one address again.
        for (int round = 0; round < 3; ++round) {
            const QString text = QStringLiteral("Pump %1 start").arg(i);
            EXPECT_EQ(drawn(text), plain(text)) << i;
        }
    }
}

// Fonts selected and selected back with no text in between cost nothing, and the text drawn, the
// text measured and the painter handed out all have the font selected last.
TEST(DcText, TextTakesTheFontSelectedLast)
{
    const QFont small = platform::PointFont(QStringLiteral("Courier New"), 80);
    const QFont large = platform::PointFont(QStringLiteral("Times New Roman"), 140);
    const QString text = QStringLiteral("Gate 4 open");
    const auto plain = [&](const QFont &font) { return PlainBlackText(font, text); };
    for (const bool endLarge : {false, true}) {
        QImage image = Canvas(1.0);
        {
            QPainter painter(&image);
            CDC dc(painter);
            dc.SetBkMode(BkMode::Transparent);
            dc.SelectFont(large);
            const QFont before = dc.SelectFont(small);
            dc.SelectFont(before);
            dc.SelectFont(endLarge ? large : small);
            EXPECT_EQ(dc.GetTextExtent(text).cx,
                      QFontMetrics(endLarge ? large : small).horizontalAdvance(text));
            dc.TextOut(7, 5, text);
            EXPECT_EQ(dc.Painter().font(), endLarge ? large : small);
        }
        EXPECT_EQ(image, plain(endLarge ? large : small)) << endLarge;
    }
}

TEST(DcText, BoxTextOfSeveralLinesMatchesPlainDrawsOfEachLine)
{
    const QFont font = platform::PointFont(QStringLiteral("Courier New"), 100);
    const QString lines[] = {QStringLiteral("Line 1: filling station"), QString::fromUtf8("\xE6\xB3\xA8\xE6\x84\x8F")};
    const QString text = lines[0] + QLatin1Char('\n') + lines[1];
    QImage actual = Canvas(1.0);
    CRect rect{10, 4, 10, 4};
    {
        QPainter painter(&actual);
        CDC dc(painter);
        dc.SelectFont(font);
        dc.SetBkMode(BkMode::Transparent);
        dc.DrawText(text, rect, DT_LEFT | DT_CALCRECT);
        dc.DrawText(text, rect, DT_LEFT);
    }
    // The box clips its text to the measured rectangle.
    QImage expected = Canvas(1.0);
    {
        QPainter painter(&expected);
        painter.setClipRect(rect.ToQRect());
        painter.setFont(font);
        painter.setPen(Qt::black);
        const QFontMetrics fm = painter.fontMetrics();
        painter.drawText(QPoint(10, 4 + fm.ascent()), lines[0]);
        painter.drawText(QPoint(10, 4 + fm.height() + fm.ascent()), lines[1]);
    }
    EXPECT_EQ(actual, expected);
}

// A font change between two draws of one text takes the new font, not the kept layout.
TEST(DcText, OneTextInTwoFontsIsLaidOutForEach)
{
    const QString text = QStringLiteral("B42");
    for (int tenths : {80, 100, 80}) {
        const QFont font = platform::PointFont(QStringLiteral("Courier New"), tenths);
        QImage expected = Canvas(1.0);
        {
            QPainter painter(&expected);
            painter.setFont(font);
            painter.drawText(QPoint(3, 3 + painter.fontMetrics().ascent()), text);
        }
        QImage actual = Canvas(1.0);
        {
            QPainter painter(&actual);
            CDC dc(painter);
            dc.SelectFont(font);
            dc.SetBkMode(BkMode::Transparent);
            dc.SetTextColor(Qt::black);
            dc.TextOut(3, 3, text);
        }
        EXPECT_EQ(actual, expected) << tenths;
    }
}

// Every character a diagram's Latin text may hold, in both block fonts at the size of every zoom
// step, alone and beside characters a text layout treats in its own way (no-break space, soft
// hyphen), lands where a plain draw puts it.
TEST(DcText, EveryLatinCharacterAtEveryZoomLandsAsAPlainDraw)
{
    QString ascii;
    for (char16_t c = 0x20; c <= 0x7e; ++c)
        ascii.append(QChar(c));
    QString latin1;
    for (char16_t c = 0xa0; c <= 0xff; ++c)
        latin1.append(QChar(c));
    const QString texts[] = {ascii, latin1, QStringLiteral("Tank%1level %2%3").arg(QChar(0xa0), ascii, QChar(0xad)),
                             QStringLiteral("AV To Wa Yo ff fi")};
    for (const char *face : {"Courier New", "Times New Roman", "Arial"}) {
        for (const int tenths : {21, 26, 33, 41, 51, 64, 80, 100, 125, 156, 195, 244, 305, 381, 476}) {
            const QFont font = platform::PointFont(QString::fromLatin1(face), tenths);
            for (const QString &text : texts) {
                const QFontMetrics fm(font);
                const QSize size(fm.horizontalAdvance(text) + 20, fm.height() * 2 + 10);
                QImage canvas(size, QImage::Format_ARGB32_Premultiplied);
                canvas.fill(Qt::white);
                const QImage expected = PlainBlueText(canvas, font, text);
                for (int round = 0; round < 2; ++round) {
                    ASSERT_EQ(DcBlueText(canvas, font, text), expected)
                        << face << " " << tenths << " round " << round << " " << text.toStdString();
                }
            }
        }
    }
}

} // namespace

namespace {

// Rectangles drawn on screen match a stroked outline and a filled inside, pixel for pixel, at
// every size from the smallest the outline and inside both show, on the target and across its edges.
TEST(DcShapes, RectanglesMatchAStrokedOutlineAtEverySize)
{
    const QPoint origins[] = {{5, 6}, {-3, 4}, {18, -2}, {17, 19}};
    for (const QPoint at : origins) {
        for (int w = 2; w <= 9; ++w) {
            for (int h = 2; h <= 9; ++h) {
                for (const bool filled : {false, true}) {
                    QImage expected(24, 24, QImage::Format_ARGB32_Premultiplied);
                    expected.fill(Qt::white);
                    {
                        QPainter painter(&expected);
                        if (filled)
                            painter.fillRect(QRect(at.x() + 1, at.y() + 1, w - 2, h - 2), QColor(250, 0, 0));
                        QPen pen(QColor(0, 0, 255), 1);
                        pen.setJoinStyle(Qt::MiterJoin);
                        pen.setCapStyle(Qt::SquareCap);
                        painter.setPen(pen);
                        painter.setBrush(Qt::NoBrush);
                        painter.drawRect(QRect(at.x(), at.y(), w - 1, h - 1));
                    }
                    QImage actual(24, 24, QImage::Format_ARGB32_Premultiplied);
                    actual.fill(Qt::white);
                    {
                        QPainter painter(&actual);
                        CDC dc(painter);
                        dc.SelectPen(platform::SolidPen(1, QColor(0, 0, 255)));
                        dc.SelectBrush(filled ? platform::SolidBrush(QColor(250, 0, 0)) : platform::NullBrush());
                        dc.Rectangle(at.x(), at.y(), at.x() + w, at.y() + h);
                    }
                    EXPECT_EQ(actual, expected)
                        << w << " x " << h << " at " << at.x() << "," << at.y() << (filled ? " filled" : "");
                }
            }
        }
    }
}

} // namespace
