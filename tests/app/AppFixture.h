#pragma once
// A started application on the staged data, with its own settings file and a dialog script that
// answers every box (unanswered boxes close as Cancel, so no test can hang on one).
#include "app/QuillPCApp.h"
#include "platform/DialogRunner.h"
#include "platform/Settings.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

class AppTest : public ::testing::Test
{
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the application; the script is active during start-up.
    bool Start(const QStringList &arguments = {});
    // A fresh script (the previous one ends).
    platform::ScopedDialogScript &Script();
    QString TempPath(const QString &name) const;
    // Writes a project of the staged model 0 with the given operand blocks to a temp file.
    QString WriteProject(const QString &name, const QByteArray &bytes) const;

    std::unique_ptr<platform::ScopedTestSettings> m_settings;
    std::unique_ptr<platform::ScopedDialogScript> m_script;
    std::unique_ptr<CQuillPCApp> m_app;
    QTemporaryDir m_dir;
    QString m_strApplicationName;
};
