/*
 * Edits the project's six info texts and three print choices on copies and writes them to the view
 * on OK. OnInitDialog copies the view's values and fills the controls; after that each change of
 * an info text goes through OnChangeInfo, which either stores its code page bytes in m_strInfo or
 * puts the last accepted text back. m_edits, m_shown and m_strInfo share one index, and
 * m_bSettingText marks the changes the dialog itself makes to the edits.
 */
#include "dialogs/ProjectInfoDlg.h"

#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "dialogs/PropertyDlg.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace projectinfo {

// The limit counts bytes after conversion, not characters, so in a multi-byte code page fewer
// characters may fit. With nLimit 10, ten bytes fit and eleven are TooLong; a negative limit
// switches the length check off. The bytes are filled in only when the text fits, the refused
// characters only when the code page lacks them.
CheckedText CheckText(const QString &text, int nLimit, platform::CodePage codePage)
{
    CheckedText checked;
    std::optional<std::string> bytes = platform::FromUnicodeExact(text, codePage);
    if (!bytes) {
        checked.result = TextCheck::NotInCodePage;
        checked.refused = platform::CharactersNotInCodePage(text, codePage);
        return checked;
    }
    if (nLimit >= 0 && static_cast<int>(bytes->size()) > nLimit) {
        checked.result = TextCheck::TooLong;
        return checked;
    }
    checked.bytes = std::move(*bytes);
    return checked;
}

} // namespace projectinfo

namespace {

// Edits of the six texts, in the order of the view's m_strProjectInfo.
constexpr std::array<int, 6> kEditIds{IDC_INFO_0, IDC_INFO_1, IDC_INFO_2, IDC_INFO_3, IDC_INFO_4, IDC_INFO_5};

} // namespace

CProjectInfoDlg::CProjectInfoDlg(CQuillPCView *pView, QWidget *parent) : QDialog(parent), m_pView(pView)
{
    setObjectName(QStringLiteral("CProjectInfoDlg"));
    setWindowTitle(app::DialogCaption(IDD_PROJECT_INFO));
    auto *layout = new QVBoxLayout(this);
    auto *form = new QFormLayout;
    // Shown in the template's order: the description (text 3) after the designer.
    for (const std::size_t i : {0u, 1u, 2u, 4u, 5u, 3u}) {
        // Here i is the index of the text, not the row: the last row has i = 3 and so edits
        // m_strInfo[3]. The lambda captures it by value for OnChangeInfo.
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::number(kEditIds[i]));
        // Room for a line of the title block.
        edit->setMinimumWidth(360);
        m_edits[i] = edit;
        form->addRow(app::DialogControlText(IDD_PROJECT_INFO, kEditIds[i]), edit);
        connect(edit, &QLineEdit::textChanged, this,
                [this, i](const QString &typed) { OnChangeInfo(static_cast<int>(i), typed); });
    }
    // This line has no label and is not connected to OnChangeInfo, so its text is not checked;
    // OnOK keeps it in m_strExtra and does not pass it to the view.
    m_pExtra = new QLineEdit(this);
    m_pExtra->setObjectName(QString::number(IDC_INFO_DATE));
    form->addRow(QString(), m_pExtra);
    layout->addLayout(form);
    const auto check = [this, layout](int nId) {
        auto *box = new QCheckBox(app::DialogControlText(IDD_PROJECT_INFO, nId), this);
        box->setObjectName(QString::number(nId));
        layout->addWidget(box);
        return box;
    };
    m_pPrintDiagram = check(IDC_INFO_CHECK_1);
    m_pPrintParamList = check(IDC_INFO_CHECK_2);
    m_pPrintHmi = check(IDC_INFO_CHECK_3);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ApplyTemplateButtons(*buttons, IDD_PROJECT_INFO);
    layout->addWidget(buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &CProjectInfoDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CProjectInfoDlg::reject);
    // Has to come last, because it writes to the edits and check boxes created above.
    OnInitDialog();
}

CProjectInfoDlg::~CProjectInfoDlg() = default;

void CProjectInfoDlg::OnInitDialog()
{
    if (m_pView) {
        m_strInfo = m_pView->m_strProjectInfo;
        m_bPrintDiagram = m_pView->m_bPrintDiagram;
        m_bPrintParamList = m_pView->m_bPrintParamList;
        m_bPrintHmi = m_pView->m_bPrintHmi;
    }
    for (std::size_t i = 0; i < m_edits.size(); ++i) {
        m_shown[i] = platform::ToUnicode(m_strInfo[i]);
        // setText emits textChanged, which is already connected. The flag makes OnChangeInfo
        // ignore it, so the stored bytes stay as loaded instead of being checked and converted
        // again.
        m_bSettingText = true;
        m_edits[i]->setText(m_shown[i]);
        m_bSettingText = false;
    }
    m_pExtra->setText(m_strExtra);
    m_pPrintDiagram->setChecked(m_bPrintDiagram != 0);
    m_pPrintParamList->setChecked(m_bPrintParamList != 0);
    m_pPrintHmi->setChecked(m_bPrintHmi != 0);
}

// Runs at each change of an info text, so m_strInfo holds accepted bytes at any moment and m_shown
// the same text as displayed, ready to be restored.
void CProjectInfoDlg::OnChangeInfo(int i, const QString &typed)
{
    if (m_bSettingText)
        return;
    const auto k = static_cast<std::size_t>(i);
    const projectinfo::CheckedText checked =
        projectinfo::CheckText(typed, projectinfo::kLimits[k], platform::ProjectCodePage());
    if (checked.result == projectinfo::TextCheck::Fits) {
        m_strInfo[k] = checked.bytes;
        m_shown[k] = typed;
        return;
    }
    // A keystroke or paste that does not fit leaves the text as it was before it.
    QLineEdit *edit = m_edits[k];
    // Read before setText, which moves the cursor to the end. The restored text can be shorter
    // than the refused one: after a seventh character typed at the end of six, position 7 is cut
    // to 6.
    const int cursor = std::min(edit->cursorPosition(), static_cast<int>(m_shown[k].size()));
    m_bSettingText = true;
    edit->setText(m_shown[k]);
    edit->setCursorPosition(cursor);
    m_bSettingText = false;
    // Text that is too long is taken back without a word; only characters missing from the code
    // page are named to the user. The edit is already restored when the message opens.
    if (checked.result == projectinfo::TextCheck::NotInCodePage)
        ShowMessageText(platform::LoadResString(IDS_TEXT_NOT_IN_CODE_PAGE).arg(checked.refused), {}, this);
}

// The six texts need no reading here, since OnChangeInfo has kept m_strInfo current. Without a
// view the values stay in the dialog's members. Cancel does not come through here, so the view
// then keeps its old values.
void CProjectInfoDlg::OnOK()
{
    m_strExtra = m_pExtra->text();
    m_bPrintDiagram = m_pPrintDiagram->isChecked() ? 1 : 0;
    m_bPrintParamList = m_pPrintParamList->isChecked() ? 1 : 0;
    m_bPrintHmi = m_pPrintHmi->isChecked() ? 1 : 0;
    if (!m_pView)
        return;
    m_pView->m_strProjectInfo = m_strInfo;
    m_pView->m_bPrintDiagram = m_bPrintDiagram;
    m_pView->m_bPrintParamList = m_bPrintParamList;
    m_pView->m_bPrintHmi = m_bPrintHmi;
}

void CProjectInfoDlg::accept()
{
    OnOK();
    QDialog::accept();
}
