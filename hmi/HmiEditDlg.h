#pragma once
// The HMI screen editor (template 550): a thin window over CHMIEditModel. It draws the screen and
// the picker at the model's pixel positions, fills the lists from it and forwards every action.
#include "hmi/HmiEditModel.h"

#include <QDialog>

#include <memory>

class CModelInfo;
class CQuillPCView;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTimer;

class CHMIEditDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CHMIEditDlg(QWidget *parent = nullptr);
    ~CHMIEditDlg() override;

    // Set by the caller before the dialog runs.
    CQuillPCView *m_pView = nullptr;
    const CModelInfo *m_pModel = nullptr;

    // Null until the dialog was initialised (on first showing).
    hmi::CHMIEditModel *Model() const { return m_model.get(); }
    // True after OK when a stored byte of the diagram changed.
    bool Changed() const { return m_bChanged; }

    void OnInitDialog();
    void OnTimer();
    void OnLButtonDown(QPoint point);
    void OnOK();
    // The close box: asks 62240 after changes; false when the dialog stays open.
    bool OnClose();
    void OnClearScreen();
    void OnSelChangeScreen(int nIndex);
    void OnBlockListChanged(int nRow);
    void OnParamListClick(int nRow);
    void OnScreenOnCheck();
    void OnWholeLineCheck();
    void OnDigitRowCheck();
    void OnRowTextChange(const QString &text);
    void OnWriteRowText();
    void OnPickerPage(int nPage);
    void OnEditUserGlyphs();
    void OnChannelSettings();

    // Draws the screen, the picker page and the cursor bar (the canvas calls it).
    void PaintCanvas(QPainter &painter) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void FillParamList();
    void SyncControls();
    void Repaint();
    QImage CellGlyphImage(LcdCode lead, int index, QSize size, QPoint origin) const;

    std::unique_ptr<hmi::CHMIEditModel> m_model;
    QWidget *m_pCanvas = nullptr;
    QComboBox *m_pScreenCombo = nullptr;
    QListWidget *m_pBlockList = nullptr;
    QListWidget *m_pParamList = nullptr;
    QCheckBox *m_pScreenOn = nullptr;
    QCheckBox *m_pWholeLine = nullptr;
    QCheckBox *m_pDigitRow = nullptr;
    QLineEdit *m_pRowEdit = nullptr;
    QPushButton *m_pWriteRow = nullptr;
    QPushButton *m_pUserGlyphs = nullptr;
    QPushButton *m_pHidden = nullptr;
    QButtonGroup *m_pPickerGroup = nullptr;
    QTimer *m_pTimer = nullptr;
    int m_bBlinkOn = 0;
    bool m_bChanged = false;
    bool m_bSyncing = false;
    std::string m_strKeptRowText;
};
