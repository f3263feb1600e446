/*
 * Queues one handler per expected dialog, runs the step, and returns the names the handlers
 * collected.
 */
#include "DialogsSeen.h"

#include "app/MessageDlg.h"
#include "dialogs/OperandDlgs.h"
#include "platform/DialogRunner.h"

#include <QDialog>

std::vector<std::string> DialogsSeenDuring(const std::function<void()> &step, int nMost)
{
    std::vector<std::string> seen;
    // Declared after seen, so it is destroyed first and no queued handler outlives the vector it
    // writes to.
    platform::ScopedDialogScript script;
    for (int i = 0; i < nMost; ++i) {
        script.Then([&seen](QDialog &dialog) {
            if (auto *pBox = qobject_cast<CMessageBoxWindow *>(&dialog))
                seen.push_back("box " + std::to_string(pBox->StringId()));
            else if (auto *pInput = dynamic_cast<CInputDlg *>(&dialog))
                seen.push_back("input " + pInput->m_strName);
            else
                seen.push_back(dialog.metaObject()->className());
            dialog.reject();
        });
    }
    step();
    return seen;
}
