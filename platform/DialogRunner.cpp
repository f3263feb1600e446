/*
 * Runs modal dialogs in a real event loop or, while a script object is alive, by applying its
 * queued steps to the shown dialog. Live scripts form a stack through g_script and m_previous, and
 * RunModal hands the dialog to the innermost one. The chained calls only queue steps; Run consumes
 * them later, so the script must still be alive then. SetText and Click report through Miss what
 * they cannot find.
 */
#include "platform/DialogRunner.h"

#include "platform/NestedLoops.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTextEdit>

#include <utility>

namespace platform {
namespace {

ScopedDialogScript *g_script = nullptr;
DialogScriptMissHandler g_missHandler;

} // namespace

void UseDialogFrame(QDialog &dialog)
{
    const Qt::WindowFlags flags = dialog.windowFlags();
    // Popup and tool windows contain the Qt::Window bit too, so the masked type has to tell them
    // apart. They keep their flags, as does a dialog embedded as a plain widget.
    const Qt::WindowType type = flags.testFlag(Qt::Window) ? Qt::WindowType(int(flags & Qt::WindowType_Mask)) : Qt::Widget;
    if (type != Qt::Dialog && type != Qt::Window)
        return;
    const Qt::WindowFlags frame = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // Other hints, such as stay-on-top, survive. A second call computes the same flags and changes
    // nothing, so calling this before RunModal does no harm.
    const Qt::WindowFlags wanted = (flags & ~(Qt::WindowType_Mask | Qt::WindowMinMaxButtonsHint)) | frame;
    if (wanted != flags) {
        // Changing the flags hides a window that is shown; it comes back as it was.
        const bool visible = dialog.isVisible();
        dialog.setWindowFlags(wanted);
        if (visible)
            dialog.show();
    }
}

int RunModal(QDialog &dialog)
{
    UseDialogFrame(dialog);
    // A scripted dialog stands for one the user has open: what waits for the dialog's loop waits
    // for its script too.
    const CNestedLoop loop;
    if (g_script)
        return g_script->Run(dialog);
    return dialog.exec();
}

DialogScriptMissHandler SetDialogScriptMissHandler(DialogScriptMissHandler handler)
{
    return std::exchange(g_missHandler, std::move(handler));
}

ScopedDialogScript::ScopedDialogScript() : m_previous(g_script)
{
    g_script = this;
}

// Scripts must end in reverse order of creation, as locals do; otherwise g_script would point at
// one already destroyed.
ScopedDialogScript::~ScopedDialogScript()
{
    g_script = m_previous;
}

ScopedDialogScript &ScopedDialogScript::Then(DialogStep step)
{
    m_steps.push_back(std::move(step));
    return *this;
}

ScopedDialogScript &ScopedDialogScript::Accept()
{
    return Then([](QDialog &d) { d.accept(); });
}

ScopedDialogScript &ScopedDialogScript::Reject()
{
    return Then([](QDialog &d) { d.reject(); });
}

ScopedDialogScript &ScopedDialogScript::Done(int code)
{
    return Then([code](QDialog &d) { d.done(code); });
}

ScopedDialogScript &ScopedDialogScript::SetText(const QString &objectName, const QString &text)
{
    return Then([this, objectName, text](QDialog &d) {
        if (auto *w = d.findChild<QLineEdit *>(objectName))
            w->setText(text);
        else if (auto *t = d.findChild<QTextEdit *>(objectName))
            t->setPlainText(text);
        else if (auto *p = d.findChild<QPlainTextEdit *>(objectName))
            p->setPlainText(text);
        else if (auto *s = d.findChild<QAbstractSpinBox *>(objectName)) {
            // The text goes into the inner line edit as if typed; interpretText then turns it into
            // the box's value.
            if (auto *le = s->findChild<QLineEdit *>())
                le->setText(text);
            s->interpretText();
        } else if (auto *c = d.findChild<QComboBox *>(objectName)) {
            if (c->isEditable())
                c->setEditText(text);
            else
                c->setCurrentIndex(c->findText(text));
        } else
            Miss(d, QStringLiteral("no text field named \"%1\"").arg(objectName));
    });
}

ScopedDialogScript &ScopedDialogScript::Click(const QString &nameOrText)
{
    return Then([this, nameOrText](QDialog &d) {
        auto *button = d.findChild<QAbstractButton *>(nameOrText);
        if (!button) {
            // Mnemonics are ignored on both sides, so "Yes" finds "&Yes"; the first match wins.
            const auto buttons = d.findChildren<QAbstractButton *>();
            for (QAbstractButton *b : buttons) {
                if (b->text().remove(QLatin1Char('&')) == QString(nameOrText).remove(QLatin1Char('&'))) {
                    button = b;
                    break;
                }
            }
        }
        if (button)
            button->click();
        else
            Miss(d, QStringLiteral("no button named or labelled \"%1\"").arg(nameOrText));
    });
}

void ScopedDialogScript::Miss(const QDialog &dialog, const QString &what)
{
    ++m_misses;
    const QString message =
        QStringLiteral("dialog script: %1 in %2 \"%3\"")
            .arg(what, QString::fromLatin1(dialog.metaObject()->className()), dialog.windowTitle());
    if (g_missHandler)
        g_missHandler(message);
    else
        qWarning("%s", qPrintable(message));
}

int ScopedDialogScript::Run(QDialog &dialog)
{
    m_seen.append(QString::fromLatin1(dialog.metaObject()->className()) + QLatin1Char(' ') +
                  dialog.windowTitle());
    bool finished = false;
    int code = QDialog::Rejected;
    // Connected before show(), so a dialog that closes itself during its initialisation is noticed
    // and no step runs on it.
    const auto connection = QObject::connect(&dialog, &QDialog::finished, [&](int result) {
        finished = true;
        code = result;
    });
    dialog.setResult(QDialog::Rejected);
    dialog.show();
    while (!finished && !m_steps.empty()) {
        // The step leaves the queue before it runs: it may open a nested dialog, whose own Run
        // takes the following steps from this same queue. The outer dialog goes on with what is
        // left.
        DialogStep step = std::move(m_steps.front());
        m_steps.pop_front();
        step(dialog);
    }
    // The lambda refers to locals of this call, so the connection must not outlive it.
    QObject::disconnect(connection);
    if (!finished) {
        ++m_unfinished;
        dialog.hide();
        code = QDialog::Rejected;
        dialog.setResult(code);
    }
    return code;
}

} // namespace platform
