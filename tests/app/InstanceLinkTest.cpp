#include "app/InstanceLink.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFileInfo>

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
