// The diagram-wide dialogs run from the view's commands and driven through their own widgets.
#include "dialogs/BlockListDlg.h"
#include "dialogs/CommentTableDlg.h"
#include "dialogs/FindDlg.h"
#include "dialogs/PageCountDlg.h"
#include "dialogs/ProjectInfoDlg.h"
#include "dialogs/TextEntryDlg.h"

#include "app/AppResources.h"
#include "app/MessageDlg.h"
#include "model/Blocks.h"
#include "model/ItemFactory.h"
#include "platform/CodePage.h"
#include "platform/DialogRunner.h"
#include "platform/InstallDir.h"
#include "platform/ResourceLibrary.h"
#include "res/resource.h"
#include "view/ViewFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>

namespace {

using platform::ScopedDialogScript;

// Adds to the view fixture a way to place named blocks and helpers that turn typed callbacks into
// dialog script steps. For a modal dialog the steps are queued first and the command is run after
// them, because it does not return until a step has closed the dialog.
class DiagramDialogsTest : public ViewFixture
{
protected:
    void SetUp() override
    {
        // The base is set up first, because the document's model is used right after it.
        ViewFixture::SetUp();
        m_doc.m_pModel->m_nInputs = 8;
        m_doc.m_pModel->m_nOutputs = 4;
    }

    // Puts the block straight into the view's list without an editing command, so tests that look
    // at the modified flag reset it afterwards. The returned reference is good while the block is
    // in the list and dangles once it is removed.
    CItemBase &Add(int nType, const std::string &name, int y = 40, const std::string &comment = {})
    {
        std::unique_ptr<CItemBase> item = NewBlockOfType(nType);
        item->m_strName = name;
        item->m_strComment = comment;
        item->m_nY = y;
        // Taken before the move, which leaves item null.
        CItemBase &ref = *item;
        m_view->m_items.Add(std::move(item));
        return ref;
    }

    static QStringList Labels(const QListWidget &list)
    {
        QStringList labels;
        for (int r = 0; r < list.count(); ++r)
            labels << list.item(r)->text();
        return labels;
    }

    // A script step run on the dialog of class T.
    template <class T>
    static platform::DialogStep On(std::function<void(T &)> step)
    {
        // The callback is captured by value because the step runs later, when a dialog is open.
        // For a dialog of another class the assertion reports the class name and leaves the step,
        // so the callback is not called.
        return [step](QDialog &dialog) {
            auto *typed = qobject_cast<T *>(&dialog);
            ASSERT_NE(typed, nullptr) << dialog.metaObject()->className();
            step(*typed);
        };
    }

    // Closes the message box that the step before opened, keeping its text.
    static platform::DialogStep CloseMessage(QString &text)
    {
        // text is captured by reference and written when the box opens, so the string must outlive
        // the script that holds this step.
        return [&text](QDialog &dialog) {
            auto *box = qobject_cast<CMessageBoxWindow *>(&dialog);
            ASSERT_NE(box, nullptr) << dialog.metaObject()->className();
            text = box->Text();
            static_cast<QDialog *>(box)->reject();
        };
    }
};

} // namespace

TEST_F(DiagramDialogsTest, BlockListShowsRowsDetailsAndDropsBlocksDeletedMeanwhile)
{
    EXPECT_FALSE(m_view->CommandStateOf(ID_BLOCK_LIST_ALL)->enabled) << "empty diagram";
    Add(ITEM_INPUT, "I02");
    Add(ITEM_INPUT, "I01");
    auto &timer = static_cast<CTimer &>(Add(ITEM_TIMER, "B02", 40, "delay"));
    timer.m_nMode = 2;
    Add(ITEM_SPLIT, "101");
    Add(ITEM_AND, "B01");
    EXPECT_TRUE(m_view->CommandStateOf(ID_BLOCK_LIST_ALL)->enabled);
    EXPECT_FALSE(m_view->CommandStateOf(ID_BLOCK_LIST_SELECTED)->enabled) << "nothing selected";

    // Set inside the step, so the test cannot pass with the checks in the dialog unrun.
    bool ran = false;
    ScopedDialogScript script;
    // These checks run inside the modal dialog while OnCommand below is still waiting. The step
    // also uses the script itself, because a double click opens a further dialog whose steps are
    // queued from here.
    script.Then(On<CItemListDlg>([&](CItemListDlg &dlg) {
        ran = true;
        QListWidget &list = *dlg.findChild<QListWidget *>(QString::number(IDC_ITEM_LIST));
        auto &detail = *dlg.findChild<QPlainTextEdit *>(QString::number(IDC_ITEM_DETAIL));
        // The blocks I02, I01, B02, 101 and B01 have indices 0 to 4. Sorting them and leaving out
        // the junction puts the timer, index 2, in row 3.
        EXPECT_EQ(Labels(list), (QStringList{"I01", "I02", "B01", "B02 " + platform::LoadResString(61448)}));
        EXPECT_TRUE(list.selectedItems().isEmpty());
        EXPECT_TRUE(detail.toPlainText().isEmpty());
        EXPECT_FALSE(list.item(0)->icon().isNull());

        list.item(3)->setSelected(true);
        const QString timerText = blocklist::DetailText(dlg.m_rows[3]);
        EXPECT_EQ(detail.toPlainText(), timerText);
        list.clearSelection();
        EXPECT_EQ(detail.toPlainText(), timerText) << "unselecting keeps the text";

        // The double click edits the row's block in its property dialog: a new mode shows in
        // the row and its text, in the same place.
        list.item(3)->setSelected(true);
        const QString timerLabel = list.item(3)->text();
        // Queued before the signal, which does not return until the property dialog has closed.
        // The field counts modes from 1, so 4 is stored as 3.
        script.SetText(QString::number(IDC_TIMER_MODE), "4").Accept();
        Q_EMIT list.itemDoubleClicked(list.item(3));
        EXPECT_EQ(timer.m_nMode, 3);
        ASSERT_EQ(list.count(), 4) << "refreshed in place";
        EXPECT_NE(list.item(3)->text(), timerLabel);
        EXPECT_TRUE(list.item(3)->text().startsWith("B02 "));
        EXPECT_NE(detail.toPlainText(), timerText);
        EXPECT_EQ(detail.toPlainText(), blocklist::DetailText(dlg.m_rows[3]));
        const QString editedLabel = list.item(3)->text();

        // A block deleted meanwhile (junction halves come and go with wires) moves the others'
        // indices: its row goes, and every other row still edits its own block.
        m_view->m_items.RemoveAt(1); // I01
        // Row 0 still names the deleted I01. Double-clicking it drops the row, and the stored
        // indices of B02 and B01 must follow the shift from 2 and 4 to 1 and 3.
        list.item(0)->setSelected(true);
        Q_EMIT list.itemDoubleClicked(list.item(0));
        EXPECT_EQ(Labels(list), (QStringList{"I02", "B01", editedLabel}));
        EXPECT_TRUE(detail.toPlainText().isEmpty()) << "no other block's text stands in";
        ASSERT_EQ(dlg.m_rows.size(), 3u);
        // The index stored in a row must lead to the block whose name starts the label. section
        // cuts the label at the first blank, which removes the timer's mode text.
        for (std::size_t r = 0; r < dlg.m_rows.size(); ++r)
            EXPECT_EQ(m_view->m_items.GetAt(dlg.m_rows[r].m_nItem)->m_strName,
                      list.item(static_cast<int>(r))->text().section(' ', 0, 0).toStdString());
        // Controls carry their id as object name; 1 is the OK button.
        dlg.findChild<QPushButton *>("1")->click();
    }));
    // A property dialog opened by a double click gets no steps: it closes as cancelled, which
    // leaves the block as it was.
    EXPECT_TRUE(m_view->OnCommand(ID_BLOCK_LIST_ALL));
    EXPECT_TRUE(ran);

    // The selection's list holds only selected blocks; a selection of junction halves lists none.
    m_view->SelectItem(2); // the junction half, now at index 2
    EXPECT_TRUE(m_view->CommandStateOf(ID_BLOCK_LIST_SELECTED)->enabled);
    // Starts at -1, so a dialog that did not open is not mistaken for an empty list.
    int rows = -1;
    script.Then(On<CItemListDlg>([&](CItemListDlg &dlg) {
        rows = dlg.List()->count();
        dlg.accept();
    }));
    m_view->OnCommand(ID_BLOCK_LIST_SELECTED);
    EXPECT_EQ(rows, 0);
    // Online mode switches both commands off, although a block is selected and the diagram is not
    // empty.
    m_view->m_bOnline = 1;
    EXPECT_FALSE(m_view->CommandStateOf(ID_BLOCK_LIST_SELECTED)->enabled);
    EXPECT_FALSE(m_view->CommandStateOf(ID_BLOCK_LIST_ALL)->enabled);
}

// The block list stays open for use while the diagram runs. An analog or high-speed input's dialog
// opened from it shows the run's value and sets only that, as the value dialog beside the block
// does: the block keeps its own value, which the project stores, and nothing is an edit. A comment
// typed there is one.
TEST_F(DiagramDialogsTest, BlockListDuringARunSetsOnlyTheRunsValueOfAnInput)
{
    m_doc.m_pModel->m_nAnalogInputs = 4;
    m_doc.m_pModel->m_nFastInputs = 2;
    auto &analog = static_cast<CAinput &>(Add(ITEM_AINPUT, "Ai01"));
    analog.m_fValue = 1.25f;
    auto &high = static_cast<CHSInput &>(Add(ITEM_HSINPUT, "HS-I01", 200));
    high.m_nValue = 7;
    m_view->m_sim.m_nHSInputSetting = {7, 1};
    // Add wrote to the list directly, so the present state is stored as a snapshot before undo
    // steps are counted.
    m_view->PushUndoState();

    struct Case
    {
        CItemBase &block;
        const char *valueField;
        const char *commentField;
        QString shown; // the run's value when the dialog opens: the block's own
        const char *typed;
        // These read the values at the time of the call. A block has a stored and a displayed
        // value, which may differ during a run, and the simulation holds the input it computes
        // with.
        std::function<float()> ownValue, shownValue, runValue;
    };
    const Case cases[] = {
        {analog, "1007", "1093", "1.25", "5.00", [&] { return analog.m_fValue; },
         [&] { return analog.ShownValue(); }, [&] { return m_view->m_sim.m_fAnalogIn[0]; }},
        {high, "1003", "1007", "7", "700", [&] { return float(high.m_nValue); },
         [&] { return float(high.ShownValue()); }, [&] { return float(m_view->m_sim.m_nHSInputValue[0]); }},
    };
    // The same command starts the run here and ends it near the bottom of the test.
    m_view->OnSimulation();
    ASSERT_TRUE(m_view->m_bSimulate);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.block.m_strName);
        // The flag and the step count are taken anew for each block, because the comment typed at
        // the end of the pass before left a mark and an undo step.
        m_doc.SetModifiedFlag(false);
        const std::size_t steps = m_view->m_undoItems.m_snapshots.size();
        const float own = c.ownValue();
        QString shown;
        ScopedDialogScript script;
        script.Then(On<CItemListDlg>([&](CItemListDlg &dlg) {
            QListWidget &list = *dlg.List();
            const auto rows = list.findItems(QString::fromStdString(c.block.m_strName), Qt::MatchStartsWith);
            ASSERT_EQ(rows.size(), 1);
            rows.front()->setSelected(true);
            // The field is read before SetText; afterwards it would give back the typed text. The
            // value field's text is the run's value, which at this point still equals the block's
            // own.
            script.Then([&](QDialog &d) { shown = d.findChild<QLineEdit *>(c.valueField)->text(); })
                .SetText(c.valueField, c.typed)
                .Accept();
            Q_EMIT list.itemDoubleClicked(rows.front());
            dlg.accept();
        }));
        m_view->OnCommand(ID_BLOCK_LIST_ALL);
        // An empty queue shows that the property dialog opened and took its steps.
        EXPECT_EQ(script.PendingSteps(), 0u);
        EXPECT_EQ(shown.trimmed(), c.shown);
        const float typed = QString(c.typed).toFloat();
        EXPECT_FLOAT_EQ(c.runValue(), typed) << "the run computes with the typed value";
        EXPECT_FLOAT_EQ(c.shownValue(), typed) << "and the block shows it";
        EXPECT_FLOAT_EQ(c.ownValue(), own);
        EXPECT_EQ(m_view->m_undoItems.m_snapshots.size(), steps);
        EXPECT_FALSE(m_doc.IsModified());

        // A comment is the project's, run or not.
        ScopedDialogScript comment;
        comment.Then(On<CItemListDlg>([&](CItemListDlg &dlg) {
            QListWidget &list = *dlg.List();
            const auto rows = list.findItems(QString::fromStdString(c.block.m_strName), Qt::MatchStartsWith);
            ASSERT_EQ(rows.size(), 1);
            rows.front()->setSelected(true);
            // The list's own step is already running, so these go to the property dialog that the
            // signal below opens.
            comment.SetText(c.commentField, "gauge").Accept();
            Q_EMIT list.itemDoubleClicked(rows.front());
            dlg.accept();
        }));
        m_view->OnCommand(ID_BLOCK_LIST_ALL);
        EXPECT_EQ(c.block.m_strComment, "gauge");
        EXPECT_FLOAT_EQ(c.ownValue(), own);
        EXPECT_EQ(m_view->m_undoItems.m_snapshots.size(), steps + 1);
        EXPECT_TRUE(m_doc.IsModified());
    }
    m_view->OnSimulation();
    // After the run the blocks show their stored values again, and the typed 5.00 and 700 are
    // gone.
    EXPECT_FLOAT_EQ(analog.ShownValue(), 1.25f);
    EXPECT_EQ(high.ShownValue(), 7);
    EXPECT_EQ(m_view->m_sim.m_nHSInputSetting, (std::array<int, 2>{7, 1}));
}

TEST_F(DiagramDialogsTest, FindSelectsEachMatchScrollsToItAndSaysWhenNoneIsLeft)
{
    // The scroll range has to be recomputed after the page count changes, or scrolling to the
    // block at 2000 could be cut short.
    m_view->m_nPages = 8;
    m_view->UpdateScrollSizes();
    Add(ITEM_AND, "B01", 2000, "pump");
    Add(ITEM_INPUT, "I01", 100, "pump");
    Add(ITEM_OUTPUT, "Q01", 3000);
    m_view->horizontalScrollBar()->setValue(5);
    // Read back after setting, because a scroll bar limits the value to its range.
    const int horizontal = m_view->horizontalScrollBar()->value();

    ScopedDialogScript script;
    // By top the order is I01 at 100, B01 at 2000 and Q01 at 3000, which are indices 1, 0 and 2.
    // The steps form one queue for one dialog, so the search position carries over from one group
    // of checks to the next.
    script.SetText("1003", "I01").Click("1113").Then(On<CFindDlg>([&](CFindDlg &dlg) {
        EXPECT_EQ(m_view->m_selItems, std::deque<int>{1});
        EXPECT_TRUE(m_view->m_items.GetAt(1)->m_bSelected);
        EXPECT_EQ(dlg.NotFoundBox(), nullptr);
    }));
    // Switching to comments does not restart the search. I01 also has the comment pump but was the
    // last match, so the next one down is B01.
    script.Click("1013").SetText("1008", "pump").Click("1113").Then(On<CFindDlg>([&](CFindDlg &dlg) {
        EXPECT_EQ(m_view->m_selItems, std::deque<int>{0}) << "continues after the last match, by comment";
        EXPECT_FALSE(m_view->m_items.GetAt(1)->m_bSelected);
        EXPECT_EQ(m_view->m_nSelItems, 1);
        // The match's top goes to the middle of the viewport: its position times the zoom, less
        // half the viewport's height.
        const int expected = static_cast<int>(2000 * m_view->m_fZoom - m_view->viewport()->height() / 2);
        EXPECT_EQ(m_view->verticalScrollBar()->value(), expected);
        EXPECT_EQ(m_view->horizontalScrollBar()->value(), horizontal);
        EXPECT_EQ(dlg.NotFoundBox(), nullptr);
    }));
    // Below B01 there is just Q01, which has no comment, so the search runs out. The message is
    // modeless, and the find dialog goes on taking steps behind it.
    script.Click("1113").Then(On<CFindDlg>([&](CFindDlg &dlg) {
        ASSERT_NE(dlg.NotFoundBox(), nullptr);
        EXPECT_TRUE(dlg.NotFoundBox()->isVisible());
        EXPECT_FALSE(dlg.NotFoundBox()->isModal());
        EXPECT_EQ(dlg.NotFoundBox()->Text(), platform::LoadResString(IDS_FIND_NOT_FOUND));
        EXPECT_EQ(m_view->m_selItems, std::deque<int>{0}) << "a miss keeps the selection";
    }));
    // Upwards starts again at the bottom and goes up: the match it finds is its own, not what
    // the last match left selected.
    script.Then([&](QDialog &) {
        m_view->ClearSelection();
        m_view->InvalidateView();
    });
    // Choosing the other direction restarts the search at the end. Q01 does not match, so B01 is
    // the first hit from below although it was also the last match downwards. Continuing from that
    // match would have given I01.
    script.Click("1014").Click("1113").Then(On<CFindDlg>([&](CFindDlg &) {
        EXPECT_EQ(m_view->m_selItems, std::deque<int>{0}) << "upwards starts at the bottom";
        EXPECT_TRUE(m_view->m_items.GetAt(0)->m_bSelected);
    }));
    script.Click("1113").Then(On<CFindDlg>([&](CFindDlg &) {
        EXPECT_EQ(m_view->m_selItems, std::deque<int>{1}) << "and goes up from there";
    }));
    script.Click("2");
    m_view->OnCommand(ID_EDIT_FIND);
    EXPECT_EQ(script.PendingSteps(), 0u);
    EXPECT_EQ(script.Unfinished(), 0);
    m_view->m_bPanelMode = 1;
    EXPECT_FALSE(m_view->CommandStateOf(ID_EDIT_FIND)->enabled);
}

TEST_F(DiagramDialogsTest, PageCountConfirmsShrinkingAndStoresIntoItsOwnView)
{
    m_view->m_nPages = 5;
    Add(ITEM_AND, "B01", 40);
    Add(ITEM_AND, "B02", 1400); // page 3
    m_doc.SetModifiedFlag(false);
    m_view->OnCommand(ID_PAGE_COUNT);
    // The dialog is modeless: OnCommand returns with it open, so it is reached through the view
    // and driven directly.
    CPageCountDlg *dlg = m_view->PageCountDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(dlg->isModal());
    const QRect screen = dlg->screen()->availableGeometry();
    EXPECT_TRUE(screen.contains(dlg->frameGeometry().topLeft()));
    QComboBox &combo = *dlg->Combo();
    EXPECT_EQ(combo.currentText(), "5");

    {
        ScopedDialogScript script;
        QString asked;
        // This one step answers the first question. None is left for a second, which the check of
        // the pending steps below relies on.
        script.Then([&asked](QDialog &box) {
            asked = static_cast<CMessageBoxWindow &>(box).Text();
            box.reject();
        });
        // Position 0 is one page while B02 is on page 3, so the question opens inside this call
        // and its answer must already be queued.
        combo.setCurrentIndex(0);
        EXPECT_EQ(asked, platform::LoadResString(IDS_PAGES_IN_USE));
        EXPECT_EQ(combo.currentText(), "5") << "cancelled: back to the count at opening";
        combo.setCurrentIndex(3);
        EXPECT_EQ(script.PendingSteps(), 0u) << "four pages hold every block: no question";
        // Answers the question that the next line raises, since two pages are again fewer than the
        // three in use.
        script.Click("1");
        combo.setCurrentIndex(1);
        EXPECT_EQ(combo.currentText(), "2") << "confirmed";
    }
    // Another project becomes active before OK: the count still goes to the dialog's own view.
    CQuillPCDoc otherDoc;
    CQuillPCView other;
    other.SetDocument(&otherDoc);
    m_view->OnActivateView(true, &other, m_view.get());
    ASSERT_EQ(CQuillPCView::ActiveDiagramView(), &other);
    const std::size_t undoSteps = m_view->m_undoPages.m_snapshots.size();
    dlg->findChild<QPushButton *>("1")->click();
    EXPECT_EQ(m_view->m_nPages, 2);
    EXPECT_EQ(m_view->m_undoPages.m_snapshots.size(), undoSteps + 1);
    // The second view starts with one page and must still have it, although it was the active one
    // when OK was clicked.
    EXPECT_EQ(other.m_nPages, 1);
    EXPECT_TRUE(m_doc.IsModified()) << "the project file keeps the page count";
    EXPECT_FALSE(otherDoc.IsModified());
    // The other view is a local and is destroyed when the test ends, so the fixture's view is made
    // active again first.
    m_view->OnActivateView(true, m_view.get(), &other);

    // Running the command again replaces the dialog with a fresh one.
    m_view->OnCommand(ID_PAGE_COUNT);
    // The dialog is asked for again, because the earlier pointer belongs to the one that was
    // replaced.
    ASSERT_NE(m_view->PageCountDialog(), nullptr);
    EXPECT_EQ(m_view->PageCountDialog()->Combo()->currentText(), "2");
    // The highest page comes from the blocks and not from the stored count: B02 is still on page 3
    // though the diagram was cut to 2.
    EXPECT_EQ(m_view->PageCountDialog()->m_nHighestPage, 3);
}

TEST_F(DiagramDialogsTest, ProjectInformationKeepsEveryTextWithinItsBytesAndCodePage)
{
    // The project code page is shared state, so the value found here is put back in the last line.
    const platform::CodePage codePage = platform::ProjectCodePage();
    platform::SetProjectCodePage(platform::CodePage::Windows1252);
    Add(ITEM_AND, "B01");
    m_view->m_strProjectInfo[0] = "Old plant";
    m_doc.SetModifiedFlag(false);
    // Rendered before any text changes, for comparison with the same page once the new texts are
    // stored.
    const QImage before = m_view->RenderPrintPage(1, QSize(842, 595));

    QString refusal;
    ScopedDialogScript script;
    script.Then(On<CProjectInfoDlg>([](CProjectInfoDlg &dlg) {
        EXPECT_EQ(dlg.InfoEdit(0)->text(), "Old plant");
        EXPECT_EQ(dlg.findChild<QLineEdit *>("1019")->text(), "/");
        EXPECT_TRUE(dlg.findChild<QCheckBox *>("1302")->isChecked());
    }));
    // The edit takes the text back at once: 71 bytes are one more than the field allows, so it
    // shows its previous content.
    script.SetText("1298", QString(71, 'x')).Then(On<CProjectInfoDlg>([](CProjectInfoDlg &dlg) {
        EXPECT_EQ(dlg.InfoEdit(0)->text(), "Old plant") << "a 71st byte is refused";
    }));
    script.SetText("1298", "Water works").SetText("1010", QString(25, 'c')).SetText("1004", "2026-12-12");
    // The two characters outside the code page open a message box while this step is still
    // running, so the step that closes the box comes right after it in the queue.
    script.SetText("1008", QString::fromUtf8("Pump 水泵"));
    script.Then(CloseMessage(refusal));
    script.Then(On<CProjectInfoDlg>([](CProjectInfoDlg &dlg) {
        EXPECT_TRUE(dlg.InfoEdit(3)->text().isEmpty()) << "the description keeps its previous text";
        dlg.findChild<QCheckBox *>("1302")->setChecked(false);
        dlg.findChild<QLineEdit *>("1019")->setText("ignored");
    }));
    script.Click("1");
    m_view->OnCommand(ID_PROJECT_INFO);
    EXPECT_EQ(script.Unfinished(), 0);
    EXPECT_EQ(refusal, platform::LoadResString(IDS_TEXT_NOT_IN_CODE_PAGE).arg(QString::fromUtf8("水泵")));
    EXPECT_EQ(m_view->m_strProjectInfo[0], "Water works");
    // The control ids do not follow the order of the stored texts: 1298 is entry 0, 1008 entry 3,
    // 1010 entry 4 and 1004 entry 5.
    EXPECT_EQ(m_view->m_strProjectInfo[4], std::string(25, 'c'));
    EXPECT_EQ(m_view->m_strProjectInfo[5], "2026-12-12");
    EXPECT_EQ(m_view->m_strProjectInfo[3], "");
    EXPECT_EQ(m_view->m_bPrintHmi, 0);
    EXPECT_EQ(m_view->m_bPrintDiagram, 1);
    EXPECT_TRUE(m_doc.IsModified()) << "the information is saved beside the project";
    EXPECT_NE(m_view->RenderPrintPage(1, QSize(842, 595)), before) << "the title block shows the new texts";

    // Under the Simplified library a double-byte character counts two bytes, and Cancel stores
    // nothing.
    platform::SetProjectCodePage(platform::CodePage::Gbk);
    // 12 double-byte characters and one Latin letter make 12 * 2 + 1 = 25 bytes, exactly what this
    // field holds.
    const QString full = QString(12, QChar(0x6CF5)) + 'x';
    script.SetText("1010", full).SetText("1010", full + QChar(0x6CF5)).Then(On<CProjectInfoDlg>([&](CProjectInfoDlg &dlg) {
        EXPECT_EQ(dlg.InfoEdit(4)->text(), full) << "25 bytes fit, 27 do not";
    }));
    // Cancel, with the new 25 bytes in the field; entry 4 must keep the letters stored by the
    // first run.
    script.Click("2");
    m_doc.SetModifiedFlag(false);
    m_view->OnCommand(ID_PROJECT_INFO);
    EXPECT_EQ(m_view->m_strProjectInfo[4], std::string(25, 'c'));
    EXPECT_FALSE(m_doc.IsModified()) << "nothing changed";
    platform::SetProjectCodePage(codePage);
}

TEST_F(DiagramDialogsTest, CommentTableEditsInPlaceAndWritesBackByName)
{
    const platform::CodePage codePage = platform::ProjectCodePage();
    platform::SetProjectCodePage(platform::CodePage::Windows1252);
    Add(ITEM_INPUT, "I01", 40, "start");
    Add(ITEM_SPLIT, "101", 40, "102");
    Add(ITEM_AND, "B01", 40, "gate");
    Add(ITEM_OR, "B02", 40, "either");
    m_doc.SetModifiedFlag(false);
    const std::size_t steps = m_view->m_undoItems.m_snapshots.size();
    m_view->OnCommand(ID_COMMENT_TABLE);
    EXPECT_FALSE(m_doc.IsModified()) << "opening the table changes nothing";
    CCommentTableDlg *dlg = m_view->CommentTableDialog();
    ASSERT_NE(dlg, nullptr);
    // A comment typed as it was and OK: nothing changed, no step and no mark.
    Q_EMIT dlg->Grid()->cellDoubleClicked(1, 1);
    // The edit passes through another text and returns to the old one. Deciding by whether
    // something was typed would count this as a change; deciding by the resulting comment does
    // not.
    dlg->Editor()->setText("gat");
    dlg->Editor()->setText("gate");
    dlg->findChild<QPushButton *>("1")->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_FALSE(m_doc.IsModified()) << "OK without a change";
    EXPECT_EQ(m_view->m_undoItems.m_snapshots.size(), steps);

    m_view->OnCommand(ID_COMMENT_TABLE);
    dlg = m_view->CommentTableDialog();
    ASSERT_NE(dlg, nullptr);
    QTableWidget &grid = *dlg->Grid();
    QLineEdit &editor = *dlg->Editor();
    // Row 1 is B01, but in the view's list B01 has index 2, because the junction at index 1 gets
    // no row.
    ASSERT_EQ(grid.rowCount(), 3) << "junction halves are not listed";
    EXPECT_EQ(grid.item(1, 0)->text(), "B01");
    EXPECT_EQ(grid.item(1, 1)->text(), "gate");
    EXPECT_EQ(grid.horizontalHeaderItem(1)->text(), platform::LoadResString(IDS_TABLE_COMMENTS));

    Q_EMIT grid.cellDoubleClicked(1, 0);
    EXPECT_FALSE(editor.isVisible()) << "names are not edited";
    Q_EMIT grid.cellDoubleClicked(1, 1);
    ASSERT_TRUE(editor.isVisible());
    EXPECT_EQ(editor.text(), "gate");
    {
        QString refusal;
        ScopedDialogScript script;
        script.Then(CloseMessage(refusal));
        // Windows-1252 lacks this character, so the editor puts the old text back and opens a
        // message. That happens inside setText, which is why the closing step is queued first.
        editor.setText(QString::fromUtf8("门"));
        EXPECT_EQ(editor.text(), "gate");
        EXPECT_FALSE(refusal.isEmpty());
    }
    editor.setText("main gate");
    EXPECT_EQ(dlg->m_bModified, 1);
    // Moving to another cell closes the editor and copies its text into the grid. The block itself
    // stays as it was until OK.
    grid.setCurrentCell(2, 1);
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(grid.item(1, 1)->text(), "main gate") << "committed when another cell is chosen";
    EXPECT_EQ(m_view->m_items.GetAt(2)->m_strComment, "gate") << "nothing written before OK";

    // The close box asks: Cancel keeps the table, the second button drops the edits.
    {
        ScopedDialogScript script;
        // 2 is Cancel in the question, and 1323 below is the button that closes the table without
        // storing. The two answers are queued one at a time, each before its own close().
        script.Click("2");
        dlg->close();
        EXPECT_TRUE(dlg->isVisible());
        script.Click("1323");
        dlg->close();
        EXPECT_FALSE(dlg->isVisible());
    }
    EXPECT_EQ(m_view->m_items.GetAt(2)->m_strComment, "gate");

    // An edit is committed when the grid scrolls; Cancel then closes without asking or writing.
    m_view->OnCommand(ID_COMMENT_TABLE);
    dlg = m_view->CommentTableDialog();
    Q_EMIT dlg->Grid()->cellDoubleClicked(0, 1);
    dlg->Editor()->setText("dropped");
    // The signal is sent by hand, without a real scroll. An editor left open would stay in place
    // while the rows move under it.
    Q_EMIT dlg->Grid()->verticalScrollBar()->valueChanged(1);
    EXPECT_FALSE(dlg->Editor()->isVisible());
    EXPECT_EQ(dlg->Grid()->item(0, 1)->text(), "dropped");
    {
        // A script without steps, used to record dialogs: unlike the close box, Cancel must open
        // none.
        ScopedDialogScript script;
        dlg->findChild<QPushButton *>("2")->click();
        EXPECT_TRUE(script.Dialogs().isEmpty()) << "nothing asked";
    }
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(m_view->m_items.GetAt(0)->m_strComment, "start");

    m_view->OnCommand(ID_COMMENT_TABLE);
    dlg = m_view->CommentTableDialog();
    QTableWidget &grid2 = *dlg->Grid();
    Q_EMIT grid2.cellDoubleClicked(2, 1);
    // The double click on row 0 that follows commits this text to row 2, so both rows hold an edit
    // when the table closes.
    dlg->Editor()->setText("one of two");
    Q_EMIT grid2.cellDoubleClicked(0, 1);
    dlg->Editor()->setText("begin");
    // B02 is deleted and a new block takes its name while the table is open; I01 is edited
    // elsewhere: OK writes only what was typed, to the blocks named so now.
    const int undoSteps = static_cast<int>(m_view->m_undoItems.m_snapshots.size());
    m_view->m_items.GetAt(0)->m_strComment = "begin";
    // The new B02 lands at index 3 again but is another block. The edited row reaches it by name,
    // so the text typed for the deleted block replaces its comment.
    m_view->m_items.RemoveAt(3);
    Add(ITEM_OR, "B02", 40, "new");
    {
        ScopedDialogScript script;
        // Answers the close box's question with OK, which stores the edits before the table
        // closes.
        script.Click("1");
        dlg->close();
    }
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(m_view->m_items.GetAt(0)->m_strComment, "begin");
    EXPECT_EQ(m_view->m_items.GetAt(1)->m_strComment, "102");
    EXPECT_EQ(m_view->m_items.GetAt(2)->m_strComment, "gate") << "B01's untouched row wrote nothing";
    EXPECT_EQ(m_view->m_items.GetAt(3)->m_strComment, "one of two");
    EXPECT_EQ(static_cast<int>(m_view->m_undoItems.m_snapshots.size()), undoSteps + 1) << "one undo step for the written comments";
    platform::SetProjectCodePage(codePage);
}

// As in a spreadsheet: typing on a selected row starts the edit of its comment with what was
// typed, Enter commits the cell and keeps the table open, Escape drops the edit; OK then writes.
// Keys and clicks as the window system delivers them to the widget.
void KeyClick(QWidget &widget, int key, const QString &text = {})
{
    // sendEvent is synchronous, so the widget has handled the press before the release is sent.
    // The text goes along with the key code because an edit inserts the event's text.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, text);
    QApplication::sendEvent(&widget, &release);
}

// Typing goes where the focus is, as it moves: the first key may open an editor that takes the
// rest.
void KeyClicks(QWidget &widget, const QString &text)
{
    // Meant for Latin letters and blanks: a letter's key code is counted from A, so g gives Key_G,
    // and any other character is sent as Key_Space with its own text. If nothing in the window has
    // the focus, the key goes to the widget passed in.
    for (const QChar c : text) {
        QWidget *focus = widget.window()->focusWidget();
        QWidget &target = focus ? *focus : widget;
        KeyClick(target, c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - 'A') : Qt::Key_Space, QString(c));
    }
}

void MouseClick(QWidget &widget, QPoint at)
{
    // The point is in the widget's own coordinates, and the global one is derived from it. For a
    // table pass the viewport, which is the widget that receives the mouse.
    QMouseEvent press(QEvent::MouseButtonPress, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget.mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(&widget, &release);
}

TEST_F(DiagramDialogsTest, CommentTableTakesTypingAndEnterWithoutClosing)
{
    Add(ITEM_INPUT, "I01", 40, "start");
    Add(ITEM_AND, "B01", 40, "gate");
    Add(ITEM_OR, "B02", 40, "either");
    m_view->OnCommand(ID_COMMENT_TABLE);
    CCommentTableDlg *dlg = m_view->CommentTableDialog();
    ASSERT_NE(dlg, nullptr);
    QTableWidget &grid = *dlg->Grid();
    QLineEdit &editor = *dlg->Editor();
    // KeyClicks asks the window for its focus widget, so the grid must have the focus before
    // typing starts. Processing the events lets the activation take effect.
    dlg->activateWindow();
    grid.setFocus();
    QApplication::processEvents();

    // A click on B01's name selects its row; typing there edits its comment.
    MouseClick(*grid.viewport(), grid.visualItemRect(grid.item(1, 0)).center());
    ASSERT_EQ(grid.currentRow(), 1);
    // The first letter opens the editor, which then receives the rest. Typing replaces the old
    // text, whereas a double click opens the editor with that text in it.
    KeyClicks(grid, "Main gate");
    ASSERT_TRUE(editor.isVisible()) << "typing starts the edit";
    EXPECT_EQ(editor.text(), "Main gate") << "the typed text replaces the comment";
    // In a dialog Enter usually triggers the default button, so the key has to be used up by the
    // edit for the table to stay open.
    KeyClick(editor, Qt::Key_Return, "\r");
    EXPECT_TRUE(dlg->isVisible()) << "Enter stays in the table";
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(grid.item(1, 1)->text(), "Main gate") << "Enter commits the cell";

    // Escape drops an edit and keeps the table too.
    grid.setCurrentCell(2, 1);
    KeyClicks(grid, "x");
    ASSERT_TRUE(editor.isVisible());
    // Escape usually rejects a dialog; here it may end just the edit, and row 2 keeps its old
    // comment.
    KeyClick(editor, Qt::Key_Escape, "\x1b");
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(grid.item(2, 1)->text(), "either");

    dlg->findChild<QPushButton *>("1")->click();
    EXPECT_FALSE(dlg->isVisible());
    EXPECT_EQ(m_view->m_items.GetAt(1)->m_strComment, "Main gate");
    EXPECT_EQ(m_view->m_items.GetAt(2)->m_strComment, "either");
}

// Until the grid holds more rows than it shows, the comment column reaches to the grid's edge;
// from then on it leaves the vertical scroll bar its room. Neither way does the grid scroll
// sideways.
TEST_F(DiagramDialogsTest, CommentColumnLeavesRoomForTheScrollBarOnceTheGridScrolls)
{
    // Keeps the comment column's width by number of blocks, so the two passes can be compared
    // after the loop.
    std::map<int, int> widths;
    for (const int blocks : {commenttable::kRowsShown - 1, commenttable::kRowsShown}) {
        // Starts from an empty list, so the number of rows equals the number of blocks added in
        // this pass.
        m_view->m_items.RemoveAll();
        for (int i = 0; i < blocks; ++i)
            Add(ITEM_AND, "B" + std::to_string(10 + i));
        m_view->OnCommand(ID_COMMENT_TABLE);
        CCommentTableDlg *dlg = m_view->CommentTableDialog();
        ASSERT_NE(dlg, nullptr);
        QApplication::processEvents();
        const QTableWidget &grid = *dlg->Grid();
        widths[blocks] = grid.columnWidth(1);
        // Scrolling begins at kRowsShown blocks, and one block fewer still fits without it.
        EXPECT_EQ(grid.verticalScrollBar()->maximum() > 0, blocks >= commenttable::kRowsShown) << blocks;
        EXPECT_EQ(grid.horizontalScrollBar()->maximum(), 0) << blocks << " blocks: the comments are cut";
        EXPECT_GT(grid.columnWidth(1), grid.columnWidth(0)) << blocks;
        dlg->close();
    }
    EXPECT_EQ(widths[commenttable::kRowsShown - 1] - widths[commenttable::kRowsShown], 20);
    // The arguments are the grid's width, the name column's width and the number of blocks. 400 -
    // 100 - 10 gives 290 for 13 blocks; 14 take a further 20 for the scroll bar. Where no room is
    // left the result is 0 and not negative.
    EXPECT_EQ(commenttable::CommentColumnWidth(400, 100, 13), 290);
    EXPECT_EQ(commenttable::CommentColumnWidth(400, 100, 14), 270);
    EXPECT_EQ(commenttable::CommentColumnWidth(100, 100, 14), 0);
}

// The diagram-wide dialogs and the text entry speak the language of the library in use, their
// buttons included.
TEST_F(DiagramDialogsTest, ButtonsAndLabelsComeFromTheTemplateInEachLibrary)
{
    using Factory = std::function<std::unique_ptr<QDialog>()>;
    // Functions that build the dialogs and not finished ones, because the texts are compared on a
    // dialog built anew under each library.
    const std::vector<std::pair<int, Factory>> dialogs = {
        {IDD_TEXT_ENTRY, [] { return std::make_unique<CTextEntryDlg>(); }},
        {IDD_ITEM_LIST, [] { return std::make_unique<CItemListDlg>(); }},
        {IDD_PAGE_COUNT, [this] { return std::make_unique<CPageCountDlg>(m_view.get()); }},
        {IDD_PROJECT_INFO, [this] { return std::make_unique<CProjectInfoDlg>(m_view.get()); }},
        {IDD_COMMENT_TABLE, [this] { return std::make_unique<CCommentTableDlg>(m_view.get()); }},
    };
    for (const char *library : {"FBDsrc_Simplified.dll", "FBDsrc_Traditional.dll", "FBDsrc.dll"}) {
        // The current library is shared state. FBDsrc.dll is last in the list, so it is the one in
        // use when the loop ends.
        ASSERT_TRUE(platform::LoadCurrentLibrary(platform::DefaultInstallDir(), library));
        for (const auto &[templateId, make] : dialogs) {
            const auto texts = platform::CurrentLibrary().LoadDialog(templateId);
            ASSERT_TRUE(texts) << library << " " << templateId;
            const std::unique_ptr<QDialog> dlg = make();
            const std::string where = std::string(library) + " " + std::to_string(templateId);
            EXPECT_EQ(dlg->windowTitle(), texts->caption) << where;
            for (const int button : {IDOK, IDCANCEL}) {
                // A template may lack one of the buttons, and then there is no text to compare.
                if (!texts->HasControl(button))
                    continue;
                const auto *pushButton = dlg->findChild<QPushButton *>(QString::number(button));
                ASSERT_NE(pushButton, nullptr) << where << " button " << button;
                EXPECT_EQ(pushButton->text(), texts->Control(button)) << where << " button " << button;
            }
        }
        const CTextEntryDlg entry;
        bool labelled = false;
        // A label counts when it is the buddy of the edit and also has the template's text, so a
        // right text beside the wrong field does not pass.
        for (const QLabel *label : entry.findChildren<QLabel *>())
            labelled = labelled || (label->buddy() == entry.findChild<QLineEdit *>(QString::number(IDC_TEXT_ENTRY)) &&
                                    label->text() == app::DialogControlText(IDD_TEXT_ENTRY, IDC_TEXT_ENTRY));
        EXPECT_TRUE(labelled) << library;
    }
}

// The row that looks chosen is the row whose text shows: on opening, with the focus in the list,
// no row is current or selected and no text shows; the first arrow key chooses and shows one.
TEST_F(DiagramDialogsTest, BlockListOpensWithNoRowLookingChosen)
{
    Add(ITEM_INPUT, "I01");
    Add(ITEM_AND, "B01");
    ScopedDialogScript script;
    script.Then(On<CItemListDlg>([&](CItemListDlg &dlg) {
        QListWidget &list = *dlg.List();
        auto &detail = *dlg.findChild<QPlainTextEdit *>(QString::number(IDC_ITEM_DETAIL));
        // A widget has the focus only in the active window, so the dialog is activated and the
        // events are processed before hasFocus is asked.
        QApplication::setActiveWindow(&dlg);
        list.setFocus(Qt::TabFocusReason);
        QApplication::processEvents();
        ASSERT_TRUE(list.hasFocus());
        EXPECT_EQ(list.currentRow(), -1);
        EXPECT_TRUE(list.selectedItems().isEmpty());
        EXPECT_TRUE(detail.toPlainText().isEmpty());

        // With no current row the arrow key has to choose one. Which row that is stays open here;
        // the current row, the selected row and the shown text must agree.
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
        QApplication::sendEvent(&list, &down);
        ASSERT_EQ(list.selectedItems().size(), 1);
        const int row = list.row(list.selectedItems().front());
        EXPECT_EQ(list.currentRow(), row);
        EXPECT_EQ(detail.toPlainText(), blocklist::DetailText(dlg.m_rows[static_cast<std::size_t>(row)]));
        dlg.accept();
    }));
    m_view->OnCommand(ID_BLOCK_LIST_ALL);
    EXPECT_EQ(script.PendingSteps(), 0u);
}
