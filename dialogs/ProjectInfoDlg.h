#pragma once
#include "platform/CodePage.h"

#include <QDialog>
#include <QPointer>
#include <QString>

#include <array>
#include <string>

class CQuillPCView;
class QCheckBox;
class QLineEdit;

namespace projectinfo {

enum class TextCheck
{
    Fits,          // bytes holds the text in the code page
    TooLong,       // more bytes than the limit
    NotInCodePage, // refused holds the characters the code page has no place for
};

struct CheckedText
{
    TextCheck result = TextCheck::Fits;
    std::string bytes;
    QString refused;
};

// Whether typed text can be stored in a field of nLimit bytes of the code page (nLimit < 0: no
// limit). Text is taken or refused whole, so a double-byte character is never cut in half.
CheckedText CheckText(const QString &text, int nLimit, platform::CodePage codePage);

// Byte limits of the six texts, in the order of the view's m_strProjectInfo.
inline constexpr std::array<int, 6> kLimits{70, 70, 70, 110, 25, 25};

} // namespace projectinfo

// Project information (template 520): the six texts of the printed title block and the three
// print options, loaded from the view and stored back on OK. A text that would pass its byte
// limit, or hold a character the project's code page has no place for, keeps its previous value.
class CProjectInfoDlg : public QDialog
{
    Q_OBJECT

public:
    explicit CProjectInfoDlg(CQuillPCView *pView, QWidget *parent = nullptr);
    ~CProjectInfoDlg() override;

    // The edit of text i (0..5), in the view's order.
    QLineEdit *InfoEdit(int i) const { return m_edits[static_cast<std::size_t>(i)]; }

    void OnChangeInfo(int i, const QString &typed);
    void OnOK();

    std::array<std::string, 6> m_strInfo; // code-page bytes, as the view keeps them
    QString m_strExtra = QStringLiteral("/");
    int m_bPrintDiagram = 1;
    int m_bPrintParamList = 1;
    int m_bPrintHmi = 1;

public Q_SLOTS:
    void accept() override;

private:
    void OnInitDialog();

    QPointer<CQuillPCView> m_pView;
    std::array<QLineEdit *, 6> m_edits{};
    std::array<QString, 6> m_shown;       // what each edit showed before the last keystroke
    QLineEdit *m_pExtra = nullptr;
    QCheckBox *m_pPrintDiagram = nullptr;
    QCheckBox *m_pPrintParamList = nullptr;
    QCheckBox *m_pPrintHmi = nullptr;
    bool m_bSettingText = false;          // the dialog itself is changing an edit
};
