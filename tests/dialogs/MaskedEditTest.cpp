#include "dialogs/MaskedEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QAction>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <gtest/gtest.h>

#include <functional>

namespace {

struct ValidCase
{
    const char *mask;
    const char *text;
    const char *valid;
};

class MaskValidText : public ::testing::TestWithParam<ValidCase>
{
};

TEST_P(MaskValidText, KeepsTheLongestPrefixThatFitsTheMask)
{
    const ValidCase &c = GetParam();
    EXPECT_EQ(CMaskBehavior(c.mask).GetValidText(c.text), QString(c.valid));
}

INSTANTIATE_TEST_SUITE_P(Examples, MaskValidText,
                         ::testing::Values(ValidCase{"##.##", "1234", "12.34"},   // literal filled in
                                           ValidCase{"##.##", "1.5", "1"},        // '.' on a digit place
                                           ValidCase{"##.##", "12.345", "12.34"}, // cut at the mask's end
                                           ValidCase{"##.##", "-1.00", ""}, ValidCase{"##.##", "5.00", "5"},
                                           ValidCase{"#.##", "1.250000", "1.25"},
                                           ValidCase{"######", "1234567", "123456"},
                                           ValidCase{"", "any text", "any text"}));

// One editing step on a state: keys typed (backspace as '\b') from a caret or selection.
struct EditCase
{
    const char *what;
    const char *mask;
    const char *text;
    int selStart;
    int selEnd;
    const char *keys;
    const char *result;
    int caret;
};

// The case's keys typed on its text and selection; the result and the caret checked.
void TypeCase(const CMaskBehavior &mask, const EditCase &c)
{
    CMaskEditState state{c.text, c.selStart, c.selEnd};
    for (const char *k = c.keys; *k; ++k)
        mask.OnChar(state, QChar(*k == '\b' ? 8 : *k));
    EXPECT_EQ(state.text, QString(c.result)) << c.what;
    EXPECT_EQ(state.selStart, c.caret) << c.what;
}

class MaskTyping : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(MaskTyping, FollowsTheMaskRules)
{
    TypeCase(CMaskBehavior(GetParam().mask), GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, MaskTyping,
    ::testing::Values(EditCase{"digits fill in the point", "##.##", "", 0, 0, "1234", "12.34", 5},
                      EditCase{"a digit overwrites", "##.##", "12.34", 0, 0, "9", "92.34", 1},
                      EditCase{"a full text takes nothing", "######", "000123", 6, 6, "5a", "000123", 6},
                      EditCase{"backspace inside only steps left", "##.##", "12.34", 2, 2, "\b", "12.34", 1},
                      EditCase{"backspace at the end deletes", "##.##", "12.34", 5, 5, "\b", "12.3", 4},
                      EditCase{"a letter is dropped", "##.##", "", 0, 0, "a", "", 0},
                      EditCase{"the literal itself is taken", "##.##", "12", 2, 2, ".", "12.", 3},
                      EditCase{"a selection to the end is replaced", "##.##", "12.34", 0, 5, "7", "7", 1},
                      EditCase{"a selection inside is overwritten at its start only", "##.##", "12.34", 0, 2,
                               "7", "72.34", 1},
                      EditCase{"a dropped key keeps the selection's text", "##.##", "12.34", 0, 5, "a", "12.34", 0},
                      EditCase{"a point ends the whole number", "##.##", "12.34", 0, 5, "1.5", "01.5", 4},
                      EditCase{"a comma too", "##.##", "12.34", 0, 5, "1,5", "01.5", 4},
                      EditCase{"a point typed first", "#.##", "", 0, 0, ",25", "0.25", 4},
                      EditCase{"three integer places", "###.#", "123.4", 0, 5, "5,5", "005.5", 5},
                      EditCase{"a point inside the whole number keeps the fraction", "##.##", "12.34", 1, 1, ".",
                               "01.34", 3},
                      EditCase{"a point in the fraction is dropped", "##.##", "12.3", 4, 4, ",", "12.3", 4},
                      EditCase{"a comma where the mask has no point", "####", "", 0, 0, ",1", "1", 1},
                      EditCase{"an empty mask takes anything", "", "ab", 2, 2, "c-", "abc-", 4}));

// In the block dialogs an entry the mask has no place for stays as typed, for OK to refuse by
// name; what fits keeps the mask's digit order.
class KeptEntries : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(KeptEntries, StayAsTypedWhereTheMaskHasNoPlaceForThem)
{
    CMaskBehavior mask(GetParam().mask);
    mask.KeepUnfitEntries(true);
    TypeCase(mask, GetParam());
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeptEntries,
    ::testing::Values(EditCase{"a point in a whole number", "###", "", 0, 0, "1.5", "1.5", 3},
                      EditCase{"a comma in a whole number", "####", "", 0, 0, "1,5", "1,5", 3},
                      EditCase{"a minus sign", "##", "", 0, 0, "-5", "-5", 2},
                      EditCase{"a digit past the last place", "###", "", 0, 0, "1000", "1000", 4},
                      EditCase{"a second point", "##.##", "12.3", 4, 4, ".4", "12.3.4", 6},
                      EditCase{"a decimal past the last place", "##.##", "", 0, 0, "1.255", "01.255", 6},
                      EditCase{"what fits keeps the digit order", "##.##", "12.34", 0, 5, "1.5", "01.5", 4},
                      EditCase{"digits fill in the point", "##.##", "", 0, 0, "1234", "12.34", 5},
                      EditCase{"a digit overwrites", "##.##", "12.34", 0, 0, "9", "92.34", 1},
                      EditCase{"a letter is still dropped", "###", "1", 1, 1, "a", "1", 1},
                      EditCase{"backspace takes the point out again", "###", "1.5", 3, 3, "\b\b", "1", 1},
                      EditCase{"and the mask's rule is back", "###", "1.", 2, 2, "\b5", "15", 2},
                      EditCase{"typing over the whole text starts afresh", "###", "1.5", 0, 3, "7", "7", 1},
                      // The point the mask filled in for the 0 of "10" was none the user typed.
                      EditCase{"a point after a filled-in one", "#.##", "", 0, 0, "10.5", "10.5", 4},
                      EditCase{"a point after a filled-in one, two places", "##.##", "", 0, 0, "123.4", "123.4", 5},
                      EditCase{"a point after a typed one", "#.##", "", 0, 0, "1.0.5", "1.0.5", 5}));

TEST(MaskBehaviorTest, DeleteAndCutRemoveOnlyFromTheEnd)
{
    const CMaskBehavior mask("##.##");
    struct Case
    {
        const char *what;
        int selStart;
        int selEnd;
        const char *result;
    };
    const Case cases[] = {
        {"caret at the start", 0, 0, "12.34"},
        {"selection inside", 0, 2, "12.34"},
        {"last two digits selected", 3, 5, "12."},
        {"caret before the last character", 4, 4, "12.3"},
    };
    for (const Case &c : cases) {
        CMaskEditState state{"12.34", c.selStart, c.selEnd};
        mask.OnKeyDown(state);
        EXPECT_EQ(state.text, QString(c.result)) << c.what;
    }
    CMaskEditState state{"12.34", 0, 2};
    EXPECT_EQ(mask.OnCut(state), QStringLiteral("12"));
    EXPECT_EQ(state.text, QStringLiteral("12.34"));
}

TEST(MaskBehaviorTest, PasteIsCheckedAgainstTheMask)
{
    const CMaskBehavior mask("##.##");
    CMaskEditState digit{"", 0, 0};
    mask.OnPaste(digit, "7");
    EXPECT_EQ(digit.text, QStringLiteral("7"));

    CMaskEditState letters{"12.34", 1, 3};
    mask.OnPaste(letters, "ab");
    EXPECT_EQ(letters.text, QStringLiteral("1"));
    EXPECT_EQ(letters.selStart, 1);
    EXPECT_EQ(letters.selEnd, 1);

    CMaskEditState empty{"", 0, 0};
    mask.OnPaste(empty, "xy");
    EXPECT_EQ(empty.text, QString());

    // A decimal number pasted over the text goes in as typed, its separator on the point.
    for (const char *clip : {"1.5", "1,5", " 1,5 "}) {
        CMaskEditState number{"12.34", 0, 5};
        mask.OnPaste(number, clip);
        EXPECT_EQ(number.text, QStringLiteral("01.5")) << clip;
    }
}

void Type(QWidget &w, int key, const QString &text, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(&w, &press);
}

// The widget applies the rules to real key events, to text set by the program and to pastes.
TEST(MaskedEditWidgetTest, KeysPasteAndSetTextKeepTheMaskShape)
{
    CMaskedEdit edit;
    edit.SetMask("##.##");
    for (const char c : std::string("1234"))
        Type(edit, Qt::Key_0 + (c - '0'), QString(QChar(c)));
    EXPECT_EQ(edit.GetText(), QStringLiteral("12.34"));

    edit.setCursorPosition(0);
    Type(edit, Qt::Key_9, "9");
    EXPECT_EQ(edit.GetText(), QStringLiteral("92.34"));

    edit.setCursorPosition(0);
    Type(edit, Qt::Key_Delete, {});
    EXPECT_EQ(edit.GetText(), QStringLiteral("92.34"));

    QApplication::clipboard()->setText("ab");
    edit.selectAll();
    Type(edit, Qt::Key_V, "\x16", Qt::ControlModifier);
    EXPECT_EQ(edit.GetText(), QString());

    edit.SetText("5.00");
    EXPECT_EQ(edit.GetText(), QStringLiteral("5"));
    // A field filled the way a script or the data exchange fills it is reshaped too.
    edit.setText("0123");
    EXPECT_EQ(edit.GetText(), QStringLiteral("01.23"));

    edit.SetText("12.3");
    edit.SetMask("##.##");
    EXPECT_EQ(edit.GetText(), QStringLiteral("12.3"));
    edit.SetMask("####");
    EXPECT_EQ(edit.GetText(), QStringLiteral("12"));
}

// A dialog's edit keeps what the user typed, also when the mask has no place for it, while text
// the program sets is brought into shape as before; Delete and a paste follow the same rule.
TEST(MaskedEditWidgetTest, ADialogsEditKeepsTheEntryAsTyped)
{
    CMaskedEdit edit;
    edit.KeepUnfitEntries(true);
    edit.SetMask("###");
    Type(edit, Qt::Key_1, "1");
    Type(edit, Qt::Key_Period, ".");
    Type(edit, Qt::Key_5, "5");
    EXPECT_EQ(edit.GetText(), QStringLiteral("1.5"));
    EXPECT_TRUE(edit.IsTextUnfit());
    edit.setCursorPosition(1);
    Type(edit, Qt::Key_Delete, {});
    EXPECT_EQ(edit.GetText(), QStringLiteral("15")) << "out of shape, Delete takes what it meets";
    EXPECT_FALSE(edit.IsTextUnfit());

    edit.SetText("5.00");
    EXPECT_EQ(edit.GetText(), QStringLiteral("5")) << "the program's text is reshaped";
    QApplication::clipboard()->setText("2.5");
    edit.selectAll();
    Type(edit, Qt::Key_V, "\x16", Qt::ControlModifier);
    EXPECT_EQ(edit.GetText(), QStringLiteral("2.5"));
    EXPECT_TRUE(edit.IsTextUnfit());

    CMaskedEdit panel;
    panel.SetMask("###");
    for (const char c : std::string("1.5"))
        Type(panel, c == '.' ? int(Qt::Key_Period) : Qt::Key_0 + (c - '0'), QString(QChar(c)));
    EXPECT_EQ(panel.GetText(), QStringLiteral("15")) << "without a dialog's OK the mask's own rule holds";
}

// The context menu's Cut, Delete and Paste obey the same rules as their keys: text is taken
// only from the end, so no digit slides out of its place.
TEST(MaskedEditWidgetTest, ContextMenuEditsFollowTheMask)
{
    CMaskedEdit edit;
    edit.SetMask("##.##");
    edit.SetText("12.34");
    const auto trigger = [&edit](const QString &name) {
        const std::unique_ptr<QMenu> menu = edit.CreateMaskedContextMenu();
        for (QAction *action : menu->actions()) {
            if (action->text().section(QLatin1Char('\t'), 0, 0) == name) {
                action->setEnabled(true);
                action->trigger();
                return true;
            }
        }
        return false;
    };
    edit.setSelection(1, 1);
    ASSERT_TRUE(trigger(QLineEdit::tr("Delete")));
    EXPECT_EQ(edit.GetText(), QStringLiteral("12.34")) << "a digit in the middle stays";
    edit.setSelection(0, 2);
    ASSERT_TRUE(trigger(QLineEdit::tr("Cu&t")));
    EXPECT_EQ(edit.GetText(), QStringLiteral("12.34"));
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("12")) << "copied all the same";
    edit.setSelection(3, 2);
    ASSERT_TRUE(trigger(QLineEdit::tr("Cu&t")));
    EXPECT_EQ(edit.GetText(), QStringLiteral("12."));
    QApplication::clipboard()->setText("734");
    edit.setSelection(0, 1);
    ASSERT_TRUE(trigger(QLineEdit::tr("&Paste")));
    EXPECT_EQ(edit.GetText(), QStringLiteral("73.42")) << "a paste is brought into the mask's shape";
}

// Every way text can enter the edit, from an input method to a drop, meets the rule of its
// kind: committed text is typed, a drop or a middle-button paste is a paste at the point, and
// Ctrl+Delete or Ctrl+K is the Delete key over what they would take.
TEST(MaskedEditWidgetTest, EveryWayTextEntersFollowsTheMask)
{
    struct Case
    {
        const char *what;
        int selStart;
        int selEnd;
        std::function<void(CMaskedEdit &)> enter;
        const char *text;
        int caret; // -1: not checked
    };
    const auto commit = [](const QString &text) {
        return [text](CMaskedEdit &edit) {
            QInputMethodEvent event;
            event.setCommitString(text);
            QApplication::sendEvent(&edit, &event);
        };
    };
    // The platform's own keys for the standard deletions (Ctrl+Delete, Ctrl+K...).
    const auto key = [](QKeySequence::StandardKey standard) {
        return [standard](CMaskedEdit &edit) {
            // A platform without a key for the deletion has nothing to check.
            const QList<QKeySequence> bindings = QKeySequence::keyBindings(standard);
            if (bindings.isEmpty())
                return;
            const QKeyCombination combination = bindings.front()[0];
            QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
            QApplication::sendEvent(&edit, &press);
        };
    };
    const auto drop = [](const QString &text, int position) {
        return [text, position](CMaskedEdit &edit) {
            QMimeData data;
            data.setText(text);
            // The point of a character boundary, found the way the line edit finds the caret.
            edit.setCursorPosition(position);
            const QPointF at = edit.inputMethodQuery(Qt::ImCursorRectangle).toRectF().center();
            QDropEvent event(at, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            // Straight to the edit: the application routes drops only while a drag is running.
            static_cast<QObject &>(edit).event(&event);
            EXPECT_EQ(event.dropAction(), Qt::CopyAction) << "the source keeps its text";
        };
    };
    const Case cases[] = {
        // An input method's "9" overwrites as a typed "9" does, where an insert gave "91.2".
        {"input method digit", 0, 0, commit("9"), "92.34", 1},
        {"input method full-width digits", 0, 0, commit(QString::fromUtf8("\uFF19\uFF18")), "98.34", 2},
        {"input method letter", 0, 0, commit("x"), "12.34", 0},
        {"input method over a selection", 1, 3, commit("7"), "17.34", 2},
        {"input method into the literal", 2, 2, commit(QString::fromUtf8("\u30025")), "12.54", 4},
        // A composition in progress leaves the selected digits where they are.
        {"composition over a selection", 1, 3,
         [](CMaskedEdit &edit) {
             QInputMethodEvent event(QStringLiteral("ji"), {});
             QApplication::sendEvent(&edit, &event);
         },
         "12.34", -1},
        {"drop at the start", 0, 0, drop("9", 0), "91.2", 0},
        {"drop of letters", 0, 0, drop("ab", 3), "12.", -1},
        {"Ctrl+Delete in the middle of a selection", 1, 3, key(QKeySequence::DeleteEndOfWord), "12.34", -1},
        {"Ctrl+Delete of the last digits", 3, 5, key(QKeySequence::DeleteEndOfWord), "12.", 3},
        {"Ctrl+Delete from the caret to the end", 3, 3, key(QKeySequence::DeleteEndOfWord), "12.", 3},
        {"delete to the end of the line over a selection", 0, 2, key(QKeySequence::DeleteEndOfLine), "12.34", -1},
    };
    for (const Case &c : cases) {
        CMaskedEdit edit;
        edit.SetMask("##.##");
        edit.SetText("12.34");
        if (c.selEnd > c.selStart)
            edit.setSelection(c.selStart, c.selEnd - c.selStart);
        else
            edit.setCursorPosition(c.selStart);
        c.enter(edit);
        EXPECT_EQ(edit.GetText(), QString::fromUtf8(c.text)) << c.what;
        if (c.caret >= 0) {
            EXPECT_EQ(edit.cursorPosition(), c.caret) << c.what;
        }
    }
}

// A middle-button paste takes the selection's text where the button is let go, through the paste
// rule; on a platform without a selection it does nothing, as in any line edit.
TEST(MaskedEditWidgetTest, MiddleButtonPasteFollowsTheMask)
{
    CMaskedEdit edit;
    edit.SetMask("##.##");
    edit.SetText("12.34");
    QClipboard *clipboard = QApplication::clipboard();
    const bool selection = clipboard->supportsSelection();
    if (selection)
        clipboard->setText("9x", QClipboard::Selection);
    edit.setCursorPosition(0);
    const QPointF at = edit.inputMethodQuery(Qt::ImCursorRectangle).toRectF().center();
    QMouseEvent press(QEvent::MouseButtonPress, at, edit.mapToGlobal(at), Qt::MiddleButton, Qt::MiddleButton,
                      Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, at, edit.mapToGlobal(at), Qt::MiddleButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&edit, &press);
    QApplication::sendEvent(&edit, &release);
    EXPECT_EQ(edit.GetText(), selection ? QStringLiteral("91.2") : QStringLiteral("12.34"));

    // The same paste by its own entry point: what a drop and the middle button share.
    edit.SetText("12.34");
    edit.PasteAt(5, "x");
    EXPECT_EQ(edit.GetText(), QStringLiteral("12.34"));
    edit.PasteAt(3, QString::fromUtf8("\uFF17"));
    EXPECT_EQ(edit.GetText(), QStringLiteral("12.73"));
}

} // namespace
