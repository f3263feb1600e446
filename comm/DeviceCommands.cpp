// The device setting commands of the view: controller setup (32920) and controller language
// (32794). Their dialogs talk to the controller when it is connected; the view then brings the
// diagram in line with the new settings.
#include "app/QuillPCDoc.h"
#include "comm/Controller.h"
#include "comm/LineExchange.h"
#include "comm/DeviceDialogs.h"
#include "comm/DeviceLink.h"
#include "platform/DialogRunner.h"
#include "view/QuillPCView.h"

#include <QPointer>

devdlg::LinkSend CQuillPCView::DeviceLink()
{
    if (m_deviceLink)
        return m_deviceLink;
    // The connection's exchanges, queued behind whatever runs on the line (a poll, a transfer).
    QPointer<CQuillPCView> view(this);
    return [view](int nIndex, std::function<std::string()> build, devdlg::LinkDone done) {
        if (!view)
            return false;
        view->Controller().Enqueue(comm::Req(nIndex, std::move(build)), [done](const comm::CExchangeResult &r) {
            devdlg::CLinkResult out;
            out.bOk = r.Ok();
            out.bRefused = r.Refused();
            out.cCode = r.cCode;
            if (r.Ok())
                out.reply = r.reply;
            done(out);
        });
        return true;
    };
}

void CQuillPCView::OnDeviceSetup()
{
    CDeviceSetupDlg dlg(this, DeviceLink());
    if (platform::RunModal(dlg) != QDialog::Accepted)
        return;
    if (CQuillPCDoc *pDoc = GetDocument())
        pDoc->SetModifiedFlag(true);
    // The link blocks follow a changed ID number whatever the emulated panel shows: a panel on
    // its parameter page without a block must not leave them addressed to the old one.
    UpdateLinkAddresses();
    if (m_deviceSetupDone)
        m_deviceSetupDone();
    InvalidateView();
}

void CQuillPCView::OnDeviceOption()
{
    CDeviceOptionDlg dlg(this, DeviceLink());
    if (platform::RunModal(dlg) != QDialog::Accepted)
        return;
    if (CQuillPCDoc *pDoc = GetDocument())
        pDoc->SetModifiedFlag(true);
}
