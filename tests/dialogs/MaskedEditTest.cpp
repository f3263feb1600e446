#include "dialogs/MaskedEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QAction>
#include <QKeyEvent>
#include <QMenu>
#include <gtest/gtest.h>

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

class MaskTyping : public ::testing::TestWithParam<EditCase>
{
};

TEST_P(MaskTyping, FollowsTheMaskRules)
{
    const EditCase &c = GetParam();
    const CMaskBehavior mask(c.mask);
    CMaskEditState state{c.text, c.selStart, c.selEnd};
    for (const char *k = c.keys; *k; ++k)
        mask.OnChar(state, QChar(*k == '\b' ? 8 : *k));
    EXPECT_EQ(state.text, QString(c.result)) << c.what;
    EXPECT_EQ(state.selStart, c.caret) << c.what;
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
                      EditCase{"a selection is overwritten at its start only", "##.##", "12.34", 0, 5, "7",
                               "72.34", 1},
                      EditCase{"an empty mask takes anything", "", "ab", 2, 2, "c-", "abc-", 4}));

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

} // namespace
