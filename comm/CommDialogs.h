#pragma once
// The connection's own windows: the port dialog, the station search and the transfer progress.
// Controls carry their ids as object names, so scripts and tests find them.
#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QButtonGroup;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QTimer;

namespace comm {
class CPortScan;
}

// Port choice (COM1..COM8, each shown with the device it maps to, any device can be mapped), the
// search choice and its range. OK opens the port; the close button closes it. The ports without a
// mapping show the devices of the last scan of the system's ports at once; the dialog scans again
// as it opens and shows what that scan finds when it comes.
class CCommPortDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CCommPortDlg(QWidget *parent = nullptr);
    ~CCommPortDlg() override;

    int m_nPort = 0;        // 0 "COM1" .. 7 "COM8"
    int m_bOpened = 0;      // this dialog opened the port
    int m_nSearchMode = 0;  // 1: search the ID range when the controller does not answer
    int m_nSearchFrom = 0;
    int m_nSearchTo = 99;
    int m_bClosed = 0;      // the close button closed the port
    QString m_strOpenError; // why the port did not open, shown already

    // The text a port's radio button shows: its name and the device it maps to.
    static QString PortLabel(int nPort, const std::optional<std::string> &path);
    // Maps COMn (0-based) to a device path and refreshes its label.
    void MapPort(int nPort, const QString &path);
    // Chooses COMn (0-based) as the dialog opens, in place of COM1.
    void SelectPort(int nPort);

    void accept() override;
    void OnClosePort();
    std::function<bool()> m_closePort; // the caller's close, true when it closed

private:
    void OnSearchRange();
    void OnChangeSearchFrom();
    void OnChangeSearchTo();
    void RefreshLabels();
    // The chosen port's device in the device field, unless the user has put another path there.
    void ShowPath(bool bKeepTyped);
    void OnPortsScanned();

    std::array<QRadioButton *, 8> m_ports{};
    std::array<std::optional<std::string>, 8> m_paths; // where each port leads, as last listed
    QString m_strShownPath;                            // what this dialog last put in the device field
    std::unique_ptr<comm::CPortScan> m_pScan;          // the scan started as the dialog opened
    QLineEdit *m_pFrom = nullptr;
    QLineEdit *m_pTo = nullptr;
    QLineEdit *m_pPath = nullptr;
    QRadioButton *m_pNoSearch = nullptr;
    QRadioButton *m_pSearch = nullptr;
    int m_nFromBefore = 0;
    int m_nToBefore = 99;
};

// The search's window: a progress bar and Cancel. The search itself runs in the controller.
class CStationSearchDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CStationSearchDlg(QWidget *parent = nullptr);

    int m_bForTransaction = 0;
    int m_nFromId = 0;
    int m_nToId = 99;
    int m_nCurrentId = 0;
    int m_bFound = 0;
    int m_nFoundId = -1;
    bool m_bCancelled = false;

    QProgressBar *Progress() const { return m_pProgress; }
    void SetPosition(int nId);
    void reject() override;
    std::function<void()> m_onCancel;

private:
    QProgressBar *m_pProgress = nullptr;
};

// The modeless transfer window: the pass's text, the bar and Cancel.
class CProgressDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CProgressDlg(QWidget *parent = nullptr);

    QString m_strText;
    void SetPass(const QString &text, int nCount);
    void SetPosition(int nPos);
    int Position() const;
    int Range() const;
    QString Text() const;
    void reject() override;
    std::function<void()> m_onCancel;

private:
    QLabel *m_pText = nullptr;
    QProgressBar *m_pProgress = nullptr;
};
