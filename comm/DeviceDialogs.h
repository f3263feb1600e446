#pragma once
// The controller's password, clock and settings dialogs. Each runs its exchanges through a link
// that never waits on the window's thread: the dialog sends a request, stays responsive with its
// buttons disabled, and goes on when the reply (or the failure) is reported. A failed exchange
// leaves the dialog open where the user can retry or cancel; the link has already said what failed.
#include "comm/DeviceLink.h"

#include <QDialog>
#include <QPointer>

#include <array>
#include <functional>
#include <string>

class CQuillPCView;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialogButtonBox;
class QLineEdit;


// Common ground of the device dialogs: the view they edit, the link, and the busy state.
class CDeviceDialog : public QDialog
{
    Q_OBJECT

public:
    CDeviceDialog(int nTemplate, CQuillPCView *pView, devdlg::LinkSend link, QWidget *parent);

    // True while an exchange of the dialog runs.
    bool IsBusy() const { return m_bBusy; }
    // Called after each exchange of the dialog ended (tests wait on it).
    std::function<void()> m_exchangeEnded;

    void done(int nResult) override;

protected:
    void showEvent(QShowEvent *event) override;
    // One exchange; done runs only while the dialog still exists. A busy line counts as failed.
    void Send(int nIndex, std::function<std::string()> build, devdlg::LinkDone done);
    QDialogButtonBox *AddButtons();
    CQuillPCView *View() const { return m_pView.data(); }
    bool PortOpen() const;
    // The project's password, once the controller has taken it: a change marks the project.
    void SetPassword(int nPassword);
    int m_nTemplate;

private:
    void SetBusy(bool bBusy);

    QPointer<CQuillPCView> m_pView;
    devdlg::LinkSend m_link;
    QDialogButtonBox *m_pButtons = nullptr;
    bool m_bBusy = false;
    bool m_bClosed = false; // closed (OK or Cancel) since it was last shown
};

// Template 779: sets the password of a controller that has none.
class CSetPasswordDlg : public CDeviceDialog
{
    Q_OBJECT
public:
    CSetPasswordDlg(CQuillPCView *pView, devdlg::LinkSend link, QWidget *parent = nullptr);
    void OnChangePassword();
    void OnOK();
    QLineEdit *Edit() const { return m_pEdit; }
    int m_nPassword = 0;

private:
    QLineEdit *m_pEdit = nullptr;
};

// Template 751: changes the password; the old one is asked for when the controller has one.
class CChangePasswordDlg : public CDeviceDialog
{
    Q_OBJECT
public:
    CChangePasswordDlg(CQuillPCView *pView, devdlg::LinkSend link, QWidget *parent = nullptr);
    // The opening exchanges ("IR", "MR"); the command calls it after showing the dialog.
    void OnInitDialog();
    void OnChangeOldPassword();
    void OnOK();
    QLineEdit *NewEdit() const { return m_pNew; }
    QLineEdit *OldEdit() const { return m_pOld; }
    int m_bOldRequired = 0;

private:
    QLineEdit *m_pNew = nullptr;
    QLineEdit *m_pOld = nullptr;
    QString m_strOldKept;
};

// Template 750: presents a password when the controller refused the project's.
class CPasswordDlg : public CDeviceDialog
{
    Q_OBJECT
public:
    CPasswordDlg(CQuillPCView *pView, devdlg::LinkSend link, bool bVerifyOnly, QWidget *parent = nullptr);
    void OnNoPassword();
    void OnOK();
    QCheckBox *NoPassword() const { return m_pNone; }
    QLineEdit *Edit() const { return m_pEdit; }
    int m_bVerifyOnly = 0;
    int m_bAccepted = 0;
    int m_bDone = 0;
    int m_nPassword = 0;

private:
    QCheckBox *m_pNone = nullptr;
    QLineEdit *m_pEdit = nullptr;
};

// Template 752: reads the controller clock on opening and writes it on OK; a failed write keeps
// the dialog open.
class CSetClockDlg : public CDeviceDialog
{
    Q_OBJECT
public:
    CSetClockDlg(CQuillPCView *pView, devdlg::LinkSend link, QWidget *parent = nullptr);
    void OnInitDialog();
    void OnChangeHour();
    void OnChangeMinute();
    void OnChangeMonth();
    void OnChangeDay();
    void FixDayAndWeekday();
    void OnOK();
    QComboBox *Weekday() const { return m_pWeekday; }
    QLineEdit *Field(int nControl) const;
    // True after the opening read came back (or failed).
    bool m_bRead = false;

private:
    void ShowGlobals();
    int Value(int nControl) const;
    void SetValue(int nControl, int v);

    QComboBox *m_pWeekday = nullptr;
    std::array<QLineEdit *, 5> m_edits{}; // year, month, day, hour, minute
    bool m_bUpdating = false;
};

// Template 771: gains and offsets of the four analog channels; sent with "AW" when connected.
class CChannelSetDlg : public CDeviceDialog
{
    Q_OBJECT
public:
    CChannelSetDlg(CQuillPCView *pView, devdlg::LinkSend link, QWidget *parent = nullptr);
    void OnChangeGain(int nChannel);
    void OnChangeOffset(int nChannel);
    void OnOK();
    QLineEdit *Gain(int nChannel) const { return m_gains.at(static_cast<std::size_t>(nChannel)); }
    QLineEdit *Offset(int nChannel) const { return m_offsets.at(static_cast<std::size_t>(nChannel)); }

private:
    void SendChannel(int nChannel);

    std::array<QLineEdit *, 4> m_gains{};
    std::array<QLineEdit *, 4> m_offsets{};
    std::array<QString, 4> m_gainKept;
    std::array<QString, 4> m_offsetKept;
};

// Template 756: the controller's menu language.
class CDeviceOptionDlg : public CDeviceDialog
{
    Q_OBJECT
public:
    CDeviceOptionDlg(CQuillPCView *pView, devdlg::LinkSend link, QWidget *parent = nullptr);
    void OnOK();
    QButtonGroup *Languages() const { return m_pGroup; }

private:
    QButtonGroup *m_pGroup = nullptr;
};

// Template 579: ID number, mode and options of the controller.
class CDeviceSetupDlg : public CDeviceDialog
{
    Q_OBJECT
public:
    CDeviceSetupDlg(CQuillPCView *pView, devdlg::LinkSend link, QWidget *parent = nullptr);
    void OnChangeId();
    void OnOK();
    QLineEdit *IdEdit() const { return m_pId; }
    QButtonGroup *Modes() const { return m_pModes; }
    QCheckBox *Check(int nControl) const;
    QComboBox *Units() const { return m_pUnits; }

private:
    void Finish();

    QLineEdit *m_pIdShown = nullptr;
    QLineEdit *m_pId = nullptr;
    QButtonGroup *m_pModes = nullptr;
    std::array<QCheckBox *, 4> m_checks{}; // 1314, 1328, 1329, 1330
    QComboBox *m_pUnits = nullptr;
};
