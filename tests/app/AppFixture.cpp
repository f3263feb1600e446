#include "AppFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

void AppTest::SetUp()
{
    // The hand-over file lives in the user's data folder, which is named after the program: a
    // name of this process's own keeps test runs beside it (other work trees, other jobs) from
    // opening or deleting each other's hand-over files.
    m_strApplicationName = QCoreApplication::applicationName();
    QCoreApplication::setApplicationName(
        QStringLiteral("%1-%2").arg(m_strApplicationName).arg(QCoreApplication::applicationPid()));
    m_settings = std::make_unique<platform::ScopedTestSettings>();
    m_script = std::make_unique<platform::ScopedDialogScript>();
    ASSERT_TRUE(m_dir.isValid());
    ASSERT_TRUE(QDir().mkpath(m_dir.path() + "/with spaces"));
}

void AppTest::TearDown()
{
    m_app.reset();
    m_script.reset();
    m_settings.reset();
    QCoreApplication::setApplicationName(m_strApplicationName);
}

bool AppTest::Start(const QStringList &arguments)
{
    m_app = std::make_unique<CQuillPCApp>();
    return m_app->InitInstance(arguments, false);
}

platform::ScopedDialogScript &AppTest::Script()
{
    m_script.reset();
    m_script = std::make_unique<platform::ScopedDialogScript>();
    return *m_script;
}

QString AppTest::TempPath(const QString &name) const
{
    return m_dir.path() + "/with spaces/" + name;
}

QString AppTest::WriteProject(const QString &name, const QByteArray &bytes) const
{
    const QString path = TempPath(name);
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return path;
}
