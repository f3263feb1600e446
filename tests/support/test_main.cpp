#include "platform/DialogRunner.h"
#include "platform/Settings.h"

#include <QApplication>
#include <QStandardPaths>
#include <gtest/gtest.h>

// Every test executable runs inside one QApplication on the offscreen platform, so widget
// tests and plain model tests share one main and never need a display. The settings go to a
// temporary file, so no test reads or changes the user's own.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    platform::ScopedTestSettings settings;
    // A dialog that no test scripted closes as Cancel at once: offscreen nobody could answer it,
    // and a test waiting for that would hang instead of failing.
    platform::ScopedDialogScript unanswered;
    // A script step that names a field or button the dialog lacks did not do what the test says;
    // it fails the test that ran it instead of passing with a warning.
    platform::SetDialogScriptMissHandler(
        [](const QString &message) { ADD_FAILURE() << message.toStdString(); });
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
