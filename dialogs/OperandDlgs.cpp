/*
 * Builds and runs the dialogs that edit a block's operand name, its comment and, for some kinds,
 * one more value. COperandDlg carries the shared path: OnInitDialog fills the name list from the
 * usage table's group for the dialog's kind, and accept takes the comment, calls the OnOKValue
 * hook and then stores name and comment in the public members. Subclasses add their controls in
 * the constructor, and those with a value of their own extend OnInitDialog. CBlockCommentDlg
 * stands outside this family and edits a comment alone.
 */
#include "dialogs/OperandDlgs.h"

#include "dialogs/DialogLogic.h"
#include "dialogs/MaskedEdit.h"
#include "model/OperandTable.h"
#include "platform/Numbers.h"
#include "res/resource.h"

#include <QComboBox>
#include <QLineEdit>

#include <cstdlib>

COperandDlg::COperandDlg(int nTemplate, int nCommentId, int nKind, QWidget *parent)
    : CPropertyDlg(nTemplate, parent), m_nCommentId(nCommentId), m_nKind(nKind)
{
    m_cbName = AddCombo(IDC_OPERAND_NAME);
    connect(m_cbName, &QComboBox::currentIndexChanged, this, [this] { OnSelChangeName(); });
}

// Null while m_pUsage is unset, so a caller has to test the result before using it.
const COperandGroup *COperandDlg::Group() const
{
    return m_pUsage ? &m_pUsage->Group(m_nKind) : nullptr;
}

int COperandDlg::FindNameIndex(const std::string &name) const
{
    const COperandGroup *pGroup = Group();
    return pGroup ? pGroup->FindIndex(name) : -1;
}

// Called from the subclass constructors rather than the base one, so that a subclass can add its
// own controls before the comment and the buttons.
void COperandDlg::AddCommentAndButtons()
{
    AddEdit(m_nCommentId);
    AddButtons();
}

void COperandDlg::OnInitDialog()
{
    m_cbName->setEnabled(m_bEditable != 0);
    SetControlText(m_nCommentId, ToDisplay(m_strComment));
    // Clearing and refilling the list can emit currentIndexChanged, and OnSelChangeName would then
    // overwrite m_nSel before it is used below to pick the entry.
    const QSignalBlocker blocker(m_cbName);
    m_cbName->clear();
    if (const COperandGroup *pGroup = Group()) {
        for (const std::string &name : dialogs::OfferedNames(*pGroup, m_strName))
            m_cbName->addItem(QString::fromStdString(name));
    } else if (!m_strName.empty()) {
        m_cbName->addItem(QString::fromStdString(m_strName));
    }
    // The block's own name wins over the m_nSel set beforehand. If it is not in the list, m_nSel
    // counts as long as it fits: 5 with three names falls back to entry 0.
    const int own = m_cbName->findText(QString::fromStdString(m_strName));
    if (own >= 0)
        m_nSel = own;
    m_cbName->setCurrentIndex(m_nSel < m_cbName->count() ? m_nSel : 0);
    // Signals are still blocked, so the selection is read back by a direct call. An empty list
    // gives m_nSel -1, which accept tests for.
    OnSelChangeName();
}

void COperandDlg::OnSelChangeName()
{
    m_nSel = m_cbName->currentIndex();
}

// Each early return leaves the dialog open with m_strName and m_strComment unchanged. The comment
// is taken before OnOKValue runs, so a subclass does not store its value when the comment is
// refused.
void COperandDlg::accept()
{
    const auto comment = TakeTypedText(m_nCommentId);
    if (!comment)
        return;
    if (!OnOKValue())
        return;
    // An empty list (no free name and the own one unknown) keeps the name the block has.
    if (m_nSel >= 0 && m_nSel < m_cbName->count())
        m_strName = m_cbName->itemText(m_nSel).toStdString();
    m_strComment = *comment;
    CPropertyDlg::accept();
}

CInputDlg::CInputDlg(QWidget *parent) : COperandDlg(IDD_INPUT, IDC_INPUT_COMMENT, KIND_I, parent)
{
    AddCommentAndButtons();
}

COutputDlg::COutputDlg(QWidget *parent) : COperandDlg(IDD_OUTPUT, IDC_OPERAND_COMMENT, KIND_Q, parent)
{
    AddCommentAndButtons();
}

CXDlg::CXDlg(QWidget *parent) : COperandDlg(IDD_X, IDC_OPERAND_COMMENT, KIND_X, parent)
{
    AddCommentAndButtons();
}

CYOutDlg::CYOutDlg(QWidget *parent) : COperandDlg(IDD_YOUT, IDC_OPERAND_COMMENT, KIND_Y, parent)
{
    AddCommentAndButtons();
}

CMarkerDlg::CMarkerDlg(QWidget *parent) : COperandDlg(IDD_MARKER, IDC_OPERAND_COMMENT, KIND_M, parent)
{
    AddCommentAndButtons();
}

CNMarkerDlg::CNMarkerDlg(QWidget *parent) : COperandDlg(IDD_NMARKER, IDC_NMARKER_COMMENT, KIND_N, parent)
{
    AddCommentAndButtons();
}

CAinputDlg::CAinputDlg(QWidget *parent) : COperandDlg(IDD_AINPUT, IDC_OPERAND_COMMENT, KIND_AI, parent)
{
    m_editValue = AddMaskedEdit(IDC_AINPUT_VALUE);
    AddCommentAndButtons();
}

void CAinputDlg::OnInitDialog()
{
    m_editValue->SetMask(QStringLiteral("#.##"));
    m_editValue->SetText(QString::fromStdString(platform::FixedText(static_cast<double>(m_fValue), 6)));
    COperandDlg::OnInitDialog();
}

// A refused value leaves m_fValue as it was, and the false result stops accept before the name and
// comment are stored.
bool CAinputDlg::OnOKValue()
{
    const auto value = TakeMaskedValue(IDC_AINPUT_VALUE, m_fValue);
    if (!value)
        return false;
    m_fValue = static_cast<float>(*value);
    return true;
}

CHSInputDlg::CHSInputDlg(QWidget *parent) : COperandDlg(IDD_HSINPUT, IDC_HSINPUT_COMMENT, KIND_HSI, parent)
{
    m_editValue = AddMaskedEdit(IDC_HSINPUT_VALUE);
    AddCommentAndButtons();
}

void CHSInputDlg::OnInitDialog()
{
    m_editValue->SetMask(QStringLiteral("####"));
    m_editValue->SetText(QString::number(m_nValue));
    COperandDlg::OnInitDialog();
}

bool CHSInputDlg::OnOKValue()
{
    // Unlike the analog value, this one is held to a range, kHsValueMin to kHsValueMax; m_nValue
    // changes only once a value has been taken.
    const auto value = TakeMaskedValue(
        IDC_HSINPUT_VALUE, m_nValue, CRange{dialogs::kHsValueMin, dialogs::kHsValueMax, IDS_HS_VALUE_RANGE});
    if (!value)
        return false;
    m_nValue = static_cast<int>(*value);
    return true;
}

CHMIDlg::CHMIDlg(QWidget *parent) : COperandDlg(IDD_HMI, IDC_OPERAND_COMMENT, KIND_H, parent)
{
    m_cbOption =
        AddCombo(IDC_HMI_OPTION, {LoadDlgString(IDS_HMI_OPTION_SHOWN), LoadDlgString(IDS_HMI_OPTION_OFF)});
    AddEdit(IDC_HMI_OPTION_TEXT)->setReadOnly(true);
    AddCommentAndButtons();
    connect(m_cbOption, &QComboBox::currentIndexChanged, this, [this] { OnSelChangeOption(); });
}

void CHMIDlg::OnInitDialog()
{
    COperandDlg::OnInitDialog();
    const QSignalBlocker blocker(m_cbOption);
    // Any option other than 0 selects the second entry, and the call below stores it back as 1: an
    // m_nOption of 5 becomes 1. That call also fills the text field, since the blocked signal
    // cannot.
    m_cbOption->setCurrentIndex(m_nOption == 0 ? 0 : 1);
    OnSelChangeOption();
}

// Keeps m_nOption and the read-only text in step with the list at each change, which is why this
// dialog has no OnOKValue of its own.
void CHMIDlg::OnSelChangeOption()
{
    m_nOption = m_cbOption->currentIndex() == 0 ? 0 : 1;
    m_strOptionText = LoadDlgString(m_nOption == 0 ? IDS_HMI_SHOWN : IDS_HMI_OFF);
    SetControlText(IDC_HMI_OPTION_TEXT, m_strOptionText);
}

CBlockCommentDlg::CBlockCommentDlg(QWidget *parent) : CPropertyDlg(IDD_BLOCK_COMMENT, parent)
{
    AddEdit(IDC_BLOCK_COMMENT_INFO)->setReadOnly(true);
    AddEdit(IDC_BLOCK_COMMENT);
    AddButtons();
}

void CBlockCommentDlg::OnInitDialog()
{
    SetControlText(IDC_BLOCK_COMMENT, ToDisplay(m_strComment));
    SetControlText(IDC_BLOCK_COMMENT_INFO, m_strInfo);
    // Types other than 14 and 15 keep the caption they already have.
    if (m_nType == 14)
        setWindowTitle(LoadDlgString(IDS_KIND_HIGH));
    else if (m_nType == 15)
        setWindowTitle(LoadDlgString(IDS_KIND_LOW));
    // The name and kind above only say which block this is: the comment is what is typed.
    if (QWidget *comment = Control(IDC_BLOCK_COMMENT))
        comment->setFocus();
}

// Repeats the comment step of COperandDlg::accept, as this class does not derive from it; a
// refused comment keeps the dialog open.
void CBlockCommentDlg::accept()
{
    const auto comment = TakeTypedText(IDC_BLOCK_COMMENT);
    if (!comment)
        return;
    m_strComment = *comment;
    CPropertyDlg::accept();
}
