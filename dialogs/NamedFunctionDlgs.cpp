#include "dialogs/NamedFunctionDlgs.h"

#include "app/QuillPCDoc.h"
#include "dialogs/DialogLogic.h"
#include "dialogs/MaskedEdit.h"
#include "model/OperandTable.h"
#include "res/resource.h"
#include "view/QuillPCView.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <cstdlib>
#include <vector>
#include <limits>

namespace {

// The diagram's high-speed input blocks, in the diagram's order.
std::vector<CHSInput *> HighSpeedInputs(const CQuillPCView &view)
{
    std::vector<CHSInput *> inputs;
    for (const auto &pItem : view.m_items) {
        if (auto *pInput = dynamic_cast<CHSInput *>(pItem.get()); pInput && pItem->m_nType == ITEM_HSINPUT)
            inputs.push_back(pInput);
    }
    return inputs;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// PWM
// ---------------------------------------------------------------------------------------------
CPWMDlg::CPWMDlg(QWidget *parent) : COperandDlg(IDD_PWM, IDC_FUNCTION_COMMENT, KIND_P, parent)
{
    for (int k = 0; k < 8; ++k) {
        m_editPeriod[static_cast<std::size_t>(k)] = AddMaskedEdit(IDC_PWM_T1 + k);
        m_editPulse[static_cast<std::size_t>(k)] = AddMaskedEdit(IDC_PWM_SMALL_T1 + k, true);
    }
    AddCommentAndButtons();
}

void CPWMDlg::OnInitDialog()
{
    for (std::size_t k = 0; k < 8; ++k) {
        m_editPeriod[k]->SetMask(QStringLiteral("#####"));
        m_editPulse[k]->SetMask(QStringLiteral("#####"));
        m_editPeriod[k]->SetText(QString::number(m_nPeriod[k]));
        m_editPulse[k]->SetText(QString::number(m_nPulse[k]));
    }
    COperandDlg::OnInitDialog();
}

bool CPWMDlg::OnOKValue()
{
    // Step by step, each period before its pulse, as the dialog shows them.
    std::vector<std::pair<int, int>> fields;
    for (int k = 0; k < 8; ++k) {
        fields.emplace_back(IDC_PWM_T1 + k, m_nPeriod[static_cast<std::size_t>(k)]);
        fields.emplace_back(IDC_PWM_SMALL_T1 + k, m_nPulse[static_cast<std::size_t>(k)]);
    }
    const auto values = TakeMaskedInts(fields);
    if (!values)
        return false;
    std::array<int, 8> periods{};
    std::array<int, 8> pulses{};
    for (std::size_t k = 0; k < 8; ++k) {
        periods[k] = (*values)[2 * k];
        pulses[k] = (*values)[2 * k + 1];
    }
    m_nPeriod = periods;
    m_nPulse = pulses;
    if (const dialogs::Refusal refusal = dialogs::CheckPwmValues(periods, pulses)) {
        // The field at fault is named with its step and gets the focus, so the user sees which of
        // the sixteen it is.
        const int nField = (refusal.bPulse ? IDC_PWM_SMALL_T1 : IDC_PWM_T1) + refusal.nStep;
        RefuseField(nField, refusal.nMessage, {}, FieldName(nField) + QString::number(refusal.nStep + 1));
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Shift
// ---------------------------------------------------------------------------------------------
CShiftDlg::CShiftDlg(QWidget *parent) : COperandDlg(IDD_SHIFT, IDC_SHIFT_COMMENT, KIND_S, parent)
{
    AddEdit(IDC_SHIFT_COUNT);
    m_pKind = new QButtonGroup(this);
    AddRadio(IDC_SHIFT_OUTPUT_Q, m_pKind);
    AddRadio(IDC_SHIFT_OUTPUT_Y, m_pKind, true);
    AddCommentAndButtons();
}

void CShiftDlg::OnInitDialog()
{
    COperandDlg::OnInitDialog();
    SetControlText(IDC_SHIFT_COUNT, QString::number(m_nOutputCount));
    if (QAbstractButton *button = m_pKind->button(m_nOutputKind == 0 ? 0 : 1))
        button->setChecked(true);
}

bool CShiftDlg::OnOKValue()
{
    const auto count = TakeInt(IDC_SHIFT_COUNT, 1, 8);
    if (!count)
        return false;
    m_nOutputCount = *count;
    m_nOutputKind = m_pKind->checkedId() == 1 ? 1 : 0;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Link
// ---------------------------------------------------------------------------------------------
CLinkDlg::CLinkDlg(QWidget *parent) : COperandDlg(IDD_LINK, IDC_FUNCTION_COMMENT, KIND_L, parent)
{
    QStringList kinds;
    for (const int id : {IDS_LINK_KIND_I, IDS_LINK_KIND_X, IDS_LINK_KIND_Q, IDS_LINK_KIND_Y, IDS_LINK_KIND_M,
                         IDS_LINK_KIND_N})
        kinds << LoadDlgString(id);
    QStringList groups;
    for (int g = 0; g < 8; ++g)
        groups << QStringLiteral("%1-%2").arg(g * 8 + 1).arg(g * 8 + 8);
    m_cbKind = AddCombo(IDC_LINK_KIND, kinds);
    m_pMode = new QButtonGroup(this);
    AddRadio(IDC_LINK_AUTO, m_pMode);
    AddRadio(IDC_LINK_MANUAL, m_pMode, true);
    m_cbGroup = AddCombo(IDC_LINK_GROUP, groups);
    AddEdit(IDC_LINK_FIRST);
    AddEdit(IDC_LINK_COUNT);
    AddCommentAndButtons();
    connect(m_cbKind, &QComboBox::currentIndexChanged, this, [this] { OnSelChangeKind(); });
    connect(m_cbGroup, &QComboBox::currentIndexChanged, this, [this] { OnSelChangeGroup(); });
    connect(qobject_cast<QRadioButton *>(Control(IDC_LINK_AUTO)), &QRadioButton::clicked, this,
            [this] { OnAddressAuto(); });
    connect(qobject_cast<QRadioButton *>(Control(IDC_LINK_MANUAL)), &QRadioButton::clicked, this,
            [this] { OnAddressManual(); });
    connect(qobject_cast<QLineEdit *>(Control(IDC_LINK_COUNT)), &QLineEdit::textEdited, this,
            [this] { OnChangeCount(); });
    connect(qobject_cast<QLineEdit *>(Control(IDC_LINK_FIRST)), &QLineEdit::textEdited, this,
            [this] { OnChangeFirst(); });
}

void CLinkDlg::OnInitDialog()
{
    COperandDlg::OnInitDialog();
    const QSignalBlocker kindBlocker(m_cbKind);
    const QSignalBlocker groupBlocker(m_cbGroup);
    m_cbKind->setCurrentIndex(m_nKind >= 0 && m_nKind < 6 ? m_nKind : 0);
    OnSelChangeKind();
    if (m_nAddressMode == 1) {
        m_cbGroup->setCurrentIndex(std::clamp((m_nAddress - 1) / 8, 0, 7));
        m_cbGroup->setEnabled(true);
    } else {
        m_cbGroup->setCurrentIndex(std::clamp(m_nStationGroup, 0, 7));
        m_nAddress = m_nStationGroup * 8 + 1;
        m_cbGroup->setEnabled(false);
    }
    if (QAbstractButton *button = m_pMode->button(m_nAddressMode == 1 ? 1 : 0))
        button->setChecked(true);
    OnSelChangeGroup();
    SetControlText(IDC_LINK_FIRST, QString::number(m_nFirst));
    SetControlText(IDC_LINK_COUNT, QString::number(m_nCount));
}

void CLinkDlg::OnAddressManual()
{
    m_nAddressMode = 1;
    m_cbGroup->setEnabled(true);
}

void CLinkDlg::OnAddressAuto()
{
    m_nAddressMode = 0;
    m_nAddress = m_nStationGroup * 8 + 1;
    m_cbGroup->setCurrentIndex(std::clamp(m_nStationGroup, 0, 7));
    m_cbGroup->setEnabled(false);
}

void CLinkDlg::OnSelChangeKind()
{
    m_nKind = std::max(0, m_cbKind->currentIndex());
    static constexpr int kKinds[] = {KIND_I, KIND_X, KIND_Q, KIND_Y, KIND_M, KIND_N};
    m_nKindCount = m_pUsage ? m_pUsage->Group(kKinds[m_nKind]).GetCount() : 0;
}

void CLinkDlg::OnSelChangeGroup()
{
    m_nAddress = std::max(0, m_cbGroup->currentIndex()) * 8 + 1;
}

void CLinkDlg::OnChangeCount()
{
    auto *edit = qobject_cast<QLineEdit *>(Control(IDC_LINK_COUNT));
    bool ok = false;
    const int count = edit->text().toInt(&ok);
    if (ok && count > 8) {
        edit->setText(QStringLiteral("8"));
        edit->setSelection(0, 1);
    }
}

void CLinkDlg::OnChangeFirst()
{
    auto *edit = qobject_cast<QLineEdit *>(Control(IDC_LINK_FIRST));
    bool ok = false;
    const int first = edit->text().toInt(&ok);
    if (ok && first > m_nKindCount) {
        edit->setText(QString::number(m_nKindCount));
        edit->selectAll();
    }
}

bool CLinkDlg::OnOKValue()
{
    constexpr int kMin = std::numeric_limits<int>::min();
    constexpr int kMax = std::numeric_limits<int>::max();
    const auto first = TakeInt(IDC_LINK_FIRST, kMin, kMax);
    if (!first)
        return false;
    const auto count = TakeInt(IDC_LINK_COUNT, kMin, kMax);
    if (!count)
        return false;
    m_nFirst = *first;
    m_nCount = *count;
    if (const dialogs::Refusal refusal = dialogs::CheckLinkRange(m_nAddress, m_nCount, m_nFirst, m_nKindCount)) {
        RefuseField(refusal.nStep == 0 ? IDC_LINK_FIRST : IDC_LINK_COUNT, refusal.nMessage);
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// High-speed input settings
// ---------------------------------------------------------------------------------------------
CHSInputSetDlg::CHSInputSetDlg(QWidget *parent) : CPropertyDlg(IDD_HSINPUT_SET, parent)
{
    AddEdit(IDC_HSSET_VALUE1);
    AddEdit(IDC_HSSET_VALUE2);
    auto *apply = new QPushButton(ControlText(IDC_HSSET_APPLY), this);
    auto *close = new QPushButton(ControlText(2), this);
    apply->setObjectName(QString::number(IDC_HSSET_APPLY));
    close->setObjectName(QStringLiteral("2"));
    apply->setAutoDefault(false);
    close->setAutoDefault(false);
    layout()->addWidget(apply);
    layout()->addWidget(close);
    connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
}

void CHSInputSetDlg::UpdateControls()
{
    SetControlText(IDC_HSSET_VALUE1, QString::number(m_nValue1));
    SetControlText(IDC_HSSET_VALUE2, QString::number(m_nValue2));
}

void CHSInputSetDlg::LoadValues()
{
    if (m_pView != nullptr) {
        const CSimulator &sim = m_pView->m_sim;
        const std::array<int, 2> &values = m_pView->m_bSimulate ? sim.m_nHSInputValue : sim.m_nHSInputSetting;
        m_nValue1 = values[0];
        m_nValue2 = values[1];
    }
    UpdateControls();
}

void CHSInputSetDlg::FollowValue(int nInput, int nValue)
{
    if (nInput < 0 || nInput > 1)
        return;
    (nInput == 0 ? m_nValue1 : m_nValue2) = nValue;
    SetControlText(nInput == 0 ? IDC_HSSET_VALUE1 : IDC_HSSET_VALUE2, QString::number(nValue));
}

void CHSInputSetDlg::OnInitDialog()
{
    UpdateControls();
}

bool CHSInputSetDlg::OnApply()
{
    const auto value1 = TakeInt(IDC_HSSET_VALUE1, dialogs::kHsValueMin, dialogs::kHsValueMax);
    if (!value1)
        return false;
    const auto value2 = TakeInt(IDC_HSSET_VALUE2, dialogs::kHsValueMin, dialogs::kHsValueMax);
    if (!value2)
        return false;
    m_nValue1 = *value1;
    m_nValue2 = *value2;
    if (m_pView == nullptr)
        return true;
    CQuillPCView &view = *m_pView;
    if (view.m_bSimulate) {
        view.SetHSInput(0, m_nValue1, this);
        view.SetHSInput(1, m_nValue2, this);
        return true;
    }
    // The project stores the values in its high-speed input blocks: a change to them is one undo
    // step and marks the project modified. The view keeps the values for blocks placed later.
    const std::array<int, 2> values = {m_nValue1, m_nValue2};
    const auto valueOf = [&values](const CHSInput &input) {
        return values[static_cast<std::size_t>(CSimulator::HSInputOf(input))];
    };
    bool bChanged = false;
    for (const CHSInput *pInput : HighSpeedInputs(view))
        bChanged = bChanged || pInput->m_nValue != valueOf(*pInput);
    if (!bChanged) {
        view.m_sim.m_nHSInputSetting = values;
        return true;
    }
    // Left open while the user went to the front panel: the panel's edits so far are a step of
    // their own before this one.
    view.SettlePanelEdits();
    view.m_sim.m_nHSInputSetting = values;
    for (CHSInput *pInput : HighSpeedInputs(view))
        pInput->m_nValue = valueOf(*pInput);
    view.PushUndoState();
    if (CQuillPCDoc *pDoc = view.GetDocument())
        pDoc->SetModifiedFlag(true);
    view.InvalidateView();
    CQuillPCView::UpdateFrameCommands();
    return true;
}

void CHSInputSetDlg::keyPressEvent(QKeyEvent *event)
{
    // The window stays open on Escape; Enter applies, as the Apply button does.
    if (event->key() == Qt::Key_Escape)
        return;
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        OnApply();
        if (QWidget *apply = findChild<QPushButton *>(QString::number(IDC_HSSET_APPLY)))
            apply->setFocus();
        return;
    }
    CPropertyDlg::keyPressEvent(event);
}
