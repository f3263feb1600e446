/*
 * Shows a new dialog at four points in and around the primary screen's available area and compares
 * its whole window frame with that area.
 */
#include "dialogs/TextEntryDlg.h"

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <gtest/gtest.h>

// The text entry opens at the pointer; near a screen edge it must still show whole.
TEST(TextEntryDlgTest, OpensAtThePointAndStaysWithinTheScreen)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    struct Case
    {
        const char *what;
        QPoint point;
        bool keptAsAsked;
    };
    const Case cases[] = {
        {"well inside the screen", area.topLeft() + QPoint(20, 30), true},
        {"at the bottom-right corner", area.bottomRight(), false},
        {"past the bottom-right corner", area.bottomRight() + QPoint(300, 200), false},
        {"before the top-left corner", area.topLeft() - QPoint(40, 50), false},
    };
    for (const Case &c : cases) {
        CTextEntryDlg dlg;
        dlg.m_strText = "Pump";
        dlg.SetPosition(c.point);
        dlg.show();
        // Showing and placing a window can leave work in the event queue, so the frame is read
        // after that has run.
        QApplication::processEvents();
        const QRect frame = dlg.frameGeometry();
        EXPECT_TRUE(area.contains(frame)) << c.what << ": frame " << frame.x() << "," << frame.y() << " "
                                          << frame.width() << "x" << frame.height();
        // Just the first point leaves room for the window, so only there must the corner match
        // exactly.
        if (c.keptAsAsked) {
            EXPECT_EQ(frame.topLeft(), c.point) << c.what;
        }
        dlg.hide();
    }
}
