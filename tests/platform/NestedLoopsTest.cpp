#include "platform/NestedLoops.h"

#include "platform/DialogRunner.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// Records the completions in the order they ran.
class NestedLoops : public ::testing::Test
{
protected:
    void TearDown() override { QCoreApplication::processEvents(); }

    void Later(const std::string &name, QObject *owner = nullptr)
    {
        platform::AfterNestedLoops(owner ? owner : &m_owner, [this, name] { m_ran += name; });
    }

    QObject m_owner;
    std::string m_ran;
};

TEST_F(NestedLoops, RunAtOnceWhenNoLoopIsOpen)
{
    EXPECT_FALSE(platform::NestedLoopOpen());
    Later("a");
    EXPECT_EQ(m_ran, "a");
}

TEST_F(NestedLoops, WaitForTheLastLoopAndRunInOrderFromTheEventLoop)
{
    {
        const platform::CNestedLoop outer;
        Later("a");
        {
            const platform::CNestedLoop inner;
            Later("b");
        }
        QCoreApplication::processEvents();
        EXPECT_EQ(m_ran, "") << "the outer loop is still open";
        Later("c");
    }
    EXPECT_EQ(m_ran, "") << "the code after the exec goes on first";
    // Asked for before the waiting ones have run: it goes behind them.
    Later("d");
    EXPECT_EQ(m_ran, "");
    QCoreApplication::processEvents();
    EXPECT_EQ(m_ran, "abcd");
}

TEST_F(NestedLoops, ACompletionWhoseOwnerIsGoneIsDropped)
{
    auto owner = std::make_unique<QObject>();
    {
        const platform::CNestedLoop loop;
        Later("a");
        Later("b", owner.get());
        Later("c");
        owner.reset();
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(m_ran, "ac");
}

TEST_F(NestedLoops, ALoopOpenedAfterTheExecKeepsHoldingThem)
{
    {
        const platform::CNestedLoop menu;
        Later("a");
    }
    // The command chosen from the menu opens its dialog before control is back in the main loop:
    // what was due runs inside that dialog's loop unless it looks again.
    {
        const platform::CNestedLoop dialog;
        QCoreApplication::processEvents();
        EXPECT_EQ(m_ran, "");
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(m_ran, "a");
}

TEST_F(NestedLoops, ACompletionRunsWholeBeforeTheNext)
{
    {
        const platform::CNestedLoop loop;
        platform::AfterNestedLoops(&m_owner, [this] {
            m_ran += "a(";
            // Asked for by a running completion: after it, not inside it, also when the
            // completion's message has closed and events are handled before it returns.
            Later("b");
            {
                const platform::CNestedLoop message;
            }
            QCoreApplication::processEvents();
            m_ran += ")";
        });
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(m_ran, "a()b");
}

TEST_F(NestedLoops, AScriptedDialogCountsAsOpen)
{
    platform::ScopedDialogScript script;
    bool bOpenUnderDialog = false;
    script.Then([&](QDialog &d) {
        bOpenUnderDialog = platform::NestedLoopOpen();
        Later("a");
        d.accept();
    });
    QDialog dialog;
    EXPECT_EQ(platform::RunModal(dialog), QDialog::Accepted);
    EXPECT_TRUE(bOpenUnderDialog);
    EXPECT_EQ(m_ran, "");
    QCoreApplication::processEvents();
    EXPECT_EQ(m_ran, "a");
}

// A scroll bar's own context menu runs its loop inside the widget's handler: while it is up a
// completion waits, and once the handler has returned it runs.
TEST_F(NestedLoops, AWidgetsOwnContextMenuCountsAsOpen)
{
    platform::CountWidgetContextMenus();
    QScrollBar bar(Qt::Vertical);
    bar.resize(20, 200);
    bar.show();
    bool bMenuShown = false;
    bool bOpenUnderMenu = false;
    QTimer::singleShot(0, [&] {
        QWidget *popup = QApplication::activePopupWidget();
        bMenuShown = popup != nullptr;
        bOpenUnderMenu = platform::NestedLoopOpen();
        Later("a", &bar);
        if (popup)
            popup->close();
    });
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 100), bar.mapToGlobal(QPoint(5, 100)));
    QApplication::sendEvent(&bar, &event);
    ASSERT_TRUE(bMenuShown) << "the scroll bar ran no menu of its own";
    EXPECT_TRUE(bOpenUnderMenu);
    EXPECT_EQ(m_ran, "");
    QCoreApplication::processEvents();
    EXPECT_EQ(m_ran, "a");
}

// A line edit opens its own context menu with popup(): the handler returns at once, the menu
// stays up under the pointer and acts on the edit once an entry is chosen. A completion waits for
// it as for a menu that runs a loop, and runs once it has closed.
TEST_F(NestedLoops, ALineEditsPopupMenuCountsAsOpen)
{
    platform::CountWidgetContextMenus();
    QLineEdit edit;
    edit.setText(QStringLiteral("typed"));
    edit.resize(200, 24);
    edit.show();
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), edit.mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(&edit, &event);
    QWidget *popup = QApplication::activePopupWidget();
    ASSERT_TRUE(popup) << "the line edit showed no menu";
    EXPECT_TRUE(platform::NestedLoopOpen());
    Later("a", &edit);
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 150)
        QCoreApplication::processEvents();
    EXPECT_EQ(m_ran, "") << "ran under the open menu";
    popup->close();
    EXPECT_FALSE(platform::NestedLoopOpen());
    waited.restart();
    while (m_ran.empty() && waited.elapsed() < 2000)
        QCoreApplication::processEvents();
    EXPECT_EQ(m_ran, "a");
    // With the menu gone a completion runs at once again.
    Later("b", &edit);
    EXPECT_EQ(m_ran, "ab");
}

} // namespace
