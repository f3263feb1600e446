#pragma once
// The property dialogs of the blocks whose identity is an operand name (types 2 to 10): the name
// is chosen among the kind's free names and the block's own, the comment typed; the analog input,
// the high-speed input and the HMI block edit one value more.
#include "dialogs/PropertyDlg.h"

#include <string>

class CMaskedEdit;
class CModelInfo;
class COperandGroup;
class COperandTable;
class QComboBox;

// One family: the same members, the same name list and the same way of taking the chosen name.
class COperandDlg : public CPropertyDlg
{
    Q_OBJECT
public:
    // Index of the name in the kind's group of the operand table, -1 when the model has no such
    // operand (a block kept from a larger model).
    int FindNameIndex(const std::string &name) const;
    int OperandKind() const { return m_nKind; }

    std::string m_strComment;
    int m_nSel = 0;
    std::string m_strName;
    const CModelInfo *m_pModel = nullptr;
    COperandTable *m_pUsage = nullptr;
    int m_bEditable = 1;

public Q_SLOTS:
    void accept() override;

protected:
    COperandDlg(int nTemplate, int nCommentId, int nKind, QWidget *parent);
    void OnInitDialog() override;
    // The comment edit and OK/Cancel, which close every dialog of the family.
    void AddCommentAndButtons();
    // The member's own step of OK; false keeps the dialog open.
    virtual bool OnOKValue() { return true; }
    void OnSelChangeName();
    const COperandGroup *Group() const;

    QComboBox *m_cbName = nullptr;
    int m_nCommentId;

private:
    int m_nKind;
};

class CInputDlg : public COperandDlg
{
    Q_OBJECT
public:
    explicit CInputDlg(QWidget *parent = nullptr);
};

class COutputDlg : public COperandDlg
{
    Q_OBJECT
public:
    explicit COutputDlg(QWidget *parent = nullptr);
};

class CXDlg : public COperandDlg
{
    Q_OBJECT
public:
    explicit CXDlg(QWidget *parent = nullptr);
};

class CYOutDlg : public COperandDlg
{
    Q_OBJECT
public:
    explicit CYOutDlg(QWidget *parent = nullptr);
};

class CMarkerDlg : public COperandDlg
{
    Q_OBJECT
public:
    explicit CMarkerDlg(QWidget *parent = nullptr);
};

class CNMarkerDlg : public COperandDlg
{
    Q_OBJECT
public:
    explicit CNMarkerDlg(QWidget *parent = nullptr);
};

class CAinputDlg : public COperandDlg
{
    Q_OBJECT
public:
    explicit CAinputDlg(QWidget *parent = nullptr);
    CMaskedEdit *m_editValue = nullptr;
    float m_fValue = 0.0f;

protected:
    void OnInitDialog() override;
    bool OnOKValue() override;
};

class CHSInputDlg : public COperandDlg
{
    Q_OBJECT
public:
    explicit CHSInputDlg(QWidget *parent = nullptr);
    CMaskedEdit *m_editValue = nullptr;
    int m_nValue = 1;

protected:
    void OnInitDialog() override;
    bool OnOKValue() override;
};

class CHMIDlg : public COperandDlg
{
    Q_OBJECT
public:
    explicit CHMIDlg(QWidget *parent = nullptr);
    QComboBox *m_cbOption = nullptr;
    QString m_strOptionText;
    int m_nOption = 0;

    void OnSelChangeOption();

protected:
    void OnInitDialog() override;
};

// The comment of the blocks without parameters (template 250): the block's name and kind are
// shown, only the comment is taken back.
class CBlockCommentDlg : public CPropertyDlg
{
    Q_OBJECT
public:
    explicit CBlockCommentDlg(QWidget *parent = nullptr);

    std::string m_strComment;
    QString m_strInfo;
    int m_nType = -1; // 14 High, 15 Low: their own caption

public Q_SLOTS:
    void accept() override;

protected:
    void OnInitDialog() override;
};
