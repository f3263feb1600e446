#pragma once
// The application's own message, confirm and three-way question boxes. A box object is cheap and
// lives with its owner; every showing builds the window from the dialog template's texts, sizes
// it to the text, runs it modally and throws the window away again.
#include <QDialog>
#include <QRect>
#include <QString>

#include <functional>
#include <vector>

class QPushButton;

// The window of one showing. Public so that tests and the dialog runner's scripts can find the
// text and the buttons (object names "1", "2" and "1323", the control ids).
class CMessageBoxWindow : public QDialog
{
    Q_OBJECT
public:
    struct ButtonSpec
    {
        int nId;
        QString text;
    };

    CMessageBoxWindow(int nTemplate, const QString &text, const std::vector<ButtonSpec> &buttons,
                      QWidget *parent = nullptr);

    int TemplateId() const { return m_nTemplate; }
    QString Text() const { return m_strText; }
    // The language library's string the text came from; 0 for a text composed by the caller.
    int StringId() const { return m_nStringId; }
    void SetStringId(int nStringId) { m_nStringId = nStringId; }
    QRect TextRect() const { return m_rcText; }
    QPushButton *Button(int nId) const;
    // Button pressed last: its control id, or 2 for Escape and the close box.
    int PressedId() const { return m_nPressed; }

    // Sizes the window to the text: the message box rule (wider to text + 40, button centred)
    // or the question rule (wider to text + 20, buttons moved right by half the widening).
    void FitToText(bool bMessageRule);

    // The text as drawn: lines longer than the readable width wrapped.
    QString ShownText() const;
    // Text extent in the boxes' font, of the text as drawn.
    static QSize MeasureText(const QString &text);
    // The width at which a line of text wraps, in pixels.
    static int ReadableWidth();

protected:
    void paintEvent(QPaintEvent *event) override;
    void reject() override;

private:
    void Press(int nId);

    int m_nTemplate;
    QString m_strText;
    QString m_strShown;
    int m_nStringId = 0;
    QRect m_rcText;
    int m_nPressed = 2;
    std::vector<QPushButton *> m_buttons;
};

// One-button message box (template 776).
class CMessageDlg
{
public:
    explicit CMessageDlg(QWidget *parent = nullptr) : m_pParent(parent) {}

    // Shows the box modally; the result is not meaningful to owners.
    int DoModal();

    QString m_strText;
    QString m_strCaption; // used only when not empty; otherwise the template's caption stays
    int m_nStringId = 0;  // the library string m_strText was loaded from, when it was

private:
    QWidget *m_pParent;
};

// Two-button confirm box (template 775): DoModal gives 1 (OK) or 2 (Cancel, Escape, close box).
class CConfirmDlg
{
public:
    explicit CConfirmDlg(QWidget *parent = nullptr) : m_pParent(parent) {}

    int DoModal();

    QString m_strText;
    int m_nStringId = 0; // the library string m_strText was loaded from, when it was

private:
    QWidget *m_pParent;
};

// Three-button question (template 778): m_nResult is 2 for the first button (or Enter), 1 for the
// second (control 1323) and 0 for Cancel, Escape or the close box. It is reset to 0 before each
// showing, so a box that could not run reads as Cancel.
class CYesNoCancelDlg
{
public:
    explicit CYesNoCancelDlg(QWidget *parent = nullptr) : m_pParent(parent) {}

    int DoModal();

    QString m_strText;
    int m_nResult = 0;
    // While the question is up, once this holds it answers itself No: what it asks about is over.
    std::function<bool()> m_bSettledNo;

private:
    QWidget *m_pParent;
};

// Shorthands for owners that show one string of the language library.
void ShowMessage(int nStringId, QWidget *parent = nullptr);
void ShowMessageText(const QString &text, const QString &caption = {}, QWidget *parent = nullptr);
bool Confirm(int nStringId, QWidget *parent = nullptr);
