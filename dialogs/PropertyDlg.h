#pragma once
// Common ground of the block property dialogs: a modal dialog built from its template in the
// language library (caption and control texts by id), each control an object named by its id,
// with OK (1) and Cancel (2). Fields a user types into reach the file only through
// TakeTypedText, which refuses characters the project's code page cannot hold.
#include <QDialog>
#include <QString>
#include <QStringList>

#include <initializer_list>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class CMaskedEdit;
class QButtonGroup;
class QComboBox;
class QDialogButtonBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;

class CPropertyDlg : public QDialog
{
    Q_OBJECT
public:
    int TemplateId() const { return m_nTemplate; }
    // The control with that id, null when the dialog has none.
    QWidget *Control(int nId) const;
    // True while the control and its label are to be shown (also before the dialog is shown).
    bool IsControlShown(int nId) const;
    // The field as a refusal names it: its label without the accelerator mark and the colon.
    QString FieldName(int nId) const;

protected:
    CPropertyDlg(int nTemplate, QWidget *parent);

    // Fills the controls from the members the caller preloaded. It runs when the dialog is first
    // shown, not in the constructor, because the caller sets those members in between.
    virtual void OnInitDialog() {}
    void showEvent(QShowEvent *event) override;

    // The template's text of a control; "" when the template has none.
    QString ControlText(int nId) const;
    // Controls in rows, each with the template's text as its label.
    QComboBox *AddCombo(int nId, const QStringList &entries = {});
    QLineEdit *AddEdit(int nId);
    // With bSameRow the label and the edit follow the last control on its row.
    CMaskedEdit *AddMaskedEdit(int nId, bool bSameRow = false);
    // A static text showing the template's text (or the given one) in a row of its own, or
    // beside the last control when bSameRow.
    QLabel *AddStatic(int nId, bool bSameRow = false);
    // Static texts side by side in a row of their own.
    void AddStaticRow(std::initializer_list<int> ids);
    QRadioButton *AddRadio(int nId, QButtonGroup *pGroup, bool bSameRow = false);
    void AddButtons();

    void ShowControl(int nId, bool bShow);
    void EnableControl(int nId, bool bEnable);
    void SetControlText(int nId, const QString &text);
    QString GetControlText(int nId) const;

    // The field's text as code-page bytes, or nullopt after telling the user which characters
    // the project cannot store (the field keeps what was typed and gets the focus).
    std::optional<std::string> TakeTypedText(int nId);
    // Plain number fields: a value, or nullopt after the prompt (not a number / out of range).
    // A decimal number may be typed with "," as well as "."; one typed into a whole-number field
    // is refused as no whole number, with the field's range.
    std::optional<int> TakeInt(int nId, int nMin, int nMax);
    std::optional<float> TakeFloat(int nId);
    // The same with a range, shown with nDecimals places when refused; a field the user cannot
    // change now is not read, and its value is fKept.
    std::optional<float> TakeFloat(int nId, float fMin, float fMax, float fKept, int nDecimals = 2);
    // A masked number field: its value, or nullopt after a message naming the field when it is
    // empty, holds what its mask has no place for (a decimal point in a whole-number field, a
    // minus sign), or lies outside fMin..fMax (refused with nRangeMessage, or with the range when
    // that is 0). Without a range the mask's own applies: 0 to its largest number. A field the
    // user cannot change now (hidden in the dialog's mode, or locked by a wired input) is not
    // read, and its value is fKept.
    struct CRange
    {
        double fMin;
        double fMax;
        int nMessage = 0;
    };
    std::optional<double> TakeMaskedValue(int nId, double fKept, std::optional<CRange> range = std::nullopt);
    // Masked whole-number fields (id, kept value) in order, or nullopt after the first refused.
    std::optional<std::vector<int>> TakeMaskedInts(const std::vector<std::pair<int, int>> &fields);
    // Shown in the dialog's mode and not locked.
    bool IsFieldEditable(int nId) const;

    void ShowMessageId(int nStringId);
    // A library string with its "%1"... filled in: the box still knows which string it shows.
    void ShowMessageId(int nStringId, const QString &text);
    // Refuses what a field holds: the message names the field (strName, or its FieldName) before
    // the library string (or text, that string with its "%1"... filled in), and the field gets the
    // focus with its text selected.
    void RefuseField(int nId, int nStringId, const QString &text = {}, const QString &strName = {});
    // Refuses a number outside fMin..fMax, the bounds written with nDecimals places.
    void RefuseOutOfRange(int nId, double fMin, double fMax, int nDecimals);

private:
    QWidget *AddRow(int nId, QWidget *pControl, bool bSameRow);

    int m_nTemplate;
    QString m_strCaption;
    std::map<int, QString> m_texts;
    std::map<int, QWidget *> m_controls;
    std::map<int, QLabel *> m_labels;
    std::map<int, bool> m_shown;
    QGridLayout *m_pGrid = nullptr;
    int m_nRow = 0;
    int m_nColumn = 0;
    bool m_bInitialised = false;
};

// Text of a string of the language library.
QString LoadDlgString(int nStringId);
// Shows the code-page bytes as text in an edit.
QString ToDisplay(const std::string &bytes);
// Names the OK (1) and Cancel (2) buttons of a button box and gives them the texts of the
// template in the language library, so that they speak the language of the rest of the dialog.
void ApplyTemplateButtons(QDialogButtonBox &buttons, int nTemplate);
