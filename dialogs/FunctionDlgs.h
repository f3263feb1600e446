#pragma once
// The property dialogs of the function blocks with a mode: timer (template 232), counter (240),
// real-time clock (242) and analog comparator (246). Their callers preload the public members,
// run them modally and read the members back after OK; the dialogs never touch a block.
#include "dialogs/PropertyDlg.h"

#include <optional>
#include <string>

class CMaskedEdit;
class QComboBox;

// Base of the four: a mode list with the explanation of the chosen mode beside it, and a comment.
class CModeDlg : public CPropertyDlg
{
    Q_OBJECT
public:
    QComboBox *m_cbMode = nullptr;
    QString m_strModeText;
    std::string m_strComment;
    int m_nMode = 0;
    int m_bEditable = 1;

    virtual void OnSelChangeMode() = 0;

protected:
    using CPropertyDlg::CPropertyDlg;
    // The mode list and its read-only explanation, in rows of their own.
    void AddModeControls(int nComboId, const QStringList &entries = {});
    // Takes the list's choice into m_nMode; false while nothing is chosen.
    bool TakeMode();
    void ShowModeText(int nStringId);

    struct CValuesAndComment
    {
        float fValue1;
        float fValue2;
        std::string strComment;
    };
    // The two plain value fields within fMin..fMax and the comment, or nullopt after the prompt of
    // the first refused; a value field the mode hides keeps its member's value (fKept1, fKept2).
    std::optional<CValuesAndComment> TakeValuesAndComment(int nValue1Id, int nValue2Id, float fKept1,
                                                          float fKept2, float fMin, float fMax);
};

class CTimerDlg : public CModeDlg
{
    Q_OBJECT
public:
    explicit CTimerDlg(QWidget *parent = nullptr);

    CMaskedEdit *m_editTime2 = nullptr;
    CMaskedEdit *m_editTime1 = nullptr;
    QComboBox *m_cbTimeBase2 = nullptr;
    QComboBox *m_cbTimeBase1 = nullptr;
    float m_fValue1 = 0.0f;
    float m_fValue2 = 0.0f;
    int m_nTimeBase1 = 0;
    int m_nTimeBase2 = 0;
    int m_nCurBase1 = 0;
    int m_nCurBase2 = 0;
    float m_fCurTime1 = 0.0f;
    float m_fCurTime2 = 0.0f;
    float m_fTime1 = 0.0f;
    float m_fTime2 = 0.0f;
    int m_bTime1Wired = 0;
    int m_bTime2Wired = 0;
    // Mode index 6 needs a second timer number; 0 when none is left, and OK in that mode is then
    // refused (a timer already in mode 6 keeps its number, so its caller leaves this at 1).
    int m_bSecondNumberFree = 1;

    void OnSelChangeMode() override;
    void OnSelChangeTimeBase1();
    void OnSelChangeTimeBase2();
    void OnChangeTime1();
    void OnChangeTime2();

public Q_SLOTS:
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void ChangeTimeBase(QComboBox *pCombo, CMaskedEdit *pEdit, int &nCurBase, float fCurTime, int nUnit1,
                        int nUnit2);
};

class CCounterDlg : public CModeDlg
{
    Q_OBJECT
public:
    explicit CCounterDlg(QWidget *parent = nullptr);

    CMaskedEdit *m_editUpper = nullptr;
    CMaskedEdit *m_editFixedTime = nullptr;
    CMaskedEdit *m_editPreset = nullptr;
    CMaskedEdit *m_editLower = nullptr;
    int m_nCurValue = 0;
    int m_nPreset = 0;
    float m_fFixedTime = 0.0f;
    int m_nUpper = 0;
    int m_nLower = 0;
    int m_nFastCount = 0;
    int m_nModelFlags = 0;
    int m_bPresetWired = 0;
    int m_bUpperWired = 0;
    int m_bLowerWired = 0;

    void OnSelChangeMode() override;

public Q_SLOTS:
    void accept() override;

protected:
    void OnInitDialog() override;
};

class CRTCDlg : public CModeDlg
{
    Q_OBJECT
public:
    explicit CRTCDlg(QWidget *parent = nullptr);

    CMaskedEdit *m_editOffHour = nullptr;
    CMaskedEdit *m_editOnYear = nullptr;
    CMaskedEdit *m_editOnMonth = nullptr;
    CMaskedEdit *m_editOnMinute = nullptr;
    CMaskedEdit *m_editOnHour = nullptr;
    CMaskedEdit *m_editOnDay = nullptr;
    CMaskedEdit *m_editOffMonth = nullptr;
    CMaskedEdit *m_editOffMinute = nullptr;
    CMaskedEdit *m_editOffDay = nullptr;
    CMaskedEdit *m_editOffYear = nullptr;
    int m_nDayTo = 0;
    int m_nDayFrom = 0;
    QString m_strNow;
    int m_nOffDay = 1;
    int m_nOffMonth = 1;
    int m_nOffHour = 0;
    int m_nOffMinute = 0;
    int m_nOnDay = 1;
    int m_nOnMonth = 1;
    int m_nOnHour = 0;
    int m_nOnMinute = 0;
    std::string m_strOffYear = "03";
    std::string m_strOnYear = "03";

    void OnSelChangeMode() override;

public Q_SLOTS:
    void accept() override;

protected:
    void OnInitDialog() override;

private:
    QComboBox *m_cbDayFrom = nullptr;
    QComboBox *m_cbDayTo = nullptr;
};

class CAnalogCompareDlg : public CModeDlg
{
    Q_OBJECT
public:
    explicit CAnalogCompareDlg(QWidget *parent = nullptr);

    CMaskedEdit *m_editRef = nullptr;
    CMaskedEdit *m_editParam = nullptr;
    float m_fValue1 = 0.0f;
    float m_fValue2 = 0.0f;
    int m_nParam = 0;
    float m_fRefValue = 0.0f;
    int m_bRefWired = 0;
    // Non-zero while the diagram runs: the two values are the run's, shown and not edited.
    int m_bRunValues = 0;

    void OnSelChangeMode() override;

public Q_SLOTS:
    void accept() override;

protected:
    void OnInitDialog() override;
};
