#pragma once
// The property dialogs of the function blocks that carry an operand name: PWM (template 229),
// shift (780) and link (556). Their names are chosen like those of the operand blocks.
#include "dialogs/OperandDlgs.h"

#include <array>

class QButtonGroup;

class CPWMDlg : public COperandDlg
{
    Q_OBJECT
public:
    explicit CPWMDlg(QWidget *parent = nullptr);

    std::array<CMaskedEdit *, 8> m_editPeriod{}; // "T:" of steps 1..8
    std::array<CMaskedEdit *, 8> m_editPulse{};  // "t:" of steps 1..8
    std::array<int, 8> m_nPeriod{};
    std::array<int, 8> m_nPulse{};

protected:
    void OnInitDialog() override;
    bool OnOKValue() override;
};

class CShiftDlg : public COperandDlg
{
    Q_OBJECT
public:
    explicit CShiftDlg(QWidget *parent = nullptr);

    int m_nOutputCount = 0; // 1..8
    int m_nOutputKind = 0;  // 0 Q outputs, 1 Y outputs

protected:
    void OnInitDialog() override;
    bool OnOKValue() override;

private:
    QButtonGroup *m_pKind = nullptr;
};

class CLinkDlg : public COperandDlg
{
    Q_OBJECT
public:
    explicit CLinkDlg(QWidget *parent = nullptr);

    QComboBox *m_cbKind = nullptr;
    QComboBox *m_cbGroup = nullptr;
    int m_nAddressMode = 0; // 0 group from the station number, 1 chosen
    int m_nFirst = 1;
    int m_nCount = 8;
    int m_nAddress = 1;
    int m_nKind = 0; // 0..5: I, X, Q, Y, M, N
    int m_nKindCount = 0;
    int m_nStationGroup = 0;

    void OnAddressManual();
    void OnAddressAuto();
    void OnSelChangeKind();
    void OnSelChangeGroup();
    void OnChangeCount();
    void OnChangeFirst();

protected:
    void OnInitDialog() override;
    bool OnOKValue() override;

private:
    QButtonGroup *m_pMode = nullptr;
};

class CQuillPCView;

// The modeless settings window of the two high-speed inputs (template 784). Apply stores both
// values in the view's settings and in every high-speed input block, a change of the project;
// while the diagram runs they are the run's values, which leave the project as it was.
class CHSInputSetDlg : public CPropertyDlg
{
    Q_OBJECT
public:
    explicit CHSInputSetDlg(QWidget *parent = nullptr);

    int m_nValue1 = 1;
    int m_nValue2 = 1;
    CQuillPCView *m_pView = nullptr;

    // Takes the values from the view, the run's while the diagram runs, and writes them to the
    // edits.
    void LoadValues();
    // Writes the values to the edits.
    void UpdateControls();
    // Shows a value another window set for input nInput (0 for HS-I01) while the diagram runs.
    void FollowValue(int nInput, int nValue);
    // False when a value was refused; nothing is applied then.
    bool OnApply();

protected:
    // The window opens showing the values the view loaded.
    void OnInitDialog() override;
    void keyPressEvent(QKeyEvent *event) override;
};
