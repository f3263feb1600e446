// The view's HMI screen editor command.
#include "view/QuillPCView.h"

#include "app/QuillPCDoc.h"
#include "hmi/HmiEditDlg.h"
#include "platform/DialogRunner.h"

void CQuillPCView::OnHmiScreenEditor()
{
    CHMIEditDlg dlg;
    dlg.m_pView = this;
    dlg.m_pModel = m_pDocument ? m_pDocument->m_pModel.get() : nullptr;
    if (platform::RunModal(dlg) != QDialog::Accepted)
        return;
    // Every screen and the user glyphs came back in one go: one undo step and the modified mark,
    // and only when a stored byte changed.
    if (dlg.Changed()) {
        PushUndoState();
        if (m_pDocument)
            m_pDocument->SetModifiedFlag(true);
    }
    InvalidateView();
}
