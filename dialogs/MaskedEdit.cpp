#include "dialogs/MaskedEdit.h"

#include "platform/NestedLoops.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QScopedValueRollback>

#include <algorithm>

namespace {

bool IsDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

constexpr QChar kHash = QLatin1Char('#');
constexpr QChar kBackspace = QChar(8);

} // namespace

QString CMaskBehavior::GetValidText(const QString &text) const
{
    if (m_strMask.isEmpty())
        return text;
    QString result;
    int j = 0;
    for (int i = 0; i < text.size() && j < m_strMask.size(); ++i) {
        const QChar c = text[i];
        if (IsDigit(c)) {
            while (j < m_strMask.size() && m_strMask[j] != kHash)
                result += m_strMask[j++];
            if (j >= m_strMask.size())
                break;
            result += c;
            ++j;
        } else if (c == m_strMask[j]) {
            result += c;
            ++j;
        } else {
            break;
        }
    }
    return result;
}

void CMaskBehavior::ReplaceSelection(CMaskEditState &state, const QString &with)
{
    const int n = static_cast<int>(state.text.size());
    const int start = std::clamp(state.selStart, 0, n);
    const int end = std::clamp(state.selEnd, start, n);
    state.text.replace(start, end - start, with);
    state.selStart = state.selEnd = start + static_cast<int>(with.size());
}

QChar CMaskBehavior::FoldInput(QChar ch)
{
    const char16_t u = ch.unicode();
    if (u >= 0xFF01 && u <= 0xFF5E)
        return QChar(static_cast<char16_t>(u - 0xFF01 + 0x21));
    if (u == 0x3002)
        return QLatin1Char('.');
    return ch;
}

QString CMaskBehavior::FoldInput(const QString &text)
{
    QString folded = text;
    for (QChar &c : folded)
        c = FoldInput(c);
    return folded;
}

bool CMaskBehavior::IsDecimalSeparator(QChar ch)
{
    return ch == QLatin1Char('.') || ch == QLatin1Char(',');
}

bool CMaskBehavior::TypeSeparator(CMaskEditState &state, QChar ch) const
{
    // A user's "," is a decimal separator as much as "." is: numbers never follow the desktop's
    // locale, but the key a user reaches for does.
    const int point = static_cast<int>(m_strMask.indexOf(QLatin1Char('.')));
    if (point < 0 || !IsDecimalSeparator(ch) || !IsCharAllowed(QLatin1Char('.')))
        return false;
    const int n = static_cast<int>(state.text.size());
    const int s = std::clamp(state.selStart, 0, n);
    if (s > point)
        return false;
    // The digits typed before the separator are the whole number: they move to the right of the
    // integer places, with zeros ahead of them, and the caret goes on after the point.
    QString digits;
    for (int i = 0; i < s; ++i)
        if (IsDigit(state.text[i]))
            digits += state.text[i];
    QString whole = m_strMask.left(point);
    for (int j = point - 1; j >= 0; --j) {
        if (whole[j] != kHash)
            continue;
        if (digits.isEmpty()) {
            whole[j] = QLatin1Char('0');
        } else {
            whole[j] = digits.back();
            digits.chop(1);
        }
    }
    state.text = whole + QLatin1Char('.') + state.text.mid(point + 1);
    state.selStart = state.selEnd = point + 1;
    state.filled.removeIf([point](int nPlace) { return nPlace <= point; });
    return true;
}

bool CMaskBehavior::EndWholeNumber(CMaskEditState &state, QChar ch) const
{
    // "10.5" typed into "#.##": the mask put a point after the 1 for the 0 to land on, and the
    // point typed now says the user meant ten. Shown as "1.0.5" it would be refused as no
    // number at all; shown as typed, OK names the range it breaks.
    const int point = static_cast<int>(m_strMask.indexOf(QLatin1Char('.')));
    const int n = static_cast<int>(state.text.size());
    if (point < 0 || point >= n || !IsDecimalSeparator(ch) || state.selStart != n ||
        !state.filled.contains(point) || !IsCharAllowed(QLatin1Char('.')))
        return false;
    QString digits;
    for (const QChar c : state.text)
        if (IsDigit(c))
            digits += c;
    state.text = digits + QLatin1Char('.');
    state.selStart = state.selEnd = static_cast<int>(state.text.size());
    state.filled.clear();
    return true;
}

void CMaskBehavior::ForgetStaleFills(CMaskEditState &state) const
{
    if (m_strMask.isEmpty() || IsUnfit(state.text)) {
        state.filled.clear();
        return;
    }
    state.filled.removeIf([&](int nPlace) {
        return nPlace < 0 || nPlace >= state.text.size() || m_strMask[nPlace] == kHash ||
               state.text[nPlace] != m_strMask[nPlace];
    });
}

bool CMaskBehavior::IsUnfitEntry(const CMaskEditState &state, QChar ch) const
{
    const int s = std::clamp(state.selStart, 0, static_cast<int>(state.text.size()));
    // A digit past the last place: 1000 typed into "###" is not 100.
    if (IsDigit(ch))
        return s >= m_strMask.size();
    if (!IsDecimalSeparator(ch) && ch != QLatin1Char('-'))
        return false;
    return s >= m_strMask.size() || m_strMask[s] != ch;
}

bool CMaskBehavior::HoldsUnfitEntry(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return IsDecimalSeparator(c) || c == QLatin1Char('-'); });
}

void CMaskBehavior::OnChar(CMaskEditState &state, QChar typed) const
{
    TypeChar(state, typed);
    ForgetStaleFills(state);
}

void CMaskBehavior::TypeChar(CMaskEditState &state, QChar typed) const
{
    const QChar ch = FoldInput(typed);
    if (!m_strMask.isEmpty() && ch.isPrint()) {
        const int n = static_cast<int>(state.text.size());
        const int s = std::clamp(state.selStart, 0, n);
        // A selection that reaches the end of the text is replaced by what is typed, as the Delete
        // key may take it away; one inside the text keeps the places after it.
        if (state.selEnd > s && state.selEnd >= n) {
            CMaskEditState replaced{state.text.left(s), s, s, state.filled};
            TypeChar(replaced, ch);
            if (replaced.text.size() > s)
                state = replaced;
            return;
        }
        // Once the text has left the mask's shape, what the user types stays as typed.
        if (m_bKeepUnfit && IsUnfit(state.text)) {
            ReplaceSelection(state, ch);
            return;
        }
        if (TypeSeparator(state, ch))
            return;
        if (m_bKeepUnfit && EndWholeNumber(state, ch))
            return;
        // Dropped, the point of "1.5" in a whole-number field would leave 15 to be read.
        if (m_bKeepUnfit && IsUnfitEntry(state, ch)) {
            ReplaceSelection(state, ch);
            return;
        }
    }
    const int n = static_cast<int>(state.text.size());
    const int m = static_cast<int>(m_strMask.size());
    const int s = std::clamp(state.selStart, 0, n);
    if (m == 0) {
        if (!IsCharAllowed(ch))
            return;
        if (ch == kBackspace) {
            if (state.selEnd > s)
                ReplaceSelection(state, {});
            else if (s > 0) {
                state.text.remove(s - 1, 1);
                state.selStart = state.selEnd = s - 1;
            }
        } else if (ch.isPrint()) {
            ReplaceSelection(state, ch);
        }
        return;
    }
    if (s >= m && ch != kBackspace)
        return;
    if (!ch.isPrint()) {
        if (ch != kBackspace || !IsCharAllowed(ch))
            return;
        if (m_bKeepUnfit && IsUnfit(state.text)) {
            if (state.selEnd > s) {
                ReplaceSelection(state, {});
            } else if (s > 0) {
                state.text.remove(s - 1, 1);
                state.selStart = state.selEnd = s - 1;
            }
            return;
        }
        if (s != n) {
            // In the middle of the text backspace only steps left: deleting there would shift
            // the characters after it out of their mask positions.
            state.selStart = state.selEnd = std::max(0, s - 1);
        } else if (state.selEnd > s) {
            ReplaceSelection(state, {});
        } else if (s > 0) {
            state.text.chop(1);
            state.selStart = state.selEnd = s - 1;
        }
        return;
    }
    const auto put = [&](QChar c) {
        // Overwrite at the caret, or append at the end; the mask never lets the text grow.
        if (s < n)
            state.text[s] = c;
        else
            state.text += c;
        state.selStart = state.selEnd = s + 1;
    };
    if (m_strMask[s] == kHash) {
        if (IsDigit(ch) && IsCharAllowed(ch))
            put(ch);
        return;
    }
    if (ch == m_strMask[s]) {
        if (IsCharAllowed(ch)) {
            put(ch);
            state.filled.removeAll(s);
        }
        return;
    }
    if (!IsDigit(ch))
        return;
    const int hash = static_cast<int>(m_strMask.indexOf(kHash, s));
    if (hash < 0 || !IsCharAllowed(ch))
        return;
    // Fill in the literals up to the next digit position, then let the digit land there.
    state.selStart = s;
    state.selEnd = std::min(hash, n);
    ReplaceSelection(state, m_strMask.mid(s, hash - s));
    for (int nPlace = s; nPlace < hash; ++nPlace)
        if (!state.filled.contains(nPlace))
            state.filled.append(nPlace);
    TypeChar(state, ch);
}

bool CMaskBehavior::OnKeyDown(CMaskEditState &state) const
{
    const int n = static_cast<int>(state.text.size());
    const int s = std::clamp(state.selStart, 0, n);
    const int e = std::clamp(state.selEnd, s, n);
    // A text out of the mask's shape has no positions to keep: Delete takes out what it meets.
    const bool bPlain = m_strMask.isEmpty() || (m_bKeepUnfit && IsUnfit(state.text));
    if (!bPlain && !(e == n || (s == e && s == n - 1)))
        return false;
    if (e > s) {
        state.text.remove(s, e - s);
    } else if (s < n) {
        state.text.remove(s, 1);
    } else {
        return false;
    }
    state.selStart = state.selEnd = s;
    ForgetStaleFills(state);
    return true;
}

QString CMaskBehavior::OnCut(CMaskEditState &state) const
{
    const int n = static_cast<int>(state.text.size());
    const int s = std::clamp(state.selStart, 0, n);
    const int e = std::clamp(state.selEnd, s, n);
    if (e == s)
        return {};
    const QString cut = state.text.mid(s, e - s);
    OnKeyDown(state);
    return cut;
}

void CMaskBehavior::OnClear(CMaskEditState &state) const
{
    if (state.selEnd > state.selStart)
        OnKeyDown(state);
}

void CMaskBehavior::OnPaste(CMaskEditState &state, const QString &clip) const
{
    // A decimal number goes in as if typed, so that its separator finds the mask's point.
    const QString number = FoldInput(clip).trimmed();
    if (m_strMask.contains(QLatin1Char('.')) && number.size() > 1 &&
        std::all_of(number.begin(), number.end(), [](QChar c) { return IsDigit(c) || IsDecimalSeparator(c); }) &&
        number.count(QLatin1Char('.')) + number.count(QLatin1Char(',')) == 1) {
        for (const QChar c : number)
            OnChar(state, c);
        return;
    }
    const CMaskEditState before = state;
    // Nothing pasted whole was filled in for the user.
    state.filled.clear();
    ReplaceSelection(state, FoldInput(clip));
    const QString valid = GetValidText(state.text);
    if (valid == state.text)
        return;
    // Pasted into a text already out of shape, or bringing a point or sign the mask has no place
    // for, it stays as pasted, as if typed.
    if (m_bKeepUnfit && (IsUnfit(before.text) || HoldsUnfitEntry(FoldInput(clip))))
        return;
    state.text = valid;
    const int n = static_cast<int>(valid.size());
    state.selStart = std::min(before.selStart, n);
    state.selEnd = std::min(before.selEnd, n);
}

CMaskedEdit::CMaskedEdit(const QString &mask, QWidget *parent) : QLineEdit(parent), CMaskBehavior(mask)
{
    // Text set by the program or a script is brought into shape as soon as it arrives.
    connect(this, &QLineEdit::textChanged, this, &CMaskedEdit::OnTextChanged);
}

void CMaskedEdit::SetText(const QString &text)
{
    setText(text);
}

void CMaskedEdit::SetMask(const QString &mask)
{
    if (mask == m_strMask)
        return;
    m_strMask = mask;
    OnTextChanged(text());
}

void CMaskedEdit::OnTextChanged(const QString &text)
{
    // Text the program sets is brought into shape; an entry the user typed stays as typed where
    // the edit keeps such entries for its dialog to refuse.
    if (m_bReshaping || (m_bUserEdit && m_bKeepUnfit))
        return;
    const QString valid = GetValidText(text);
    if (valid == text)
        return;
    m_bReshaping = true;
    setText(valid);
    m_bReshaping = false;
}

CMaskEditState CMaskedEdit::State() const
{
    CMaskEditState state;
    state.text = text();
    if (hasSelectedText()) {
        state.selStart = selectionStart();
        state.selEnd = selectionEnd();
    } else {
        state.selStart = state.selEnd = cursorPosition();
    }
    if (state.text == m_strFilledText)
        state.filled = m_filled;
    return state;
}

void CMaskedEdit::Apply(const CMaskEditState &state)
{
    m_filled = state.filled;
    m_strFilledText = state.text;
    if (state.text != text()) {
        const QScopedValueRollback userEdit(m_bUserEdit, true);
        selectAll();
        insert(state.text);
    }
    if (state.selEnd > state.selStart)
        setSelection(state.selStart, state.selEnd - state.selStart);
    else
        setCursorPosition(state.selStart);
}

void CMaskedEdit::Cut()
{
    CMaskEditState state = State();
    const QString cut = OnCut(state);
    if (!cut.isEmpty())
        QApplication::clipboard()->setText(cut);
    Apply(state);
}

void CMaskedEdit::Clear()
{
    CMaskEditState state = State();
    OnClear(state);
    Apply(state);
}

void CMaskedEdit::Paste()
{
    CMaskEditState state = State();
    OnPaste(state, QApplication::clipboard()->text());
    Apply(state);
}

void CMaskedEdit::PasteAt(int nPosition, const QString &text)
{
    CMaskEditState state;
    state.text = this->text();
    state.selStart = state.selEnd = std::clamp(nPosition, 0, static_cast<int>(state.text.size()));
    OnPaste(state, text);
    Apply(state);
}

void CMaskedEdit::DeleteSpan(bool bToWordEnd)
{
    const CMaskEditState before = State();
    if (!hasSelectedText()) {
        if (bToWordEnd)
            cursorWordForward(true);
        else
            end(true);
    }
    CMaskEditState state = State();
    if (!OnKeyDown(state))
        state = before;
    Apply(state);
}

std::unique_ptr<QMenu> CMaskedEdit::CreateMaskedContextMenu()
{
    std::unique_ptr<QMenu> menu(createStandardContextMenu());
    // The line edit's own Cut, Delete and Paste would take characters out of the middle of the
    // text and shift the rest out of their mask positions, losing everything after them.
    // The entries are known by the line edit's own texts, which carry their shortcut after a tab.
    const auto is = [](const QAction *action, const QString &text) {
        return action->text() == text || action->text().startsWith(text + QLatin1Char('\t'));
    };
    for (QAction *action : menu->actions()) {
        void (CMaskedEdit::*masked)() = nullptr;
        if (is(action, QLineEdit::tr("Cu&t")))
            masked = &CMaskedEdit::Cut;
        else if (is(action, QLineEdit::tr("Delete")))
            masked = &CMaskedEdit::Clear;
        else if (is(action, QLineEdit::tr("&Paste")))
            masked = &CMaskedEdit::Paste;
        if (masked == nullptr)
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, this, masked);
    }
    return menu;
}

void CMaskedEdit::contextMenuEvent(QContextMenuEvent *event)
{
    const std::unique_ptr<QMenu> menu = CreateMaskedContextMenu();
    const platform::CNestedLoop loop;
    menu->exec(event->globalPos());
}

void CMaskedEdit::keyPressEvent(QKeyEvent *event)
{
    CMaskEditState state = State();
    if (event->matches(QKeySequence::Paste)) {
        Paste();
    } else if (event->matches(QKeySequence::Cut)) {
        Cut();
    } else if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier) {
        OnKeyDown(state);
        Apply(state);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        if (!isReadOnly())
            DeleteSpan(true);
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        if (!isReadOnly())
            DeleteSpan(false);
    } else if (event->matches(QKeySequence::DeleteCompleteLine)) {
        if (!isReadOnly()) {
            selectAll();
            DeleteSpan(false);
        }
    } else if (event->key() == Qt::Key_Backspace) {
        OnChar(state, kBackspace);
        Apply(state);
    } else if (!event->text().isEmpty() && event->text()[0].isPrint() &&
               !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        for (const QChar c : event->text())
            OnChar(state, c);
        Apply(state);
    } else {
        // Caret movement, selection, copy, undo and the dialog's own keys.
        const QScopedValueRollback userEdit(m_bUserEdit, true);
        QLineEdit::keyPressEvent(event);
    }
}

void CMaskedEdit::inputMethodEvent(QInputMethodEvent *event)
{
    if (isReadOnly()) {
        event->ignore();
        return;
    }
    // The line edit shows the composition as it is typed; it would also take out the selection
    // and insert the committed text anywhere, so those go through the mask here instead. The
    // composition stands at the caret, not over a selection.
    if (!event->preeditString().isEmpty() && hasSelectedText())
        setCursorPosition(selectionStart());
    QInputMethodEvent composition(event->preeditString(), event->attributes());
    QLineEdit::inputMethodEvent(&composition);
    const QString commit = event->commitString();
    if (!commit.isEmpty()) {
        CMaskEditState state = State();
        for (const QChar c : commit)
            OnChar(state, c);
        Apply(state);
    }
    event->accept();
}

void CMaskedEdit::dropEvent(QDropEvent *event)
{
    if (isReadOnly() || !event->mimeData()->hasText()) {
        event->ignore();
        return;
    }
    // Taken as a copy: a text moved out of another edit must not be deleted there for what the
    // mask may refuse here.
    PasteAt(cursorPositionAt(event->position().toPoint()), event->mimeData()->text());
    event->setDropAction(Qt::CopyAction);
    event->accept();
    setFocus(Qt::MouseFocusReason);
}

void CMaskedEdit::mouseReleaseEvent(QMouseEvent *event)
{
    QClipboard *clipboard = QApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection()) {
        // The selection's text goes in where the button was let go, as the line edit would put it.
        if (!isReadOnly())
            PasteAt(cursorPositionAt(event->position().toPoint()), clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}
