// The port dialog, the station search window and the transfer progress window.
#include "comm/CommDialogs.h"

#include "app/AppResources.h"
#include "comm/Controller.h"
#include "comm/PortScan.h"
#include "comm/SerialPort.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The parent takes ownership of the button, so callers may keep a plain pointer and need not
// delete it.
QPushButton *Button(QWidget *parent, const QString &text, const QString &id)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(id);
    return b;
}

// A control of a dialog template, its text from the language library in use.
QPushButton *TemplateButton(QWidget *parent, int nTemplate, int nControl)
{
    return Button(parent, app::DialogControlText(nTemplate, nControl), QString::number(nControl));
}

} // namespace

// ---- port dialog ---------------------------------------------------------------------------------

QString CCommPortDlg::PortLabel(int nPort, const std::optional<std::string> &path)
{
    // Port numbers are 0-based in the code and 1-based in what the user reads: port 2 mapped to
    // /dev/ttyUSB0 shows as "COM3  (/dev/ttyUSB0)".
    const QString name = QStringLiteral("COM%1").arg(nPort + 1);
    return QStringLiteral("%1  (%2)").arg(name, path ? QString::fromStdString(*path)
                                                      : platform::LoadResString(IDS_PORT_NO_DEVICE));
}

// Builds the controls, fills them from the last finished scan so the dialog is usable at once, and
// only then creates the new scan, whose result arrives through OnPortsScanned.
CCommPortDlg::CCommPortDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(app::DialogCaption(IDD_COMM_PORT));
    auto *layout = new QVBoxLayout(this);
    // The group keeps the port buttons apart from the two search buttons below. All of them share
    // this parent, so without it choosing a search mode would clear the chosen port.
    auto *ports = new QButtonGroup(this);
    for (int i = 0; i < 8; ++i) {
        m_ports[static_cast<std::size_t>(i)] = new QRadioButton(this);
        m_ports[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("1011_%1").arg(i));
        // The id given here is the index that idClicked hands back, and so the value of m_nPort.
        ports->addButton(m_ports[static_cast<std::size_t>(i)], i);
        layout->addWidget(m_ports[static_cast<std::size_t>(i)]);
    }
    m_ports[0]->setChecked(true);
    // idClicked comes from the user's click, not from setChecked, so code that checks a button
    // must update m_nPort and the device field itself, as SelectPort does.
    connect(ports, &QButtonGroup::idClicked, this, [this](int id) {
        m_nPort = id;
        ShowPath(false);
    });
    // Any device can stand behind the chosen port: a USB adapter, or the emulator's terminal.
    auto *mapRow = new QHBoxLayout;
    m_pPath = new QLineEdit(this);
    m_pPath->setObjectName(QStringLiteral("devicePath"));
    auto *map = Button(this, platform::LoadResString(IDS_PORT_MAP), QStringLiteral("mapPort"));
    connect(map, &QPushButton::clicked, this, [this] { MapPort(m_nPort, m_pPath->text()); });
    mapRow->addWidget(new QLabel(platform::LoadResString(IDS_PORT_DEVICE), this));
    mapRow->addWidget(m_pPath);
    mapRow->addWidget(map);
    layout->addLayout(mapRow);

    m_pNoSearch = new QRadioButton(app::DialogControlText(IDD_COMM_PORT, IDC_PORT_NO_SEARCH), this);
    m_pNoSearch->setObjectName(QStringLiteral("1332"));
    m_pSearch = new QRadioButton(app::DialogControlText(IDD_COMM_PORT, IDC_PORT_SEARCH), this);
    m_pSearch->setObjectName(QStringLiteral("1333"));
    m_pNoSearch->setChecked(true);
    layout->addWidget(m_pNoSearch);
    layout->addWidget(m_pSearch);
    // toggled also fires when the button is cleared, hence the test.
    connect(m_pSearch, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OnSearchRange();
    });
    auto *form = new QFormLayout;
    // The starting texts match m_nFromBefore (0) and m_nToBefore (99), the values the change
    // handlers fall back to.
    m_pFrom = new QLineEdit(QStringLiteral("0"), this);
    m_pFrom->setObjectName(QStringLiteral("1003"));
    m_pTo = new QLineEdit(QStringLiteral("99"), this);
    m_pTo->setObjectName(QStringLiteral("1007"));
    m_pFrom->setEnabled(false);
    m_pTo->setEnabled(false);
    form->addRow(app::DialogControlText(IDD_COMM_PORT, IDC_PORT_FROM), m_pFrom);
    form->addRow(app::DialogControlText(IDD_COMM_PORT, IDC_PORT_TO), m_pTo);
    layout->addLayout(form);
    connect(m_pFrom, &QLineEdit::textChanged, this, &CCommPortDlg::OnChangeSearchFrom);
    connect(m_pTo, &QLineEdit::textChanged, this, &CCommPortDlg::OnChangeSearchTo);

    auto *buttons = new QHBoxLayout;
    auto *ok = TemplateButton(this, IDD_COMM_PORT, IDOK);
    auto *cancel = TemplateButton(this, IDD_COMM_PORT, IDCANCEL);
    auto *close = TemplateButton(this, IDD_COMM_PORT, IDC_PORT_CLOSE);
    connect(ok, &QPushButton::clicked, this, &CCommPortDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CCommPortDlg::reject);
    connect(close, &QPushButton::clicked, this, &CCommPortDlg::OnClosePort);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    // The labels come first: this call fills m_paths, from which ShowPath takes the device to
    // show.
    RefreshLabels();
    ShowPath(false);
    // Adapters come and go: the list of the last scan may be old by now.
    m_pScan = std::make_unique<comm::CPortScan>(*this, [this] { OnPortsScanned(); });
}

// Defined here, where CPortScan is a complete type. The header only declares it, and the
// unique_ptr needs the full type to delete the scan.
CCommPortDlg::~CCommPortDlg() = default;

// Reads the mappings and the last scan again; before any scan has finished an empty device list
// stands in. The device field is left alone, so callers follow up with ShowPath.
void CCommPortDlg::RefreshLabels()
{
    m_paths = comm::PortDevicePaths(comm::CPortScan::Last().value_or(comm::DeviceList{}));
    for (int i = 0; i < 8; ++i)
        m_ports[static_cast<std::size_t>(i)]->setText(PortLabel(i, m_paths[static_cast<std::size_t>(i)]));
}

void CCommPortDlg::ShowPath(bool bKeepTyped)
{
    // The field counts as typed in when it differs from what this dialog last put there. If it was
    // given /dev/ttyUSB0 and now reads /dev/ttyS4, a finished scan leaves it; if it still reads
    // /dev/ttyUSB0, it follows the new list.
    if (bKeepTyped && m_pPath->text() != m_strShownPath)
        return;
    const std::optional<std::string> &path = m_paths[static_cast<std::size_t>(m_nPort)];
    m_strShownPath = path ? QString::fromStdString(*path) : QString();
    m_pPath->setText(m_strShownPath);
}

void CCommPortDlg::OnPortsScanned()
{
    RefreshLabels();
    ShowPath(true);
}

// Takes the 0-based index, while SetPortDevice wants the COM number, so index 0 is passed on as 1.
// The device field is rewritten only when the mapped port is the chosen one.
void CCommPortDlg::MapPort(int nPort, const QString &path)
{
    // A mapping changes no device of the system: the last scan still holds.
    comm::SetPortDevice(nPort + 1, path.trimmed());
    RefreshLabels();
    if (nPort == m_nPort)
        ShowPath(false);
}

void CCommPortDlg::SelectPort(int nPort)
{
    // The index is used on m_ports and m_paths below, so a number outside 0 to 7 leaves the choice
    // as it was.
    if (nPort < 0 || nPort >= static_cast<int>(m_ports.size()))
        return;
    m_ports[static_cast<std::size_t>(nPort)]->setChecked(true);
    m_nPort = nPort;
    ShowPath(false);
}

void CCommPortDlg::OnSearchRange()
{
    m_pFrom->setEnabled(true);
    m_pTo->setEnabled(true);
}

// Runs at each change of the text, so m_nFromBefore holds the last accepted number. Typing 12 and
// then 3 makes 123, which is over 99, and the field returns to 12. Text that is no number counts
// as 0.
void CCommPortDlg::OnChangeSearchFrom()
{
    bool ok = false;
    const int typed = m_pFrom->text().toInt(&ok);
    const int value = comm::ClampSearchId(ok ? typed : 0, m_nFromBefore, 0);
    m_nFromBefore = value;
    // An emptied field stays empty, standing for 0, so the user can clear it and type a new
    // number.
    if (m_pFrom->text() != QString::number(value) && !(m_pFrom->text().isEmpty() && value == 0)) {
        // Without the blocker, setText would emit textChanged and enter this handler again.
        const QSignalBlocker block(m_pFrom);
        m_pFrom->setText(QString::number(value));
    }
}

// Works as the handler for the start does, except that a negative number becomes 99: a pasted -5
// turns into 99, while 12x still turns into 0.
void CCommPortDlg::OnChangeSearchTo()
{
    bool ok = false;
    const int typed = m_pTo->text().toInt(&ok);
    const int value = comm::ClampSearchId(ok ? typed : 0, m_nToBefore, 99);
    m_nToBefore = value;
    if (m_pTo->text() != QString::number(value) && !m_pTo->text().isEmpty()) {
        const QSignalBlocker block(m_pTo);
        m_pTo->setText(QString::number(value));
    }
}

// Stores the choices before the base class ends the dialog, so the caller finds them set. The
// range comes from the values already clamped, not from the text, and a start above the end is
// kept as it is.
void CCommPortDlg::accept()
{
    m_nSearchMode = m_pSearch->isChecked() ? 1 : 0;
    m_nSearchFrom = m_nFromBefore;
    m_nSearchTo = m_nToBefore;
    if (!m_pPath->text().trimmed().isEmpty()) {
        const std::optional<std::string> &mapped = m_paths[static_cast<std::size_t>(m_nPort)];
        // A path typed without pressing the map button is mapped now. An unchanged one is not, so
        // OK alone does not turn a scanned device into a mapping. MapPort rewrites m_paths, to
        // which the reference points, so it must not be read as the old path afterwards.
        if (!mapped || QString::fromStdString(*mapped) != m_pPath->text().trimmed())
            MapPort(m_nPort, m_pPath->text());
    }
    QDialog::accept();
}

// The dialog ends as rejected whether or not the port closed; m_bClosed is what tells this from a
// plain Cancel.
void CCommPortDlg::OnClosePort()
{
    // Calling an empty std::function throws, so a caller that set no close function is allowed
    // for.
    if (m_closePort && m_closePort()) {
        m_bClosed = 1;
        m_bOpened = 0;
    }
    QDialog::reject();
}

// ---- station search ----------------------------------------------------------------------------

CStationSearchDlg::CStationSearchDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(app::DialogCaption(IDD_STATION_SEARCH));
    auto *layout = new QVBoxLayout(this);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("1327"));
    layout->addWidget(m_pProgress);
    auto *cancel = TemplateButton(this, IDD_STATION_SEARCH, IDCANCEL);
    connect(cancel, &QPushButton::clicked, this, &CStationSearchDlg::reject);
    layout->addWidget(cancel);
}

// The range is set on every call because the ID limits are assigned after construction. Searching
// 10 to 20, ID 13 gives a bar of 0 to 10 standing at 3. With equal limits the range is 0 to 0,
// which Qt draws as a busy bar.
void CStationSearchDlg::SetPosition(int nId)
{
    m_pProgress->setRange(0, std::max(0, m_nToId - m_nFromId));
    m_pProgress->setValue(nId - m_nFromId);
}

// Cancel, Escape and the window's close button all lead here. The callback must not delete the
// dialog, which is still used after it; RunStationSearch therefore ends its search from the event
// loop. Its own hide() does not pass through here, so a finished search is not marked cancelled.
void CStationSearchDlg::reject()
{
    m_bCancelled = true;
    if (m_onCancel)
        m_onCancel();
    QDialog::reject();
}

// ---- progress ----------------------------------------------------------------------------------

CProgressDlg::CProgressDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(app::DialogCaption(IDD_PROGRESS));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    m_pText = new QLabel(this);
    m_pText->setObjectName(QStringLiteral("1281"));
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("1282"));
    auto *cancel = TemplateButton(this, IDD_PROGRESS, IDCANCEL);
    connect(cancel, &QPushButton::clicked, this, &CProgressDlg::reject);
    layout->addWidget(m_pText);
    layout->addWidget(m_pProgress);
    layout->addWidget(cancel);
}

// Starts a pass without moving the bar back to 0: a position that fits the new range stays until
// SetPosition is called.
void CProgressDlg::SetPass(const QString &text, int nCount)
{
    m_strText = text;
    m_pText->setText(text);
    m_pProgress->setRange(0, std::max(nCount, 0));
}

// The bar ignores a value outside its range, so SetPass has to give the pass's count first.
void CProgressDlg::SetPosition(int nPos)
{
    m_pProgress->setValue(nPos);
}

int CProgressDlg::Position() const
{
    return m_pProgress->value();
}

int CProgressDlg::Range() const
{
    return m_pProgress->maximum();
}

QString CProgressDlg::Text() const
{
    return m_strText;
}

// Only hides the window and does not call the base class, so no rejected signal is sent. The
// controller keeps this one window and shows it again for later transfers.
void CProgressDlg::reject()
{
    if (m_onCancel)
        m_onCancel();
    hide();
}
