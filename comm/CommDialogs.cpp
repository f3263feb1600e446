// The port dialog, the station search window and the transfer progress window.
#include "comm/CommDialogs.h"

#include "comm/Controller.h"
#include "comm/SerialPort.h"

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

QPushButton *Button(QWidget *parent, const QString &text, const QString &id)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(id);
    return b;
}

} // namespace

// ---- port dialog ---------------------------------------------------------------------------------

QString CCommPortDlg::PortLabel(int nPort)
{
    const QString name = QStringLiteral("COM%1").arg(nPort + 1);
    const std::optional<std::string> path = comm::DevicePathOf(name);
    return path ? QStringLiteral("%1  (%2)").arg(name, QString::fromStdString(*path))
                : QStringLiteral("%1  (no device)").arg(name);
}

CCommPortDlg::CCommPortDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Communication port"));
    auto *layout = new QVBoxLayout(this);
    auto *ports = new QButtonGroup(this);
    for (int i = 0; i < 8; ++i) {
        m_ports[static_cast<std::size_t>(i)] = new QRadioButton(this);
        m_ports[static_cast<std::size_t>(i)]->setObjectName(QStringLiteral("1011_%1").arg(i));
        ports->addButton(m_ports[static_cast<std::size_t>(i)], i);
        layout->addWidget(m_ports[static_cast<std::size_t>(i)]);
    }
    m_ports[0]->setChecked(true);
    connect(ports, &QButtonGroup::idClicked, this, [this](int id) {
        m_nPort = id;
        const std::optional<std::string> path = comm::DevicePathOf(QStringLiteral("COM%1").arg(id + 1));
        m_pPath->setText(path ? QString::fromStdString(*path) : QString());
    });
    // Any device can stand behind the chosen port: a USB adapter, or the emulator's terminal.
    auto *mapRow = new QHBoxLayout;
    m_pPath = new QLineEdit(this);
    m_pPath->setObjectName(QStringLiteral("devicePath"));
    auto *map = Button(this, QStringLiteral("Map"), QStringLiteral("mapPort"));
    connect(map, &QPushButton::clicked, this, [this] { MapPort(m_nPort, m_pPath->text()); });
    mapRow->addWidget(new QLabel(QStringLiteral("Device:"), this));
    mapRow->addWidget(m_pPath);
    mapRow->addWidget(map);
    layout->addLayout(mapRow);

    m_pNoSearch = new QRadioButton(QStringLiteral("Check the ID number"), this);
    m_pNoSearch->setObjectName(QStringLiteral("1332"));
    m_pSearch = new QRadioButton(QStringLiteral("Search the ID range"), this);
    m_pSearch->setObjectName(QStringLiteral("1333"));
    m_pNoSearch->setChecked(true);
    layout->addWidget(m_pNoSearch);
    layout->addWidget(m_pSearch);
    connect(m_pSearch, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            OnSearchRange();
    });
    auto *form = new QFormLayout;
    m_pFrom = new QLineEdit(QStringLiteral("0"), this);
    m_pFrom->setObjectName(QStringLiteral("1003"));
    m_pTo = new QLineEdit(QStringLiteral("99"), this);
    m_pTo->setObjectName(QStringLiteral("1007"));
    m_pFrom->setEnabled(false);
    m_pTo->setEnabled(false);
    form->addRow(QStringLiteral("From"), m_pFrom);
    form->addRow(QStringLiteral("To"), m_pTo);
    layout->addLayout(form);
    connect(m_pFrom, &QLineEdit::textChanged, this, &CCommPortDlg::OnChangeSearchFrom);
    connect(m_pTo, &QLineEdit::textChanged, this, &CCommPortDlg::OnChangeSearchTo);

    auto *buttons = new QHBoxLayout;
    auto *ok = Button(this, QStringLiteral("OK"), QStringLiteral("1"));
    auto *cancel = Button(this, QStringLiteral("Cancel"), QStringLiteral("2"));
    auto *close = Button(this, QStringLiteral("Close port"), QStringLiteral("1141"));
    connect(ok, &QPushButton::clicked, this, &CCommPortDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &CCommPortDlg::reject);
    connect(close, &QPushButton::clicked, this, &CCommPortDlg::OnClosePort);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(close);
    layout->addLayout(buttons);
    RefreshLabels();
    const std::optional<std::string> path = comm::DevicePathOf(QStringLiteral("COM1"));
    m_pPath->setText(path ? QString::fromStdString(*path) : QString());
}

void CCommPortDlg::RefreshLabels()
{
    for (int i = 0; i < 8; ++i)
        m_ports[static_cast<std::size_t>(i)]->setText(PortLabel(i));
}

void CCommPortDlg::MapPort(int nPort, const QString &path)
{
    comm::SetPortDevice(nPort + 1, path.trimmed());
    RefreshLabels();
}

void CCommPortDlg::OnSearchRange()
{
    m_pFrom->setEnabled(true);
    m_pTo->setEnabled(true);
}

void CCommPortDlg::OnChangeSearchFrom()
{
    bool ok = false;
    const int typed = m_pFrom->text().toInt(&ok);
    const int value = comm::ClampSearchId(ok ? typed : 0, m_nFromBefore, 0);
    m_nFromBefore = value;
    if (m_pFrom->text() != QString::number(value) && !(m_pFrom->text().isEmpty() && value == 0)) {
        const QSignalBlocker block(m_pFrom);
        m_pFrom->setText(QString::number(value));
    }
}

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

void CCommPortDlg::accept()
{
    m_nSearchMode = m_pSearch->isChecked() ? 1 : 0;
    m_nSearchFrom = m_nFromBefore;
    m_nSearchTo = m_nToBefore;
    if (!m_pPath->text().trimmed().isEmpty()) {
        const std::optional<std::string> mapped = comm::DevicePathOf(QStringLiteral("COM%1").arg(m_nPort + 1));
        if (!mapped || QString::fromStdString(*mapped) != m_pPath->text().trimmed())
            MapPort(m_nPort, m_pPath->text());
    }
    QDialog::accept();
}

void CCommPortDlg::OnClosePort()
{
    if (m_closePort && m_closePort()) {
        m_bClosed = 1;
        m_bOpened = 0;
    }
    QDialog::reject();
}

// ---- station search ----------------------------------------------------------------------------

CStationSearchDlg::CStationSearchDlg(QWidget *parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Searching for the controller"));
    auto *layout = new QVBoxLayout(this);
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("1327"));
    layout->addWidget(m_pProgress);
    auto *cancel = Button(this, QStringLiteral("Cancel"), QStringLiteral("2"));
    connect(cancel, &QPushButton::clicked, this, &CStationSearchDlg::reject);
    layout->addWidget(cancel);
}

void CStationSearchDlg::SetPosition(int nId)
{
    m_pProgress->setRange(0, std::max(0, m_nToId - m_nFromId));
    m_pProgress->setValue(nId - m_nFromId);
}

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
    setWindowTitle(QStringLiteral("Transfer"));
    setModal(false);
    auto *layout = new QVBoxLayout(this);
    m_pText = new QLabel(this);
    m_pText->setObjectName(QStringLiteral("1281"));
    m_pProgress = new QProgressBar(this);
    m_pProgress->setObjectName(QStringLiteral("1282"));
    auto *cancel = Button(this, QStringLiteral("Cancel"), QStringLiteral("2"));
    connect(cancel, &QPushButton::clicked, this, &CProgressDlg::reject);
    layout->addWidget(m_pText);
    layout->addWidget(m_pProgress);
    layout->addWidget(cancel);
}

void CProgressDlg::SetPass(const QString &text, int nCount)
{
    m_strText = text;
    m_pText->setText(text);
    m_pProgress->setRange(0, std::max(nCount, 0));
}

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

void CProgressDlg::reject()
{
    if (m_onCancel)
        m_onCancel();
    hide();
}
