#pragma once
#include <QDialog>
#include <QPoint>

#include <optional>
#include <string>

class QLineEdit;

// One-line text entry (template 257, edit 1004): the caller presets m_strText, runs the dialog
// modally and reads m_strText after OK. The text is code-page bytes, as the diagram stores it.
class CTextEntryDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CTextEntryDlg(QWidget *parent = nullptr);
    ~CTextEntryDlg() override;

    // Screen point at which the dialog's top-left corner is shown (size kept), moved only as far
    // as needed to keep the dialog within the available area of the screen under the point.
    void SetPosition(QPoint screenPoint);

    std::string m_strText;

protected:
    void showEvent(QShowEvent *event) override;

public Q_SLOTS:
    void accept() override;

private:
    QPoint KeptOnScreen(QPoint screenPoint) const;

    QLineEdit *m_pEdit = nullptr;
    std::optional<QPoint> m_position;
};
