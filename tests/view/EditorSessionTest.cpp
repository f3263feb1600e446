// A user's session with the whole program: a new project, blocks from the palettes, a wire,
// undo, all through the main frame's commands and mouse events on the project window's view.
#include "app/AppGlobals.h"
#include "app/AppResources.h"
#include "app/ChildFrame.h"
#include "app/MessageDlg.h"
#include "app/DocTemplate.h"
#include "app/MainFrame.h"
#include "app/ModelSelectDlg.h"
#include "app/QuillPCApp.h"
#include "app/QuillPCDoc.h"
#include "dialogs/PageCountDlg.h"
#include "dialogs/OperandDlgs.h"
#include "platform/DialogRunner.h"
#include "platform/Settings.h"
#include "model/ItemType.h"
#include "res/resource.h"
#include "support/DialogsSeen.h"
#include "support/EditProject.h"
#include "support/WindowMouse.h"
#include "view/PrintJob.h"
#include "view/QuillPCView.h"

#include "FrameSession.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QMouseEvent>
#include <QHash>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStyleHints>
#include <QStatusBar>
#include <QToolBar>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

void Click(QWidget *target, QPoint at)
{
    for (QEvent::Type type : {QEvent::MouseMove, QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, QPointF(at), target->mapToGlobal(QPointF(at)), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(target, &event);
    }
}

} // namespace

TEST(EditorSession, PlaceFromThePalettesWireAndUndoThroughTheMainFrame)
{
    // Start-up moves into the install directory; the tests after this one expect to stay put.
    struct RestoreDirectory
    {
        QString path = QDir::currentPath();
        ~RestoreDirectory() { QDir::setCurrent(path); }
    } restore;
    platform::ScopedTestSettings settings;
    platform::ScopedDialogScript script;
    CQuillPCApp app;
    ASSERT_TRUE(app.InitInstance({}, false));
    CMainFrame *frame = app.MainFrame();
    ASSERT_NE(frame, nullptr);
    frame->resize(1400, 1000);
    frame->show();

    script.Then([](QDialog &d) { static_cast<CModelSelectDlg &>(d).ModelCombo()->setCurrentIndex(0); }).Accept();
    app.OnFileNewModel();
    QApplication::processEvents();
    ASSERT_EQ(g_pDocTemplate->GetDocuments().size(), 1u);
    CQuillPCView *view = g_pDocTemplate->ActiveView();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(CQuillPCView::ActiveDiagramView(), view) << "the project window's activation reached the view";
    EXPECT_TRUE(frame->m_wndDiagramBar->isVisible());

    // The I/O palette: its default tool is the digital input.
    QAction &io = frame->Commands().Action(ID_PALETTE_IO);
    io.trigger();
    EXPECT_TRUE(frame->m_wndIoPalette->isVisible());
    EXPECT_TRUE(io.isChecked());
    const auto client = [&](int px, int py) {
        const view::Pt c = view->Mapping().PageToClient(px, py);
        return QPoint(c.x + 1, c.y + 1);
    };
    Click(view->viewport(), client(100, 100));
    frame->Commands().Action(ID_TOOL_OUTPUT).trigger();
    Click(view->viewport(), client(400, 100));
    ASSERT_EQ(view->m_items.GetCount(), 2);
    EXPECT_EQ(view->m_items[0]->m_strName, "I01");
    EXPECT_EQ(view->m_items[1]->m_strName, "Q01");

    // The wire tool from the diagram bar joins the input's output to the output's input.
    frame->Commands().Action(ID_TOOL_WIRE).trigger();
    EXPECT_FALSE(frame->m_wndIoPalette->isVisible());
    const CPinInfo &out = view->m_pins[0];
    const CPinInfo &in = view->m_pins[2];
    Click(view->viewport(), client(out.m_nX, out.m_nY));
    Click(view->viewport(), client(in.m_nX, in.m_nY));
    ASSERT_EQ(view->m_wires.GetCount(), 1);
    EXPECT_TRUE(view->GetDocument()->IsModified());

    QAction &undo = frame->Commands().Action(ID_EDIT_UNDO);
    EXPECT_TRUE(undo.isEnabled());
    undo.trigger();
    EXPECT_EQ(view->m_wires.GetCount(), 0);
    frame->Commands().Action(ID_EDIT_REDO).trigger();
    EXPECT_EQ(view->m_wires.GetCount(), 1);

    frame->Commands().Action(ID_TOOL_POINTER).trigger();
    // The working directory is the install directory now: the picture goes elsewhere.
    frame->grab().save(QDir::temp().filePath("editor_session.png"));
}

namespace {

// The modes in which a project's commands stand still, each set and cleared again.
struct BlockingMode
{
    const char *name;
    int CQuillPCView::*flag;
};
constexpr BlockingMode kSimulatingOrOnline[] = {{"simulating", &CQuillPCView::m_bSimulate},
                                                {"online", &CQuillPCView::m_bOnline}};

} // namespace

TEST_F(FrameSession, PrintAndPreviewRunFromTheFrameExceptWhileSimulatingOrOnline)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.path().toLocal8Bit());
    printing::SetDefaultPrinterOverride(false);
    const auto restore = qScopeGuard([&] {
        printing::SetDefaultPrinterOverride(std::nullopt);
        qputenv("HOME", oldHome);
    });
    platform::CCommandRegistry &commands = m_frame->Commands();

    EXPECT_TRUE(Enabled(ID_FILE_PRINT));
    EXPECT_TRUE(Enabled(ID_FILE_PRINT_PREVIEW));
    {
        // Without a printer the print dialog names a PDF file after the project.
        platform::ScopedDialogScript script;
        script.Accept();
        ASSERT_TRUE(commands.Execute(ID_FILE_PRINT));
        ASSERT_EQ(script.Dialogs().size(), 1);
        EXPECT_TRUE(script.Dialogs()[0].startsWith("QPrintDialog")) << script.Dialogs()[0].toStdString();
    }
    QFile pdf(QDir(home.path()).filePath(m_doc->GetTitle() + ".pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly)) << pdf.fileName().toStdString();
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
    {
        printing::SetDefaultPrinterOverride(true);
        platform::ScopedDialogScript script;
        script.Accept();
        ASSERT_TRUE(commands.Execute(ID_FILE_PRINT_PREVIEW));
        ASSERT_EQ(script.Dialogs().size(), 1);
        EXPECT_TRUE(script.Dialogs()[0].startsWith("QPrintPreviewDialog")) << script.Dialogs()[0].toStdString();
        EXPECT_EQ(m_frame->m_bPrintPreview, 0);
    }

    for (const BlockingMode &mode : kSimulatingOrOnline) {
        SCOPED_TRACE(mode.name);
        m_view->*mode.flag = 1;
        platform::ScopedDialogScript script;
        for (int id : {ID_FILE_PRINT, ID_FILE_PRINT_PREVIEW}) {
            EXPECT_FALSE(Enabled(id)) << id;
            EXPECT_FALSE(commands.Execute(id)) << id;
        }
        EXPECT_TRUE(script.Dialogs().isEmpty());
        m_view->*mode.flag = 0;
    }
    EXPECT_TRUE(Enabled(ID_FILE_PRINT));
}

TEST_F(FrameSession, ChangeModelRunsFromTheFrameWhenTheProjectStandsStill)
{
    EXPECT_TRUE(Enabled(ID_SELECT_MODEL));
    for (const BlockingMode &mode : kSimulatingOrOnline) {
        m_view->*mode.flag = 1;
        EXPECT_FALSE(Enabled(ID_SELECT_MODEL)) << mode.name;
        m_view->*mode.flag = 0;
    }
    // On the front panel only its first LCD screen allows the change.
    m_view->m_bPanelMode = 1;
    m_view->m_panel.m_nLcdScreen = 2;
    EXPECT_FALSE(Enabled(ID_SELECT_MODEL));
    m_view->m_panel.m_nLcdScreen = 1;
    EXPECT_TRUE(Enabled(ID_SELECT_MODEL));
    m_view->m_bPanelMode = 0;

    const int before = m_doc->m_nModel;
    ASSERT_FALSE(m_doc->IsModified());
    {
        // The empty diagram fits every model: the last one offered is another than the first.
        platform::ScopedDialogScript script;
        script
            .Then([](QDialog &d) {
                QComboBox *combo = static_cast<CModelSelectDlg &>(d).ModelCombo();
                ASSERT_GE(combo->count(), 2);
                combo->setCurrentIndex(combo->count() - 1);
            })
            .Accept();
        ASSERT_TRUE(m_frame->Commands().Execute(ID_SELECT_MODEL));
        ASSERT_EQ(script.Dialogs().size(), 1);
    }
    EXPECT_NE(m_doc->m_nModel, before);
    ASSERT_NE(m_doc->m_pModel, nullptr);
    EXPECT_EQ(m_doc->m_pModel->m_nIndex, m_doc->m_nModel);
    const QString name = app::ToDisplayText(m_doc->m_pModel->m_strName);
    ASSERT_FALSE(name.isEmpty());
    EXPECT_TRUE(m_frame->PaneText(4).endsWith(name)) << m_frame->PaneText(4).toStdString();
    EXPECT_TRUE(m_doc->IsModified());
}

namespace {

// Counts the paints of the widgets it watches.
class PaintCounter : public QObject
{
public:
    explicit PaintCounter(std::initializer_list<QWidget *> widgets)
    {
        for (QWidget *w : widgets) {
            w->installEventFilter(this);
            m_counts[w] = 0;
        }
    }
    int Count(QWidget *w) const { return m_counts.value(w); }
    void Reset()
    {
        for (auto it = m_counts.begin(); it != m_counts.end(); ++it)
            it.value() = 0;
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType())
            ++m_counts[static_cast<QWidget *>(watched)];
        return false;
    }

private:
    QHash<QWidget *, int> m_counts;
};

} // namespace

// A zoom step draws the diagram again and sets the frame's bars as its flags say, but leaves the
// menu, the tool bars and the status bar as they are drawn.
TEST_F(FrameSession, AZoomStepDrawsTheDiagramAndLeavesTheFramesBars)
{
    QWidget *viewport = m_view->viewport();
    QWidget *const bars[] = {m_frame->menuBar(), m_frame->m_wndToolBar, m_frame->m_wndDiagramBar,
                             m_frame->m_wndStatusBar};
    PaintCounter paints{viewport, bars[0], bars[1], bars[2], bars[3]};
    const auto settle = [] {
        for (int i = 0; i < 3; ++i)
            QApplication::processEvents();
    };
    settle();
    for (const bool in : {true, false}) {
        paints.Reset();
        if (in)
            m_view->OnZoomIn();
        else
            m_view->OnZoomOut();
        settle();
        EXPECT_GE(paints.Count(viewport), 1) << in;
        for (QWidget *bar : bars)
            EXPECT_EQ(paints.Count(bar), 0) << bar->objectName().toStdString() << " " << in;
    }

    // A palette the flags show but that was hidden comes back with the frame's painting.
    m_frame->m_bLogicPaletteVisible = 1;
    m_frame->m_wndLogicPalette->hide();
    m_view->OnZoomIn();
    EXPECT_TRUE(m_frame->m_wndLogicPalette->isVisible());
}

// Diagram > Pages sets four pages; copying and pasting a block keeps them, and Undo takes back the
// paste and then the page count, in the order they were made.
TEST_F(FrameSession, APasteKeepsThePageCountTheUserSet)
{
    const view::Pt c = m_view->Mapping().PageToClient(400, 100);
    m_frame->Commands().Action(ID_TOOL_OUTPUT).trigger();
    Click(m_view->viewport(), QPoint(c.x + 1, c.y + 1));
    m_frame->Commands().Action(ID_TOOL_POINTER).trigger();
    ASSERT_EQ(m_view->m_items.GetCount(), 1);

    m_frame->Commands().Action(ID_PAGE_COUNT).trigger();
    CPageCountDlg *dlg = m_view->PageCountDialog();
    ASSERT_NE(dlg, nullptr);
    dlg->Combo()->setCurrentIndex(3);
    dlg->findChild<QPushButton *>("1")->click();
    ASSERT_EQ(m_view->m_nPages, 4);

    m_frame->Commands().Action(ID_EDIT_SELECT_ALL).trigger();
    m_frame->Commands().Action(ID_EDIT_COPY).trigger();
    m_frame->Commands().UpdateAll();
    QAction &paste = m_frame->Commands().Action(ID_EDIT_PASTE);
    ASSERT_TRUE(paste.isEnabled());
    paste.trigger();
    ASSERT_EQ(m_view->m_items.GetCount(), 2);
    EXPECT_EQ(m_view->m_nPages, 4) << "the paste keeps the pages set";

    QAction &undo = m_frame->Commands().Action(ID_EDIT_UNDO);
    undo.trigger();
    EXPECT_EQ(m_view->m_items.GetCount(), 1);
    EXPECT_EQ(m_view->m_nPages, 4) << "undoing the paste leaves the page count";
    undo.trigger();
    EXPECT_EQ(m_view->m_nPages, 1) << "the next undo takes the page count back";
    m_frame->Commands().Action(ID_EDIT_REDO).trigger();
    m_frame->Commands().Action(ID_EDIT_REDO).trigger();
    EXPECT_EQ(m_view->m_nPages, 4);
    EXPECT_EQ(m_view->m_items.GetCount(), 2);
}

// The page pane shows the page clicked on the active project's diagram: a new project shows its
// first page, and going back to the first project shows its page again.
TEST_F(FrameSession, ThePagePaneBelongsToTheActiveProject)
{
    m_view->m_nPages = 3;
    m_view->UpdateScrollSizes();
    QApplication::processEvents();
    m_view->verticalScrollBar()->setValue(m_view->verticalScrollBar()->maximum());
    const view::Pt c = m_view->Mapping().PageToClient(500, 2 * 680 + 100);
    Click(m_view->viewport(), QPoint(c.x + 1, c.y + 1));
    EXPECT_EQ(m_frame->PaneText(5), "Page: 3");

    {
        platform::ScopedDialogScript script;
        script.Then([](QDialog &d) { static_cast<CModelSelectDlg &>(d).ModelCombo()->setCurrentIndex(0); })
            .Accept();
        m_frame->Commands().Action(ID_FILE_NEW_MODEL).trigger();
        QApplication::processEvents();
    }
    ASSERT_EQ(g_pDocTemplate->GetCount(), 2);
    ASSERT_NE(g_pDocTemplate->ActiveView(), m_view);
    EXPECT_EQ(m_frame->PaneText(5), "Page: 1") << "the new project's own page";

    m_doc->GetFrame()->ActivateFrame();
    QApplication::processEvents();
    ASSERT_EQ(g_pDocTemplate->ActiveView(), m_view);
    EXPECT_EQ(m_frame->PaneText(5), "Page: 3");
}

// The page pane names the page in view: scrolling down the pages steps it on, a click names the
// page clicked, and when Undo takes the page count back to one page, the pane names page 1 again.
TEST_F(FrameSession, ThePagePaneFollowsThePageInView)
{
    // Every paint of the view runs to its end: a pane written from inside it would repaint the
    // status bar under the view's own paint, which Qt reports and which leaves the view black.
    static QStringList paintWarnings;
    paintWarnings.clear();
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            if (text.contains(QLatin1String("paint"), Qt::CaseInsensitive))
                paintWarnings << text;
        });
    const auto restore = qScopeGuard([previous] { qInstallMessageHandler(previous); });
    const auto painted = [this] {
        QApplication::processEvents();
        m_view->viewport()->repaint();
        QApplication::processEvents();
    };
    m_frame->Commands().Action(ID_PAGE_COUNT).trigger();
    CPageCountDlg *dlg = m_view->PageCountDialog();
    ASSERT_NE(dlg, nullptr);
    dlg->Combo()->setCurrentIndex(2);
    dlg->findChild<QPushButton *>("1")->click();
    ASSERT_EQ(m_view->m_nPages, 3);
    painted();
    EXPECT_EQ(m_frame->PaneText(5), "Page: 1");

    // As the user drags the scroll bar: the page that fills most of the view is named.
    QScrollBar *bar = m_view->verticalScrollBar();
    const int pageHeight = m_view->Mapping().PageToClient(0, 680).y - m_view->Mapping().PageToClient(0, 0).y;
    ASSERT_LT(pageHeight, m_view->viewport()->height()) << "more than one page shows at once";
    bar->setValue(m_view->Mapping().PageToClient(0, 680 + 340).y + bar->value() -
                  m_view->viewport()->height() / 2);
    painted();
    EXPECT_EQ(m_frame->PaneText(5), "Page: 2");
    bar->setValue(bar->maximum());
    painted();
    EXPECT_EQ(m_frame->PaneText(5), "Page: 3");

    // A click on the page above, still partly in view, names that page; repaints keep it.
    const view::Pt above = m_view->Mapping().PageToClient(500, 680 + 670);
    ASSERT_GT(above.y, 0);
    Click(m_view->viewport(), QPoint(above.x, above.y));
    painted();
    EXPECT_EQ(m_frame->PaneText(5), "Page: 2");

    // The diagram replaced by one of a single page: no page 2 or 3 to name.
    m_frame->Commands().Action(ID_EDIT_UNDO).trigger();
    ASSERT_EQ(m_view->m_nPages, 1);
    painted();
    EXPECT_EQ(m_frame->PaneText(5), "Page: 1");
    // A click on the ground below the only page names no page the diagram lacks.
    const view::Pt below = m_view->Mapping().PageToClient(500, 680 + 40);
    ASSERT_LT(below.y, m_view->viewport()->height());
    Click(m_view->viewport(), QPoint(below.x, below.y));
    painted();
    EXPECT_EQ(m_frame->PaneText(5), "Page: 1");
    m_frame->Commands().Action(ID_EDIT_REDO).trigger();
    painted();
    EXPECT_EQ(m_frame->PaneText(5), "Page: 1") << "back at the top, the first page is in view";
    EXPECT_TRUE(paintWarnings.isEmpty()) << paintWarnings.join('\n').toStdString();
}

// The Find window steps aside from the block it found, which it would otherwise cover in the
// middle of the view where the search scrolls it.
TEST_F(FrameSession, FindLeavesTheBlockItFoundInSight)
{
    m_view->m_nPages = 4;
    AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 500, 1500);
    m_view->UpdateScrollSizes();
    QRect covered;
    QRect window;
    QRect block;
    platform::ScopedDialogScript script;
    script.Then([&](QDialog &dialog) {
        // Over the middle of the view, where the window opens on a screen as large as the frame.
        const QPoint middle = m_view->viewport()->mapToGlobal(m_view->viewport()->rect().center());
        dialog.move(middle - QPoint(dialog.frameGeometry().width() / 2, dialog.frameGeometry().height() / 2));
        covered = dialog.frameGeometry();
    });
    script.SetText(QString::number(IDC_FIND_WHAT), "Q01").Click(QString::number(IDC_FIND_NEXT));
    script.Then([&](QDialog &dialog) {
        window = dialog.frameGeometry();
        const view::Pt topLeft = m_view->Mapping().PageToClient(500, 1500);
        const view::Pt bottomRight = m_view->Mapping().PageToClient(560, 1560);
        block = QRect(m_view->viewport()->mapToGlobal(QPoint(topLeft.x, topLeft.y)),
                      m_view->viewport()->mapToGlobal(QPoint(bottomRight.x, bottomRight.y)));
    });
    script.Click(QString::number(IDCANCEL));
    m_frame->Commands().Action(ID_EDIT_FIND).trigger();
    EXPECT_EQ(script.Unfinished(), 0);
    ASSERT_EQ(m_view->m_selItems.size(), 1u) << "found";
    ASSERT_TRUE(covered.intersects(block)) << "the window stood over the place the block was scrolled to";
    EXPECT_FALSE(window.intersects(block));
    EXPECT_FALSE(window.intersects(block.adjusted(0, -12, 0, 0))) << "nor over its name";
}

// Zoomed in and scrolled, the view below the frame's menu and tool bars is painted down to its last
// row: what the window shows of the view is what the view paints on its own, blocks and the wire
// between them in the lowest rows included.
TEST_F(FrameSession, TheViewBelowTheBarsIsPaintedToItsLastRowAtEveryZoomAndScroll)
{
    QWidget *viewport = m_view->viewport();
    const QPoint place = viewport->mapTo(m_frame, QPoint(0, 0));
    ASSERT_GT(place.y(), 40) << "the view starts below the menu and the tool bars";
    // On the second page, so that every zoom can scroll it to the view's bottom edge.
    m_view->m_nPages = 2;
    AddTestBlock(*m_view, ITEM_INPUT, "I01", 100, 1000);
    AddTestBlock(*m_view, ITEM_OUTPUT, "Q01", 700, 1000);
    AddTestWire(*m_view, "I01", "0", "Q01", "1"); // level at page y 1030
    for (const int zoomIns : {1, 3, 5}) {
        m_view->OnZoomReset();
        for (int i = 0; i < zoomIns; ++i)
            m_view->OnZoomIn();
        QApplication::processEvents();
        m_view->UpdateScrollSizes();
        QApplication::processEvents(); // the scroll bars come and go
        const int ch = viewport->height();
        // The wire runs 12 pixels above the view's bottom edge, its blocks reach below it.
        for (const int above : {12, 40}) {
            SCOPED_TRACE(testing::Message() << "zoom " << m_view->m_fZoom << ", wire " << above << " px above the edge");
            QScrollBar *v = m_view->verticalScrollBar();
            QScrollBar *h = m_view->horizontalScrollBar();
            h->setValue(h->value() + m_view->Mapping().PageToClient(400, 1030).x - viewport->width() / 2);
            v->setValue(v->value() + m_view->Mapping().PageToClient(400, 1030).y - (ch - above));
            const view::Pt wire = m_view->Mapping().PageToClient(400, 1030);
            ASSERT_EQ(wire.y, ch - above) << "scrolled to the wire";

            const QImage own = viewport->grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QImage shown =
                m_frame->grab().toImage().convertToFormat(QImage::Format_RGB32).copy(QRect(place, viewport->size()));
            ASSERT_EQ(own.size(), shown.size());
            EXPECT_EQ(own.pixel(wire.x, wire.y), qRgb(0, 0, 0)) << "the view paints the wire";
            int differ = 0;
            int firstRow = -1;
            for (int y = 0; y < own.height(); ++y) {
                for (int x = 0; x < own.width(); ++x) {
                    if (own.pixel(x, y) != shown.pixel(x, y)) {
                        ++differ;
                        if (firstRow < 0)
                            firstRow = y;
                    }
                }
            }
            EXPECT_EQ(differ, 0) << "the window lacks pixels of the view from row " << firstRow << " of " << ch;
            EXPECT_EQ(shown.pixel(wire.x, wire.y), qRgb(0, 0, 0)) << "the window shows the wire";
        }
    }
}

// With a block tool chosen, a user's double click on a block (press, release, press, release, as
// the window system gives them to the project window) opens that block's dialog and drops no
// block; the refusal to place one there never shows, or it would take the second click. A single
// click there is refused, once the double-click time has passed.
TEST_F(FrameSession, ADoubleClickOnABlockWithAToolChosenOpensTheBlocksDialog)
{
    m_view->UseManualClock();
    const int doubleClickTime = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    QWidget &viewport = *m_view->viewport();
    const auto client = [&](int px, int py) {
        const view::Pt c = m_view->Mapping().PageToClient(px, py);
        return QPoint(c.x + 1, c.y + 1);
    };
    m_frame->Commands().Action(ID_PALETTE_IO).trigger(); // the input tool
    CWindowMouse mouse;
    mouse.Click(viewport, client(300, 200));
    ASSERT_EQ(m_view->m_items.GetCount(), 1);
    const std::string name = m_view->m_items[0]->m_strName;

    EXPECT_EQ(DialogsSeenDuring([&] {
                  mouse.DoubleClick(viewport, client(320, 230));
                  m_view->AdvanceClock(2 * doubleClickTime);
              }),
              std::vector<std::string>{"input " + name});
    EXPECT_EQ(m_view->m_items.GetCount(), 1);

    EXPECT_EQ(DialogsSeenDuring([&] {
                  mouse.Click(viewport, client(320, 230));
                  EXPECT_EQ(m_view->m_items.GetCount(), 1);
                  m_view->AdvanceClock(doubleClickTime);
              }),
              std::vector<std::string>{"box " + std::to_string(IDS_PLACE_ON_BLOCK)});
    EXPECT_EQ(m_view->m_items.GetCount(), 1);
}
