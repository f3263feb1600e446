#pragma once
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>

class QDialog;

// Every modal dialog and message box of the program runs through RunModal, which counts as a
// nested loop (NestedLoops.h), scripted or not. Normally it is exec();
// while a ScopedDialogScript is alive, each dialog is shown (so its initialisation runs), then the
// script's steps are applied to it one after another until the dialog closes, and the code it
// closed with is returned, without an event loop and without a display.
namespace platform {

// A step does to the dialog what the user would: fill a field, click a button, press OK.
using DialogStep = std::function<void(QDialog &)>;

// Returns what exec() returns: QDialog::Accepted / Rejected, or the button code of a message box.
// The dialog gets the frame of UseDialogFrame first.
int RunModal(QDialog &dialog);

// A dialog's frame: a title with the close button, no minimize or maximize button. Window
// managers give a dialog without a parent window the buttons of a main window unless it says
// which it wants. Modeless dialogs call it themselves before they are first shown.
void UseDialogFrame(QDialog &dialog);

// Called with a description whenever a script step names a field or button the dialog does not
// have: a mistyped name would otherwise let a test pass without doing what it says. The test main
// makes such a miss fail the running test. Returns the handler it replaces.
using DialogScriptMissHandler = std::function<void(const QString &)>;
DialogScriptMissHandler SetDialogScriptMissHandler(DialogScriptMissHandler handler);

class ScopedDialogScript
{
public:
    ScopedDialogScript();
    ~ScopedDialogScript();
    ScopedDialogScript(const ScopedDialogScript &) = delete;
    ScopedDialogScript &operator=(const ScopedDialogScript &) = delete;

    ScopedDialogScript &Then(DialogStep step);
    // accept() (the dialog's own OK handling, which may refuse), reject(), done(code).
    ScopedDialogScript &Accept();
    ScopedDialogScript &Reject();
    ScopedDialogScript &Done(int code);
    // Sets the text of the line edit, text edit, spin box or combo box with that object name.
    ScopedDialogScript &SetText(const QString &objectName, const QString &text);
    // Clicks the button with that object name (or, failing that, the button with that text, which
    // finds a message box's standard buttons by their shown text).
    ScopedDialogScript &Click(const QString &nameOrText);

    // Steps not used yet.
    std::size_t PendingSteps() const { return m_steps.size(); }
    // One entry per dialog run: class name, then " " and the window title.
    const QStringList &Dialogs() const { return m_seen; }
    // Dialogs that ran out of steps before they closed; they were closed as Rejected.
    int Unfinished() const { return m_unfinished; }
    // SetText and Click steps that found no field or button of that name.
    int Misses() const { return m_misses; }

private:
    friend int RunModal(QDialog &dialog);
    int Run(QDialog &dialog);
    void Miss(const QDialog &dialog, const QString &what);

    std::deque<DialogStep> m_steps;
    QStringList m_seen;
    int m_unfinished = 0;
    int m_misses = 0;
    ScopedDialogScript *m_previous = nullptr;
};

} // namespace platform
