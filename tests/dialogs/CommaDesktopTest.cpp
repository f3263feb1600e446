// On a desktop whose locale writes a decimal comma the numbers a user types and reads are the same
// as on any other: the property dialogs, the analog panel, the front panel's read-outs, the block
// captions and the printed presets all keep the point.
#include "model/Blocks.h"
#include "panel/PanelPainter.h"
#include "panel/ParamFormat.h"
#include "platform/DialogRunner.h"
#include "res/resource.h"
#include "sim/PanelLogic.h"
#include "support/CommaLocale.h"
#include "view/PrintLayout.h"
#include "view/ViewFixture.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// Empties an edit with the keys and types the text into it, as a user does.
void Type(QLineEdit *edit, const QString &text)
{
    const auto key = [edit](int code, const QString &t) {
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, t);
        QApplication::sendEvent(edit, &press);
    };
    edit->selectAll();
    key(Qt::Key_Delete, {});
    for (const QChar c : text)
        key(c == QLatin1Char('.') ? int(Qt::Key_Period) : int(c.unicode()), QString(c));
}

class CommaDesktopTest : public ViewFixture
{
protected:
    // Opens the block's property dialog, reads the edit's text, types into it and presses OK.
    QString ShowAndType(int index, int nControl, const QString &typed)
    {
        QString shown;
        platform::ScopedDialogScript script;
        script.Then([&](QDialog &d) {
            auto *edit = d.findChild<QLineEdit *>(QString::number(nControl));
            if (!edit) {
                ADD_FAILURE() << "no edit " << nControl;
                d.reject();
                return;
            }
            shown = edit->text();
            Type(edit, typed);
            d.accept();
        });
        m_view->EditItemProperties(index);
        return shown;
    }
};

} // namespace

TEST_F(CommaDesktopTest, DialogsShowAndKeepDecimals)
{
    QUILL_USE_COMMA_LOCALE(comma);

    const int timerIndex = Place(20, 200, 200);
    auto &timer = dynamic_cast<CTimer &>(*m_view->m_items.GetAt(timerIndex));
    timer.m_fPreset1 = 12.34f;
    timer.m_nTimeBase1 = 0;
    EXPECT_EQ(ShowAndType(timerIndex, IDC_TIMER_TIME1, "0550"), "12.34");
    EXPECT_FLOAT_EQ(timer.m_fPreset1, 5.5f) << "a typed preset keeps its decimals";

    const int inputIndex = Place(3, 400, 200);
    auto &input = dynamic_cast<CAinput &>(*m_view->m_items.GetAt(inputIndex));
    input.m_fValue = 1.25f;
    EXPECT_EQ(ShowAndType(inputIndex, IDC_AINPUT_VALUE, "375"), "1.25");
    EXPECT_FLOAT_EQ(input.m_fValue, 3.75f);
}

TEST_F(CommaDesktopTest, PanelsCaptionsAndPrintKeepThePoint)
{
    QUILL_USE_COMMA_LOCALE(comma);

    // The analog panel's edit, as typed.
    EXPECT_FLOAT_EQ(simpanels::ReadTypedValue(3, "9.98").fValue, 9.98f);
    // The front panel's analog read-out and the parameter pages' values.
    EXPECT_EQ(panel::FormatAnalogValue(1.5f), "1.50");
    EXPECT_EQ(panel::FormatFixed(0.29f, 2, 2), "00.29");
    // A timer's caption on the diagram and its preset in the printed parameter list.
    CTimer timer;
    timer.m_nTimeBase1 = 0;
    timer.m_fPreset1 = 1.5f;
    EXPECT_NE(timer.Caption().find("Pre Value1: 1.50"), std::string::npos) << timer.Caption();
    EXPECT_EQ(printing::FormatTimerPreset(1.5f, 0), "1.50");
}
