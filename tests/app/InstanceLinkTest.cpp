#include "app/InstanceLink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

#include <gtest/gtest.h>

TEST(InstanceLink, SecondStartHandsItsFileToTheRunningProgram)
{
    const QString name = QStringLiteral("QuillPCTest-%1").arg(QCoreApplication::applicationPid());
    EXPECT_FALSE(CInstanceLink(name).HandOver("nobody listens.kfb", 200));

    CInstanceLink first(name);
    QStringList received;
    ASSERT_TRUE(first.Listen([&](const QString &path) { received << path; }));
    EXPECT_TRUE(CInstanceLink(name).HandOver("some dir/project.kfb"));
    EXPECT_TRUE(CInstanceLink(name).HandOver(QString()));
    QDeadlineTimer deadline(5000);
    while (received.size() < 2 && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[0], QFileInfo("some dir/project.kfb").absoluteFilePath());
    EXPECT_EQ(received[1], QString());
}

namespace {

// Runs the event loop until the condition holds or five seconds have passed.
bool WaitFor(const std::function<bool()> &condition)
{
    QDeadlineTimer deadline(5000);
    while (!condition() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// A program that answers every path it is handed with a modal message box, as it does for a file
// it cannot open; while the box is open, further starts may hand over more paths.
class HandOverWithBoxTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_link.Listen([this](const QString &path) { OnPath(path); })); }

    void OnPath(const QString &path)
    {
        m_received << path;
        ++m_nDepth;
        m_nMaxDepth = std::max(m_nMaxDepth, m_nDepth);
        QMessageBox box(QMessageBox::Warning, QStringLiteral("QuillPC"), path);
        if (m_onBoxShown) {
            const auto onShown = std::exchange(m_onBoxShown, nullptr);
            QTimer::singleShot(0, &box, onShown);
        }
        // Long enough for the sender's disconnect, and the socket's deletion, to happen inside
        // the box's own event loop.
        QTimer::singleShot(300, &box, &QMessageBox::accept);
        box.exec();
        --m_nDepth;
    }

    const QString m_strName = QStringLiteral("QuillPCBoxTest-%1").arg(QCoreApplication::applicationPid());
    CInstanceLink m_link{m_strName};
    QStringList m_received;
    int m_nDepth = 0;
    int m_nMaxDepth = 0;
    std::function<void()> m_onBoxShown;
};

} // namespace

TEST_F(HandOverWithBoxTest, TwoUnopenableFilesInARowEachGetTheirBox)
{
    for (const QString &name : {QStringLiteral("missing.kfb"), QStringLiteral("damaged.kfb")}) {
        EXPECT_TRUE(CInstanceLink(m_strName).HandOver(name));
        const qsizetype before = m_received.size();
        EXPECT_TRUE(WaitFor([&] { return m_received.size() > before && m_nDepth == 0; }));
    }
    EXPECT_EQ(m_received, (QStringList{QFileInfo("missing.kfb").absoluteFilePath(),
                                       QFileInfo("damaged.kfb").absoluteFilePath()}));
}

TEST_F(HandOverWithBoxTest, FileArrivingWhileABoxIsOpenWaitsForIt)
{
    m_onBoxShown = [this] {
        EXPECT_TRUE(CInstanceLink(m_strName).HandOver("second.kfb"));
        EXPECT_TRUE(CInstanceLink(m_strName).HandOver("third.kfb"));
    };
    EXPECT_TRUE(CInstanceLink(m_strName).HandOver("first.kfb"));
    EXPECT_TRUE(WaitFor([&] { return m_received.size() == 3 && m_nDepth == 0; }));
    EXPECT_EQ(m_nMaxDepth, 1) << "no box opens over another";
    EXPECT_EQ(m_received, (QStringList{QFileInfo("first.kfb").absoluteFilePath(),
                                       QFileInfo("second.kfb").absoluteFilePath(),
                                       QFileInfo("third.kfb").absoluteFilePath()}));
}

TEST(InstanceLink, NameLeftByACrashedProgramIsTakenOverAndFreedOnExit)
{
    const QString name = QStringLiteral("QuillPCStale-%1").arg(QCoreApplication::applicationPid());
    const QString socketFile = QDir::tempPath() + "/" + name;
    {
        // A program that ended without closing leaves its socket file behind, with nobody on it.
        CInstanceLink crashed(name);
        ASSERT_TRUE(crashed.Listen([](const QString &) {}));
        ASSERT_TRUE(QFileInfo::exists(socketFile));
    }
    EXPECT_FALSE(QFileInfo::exists(socketFile)) << "a program that closes frees its name";
    EXPECT_FALSE(CInstanceLink(name).HandOver("nobody.kfb", 200));

    // Left behind: a plain file of that name stands for the crashed program's socket.
    QFile stale(socketFile);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    EXPECT_FALSE(CInstanceLink(name).HandOver("nobody.kfb", 200));
    CInstanceLink next(name);
    QStringList received;
    ASSERT_TRUE(next.Listen([&](const QString &path) { received << path; }));
    EXPECT_TRUE(CInstanceLink(name).HandOver("taken over.kfb"));
    QDeadlineTimer deadline(5000);
    while (received.isEmpty() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_EQ(received, QStringList{QFileInfo("taken over.kfb").absoluteFilePath()});
}
