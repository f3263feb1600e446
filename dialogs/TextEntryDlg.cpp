#include "dialogs/TextEntryDlg.h"

#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "dialogs/PropertyDlg.h"
#include "platform/CodePage.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

CTextEntryDlg::CTextEntryDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName("CTextEntryDlg");
    auto *layout = new QVBoxLayout(this);
    m_pEdit = new QLineEdit(this);
    m_pEdit->setObjectName(QString::number(IDC_TEXT_ENTRY));
    auto *label = new QLabel(app::DialogControlText(IDD_TEXT_ENTRY, IDC_TEXT_ENTRY), this);
    label->setBuddy(m_pEdit);
    layout->addWidget(label);
    layout->addWidget(m_pEdit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ApplyTemplateButtons(*buttons, IDD_TEXT_ENTRY);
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

QPoint CTextEntryDlg::KeptOnScreen(QPoint screenPoint) const
{
    // The point comes from the pointer, which may sit at a screen's edge: the whole dialog stays
    // on the screen under it so its edit and buttons can be reached.
    const QScreen *screen = QGuiApplication::screenAt(screenPoint);
    if (!screen)
        screen = this->screen();
    if (!screen)
        return screenPoint;
    const QRect area = screen->availableGeometry();
    const QSize size = frameGeometry().size();
    const int x = std::max(area.left(), std::min(screenPoint.x(), area.left() + area.width() - size.width()));
    const int y = std::max(area.top(), std::min(screenPoint.y(), area.top() + area.height() - size.height()));
    return {x, y};
}

void CTextEntryDlg::showEvent(QShowEvent *event)
{
    m_pEdit->setText(platform::ToUnicode(m_strText));
    m_pEdit->selectAll();
    if (m_position)
        move(KeptOnScreen(*m_position));
    QDialog::showEvent(event);
}

void CTextEntryDlg::accept()
{
    // A character the project's code page has no place for would be stored as "?": the text is
    // refused, and stays in the edit to be corrected.
    const QString text = m_pEdit->text();
    const auto bytes = platform::FromUnicodeExact(text);
    if (!bytes) {
        ShowMessageText(platform::LoadResString(IDS_TEXT_NOT_IN_CODE_PAGE).arg(platform::CharactersNotInCodePage(text, platform::ProjectCodePage())), {}, this);
        m_pEdit->setFocus();
        return;
    }
    m_strText = *bytes;
    QDialog::accept();
}
