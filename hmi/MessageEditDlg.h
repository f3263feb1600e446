#pragma once
// The LCD message editor (template 777): forty user glyph slots made from typed Chinese text.
#include "hmi/MessageEditModel.h"

#include <QDialog>

class QLineEdit;
class QTimer;

namespace hmi {

// What the Windows system language identifier told the editors, taken from the project's code
// page: 1028 for Big5 (Traditional Chinese), 2052 for GBK (Simplified), 1033 otherwise.
int SystemLanguageId();

} // namespace hmi

class CLcdTextDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CLcdTextDlg(QWidget *parent = nullptr);
    ~CLcdTextDlg() override;

    hmi::CMessageEditModel &Model() { return m_model; }
    const hmi::CMessageEditModel &Model() const { return m_model; }

    void OnInitDialog();
    void OnTimer();
    void OnLButtonDown(QPoint point);
    void OnClearSlot();
    void OnConvertText();
    void OnOK();

    // Draws the slots and the bar under the current slot (the canvas calls it).
    void PaintSlots(QPainter &painter) const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // A message of the language library with its %1 filled in.
    void ShowMessageArg(int nStringId, const QString &arg);

    hmi::CMessageEditModel m_model;
    QWidget *m_pCanvas = nullptr;
    QLineEdit *m_pEdit = nullptr;
    QTimer *m_pTimer = nullptr;
    int m_bBlinkOn = 0;
    bool m_bInitialised = false;
};
