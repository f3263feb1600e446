// The device setting commands of the view: controller setup (32920) and controller language
// (32794). Their dialogs talk to the controller when it is connected; the view then brings the
// diagram in line with the new settings.
#include "app/QuillPCDoc.h"
#include "comm/Controller.h"
#include "comm/LineExchange.h"
#include "comm/LiveRequests.h"
#include "comm/ProgramImage.h"
#include "comm/Protocol.h"
#include "comm/SerialPort.h"
#include "comm/DeviceDialogs.h"
#include "comm/DeviceLink.h"
#include "platform/DialogRunner.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QPointer>

#include <memory>

devdlg::LinkSend CQuillPCView::DeviceLink()
{
    if (m_deviceLink)
        return m_deviceLink;
    // The connection's exchanges, queued behind whatever runs on the line (a poll, a program
    // transfer, which ends first).
    QPointer<CQuillPCView> view(this);
    return [view](int nIndex, std::function<std::string()> build, devdlg::LinkDone done,
                  std::function<bool()> wanted) {
        if (!view)
            return false;
        CController::Options options;
        // A link that ended before the request could go out (its loss was said then) sends
        // nothing; the dialog stays open on a failure the user is told of now, not on an OK that
        // silently does nothing. A search for the controller or a connect under way is no end.
        auto pLinkEnded = std::make_shared<bool>(false);
        options.wanted = [view, wanted = std::move(wanted), pLinkEnded] {
            if (wanted && !wanted())
                return false;
            if (view && !view->m_bPortOpen && !view->Controller().IsWorkflowBusy()) {
                *pLinkEnded = true;
                return false;
            }
            return true;
        };
        const auto reported = [view, done, pLinkEnded](const comm::CExchangeResult &r) {
            // The dialog stays open on a failure; each is said once.
            if (view && *pLinkEnded)
                view->Controller().ShowString(IDS_PANEL_NEEDS_CONNECTION);
            else if (view)
                view->Controller().SayUnsaidFailure(r);
            devdlg::CLinkResult out;
            out.bOk = r.Ok();
            out.bRefused = r.Refused();
            out.cCode = r.cCode;
            if (r.Ok())
                out.reply = r.reply;
            done(out);
        };
        view->Controller().Enqueue(comm::Req(nIndex, std::move(build)), reported, options);
        return true;
    };
}

int CQuillPCView::RunSettingsDialog(QDialog &dlg)
{
    int nResult = QDialog::Rejected;
    const auto run = [&dlg, &nResult] { nResult = platform::RunModal(dlg); };
    if (CQuillPCDoc *pDoc = GetDocument())
        pDoc->ChangeSettings(run);
    else
        run();
    return nResult;
}

void CQuillPCView::OnDeviceSetup()
{
    CDeviceSetupDlg dlg(this, DeviceLink());
    if (RunSettingsDialog(dlg) != QDialog::Accepted)
        return;
    // The link blocks follow a changed ID number whatever the emulated panel shows: a panel on
    // its parameter page without a block must not leave them addressed to the old one.
    UpdateLinkAddresses();
    if (m_deviceSetupDone)
        m_deviceSetupDone();
    InvalidateView();
}

void CQuillPCView::OnDeviceOption()
{
    // The menu language is the controller's: the project does not store it.
    CDeviceOptionDlg dlg(this, DeviceLink());
    platform::RunModal(dlg);
}

namespace {

// Centres a modeless device dialog on the view: half its width left of the middle, a third of its
// height above it.
void PlaceOnView(QWidget &dlg, const QWidget &view)
{
    dlg.adjustSize();
    const QPoint middle = view.mapToGlobal(QPoint(view.width() / 2, view.height() / 2));
    dlg.move(middle.x() - dlg.width() / 2, middle.y() - dlg.height() / 3);
}

} // namespace

bool CQuillPCView::OnUpdatePassword() const
{
    return m_bPortOpen && !m_bUploadPending && !m_bDownloadPending;
}

void CQuillPCView::OnPassword()
{
    if (!m_bPortOpen)
        return;
    QPointer<CQuillPCView> view(this);
    Controller().Enqueue(comm::Req(comm::CMD_MR, &CProtocol::BuildMR), [view](const comm::CExchangeResult &r) {
        if (!view)
            return;
        if (!r.Ok()) {
            view->Controller().SayUnsaidFailure(r);
            return;
        }
        // Opening the dialogs changes nothing: their OK marks the project when the password it
        // stores changed.
        const bool bHasPassword = r.reply.size() > 12 && r.reply[12] == '1';
        view->Controller().m_bPasswordSet = bHasPassword;
        // A second run replaces the first window.
        DropWindow(view->m_dlgChangePassword);
        DropWindow(view->m_dlgSetPassword);
        if (bHasPassword) {
            view->m_dlgChangePassword = MakeOwned<CChangePasswordDlg>(view.data(), view->DeviceLink());
            PlaceOnView(*view->m_dlgChangePassword, *view);
            view->m_dlgChangePassword->show();
            view->m_dlgChangePassword->OnInitDialog();
        } else {
            view->m_dlgSetPassword = MakeOwned<CSetPasswordDlg>(view.data(), view->DeviceLink());
            PlaceOnView(*view->m_dlgSetPassword, *view);
            view->m_dlgSetPassword->show();
        }
    });
}

void CQuillPCView::OpenDeviceClock()
{
    if (!m_bPortOpen)
        return;
    m_dlgSetClock = MakeOwned<CSetClockDlg>(this, DeviceLink());
    PlaceOnView(*m_dlgSetClock, *this);
    m_dlgSetClock->show();
    m_dlgSetClock->OnInitDialog();
}

void CQuillPCView::WriteBitToDevice(const std::string &strName, int nValue)
{
    if (!m_bPortOpen)
        return;
    KillTimer(TIMER_CONNECTION);
    QPointer<CQuillPCView> view(this);
    Controller().Enqueue(comm::Req(comm::CMD_CW, [strName, nValue] { return comm::BuildBitWrite(strName, nValue); }),
                         [view](const comm::CExchangeResult &r) {
                             if (!view)
                                 return;
                             view->Controller().SayUnsaidFailure(r);
                             // The I/O poll goes on after a failed write too, while the link is
                             // open: monitoring must not stop behind a view that still shows online.
                             if (view->m_bPortOpen && !view->IsTimerSet(TIMER_CONNECTION))
                                 view->StartViewTimer(TIMER_CONNECTION);
                         });
}

void CQuillPCView::WriteParamToDevice(const CItemBase &block, int nPin, int nSourceType, int nSourceNumber,
                                      int bSourceFlag)
{
    if (!m_bPortOpen)
        return;
    const comm::CRecordEncoder encoder(m_items, m_pins);
    comm::CParamSource source;
    source.nPin = nPin;
    source.nSourceType = nSourceType;
    source.nSourceNumber = nSourceNumber;
    source.bSourceFlag = bSourceFlag;
    comm::CRecordError error;
    const std::optional<comm::CRecord> record = comm::BuildParamWrite(encoder, block, source, &error);
    if (!record) {
        // A value the controller's field cannot carry is said, not sent half right.
        if (!error.text.isEmpty())
            Controller().ShowText(error.text);
        return;
    }
    const std::string frame = record->frame;
    const int nIndex = record->nIndex;
    // Built again when sent, with the ID number in force then. Tried once; its reply is awaited
    // as long as a late reply may come, not only the read limit, so that a write the controller
    // took is not said to have failed.
    comm::CRequest request = comm::Req(nIndex, [frame, nIndex] {
        std::string f = frame;
        f[2] = CProtocol::HexDigit(g_nStationId / 10);
        f[3] = CProtocol::HexDigit(g_nStationId % 10);
        CProtocol::AppendChecksum(f, g_anRequestLen.at(static_cast<std::size_t>(nIndex)));
        return f;
    }, 1);
    request.bAwaitLate = true;
    Controller().Enqueue(std::move(request), [view = QPointer<CQuillPCView>(this)](const comm::CExchangeResult &r) {
        // A lost port was said by the link.
        if (view && !r.Ok() && r.outcome != comm::Outcome::PortError && r.outcome != comm::Outcome::Cancelled)
            view->Controller().Say(IDS_PARAM_NOT_WRITTEN,
                                   platform::LoadResString(IDS_PARAM_NOT_WRITTEN).arg(CController::FailureText(r)));
    });
}
