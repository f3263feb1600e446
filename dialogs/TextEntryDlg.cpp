#include "dialogs/TextEntryDlg.h"

#include "platform/CodePage.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <QDialogButtonBox>
#include <QLineEdit>
#include <QVBoxLayout>

CTextEntryDlg::CTextEntryDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName("CTextEntryDlg");
    auto *layout = new QVBoxLayout(this);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QString::number(IDC_TEXT_ENTRY));
    layout->addWidget(m_pEdit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CTextEntryDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CTextEntryDlg::reject);
    if (const auto texts = platform::CurrentLibrary().LoadDialog(IDD_TEXT_ENTRY))
        setWindowTitle(texts->caption);
}

CTextEntryDlg::~CTextEntryDlg() = default;

void CTextEntryDlg::SetPosition(QPoint screenPoint)
{
    m_position = screenPoint;
}

void CTextEntryDlg::showEvent(QShowEvent *event)
{
    m_pEdit->setText(platform::ToUnicode(m_strText));
    m_pEdit->selectAll();
    if (m_position)
        move(*m_position);
    QDialog::showEvent(event);
}

void CTextEntryDlg::accept()
{
    m_strText = platform::FromUnicode(m_pEdit->text());
    QDialog::accept();
}
