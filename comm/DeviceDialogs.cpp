/*
 * Builds the controller's password, clock, analog channel, language and setup dialogs and runs
 * their exchanges. An OK handler returns at once while a request is under way, reads the edits
 * through the devdlg rules and passes a request to CDeviceDialog::Send. The reply comes back later
 * in a callback, so a sequence of requests is written as nested callbacks, each sent from the one
 * before. What was entered ends up in the view, its document or the shared globals, such as
 * g_nStationId and the clock values. The dialogs differ in when they store it: passwords and clock
 * wait for the controller's reply, while analog, language and setup values go into the view before
 * anything is sent.
 */
#include "comm/DeviceDialogs.h"

#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "app/ModelInfo.h"
#include "app/QuillPCDoc.h"
#include "comm/DeviceDialogLogic.h"
#include "comm/LiveRequests.h"
#include "comm/Protocol.h"
#include "dialogs/PropertyDlg.h"
#include "model/Blocks.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>

using devdlg::CLinkResult;

namespace {

QString Text(int nTemplate, int nControl)
{
    return app::DialogControlText(nTemplate, nControl);
}

// The control id becomes the object name, so a widget can be found by its template number.
QLineEdit *MakeEdit(QWidget *parent, int nControl, int nMaxLength)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(nControl));
    edit->setMaxLength(nMaxLength);
    return edit;
}

// Callers take a negative result as "no number there".
int TwoDigitsAt(const std::string &reply, std::size_t at)
{
    return static_cast<int>(comm::ReplyDigits(reply, at, 2));
}

void ShowText(QWidget *parent, const QString &text)
{
    CMessageDlg box(parent);
    box.m_strText = text;
    box.DoModal();
}

void ShowString(QWidget *parent, int nStringId)
{
    ShowText(parent, app::LoadString(nStringId));
}

} // namespace

// ---- common ground -------------------------------------------------------------------------------------

CDeviceDialog::CDeviceDialog(int nTemplate, CQuillPCView *pView, devdlg::LinkSend link, QWidget *parent)
    : QDialog(parent), m_nTemplate(nTemplate), m_pView(pView), m_link(std::move(link))
{
    setWindowTitle(app::DialogCaption(nTemplate));
}

// Keeps the box in m_pButtons, where SetBusy finds the OK button. The signals are left
// unconnected: each dialog ties accepted to its own OnOK and rejected to QDialog::reject.
QDialogButtonBox *CDeviceDialog::AddButtons()
{
    m_pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ApplyTemplateButtons(*m_pButtons, m_nTemplate);
    m_pButtons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    m_pButtons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    return m_pButtons;
}

// QDialog's accept and reject both end here, so this one place marks the dialog closed. A request
// still waiting in the queue sees the mark through the wanted check of Send and is dropped.
void CDeviceDialog::done(int nResult)
{
    m_bClosed = true;
    QDialog::done(nResult);
}

void CDeviceDialog::showEvent(QShowEvent *event)
{
    // A dialog shown again after closing may send again.
    m_bClosed = false;
    QDialog::showEvent(event);
}

bool CDeviceDialog::PortOpen() const
{
    return m_pView && m_pView->m_bPortOpen != 0;
}

// Stores the password inside the document's ChangeSettings when there is a document, otherwise
// straight into the view. The dialogs call it only after the controller has taken the password.
void CDeviceDialog::SetPassword(int nPassword)
{
    CQuillPCView *pView = View();
    if (pView == nullptr)
        return;
    const auto set = [pView, nPassword] { pView->m_nPassword = nPassword; };
    if (CQuillPCDoc *pDoc = pView->GetDocument())
        pDoc->ChangeSettings(set);
    else
        set();
}

// Only OK is blocked during an exchange; Cancel stays usable, so the user can leave while a reply
// is outstanding.
void CDeviceDialog::SetBusy(bool bBusy)
{
    m_bBusy = bBusy;
    if (m_pButtons)
        m_pButtons->button(QDialogButtonBox::Ok)->setEnabled(!bBusy);
}

// Sends one request and calls done with its result, provided the dialog still exists by then.
// Callbacks passed in may therefore capture this without a check of their own. To send several
// requests in order, call Send again from done; two calls side by side would share the one busy
// flag.
void CDeviceDialog::Send(int nIndex, std::function<std::string()> build, devdlg::LinkDone done)
{
    QPointer<CDeviceDialog> self(this);
    const auto finish = [self, done](const CLinkResult &r) {
        if (!self)
            return;
        // Cleared before done runs, because done may send the next request, which sets the flag
        // again. The other way round, OK would be enabled in the middle of a sequence.
        self->SetBusy(false);
        done(r);
        // Tested a second time, since done may have closed and destroyed the dialog. The hook runs
        // after each request, so within a sequence also between its steps.
        if (self && self->m_exchangeEnded)
            self->m_exchangeEnded();
    };
    SetBusy(true);
    // A request the user has not let go out yet stays unsent once he closes the dialog.
    const auto wanted = [self] { return self && !self->m_bClosed; };
    // The link gets a copy of finish, so it can still be called here when the link is missing or
    // returns false. The timer is bound to the dialog and lapses with it.
    if (!m_link || !m_link(nIndex, std::move(build), finish, wanted)) {
        // The line is taken by another exchange: the same as a failed one, reported later.
        QTimer::singleShot(0, this, [finish] { finish(CLinkResult{}); });
    }
}

// ---- set password (779) -----------------------------------------------------------------------------------

CSetPasswordDlg::CSetPasswordDlg(CQuillPCView *pView, devdlg::LinkSend link, QWidget *parent)
    : CDeviceDialog(IDD_SET_PASSWORD, pView, std::move(link), parent)
{
    setObjectName(QStringLiteral("CSetPasswordDlg"));
    auto *layout = new QFormLayout(this);
    // Nine digits are allowed, more than a password has, so that a longer number reaches
    // OnChangePassword and is shortened there. The largest, 999999999, still fits an int.
    m_pEdit = MakeEdit(this, IDC_SET_PASSWORD, 9);
    m_pEdit->setValidator(new QIntValidator(0, 999999999, m_pEdit));
    m_pEdit->setText(QStringLiteral("0"));
    layout->addRow(Text(m_nTemplate, IDC_SET_PASSWORD), m_pEdit);
    QDialogButtonBox *buttons = AddButtons();
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetPasswordDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pEdit, &QLineEdit::textEdited, this, &CSetPasswordDlg::OnChangePassword);
}

// Typing a fifth digit shortens the number at once: 12345 turns into 1234. The setText call does
// not come back here, because textEdited fires only for the user's own edits. An empty edit is
// left empty and reads as 0.
void CSetPasswordDlg::OnChangePassword()
{
    const long long value = m_pEdit->text().toLongLong();
    const long long kept = devdlg::ClampNewPassword(value);
    if (kept != value && !m_pEdit->text().isEmpty())
        m_pEdit->setText(QString::number(kept));
    m_nPassword = static_cast<int>(devdlg::ClampNewPassword(m_pEdit->text().toLongLong()));
}

void CSetPasswordDlg::OnOK()
{
    if (IsBusy())
        return;
    // Needed even when nothing was typed: the edit then still shows its first "0" and no
    // textEdited has set m_nPassword.
    OnChangePassword();
    // A copy, because the edit stays open to typing during the exchange. What is stored afterwards
    // must be the number that was sent.
    const int nPassword = m_nPassword;
    Send(comm::CMD_PA, [nPassword] { return CProtocol::BuildPA(nPassword); }, [this, nPassword](const CLinkResult &r) {
        if (!r.bOk)
            return; // stays open: the link said what failed
        // The project takes the password only once the controller has it: a lost or refused
        // write must not leave the two disagreeing.
        if (!devdlg::PasswordTaken(r.reply)) {
            // The dialog stays open after the message, so another password can be tried.
            ShowString(this, IDS_PASSWORD_WRONG);
            return;
        }
        SetPassword(nPassword);
        accept();
    });
}

// ---- change password (751) ---------------------------------------------------------------------------------

CChangePasswordDlg::CChangePasswordDlg(CQuillPCView *pView, devdlg::LinkSend link, QWidget *parent)
    : CDeviceDialog(IDD_CHANGE_PASSWORD, pView, std::move(link), parent)
{
    setObjectName(QStringLiteral("CChangePasswordDlg"));
    auto *layout = new QFormLayout(this);
    m_pNew = MakeEdit(this, IDC_PASSWORD_NEW, 4);
    m_pNew->setValidator(new QIntValidator(0, 9999, m_pNew));
    m_pNew->setText(QStringLiteral("0"));
    m_pOld = MakeEdit(this, IDC_PASSWORD_OLD, 4);
    // Stays disabled until OnInitDialog has learnt that the controller holds a password.
    m_pOld->setEnabled(false);
    layout->addRow(Text(m_nTemplate, IDC_PASSWORD_OLD), m_pOld);
    layout->addRow(Text(m_nTemplate, IDC_PASSWORD_NEW), m_pNew);
    QDialogButtonBox *buttons = AddButtons();
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CChangePasswordDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pOld, &QLineEdit::textEdited, this, &CChangePasswordDlg::OnChangeOldPassword);
}

// Asks for the ID first and then whether a password is set, so that the reported ID is in
// g_nStationId before the second request is queued. The second request goes out even if the first
// failed. Call it after the dialog is shown, since showEvent is what marks it open.
void CChangePasswordDlg::OnInitDialog()
{
    Send(comm::CMD_IR, [] { return CProtocol::BuildIR(); }, [this](const CLinkResult &ir) {
        if (ir.bOk) {
            const int nId = TwoDigitsAt(ir.reply, 7);
            if (nId >= 0)
                g_nStationId = nId;
        }
        Send(comm::CMD_MR, [] { return CProtocol::BuildMR(); }, [this](const CLinkResult &mr) {
            // Byte 12 is read below, so the reply needs at least 13 bytes. Otherwise the
            // old-password edit stays disabled.
            if (!mr.bOk || mr.reply.size() < 13)
                return;
            m_bOldRequired = mr.reply[12] == '1' ? 1 : 0;
            m_pOld->setEnabled(m_bOldRequired != 0);
        });
    });
}

void CChangePasswordDlg::OnChangeOldPassword()
{
    // Up to four decimal digits: every password can be typed, nothing else.
    if (!devdlg::IsPasswordText(m_pOld->text()))
        m_pOld->setText(m_strOldKept);
    // The kept text is always one that passed the check, so a refused edit falls back to it: "12a"
    // returns to "12".
    m_strOldKept = m_pOld->text();
}

// Without a password on the controller the new one is sent directly. With one, the old password is
// presented first, and the new one follows from its reply. Both routes end in setNew, so the
// password is stored in one place only.
void CChangePasswordDlg::OnOK()
{
    if (IsBusy())
        return;
    // Checked before anything goes out, so a bad new password does not cost an exchange with the
    // old one. An empty edit is refused here as well.
    const std::optional<int> newPassword = devdlg::PasswordValue(m_pNew->text());
    if (!newPassword) {
        // Nothing is sent for a password the controller cannot hold.
        ShowString(this, IDS_PASSWORD_RANGE);
        return;
    }
    const int nNew = *newPassword;
    // Holds the new value by copy, as it may run only after the reply to the old password, when
    // the edit could show something else.
    const auto setNew = [this, nNew] {
        Send(comm::CMD_PA, [nNew] { return CProtocol::BuildPA(nNew); }, [this, nNew](const CLinkResult &r) {
            if (!r.bOk)
                return;
            if (!devdlg::PasswordTaken(r.reply)) {
                ShowString(this, IDS_PASSWORD_WRONG);
                return;
            }
            SetPassword(nNew);
            accept();
        });
    };
    if (m_bOldRequired == 0) {
        setNew();
        return;
    }
    // An old-password edit left empty is presented as 0.
    const int nOld = devdlg::PasswordValue(m_pOld->text()).value_or(0);
    Send(comm::CMD_PA, [nOld] { return CProtocol::BuildPA(nOld); }, [this, setNew](const CLinkResult &r) {
        if (!r.bOk)
            return;
        if (r.reply.size() > 7 && r.reply[7] == '1') {
            ShowString(this, IDS_PASSWORD_WRONG);
            // A wrong old password closes the dialog, while a refused new one leaves it open.
            reject();
            return;
        }
        setNew();
    });
}

// ---- password presentation (750) -----------------------------------------------------------------------------

CPasswordDlg::CPasswordDlg(CQuillPCView *pView, devdlg::LinkSend link, bool bVerifyOnly, QWidget *parent)
    : CDeviceDialog(IDD_PASSWORD, pView, std::move(link), parent), m_bVerifyOnly(bVerifyOnly ? 1 : 0)
{
    setObjectName(QStringLiteral("CPasswordDlg"));
    auto *layout = new QFormLayout(this);
    m_pNone = new QCheckBox(Text(m_nTemplate, IDC_PASSWORD_NONE), this);
    m_pNone->setObjectName(QString::number(IDC_PASSWORD_NONE));
    // When only verifying, there must be a password to present, so "none" cannot be ticked.
    m_pNone->setEnabled(!bVerifyOnly);
    m_pEdit = MakeEdit(this, IDC_PASSWORD_EDIT, 4);
    m_pEdit->setValidator(new QIntValidator(0, 9999, m_pEdit));
    layout->addRow(m_pNone);
    layout->addRow(Text(m_nTemplate, IDC_PASSWORD_EDIT), m_pEdit);
    QDialogButtonBox *buttons = AddButtons();
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CPasswordDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pNone, &QCheckBox::clicked, this, &CPasswordDlg::OnNoPassword);
}

void CPasswordDlg::OnNoPassword()
{
    m_pEdit->setEnabled(!m_pNone->isChecked());
}

// Closes with accept whether the controller took the password or not. The caller has to look at
// m_bAccepted (verify only) or m_bDone (otherwise), not at the dialog result. Only a failed
// exchange keeps the dialog open.
void CPasswordDlg::OnOK()
{
    if (IsBusy())
        return;
    const int value = devdlg::PasswordValue(m_pEdit->text()).value_or(0);
    // Choosing "none" finishes without asking the controller, and m_nPassword is left as it was.
    if (!m_bVerifyOnly && m_pNone->isChecked()) {
        m_bDone = 1;
        accept();
        return;
    }
    Send(comm::CMD_PA, [value] { return CProtocol::BuildPA(value); }, [this, value](const CLinkResult &r) {
        if (!r.bOk)
            return;
        const bool accepted = devdlg::PasswordTaken(r.reply);
        if (accepted) {
            (m_bVerifyOnly ? m_bAccepted : m_bDone) = 1;
            // Set only for a password the controller took, so a refused one does not reach the
            // caller.
            m_nPassword = value;
        }
        accept();
    });
}

// ---- controller clock (752) ----------------------------------------------------------------------------------

namespace {
// The order is that of m_edits: Field finds an edit by the position of its id in this list, so
// both must change together.
constexpr int kClockFields[5] = {IDC_CLOCK_YEAR, IDC_CLOCK_MONTH, IDC_CLOCK_DAY, IDC_CLOCK_HOUR, IDC_CLOCK_MINUTE};
}

CSetClockDlg::CSetClockDlg(CQuillPCView *pView, devdlg::LinkSend link, QWidget *parent)
    : CDeviceDialog(IDD_SET_CLOCK, pView, std::move(link), parent)
{
    setObjectName(QStringLiteral("CSetClockDlg"));
    auto *layout = new QFormLayout(this);
    m_pWeekday = new QComboBox(this);
    m_pWeekday->setObjectName(QString::number(IDC_CLOCK_WEEKDAY));
    for (const QString &day : Text(m_nTemplate, IDC_CLOCK_WEEKDAY).split(QLatin1Char('\n')))
        m_pWeekday->addItem(day);
    // DayOfWeek and ShowGlobals select an index from 0 to 6, so seven entries must exist. With
    // only five names in the template, the last two entries would read "5" and "6".
    while (m_pWeekday->count() < 7)
        m_pWeekday->addItem(QString::number(m_pWeekday->count()));
    layout->addRow(m_pWeekday);
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        m_edits[i] = MakeEdit(this, kClockFields[i], 2);
        m_edits[i]->setValidator(new QIntValidator(0, 99, m_edits[i]));
        layout->addRow(Text(m_nTemplate, kClockFields[i]), m_edits[i]);
    }
    QDialogButtonBox *buttons = AddButtons();
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CSetClockDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(Field(IDC_CLOCK_HOUR), &QLineEdit::textEdited, this, &CSetClockDlg::OnChangeHour);
    connect(Field(IDC_CLOCK_MINUTE), &QLineEdit::textEdited, this, &CSetClockDlg::OnChangeMinute);
    connect(Field(IDC_CLOCK_MONTH), &QLineEdit::textEdited, this, &CSetClockDlg::OnChangeMonth);
    connect(Field(IDC_CLOCK_DAY), &QLineEdit::textEdited, this, &CSetClockDlg::OnChangeDay);
    // The year has no limits of its own to apply, but a change can take 29 February away, so it
    // goes straight to the day check.
    connect(Field(IDC_CLOCK_YEAR), &QLineEdit::textEdited, this, &CSetClockDlg::FixDayAndWeekday);
    // Shows the last known clock until OnInitDialog has read the controller.
    ShowGlobals();
}

// Gives null for an id outside kClockFields. Value and SetValue use the result unchecked, so they
// may be called only with one of those five.
QLineEdit *CSetClockDlg::Field(int nControl) const
{
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        if (kClockFields[i] == nControl)
            return m_edits[i];
    }
    return nullptr;
}

int CSetClockDlg::Value(int nControl) const
{
    return Field(nControl)->text().toInt();
}

// Leaves an equal text alone, since setText would move the cursor to the end while the user types.
// A leading zero counts as a difference: "07" becomes "7".
void CSetClockDlg::SetValue(int nControl, int v)
{
    if (Field(nControl)->text() != QString::number(v))
        Field(nControl)->setText(QString::number(v));
}

// Limits each value first, because the globals may hold something the edits cannot show. The
// handlers for typing do not run for setText, so the weekday shown is the stored one and not one
// computed from the date.
void CSetClockDlg::ShowGlobals()
{
    m_pWeekday->setCurrentIndex(std::clamp(g_nClockWeekday, 0, 6));
    SetValue(IDC_CLOCK_HOUR, devdlg::ClampHour(g_nClockHour));
    SetValue(IDC_CLOCK_MINUTE, devdlg::ClampMinute(g_nClockMinute));
    SetValue(IDC_CLOCK_YEAR, std::clamp(g_nClockYear, 0, 99));
    SetValue(IDC_CLOCK_MONTH, devdlg::ClampMonth(g_nClockMonth));
    SetValue(IDC_CLOCK_DAY, std::clamp(g_nClockDay, 1, 31));
}

// Reads the controller's clock into the globals and shows them. After a failed read the earlier
// values are shown again.
void CSetClockDlg::OnInitDialog()
{
    Send(comm::CMD_BRR, [] { return CProtocol::BuildBRR(); }, [this](const CLinkResult &r) {
        if (r.bOk)
            comm::TakeClockReply(r.reply);
        ShowGlobals();
        // Says that the read is over, not that it succeeded.
        m_bRead = true;
    });
}

// An empty edit is left alone, or the user could not clear it to type a new hour. 24 turns into 0.
void CSetClockDlg::OnChangeHour()
{
    if (!Field(IDC_CLOCK_HOUR)->text().isEmpty())
        SetValue(IDC_CLOCK_HOUR, devdlg::ClampHour(Value(IDC_CLOCK_HOUR)));
}

void CSetClockDlg::OnChangeMinute()
{
    if (!Field(IDC_CLOCK_MINUTE)->text().isEmpty())
        SetValue(IDC_CLOCK_MINUTE, devdlg::ClampMinute(Value(IDC_CLOCK_MINUTE)));
}

// The month is put right before the day, which depends on it: changing March to 4 with day 31
// gives day 30.
void CSetClockDlg::OnChangeMonth()
{
    if (Field(IDC_CLOCK_MONTH)->text().isEmpty())
        return;
    SetValue(IDC_CLOCK_MONTH, devdlg::ClampMonth(Value(IDC_CLOCK_MONTH)));
    FixDayAndWeekday();
}

// A day typed past the month's end goes back to 1, so FixDayAndWeekday mainly has the weekday left
// to set.
void CSetClockDlg::OnChangeDay()
{
    if (Field(IDC_CLOCK_DAY)->text().isEmpty())
        return;
    SetValue(IDC_CLOCK_DAY,
             devdlg::ClampDayTyped(Value(IDC_CLOCK_YEAR), Value(IDC_CLOCK_MONTH), Value(IDC_CLOCK_DAY)));
    FixDayAndWeekday();
}

// Brings day and weekday in line with year and month. An empty day counts as 1 for the weekday but
// is not written into the edit, so it can still be typed. With 29 February shown, changing the
// year from 24 to 23 gives 28.
void CSetClockDlg::FixDayAndWeekday()
{
    const int year = Value(IDC_CLOCK_YEAR);
    const int month = devdlg::ClampMonth(Value(IDC_CLOCK_MONTH));
    const int day = devdlg::FixDay(year, month, std::max(1, Value(IDC_CLOCK_DAY)));
    if (!Field(IDC_CLOCK_DAY)->text().isEmpty())
        SetValue(IDC_CLOCK_DAY, day);
    m_pWeekday->setCurrentIndex(devdlg::DayOfWeek(year, month, day));
}

void CSetClockDlg::OnOK()
{
    if (IsBusy())
        return;
    // The write carries what the user typed: a clock poll answered before the write goes out
    // takes the controller's own time into the shared clock, which must not be sent back.
    struct Typed
    {
        int nWeekday, nHour, nMinute, nYear, nMonth, nDay;
    };
    // The limits are applied once more, because an edit may have been left empty: an empty month
    // or day is sent as 1, an empty hour as 0. The weekday is the one selected, which the user may
    // have set apart from the date.
    Typed t{};
    t.nWeekday = m_pWeekday->currentIndex();
    t.nHour = devdlg::ClampHour(Value(IDC_CLOCK_HOUR));
    t.nMinute = devdlg::ClampMinute(Value(IDC_CLOCK_MINUTE));
    t.nYear = std::clamp(Value(IDC_CLOCK_YEAR), 0, 99);
    t.nMonth = devdlg::ClampMonth(Value(IDC_CLOCK_MONTH));
    t.nDay = devdlg::FixDay(t.nYear, t.nMonth, std::max(1, Value(IDC_CLOCK_DAY)));
    // The clock goes to the ID that answers "IR"; the write must be taken before the dialog
    // closes, so a refused or lost write leaves it open.
    Send(comm::CMD_IR, [] { return CProtocol::BuildIR(); }, [this, t](const CLinkResult &ir) {
        if (!ir.bOk)
            return; // the link said what failed
        const int nId = TwoDigitsAt(ir.reply, 7);
        if (nId < 0) {
            ShowText(this, platform::LoadResString(IDS_COMM_GARBLED).arg(QStringLiteral("IR")));
            return;
        }
        // Set before the write is queued, so that the write finds the ID that has just answered.
        g_nStationId = nId;
        Send(
            comm::CMD_BWR,
            [t] { return CProtocol::BuildBWR(t.nWeekday, t.nHour, t.nMinute, t.nYear, t.nMonth, t.nDay); },
            [this, t](const CLinkResult &w) {
                if (!w.bOk)
                    return;
                // The controller's clock is what was typed until the next poll reads it.
                g_nClockWeekday = t.nWeekday;
                g_nClockHour = t.nHour;
                g_nClockMinute = t.nMinute;
                g_nClockYear = t.nYear;
                g_nClockMonth = t.nMonth;
                g_nClockDay = t.nDay;
                accept();
            });
    });
}

// ---- analog channels (771) -----------------------------------------------------------------------------------

namespace {
constexpr int kGainIds[4] = {IDC_CHANNEL_GAIN_1, IDC_CHANNEL_GAIN_2, IDC_CHANNEL_GAIN_3, IDC_CHANNEL_GAIN_4};
constexpr int kOffsetIds[4] = {IDC_CHANNEL_OFFSET_1, IDC_CHANNEL_OFFSET_2, IDC_CHANNEL_OFFSET_3,
                               IDC_CHANNEL_OFFSET_4};
} // namespace

CChannelSetDlg::CChannelSetDlg(CQuillPCView *pView, devdlg::LinkSend link, QWidget *parent)
    : CDeviceDialog(IDD_CHANNEL_SET, pView, std::move(link), parent)
{
    setObjectName(QStringLiteral("CChannelSetDlg"));
    auto *layout = new QGridLayout(this);
    // One array holds all four channels: gains in 0..3, offsets in 4..7 and sign marks in 8..11.
    // Channel k therefore uses entries k, 4 + k and 8 + k.
    const std::array<int, 12> settings = pView ? pView->m_analogSettings : std::array<int, 12>{10, 10, 10, 10};
    for (int c = 0; c < 4; ++c) {
        const auto k = static_cast<std::size_t>(c);
        // The gain and offset edits share control ids across channels in the template, so the
        // object names carry the channel too.
        m_gains[k] = MakeEdit(this, kGainIds[c], 4);
        m_gains[k]->setObjectName(QStringLiteral("gain%1").arg(c + 1));
        m_offsets[k] = MakeEdit(this, kOffsetIds[c], 4);
        m_offsets[k]->setObjectName(QStringLiteral("offset%1").arg(c + 1));
        m_gains[k]->setText(QString::number(settings[k]));
        m_offsets[k]->setText(devdlg::OffsetText(settings[4 + k], settings[8 + k]));
        // The starting texts are the first ones to fall back to when an edit is refused.
        m_gainKept[k] = m_gains[k]->text();
        m_offsetKept[k] = m_offsets[k]->text();
        layout->addWidget(new QLabel(Text(m_nTemplate, kGainIds[c]), this), c, 0);
        layout->addWidget(m_gains[k], c, 1);
        layout->addWidget(new QLabel(Text(m_nTemplate, kOffsetIds[c]), this), c, 2);
        layout->addWidget(m_offsets[k], c, 3);
        connect(m_gains[k], &QLineEdit::textEdited, this, [this, c] { OnChangeGain(c); });
        connect(m_offsets[k], &QLineEdit::textEdited, this, [this, c] { OnChangeOffset(c); });
    }
    QDialogButtonBox *buttons = AddButtons();
    layout->addWidget(buttons, 4, 0, 1, 4);
    connect(buttons, &QDialogButtonBox::accepted, this, &CChannelSetDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// An empty text is accepted so the edit can be cleared. Typing a further 0 after "100" makes 1000,
// which is out of range, and "100" comes back.
void CChannelSetDlg::OnChangeGain(int nChannel)
{
    const auto k = static_cast<std::size_t>(nChannel);
    const QString text = m_gains[k]->text();
    bool ok = true;
    const long long v = text.toLongLong(&ok);
    if (!text.isEmpty() && (!ok || !devdlg::IsGainValue(v)))
        m_gains[k]->setText(m_gainKept[k]);
    m_gainKept[k] = m_gains[k]->text();
}

// Each keystroke is judged as a whole text: after "+6" a typed 0 would make "+60", so "+6" is
// restored.
void CChannelSetDlg::OnChangeOffset(int nChannel)
{
    const auto k = static_cast<std::size_t>(nChannel);
    if (!devdlg::IsOffsetText(nChannel, m_offsets[k]->text()))
        m_offsets[k]->setText(m_offsetKept[k]);
    m_offsetKept[k] = m_offsets[k]->text();
}

// The values go into the view first, so they are kept whether the port is closed or a write fails
// later. An empty gain is stored as 0, an empty offset as 0 with mark 1.
void CChannelSetDlg::OnOK()
{
    if (IsBusy())
        return;
    CQuillPCView *pView = View();
    if (pView) {
        for (std::size_t k = 0; k < 4; ++k) {
            pView->m_analogSettings[k] = m_gains[k]->text().toInt();
            const devdlg::COffset o = devdlg::ParseOffset(m_offsets[k]->text());
            pView->m_analogSettings[4 + k] = o.nOffset;
            pView->m_analogSettings[8 + k] = o.nSign;
        }
    }
    if (!PortOpen()) {
        accept();
        return;
    }
    // The writes are addressed to the document's station number, which replaces an ID read from
    // the controller earlier.
    if (pView && pView->GetDocument())
        g_nStationId = pView->GetDocument()->m_nStationNo;
    SendChannel(0);
}

// Sends one channel and calls itself for the next from the reply, so only one write is under way
// at a time. Channels 0 to 3 are sent in turn; the call with 4 closes the dialog.
void CChannelSetDlg::SendChannel(int nChannel)
{
    CQuillPCView *pView = View();
    if (nChannel > 3 || pView == nullptr) {
        accept();
        return;
    }
    const std::array<int, 12> settings = pView->m_analogSettings;
    // A trial run: the request is built again when it goes out, and value() there would throw if
    // there were no frame. The same channel and settings are used both times.
    std::optional<std::string> frame = comm::BuildAnalogWrite(nChannel, settings, nullptr);
    if (!frame) {
        accept();
        return;
    }
    Send(
        comm::CMD_AW, [nChannel, settings] { return comm::BuildAnalogWrite(nChannel, settings, nullptr).value(); },
        [this, nChannel](const CLinkResult &r) {
            // The first failure ends the sending; the values stay in the project either way.
            if (!r.bOk) {
                accept();
                return;
            }
            SendChannel(nChannel + 1);
        });
}

// ---- controller language (756) ---------------------------------------------------------------------------------

CDeviceOptionDlg::CDeviceOptionDlg(CQuillPCView *pView, devdlg::LinkSend link, QWidget *parent)
    : CDeviceDialog(IDD_DEVICE_OPTION, pView, std::move(link), parent)
{
    setObjectName(QStringLiteral("CDeviceOptionDlg"));
    auto *layout = new QVBoxLayout(this);
    m_pGroup = new QButtonGroup(this);
    const QStringList names = Text(m_nTemplate, IDC_DEVICE_LANGUAGE_1).split(QLatin1Char('\n'));
    for (int i = 0; i < 7; ++i) {
        auto *radio = new QRadioButton(i < names.size() ? names[i] : QString::number(i + 1), this);
        // Relies on the seven language ids following each other in the resources.
        radio->setObjectName(QString::number(IDC_DEVICE_LANGUAGE_1 + i));
        m_pGroup->addButton(radio, i);
        layout->addWidget(radio);
    }
    // Languages are stored as 1..7, while the buttons count 0..6. A stored value out of range
    // selects the nearest end.
    const int nIndex = pView ? std::clamp(pView->m_nLcdLanguage - 1, 0, 6) : 0;
    m_pGroup->button(nIndex)->setChecked(true);
    QDialogButtonBox *buttons = AddButtons();
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDeviceOptionDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void CDeviceOptionDlg::OnOK()
{
    if (IsBusy())
        return;
    // Without a checked button checkedId is -1, which becomes 0 here and so language 1.
    const int nLanguage = std::max(0, m_pGroup->checkedId()) + 1;
    if (CQuillPCView *pView = View())
        pView->m_nLcdLanguage = nLanguage;
    // Without a controller the language is the project's alone.
    if (!PortOpen()) {
        accept();
        return;
    }
    // The write carries four other settings besides the language, so they have to be read first.
    // If the read fails or is too short to hold byte 12, nothing is written and the dialog stays
    // open.
    Send(comm::CMD_SR, [] { return CProtocol::BuildSR(); }, [this, nLanguage](const CLinkResult &sr) {
        if (!sr.bOk || sr.reply.size() < 13)
            return;
        // The controller's other settings go back as it reported them.
        const auto digit = [&sr](std::size_t at) { return std::max(0, sr.reply[at] - '0'); };
        // Taken out as numbers because the reply belongs to this callback, while the write is
        // built later.
        const int a = digit(9), b = digit(10), c = digit(11), d = digit(12);
        Send(comm::CMD_SW, [=] { return CProtocol::BuildSW(nLanguage, a, b, c, d); },
             [this](const CLinkResult &sw) {
                 if (sw.bOk)
                     accept();
             });
    });
}

// ---- controller setup (579) ------------------------------------------------------------------------------------

namespace {
// Same order as m_checks; Check relies on it.
constexpr int kSetupChecks[4] = {IDC_SETUP_CHECK_1314, IDC_SETUP_CHECK_1328, IDC_SETUP_CHECK_1329,
                                 IDC_SETUP_CHECK_1330};
}

CDeviceSetupDlg::CDeviceSetupDlg(CQuillPCView *pView, devdlg::LinkSend link, QWidget *parent)
    : CDeviceDialog(IDD_DEVICE_SETUP, pView, std::move(link), parent)
{
    setObjectName(QStringLiteral("CDeviceSetupDlg"));
    auto *layout = new QFormLayout(this);
    const CQuillPCDoc *pDoc = pView ? pView->GetDocument() : nullptr;
    const int nId = pDoc ? pDoc->m_nStationNo : 0;
    m_pIdShown = MakeEdit(this, IDC_SETUP_ID_SHOWN, 2);
    m_pIdShown->setReadOnly(true);
    m_pIdShown->setText(QString::number(nId));
    // Three characters, although an ID has two digits, so that 100 can be typed and OnChangeId
    // turns it into 99.
    m_pId = MakeEdit(this, IDC_SETUP_ID, 3);
    m_pId->setValidator(new QIntValidator(0, 999, m_pId));
    m_pId->setText(QString::number(nId));
    layout->addRow(Text(m_nTemplate, IDC_SETUP_ID_SHOWN), m_pIdShown);
    layout->addRow(Text(m_nTemplate, IDC_SETUP_ID), m_pId);
    m_pModes = new QButtonGroup(this);
    const QStringList modes = Text(m_nTemplate, IDC_SETUP_MODE_1).split(QLatin1Char('\n'));
    for (int i = 0; i < 3; ++i) {
        auto *radio = new QRadioButton(i < modes.size() ? modes[i] : QString::number(i + 1), this);
        radio->setObjectName(QString::number(IDC_SETUP_MODE_1 + i));
        m_pModes->addButton(radio, i);
        layout->addRow(radio);
    }
    for (std::size_t i = 0; i < m_checks.size(); ++i) {
        m_checks[i] = new QCheckBox(Text(m_nTemplate, kSetupChecks[i]), this);
        m_checks[i]->setObjectName(QString::number(kSetupChecks[i]));
        layout->addRow(m_checks[i]);
    }
    m_pUnits = new QComboBox(this);
    m_pUnits->setObjectName(QString::number(IDC_SETUP_OPTION));
    for (int i = 0; i <= 3; ++i)
        m_pUnits->addItem(QString::number(i));
    layout->addRow(Text(m_nTemplate, IDC_SETUP_OPTION), m_pUnits);
    auto *disabled = new QPushButton(Text(m_nTemplate, IDC_SETUP_DISABLED), this);
    disabled->setObjectName(QString::number(IDC_SETUP_DISABLED));
    disabled->setEnabled(false);
    layout->addRow(disabled);
    // Disabled controls still show the stored values, and OnOK reads them like the others, so
    // these two settings pass through unchanged.
    if (pDoc && pDoc->m_pModel && pDoc->m_pModel->m_nX == 0) {
        m_pUnits->setEnabled(false);
        Check(IDC_SETUP_CHECK_1330)->setEnabled(false);
    }
    // Without a view the fallback selects the first mode, ticks only 1329 and shows 0 units.
    const devdlg::CSetupControls c =
        devdlg::ControlsFromSettings(pView ? pView->m_deviceSettings : std::array<int, 6>{1, 0, 1, 1, 1, 0});
    m_pModes->button(c.nModeIndex)->setChecked(true);
    Check(IDC_SETUP_CHECK_1314)->setChecked(c.bOption1314);
    Check(IDC_SETUP_CHECK_1328)->setChecked(c.bOption1328);
    Check(IDC_SETUP_CHECK_1329)->setChecked(c.bOption1329);
    Check(IDC_SETUP_CHECK_1330)->setChecked(c.bOption1330);
    m_pUnits->setCurrentIndex(c.nComboIndex);
    QDialogButtonBox *buttons = AddButtons();
    layout->addRow(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CDeviceSetupDlg::OnOK);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pId, &QLineEdit::textEdited, this, &CDeviceSetupDlg::OnChangeId);
}

// Gives null for an id outside kSetupChecks; the callers use the result unchecked.
QCheckBox *CDeviceSetupDlg::Check(int nControl) const
{
    for (std::size_t i = 0; i < m_checks.size(); ++i) {
        if (kSetupChecks[i] == nControl)
            return m_checks[i];
    }
    return nullptr;
}

// An empty edit is left for further typing, and OnOK reads it as 0. Leading zeros go: "007"
// becomes "7".
void CDeviceSetupDlg::OnChangeId()
{
    if (m_pId->text().isEmpty())
        return;
    const int nId = devdlg::ClampStationId(m_pId->text().toLongLong());
    if (m_pId->text() != QString::number(nId))
        m_pId->setText(QString::number(nId));
}

// Stores the settings in the view, then sends them in three writes, each only after the one before
// succeeded. A failure leaves the dialog open with the earlier writes already done, and another OK
// begins again with the ID.
void CDeviceSetupDlg::OnOK()
{
    if (IsBusy())
        return;
    CQuillPCView *pView = View();
    if (pView == nullptr) {
        reject();
        return;
    }
    // Limited again here, so that the ID sent does not depend on the edit handler having run.
    const int nNewId = devdlg::ClampStationId(m_pId->text().toLongLong());
    devdlg::CSetupControls c;
    c.nModeIndex = std::max(0, m_pModes->checkedId());
    c.bOption1314 = Check(IDC_SETUP_CHECK_1314)->isChecked();
    c.bOption1328 = Check(IDC_SETUP_CHECK_1328)->isChecked();
    c.bOption1329 = Check(IDC_SETUP_CHECK_1329)->isChecked();
    c.bOption1330 = Check(IDC_SETUP_CHECK_1330)->isChecked();
    c.nComboIndex = m_pUnits->currentIndex();
    pView->m_deviceSettings = devdlg::SettingsFromControls(c);
    if (!PortOpen()) {
        // Only without a connection is the project's station number set here.
        if (pView->GetDocument())
            pView->GetDocument()->m_nStationNo = nNewId;
        Finish();
        return;
    }
    // Copies for the later writes: the view's values could change before the replies arrive.
    const std::array<int, 6> s = pView->m_deviceSettings;
    const int nLanguage = pView->m_nLcdLanguage;
    // "IW" goes to the ID the controller has now. The program and the project take the new one
    // as the controller does, from the link (so even after the dialog has gone): "SW" and "XW"
    // then go to the new ID.
    Send(comm::CMD_IW, [nNewId] { return CProtocol::BuildIW(nNewId); }, [this, s, nLanguage](const CLinkResult &iw) {
        if (!iw.bOk)
            return;
        // The order of the arguments is not that of the array. Entries 4 and 5 are missing here
        // because the next write carries them.
        Send(comm::CMD_SW, [=] { return CProtocol::BuildSW(nLanguage, s[2], s[0], s[1], s[3]); },
             [this, s](const CLinkResult &sw) {
                 if (!sw.bOk)
                     return;
                 Send(comm::CMD_XW, [s] { return CProtocol::BuildXW(s[5], s[4]); }, [this](const CLinkResult &xw) {
                     if (xw.bOk)
                         Finish();
                 });
             });
    });
}

// The common end of both routes, with and without a controller. Unticking 1329 stores 0 in entry
// 3, and the current values of the diagram's counters are then set to 0 before the dialog closes.
void CDeviceSetupDlg::Finish()
{
    CQuillPCView *pView = View();
    if (pView && pView->m_deviceSettings[3] == 0) {
        for (const auto &pItem : pView->m_items) {
            // Both tests must hold, so an item of a class derived from CCounter but with another
            // type number keeps its value.
            if (auto *pCounter = dynamic_cast<CCounter *>(pItem.get()); pCounter && pItem->m_nType == ITEM_COUNTER)
                pCounter->m_nCurrent = 0;
        }
    }
    accept();
}
