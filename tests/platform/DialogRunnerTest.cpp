/*
 * Runs dialogs without a user: a ScopedDialogScript queues steps, and platform::RunModal plays
 * them on the dialog and returns its result. The steps have to be queued first, because RunModal
 * returns only once the dialog has closed. Each test then checks that result, what the dialog
 * recorded, and the script's own counts of steps left, steps missed and dialogs that ran out of
 * steps.
 */
#include "platform/DialogRunner.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

namespace {

// A dialog whose OK refuses an empty name, the way property dialogs validate before closing.
class NameDlg : public QDialog
{
public:
    NameDlg()
    {
        setWindowTitle(QStringLiteral("Name"));
        auto *layout = new QVBoxLayout(this);
        m_edit = new QLineEdit(this);
        m_edit->setObjectName(QStringLiteral("name"));
        layout->addWidget(m_edit);
        auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
        buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("ok"));
        layout->addWidget(buttons);
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    }

    // Counts refused presses too. With an empty name it returns without calling the base class,
    // which is what keeps the dialog open.
    void accept() override
    {
        ++m_okPresses;
        if (m_edit->text().isEmpty())
            return;
        m_strName = m_edit->text();
        QDialog::accept();
    }

    // Lets a test see that RunModal really showed the dialog.
    void showEvent(QShowEvent *event) override
    {
        m_bInitialised = true;
        QDialog::showEvent(event);
    }

    QLineEdit *m_edit;
    QString m_strName;
    int m_okPresses = 0;
    bool m_bInitialised = false;
};

TEST(DialogRunner, ScriptFillsFieldsAndPressesOk)
{
    platform::ScopedDialogScript script;
    script.SetText("name", "I01").Click("ok");
    NameDlg dlg;
    EXPECT_EQ(platform::RunModal(dlg), QDialog::Accepted);
    EXPECT_TRUE(dlg.m_bInitialised);
    EXPECT_EQ(dlg.m_strName, "I01");
    EXPECT_EQ(script.PendingSteps(), 0u);
    EXPECT_EQ(script.Dialogs(), QStringList{"QDialog Name"});
}

TEST(DialogRunner, RefusedOkKeepsTheDialogForTheNextStep)
{
    platform::ScopedDialogScript script;
    // The name is empty, so the first step is refused. It is used up all the same, and the second
    // one closes the dialog.
    script.Accept().Reject();
    NameDlg dlg;
    EXPECT_EQ(platform::RunModal(dlg), QDialog::Rejected);
    EXPECT_EQ(dlg.m_okPresses, 1);
    EXPECT_TRUE(dlg.m_strName.isEmpty());
    EXPECT_EQ(script.Unfinished(), 0);
}

TEST(DialogRunner, DialogWithoutStepsIsRejectedAndCounted)
{
    platform::ScopedDialogScript script;
    NameDlg dlg;
    // With no step to play, the dialog is rejected instead of waiting for ever.
    EXPECT_EQ(platform::RunModal(dlg), QDialog::Rejected);
    EXPECT_EQ(script.Unfinished(), 1);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(DialogRunner, StepsThatMissTheirTargetAreCountedAndReported)
{
    QStringList reported;
    // Replaces the handling that makes a miss fail the test, so that the messages can be looked at
    // here.
    const auto previous = platform::SetDialogScriptMissHandler(
        [&reported](const QString &message) { reported.append(message); });
    {
        platform::ScopedDialogScript script;
        script.SetText("nmae", "I02").Click("NoSuchButton").SetText("name", "I01").Click("ok");
        NameDlg dlg;
        EXPECT_EQ(platform::RunModal(dlg), QDialog::Accepted) << "a miss uses up its step only";
        EXPECT_EQ(dlg.m_strName, "I01");
        EXPECT_EQ(script.Misses(), 2);
    }
    // The handler writes to a local list, so the former one has to be back before this test
    // returns.
    platform::SetDialogScriptMissHandler(previous);
    ASSERT_EQ(reported.size(), 2);
    EXPECT_TRUE(reported[0].contains("\"nmae\"") && reported[0].contains("Name"))
        << reported[0].toStdString();
    EXPECT_TRUE(reported[1].contains("\"NoSuchButton\"")) << reported[1].toStdString();
}

TEST(DialogRunner, AMissFailsTheTestThatRanIt)
{
    EXPECT_NONFATAL_FAILURE(
        {
            platform::ScopedDialogScript script;
            script.Click("Cancle");
            NameDlg dlg;
            platform::RunModal(dlg);
        },
        "no button named or labelled \"Cancle\"");
}

TEST(DialogRunner, MessageBoxReturnsTheButtonPressed)
{
    platform::ScopedDialogScript script;
    // The cast holds because the message box is the only dialog run under this script.
    script.Then([](QDialog &d) { static_cast<QMessageBox &>(d).button(QMessageBox::No)->click(); });
    QMessageBox box(QMessageBox::Question, "Save", "Save changes?",
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(platform::RunModal(box), QMessageBox::No);
}

TEST(DialogRunner, NestedDialogsTakeStepsInOrderAndScriptsNest)
{
    platform::ScopedDialogScript outer;
    NameDlg second;
    // The first dialog takes the Then step. While that runs, the second takes Done(42), and
    // Done(7) is left for the first.
    outer
        .Then([&](QDialog &) {
            // The first dialog opens a second one from a button, as a handler would.
            EXPECT_EQ(platform::RunModal(second), 42);
        })
        .Done(42)
        .Done(7);
    NameDlg first;
    EXPECT_EQ(platform::RunModal(first), 7);
    {
        // While this script lives it gets the dialogs, so the outer one still lists two.
        platform::ScopedDialogScript inner;
        inner.Accept();
        NameDlg third;
        third.m_edit->setText("x");
        EXPECT_EQ(platform::RunModal(third), QDialog::Accepted);
        EXPECT_EQ(outer.Dialogs().size(), 2);
    }
    // The inner script is gone, so the outer one is in charge again, with no steps left.
    NameDlg fourth;
    EXPECT_EQ(platform::RunModal(fourth), QDialog::Rejected);
    EXPECT_EQ(outer.Unfinished(), 1);
}

} // namespace
