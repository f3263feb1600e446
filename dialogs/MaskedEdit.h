#pragma once
// The validating edit of the block dialogs: a line edit whose text keeps the shape of a mask such
// as "##.##" at every moment, while the user types, deletes, cuts or pastes and when the program
// sets the text. The rules live in CMaskBehavior, which works on a plain text-and-selection state
// so that they run without a window; CMaskedEdit applies them to a QLineEdit.
#include <QLineEdit>
#include <QList>
#include <QString>

#include <memory>

class QMenu;

// Text and selection of an edit: the caret is selStart; selEnd >= selStart.
struct CMaskEditState
{
    QString text;
    int selStart = 0;
    int selEnd = 0;
    // Places of the literals the mask put in ahead of a typed digit, as opposed to typed ones:
    // "10" on "#.##" shows "1.0" with a point nobody typed.
    QList<int> filled = {};
};

// The mask rules. '#' stands for one decimal digit, every other character is a literal that must
// stand at its place; an empty mask accepts any text.
class CMaskBehavior
{
public:
    explicit CMaskBehavior(QString mask = {}) : m_strMask(std::move(mask)) {}
    virtual ~CMaskBehavior() = default;

    const QString &Mask() const { return m_strMask; }

    // Whether an entry the mask has no place for stays in the text as typed, for a dialog's OK to
    // refuse by name, rather than being dropped: a decimal separator in a whole-number field (or
    // a second one), a minus sign, a digit past the mask's last place. A text holding one is
    // edited as plain text until it fits the mask again. The panels, whose values apply as they
    // are typed, keep the mask's own rule.
    void KeepUnfitEntries(bool bKeep) { m_bKeepUnfit = bKeep; }
    // True when the text holds something the mask has no place for.
    bool IsUnfit(const QString &text) const { return !m_strMask.isEmpty() && GetValidText(text) != text; }

    // The longest prefix of the text that fits the mask, with missing literals between digits
    // filled in: "1234" on "##.##" is "12.34", "1.5" is "1", "-1.00" is "".
    QString GetValidText(const QString &text) const;

    // A typed character (backspace is 8). Digits overwrite in place, literals are filled in ahead
    // of a digit, anything that cannot stand at the caret is dropped. A selection reaching the
    // end of the text is replaced by the character. A decimal separator ("." or ",") typed in the
    // integer places of a mask with a point ends the whole number there: "1.5" typed over "12.34"
    // gives "01.5".
    void OnChar(CMaskEditState &state, QChar ch) const;
    // The Delete key removes characters only from the end of the text, so the positions of the
    // others never shift under the mask. True when it deleted (or would delete) anything.
    bool OnKeyDown(CMaskEditState &state) const;
    // Cut and Clear: the selection is removed only where Delete may remove it; Cut returns the
    // selected text for the clipboard whether or not it was removed.
    QString OnCut(CMaskEditState &state) const;
    void OnClear(CMaskEditState &state) const;
    // Paste replaces the selection; text that then breaks the mask is cut back to its valid part,
    // and the selection before the paste comes back. A decimal number ("1.5", "1,5") is typed in
    // as OnChar takes it, so its separator lands on the mask's point.
    void OnPaste(CMaskEditState &state, const QString &clip) const;

    // Full-width digits and signs, as a Chinese input method commits them, read as their ASCII
    // forms, and the ideographic full stop as a point: "１２。５" is typed as "12.5".
    static QChar FoldInput(QChar ch);
    static QString FoldInput(const QString &text);

protected:
    virtual bool IsCharAllowed(QChar) const { return true; }

    QString m_strMask;
    bool m_bKeepUnfit = false;

private:
    // OnChar without the clean-up of the filled places, which runs once per typed character.
    void TypeChar(CMaskEditState &state, QChar ch) const;
    static void ReplaceSelection(CMaskEditState &state, const QString &with);
    static bool IsDecimalSeparator(QChar ch);
    // The separator rule of OnChar; false when the character is not a separator this mask and
    // caret take.
    bool TypeSeparator(CMaskEditState &state, QChar ch) const;
    // A separator, a minus sign or a digit that no rule of the mask places at the caret.
    bool IsUnfitEntry(const CMaskEditState &state, QChar ch) const;
    // A separator typed at the end of a text whose point the mask filled in: the digits typed
    // so far are the whole number. False when the rule does not apply.
    bool EndWholeNumber(CMaskEditState &state, QChar ch) const;
    // Drops the places of filled literals that the edit took away or that a text out of the
    // mask's shape no longer keeps apart from typed ones.
    void ForgetStaleFills(CMaskEditState &state) const;
    static bool HoldsUnfitEntry(const QString &text);
};

class CMaskedEdit : public QLineEdit, public CMaskBehavior
{
    Q_OBJECT
public:
    explicit CMaskedEdit(const QString &mask = {}, QWidget *parent = nullptr);

    QString GetText() const { return text(); }
    // Sets the text and brings it into the mask's shape at once.
    void SetText(const QString &text);
    // A different mask reshapes the text; the same mask leaves it alone.
    void SetMask(const QString &mask);
    // The text holds an entry the mask has no place for (see KeepUnfitEntries).
    bool IsTextUnfit() const { return IsUnfit(text()); }

    // The edit's context menu, whose Cut, Delete and Paste follow the mask as their keys do.
    std::unique_ptr<QMenu> CreateMaskedContextMenu();

    // Text dropped on the edit, or pasted with the middle button, at a caret position: it goes
    // in as a paste does.
    void PasteAt(int nPosition, const QString &text);

protected:
    // Every way text enters the line edit goes through the mask's rules: keys, the input
    // method's committed text, paste (keys, menu, middle button), drops, cut and delete.
    void keyPressEvent(QKeyEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    CMaskEditState State() const;
    // Makes the edit show the state; a change of text is one undoable edit of the line.
    void Apply(const CMaskEditState &state);
    void OnTextChanged(const QString &text);
    void Cut();
    void Clear();
    void Paste();
    // Ctrl+Delete and its kind: the line edit's own selection of what they would delete, taken
    // away only where the Delete key may take it.
    void DeleteSpan(bool bToWordEnd);

    bool m_bReshaping = false;
    bool m_bUserEdit = false; // the text changes by the user's keys, not by the program
    // The filled literals of the last edit, valid while the text is still the one they were
    // found in: any other change of the text (the program's, the line edit's own) forgets them.
    QList<int> m_filled;
    QString m_strFilledText;
};
