#pragma once
// Choice of a project's controller model. A new project offers the whole catalogue; the model
// change command offers only the models that can hold the present diagram (filtered mode).
#include "app/ModelInfo.h"

#include <QDialog>

#include <deque>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

class CModelSelectDlg : public QDialog
{
    Q_OBJECT
public:
    explicit CModelSelectDlg(QWidget *parent = nullptr);
    ~CModelSelectDlg() override;

    // Reads the files, fills the list and runs the dialog modally; QDialog::Accepted on OK.
    int DoModal();

    // Catalogue index shown at list position nPos (-1 when there is none).
    int IndexAt(int nPos) const;

    std::vector<CModelInfo> m_pModels;       // the dialog's catalogue
    std::vector<std::string> m_astrDesc;     // descriptions, one per model
    const CModelInfo *m_pModel = nullptr;    // in: current record or null; out: the chosen entry
    int m_nModel = 0;                        // in: current index; out: chosen index
    int m_nModelCount = 0;                   // "Total" of the description file
    std::deque<int> m_allowedModels;         // filtered mode: the indices offered, in order
    int m_bFiltered = 0;
    QString m_strDesc;                       // description of the selected model

    QComboBox *ModelCombo() const { return m_wndModelCombo; }
    QPushButton *OkButton() const { return m_btnOK; }
    // Resource id of the picture shown (the large one above 96 dots per inch).
    int PictureId() const { return m_nPictureId; }
    // Resource id of the chosen model's controller picture shown in it (0: the plain picture).
    int ModelPictureId() const { return m_nModelPictureId; }
    const QLabel *Picture() const { return m_wndPicture; }

protected:
    void accept() override;
    void reject() override;

private:
    void OnInitDialog();
    void OnSelChangeModel();
    void ShowModelPicture(int nIndex);
    void OnOK();
    void OnCancelModel();

    QComboBox *m_wndModelCombo = nullptr;  // control 1000
    QPlainTextEdit *m_wndDesc = nullptr;   // control 1001
    QLabel *m_wndPicture = nullptr;        // control 1269
    QPushButton *m_btnOK = nullptr;
    QPushButton *m_btnCancel = nullptr;
    int m_nPictureId = 0;
    int m_nModelPictureId = 0;
};
