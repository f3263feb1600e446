// How the dialogs look to a user, in every language library: the frame of a dialog, a colon
// after every field's label, and no label standing in a row with nothing beside it.
#include "app/MessageDlg.h"
#include "app/ModelSelectDlg.h"
#include "dialogs/BlockListDlg.h"
#include "dialogs/CommentTableDlg.h"
#include "dialogs/FindDlg.h"
#include "dialogs/FunctionDlgs.h"
#include "dialogs/NamedFunctionDlgs.h"
#include "dialogs/OperandDlgs.h"
#include "dialogs/PageCountDlg.h"
#include "dialogs/ProjectInfoDlg.h"
#include "dialogs/TextEntryDlg.h"
#include "platform/DialogRunner.h"
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/ViewFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <memory>
#include <vector>

namespace {

using platform::ScopedDialogScript;

// Both tests load these in turn and build their dialogs anew after each load, so a failure message
// starts with the library's name.
const char *const kLibraries[] = {"FBDsrc.dll", "FBDsrc_Simplified.dll", "FBDsrc_Traditional.dll"};

using Factory = std::function<std::unique_ptr<CPropertyDlg>()>;

// Returns functions instead of dialogs, so nothing is built until the caller has loaded the
// library it wants to check. A dialog class missing from this list is not covered by the mode
// test.
std::vector<Factory> PropertyDialogs()
{
    return {
        [] { return std::make_unique<CInputDlg>(); },   [] { return std::make_unique<CAinputDlg>(); },
        [] { return std::make_unique<CHSInputDlg>(); }, [] { return std::make_unique<COutputDlg>(); },
        [] { return std::make_unique<CXDlg>(); },       [] { return std::make_unique<CYOutDlg>(); },
        [] { return std::make_unique<CMarkerDlg>(); },  [] { return std::make_unique<CNMarkerDlg>(); },
        [] { return std::make_unique<CHMIDlg>(); },     [] { return std::make_unique<CBlockCommentDlg>(); },
        [] { return std::make_unique<CTimerDlg>(); },   [] { return std::make_unique<CCounterDlg>(); },
        [] { return std::make_unique<CRTCDlg>(); },     [] { return std::make_unique<CAnalogCompareDlg>(); },
        [] { return std::make_unique<CPWMDlg>(); },     [] { return std::make_unique<CShiftDlg>(); },
        [] { return std::make_unique<CLinkDlg>(); },    [] { return std::make_unique<CHSInputSetDlg>(); },
    };
}

// The frame of a dialog: a title with the close button, nothing to minimize or maximize.
void ExpectDialogFrame(const QWidget &w, const std::string &where)
{
    const Qt::WindowFlags flags = w.windowFlags();
    // The window type is a value spread over several bits, so the masked bits are compared as a
    // whole. Testing for the Qt::Dialog bits alone would also accept a Qt::Tool window, which
    // contains them.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog) << where;
    // With this hint Qt adds no default title bar buttons, so the hints checked below are the ones
    // that count.
    EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint)) << where;
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint)) << where;
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint)) << where;
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint)) << where;
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint)) << where;
}

// Every shown label of a field ends with a colon, and (in a form, bRows) every shown label has a
// shown widget beside it in its row.
void ExpectLabelsBesideFields(const QWidget &dlg, const std::string &where, bool bRows = true)
{
    // The dialog must be on screen before the call, since isVisible() is false for every child of
    // a hidden window. Widgets in a window of their own are left out, and so is a dialog embedded
    // in this one, which would otherwise count as a neighbour of the labels it lies beside.
    const QList<QWidget *> shown = [&] {
        QList<QWidget *> list;
        for (QWidget *w : dlg.findChildren<QWidget *>())
            if (w->isVisible() && w->window() == &dlg && !qobject_cast<const QDialog *>(w))
                list << w;
        return list;
    }();
    for (const QLabel *label : dlg.findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        const std::string what = where + " label \"" + label->text().toStdString() + "\"";
        // Only a label with a buddy names a field; other texts need no colon. The full-width colon
        // U+FF1A, usual in Chinese text, counts as well.
        if (label->buddy()) {
            const QString text = label->text();
            EXPECT_TRUE(text.endsWith(QLatin1Char(':')) || text.endsWith(QChar(0xFF1A))) << what;
        }
        // A heading in bold stands over the rows it names.
        if (!bRows || label->font().bold())
            continue;
        const QRect mine = label->geometry();
        bool beside = false;
        for (const QWidget *w : shown) {
            // geometry() is relative to the parent, so only siblings can be compared.
            if (w == label || w->parentWidget() != label->parentWidget())
                continue;
            const QRect other = w->geometry();
            // Two widgets share a row when their vertical extents overlap, wherever they stand
            // horizontally. For a label with top 10 and height 20, bottom() is 29: a widget
            // starting at 28 is beside it, one starting at 29 is not.
            beside = beside || (other.top() < mine.bottom() && other.bottom() > mine.top());
        }
        EXPECT_TRUE(beside) << what << " stands alone in its row";
    }
}

class DialogLookTest : public ViewFixture
{
protected:
    // The loaded library outlives a test, and the loops end on the last of the list. Loading the
    // first one again here also covers a test body that an ASSERT cut short.
    void TearDown() override
    {
        EXPECT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), "FBDsrc.dll"));
        ViewFixture::TearDown();
    }
};

TEST_F(DialogLookTest, PropertyDialogsInEveryModeAndLibrary)
{
    for (const char *library : kLibraries) {
        ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), library));
        for (const Factory &make : PropertyDialogs()) {
            const std::unique_ptr<CPropertyDlg> dlg = make();
            const std::string where = std::string(library) + " " + dlg->metaObject()->className();
            ExpectDialogFrame(*dlg, where);
            dlg->show();
            // Lets the layout place the widgets, because the row check reads their geometry.
            QApplication::processEvents();
            auto *mode = qobject_cast<CModeDlg *>(dlg.get());
            // A dialog without modes gets a single pass, reported as mode 0.
            const int modes = mode ? mode->m_cbMode->count() : 1;
            for (int m = 0; m < modes; ++m) {
                if (mode) {
                    mode->m_cbMode->setCurrentIndex(m);
                    // A change of mode may show other fields, so pending layout work is done
                    // before the labels are measured again.
                    QApplication::processEvents();
                }
                ExpectLabelsBesideFields(*dlg, where + " mode " + std::to_string(m));
            }
        }
    }
}

TEST_F(DialogLookTest, DiagramDialogsAndMessageBoxesAreFramedAsDialogs)
{
    Place(2, 100, 100);
    for (const char *library : kLibraries) {
        ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), library));
        const std::string lib = library;
        // Modeless ones, as the view shows them.
        CFindDlg find;
        ExpectDialogFrame(find, lib + " find");
        CPageCountDlg pages(m_view.get());
        ExpectDialogFrame(pages, lib + " pages");
        // Their rows cannot grow: the window keeps to them, and no strip is left below.
        for (QDialog *small : {static_cast<QDialog *>(&find), static_cast<QDialog *>(&pages)}) {
            small->show();
            QApplication::processEvents();
            // Asks for 40 pixels more than the dialog has; the height must come back to the size
            // hint.
            small->resize(small->width(), small->height() + 40);
            QApplication::processEvents();
            EXPECT_EQ(small->height(), small->sizeHint().height()) << lib << " " << small->objectName().toStdString();
            small->hide();
        }
        CHSInputSetDlg values;
        ExpectDialogFrame(values, lib + " high-speed values");

        // Modal ones, as the runner runs them.
        int runs = 0;
        const auto framed = [&](const std::string &what) {
            // The name is captured by copy because the parameter is gone once framed() returns,
            // while the step runs later. The counter and the library name outlive the script, so
            // references do for them.
            return [&, what](QDialog &d) {
                ++runs;
                ExpectDialogFrame(d, lib + " " + what);
                // Only the colon rule is applied here, as these dialogs are not all laid out as
                // forms.
                ExpectLabelsBesideFields(d, lib + " " + what, false);
                // Ends the modal loop, so the call that opened the dialog returns and the next one
                // can start.
                d.reject();
            };
        };
        ScopedDialogScript script;
        // The steps stand in the order in which the dialogs are opened below. Moving one without
        // the other would put the wrong name in a failure message.
        script.Then(framed("block list")).Then(framed("comment table")).Then(framed("project information"));
        script.Then(framed("text entry")).Then(framed("message")).Then(framed("question"));
        script.Then(framed("model choice"));
        CItemListDlg list;
        list.SetView(m_view.get());
        platform::RunModal(list);
        CCommentTableDlg table(m_view.get());
        platform::RunModal(table);
        CProjectInfoDlg info(m_view.get());
        platform::RunModal(info);
        CTextEntryDlg text;
        platform::RunModal(text);
        ShowMessage(IDS_LINK_RANGE);
        CYesNoCancelDlg question;
        question.m_strText = QStringLiteral("?");
        question.DoModal();
        CModelSelectDlg model;
        model.DoModal();
        // A dialog that never opened would skip its checks without a word; the count of the seven
        // steps makes that a failure.
        EXPECT_EQ(runs, 7) << lib;
    }
}

} // namespace
